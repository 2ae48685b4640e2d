// Any bytes as a notification's title and body, made into the toast's XML. The document must be
// well formed (checked by a small reader written apart from the code under test), valid UTF-8
// with no character that XML 1.0 forbids, and its text elements must read back as the repaired
// title and body minus exactly the characters XML cannot hold.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/utf8_repair.hpp"
#include "fuzz/fuzz_checks.hpp"
#include "shell/win32/toast_xml.hpp"

namespace {

using namespace vornika;
using fuzzing::isValidUtf8;
using fuzzing::require;

// Code points of valid UTF-8.
std::vector<std::uint32_t> codePoints(std::string_view text) {
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            point = (point << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

bool xmlAllows(std::uint32_t point) {
    return point == 0x9 || point == 0xA || point == 0xD || (point >= 0x20 && point <= 0xD7FF) ||
           (point >= 0xE000 && point <= 0xFFFD) || (point >= 0x10000 && point <= 0x10FFFF);
}

std::string encode(std::uint32_t point) {
    std::string out;
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    return out;
}

// What a toast may show of `text`: the repaired text without what XML cannot hold.
std::string expectedText(std::string_view text) {
    std::string out;
    for (std::uint32_t point : codePoints(repairUtf8(text))) {
        if (xmlAllows(point)) out += encode(point);
    }
    return out;
}

// A reader for the little XML a toast uses: elements, attributes in double quotes, character
// data with the five named references and numeric ones. Gives the decoded text of each <text>
// element, or nothing when the document is not well formed.
class Reader {
public:
    explicit Reader(std::string_view xml) : xml_(xml) {}

    std::optional<std::vector<std::string>> texts() {
        std::vector<std::string> open;
        std::vector<std::string> found;
        std::string data;
        bool rootClosed = false;
        while (at_ < xml_.size()) {
            if (xml_[at_] != '<') {
                if (open.empty()) return std::nullopt;  // text outside the root
                auto piece = character(data);
                if (!piece) return std::nullopt;
                continue;
            }
            ++at_;
            const bool closing = take('/');
            const std::string name = this->name();
            if (name.empty()) return std::nullopt;
            if (closing) {
                if (!take('>') || open.empty() || open.back() != name) return std::nullopt;
                open.pop_back();
                if (name == "text") found.push_back(data);
                data.clear();
                rootClosed = open.empty();
                continue;
            }
            if (rootClosed || (open.empty() && name != "toast")) return std::nullopt;
            if (!attributes()) return std::nullopt;
            if (take('/')) {
                if (!take('>')) return std::nullopt;
                if (name == "text") found.emplace_back();
                rootClosed = open.empty();
                continue;
            }
            if (!take('>')) return std::nullopt;
            if (!open.empty() && open.back() == "text") return std::nullopt;  // text holds text
            open.push_back(name);
            data.clear();
        }
        if (!open.empty() || !rootClosed) return std::nullopt;
        return found;
    }

private:
    bool take(char c) {
        if (at_ < xml_.size() && xml_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    std::string name() {
        std::string out;
        while (at_ < xml_.size() &&
               ((xml_[at_] >= 'a' && xml_[at_] <= 'z') || (xml_[at_] >= 'A' && xml_[at_] <= 'Z'))) {
            out += xml_[at_++];
        }
        return out;
    }

    bool attributes() {
        while (take(' ')) {
            if (name().empty() || !take('=') || !take('"')) return false;
            std::string value;
            while (at_ < xml_.size() && xml_[at_] != '"') {
                if (xml_[at_] == '<' || !character(value)) return false;
            }
            if (!take('"')) return false;
        }
        return true;
    }

    // One character or reference of character data, decoded onto `out`.
    std::optional<bool> character(std::string& out) {
        const char c = xml_[at_];
        if (c == '<') return std::nullopt;
        if (c == '\r') return std::nullopt;  // a reader would turn it into a line feed
        if (c != '&') {
            out += c;
            ++at_;
            return true;
        }
        const std::size_t end = xml_.find(';', at_);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view ref = xml_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string digits(ref.substr(hex ? 2 : 1));
            if (digits.empty() || digits.size() > 6) return std::nullopt;
            std::uint32_t point = 0;
            for (char d : digits) {
                const int value = d >= '0' && d <= '9'          ? d - '0'
                                  : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                                  : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                                : -1;
                if (value < 0) return std::nullopt;
                point = point * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
            }
            if (!xmlAllows(point)) return std::nullopt;
            out += encode(point);
        } else {
            return std::nullopt;
        }
        return true;
    }

    std::string_view xml_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string title = input.ConsumeRandomLengthString(512);
    const bool hasBody = input.ConsumeBool();
    const std::string body = input.ConsumeRemainingBytesAsString();
    const std::optional<std::string_view> givenBody =
        hasBody ? std::optional<std::string_view>(body) : std::nullopt;

    const std::string xml = shell_win32::toastXml(title, givenBody);
    require(isValidUtf8(xml), "the document is valid UTF-8");
    for (std::uint32_t point : codePoints(xml)) {
        require(xmlAllows(point), "the document holds only characters XML allows");
    }
    require(xml.find("]]>") == std::string::npos, "no \"]]>\" in character data");

    const auto texts = Reader(xml).texts();
    require(texts.has_value(), "the document is well formed");
    std::vector<std::string> expected{expectedText(title)};
    if (hasBody && !body.empty()) expected.push_back(expectedText(body));
    require(*texts == expected, "the text elements read back as the title and the body");
    return 0;
}
