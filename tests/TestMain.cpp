// Test entry point shared by the programs that construct processors: every
// run gets a fresh HOME, so nothing touches the real user's data folder, and
// the update check of test builds asks a loopback port where nothing listens,
// so no test reaches the network (tests that need a server start their own).

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    char pattern[] = "/tmp/ostrilon-test-home-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    setenv ("OSTRILON_UPDATE_BASE_URL", "http://127.0.0.1:1", 1);
    setenv ("no_proxy", "*", 1); // curl: never through a proxy, loopback stays loopback

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
