#pragma once
// Which service commands ("plugin:" + family + "|" + command) the interface may call, and from where.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornika {

enum class OriginKind { Local, Remote };

struct CommandGrant {
    std::vector<std::string> windowPatterns;   // glob patterns matched against the whole label
    std::vector<std::string> webviewPatterns;  // glob patterns matched against the whole label
    OriginKind origin = OriginKind::Local;
    std::string remotePattern;                 // glob over the document address, for Remote only
    std::optional<std::size_t> scope;
};

// Where a request came from. `local` is true only for documents the shell served from the
// program's own documents; otherwise `address` is the sending document's address.
struct RequestOrigin {
    bool local = false;
    std::string address;
};

struct PermissionTable {
    std::map<std::string, std::vector<CommandGrant>, std::less<>> grants;
    std::map<std::string, std::vector<CommandGrant>, std::less<>> denials;
};

PermissionTable buildPermissionTable();

// The grants that let `command` run for this sender, or an empty list when it may not.
std::vector<const CommandGrant*> isCommandPermitted(const PermissionTable& table,
                                                   std::string_view command,
                                                   std::string_view windowLabel,
                                                   std::string_view webviewLabel,
                                                   const RequestOrigin& origin);

// Glob match over the whole text: '*' any run, '?' one character, '[...]' a set.
bool globMatches(std::string_view pattern, std::string_view text);

}  // namespace vornika
