// Program records, recall, selection and names.

#include "ProgramTestSupport.h"

#include <climits>

using namespace testing_support;
using namespace programtest;
using namespace Ostrilonparam;

using ProgramTest = ProcessorTest;

namespace
{
// Reads four bytes at a byte offset of a record as a little-endian unsigned value, so the layout
// checks give the same result whatever the machine's byte order.
juce::uint32 readLittleEndian32 (const void* record, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (record) + offset);
}
} // namespace

// Checks the raw byte layout GenerateInitProgram produces: a four-byte tag, a 32-bit word at
// offset 4, the 128-byte name at 8, a second copy of it at 136, the category at 264, then 24-byte
// entries from 296, each a 16-byte id, a little-endian integer at +16 and a float at +20.
TEST (InitProgram, CarriesTheDefaultsUnderItsNumber)
{
    const auto program = OstrilonAudioProcessor::GenerateInitProgram (127);
    const auto* bytes = reinterpret_cast<const unsigned char*> (&program);

    EXPECT_EQ (std::memcmp (bytes, "LTOP", 4), 0);
    EXPECT_EQ (readLittleEndian32 (&program, 4), 0x00010002u);
    EXPECT_STREQ (reinterpret_cast<const char*> (bytes + 8), "Init Program 127");
    EXPECT_STREQ (reinterpret_cast<const char*> (bytes + 136), "Init Program 127");
    EXPECT_STREQ (reinterpret_cast<const char*> (bytes + 264), "Fx|Reverb|Stereo");

    for (int i = 0; i < NumParams; ++i)
    {
        SCOPED_TRACE (i);
        const size_t entry = 296 + 24 * (size_t) i;
        EXPECT_STREQ (reinterpret_cast<const char*> (bytes + entry), FxParams[i].id);
        EXPECT_EQ ((int) readLittleEndian32 (&program, entry + 16), FxParams[i].defaultValue);
        float valueFloat = 0.0f;
        std::memcpy (&valueFloat, bytes + entry + 20, 4);
        // The float is the default divided by 127 and compared with exact equality, so it must be
        // computed as this same float division.
        EXPECT_EQ (valueFloat, (float) FxParams[i].defaultValue / 127.0f); // 1/127 for the routing too
    }

    // Beyond the table's entries, the unused name bytes and the reserved
    // bytes: nothing but zeros.
    for (size_t offset = 296 + 24 * NumParams; offset < 6696; ++offset)
        ASSERT_EQ (bytes[offset], 0) << offset;
    // "Init Program 127" takes 16 bytes, so every byte from offset 24 up to the name copy at 136
    // must be zero, leaving nothing after the terminator.
    for (size_t offset = 8 + std::strlen ("Init Program 127"); offset < 136; ++offset)
        ASSERT_EQ (bytes[offset], 0) << offset;

    // The program number is written without padding: 5 gives "Init Program 5".
    EXPECT_STREQ (OstrilonAudioProcessor::GenerateInitProgram (5).name, "Init Program 5");
    EXPECT_STREQ (OstrilonAudioProcessor::GenerateInitProgram (0).name, "Init Program 0");
}

TEST_F (ProgramTest, ConstructionSelectsAndRecallsProgramZero)
{
    // The bank has 128 slots; the processor starts on slot 0, with the edit buffer a byte-for-byte
    // copy of it, every parameter at its table default, and slot 0's factory name.
    EXPECT_EQ (processor->getNumPrograms(), 128);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (std::memcmp (&processor->editBuffer, &processor->programs[0], sizeof (Record)), 0);
    EXPECT_EQ (integerValues (*processor), tableDefaults());
    EXPECT_EQ (processor->getProgramName (0), "This is Ostrilon");
}

// Recall finds each parameter by its id and not by the entry's position, so the same entries moved
// to other slots must give the same values.
TEST_F (ProgramTest, EntriesAreMatchedByIdWhereverTheyStand)
{
    const auto values = distinctValues();
    const auto inOrder = recordWith ("Order", values);

    struct Layout
    {
        const char* name;
        std::function<int (int)> entryOf; // parameter index -> entry index
    };
    // Each layout maps parameter i to an entry index; "scattered" steps down from 255 by 11, so i
    // = 0 lands in entry 255 and i = 1 in 244, with no two parameters sharing an entry.
    const Layout layouts[] = {
        { "table order", [] (int i) { return i; } },
        { "reversed", [] (int i) { return NumParams - 1 - i; } },
        { "entries 200..219", [] (int i) { return 200 + i; } },
        { "scattered", [] (int i) { return 255 - 11 * i; } },
    };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        auto record = inOrder;
        // Clearing every entry first leaves all other slots with empty ids, which match no
        // parameter.
        std::memset (record.params, 0, sizeof (record.params));
        for (int i = 0; i < NumParams; ++i)
            record.params[layout.entryOf (i)] = inOrder.params[i];

        processor->RecallProgram (record);
        EXPECT_EQ (integerValues (*processor), values);
        // The edit buffer takes the record exactly as given, its entry order included.
        EXPECT_EQ (std::memcmp (&processor->editBuffer, &record, sizeof (Record)), 0);
    }
}

TEST_F (ProgramTest, EntriesThatNameNoParameterAreIgnored)
{
    auto record = recordWith ("Odd IDs", distinctValues());
    setEntry (record.params[Spr_LoP], "spr_lop", 1);     // letter case differs
    setEntry (record.params[Spr_HiP], "Spr_HiP ", 2);    // trailing blank
    setEntry (record.params[Spr_Dcy], "", 3);            // empty
    std::memset (record.params[Spr_Dmp].id, 'X', 16);    // no terminator at all
    record.params[Spr_Dmp].valueMidi = 4;
    std::memcpy (record.params[Spr_Tns].id, "Spr_Tns\0garbage", 16); // bytes after the terminator don't count

    processor->RecallProgram (record);

    const auto values = integerValues (*processor);
    // recordWith set non-default values here, yet these parameters come out at their defaults:
    // recall starts every parameter at its default and only exact id matches overwrite it.
    for (int i : { (int) Spr_LoP, (int) Spr_HiP, (int) Spr_Dcy, (int) Spr_Dmp })
        EXPECT_EQ (values[(size_t) i], FxParams[i].defaultValue) << FxParams[i].id;
    // Only the bytes up to the terminator are compared, so "Spr_Tns" followed by garbage still
    // matches and its distinct value arrives.
    EXPECT_EQ (values[Spr_Tns], distinctValues()[Spr_Tns]);
}

TEST_F (ProgramTest, AllZeroRecordGivesTheDefaultsAndAnEmptyName)
{
    auto something = recordWith ("Something", distinctValues());
    processor->RecallProgram (something);
    Record zero;
    std::memset (&zero, 0, sizeof (zero));
    // In a zeroed record every id is empty, so no entry matches and every parameter keeps the
    // default recall sets first, undoing the values of the record before; the name stays empty.
    processor->RecallProgram (zero);

    EXPECT_EQ (integerValues (*processor), tableDefaults());
    EXPECT_EQ (processor->editBuffer.name[0], 0);
}

TEST_F (ProgramTest, ValuesAreBroughtIntoTheParameterRange)
{
    struct Case
    {
        int index;
        int valueMidi;
        float expected;
    };
    // Routing at 2, 3 or 127 all give 1.0, so 2 already reaches its top; Spr_LoP gives 1.0 at 127
    // or above and 0.0 below zero, Dig_Rsz gives 0.0 even at INT32_MIN, and 64 on Dig_Rsz gives
    // 64/127.
    const Case cases[] = {
        { Routing, 2, 1.0f },   { Routing, 0, 0.0f },   { Routing, 3, 1.0f },       { Routing, 127, 1.0f },
        { Spr_LoP, 127, 1.0f }, { Spr_LoP, 128, 1.0f }, { Spr_LoP, 100000, 1.0f },  { Spr_LoP, -1, 0.0f },
        { Dig_Rsz, INT32_MIN, 0.0f }, { Dig_Rsz, 64, 64.0f / 127.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (FxParams[c.index].id) + " " + std::to_string (c.valueMidi));
        auto record = recordWith ("Range", tableDefaults());
        record.params[c.index].valueMidi = c.valueMidi;
        processor->RecallProgram (record);
        // Exact float equality: the clamped value must land on the very float expected.
        EXPECT_EQ (processor->params[(size_t) c.index]->getValue(), c.expected);
        // The record itself keeps what it held.
        EXPECT_EQ (processor->editBuffer.params[c.index].valueMidi, c.valueMidi);
    }
}

TEST_F (ProgramTest, RecallSendsDefaultThenValueForAMappedParameter)
{
    // Dig_Dcy answers CC 20 on MIDI channel 3, hence status 0xB2 (0xB0 plus channel minus one);
    // Dry_Inp's CC 21 goes out as 0xB0. Draining first drops any echoes the mapping itself
    // produced.
    mapParameter (*processor, Dig_Dcy, 20, 3);
    mapParameter (*processor, Dry_Inp, 21);
    drainEchoes (*processor);

    auto values = tableDefaults();
    values[Dig_Dcy] = 5;
    auto record = recordWith ("Echo", values);
    // Entry 230 repeats Dig_Dcy's id, so one recall matches that parameter twice.
    setEntry (record.params[230], "Dig_Dcy", 9); // a second entry for the same parameter: applied after the first

    processor->RecallProgram (record);
    const auto echoes = drainEchoes (*processor);

    std::vector<std::array<int, 3>> got;
    for (const auto& e : echoes)
        got.push_back ({ e.status, e.data1, e.data2 });
    const std::vector<std::array<int, 3>> expected = {
        { 0xB2, 20, 64 }, { 0xB0, 21, 127 },  // defaults, in table order
        { 0xB2, 20, 5 }, { 0xB0, 21, 127 },   // entries, in entry order: equal values are sent too
        { 0xB2, 20, 9 },                      // the later entry wins
    };
    EXPECT_EQ (got, expected);
    EXPECT_EQ (integerValue (*processor, Dig_Dcy), 9);
}

// Spr_LoP is moved to 0.0 by hand so that any recall of program 0 would show; selecting 0 again
// must neither restore it, notify the host nor send a MIDI echo.
TEST_F (ProgramTest, SelectingTheCurrentProgramDoesNothing)
{
    HostChangeCounter counter;
    processor->addListener (&counter);
    mapParameter (*processor, Spr_LoP, 30);
    processor->params[Spr_LoP]->setValueNotifyingHost (0.0f);
    drainEchoes (*processor);

    processor->setCurrentProgram (0);

    EXPECT_EQ (processor->params[Spr_LoP]->getValue(), 0.0f);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_TRUE (drainEchoes (*processor).empty());
    processor->removeListener (&counter);
}

TEST_F (ProgramTest, SelectingAnotherProgramTellsTheHostAndRecallsIt)
{
    HostChangeCounter counter;
    processor->addListener (&counter);

    // The selection and recall happen inside this call; only the host's notification waits for
    // deliverDeferredProgramWork, which the timer runs.
    processor->setCurrentProgram (3); // "Plate"

    EXPECT_EQ (processor->getCurrentProgram(), 3);
    // As a host's call on the message thread: the host hears of it once the
    // call has returned, from the timer.
    EXPECT_EQ (counter.changes, 0);
    processor->deliverDeferredProgramWork();
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (integerValue (*processor, Dig_Rsz), 85);
    EXPECT_EQ (std::memcmp (&processor->editBuffer, &processor->programs[3], sizeof (Record)), 0);
    processor->removeListener (&counter);

    // The program left behind is untouched by later edits.
    const Record before = processor->programs[3];
    // An edit changes the live parameter and the edit buffer only; the bank slot keeps its stored
    // values, so after switching to 4 programs[3] is byte-identical to before.
    processor->params[Dig_Rsz]->setValueNotifyingHost (0.0f);
    processor->setCurrentProgram (4);
    EXPECT_EQ (std::memcmp (&before, &processor->programs[3], sizeof (Record)), 0);
}

TEST_F (ProgramTest, TheHostHearsOfItsOwnSelectionAfterItsCallParametersFirst)
{
    HostChangeCounter counter;
    processor->addListener (&counter);

    // A host's call on the message thread: answering inside it would call
    // back into the host before its call returns.
    processor->setCurrentProgram (3);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (counter.parameterChanges, 0);
    EXPECT_EQ (integerValue (*processor, Dig_Rsz), 85); // the values are there at once

    // The timer: every parameter once with its value, then the display, so
    // a host that reads every value again on the update reads the new ones.
    processor->deliverDeferredProgramWork();
    // Each parameter gets exactly one notice, all before the single display update, and the second
    // delivery sends nothing, so pending work is cleared once delivered.
    EXPECT_EQ (counter.parameterChanges, NumParams);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.parameterChangesBeforeLastChange, NumParams);

    processor->deliverDeferredProgramWork(); // once only
    EXPECT_EQ (counter.parameterChanges, NumParams);
    EXPECT_EQ (counter.changes, 1);
    processor->removeListener (&counter);
}

TEST_F (ProgramTest, ARestoreLeavesNoParameterNoticeForLater)
{
    juce::MemoryBlock state;
    // The state is saved while on program 9; selecting 3 then queues notices, and the restore
    // brings back program 9's values and drops those queued notices, so the later delivery adds
    // none.
    processor->setCurrentProgram (9);
    processor->getStateInformation (state);
    const auto saved = integerValues (*processor);
    processor->setCurrentProgram (3); // its notices still waiting for the timer

    HostChangeCounter counter;
    processor->addListener (&counter);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    // During a restore JUCE's VST3 client lets the notices go and hands the
    // host every value itself; the timer must not send them again later.
    const int heard = counter.parameterChanges;
    processor->deliverDeferredProgramWork();
    EXPECT_EQ (counter.parameterChanges, heard);
    EXPECT_EQ (integerValues (*processor), saved);
    processor->removeListener (&counter);
}

TEST_F (ProgramTest, IndicesOutsideTheBankAreRefused)
{
    // INT_MIN is included so a negative index at the type's limit is covered as well as -1.
    for (int index : { -1, 128, 1000, INT_MIN })
    {
        processor->setCurrentProgram (index);
        EXPECT_EQ (processor->getCurrentProgram(), 0);
        EXPECT_EQ (processor->getProgramName (index), "");
        processor->changeProgramName (index, "x"); // must not write outside the bank
    }
}

// A parameter edit writes through to the edit buffer's entry: 1.0 on Dig_Dcy is stored as 41, and
// recalling the edit buffer itself gives 41 back, so recall must work when its source is the
// buffer it writes.
TEST_F (ProgramTest, TheEditBufferKeepsTheProgramAsLastRecalled)
{
    processor->setCurrentProgram (1);
    processor->params[Dig_Dcy]->setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor->editBuffer.params[Dig_Dcy].valueMidi, 41);

    processor->RecallProgram (processor->editBuffer); // the menu's undo
    EXPECT_EQ (integerValue (*processor, Dig_Dcy), 41);
}

// A restore marks a time; a selection less than 200 ms after it changes the program number and
// tells the host yet keeps the restored values, while from 200 ms on it recalls program 7: 199
// keeps, 200 recalls.
TEST_F (ProgramTest, SelectionWithinTwoHundredMillisecondsOfARestoreKeepsTheRestoredValues)
{
    ManualClock clock;
    processor->currentTimeMillis = clock.function();

    juce::MemoryBlock state;
    processor->setCurrentProgram (2);
    processor->getStateInformation (state);
    const auto restored = integerValues (*processor);

    struct Case
    {
        int64_t after;
        bool recalls;
    };
    for (const auto& c : { Case { 0, false }, Case { 150, false }, Case { 199, false }, Case { 200, true }, Case { 5000, true } })
    {
        SCOPED_TRACE (c.after);
        // Each case restores afresh, so the 200 ms window counts from this restore, at the clock's
        // current time.
        processor->setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_EQ (processor->getCurrentProgram(), 2);
        clock.now += c.after;

        HostChangeCounter counter;
        processor->addListener (&counter);
        processor->setCurrentProgram (7);
        processor->deliverDeferredProgramWork(); // the host hears of a host's selection afterwards
        processor->removeListener (&counter);

        EXPECT_EQ (processor->getCurrentProgram(), 7);
        EXPECT_EQ (counter.changes, 1);
        if (c.recalls)
        {
            EXPECT_EQ (integerValue (*processor, Dig_PDl), 127); // "Gated Delay"
            EXPECT_EQ (processor->editBuffer.params[Dig_PDl].valueMidi, 127);
        }
        else
        {
            EXPECT_EQ (integerValues (*processor), restored);
        }
        // Moves the clock 10 s on, so each case starts far from the previous case's times.
        clock.now += 10000;
    }
}

// The name field keeps at most 127 bytes plus a terminator, and a character that would cross byte
// 127 is dropped whole: 126 'n' plus the two-byte é need 128, so 126 are kept, while 125 'n' plus
// é end exactly at 127.
TEST_F (ProgramTest, RenamingCutsAtOneHundredTwentySevenBytesOnACharacterBoundary)
{
    const juce::String eAcute = juce::String::fromUTF8 ("\xc3\xa9");        // 2 bytes
    const juce::String euro = juce::String::fromUTF8 ("\xe2\x82\xac");      // 3 bytes
    const juce::String clef = juce::String::fromUTF8 ("\xf0\x9d\x84\x9e");  // 4 bytes

    struct Case
    {
        juce::String name;
        size_t keptBytes;
    };
    // Further traces: 124 'n' plus the four-byte clef need 128, so 124 stay; 60 euro signs are 180
    // bytes, 42 of them fill 126 and a 43rd would need 129, so 126 stay.
    const Case cases[] = {
        { juce::String::repeatedString ("n", 200), 127 },
        { juce::String::repeatedString ("n", 127), 127 },
        { juce::String::repeatedString ("n", 126), 126 },
        { juce::String::repeatedString ("n", 126) + eAcute, 126 },      // would end inside the character
        { juce::String::repeatedString ("n", 125) + eAcute, 127 },      // fits exactly
        { juce::String::repeatedString ("n", 125) + euro + "n", 125 },
        { juce::String::repeatedString ("n", 124) + euro + "n", 127 },
        { juce::String::repeatedString ("n", 124) + clef, 124 },
        { juce::String::repeatedString ("n", 126) + clef, 126 },
        { juce::String::repeatedString ("n", 123) + clef + "n", 127 },
        { juce::String::repeatedString (euro, 60), 126 },
        { {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.getNumBytesAsUTF8());
        const Record before = processor->programs[9];
        processor->changeProgramName (9, c.name);

        const auto* field = processor->programs[9].name;
        EXPECT_EQ (strnlen (field, 128), c.keptBytes);
        EXPECT_EQ (std::memcmp (field, c.name.toRawUTF8(), c.keptBytes), 0);
        // However the name is cut, the field stays valid UTF-8.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (field, 128));
        EXPECT_EQ (processor->getProgramName (9), juce::String::fromUTF8 (c.name.toRawUTF8(), (int) c.keptBytes));
        // Only the name changes.
        EXPECT_EQ (std::memcmp (processor->programs[9].nameCopy, before.nameCopy, sizeof (before.nameCopy)), 0);
        // Everything from the category to the end of the record is compared, so a rename touches
        // the name field only.
        EXPECT_EQ (std::memcmp (&processor->programs[9].category, &before.category,
                                sizeof (Record) - offsetof (Record, category)), 0);
    }
}

// changeProgramName changes the bank in memory only; the file at bankFilePath stays
// byte-identical.
TEST_F (ProgramTest, RenamingLeavesTheBankFileAlone)
{
    const auto bankFile = juce::File (processor->bankFilePath);
    juce::MemoryBlock before;
    ASSERT_TRUE (bankFile.loadFileAsData (before));

    processor->changeProgramName (0, "Renamed");

    juce::MemoryBlock after;
    ASSERT_TRUE (bankFile.loadFileAsData (after));
    EXPECT_EQ (before, after);
    EXPECT_EQ (processor->getProgramName (0), "Renamed");
}

// getProgramName turns bytes that do not form valid UTF-8 into '?', one per offending byte: the
// cut sequence leaves two, the overlong pair two, the encoded surrogate three; the bell and the
// whole three-byte sequence in the "not" case give one each, while tab, newline and carriage
// return pass through.
TEST_F (ProgramTest, NamesThatAreNotUtf8AreReadSafely)
{
    struct Case
    {
        const char* bytes;
        const char* expected;
    };
    const Case cases[] = {
        { "caf\xc3\xa9", "caf\xc3\xa9" },
        { "bad \xff byte", "bad ? byte" },
        { "cut \xe2\x82", "cut ??" },
        { "caf\xc3\xa9 \xff", "caf\xc3\xa9 ?" },      // one byte stands for itself only
        { "over\xc0\xbclong", "over??long" },         // overlong '<'
        { "sur\xed\xa0\x80rogate", "sur???rogate" }, // encoded surrogate
        { "far \xf4\x90\x80\x80", "far ????" },      // beyond U+10FFFF
        { "bell\x07", "bell?" },                    // characters XML cannot carry
        { "not \xef\xbf\xbe", "not ?" },
        { "tab\tline\nreturn\r", "tab\tline\nreturn\r" },
        { "clef \xf0\x9d\x84\x9e", "clef \xf0\x9d\x84\x9e" },
    };
    for (const auto& c : cases)
    {
        std::memset (processor->programs[4].name, 0, 128);
        std::memcpy (processor->programs[4].name, c.bytes, std::strlen (c.bytes));
        EXPECT_EQ (processor->getProgramName (4), juce::String::fromUTF8 (c.expected)) << c.bytes;
    }

    // A full field without any terminator ends after its 128 bytes, and the
    // name copy right behind it never leaks in.
    std::memset (processor->programs[4].name, 'a', 128);
    // The name copy right after the name is filled with 'b', so any read past the name's 128 bytes
    // would show a 'b'.
    std::memset (processor->programs[4].nameCopy, 'b', 128);
    EXPECT_EQ (processor->getProgramName (4), juce::String::repeatedString ("a", 128));
}
