// Entry point of the window tests: a JUCE application (so X errors under a
// bare Xvfb are handled as JUCE handles them) that runs the GoogleTest
// tests on its message thread, with a fresh HOME like every test program.
// Listing the tests (CTest's discovery) needs no display and runs no JUCE.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
class WindowTestApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Ostrilon window tests"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    // The tests run here, pumping the message loop as they need, and the
    // application then ends without entering its own loop. (Run from inside
    // a dispatched message instead, a test whose last nested dispatch found
    // nothing to do could leave JUCE's run loop unable to quit.)
    void initialise (const juce::String&) override
    {
        setApplicationReturnValue (RUN_ALL_TESTS());
        quit();
    }

    void shutdown() override {}
    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}
};

juce::JUCEApplicationBase* createApplication()
{
    return new WindowTestApplication();
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

    char pattern[] = "/tmp/ostrilon-window-home-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    setenv ("OSTRILON_UPDATE_BASE_URL", "http://127.0.0.1:1", 1);
    setenv ("no_proxy", "*", 1);

    juce::JUCEApplicationBase::createInstance = &createApplication;
    const int result = juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));

    juce::File (home).deleteRecursively();
    return result;
}
