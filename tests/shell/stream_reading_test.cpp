#include "shell/gtk/stream_reading.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace vornika::shell_gtk {
namespace {

// What readAtMost gives, and how far into the stream it read.
std::pair<std::string, goffset> readFrom(const std::string& sent, std::size_t limit) {
    GBytes* bytes = g_bytes_new(sent.data(), sent.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    std::optional<std::string> got;
    readAtMost(stream, limit, [&](std::string text) { got = std::move(text); });
    while (!got) g_main_context_iteration(nullptr, TRUE);
    const goffset consumed = g_seekable_tell(G_SEEKABLE(stream));
    g_object_unref(stream);
    g_bytes_unref(bytes);
    return {*got, consumed};
}

TEST(StreamReading, ReadsTheWholeBodyUpToTheLimitAndNotOneByteMore) {
    struct Case {
        std::size_t sent;
        std::size_t limit;
    };
    const Case cases[] = {
        {0, 10},
        {9, 10},
        {10, 10},
        {11, 10},
        {3 << 20, 10},
        {65536, 65537},
        {65537, 65537},
        {65538, 65537},
        {300000, 200001},
        {3 << 20, 1 << 20},
        {(1 << 20) + 1, (1 << 20) + 1},
        {5, 0},
    };
    for (const Case& c : cases) {
        std::string sent(c.sent, '\0');
        for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = char('a' + i % 26);
        const auto [got, consumed] = readFrom(sent, c.limit);
        const std::size_t expected = std::min(c.sent, c.limit);
        EXPECT_EQ(got, sent.substr(0, expected)) << c.sent << " bytes sent, limit " << c.limit;
        EXPECT_EQ(consumed, goffset(expected)) << c.sent << " bytes sent, limit " << c.limit;
    }
}

}  // namespace
}  // namespace vornika::shell_gtk
