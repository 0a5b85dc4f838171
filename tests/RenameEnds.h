#pragma once
// The two ways a program rename typed into the name label ends, as the
// rename tests of every host take them: Return keeps the typed name, Escape
// the name before.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace renameends
{
struct RenameEnd
{
    const char* key; // the key that ends the rename
    bool keepsTheTypedName;
};

inline void PrintTo (const RenameEnd& end, std::ostream* out)
{
    *out << end.key;
}

inline auto all()
{
    return ::testing::Values (RenameEnd { "Return", true }, RenameEnd { "Escape", false });
}

inline std::string testName (const ::testing::TestParamInfo<RenameEnd>& testCase)
{
    return testCase.param.key;
}
} // namespace renameends
