// "Settings.xml": what the constructor reads from it, outside input included,
// and the exact bytes SaveGlobals writes.

#include "TestHelpers.h"

#include <climits>

using namespace testing_support;

namespace
{
juce::File settingsFile()
{
    return dataFolder().getChildFile ("Settings.xml");
}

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
    return { processor.globalSettings[0].load(), processor.globalSettings[1].load(), processor.globalSettings[2].load() };
}

juce::String deepNesting (int levels)
{
    return juce::String::repeatedString ("<OTLSETTINGS>", levels);
}
} // namespace

class SettingsFileTest : public ::testing::Test
{
protected:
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
    const auto setting = [] (const char* id, const char* value) {
        return juce::String ("<SETTING ID=\"") + id + "\" Value=\"" + value + "\">x</SETTING>";
    };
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
        { "over a mebibyte", expectedFile (0, 0, 1) + juce::String::repeatedString (" ", 1 << 20), { 1, 1, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settingsFile().deleteFile();
        if (c.content != "<missing>")
        {
            ASSERT_TRUE (settingsFile().create());
            ASSERT_TRUE (settingsFile().replaceWithText (c.content));
        }
        OstrilonAudioProcessor processor;
        EXPECT_EQ (settingsOf (processor), c.expected);
    }
}

TEST_F (SettingsFileTest, WritesSevenLinesInTableOrder)
{
    {
        // Read in another order; written in table order.
        ASSERT_TRUE (settingsFile().create());
        settingsFile().replaceWithText ("<OTLSETTINGS><SETTING ID=\"glb_rpc\" Value=\"1\"/><SETTING ID=\"glb_stt\" Value=\"0\"/></OTLSETTINGS>");
        OstrilonAudioProcessor processor;
        processor.globalSettings[glb_svu] = -12;
    }
    EXPECT_EQ (settingsFile().loadFileAsString(), expectedFile (0, -12, 1));

    juce::StringArray lines;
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
    OstrilonAudioProcessor first;
    OstrilonAudioProcessor second;

    settingsFile().replaceWithText (juce::String::repeatedString ("<OTLSETTINGS/>\n", 500));
    first.globalSettings[glb_stt] = 0;
    first.SaveGlobals();
    EXPECT_EQ (settingsFile().loadFileAsString(), expectedFile (0, 1, 0));

    second.globalSettings[glb_rpc] = 1;
    second.SaveGlobals();
    EXPECT_EQ (settingsFile().loadFileAsString(), expectedFile (1, 1, 1));
}

TEST_F (SettingsFileTest, AFailedWriteIsSilentAndLeavesTheSettings)
{
    OstrilonAudioProcessor processor;
    settingsFile().deleteFile();
    // A folder that is not empty in the file's place: it can be neither
    // created nor replaced.
    ASSERT_TRUE (settingsFile().getChildFile ("inside").create());
    processor.globalSettings[glb_rpc] = 1;
    processor.SaveGlobals();
    EXPECT_TRUE (settingsFile().isDirectory());
    EXPECT_EQ (settingsOf (processor), (std::array<int32_t, 3> { 1, 1, 1 }));
    settingsFile().deleteRecursively();
}
