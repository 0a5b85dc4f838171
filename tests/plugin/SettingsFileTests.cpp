// "Settings.xml": what the constructor reads from it, outside input included,
// and the exact bytes SaveGlobals writes.

#include "TestHelpers.h"
#include "XmlInput.h"

#include <climits>
#include <string>

#include <sys/stat.h>

using namespace testing_support;

namespace
{
// Every test reads and writes this one path inside the data folder that SetUp resets, so the cases
// of a test run one after another on the same file.
juce::File settingsFile()
{
    return dataFolder().getChildFile ("Settings.xml");
}

// Builds the text SaveGlobals should write for the three values in the order stt, svu, rpc: a
// declaration, an empty line, the root, one SETTING per value and the closing root, each ended by
// CR LF, seven lines in all. For example, expectedFile (1, 1, 0) is what a processor with
// untouched settings leaves behind.
juce::String expectedFile (int stt, int svu, int rpc)
{
    return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OTLSETTINGS>\r\n")
           + "  <SETTING ID=\"glb_stt\" Value=\"" + juce::String (stt) + "\">Show Tool Tips</SETTING>\r\n"
           + "  <SETTING ID=\"glb_svu\" Value=\"" + juce::String (svu) + "\">Show VU Meters</SETTING>\r\n"
           + "  <SETTING ID=\"glb_rpc\" Value=\"" + juce::String (rpc) + "\">Receive MIDI Program</SETTING>\r\n"
           + "</OTLSETTINGS>\r\n";
}

std::array<int32_t, 3> settingsOf (const OstrilonAudioProcessor& processor)
{
    // Index 0 is glb_stt, 1 is glb_svu and 2 is glb_rpc, the order expectedFile writes them in;
    // the "as written" case checks this, since expectedFile (0, 0, 1) reads back as {0, 0, 1}.
    return { processor.globalSettings[0].load(), processor.globalSettings[1].load(), processor.globalSettings[2].load() };
}

// Each file, written byte for byte, gives a new processor `expected` (read within 20 s).
template <size_t count>
void expectEachReadsAs (const std::pair<const char*, std::string> (&cases)[count], const std::array<int32_t, 3>& expected)
{
    for (const auto& [name, content] : cases)
    {
        SCOPED_TRACE (name);
        // create() also makes a missing data folder, and replaceWithData then writes the bytes
        // unchanged, so invalid UTF-8 and zero bytes reach the reader exactly as given.
        ASSERT_TRUE (settingsFile().create());
        ASSERT_TRUE (settingsFile().replaceWithData (content.data(), content.size()));
        std::array<int32_t, 3> settings {};
        // The processor is a temporary: its constructor reads the file here. The time limit turns
        // a reader that hangs into a failed case instead of a stalled run.
        expectFinishesWithin (std::chrono::seconds (20), [&] { settings = settingsOf (OstrilonAudioProcessor()); });
        EXPECT_EQ (settings, expected);
    }
}

juce::String deepNesting (int levels)
{
    // Opens the root the given number of times and never closes it, so the text is ill-formed
    // however deep it goes; with 50000 levels the reader must give up and read nothing.
    return juce::String::repeatedString ("<OTLSETTINGS>", levels);
}
} // namespace

class SettingsFileTest : public ::testing::Test
{
protected:
    // Each test starts from a fresh data folder, so a file left by an earlier test or by a
    // processor's destructor cannot leak into it.
    void SetUp() override { resetDataFolder(); }
};

TEST_F (SettingsFileTest, ConstructorReadsWhatTheFileSays)
{
    struct Case
    {
        const char* name;
        juce::String content; // written as is; "<missing>" leaves no file
        std::array<int32_t, 3> expected;
    };
    // Wraps any ID and Value in a SETTING element; the text between the tags is never read as the
    // value.
    const auto setting = [] (const char* id, const char* value) {
        return juce::String ("<SETTING ID=\"") + id + "\" Value=\"" + value + "\">x</SETTING>";
    };
    // Defaults are {1, 1, 0}. Tag names match in any letter case, but IDs and attribute names must
    // match exactly: "value" counts as a missing Value and reads as 0, like "abc". A number is
    // read from its start, so " +7x" gives 7, and it saturates at INT_MAX or INT_MIN. Any damage
    // to the file leaves all three defaults, and so does nesting 300 levels deep or a length past
    // xmlinput::maxTextBytes.
    const Case cases[] = {
        { "no file", "<missing>", { 1, 1, 0 } },
        { "as written", expectedFile (0, 0, 1), { 0, 0, 1 } },
        { "only glb_rpc", "<OTLSETTINGS>" + setting ("glb_rpc", "1") + "</OTLSETTINGS>", { 1, 1, 1 } },
        { "lower-case tags", "<otlsettings><setting ID=\"glb_svu\" Value=\"0\"/></otlsettings>", { 1, 0, 0 } },
        { "upper-case ID", "<OTLSETTINGS>" + setting ("GLB_STT", "0") + "</OTLSETTINGS>", { 1, 1, 0 } },
        { "lower-case attribute names", "<OTLSETTINGS><SETTING id=\"glb_stt\" Value=\"0\"/><SETTING ID=\"glb_svu\" value=\"1\"/></OTLSETTINGS>", { 1, 0, 0 } },
        { "value not a number", "<OTLSETTINGS>" + setting ("glb_stt", "abc") + "</OTLSETTINGS>", { 0, 1, 0 } },
        { "value missing", "<OTLSETTINGS><SETTING ID=\"glb_svu\"/></OTLSETTINGS>", { 1, 0, 0 } },
        { "any integer", "<OTLSETTINGS>" + setting ("glb_stt", " +7x") + setting ("glb_rpc", "-3") + "</OTLSETTINGS>", { 7, 1, -3 } },
        { "huge numbers saturate", "<OTLSETTINGS>" + setting ("glb_stt", "99999999999999999999") + setting ("glb_svu", "-2147483649") + setting ("glb_rpc", "2147483647") + "</OTLSETTINGS>", { INT_MAX, INT_MIN, INT_MAX } },
        { "later element wins", "<OTLSETTINGS>" + setting ("glb_svu", "0") + setting ("glb_svu", "1") + "</OTLSETTINGS>", { 1, 1, 0 } },
        { "other children and text", "<OTLSETTINGS>text<OTHER ID=\"glb_stt\" Value=\"0\"/>" + setting ("glb_rpc", "1") + "</OTLSETTINGS>", { 1, 1, 1 } },
        { "other root", "<SETTINGS>" + setting ("glb_rpc", "1") + "</SETTINGS>", { 1, 1, 0 } },
        { "not XML", "Show Tool Tips = 0", { 1, 1, 0 } },
        { "empty", "", { 1, 1, 0 } },
        { "cut off", expectedFile (0, 0, 1).substring (0, 120), { 1, 1, 0 } },
        { "entity bomb", "<!DOCTYPE x [<!ENTITY a \"&&a;\">]><OTLSETTINGS>" + setting ("glb_rpc", "&a;") + "</OTLSETTINGS>", { 1, 1, 0 } },
        { "deep nesting", deepNesting (50000), { 1, 1, 0 } },
        { "nested deeper than any settings file", "<OTLSETTINGS>" + setting ("glb_rpc", "1") + juce::String::repeatedString ("<a>", 300)
                                                      + juce::String::repeatedString ("</a>", 300) + "</OTLSETTINGS>", { 1, 1, 0 } },
        { "over a mebibyte", expectedFile (0, 0, 1) + juce::String::repeatedString (" ", (int) xmlinput::maxTextBytes), { 1, 1, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case's temporary processor may leave a file behind when it is destroyed, so the
        // file is deleted first; otherwise "<missing>" would only hold as the first case.
        settingsFile().deleteFile();
        if (c.content != "<missing>")
        {
            ASSERT_TRUE (settingsFile().create());
            // replaceWithText writes the String as text; the byte-exact cases are in the tests
            // below, which use replaceWithData.
            ASSERT_TRUE (settingsFile().replaceWithText (c.content));
        }
        std::array<int32_t, 3> settings {};
        expectFinishesWithin (std::chrono::seconds (20), [&] { settings = settingsOf (OstrilonAudioProcessor()); });
        EXPECT_EQ (settings, c.expected);
    }
}

// Every one of these holds a well-formed setting for glb_rpc, so a file that
// is read in part shows itself.
TEST_F (SettingsFileTest, AFileThatIsNotWellFormedIsRefusedWhole)
{
    // rpc is the well-formed setting every case carries, and stt differs from its default, so
    // reading any part of a refused file shows in the result.
    const std::string rpc = "<SETTING ID=\"glb_rpc\" Value=\"1\"/>";
    const std::string stt = "<SETTING ID=\"glb_stt\" Value=\"0\"/>";
    // Most cases break one rule of XML. "zero byte" places a complete document before the zero
    // byte, so a reader that stopped at the zero would wrongly accept it. "document type" shows
    // that a DOCTYPE is refused even when it declares no entities. In "declaration not first", one
    // space before the declaration is enough to refuse the file.
    const std::pair<const char*, std::string> cases[] = {
        { "unquoted value", "<OTLSETTINGS>" + rpc + "<SETTING ID=\"glb_stt\" Value=0/><SETTING ID=\"glb_svu\" Value=\"0\"/></OTLSETTINGS>" },
        { "close tag part-way", "<OTLSETTINGS>" + rpc + "</OTLSETTINGS>" + stt + "</OTLSETTINGS>" },
        { "mismatched close tag", "<OTLSETTINGS><SETTING ID=\"glb_rpc\" Value=\"1\"></SETTINGS></OTLSETTINGS>" },
        { "second root", "<OTLSETTINGS>" + rpc + "</OTLSETTINGS><OTLSETTINGS>" + stt + "</OTLSETTINGS>" },
        { "text after the root", "<OTLSETTINGS>" + rpc + "</OTLSETTINGS>trailing words" },
        { "attribute twice", "<OTLSETTINGS><SETTING ID=\"glb_rpc\" Value=\"1\" Value=\"0\"/></OTLSETTINGS>" },
        { "attribute without value", "<OTLSETTINGS>" + rpc + "<SETTING ID=\"glb_stt\" Value/></OTLSETTINGS>" },
        { "unescaped ampersand", "<OTLSETTINGS>" + rpc + "<SETTING ID=\"glb_stt\" Value=\"0\">a & b</SETTING></OTLSETTINGS>" },
        { "undefined entity", "<OTLSETTINGS>" + rpc + "<SETTING ID=\"glb_stt\" Value=\"&zero;\"/></OTLSETTINGS>" },
        { "byte that is not UTF-8", "<OTLSETTINGS>" + rpc + "<SETTING ID=\"glb_stt\" Value=\"0\">\xff</SETTING></OTLSETTINGS>" },
        { "overlong UTF-8", "<OTLSETTINGS>" + rpc + "<SETTING ID=\"glb_stt\" Value=\"0\">\xc0\xbc</SETTING></OTLSETTINGS>" },
        { "encoded surrogate", "<OTLSETTINGS>" + rpc + "<SETTING ID=\"glb_stt\" Value=\"0\">\xed\xa0\x80</SETTING></OTLSETTINGS>" },
        { "character that XML excludes", "<OTLSETTINGS>" + rpc + "<SETTING ID=\"glb_stt\" Value=\"0\">\xef\xbf\xbe</SETTING></OTLSETTINGS>" },
        { "control character", "<OTLSETTINGS>" + rpc + "<SETTING ID=\"glb_stt\" Value=\"0\">\x01</SETTING></OTLSETTINGS>" },
        { "zero byte", "<OTLSETTINGS>" + rpc + "</OTLSETTINGS>" + std::string (1, '\0') + "junk" },
        { "document type", "<!DOCTYPE OTLSETTINGS><OTLSETTINGS>" + rpc + "</OTLSETTINGS>" },
        { "entity declaration", "<!DOCTYPE OTLSETTINGS [<!ENTITY one \"1\">]><OTLSETTINGS><SETTING ID=\"glb_rpc\" Value=\"&one;\"/></OTLSETTINGS>" },
        { "declaration not first", " <?xml version=\"1.0\"?><OTLSETTINGS>" + rpc + "</OTLSETTINGS>" },
    };

    // All eighteen cases must leave the defaults {1, 1, 0}; a file read only in part would show
    // glb_rpc as 1.
    expectEachReadsAs (cases, { 1, 1, 0 });
}

TEST_F (SettingsFileTest, ProcessingInstructionsInsideElementsAreSkipped)
{
    // Instructions sit before text, between pieces of text, inside a setting's text, before an
    // entity and around the root. Unlike a DOCTYPE, none of these makes the file refused, and
    // glb_rpc is still read as 1.
    const std::pair<const char*, std::string> cases[] = {
        { "before text", "<OTLSETTINGS><?x?>b<SETTING ID=\"glb_rpc\" Value=\"1\"/></OTLSETTINGS>" },
        { "between texts", "<OTLSETTINGS>a<?x y?> b<SETTING ID=\"glb_rpc\" Value=\"1\"/>c<?z?></OTLSETTINGS>" },
        { "inside a setting", "<OTLSETTINGS><SETTING ID=\"glb_rpc\" Value=\"1\"><?x?>Receive &amp; <?y?>more</SETTING></OTLSETTINGS>" },
        { "before an entity", "<OTLSETTINGS><?x?>&amp;<SETTING ID=\"glb_rpc\" Value=\"1\"/></OTLSETTINGS>" },
        { "before an element", "<?xml version=\"1.0\"?><?before?><OTLSETTINGS><?x?><SETTING ID=\"glb_rpc\" Value=\"1\"/></OTLSETTINGS><?after?>" },
    };
    expectEachReadsAs (cases, { 1, 1, 1 });
}

TEST_F (SettingsFileTest, FilesInOtherEncodingsOfUnicodeAreRead)
{
    // The declaration names UTF-16 in both cases, yet the UTF-8 file is still read, so the bytes
    // and the byte-order mark decide the decoding. The non-ASCII bytes at the end make a wrong
    // decoding show.
    const auto text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-16\"?><OTLSETTINGS><SETTING ID=\"glb_rpc\" Value=\"1\">")
                      + juce::String::fromUTF8 ("\xc3\xa9\xf0\x9f\x8e\xb9") + "</SETTING></OTLSETTINGS>";
    struct Case
    {
        const char* name;
        bool asUtf16;
        bool byteOrderMark;
    };
    for (const auto& c : { Case { "UTF-8 with a byte-order mark", false, true }, Case { "UTF-16 with a byte-order mark", true, true } })
    {
        SCOPED_TRACE (c.name);
        // Makes sure the folder exists before replaceWithText writes into it; this also succeeds
        // when the folder is already there.
        ASSERT_TRUE (dataFolder().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (text, c.asUtf16, c.byteOrderMark));
        // glb_rpc = 1 comes from the file, and the other two keep their defaults.
        EXPECT_EQ (settingsOf (OstrilonAudioProcessor()), (std::array<int32_t, 3> { 1, 1, 1 }));
    }
}

TEST_F (SettingsFileTest, APipeInPlaceOfTheFileIsNotWaitedFor)
{
    dataFolder().createDirectory();
    // No process ever writes to this FIFO, so a reader that waited for data would never return.
    // The time limit catches a hang, and the defaults show that nothing was read.
    ASSERT_EQ (mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    std::array<int32_t, 3> settings {};
    expectFinishesWithin (std::chrono::seconds (20), [&] { settings = settingsOf (OstrilonAudioProcessor()); });
    EXPECT_EQ (settings, (std::array<int32_t, 3> { 1, 1, 0 }));
}

TEST_F (SettingsFileTest, LargestFilesAreReadQuickly)
{
    const std::string setting = "<SETTING ID=\"glb_rpc\" Value=\"1\">Receive MIDI Program</SETTING>";
    const size_t limit = xmlinput::maxTextBytes;
    // head, then as many units as fit, then tail; the unit may count.
    const auto fill = [limit] (const std::string& head, const std::function<std::string (int)>& unit, const std::string& tail) {
        std::string text = head;
        for (int n = 0;; ++n)
        {
            const auto next = unit (n);
            if (text.size() + next.size() + tail.size() > limit)
                break;
            text += next;
        }
        return text + tail;
    };
    const auto repeated = [] (const std::string& unit, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += unit;
        return text;
    };

    // In "many attributes", every unit with n % 1000 == 999 closes the element and opens a new
    // one, so each SETTING carries only the names a0 to a998, once each; a repeated name would get
    // the file refused. "deep nesting" sits 250 levels under the setting and must be accepted,
    // while the 300 levels in the constructor test are refused.
    const std::pair<const char*, std::string> cases[] = {
        { "many settings", fill ("<OTLSETTINGS>", [&] (int) { return setting; }, "</OTLSETTINGS>") },
        { "many instructions before text", fill ("<OTLSETTINGS>" + setting, [] (int) { return std::string ("<?x?>b"); }, "</OTLSETTINGS>") },
        { "long attribute values", fill ("<OTLSETTINGS>" + setting, [] (int) { return "<SETTING ID=\"" + std::string (1000, 'g') + "\" Value=\"0\"/>"; }, "</OTLSETTINGS>") },
        { "many attributes", fill ("<OTLSETTINGS>" + setting + "<SETTING", [] (int n) { return n % 1000 == 999 ? std::string ("/><SETTING") : " a" + std::to_string (n % 1000) + "=\"1\""; }, "/></OTLSETTINGS>") },
        { "many character references", fill ("<OTLSETTINGS>" + setting, [] (int) { return std::string ("&#x1F3B9;&amp;"); }, "</OTLSETTINGS>") },
        { "many comments", fill ("<OTLSETTINGS>" + setting, [] (int) { return std::string ("<!-- - -->x"); }, "</OTLSETTINGS>") },
        { "deep nesting", fill ("<OTLSETTINGS>" + setting + repeated ("<a>", 250), [] (int) { return std::string ("text "); }, repeated ("</a>", 250) + "</OTLSETTINGS>") },
    };

    for (const auto& [name, content] : cases)
    {
        SCOPED_TRACE (name);
        // A case longer than the limit would be refused for its size instead of being timed.
        ASSERT_LE (content.size(), limit);
        ASSERT_TRUE (settingsFile().create());
        ASSERT_TRUE (settingsFile().replaceWithData (content.data(), content.size()));
        std::array<int32_t, 3> settings {};
        // The 60-second limit only stops a hang; the real check is the one-second budget below.
        const auto taken = millisecondsTaken ([&] {
            expectFinishesWithin (std::chrono::seconds (60), [&] { settings = settingsOf (OstrilonAudioProcessor()); });
        });
        EXPECT_LT (taken, (double) timeBudget (std::chrono::milliseconds (1000)).count()) << name;
        // glb_rpc = 1 sits at the head of every case, so it reads 1 only if the whole file was
        // accepted.
        EXPECT_EQ (settings[glb_rpc], 1);
    }
}

TEST_F (SettingsFileTest, WritesSevenLinesInTableOrder)
{
    {
        // Read in another order; written in table order.
        ASSERT_TRUE (settingsFile().create());
        // Holds only two settings, in reverse table order; svu keeps its default until it is set
        // to -12 below.
        settingsFile().replaceWithText ("<OTLSETTINGS><SETTING ID=\"glb_rpc\" Value=\"1\"/><SETTING ID=\"glb_stt\" Value=\"0\"/></OTLSETTINGS>");
        // This processor is destroyed at the end of the block, and its destructor saves the
        // settings; the file is compared after that.
        OstrilonAudioProcessor processor;
        processor.globalSettings[glb_svu] = -12;
    }
    // The order follows the table, not the order the settings were read in, and a negative value
    // is written as it is.
    EXPECT_EQ (settingsFile().loadFileAsString(), expectedFile (0, -12, 1));

    juce::StringArray lines;
    // Splitting on LF gives eight tokens: seven lines that each still end in CR, and an empty
    // token after the final LF.
    lines.addTokens (settingsFile().loadFileAsString(), "\n", "");
    EXPECT_EQ (lines.size(), 8); // seven lines, each ended by CR LF
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE (lines[i].endsWithChar ('\r')) << i;
}

TEST_F (SettingsFileTest, DestructionOnAFreshFolderWritesTheDefaults)
{
    {
        OstrilonAudioProcessor processor;
    }
    EXPECT_EQ (settingsFile().loadFileAsString(), expectedFile (1, 1, 0));
}

TEST_F (SettingsFileTest, SaveReplacesTheWholeFileAndTheLastSaveWins)
{
    // Both are built before the file is spoiled, so each holds the defaults {1, 1, 0}.
    OstrilonAudioProcessor first;
    OstrilonAudioProcessor second;

    // Five hundred roots make a file that no reader would accept; SaveGlobals must neither read it
    // nor keep any part of it.
    settingsFile().replaceWithText (juce::String::repeatedString ("<OTLSETTINGS/>\n", 500));
    first.globalSettings[glb_stt] = 0;
    first.SaveGlobals();
    // The whole file is replaced; nothing of the five hundred roots is left.
    EXPECT_EQ (settingsFile().loadFileAsString(), expectedFile (0, 1, 0));

    second.globalSettings[glb_rpc] = 1;
    second.SaveGlobals();
    // second never saw first's stt = 0, so the file now shows stt as 1: each save writes one
    // processor's values whole, and the last one wins.
    EXPECT_EQ (settingsFile().loadFileAsString(), expectedFile (1, 1, 1));
}

TEST_F (SettingsFileTest, AFailedWriteIsSilentAndLeavesTheSettings)
{
    OstrilonAudioProcessor processor;
    // Frees the path so that a folder can take the file's place.
    settingsFile().deleteFile();
    // A folder that is not empty in the file's place: it can be neither
    // created nor replaced.
    ASSERT_TRUE (settingsFile().getChildFile ("inside").create());
    processor.globalSettings[glb_rpc] = 1;
    // Must return without throwing or crashing, although the file cannot be written.
    processor.SaveGlobals();
    EXPECT_TRUE (settingsFile().isDirectory());
    // The failed write leaves the values in memory as they were set.
    EXPECT_EQ (settingsOf (processor), (std::array<int32_t, 3> { 1, 1, 1 }));
    // Removes the folder while the processor is still alive, so its destructor's save at the end
    // of the test finds an ordinary path.
    settingsFile().deleteRecursively();
}
