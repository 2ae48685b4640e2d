#include <cstddef>
#include <optional>

#include "config/permissions.hpp"

namespace vornika {

namespace {

struct SetMatch {
    bool matched = false;
    std::size_t end = 0;  // index just past the closing ']'
};

// Matches `c` against the set that opens at pattern[at] == '['. "[!...]" and "[^...]" negate,
// "a-z" is a range, and a ']' right after the opening (or after the negation) is literal.
// Nothing when the set is never closed: then the '[' stands for itself.
std::optional<SetMatch> matchSet(std::string_view pattern, std::size_t at, char c) {
    std::size_t i = at + 1;
    bool negate = false;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        negate = true;
        ++i;
    }
    bool found = false;
    bool first = true;
    while (i < pattern.size() && (first || pattern[i] != ']')) {
        first = false;
        const unsigned char low = pattern[i];
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            const unsigned char high = pattern[i + 2];
            const unsigned char u = c;
            found = found || (low <= u && u <= high);
            i += 3;
        } else {
            found = found || static_cast<char>(low) == c;
            ++i;
        }
    }
    if (i >= pattern.size()) return std::nullopt;
    return SetMatch{found != negate, i + 1};
}

}  // namespace

bool globMatches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0;
    std::size_t t = 0;
    // The last '*' seen and the text position it has consumed up to: on a mismatch the star
    // takes one more character and matching resumes after it. This never backtracks further.
    std::optional<std::size_t> starP;
    std::size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const char pc = pattern[p];
            if (pc == '*') {
                starP = p++;
                starT = t;
                continue;
            }
            if (pc == '?') {
                ++p;
                ++t;
                continue;
            }
            if (pc == '[') {
                if (auto set = matchSet(pattern, p, text[t])) {
                    if (set->matched) {
                        p = set->end;
                        ++t;
                        continue;
                    }
                } else if (text[t] == '[') {
                    ++p;
                    ++t;
                    continue;
                }
            } else if (pc == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (!starP) return false;
        p = *starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace vornika
