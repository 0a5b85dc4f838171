// Test entry point for programs that open windows: the tests run inside a
// JUCE application, as a host's message loop would run them. (A plain main
// has no X error handler of JUCE's, and the first harmless X error on a
// server without a window manager would end the program.)

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
class GuiTestApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "OstrilonGuiTests"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    // The tests run here, pumping the message loop as they need; the
    // application then ends without entering its own loop.
    void initialise (const juce::String&) override
    {
        setApplicationReturnValue (RUN_ALL_TESTS());
        quit();
    }

    void shutdown() override {}
    void systemRequestedQuit() override {}
};

juce::JUCEApplicationBase* createGuiTestApplication() { return new GuiTestApplication(); }
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Listing the tests needs no display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--gtest_list_tests") == 0)
            return RUN_ALL_TESTS();

    juce::JUCEApplicationBase::createInstance = &createGuiTestApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
