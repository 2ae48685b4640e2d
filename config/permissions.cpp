/*
 * Decides whether a sender may run a command by looking up its exact name, first in the denials
 * and then in the grants. Both are tested by the same applies() check on label and origin, so a
 * denial can be as narrow as a grant.
 */
#include "config/permissions.hpp"

#include <algorithm>

namespace vornika {

namespace {

// False for an empty list, so a rule with no patterns for either label never applies.
bool anyMatches(const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return globMatches(pattern, label); });
}

bool applies(const CommandGrant& grant, std::string_view windowLabel, std::string_view webviewLabel,
             const RequestOrigin& origin) {
    // One fitting label is enough: a grant for window "main" covers that window whatever the web
    // view label is.
    const bool labelFits = anyMatches(grant.webviewPatterns, webviewLabel) ||
                           anyMatches(grant.windowPatterns, windowLabel);
    if (!labelFits) return false;
    switch (grant.origin) {
        case OriginKind::Local:
            return origin.local;
        case OriginKind::Remote:
            return !origin.local && globMatches(grant.remotePattern, origin.address);
    }
    return false;
}

}  // namespace

std::vector<const CommandGrant*> isCommandPermitted(const PermissionTable& table,
                                                    std::string_view command,
                                                    std::string_view windowLabel,
                                                    std::string_view webviewLabel,
                                                    const RequestOrigin& origin) {
    // A single denial that applies outweighs every grant; one that does not apply leaves the
    // grants to decide.
    if (auto denied = table.denials.find(command); denied != table.denials.end()) {
        for (const CommandGrant& denial : denied->second) {
            if (applies(denial, windowLabel, webviewLabel, origin)) return {};
        }
    }
    // The pointers refer into `table`, so they must not outlive it or a change to the command's
    // grant list.
    std::vector<const CommandGrant*> permitted;
    if (auto granted = table.grants.find(command); granted != table.grants.end()) {
        for (const CommandGrant& grant : granted->second) {
            if (applies(grant, windowLabel, webviewLabel, origin)) permitted.push_back(&grant);
        }
    }
    return permitted;
}

}  // namespace vornika
