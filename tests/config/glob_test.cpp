#include <gtest/gtest.h>

#include "config/permissions.hpp"

namespace vornika {
namespace {

struct GlobCase {
    const char* pattern;
    const char* text;
    bool matches;
};

TEST(GlobMatches, WholeTextWithStarsQuestionMarksAndSets) {
    const GlobCase cases[] = {
        {"main", "main", true},
        {"main", "Main", false},   // letter case counts
        {"main", "main2", false},  // the whole label, not a prefix
        {"main", "xmain", false},
        {"main", "", false},
        {"", "", true},
        {"", "main", false},
        {"*", "", true},
        {"*", "anything at all", true},
        {"win-*", "win-", true},
        {"win-*", "win-42", true},
        {"win-*", "window", false},
        {"*-panel", "left-panel", true},
        {"*-panel", "left-panel-2", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "abcbc", true},  // the second star must take more after a false start
        {"a*b*c", "acb", false},
        {"**", "x", true},
        {"?", "x", true},
        {"?", "", false},
        {"?", "xy", false},
        {"m??n", "main", true},
        {"[mw]ain", "main", true},
        {"[mw]ain", "wain", true},
        {"[mw]ain", "rain", false},
        {"view[0-9]", "view7", true},
        {"view[0-9]", "viewx", false},
        {"view[!0-9]", "viewx", true},
        {"view[^0-9]", "view7", false},
        {"[]]", "]", true},      // a leading ']' is part of the set
        {"[a-]", "-", true},     // a trailing '-' is literal
        {"[abc", "[abc", true},  // an unclosed set is plain text
        {"[abc", "a", false},
        {"*[0-9]", "tab12", true},
    };
    for (const GlobCase& c : cases) {
        EXPECT_EQ(globMatches(c.pattern, c.text), c.matches)
            << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace vornika
