// Entry point of the programs that host the bundle through the VST3
// interfaces alone: a fresh HOME, and X prepared as a GTK host has it
// (an error handler that records every error). Listing the tests (CTest's
// discovery) needs no display.

#include "../FreshTestHome.h"
#include "DirectHost.h"

#include <gtest/gtest.h>

#include <filesystem>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

    const auto home = testhome::makeFreshHome ("ostrilon-direct-host-home");
    if (home.empty())
        return 2;

    directhost::prepareX();
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
