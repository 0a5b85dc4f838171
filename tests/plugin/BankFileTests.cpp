// The factory bank, the default bank file, bank and program files.

#include "ProgramTestSupport.h"

using namespace testing_support;
using namespace programtest;
using namespace Ostrilonparam;

namespace
{
// 128 records of 6696 bytes make a bank file of exactly 857088 bytes.
constexpr size_t recordBytes = 6696;
constexpr size_t bankBytes = 128 * recordBytes;

// The factory programs as the product sheet lists them, in table order.
struct FactoryRow
{
    const char* name;
    // Twenty integers in FxParams order, compared with the record's entries by index.
    int values[20];
};
// Fill slots 0 to 15. Every later slot must be an init program.
const FactoryRow factoryRows[16] = {
    { "This is Ostrilon",   { 64, 64, 64, 64, 64, 64, 64, 0, 32, 100, 20, 64, 64, 64, 64, 64, 64, 32, 127, 1 } },
    { "Medium Hall",        { 64, 64, 64, 64, 64, 64, 64, 0, 0, 127, 19, 41, 87, 75, 40, 27, 53, 38, 127, 1 } },
    { "Large Hall",         { 64, 64, 64, 64, 64, 64, 64, 0, 0, 76, 26, 17, 45, 90, 43, 104, 97, 38, 127, 1 } },
    { "Plate",              { 64, 64, 64, 64, 64, 64, 64, 0, 0, 127, 33, 0, 0, 0, 0, 127, 85, 51, 127, 1 } },
    { "Live Arena",         { 64, 64, 64, 64, 64, 64, 64, 0, 0, 64, 0, 0, 45, 97, 0, 127, 0, 57, 127, 1 } },
    { "Tunnel",             { 64, 64, 64, 64, 64, 64, 64, 0, 0, 127, 18, 102, 119, 0, 0, 63, 64, 57, 127, 1 } },
    { "Delay Chaos",        { 64, 64, 64, 64, 64, 64, 64, 0, 0, 127, 0, 127, 0, 0, 127, 0, 127, 57, 127, 1 } },
    { "Gated Delay",        { 64, 64, 64, 64, 64, 64, 64, 0, 0, 14, 0, 0, 0, 127, 127, 13, 0, 64, 127, 1 } },
    { "Small Drum Room",    { 64, 64, 64, 64, 64, 64, 64, 0, 0, 24, 23, 0, 64, 0, 127, 64, 0, 41, 127, 1 } },
    { "Boingy Springs",     { 127, 51, 37, 32, 49, 64, 92, 0, 32, 100, 20, 64, 64, 64, 64, 64, 64, 0, 127, 1 } },
    { "High Tension",       { 127, 127, 0, 0, 118, 0, 0, 0, 102, 100, 20, 64, 64, 64, 64, 64, 64, 0, 127, 1 } },
    { "Warning: FEEDBACK!", { 64, 64, 116, 64, 32, 64, 104, 5, 13, 100, 20, 64, 64, 64, 64, 64, 64, 0, 127, 1 } },
    { "Large Wires",        { 127, 0, 0, 0, 0, 0, 127, 0, 32, 100, 20, 64, 64, 64, 64, 64, 64, 0, 127, 1 } },
    { "Vintage Ambient",    { 127, 127, 0, 127, 38, 127, 0, 127, 42, 100, 20, 64, 64, 64, 64, 64, 64, 0, 127, 1 } },
    { "Spring Array",       { 0, 0, 0, 127, 77, 0, 0, 16, 39, 100, 20, 64, 64, 64, 64, 64, 64, 0, 127, 1 } },
    { "Stereo Type4",       { 127, 127, 35, 106, 55, 32, 98, 43, 32, 100, 20, 64, 64, 64, 64, 64, 64, 0, 127, 1 } },
};

juce::File bankFile()
{
    return dataFolder().getChildFile ("Ostrilon_DefaultBank.OTLBank");
}

// A folder of its own under the home directory, created on each call so a test can write into it
// at once.
juce::File scratchFile (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("scratch");
    folder.createDirectory();
    return folder.getChildFile (name);
}

// A missing file gives an empty block.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Creates the parent folder first. A failed ASSERT here returns only from this helper; the calling
// test goes on.
void writeFile (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (data, size));
}

// A bank image of distinct programs: slot i named "Bank i" with distinctValues (i).
std::vector<Record> distinctBank()
{
    std::vector<Record> bank;
    for (int slot = 0; slot < 128; ++slot)
        bank.push_back (recordWith (("Bank " + std::to_string (slot)).c_str(), distinctValues (slot)));
    return bank;
}

// Byte-for-byte comparison of all 128 records in memory against an image the size of a bank.
bool bankEquals (const OstrilonAudioProcessor& processor, const void* image)
{
    return std::memcmp (processor.programs, image, bankBytes) == 0;
}

// Checks that the bytes in [from, to) are zero, stopping at the first one that is not.
void expectZeroFrom (const void* data, size_t from, size_t to)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = from; i < to; ++i)
        ASSERT_EQ (bytes[i], 0) << "offset " << i;
}
} // namespace

using BankFileTest = ProcessorTest;

// The fixture's fresh data folder had no bank, so constructing the processor wrote out the factory
// bank. The file must match the bank in memory exactly.
TEST_F (BankFileTest, FreshDataFolderGetsTheFactoryBankWrittenOut)
{
    const auto file = contentOf (bankFile());
    ASSERT_EQ (file.getSize(), bankBytes);
    EXPECT_TRUE (bankEquals (*processor, file.getData()));

    const auto* bank = static_cast<const Record*> (file.getData());
    EXPECT_STREQ (bank[0].name, "This is Ostrilon");
    EXPECT_STREQ (bank[16].name, "Init Program 16");

    for (int slot = 0; slot < 128; ++slot)
    {
        SCOPED_TRACE (slot);
        const auto& record = bank[slot];
        EXPECT_EQ (std::memcmp (record.magic, "LTOP", 4), 0);
        EXPECT_EQ (record.version, 0x00010000u);
        // Every record repeats its 128-byte name in nameCopy, pads its strings with zeros, and
        // leaves all bytes after the first 20 entries zero.
        EXPECT_EQ (std::memcmp (record.name, record.nameCopy, 128), 0);
        EXPECT_STREQ (record.category, "Fx|Reverb|Stereo");
        expectZeroFrom (record.category, std::strlen (record.category), sizeof (record.category));
        expectZeroFrom (&record, offsetof (Record, params) + 20 * sizeof (Entry), recordBytes);

        const bool named = slot < 16;
        if (named)
            EXPECT_STREQ (record.name, factoryRows[slot].name);
        else
            EXPECT_STREQ (record.name, ("Init Program " + std::to_string (slot)).c_str());
        expectZeroFrom (record.name, std::strlen (record.name), sizeof (record.name));

        for (int i = 0; i < NumParams; ++i)
        {
            SCOPED_TRACE (FxParams[i].id);
            const auto& entry = record.params[i];
            EXPECT_STREQ (entry.id, FxParams[i].id);
            expectZeroFrom (entry.id, std::strlen (entry.id), sizeof (entry.id));
            const int expected = named ? factoryRows[slot].values[i] : FxParams[i].defaultValue;
            EXPECT_EQ (entry.valueMidi, expected);
            // Factory entries store valueMidi / maxValue as their float, while init entries divide
            // by 127 whatever the maximum is.
            EXPECT_EQ (entry.valueFloat, named ? (float) expected / (float) FxParams[i].maxValue
                                               : (float) expected / 127.0f);
        }

        if (! named)
        {
            // The version is set here before the comparison, so the generated record's own version
            // field is not what this check tests.
            auto init = OstrilonAudioProcessor::GenerateInitProgram (slot);
            init.version = 0x00010000;
            EXPECT_EQ (std::memcmp (&init, &record, recordBytes), 0);
        }
    }

    // Slot 0 carries the table defaults, so the first recall leaves them.
    EXPECT_EQ (integerValues (*processor), tableDefaults());
}

// Only a file of exactly bankBytes with the magic in its first record is accepted; the magic of
// later records is not checked. A rejected file leaves the bank, the selection and the parameters
// as they were.
TEST_F (BankFileTest, BankFilesMustHaveTheExactSizeAndTheFirstMagic)
{
    const auto image = distinctBank();
    processor->setCurrentProgram (5);
    const std::vector<Record> before (processor->programs, processor->programs + 128);
    const auto valuesBefore = integerValues (*processor);

    struct Case
    {
        const char* what;
        size_t size;
        bool firstMagic;
        bool laterMagic;
        bool accepted;
    };
    const Case cases[] = {
        { "one byte short", bankBytes - 1, true, true, false },
        { "one byte long", bankBytes + 1, true, true, false },
        { "empty", 0, false, false, false },
        { "one record", recordBytes, true, false, false },
        { "no magic in the first record", bankBytes, false, true, false },
        { "magic in the first record only", bankBytes, true, false, true },
        { "magic everywhere", bankBytes, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The buffer is never shorter than a bank, so the image always fits; only c.size bytes of
        // it are written to the file.
        std::vector<char> bytes (std::max (c.size, bankBytes), 0);
        std::memcpy (bytes.data(), image.data(), bankBytes);
        auto* records = reinterpret_cast<Record*> (bytes.data());
        for (int slot = 0; slot < 128; ++slot)
            if (! (slot == 0 ? c.firstMagic : c.laterMagic))
                std::memset (records[slot].magic, 0, 4);
        const auto file = scratchFile ("test.OTLBank");
        writeFile (file, bytes.data(), c.size);
        if (c.size == 0)
            file.create(); // replaceWithData deletes the file for no data

        EXPECT_EQ (processor->LoadProgramBankFromFile (file.getFullPathName()), c.accepted);
        if (c.accepted)
        {
            EXPECT_TRUE (bankEquals (*processor, bytes.data()));
            // An accepted bank selects program 0 and recalls it, giving distinctValues(0).
            EXPECT_EQ (processor->getCurrentProgram(), 0);
            EXPECT_EQ (integerValues (*processor), distinctValues (0));
            // Back to the state every case starts from.
            for (int slot = 0; slot < 128; ++slot)
                processor->programs[slot] = before[(size_t) slot];
            processor->setCurrentProgram (5);
        }
        else
        {
            EXPECT_TRUE (bankEquals (*processor, before.data()));
            EXPECT_EQ (processor->getCurrentProgram(), 5);
            EXPECT_EQ (integerValues (*processor), valuesBefore);
        }
    }

    // An empty path, a missing file, a folder and a relative path are all refused.
    EXPECT_FALSE (processor->LoadProgramBankFromFile (""));
    EXPECT_FALSE (processor->LoadProgramBankFromFile (scratchFile ("missing.OTLBank").getFullPathName()));
    EXPECT_FALSE (processor->LoadProgramBankFromFile (scratchFile ("").getFullPathName())); // a folder
    EXPECT_FALSE (processor->LoadProgramBankFromFile ("relative.OTLBank"));
}

TEST_F (BankFileTest, ImportingABankSelectsProgramZero)
{
    const auto image = distinctBank();
    const auto file = scratchFile ("import.OTLBank");
    writeFile (file, image.data(), bankBytes);

    // Program 0 current: the selection does nothing, the parameters stay.
    processor->params[Spr_LoP]->setValueNotifyingHost (1.0f);
    const auto live = integerValues (*processor);
    ASSERT_TRUE (processor->LoadProgramBankFromFile (file.getFullPathName()));
    EXPECT_EQ (integerValues (*processor), live);
    EXPECT_EQ (processor->getProgramName (0), "Bank 0");

    // Program 5 current: the new program 0 is recalled.
    processor->setCurrentProgram (5);
    EXPECT_EQ (integerValues (*processor), distinctValues (5));
    // With program 5 current, the import switches to 0 and recalls the new record's values.
    ASSERT_TRUE (processor->LoadProgramBankFromFile (file.getFullPathName()));
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (integerValues (*processor), distinctValues (0));

    // Importing changes the bank in memory only.
    EXPECT_STREQ (static_cast<const Record*> (contentOf (bankFile()).getData())[0].name, "This is Ostrilon");
}

// Without the fixture, a bank file is written before any processor exists, so the constructor
// loads it rather than the factory bank.
TEST (BankStartup, AnExistingBankFileIsLoaded)
{
    resetDataFolder();
    const auto image = distinctBank();
    writeFile (bankFile(), image.data(), bankBytes);

    OstrilonAudioProcessor processor;
    EXPECT_TRUE (bankEquals (processor, image.data()));
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (integerValues (processor), distinctValues (0));
    EXPECT_EQ (processor.getProgramName (127), "Bank 127");
}

// A file one byte short leaves an all-zero bank in memory, table defaults in the parameters and
// empty names. The file itself is not rewritten.
TEST (BankStartup, AnInvalidBankFileGivesAnEmptyBankAndStaysUntouched)
{
    resetDataFolder();
    std::vector<char> junk (bankBytes - 1, 'j');
    writeFile (bankFile(), junk.data(), junk.size());

    OstrilonAudioProcessor processor;
    std::vector<char> zero (bankBytes, 0);
    EXPECT_TRUE (bankEquals (processor, zero.data()));
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (integerValues (processor), tableDefaults());
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (contentOf (bankFile()), juce::MemoryBlock (junk.data(), junk.size()));

    // The factory reload replaces it.
    processor.GetFactoryBank (true);
    // A forced factory reload writes a full bank over the invalid file.
    EXPECT_EQ (contentOf (bankFile()).getSize(), bankBytes);
    EXPECT_EQ (processor.getProgramName (0), "This is Ostrilon");
}

TEST_F (BankFileTest, FactoryBankOverwritesTheFileOnlyWhenForced)
{
    const auto image = distinctBank();
    writeFile (bankFile(), image.data(), bankBytes);
    processor->changeProgramName (3, "Mine");

    // Unforced, the call does nothing while a bank file exists, and the renamed slot and the file
    // stay.
    processor->GetFactoryBank (false); // the file exists: nothing happens
    EXPECT_EQ (processor->getProgramName (3), "Mine");
    EXPECT_TRUE (std::memcmp (contentOf (bankFile()).getData(), image.data(), bankBytes) == 0);

    processor->GetFactoryBank (true);
    // Slot 3 of the factory table is "Plate", so the forced reload replaced the bank in memory as
    // well as on disk.
    EXPECT_EQ (processor->getProgramName (3), "Plate");
    EXPECT_TRUE (bankEquals (*processor, contentOf (bankFile()).getData()));
    EXPECT_EQ (processor->getCurrentProgram(), 0); // it selects nothing itself

    bankFile().deleteFile();
    processor->changeProgramName (3, "Mine");
    processor->GetFactoryBank (false); // no file: factory bank again, written out
    EXPECT_EQ (processor->getProgramName (3), "Plate");
    EXPECT_EQ (contentOf (bankFile()).getSize(), bankBytes);
}

TEST_F (BankFileTest, SavingClearsWhatLiesBeyondTheTableButKeepsEverySound)
{
    // Slot 3 moves its entries to 200..219, slot 4 reverses them, and slot 5 gets junk in reserved
    // plus an unknown entry at 99. The save must still give every slot its own values on recall.
    auto image = distinctBank();
    // Slot 3 keeps its parameters in entries 200..219, slot 4 in reverse
    // order; slot 5 has junk in its reserved bytes and an unknown entry.
    for (int slot : { 3, 4 })
    {
        auto& record = image[(size_t) slot];
        Entry entries[20];
        std::memcpy (entries, record.params, sizeof (entries));
        std::memset (record.params, 0, sizeof (record.params));
        for (int i = 0; i < 20; ++i)
            record.params[slot == 3 ? 200 + i : 19 - i] = entries[i];
    }
    std::memset (image[5].reserved, 0x5a, sizeof (image[5].reserved));
    setEntry (image[5].params[99], "Nothing", 12);

    const auto file = scratchFile ("odd.OTLBank");
    writeFile (file, image.data(), bankBytes);
    ASSERT_TRUE (processor->LoadProgramBankFromFile (file.getFullPathName()));

    const auto saved = scratchFile ("saved.OTLBank");
    ASSERT_TRUE (processor->SaveProgramBankToFile (saved.getFullPathName()));
    EXPECT_TRUE (bankEquals (*processor, contentOf (saved).getData()));

    for (int slot = 0; slot < 128; ++slot)
    {
        SCOPED_TRACE (slot);
        const auto& record = processor->programs[slot];
        expectZeroFrom (&record, offsetof (Record, params) + 20 * sizeof (Entry), recordBytes);
        // Same name, and a recall still gives the program's own values.
        EXPECT_EQ (std::memcmp (record.name, image[(size_t) slot].name, 128), 0);
        // Switching to another program first makes the second call a real change, which recalls
        // the slot.
        processor->setCurrentProgram (slot == 0 ? 1 : 0);
        processor->setCurrentProgram (slot);
        EXPECT_EQ (integerValues (*processor), distinctValues (slot));
    }

    // Records already in table order, or only in another order, keep their bytes.
    EXPECT_EQ (std::memcmp (&processor->programs[7], &image[7], recordBytes), 0);
    // Slot 4's entries were only reordered within the first 20, so its bytes are left as they
    // were.
    EXPECT_EQ (std::memcmp (&processor->programs[4], &image[4], recordBytes), 0);
    // Slot 3 now holds its parameters in table order.
    for (int i = 0; i < 20; ++i)
        EXPECT_STREQ (processor->programs[3].params[i].id, FxParams[i].id);
}

TEST_F (BankFileTest, ProgramFilesMustHaveTheExactSizeAndTheMagic)
{
    const auto programBefore = processor->getCurrentProgram();
    const std::vector<Record> bankBefore (processor->programs, processor->programs + 128);

    auto record = recordWith ("From file", distinctValues (9));
    // The version field is not checked on load, so an arbitrary value must still be accepted.
    record.version = 0xdeadbeef; // no version is refused

    struct Case
    {
        const char* what;
        size_t size;
        bool magic;
        bool accepted;
    };
    const Case cases[] = {
        { "one byte short", recordBytes - 1, true, false },
        { "one byte long", recordBytes + 1, true, false },
        { "without magic", recordBytes, false, false },
        { "any version", recordBytes, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from program 0 recalled, whose values are the table defaults.
        processor->setCurrentProgram (0);
        processor->RecallProgram (processor->programs[0]);
        // One byte longer than a record, so the "one byte long" case can write recordBytes + 1
        // bytes.
        std::vector<char> bytes (recordBytes + 1, 0);
        std::memcpy (bytes.data(), &record, recordBytes);
        if (! c.magic)
            std::memset (bytes.data(), 0, 4);
        const auto file = scratchFile ("test.OTLProgram");
        writeFile (file, bytes.data(), c.size);

        EXPECT_EQ (processor->LoadProgramFromFile (file.getFullPathName()), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (integerValues (*processor), distinctValues (9));
            // A loaded program fills the edit buffer with the whole record, including its odd
            // version.
            EXPECT_EQ (std::memcmp (&processor->editBuffer, &record, recordBytes), 0);
        }
        else
        {
            EXPECT_EQ (integerValues (*processor), tableDefaults());
            EXPECT_STREQ (processor->editBuffer.name, "This is Ostrilon");
        }
        // Neither the bank nor the selection changes.
        EXPECT_EQ (processor->getCurrentProgram(), programBefore);
        EXPECT_TRUE (bankEquals (*processor, bankBefore.data()));
    }
    EXPECT_FALSE (processor->LoadProgramFromFile (""));
    EXPECT_FALSE (processor->LoadProgramFromFile (scratchFile ("missing.OTLProgram").getFullPathName()));
}

TEST_F (BankFileTest, ExportingAProgramWritesTheStoredSlot)
{
    // Slot 6 holds "Delay Chaos". The import below changes only the edit buffer, and the export
    // must write the stored slot, not the import.
    processor->setCurrentProgram (6);
    const auto imported = scratchFile ("in.OTLProgram");
    auto record = recordWith ("Imported", distinctValues (1));
    writeFile (imported, &record, recordBytes);
    ASSERT_TRUE (processor->LoadProgramFromFile (imported.getFullPathName()));

    const auto exported = scratchFile ("sub/folder/out.OTLProgram"); // missing folders are created
    ASSERT_TRUE (processor->SaveProgramToFile (exported.getFullPathName()));
    const auto content = contentOf (exported);
    ASSERT_EQ (content.getSize(), recordBytes);
    EXPECT_EQ (std::memcmp (content.getData(), &processor->programs[6], recordBytes), 0);
    EXPECT_STREQ (static_cast<const Record*> (content.getData())->name, "Delay Chaos");
}

TEST_F (BankFileTest, FailedWritesReportFalseAndLeaveTheBankValid)
{
    const std::vector<Record> before (processor->programs, processor->programs + 128);
    const auto blocker = scratchFile ("a-file");
    writeFile (blocker, "x", 1);
    // A folder with a child in it, which a save cannot replace with a file.
    const auto folderAsTarget = scratchFile ("a-folder"); // not empty, so it cannot be replaced
    writeFile (folderAsTarget.getChildFile ("inside"), "y", 1);

    // The targets are an empty path, a relative path, a path below a regular file, and a non-empty
    // folder; each save must fail and leave the bank as it was.
    for (const auto& path : { juce::String(), juce::String ("relative.OTLBank"),
                              blocker.getChildFile ("below-a-file.OTLBank").getFullPathName(),
                              folderAsTarget.getFullPathName() })
    {
        SCOPED_TRACE (path);
        EXPECT_FALSE (processor->SaveProgramBankToFile (path));
        EXPECT_FALSE (processor->SaveProgramToFile (path));
        EXPECT_TRUE (bankEquals (*processor, before.data()));
    }

    // Nothing half-written or temporary is left behind.
    EXPECT_TRUE (folderAsTarget.isDirectory());
    EXPECT_EQ (folderAsTarget.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // Counting with and without hidden files shows that no hidden temporary file was left in the
    // scratch folder.
    auto siblings = scratchFile ("").findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
    EXPECT_EQ (scratchFile ("").findChildFiles (juce::File::findFilesAndDirectories, false).size(), siblings.size());
}

TEST_F (BankFileTest, ASaveReplacesTheWholeFile)
{
    // A longer file at the path is replaced, not overwritten in place.
    const auto file = scratchFile ("replace.OTLBank");
    // The longer file must end up exactly bankBytes long, so the save replaced it rather than
    // writing over its start.
    std::vector<char> longer (bankBytes + 5000, 'z');
    writeFile (file, longer.data(), longer.size());

    ASSERT_TRUE (processor->SaveProgramBankToFile (file.getFullPathName()));
    const auto content = contentOf (file);
    ASSERT_EQ (content.getSize(), bankBytes);
    EXPECT_TRUE (bankEquals (*processor, content.getData()));
    // No file matching *.tmp* remains next to it once the save is done.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp*").size(), 0);
}
