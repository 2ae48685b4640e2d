// "uri ... is a wildcard string matched against the URI of the web resource request. This is a
// glob style wildcard string in which a * matches zero or more characters and a ? matches
// exactly one character. These wildcard characters can be escaped using a backslash just before
// the wildcard character in order to represent the literal * or ?. The matching occurs over the
// URI as a whole string and not limiting wildcard matches to particular parts of the URI. The
// wildcard filter is compared to the URI after the URI has been normalized, any URI fragment has
// been removed, and non-ASCII hostnames have been converted to punycode."
// https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2#addwebresourcerequestedfilter
// Punycode is left out: every address the stand-in sends has an ASCII host.

#include "webview2_standin/standin_filters.hpp"

#include <cctype>

#include "webview2_standin/standin_rules.hpp"

namespace standin {
namespace {

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool globMatch(const std::wstring& pattern, std::size_t p, const std::wstring& text,
               std::size_t t) {
    while (p < pattern.size()) {
        const wchar_t c = pattern[p];
        if (c == L'*') {
            for (std::size_t rest = t; rest <= text.size(); ++rest) {
                if (globMatch(pattern, p + 1, text, rest)) return true;
            }
            return false;
        }
        if (c == L'?') {
            if (t >= text.size()) return false;
            ++p;
            ++t;
            continue;
        }
        // A backslash before a wildcard makes it literal; before anything else it is itself.
        wchar_t literal = c;
        if (c == L'\\' && p + 1 < pattern.size() &&
            (pattern[p + 1] == L'*' || pattern[p + 1] == L'?')) {
            literal = pattern[++p];
        }
        if (t >= text.size() || text[t] != literal) return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

}  // namespace

std::string normaliseAddress(const std::string& address) {
    std::string text = address.substr(0, address.find('#'));
    const auto schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos) return text;
    const std::string scheme = lower(text.substr(0, schemeEnd));
    const auto authorityStart = schemeEnd + 3;
    const auto pathStart = text.find_first_of("/?", authorityStart);
    std::string authority = lower(text.substr(authorityStart, pathStart - authorityStart));
    std::string rest = pathStart == std::string::npos ? std::string() : text.substr(pathStart);
    const std::string defaultPort = scheme == "http" ? ":80" : scheme == "https" ? ":443" : "";
    if (!defaultPort.empty() && authority.size() > defaultPort.size() &&
        authority.compare(authority.size() - defaultPort.size(), defaultPort.size(), defaultPort) ==
            0) {
        authority.resize(authority.size() - defaultPort.size());
    }
    if (rest.empty() || rest[0] == '?') rest = "/" + rest;
    return scheme + "://" + authority + rest;
}

bool filtersMatch(const std::vector<RequestFilter>& filters, const std::string& address,
                  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    const std::wstring text = widen(normaliseAddress(address));
    for (const auto& filter : filters) {
        // "A web resource request with a resource context that matches this filter's resource
        // context and a URI that matches this filter's URI wildcard string will be raised via
        // the WebResourceRequested event."
        const bool contextMatches =
            filter.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.context == context;
        if (contextMatches && filter.pattern && globMatch(*filter.pattern, 0, text, 0)) {
            return true;
        }
    }
    return false;
}

}  // namespace standin
