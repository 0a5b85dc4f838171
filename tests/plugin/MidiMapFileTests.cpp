// "MidiMap.xml" and user map files: the exact bytes written, and what the
// reader takes from outside input.

#include "TestHelpers.h"

#include <climits>
#include <string>

using namespace testing_support;
using namespace Ostrilonparam;

namespace
{
// Plain copy of one midiMap slot's four atomic fields, so whole maps can be compared with
// EXPECT_EQ and built with brace lists like { cc, channel, min, max }.
struct Entry
{
    int32_t cc, channel, minValue, maxValue;
    bool operator== (const Entry& other) const
    {
        return cc == other.cc && channel == other.channel && minValue == other.minValue && maxValue == other.maxValue;
    }
};

// Lets gtest print an Entry in failure messages, in the same field order as the brace lists used
// throughout these tests.
std::ostream& operator<< (std::ostream& out, const Entry& e)
{
    return out << "{" << e.cc << ", " << e.channel << ", " << e.minValue << ", " << e.maxValue << "}";
}

using Map = std::array<Entry, NumParams>;

// Loads each atomic field separately, so the result is a value snapshot that later changes to the
// processor cannot alter.
Map mapOf (const OstrilonAudioProcessor& processor)
{
    Map map;
    for (int i = 0; i < NumParams; ++i)
    {
        const auto& e = processor.midiMap[i];
        map[(size_t) i] = { e.cc.load(), e.channel.load(), e.minValue.load(), e.maxValue.load() };
    }
    return map;
}

// Stores field by field, so a concurrent reader could see a slot part-way through; the tests call
// this only before the processor is read.
void setMap (OstrilonAudioProcessor& processor, const Map& map)
{
    for (int i = 0; i < NumParams; ++i)
    {
        auto& e = processor.midiMap[i];
        e.cc = map[(size_t) i].cc;
        e.channel = map[(size_t) i].channel;
        e.minValue = map[(size_t) i].minValue;
        e.maxValue = map[(size_t) i].maxValue;
    }
}

// A map in which every field differs from the defaults, to see what a load keeps.
Map distinctMap()
{
    // Worked numbers: entry 0 becomes {100, 1, 10, 90} and entry 19 becomes {119, 4, 29, 71},
    // since 1 + 19 % 16 is 4; no field ever equals the default {-1, 0, 0, 127}.
    Map map;
    for (int i = 0; i < NumParams; ++i)
        map[(size_t) i] = { 100 + i, 1 + i % 16, 10 + i, 90 - i };
    return map;
}

juce::String paramLine (int index, Entry e)
{
    // Builds the exact line the writer is expected to emit: a two-space indent, attributes in the
    // order ID, CC, Channel, Min, Max, then the parameter's name as text content, with no line
    // ending.
    return juce::String ("  <PARAM ID=\"") + FxParams[index].id + "\" CC=\"" + juce::String (e.cc) + "\" Channel=\""
           + juce::String (e.channel) + "\" Min=\"" + juce::String (e.minValue) + "\" Max=\"" + juce::String (e.maxValue)
           + "\">" + FxParams[index].name + "</PARAM>";
}

juce::String expectedFile (const Map& map)
{
    // The file starts with the XML declaration, one empty line and the root tag, each ended by CR
    // LF; the whole text is compared, so a change in line endings, spacing or attribute order
    // fails the tests.
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OTLMIDIMAP>\r\n";
    for (int i = 0; i < NumParams; ++i)
        text << paramLine (i, map[(size_t) i]) << "\r\n";
    return text + "</OTLMIDIMAP>\r\n";
}

Map defaultMap()
{
    Map map;
    // Default slot: controller -1 (unassigned), channel 0 and the full 0 to 127 range.
    map.fill ({ -1, 0, 0, 127 });
    return map;
}

juce::File mapFile()
{
    // The file a processor writes when destroyed and reads when constructed, as the first and
    // ConstructorReadsTheDataFolderFile tests show.
    return dataFolder().getChildFile ("MidiMap.xml");
}
} // namespace

using MidiMapFileTest = ProcessorTest;

TEST_F (MidiMapFileTest, NoFileKeepsTheDefaultsAndDestructionWritesThem)
{
    // The fixture's processor was built with no map file present, so it must hold the defaults.
    EXPECT_EQ (mapOf (*processor), defaultMap());
    // Destroying the processor is what writes the file; nothing is read before this point.
    processor.reset();

    const auto text = mapFile().loadFileAsString();
    EXPECT_EQ (text, expectedFile (defaultMap()));
    juce::StringArray lines;
    // Splitting on LF alone leaves the CR on each line, and the LF that ends the text adds an
    // empty last token.
    lines.addTokens (text, "\n", "");
    // 24 comes from 3 header lines, 20 PARAM lines and the closing root tag.
    EXPECT_EQ (lines.size(), 25); // 24 lines, each ended by CR LF
    // Index 3 is the first PARAM line, after the declaration, the empty line and the root tag, and
    // it holds parameter 0.
    EXPECT_EQ (lines[3], paramLine (Spr_LoP, { -1, 0, 0, 127 }) + "\r");
}

TEST_F (MidiMapFileTest, WritesEachEntryOnItsLineAndReadsItBack)
{
    auto map = defaultMap();
    map[Dig_PDl] = { 74, 2, 20, 100 };
    // Channel 16 and a minimum above the maximum are written and read back unchanged, so neither
    // path checks ranges.
    map[Routing] = { 0, 16, 127, 0 };
    setMap (*processor, map);
    processor.reset();

    const auto text = mapFile().loadFileAsString();
    EXPECT_EQ (text, expectedFile (map));
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    // Dig_PDl is parameter 13, so its line is token 3 + 13 = 16.
    EXPECT_EQ (lines[16], "  <PARAM ID=\"Dig_PDl\" CC=\"74\" Channel=\"2\" Min=\"20\" Max=\"100\">Digital Pre-Delay</PARAM>\r");

    // A second processor reads the file in its constructor, which completes the round trip.
    OstrilonAudioProcessor next;
    EXPECT_EQ (mapOf (next), map);
}

TEST_F (MidiMapFileTest, ExtremeValuesSurviveTheRoundTrip)
{
    auto map = distinctMap();
    map[Spr_LoP] = { INT_MIN, INT_MIN, INT_MIN, INT_MIN }; // long enough to wrap attributes
    map[Dry_Inp] = { INT_MAX, -1, 0, INT_MAX };
    setMap (*processor, map);
    const auto path = dataFolder().getChildFile ("user/extreme.xml").getFullPathName();
    // Saves to an explicit path rather than the data-folder file, through the public save call.
    processor->SaveMidiMapToFile (path);

    // Defaults are put back first, so a load that changed nothing could not pass the equality
    // check.
    setMap (*processor, defaultMap());
    EXPECT_TRUE (processor->LoadMidiMapFromFile (path));
    EXPECT_EQ (mapOf (*processor), map);
}

TEST_F (MidiMapFileTest, EmptyPathsWriteAndReadNothing)
{
    // Counts the working directory's entries, since an empty path could otherwise resolve to a
    // file there.
    const auto before = juce::File::getCurrentWorkingDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    processor->SaveMidiMapToFile ({});
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), before);

    setMap (*processor, distinctMap());
    // The load fails, and the map set just before is left exactly as it was.
    EXPECT_FALSE (processor->LoadMidiMapFromFile ({}));
    EXPECT_EQ (mapOf (*processor), distinctMap());
}

TEST_F (MidiMapFileTest, SavingReplacesTheWholeFile)
{
    const auto path = dataFolder().getChildFile ("mine.xml");
    // Ten thousand bytes of other text, far longer than a map, so a save that did not truncate
    // would leave a tail behind.
    ASSERT_TRUE (path.replaceWithText (juce::String::repeatedString ("not a map\n", 1000)));
    setMap (*processor, distinctMap());
    processor->SaveMidiMapToFile (path.getFullPathName());
    EXPECT_EQ (path.loadFileAsString(), expectedFile (distinctMap()));
}

TEST_F (MidiMapFileTest, ReaderTakesWhatTheFileSays)
{
    struct Case
    {
        const char* name;
        juce::String content; // "<missing>" leaves no file
        bool result;
        std::vector<std::pair<int, Entry>> changes; // entries that differ from distinctMap() afterwards
    };
    const auto deep = juce::String::repeatedString ("<OTLMIDIMAP>", 50000);
    // Together the cases require this: tag names match in any case, but ID values and attribute
    // names match exactly; an absent attribute reads as 0; numbers parse like atoi and saturate at
    // the int limits; a later duplicate wins; only PARAM children of the root count; and a wrong
    // root, text that is not XML, an empty, missing or cut-off file, an entity declaration or very
    // deep nesting returns false.
    const Case cases[] = {
        { "as written", expectedFile (defaultMap()), true, [] {
              std::vector<std::pair<int, Entry>> all;
              for (int i = 0; i < NumParams; ++i)
                  all.push_back ({ i, { -1, 0, 0, 127 } });
              return all;
          }() },
        { "lower-case tags", "<otlmidimap><param ID=\"Spr_HiP\" CC=\"7\" Channel=\"3\" Min=\"1\" Max=\"2\"/></otlmidimap>", true, { { Spr_HiP, { 7, 3, 1, 2 } } } },
        { "ID in another case", "<OTLMIDIMAP><PARAM ID=\"spr_lop\" CC=\"7\" Channel=\"3\" Min=\"1\" Max=\"2\"/></OTLMIDIMAP>", true, {} },
        { "ID missing", "<OTLMIDIMAP><PARAM CC=\"7\" Channel=\"3\" Min=\"1\" Max=\"2\"/></OTLMIDIMAP>", true, {} },
        { "ID unknown", "<OTLMIDIMAP><PARAM ID=\"Spr_LoP \" CC=\"7\"/><PARAM ID=\"\" CC=\"7\"/></OTLMIDIMAP>", true, {} },
        { "attribute name in another case", "<OTLMIDIMAP><PARAM ID=\"Spr_Dcy\" cc=\"7\" Channel=\"3\" Min=\"1\" Max=\"2\"/></OTLMIDIMAP>", true, { { Spr_Dcy, { 0, 3, 1, 2 } } } },
        { "only an ID", "<OTLMIDIMAP><PARAM ID=\"Dig_Lvl\">Digital Reverb Level</PARAM></OTLMIDIMAP>", true, { { Dig_Lvl, { 0, 0, 0, 0 } } } },
        { "out of range stored as read", "<OTLMIDIMAP><PARAM ID=\"Spr_Tns\" CC=\"200\" Channel=\"17\" Min=\"-5\" Max=\"999\"/></OTLMIDIMAP>", true, { { Spr_Tns, { 200, 17, -5, 999 } } } },
        { "atoi reading", "<OTLMIDIMAP><PARAM ID=\"Spr_Tbr\" CC=\" 12abc\" Channel=\"+3\" Min=\"x1\" Max=\"\t-4.5\"/></OTLMIDIMAP>", true, { { Spr_Tbr, { 12, 3, 0, -4 } } } },
        { "huge numbers saturate", "<OTLMIDIMAP><PARAM ID=\"Spr_Dsp\" CC=\"4294967297\" Channel=\"-99999999999999999999\" Min=\"2147483648\" Max=\"-2147483648\"/></OTLMIDIMAP>", true, { { Spr_Dsp, { INT_MAX, INT_MIN, INT_MAX, INT_MIN } } } },
        { "root without children", "<OTLMIDIMAP/>", true, {} },
        { "later element wins", "<OTLMIDIMAP><PARAM ID=\"Dig_Dcy\" CC=\"4\" Channel=\"1\" Min=\"0\" Max=\"127\"/><PARAM ID=\"Dig_Dcy\" CC=\"5\" Channel=\"1\" Min=\"0\" Max=\"127\"/></OTLMIDIMAP>", true, { { Dig_Dcy, { 5, 1, 0, 127 } } } },
        { "only Routing", "<OTLMIDIMAP><PARAM ID=\"Routing\" CC=\"9\" Channel=\"0\" Min=\"0\" Max=\"127\">Effect Routing</PARAM></OTLMIDIMAP>", true, { { Routing, { 9, 0, 0, 127 } } } },
        { "other children and nesting ignored", "<OTLMIDIMAP>text<OTHER ID=\"Spr_LoP\" CC=\"1\"/><GROUP><PARAM ID=\"Spr_LoP\" CC=\"1\"/></GROUP></OTLMIDIMAP>", true, {} },
        { "other root", "<OTLSETTINGS><PARAM ID=\"Spr_LoP\" CC=\"1\"/></OTLSETTINGS>", false, {} },
        { "not XML", "Spr_LoP = 7", false, {} },
        { "empty", "", false, {} },
        { "missing", "<missing>", false, {} },
        { "cut off", expectedFile (defaultMap()).substring (0, 300), false, {} },
        { "entity bomb", "<!DOCTYPE x [<!ENTITY a \"&&a;\">]><OTLMIDIMAP><PARAM ID=\"Spr_LoP\" CC=\"&a;\"/></OTLMIDIMAP>", false, {} },
        { "deep nesting", deep, false, {} },
    };

    // The file name contains a space, so a reader that split paths on spaces would not find it.
    const auto file = dataFolder().getChildFile ("user map.xml");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Deleted each time so that the "missing" case really starts with no file.
        file.deleteFile();
        if (c.content != "<missing>")
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }
        // Each load starts from distinctMap(), so any slot the load wrote shows up as a
        // difference.
        setMap (*processor, distinctMap());

        EXPECT_EQ (processor->LoadMidiMapFromFile (file.getFullPathName()), c.result);

        auto expected = distinctMap();
        // Only the listed slots are expected to move; all the others must keep their distinctMap()
        // values.
        for (const auto& [index, entry] : c.changes)
            expected[(size_t) index] = entry;
        EXPECT_EQ (mapOf (*processor), expected);
    }
}

TEST_F (MidiMapFileTest, ConstructorReadsTheDataFolderFile)
{
    // The old processor must be destroyed first, because destruction writes the defaults and would
    // overwrite the file written on the next line.
    processor.reset();
    ASSERT_TRUE (mapFile().replaceWithText ("<OTLMIDIMAP><PARAM ID=\"Spr_Lvl\" CC=\"21\" Channel=\"2\" Min=\"0\" Max=\"127\"/></OTLMIDIMAP>"));
    OstrilonAudioProcessor next;
    auto expected = defaultMap();
    expected[Spr_Lvl] = { 21, 2, 0, 127 };
    EXPECT_EQ (mapOf (next), expected);
}

// Each holds a well-formed element for Spr_LoP, so a file read in part shows itself.
TEST_F (MidiMapFileTest, AFileThatIsNotWellFormedIsRefusedWhole)
{
    // Both elements are well-formed and complete on their own, so either one being applied would
    // show in the map.
    const std::string lop = "<PARAM ID=\"Spr_LoP\" CC=\"7\" Channel=\"1\" Min=\"0\" Max=\"127\"/>";
    const std::string hip = "<PARAM ID=\"Spr_HiP\" CC=\"8\" Channel=\"1\" Min=\"0\" Max=\"127\"/>";
    const std::pair<const char*, std::string> cases[] = {
        { "unquoted value", "<OTLMIDIMAP>" + lop + "<PARAM ID=\"Spr_Dcy\" CC=9 Channel=\"1\" Min=\"0\" Max=\"127\"/>" + hip + "</OTLMIDIMAP>" },
        { "close tag part-way", "<OTLMIDIMAP>" + lop + "</OTLMIDIMAP>" + hip + "</OTLMIDIMAP>" },
        { "mismatched close tag", "<OTLMIDIMAP><PARAM ID=\"Spr_LoP\" CC=\"7\"></PRAM>" + hip + "</OTLMIDIMAP>" },
        { "second root", "<OTLMIDIMAP>" + lop + "</OTLMIDIMAP><OTLMIDIMAP>" + hip + "</OTLMIDIMAP>" },
        { "unclosed root", "<OTLMIDIMAP>" + lop + hip },
        { "overlong UTF-8", "<OTLMIDIMAP>" + lop + "<PARAM ID=\"Spr_HiP\" CC=\"8\">\xe0\x80\xaf</PARAM></OTLMIDIMAP>" },
        { "encoded surrogate", "<OTLMIDIMAP>" + lop + "<PARAM ID=\"Spr_HiP\" CC=\"8\">\xed\xbf\xbf</PARAM></OTLMIDIMAP>" },
        { "code point beyond Unicode", "<OTLMIDIMAP>" + lop + "<PARAM ID=\"Spr_HiP\" CC=\"8\">\xf4\x90\x80\x80</PARAM></OTLMIDIMAP>" },
        { "reference to a control character", "<OTLMIDIMAP>" + lop + "<PARAM ID=\"Spr_HiP\" CC=\"&#1;8\"/></OTLMIDIMAP>" },
        { "entity declaration", "<!DOCTYPE OTLMIDIMAP [<!ENTITY cc \"8\">]><OTLMIDIMAP>" + lop + "<PARAM ID=\"Spr_HiP\" CC=\"&cc;\"/></OTLMIDIMAP>" },
        { "a reference longer than the parser reads", "<OTLMIDIMAP>" + lop + "<PARAM ID=\"Spr_HiP\" CC=\"&#x000000038;\"/></OTLMIDIMAP>" },
    };

    const auto file = dataFolder().getChildFile ("broken map.xml");
    for (const auto& [name, content] : cases)
    {
        SCOPED_TRACE (name);
        // Writes raw bytes, so the invalid UTF-8 sequences reach the file exactly as given.
        ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));
        setMap (*processor, distinctMap());
        // Starts true, so the later check fails unless the load actually ran and returned false.
        bool loaded = true;
        expectFinishesWithin (std::chrono::seconds (20), [&] { loaded = processor->LoadMidiMapFromFile (file.getFullPathName()); });
        EXPECT_FALSE (loaded);
        // An unchanged map shows that neither Spr_LoP nor Spr_HiP was applied before the error was
        // found.
        EXPECT_EQ (mapOf (*processor), distinctMap());

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (after, juce::MemoryBlock (content.data(), content.size())); // the file stays as it was
    }
}

TEST_F (MidiMapFileTest, ProcessingInstructionsInsideElementsAreSkipped)
{
    const auto file = dataFolder().getChildFile ("instructions.xml");
    // Processing instructions sit inside the root and inside a PARAM, with text and an entity
    // between elements; both PARAM elements must still load.
    const std::string content = "<OTLMIDIMAP><?x?>text<PARAM ID=\"Spr_LoP\" CC=\"7\" Channel=\"1\" Min=\"0\" Max=\"127\"><?y?>Spring Low Pass</PARAM>"
                                "<?z?>&amp;<PARAM ID=\"Spr_HiP\" CC=\"8\" Channel=\"2\" Min=\"3\" Max=\"4\"/></OTLMIDIMAP>";
    ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));
    setMap (*processor, distinctMap());
    // Starts false, so the check passes only if the load ran and succeeded.
    bool loaded = false;
    expectFinishesWithin (std::chrono::seconds (20), [&] { loaded = processor->LoadMidiMapFromFile (file.getFullPathName()); });
    EXPECT_TRUE (loaded);
    auto expected = distinctMap();
    expected[Spr_LoP] = { 7, 1, 0, 127 };
    expected[Spr_HiP] = { 8, 2, 3, 4 };
    EXPECT_EQ (mapOf (*processor), expected);
}
