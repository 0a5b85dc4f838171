// Entry point of the test programs that open windows: the GoogleTest tests
// run inside one JUCE application life, on its message thread, as a host's
// message loop would run them, with a fresh HOME like every test program.
// Listing the tests (CTest's discovery) needs no display and runs no JUCE.

#include "ApplicationLife.h"
#include "FreshTestHome.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

    const auto home = testhome::makeFreshHome ("ostrilon-gui-test-home");
    if (home.empty())
        return 2;

    const int result = applicationlife::run ([] { return RUN_ALL_TESTS(); });

    juce::File (home.c_str()).deleteRecursively();
    return result;
}
