// Any pattern against any text: the matcher, which never backtracks past its last '*', agrees
// with a plain table-driven matcher over the same pattern language, and stays quick on patterns
// built to make a backtracking matcher take exponential time (the run's -timeout catches that).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/permissions.hpp"
#include "fuzz/fuzz_checks.hpp"

namespace {

using vornika::fuzzing::require;

// One step of a pattern: '*', '?', a set "[...]" or a literal character.
struct Token {
    enum Kind { Star, Any, Set, Literal } kind = Literal;
    char literal = 0;
    bool negate = false;
    std::vector<std::pair<unsigned char, unsigned char>> ranges;  // single characters as c-c

    bool matches(char c) const {
        const auto u = static_cast<unsigned char>(c);
        switch (kind) {
            case Any:
                return true;
            case Literal:
                return c == literal;
            case Set: {
                bool in = false;
                for (const auto& [low, high] : ranges) in = in || (low <= u && u <= high);
                return in != negate;
            }
            case Star:
                break;
        }
        return false;
    }
};

// A set opens with '[', may be negated by '!' or '^', takes ']' literally as its first member,
// reads "a-z" as a range unless the '-' is followed by the closing ']', and ends at the next
// ']'. A '[' that is never closed is a literal.
std::vector<Token> tokenise(const std::string& pattern) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < pattern.size();) {
        Token token;
        if (pattern[i] == '*') {
            token.kind = Token::Star;
            ++i;
        } else if (pattern[i] == '?') {
            token.kind = Token::Any;
            ++i;
        } else if (pattern[i] == '[') {
            std::size_t j = i + 1;
            Token set;
            set.kind = Token::Set;
            if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
                set.negate = true;
                ++j;
            }
            bool first = true;
            while (j < pattern.size() && (first || pattern[j] != ']')) {
                first = false;
                const auto low = static_cast<unsigned char>(pattern[j]);
                if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
                    set.ranges.emplace_back(low, static_cast<unsigned char>(pattern[j + 2]));
                    j += 3;
                } else {
                    set.ranges.emplace_back(low, low);
                    ++j;
                }
            }
            if (j < pattern.size()) {
                token = std::move(set);
                i = j + 1;
            } else {
                token.literal = '[';
                ++i;
            }
        } else {
            token.literal = pattern[i++];
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// matched[t] after step k: whether the first k tokens can match the first t characters.
bool referenceMatch(const std::string& pattern, const std::string& text) {
    std::vector<char> matched(text.size() + 1, 0);
    matched[0] = 1;
    for (const Token& token : tokenise(pattern)) {
        std::vector<char> next(text.size() + 1, 0);
        for (std::size_t t = 0; t <= text.size(); ++t) {
            if (token.kind == Token::Star) {
                next[t] = matched[t] || (t > 0 && next[t - 1]);
            } else if (t > 0) {
                next[t] = matched[t - 1] && token.matches(text[t - 1]);
            }
        }
        matched.swap(next);
    }
    return matched[text.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string pattern = input.ConsumeRandomLengthString(256);
    const std::string text = input.ConsumeRemainingBytesAsString();
    require(vornika::globMatches(pattern, text) == referenceMatch(pattern, text),
            "the matcher agrees with the reference");
    return 0;
}
