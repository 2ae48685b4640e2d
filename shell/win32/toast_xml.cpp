#include "shell/win32/toast_xml.hpp"

#include <cstdint>

#include "documents/utf8_repair.hpp"

namespace vornika::shell_win32 {
namespace {

// Length of the UTF-8 sequence that `lead` starts; the text is already repaired, so it is whole.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

bool xmlForbids(std::string_view sequence) {
    if (sequence.size() == 1) {
        const auto c = static_cast<unsigned char>(sequence[0]);
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    }
    return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";  // U+FFFE, U+FFFF
}

std::string_view reference(char c) {
    switch (c) {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        case '\r':
            return "&#13;";  // a parser reads a raw one as a line feed
        default:
            return {};
    }
}

}  // namespace

std::string xmlText(std::string_view text) {
    const std::string repaired = repairUtf8(text);
    std::string out;
    out.reserve(repaired.size());
    for (std::size_t at = 0; at < repaired.size();) {
        const std::string_view sequence(repaired.data() + at,
                                        sequenceLength(static_cast<unsigned char>(repaired[at])));
        at += sequence.size();
        if (xmlForbids(sequence)) continue;
        const std::string_view escaped = sequence.size() == 1 ? reference(sequence[0]) : "";
        out += escaped.empty() ? sequence : escaped;
    }
    return out;
}

std::string toastXml(std::string_view title, std::optional<std::string_view> body) {
    std::string xml = R"(<toast duration="short"><visual><binding template="ToastGeneric">)";
    xml += "<text>" + xmlText(title) + "</text>";
    if (body && !body->empty()) xml += "<text>" + xmlText(*body) + "</text>";
    xml += R"(</binding></visual><audio silent="true"/></toast>)";
    return xml;
}

}  // namespace vornika::shell_win32
