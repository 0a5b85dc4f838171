// The state block the host keeps with its project.

#include "ProgramTestSupport.h"
#include "XmlInput.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace testing_support;
using namespace programtest;
using namespace Ostrilonparam;

namespace
{
// A fresh processor saves exactly this text: a declaration, one space, the root, PROGRAM, then one
// PARAM per parameter in table order. ValueFloat is ValueMidi divided by the parameter's maximum,
// for example 64/127 → 0.5039370059967041, 32/127 → 0.2519685029983521 and Routing 1/2 → 0.5.
const char* const stateAfterConstruction =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OTLPRESET>"
    "<PROGRAM NAME=\"This is Ostrilon\" NUMBER=\"0\"/>"
    "<PARAM ID=\"Spr_LoP\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Spring Low Pass</PARAM>"
    "<PARAM ID=\"Spr_HiP\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Spring High Pass</PARAM>"
    "<PARAM ID=\"Spr_Dcy\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Spring Decay</PARAM>"
    "<PARAM ID=\"Spr_Dmp\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Spring Damping</PARAM>"
    "<PARAM ID=\"Spr_Tns\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Spring Tension</PARAM>"
    "<PARAM ID=\"Spr_Tbr\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Spring Timbre</PARAM>"
    "<PARAM ID=\"Spr_Dsp\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Spring Dispersion</PARAM>"
    "<PARAM ID=\"Spr_StW\" ValueFloat=\"0.0\" ValueMidi=\"0\">Spring Stereo Width</PARAM>"
    "<PARAM ID=\"Spr_Lvl\" ValueFloat=\"0.2519685029983521\" ValueMidi=\"32\">Spring Reverb Level</PARAM>"
    "<PARAM ID=\"Dig_LSh\" ValueFloat=\"0.787401556968689\" ValueMidi=\"100\">Digital Low Shelf</PARAM>"
    "<PARAM ID=\"Dig_HSh\" ValueFloat=\"0.15748031437397\" ValueMidi=\"20\">Digital High Shelf</PARAM>"
    "<PARAM ID=\"Dig_Dcy\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Digital Decay</PARAM>"
    "<PARAM ID=\"Dig_Dmp\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Digital Damping</PARAM>"
    "<PARAM ID=\"Dig_PDl\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Digital Pre-Delay</PARAM>"
    "<PARAM ID=\"Dig_ERf\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Digital Early Reflections</PARAM>"
    "<PARAM ID=\"Dig_Dif\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Digital Diffusion</PARAM>"
    "<PARAM ID=\"Dig_Rsz\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Digital Room Size</PARAM>"
    "<PARAM ID=\"Dig_Lvl\" ValueFloat=\"0.2519685029983521\" ValueMidi=\"32\">Digital Reverb Level</PARAM>"
    "<PARAM ID=\"Dry_Inp\" ValueFloat=\"1.0\" ValueMidi=\"127\">Dry Input Level</PARAM>"
    "<PARAM ID=\"Routing\" ValueFloat=\"0.5\" ValueMidi=\"1\">Effect Routing</PARAM>"
    "</OTLPRESET>";

// JUCE's binary wrapper around an XML text, with the length field given or computed.
juce::MemoryBlock blockOf (const juce::String& xml, juce::int64 lengthField = -1)
{
    juce::MemoryOutputStream out;
    // Writes the magic number, then the length, then the text and a NUL; MemoryOutputStream writes
    // both ints little-endian.
    out.writeInt (0x21324356);
    const auto length = (juce::int64) xml.getNumBytesAsUTF8();
    // lengthField -1 means the real byte count. Any other value goes in as given, even one past
    // the end or one that is negative once cast to int. The NUL is never counted.
    out.writeInt ((int) (lengthField < 0 ? length : lengthField));
    out.write (xml.toRawUTF8(), (size_t) length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The same wrapper around raw bytes, which need not be UTF-8.
juce::MemoryBlock blockOfBytes (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String textOf (const juce::MemoryBlock& block)
{
    // Skips the 8-byte header and drops the final NUL; for a 100-byte block, the text is bytes 8
    // to 98, which is 91 bytes.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// A state with the given program line and one PARAM line per value.
juce::String stateXml (const juce::String& program, const std::array<int, NumParams>& values,
                       const juce::String& tagCase = "upper")
{
    // ValueFloat is always 0.0, so the ValueMidi values decide what is restored. tagCase renames
    // only element names; attribute names, IDs and the declaration stay as they are.
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OTLPRESET>" + program;
    for (int i = 0; i < NumParams; ++i)
        xml << "<PARAM ID=\"" << FxParams[i].id << "\" ValueFloat=\"0.0\" ValueMidi=\"" << values[(size_t) i] << "\">x</PARAM>";
    xml << "</OTLPRESET>";
    // "PARAM" matches both the opening and the closing tags, while "<PROGRAM" only needs its
    // opening tag because PROGRAM is self-closing.
    if (tagCase == "lower")
        xml = xml.replace ("OTLPRESET", "otlpreset").replace ("<PROGRAM", "<program").replace ("PARAM", "param");
    if (tagCase == "mixed")
        xml = xml.replace ("OTLPRESET", "OtlPreset").replace ("<PROGRAM", "<Program").replace ("PARAM", "pArAm");
    return xml;
}

void restore (OstrilonAudioProcessor& processor, const juce::MemoryBlock& block)
{
    // Passes the whole block, header and final NUL included, as a host would.
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Something recognisable in every field a restore touches.
struct Snapshot
{
    std::array<int, NumParams> values;
    int program;
    Record editBuffer;

    explicit Snapshot (OstrilonAudioProcessor& processor)
        : values (integerValues (processor)), program (processor.getCurrentProgram()), editBuffer (processor.editBuffer)
    {
    }

    // The edit buffer is compared byte for byte, so any changed byte counts, the name included.
    bool operator== (const Snapshot& other) const
    {
        return values == other.values && program == other.program
               && std::memcmp (&editBuffer, &other.editBuffer, sizeof (Record)) == 0;
    }
};

void makeRecognisable (OstrilonAudioProcessor& processor)
{
    // Sets program 11, changes one value before recalling the edit buffer and another after it, so
    // the snapshot holds a program number other than 0 and a live change.
    processor.setCurrentProgram (11);
    processor.params[Dig_ERf]->setValueNotifyingHost (0.3f);
    processor.RecallProgram (processor.editBuffer);
    processor.params[Spr_Tns]->setValueNotifyingHost (0.9f);
}
} // namespace

using StateTest = ProcessorTest;

TEST_F (StateTest, StateAfterConstructionIsTheExpectedSingleLine)
{
    juce::MemoryBlock block;
    // A larger block full of 0xee shows that getStateInformation replaces both the size and the
    // contents instead of appending or leaving stale bytes.
    block.setSize (5000, false);
    block.fillWith (0xee);
    processor->getStateInformation (block);

    const auto expected = juce::String (stateAfterConstruction);
    // 8 header bytes, the text, then 1 NUL.
    ASSERT_EQ (block.getSize(), 8 + expected.getNumBytesAsUTF8() + 1);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field is size - 9: the text bytes, without the NUL.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (std::memcmp (bytes + 8, expected.toRawUTF8(), expected.getNumBytesAsUTF8()), 0)
        << textOf (block);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The number formats are JUCE's own.
    EXPECT_TRUE (expected.contains ("ValueFloat=\"" + juce::var ((double) (64.0f / 127.0f)).toString() + "\""));
}

TEST_F (StateTest, SaveAndRestoreGiveTheSameSound)
{
    processor->setCurrentProgram (13);
    // 40.5/127 lies inside step 40, between the values of steps 40 and 41.
    processor->params[Spr_LoP]->setValueNotifyingHost (40.5f / 127.0f); // between two integers
    processor->params[Routing]->setValueNotifyingHost (1.0f);
    processor->params[Dig_PDl]->setValueNotifyingHost (0.0f);
    // Program 13's stored name changes, but the name in the edit buffer is the one saved and
    // restored below.
    processor->changeProgramName (13, "unused");
    // The quote, ampersand, angle brackets and apostrophe must all be escaped and come back intact
    // through the XML.
    OstrilonAudioProcessor::writeProgramName (processor->editBuffer.name, juce::String::fromUTF8 ("Quote \" & <tag> 'x' \xc3\xa9"));
    const auto saved = integerValues (*processor);
    // The step is the integer part, so 40.5 steps gives 40.
    EXPECT_EQ (saved[Spr_LoP], 40);

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    auto check = [&] (OstrilonAudioProcessor& target)
    {
        // Starting from program 2 makes the restored number 13 visible.
        target.setCurrentProgram (2);
        restore (target, block);
        EXPECT_EQ (integerValues (target), saved);
        EXPECT_EQ (target.getCurrentProgram(), 13);
        EXPECT_EQ (OstrilonAudioProcessor::readProgramName (target.editBuffer.name),
                   juce::String::fromUTF8 ("Quote \" & <tag> 'x' \xc3\xa9"));
        // The value between two integers comes back as it was saved: it lies
        // in the step its ValueMidi names.
        EXPECT_EQ (target.params[Spr_LoP]->getValue(), 40.5f / 127.0f);
    };

    SCOPED_TRACE ("the same instance");
    check (*processor);
    SCOPED_TRACE ("a new instance");
    // A fresh instance must restore the same values, program and name, without relying on anything
    // left over in the saving instance.
    OstrilonAudioProcessor other;
    check (other);
}

TEST_F (StateTest, TagsAreReadInAnyLetterCase)
{
    const auto values = distinctValues (4);
    for (const char* tagCase : { "upper", "lower", "mixed" })
    {
        SCOPED_TRACE (tagCase);
        processor->setCurrentProgram (0);
        // The program number 42 and the name come only from the state, whatever the tag case.
        restore (*processor, blockOf (stateXml ("<PROGRAM NAME=\"Cased\" NUMBER=\"42\"/>", values, tagCase)));
        EXPECT_EQ (integerValues (*processor), values);
        EXPECT_EQ (processor->getCurrentProgram(), 42);
        EXPECT_STREQ (processor->editBuffer.name, "Cased");
    }
}

TEST_F (StateTest, AttributeNamesMustMatchExactlyAndValueFloatIsIgnored)
{
    const auto values = distinctValues (2);
    auto xml = stateXml ("<PROGRAM NAME=\"Attributes\" NUMBER=\"3\"/>", values);
    // ValueFloat says 1.0 everywhere, outside the steps ValueMidi names; only ValueMidi counts.
    xml = xml.replace ("ValueFloat=\"0.0\"", "ValueFloat=\"1.0\"");
    // One parameter spells the attribute in lower case, one the ID.
    xml = xml.replace ("ID=\"Dig_Dmp\" ValueFloat=\"1.0\" ValueMidi", "ID=\"Dig_Dmp\" ValueFloat=\"1.0\" valuemidi");
    // IDs are compared exactly, so "spr_dsp" names no parameter.
    xml = xml.replace ("ID=\"Spr_Dsp\"", "ID=\"spr_dsp\"");
    xml = xml.replace ("NUMBER=", "number=");

    // Program 5's values fill the edit buffer, which supplies whatever the state does not name.
    processor->setCurrentProgram (5);
    restore (*processor, blockOf (xml));

    auto expected = values;
    expected[Dig_Dmp] = 0;                                            // ValueMidi missing: 0
    expected[Spr_Dsp] = processor->programs[5].params[Spr_Dsp].valueMidi; // unknown ID: the edit buffer's value stays
    EXPECT_EQ (integerValues (*processor), expected);
    EXPECT_EQ (processor->getCurrentProgram(), 0); // NUMBER missing: 0
}

TEST_F (StateTest, WhatTheStateLeavesOutComesFromTheEditBuffer)
{
    processor->setCurrentProgram (8);
    processor->params[Dig_Lvl]->setValueNotifyingHost (1.0f); // a live change, not in the edit buffer

    // A state holding only PROGRAM sets the number and the name and touches no parameter directly.
    restore (*processor, blockOf ("<OTLPRESET><PROGRAM NAME=\"Only a name\" NUMBER=\"77\"/></OTLPRESET>"));
    EXPECT_EQ (processor->getCurrentProgram(), 77);
    EXPECT_STREQ (processor->editBuffer.name, "Only a name");
    // 41 is the edit buffer's stored value, so the live change to 1.0 is undone; the loop checks
    // every parameter against program 8.
    EXPECT_EQ (integerValue (*processor, Dig_Lvl), 41);
    for (int i = 0; i < NumParams; ++i)
        EXPECT_EQ (integerValue (*processor, i), processor->programs[8].params[i].valueMidi) << FxParams[i].id;

    // Without a PROGRAM element: number 0 and an empty name.
    restore (*processor, blockOf ("<OTLPRESET><PARAM ID=\"Routing\" ValueMidi=\"2\"/></OTLPRESET>"));
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // An empty name is stored as a zero first byte.
    EXPECT_EQ (processor->editBuffer.name[0], 0);
    EXPECT_EQ (integerValue (*processor, Routing), 2);
    // Dig_LSh is not named in the state, so it keeps the edit buffer's 24.
    EXPECT_EQ (integerValue (*processor, Dig_LSh), 24);

    // A later element overrides an earlier one.
    restore (*processor, blockOf ("<OTLPRESET><PROGRAM NAME=\"a\" NUMBER=\"1\"/><PARAM ID=\"Routing\" ValueMidi=\"0\"/>"
                                  "<PROGRAM NAME=\"b\" NUMBER=\"2\"/><PARAM ID=\"Routing\" ValueMidi=\"1\"/><Other/></OTLPRESET>"));
    // The second PROGRAM and the second Routing win, and the unknown <Other/> element is skipped.
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_STREQ (processor->editBuffer.name, "b");
    EXPECT_EQ (integerValue (*processor, Routing), 1);
}

TEST (StateStartup, RestoringIntoAnEmptyEditBufferRestoresEveryNamedParameter)
{
    // This test uses no fixture, so it places the bank file before building its own processor.
    resetDataFolder();
    std::vector<char> junk (857088 + 1, 'j'); // an invalid bank file: the bank stays zero
    dataFolder().createDirectory();
    dataFolder().getChildFile ("Ostrilon_DefaultBank.OTLBank").replaceWithData (junk.data(), junk.size());
    OstrilonAudioProcessor processor;
    // An empty first ID confirms that the edit buffer names no parameter.
    ASSERT_EQ (processor.editBuffer.params[0].id[0], 0);

    const auto values = distinctValues (7);
    restore (processor, blockOf (stateXml ("<PROGRAM NAME=\"Back\" NUMBER=\"9\"/>", values)));
    // Every value still lands, so restoring does not depend on the edit buffer naming the
    // parameters.
    EXPECT_EQ (integerValues (processor), values);
    EXPECT_EQ (processor.getCurrentProgram(), 9);
}

TEST_F (StateTest, AStateOverridesAnEditBufferThatKeepsItsParametersElsewhere)
{
    // The edit buffer comes from a program file whose entries stand at 200..219.
    auto record = recordWith ("Elsewhere", distinctValues (3));
    Entry entries[NumParams];
    std::memcpy (entries, record.params, sizeof (entries));
    // Clears the usual positions, so only the copies from slot 200 onward name parameters.
    std::memset (record.params, 0, sizeof (record.params));
    std::memcpy (&record.params[200], entries, sizeof (entries));
    processor->RecallProgram (record);

    // The state names every parameter but one.
    const auto values = distinctValues (11);
    // "none" is an ID no parameter has, so Dig_Dif is left out of the state.
    auto xml = stateXml ("<PROGRAM NAME=\"State\" NUMBER=\"4\"/>", values).replace ("ID=\"Dig_Dif\"", "ID=\"none\"");
    restore (*processor, blockOf (xml));

    auto expected = values;
    // Dig_Dif keeps the edit buffer's value, which is found at its moved slot.
    expected[Dig_Dif] = distinctValues (3)[Dig_Dif];
    EXPECT_EQ (integerValues (*processor), expected);
}

TEST_F (StateTest, ProgramNumbersOutsideTheBankKeepTheCurrentProgram)
{
    struct Case
    {
        const char* number;
        int expected;
    };
    // A number is read from its start: "  12x" gives 12 and "+7" gives 7, while "abc" and "" give
    // 0, which is a valid program. 128, -1 and the huge values lie outside 0..127 and keep 5.
    // 4294967296 is 2^32, which a 32-bit wrap would turn into 0, yet it still keeps 5.
    const Case cases[] = {
        { "12", 12 }, { "  12x", 12 }, { "+7", 7 }, { "0", 0 }, { "127", 127 }, { "abc", 0 }, { "", 0 },
        { "128", 5 }, { "-1", 5 }, { "99999999999999", 5 }, { "-99999999999999", 5 }, { "4294967296", 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        processor->setCurrentProgram (5);
        restore (*processor, blockOf ("<OTLPRESET><PROGRAM NAME=\"n\" NUMBER=\"" + juce::String (c.number) + "\"/></OTLPRESET>"));
        EXPECT_EQ (processor->getCurrentProgram(), c.expected);
        // The name is applied even when the number is refused.
        EXPECT_STREQ (processor->editBuffer.name, "n");
    }
}

TEST_F (StateTest, ValuesOutsideTheRangeAreBroughtIntoIt)
{
    struct Case
    {
        const char* id;
        const char* valueMidi;
        float expected;
    };
    // Values are clamped to the range: Spr_LoP 300 → 1.0 and -5 → 0.0. Routing 9 and 2 both give
    // 1.0, since 2 is its maximum. Spaces around " 64 " are ignored, giving 64/127.
    const Case cases[] = {
        { "Spr_LoP", "300", 1.0f }, { "Spr_LoP", "-5", 0.0f }, { "Routing", "9", 1.0f },
        { "Routing", "2", 1.0f }, { "Dig_Rsz", "99999999999", 1.0f }, { "Dig_Rsz", " 64 ", 64.0f / 127.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + "=" + c.valueMidi);
        restore (*processor, blockOf (juce::String ("<OTLPRESET><PARAM ID=\"") + c.id + "\" ValueMidi=\"" + c.valueMidi + "\"/></OTLPRESET>"));
        EXPECT_EQ (processor->params[(size_t) processor->getIntParamIdFromTextId (c.id)]->getValue(), c.expected);
    }
}

TEST_F (StateTest, AValueFloatInTheStepOfItsValueMidiComesBackExactly)
{
    struct Case
    {
        const char* id;
        const char* valueFloat; // null: no attribute
        int valueMidi;
        float expected;
    };
    // ValueFloat is kept only when its step matches ValueMidi: 0.35 × 127 = 44.45 is step 44, and
    // 0.25 × 127 = 31.75 is step 31. For Routing, 0.7 × 2 = 1.4 is step 1. -0.001 × 127 = -0.127
    // and 1.004 × 127 = 127.5 would truncate to steps 0 and 127, but they lie outside 0..1, so
    // ValueMidi's own value is used instead.
    const Case cases[] = {
        // Values a host set and saved: they lie in their step and come back as they were.
        { "Dig_PDl", "0.35", 44, 0.35f },
        { "Dig_PDl", "0.25", 31, 0.25f },
        { "Dig_PDl", "0.054294", 6, 0.054294f },
        { "Dig_PDl", "0.3464566929", 44, 44.0f / 127.0f }, // the step's own value
        { "Routing", "0.7", 1, 0.7f },
        { "Dry_Inp", "1.0", 127, 1.0f },
        // Made by hand, the two disagree: ValueMidi as ever.
        { "Dig_PDl", "0.35", 50, 50.0f / 127.0f },
        { "Dig_PDl", "0.35", 45, 45.0f / 127.0f },   // the next step
        { "Dig_PDl", "0.35", 43, 43.0f / 127.0f },   // the step before
        { "Routing", "0.7", 2, 1.0f },
        // Truncation would put these in step 0 or 127, but they leave the range.
        { "Dig_PDl", "-0.001", 0, 0.0f },
        { "Dig_PDl", "1.004", 127, 1.0f },
        { "Dig_PDl", "nan", 0, 0.0f },
        { "Dig_PDl", "inf", 127, 1.0f },
        { "Dig_PDl", "-0.0", 0, 0.0f },
        { "Dig_PDl", nullptr, 44, 44.0f / 127.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " ValueFloat=" + (c.valueFloat != nullptr ? c.valueFloat : "(none)")
                      + " ValueMidi=" + std::to_string (c.valueMidi));
        // A null ValueFloat leaves the attribute out entirely.
        const juce::String valueFloat = c.valueFloat != nullptr ? juce::String (" ValueFloat=\"") + c.valueFloat + "\"" : juce::String();
        restore (*processor, blockOf (juce::String ("<OTLPRESET><PARAM ID=\"") + c.id + "\"" + valueFloat + " ValueMidi=\""
                                      + juce::String (c.valueMidi) + "\"/></OTLPRESET>"));
        const int p = processor->getIntParamIdFromTextId (c.id);
        const float value = processor->params[(size_t) p]->getValue();
        EXPECT_EQ (value, c.expected);
        // -0.0 must come back as +0.0.
        EXPECT_FALSE (std::signbit (value));
        // The engine takes the same step either way.
        EXPECT_EQ (integerValue (*processor, p), std::min (c.valueMidi, FxParams[p].maxValue));

        // Saved again, the state restores to itself.
        juce::MemoryBlock again, third;
        // Save, restore and save again: the two saved texts must match, and the value must hold.
        processor->getStateInformation (again);
        restore (*processor, again);
        processor->getStateInformation (third);
        EXPECT_EQ (processor->params[(size_t) p]->getValue(), value);
        EXPECT_EQ (textOf (third), textOf (again));
    }
}

TEST_F (StateTest, LongNamesAreCutOnACharacterBoundary)
{
    // 126 'n' followed by the two bytes \xc3\xa9 fill 128 bytes before "tail".
    const auto name = juce::String::repeatedString ("n", 126) + juce::String::fromUTF8 ("\xc3\xa9") + "tail";
    restore (*processor, blockOf ("<OTLPRESET><PROGRAM NAME=\"" + name + "\" NUMBER=\"1\"/></OTLPRESET>"));
    // The field is 128 bytes and keeps a terminator, so at most 127 fit. Keeping 127 would split
    // the two-byte sequence, so the name is cut to 126 bytes instead.
    EXPECT_EQ (strnlen (processor->editBuffer.name, 128), 126u);
    EXPECT_EQ (OstrilonAudioProcessor::readProgramName (processor->editBuffer.name), juce::String::repeatedString ("n", 126));
}

TEST_F (StateTest, BrokenBlocksRestoreNothingAndNeverCrash)
{
    ManualClock clock;
    // The manual clock lets lastSetStateTime be compared exactly.
    processor->currentTimeMillis = clock.function();
    makeRecognisable (*processor);
    const Snapshot before (*processor);

    juce::MemoryBlock valid;
    // This is the recognisable state itself; the cases below are built from it, and the end of the
    // test restores it.
    processor->getStateInformation (valid);
    const auto validText = textOf (valid);

    std::vector<std::pair<std::string, juce::MemoryBlock>> blocks;
    auto add = [&blocks] (std::string what, juce::MemoryBlock block) { blocks.emplace_back (std::move (what), std::move (block)); };

    // Truncated anywhere before the end of its text.
    for (size_t size = 0; size + 1 < valid.getSize(); ++size)
        add ("truncated to " + std::to_string (size), juce::MemoryBlock (valid.getData(), size));
    // Length fields that promise more than there is, or nothing, or a negative amount.
    const auto cut = validText.substring (0, validText.length() / 2);
    // 0x7fffffff points past the end of the block; 0x80000000 and 0xffffffff are negative as int;
    // 0 promises no text at all. The text is cut in half, so however the field is read, the XML is
    // incomplete.
    for (juce::int64 field : { (juce::int64) 0x7fffffff, (juce::int64) 0x80000000, (juce::int64) 0xffffffff, (juce::int64) 0 })
        add ("length field " + std::to_string (field), blockOf (cut, field));
    // Garbage of every kind.
    std::mt19937 random (1234);
    // The fixed seed makes the 200 blocks the same on every run; each one is under 3000 bytes.
    for (int n = 0; n < 200; ++n)
    {
        juce::MemoryBlock noise ((size_t) (random() % 3000));
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) random();
        if (n % 2 == 0 && noise.getSize() >= 8) // half of them with the magic and a fitting length
        {
            // For even n, the header gets the magic number and the exact remaining length, so the
            // noise gets past the header checks and reaches the XML parser.
            const juce::uint32 header[2] = { 0x21324356, (juce::uint32) (noise.getSize() - 8) };
            std::memcpy (noise.getData(), header, 8);
        }
        add ("noise " + std::to_string (n), noise);
    }
    juce::MemoryBlock huge (4 * 1024 * 1024);
    // A valid header in front of four megabytes of '<', which is never well-formed.
    huge.fillWith ('<');
    const juce::uint32 hugeHeader[2] = { 0x21324356, (juce::uint32) (huge.getSize() - 8) };
    std::memcpy (huge.getData(), hugeHeader, 8);
    add ("four megabytes of '<'", huge);
    add ("empty", {});
    add ("header only", juce::MemoryBlock (valid.getData(), 8));
    // With its first byte changed, the magic number no longer matches.
    add ("another magic", [&] { auto b = valid; b[0] = 'W'; return b; }());
    // The text begins with a zero byte, so the text is empty.
    add ("zero byte first", [&] { auto b = valid; b[8] = 0; return b; }());
    add ("not XML", blockOf ("just some words"));
    add ("another root", blockOf (validText.replace ("OTLPRESET", "OTLSETTINGS")));
    add ("root inside another", blockOf ("<WRAP>" + validText.fromFirstOccurrenceOf ("?> ", false, false) + "</WRAP>"));
    add ("unclosed root", blockOf (validText.upToLastOccurrenceOf ("</OTLPRESET>", false, false)));
    const std::string validBytes = validText.toStdString();
    // Inserts 0xff at offset 80 of the text.
    add ("a byte that is not UTF-8", blockOfBytes (validBytes.substr (0, 80) + "\xff" + validBytes.substr (80)));
    add ("a character cut at the end", blockOfBytes (validBytes + "\xe2\x82"));
    // A million open elements, never closed.
    add ("nested a million levels deep", blockOf ("<OTLPRESET>" + juce::String::repeatedString ("<a>", 1000000)));
    add ("document type with entities",
         blockOf ("<?xml version=\"1.0\"?><!DOCTYPE OTLPRESET [<!ENTITY n \"Entity\">]>"
                  "<OTLPRESET><PROGRAM NAME=\"&n;\" NUMBER=\"1\"/></OTLPRESET>"));

    for (const auto& [what, block] : blocks)
    {
        SCOPED_TRACE (what);
        // Advancing the clock for each block makes every stamp distinct, so a missed stamp shows.
        clock.now += 1000;
        processor->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor->lastSetStateTime.load(), clock.now); // stamped whatever the data
        // ASSERT stops at the first block that changes anything, so later blocks do not pile up
        // failures on a changed state.
        ASSERT_TRUE (Snapshot (*processor) == before);
    }
    // A null pointer with a zero or non-zero size, and a negative size, must all change nothing.
    processor->setStateInformation (nullptr, 0);
    processor->setStateInformation (nullptr, 100);
    processor->setStateInformation (valid.getData(), -1);
    EXPECT_TRUE (Snapshot (*processor) == before);

    // The intact block still restores.
    clock.now += 1000;
    // Setting program 0 first makes the restored number visible.
    processor->setCurrentProgram (0);
    restore (*processor, valid);
    EXPECT_EQ (integerValues (*processor), before.values);
    EXPECT_EQ (processor->getCurrentProgram(), before.program);
}

TEST_F (StateTest, TheLengthFieldLimitsTheText)
{
    // A length field past the block's end reads up to the end; one that
    // ends early reads only that far.
    const auto values = distinctValues (6);
    const auto xml = stateXml ("<PROGRAM NAME=\"Length\" NUMBER=\"6\"/>", values);
    // A length field past the end of the block reads up to the end, and every value still lands.
    restore (*processor, blockOf (xml, 0x7fffffff));
    EXPECT_EQ (integerValues (*processor), values);

    // Program 1 differs from the state, and the EXPECT_NE below confirms that the restore had
    // something to change.
    processor->RecallProgram (processor->programs[1]);
    const auto before = integerValues (*processor);
    // The length field stops before "<junk", which would otherwise make the text ill-formed.
    restore (*processor, blockOf (xml + "<junk", xml.getNumBytesAsUTF8()));
    EXPECT_EQ (integerValues (*processor), values);
    EXPECT_NE (before, values);
}

// Each case starts from a valid state that names other values, so a state
// applied in part shows itself.
TEST_F (StateTest, AStateThatIsNotWellFormedChangesNothing)
{
    ManualClock clock;
    processor->currentTimeMillis = clock.function();
    makeRecognisable (*processor);
    const Snapshot before (*processor);

    // Every case below is this state with a single change, and distinctValues (9) makes any part
    // of it that gets applied show.
    const auto valid = stateXml ("<PROGRAM NAME=\"Other\" NUMBER=\"3\"/>", distinctValues (9)).toStdString();
    const auto replaced = [&valid] (const std::string& from, const std::string& to) {
        auto text = valid;
        const auto at = text.find (from);
        // Reports a pattern that no longer occurs in the state text; std::string::replace at npos
        // would throw.
        EXPECT_NE (at, std::string::npos) << from;
        return text.replace (at, from.size(), to);
    };
    // The last case is a decimal character reference padded with many zeros; it must be refused,
    // not read.
    const std::pair<const char*, std::string> cases[] = {
        { "unquoted value", replaced ("ID=\"Dig_LSh\" ValueFloat=\"0.0\" ValueMidi=\"", "ID=\"Dig_LSh\" ValueFloat=\"0.0\" ValueMidi=3 x=\"") },
        { "root closed part-way", replaced ("<PARAM ID=\"Dig_LSh\"", "</OTLPRESET><PARAM ID=\"Dig_LSh\"") },
        { "second root", replaced ("</OTLPRESET>", "</OTLPRESET><OTLPRESET></OTLPRESET>") },
        { "mismatched close tag", replaced ("x</PARAM>", "x</PROGRAM>") },
        { "text after the root", valid + "junk" },
        { "overlong UTF-8 in the name", replaced ("NAME=\"Other\"", "NAME=\"Oth\xc1\xa5r\"") },
        { "encoded surrogate in the name", replaced ("NAME=\"Other\"", "NAME=\"Oth\xed\xa0\xbdr\"") },
        { "character that XML excludes", replaced ("NAME=\"Other\"", "NAME=\"Oth\xef\xbf\xbfr\"") },
        { "less-than in a value", replaced ("NAME=\"Other\"", "NAME=\"a<b\"") },
        { "a reference longer than the parser reads", replaced ("NAME=\"Other\"", "NAME=\"&#00000000000065;\"") },
    };

    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        clock.now += 1000;
        expectFinishesWithin (std::chrono::seconds (20), [&] { restore (*processor, blockOfBytes (text)); });
        ASSERT_TRUE (Snapshot (*processor) == before);
    }

    // The state they came from restores.
    clock.now += 1000;
    restore (*processor, blockOfBytes (valid));
    // The untouched text restores, so each case failed only because of its own change.
    EXPECT_EQ (integerValues (*processor), distinctValues (9));
}

TEST_F (StateTest, ProcessingInstructionsInsideElementsAreSkipped)
{
    const auto values = distinctValues (5);
    auto xml = stateXml ("<PROGRAM NAME=\"Instructions\" NUMBER=\"8\"/>", values);
    // Adds instructions at the start of the root followed by text, instructions around each
    // PARAM's text, and an instruction plus an entity after each PARAM; all of these must be
    // skipped.
    xml = xml.replace ("<OTLPRESET>", "<OTLPRESET><?x?>b").replace (">x</PARAM>", "><?y?>x<?z?></PARAM><?w?>&amp;");
    expectFinishesWithin (std::chrono::seconds (20), [&] { restore (*processor, blockOf (xml)); });
    EXPECT_EQ (integerValues (*processor), values);
    EXPECT_EQ (processor->getCurrentProgram(), 8);
    EXPECT_STREQ (processor->editBuffer.name, "Instructions");
}

TEST_F (StateTest, LargestStatesAreRestoredQuickly)
{
    const auto values = distinctValues (1);
    const auto valid = stateXml ("<PROGRAM NAME=\"Large\" NUMBER=\"2\"/>", values);
    const auto head = valid.upToLastOccurrenceOf ("</OTLPRESET>", false, false).toStdString();
    const size_t limit = xmlinput::maxTextBytes;
    const auto filled = [&] (const std::string& unit) {
        std::string text = head;
        // 12 is the length of "</OTLPRESET>", so the text stays within limit once the tail is
        // added.
        while (text.size() + unit.size() + 12 <= limit)
            text += unit;
        return text + "</OTLPRESET>";
    };
    const std::pair<const char*, std::string> cases[] = {
        { "many parameters", filled ("<PARAM ID=\"Routing\" ValueFloat=\"0.0\" ValueMidi=\"2\">Effect Routing</PARAM>") },
        { "many instructions before text", filled ("<?x?>b") },
        { "many unknown elements", filled ("<a/>") },
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_LE (text.size(), limit);
        const auto block = blockOfBytes (text);
        const auto taken = millisecondsTaken ([&] {
            expectFinishesWithin (std::chrono::seconds (60), [&] { restore (*processor, block); });
        });
        EXPECT_LT (taken, (double) timeBudget (std::chrono::milliseconds (1000)).count());
        // Program 2 comes from the head, so it shows that the whole text was applied.
        EXPECT_EQ (processor->getCurrentProgram(), 2);
    }
}

TEST_F (StateTest, ANameFromAFileThatXmlCannotCarryStillRestores)
{
    const char bytes[] = "bell\x07 \xef\xbf\xbf \xed\xa0\x80 \xc0\xbc end";
    std::memset (processor->editBuffer.name, 0, sizeof (processor->editBuffer.name));
    // The memset leaves zeros after the bytes, and sizeof - 1 drops the literal's own terminator.
    std::memcpy (processor->editBuffer.name, bytes, sizeof (bytes) - 1);
    processor->params[Dig_Dif]->setValueNotifyingHost (0.25f);

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    OstrilonAudioProcessor other;
    restore (other, block);
    // Each byte of a sequence that is not valid UTF-8 becomes its own '?', and a whole character
    // that XML cannot hold becomes a single '?'. The rest of the name survives, and the saved
    // state stays well-formed enough to restore.
    EXPECT_EQ (OstrilonAudioProcessor::readProgramName (other.editBuffer.name), "bell? ? ??? ?? end");
    // The parameter values, including the live change to Dig_Dif, restore along with the name.
    EXPECT_EQ (integerValues (other), integerValues (*processor));
}
