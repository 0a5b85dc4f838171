// Entry point of the test programs that open windows: a JUCE application (a
// plain main has no X error handler of JUCE's, and the first harmless X error
// on a server without a window manager would end it) that runs the GoogleTest
// tests on its message thread, as a host's message loop would run them, with
// a fresh HOME like every test program. Listing the tests (CTest's
// discovery) needs no display and runs no JUCE.

#include "FreshTestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
class GuiTestApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Ostrilon GUI tests"; }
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
    return new GuiTestApplication();
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

    const auto home = testhome::makeFreshHome ("ostrilon-gui-test-home");
    if (home.empty())
        return 2;

    juce::JUCEApplicationBase::createInstance = &createApplication;
    const int result = juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));

    juce::File (home.c_str()).deleteRecursively();
    return result;
}
