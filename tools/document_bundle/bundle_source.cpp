#include "tools/document_bundle/bundle_source.hpp"

#include <cstdio>

namespace vornika::tools {
namespace {

// Keys come from file names, so anything but plain printable ASCII is escaped.
std::string cppStringLiteral(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        }
    }
    return out + "\"";
}

void appendByteArray(std::string& out, const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kPerLine = 16;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += i % kPerLine == 0 ? "\n    " : " ";
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
        out += hex;
    }
    out += "\n";
}

}  // namespace

std::string renderBundleSource(const std::vector<CompressedDocument>& documents,
                               const std::string& sourceFolder) {
    std::string out;
    out += "// Generated at build time from " + sourceFolder + "; do not edit.\n";
    out += "#include <cstdint>\n#include <span>\n\n";
    out += "#include \"documents/resource_bundle.hpp\"\n\n";
    out += "namespace vornika {\n";
    if (documents.empty()) {
        out += "\nstd::span<const BundleEntry> interfaceDocuments() { return {}; }\n";
        return out + "\n}  // namespace vornika\n";
    }

    out += "namespace {\n";
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const CompressedDocument& document = documents[i];
        out += "\n// " + cppStringLiteral(document.key) + ": " +
               std::to_string(document.uncompressedSize) + " bytes\n";
        out += "constexpr std::uint8_t kDocument" + std::to_string(i) + "[] = {";
        appendByteArray(out, document.compressed);
        out += "};\n";
    }
    out += "\nconstexpr BundleEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < documents.size(); ++i) {
        out += "    {" + cppStringLiteral(documents[i].key) + ", kDocument" + std::to_string(i) +
               "},\n";
    }
    out += "};\n\n}  // namespace\n\n";
    out += "std::span<const BundleEntry> interfaceDocuments() { return kEntries; }\n\n";
    out += "}  // namespace vornika\n";
    return out;
}

}  // namespace vornika::tools
