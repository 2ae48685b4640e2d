#pragma once
// Which requests WebResourceRequested hands to the program: those matching a filter it added, by
// address and by resource context, as AddWebResourceRequestedFilter describes. Everything else
// goes on to the network.

#include <WebView2.h>

#include <optional>
#include <string>
#include <vector>

namespace standin {

struct RequestFilter {
    std::optional<std::wstring> pattern;  // none for a null address, which matches nothing
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
};

// The address as the filters see it: scheme and host in lower case, no default port, a path of
// at least "/", no fragment.
std::string normaliseAddress(const std::string& address);
bool filtersMatch(const std::vector<RequestFilter>& filters, const std::string& address,
                  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);

}  // namespace standin
