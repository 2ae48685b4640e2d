#include "shell/win32/toast_xml.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vornika::shell_win32 {
namespace {

TEST(ToastXml, CompletionToastHasHeadingTextShortDurationAndNoSound) {
    EXPECT_EQ(toastXml("Time's up!", "Congrats on completing a session! \xF0\x9F\x8E\x89"),
              "<toast duration=\"short\"><visual><binding template=\"ToastGeneric\">"
              "<text>Time&apos;s up!</text>"
              "<text>Congrats on completing a session! \xF0\x9F\x8E\x89</text>"
              "</binding></visual><audio silent=\"true\"/></toast>");
}

TEST(ToastXml, WithoutBodyTheHeadingStandsAlone) {
    const std::string headingOnly =
        "<toast duration=\"short\"><visual><binding template=\"ToastGeneric\">"
        "<text>Vornika</text></binding></visual><audio silent=\"true\"/></toast>";
    EXPECT_EQ(toastXml("Vornika", std::nullopt), headingOnly);
    EXPECT_EQ(toastXml("Vornika", ""), headingOnly);
}

TEST(ToastXml, UserTextIsEscapedRepairedAndCleanedOfWhatXmlCannotHold) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<b>bold</b> & \"q\" 'a'", "&lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot; &apos;a&apos;"},
        {"&amp; stays as typed", "&amp;amp; stays as typed"},
        {"]]><!--", "]]&gt;&lt;!--"},
        {"a\xFF"
         "b\xC3",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},                                                         // not UTF-8
        {std::string("a\x01\x08\x0B\x1F", 5) + std::string(1, '\0') + "b", "ab"},  // C0 controls
        {"tab\tline\nreturn\r", "tab\tline\nreturn&#13;"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},  // U+FFFE, U+FFFF
        {"\xC2\x85 \xEF\xBF\xBD \xF0\x9F\x8E\x89", "\xC2\x85 \xEF\xBF\xBD \xF0\x9F\x8E\x89"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(xmlText(text), expected) << text;
        EXPECT_NE(toastXml("T", text).find("<text>" + expected + "</text>"), std::string::npos)
            << text;
    }
}

}  // namespace
}  // namespace vornika::shell_win32
