#pragma once
// Every test program that constructs processors or hosts the bundle starts on
// a fresh HOME, so nothing touches the real user's data folder, and points
// the update check of test builds at a loopback port where nothing listens,
// so no test reaches the network (tests that need a server start their own).

#include <cstdlib>
#include <string>
#include <vector>

namespace testhome
{
// Makes /tmp/<prefix>-XXXXXX the HOME of this process; returns its path, or
// an empty text when the folder could not be made. Call before JUCE starts.
inline std::string makeFreshHome (const std::string& prefix)
{
    const std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back ('\0');
    const char* home = mkdtemp (path.data());
    if (home == nullptr)
        return {};
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    setenv ("OSTRILON_UPDATE_BASE_URL", "http://127.0.0.1:1", 1);
    setenv ("no_proxy", "*", 1); // curl: never through a proxy, loopback stays loopback
    return home;
}
} // namespace testhome
