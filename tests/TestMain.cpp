// Test entry point shared by the programs that construct processors: each
// run gets a fresh HOME and an update check that reaches no network.

#include "FreshTestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    const auto home = testhome::makeFreshHome ("ostrilon-test-home");
    if (home.empty())
        return 2;

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    juce::File (home.c_str()).deleteRecursively();
    return result;
}
