#include "documents/origin_address.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace vornika {
namespace {

struct Case {
    std::string_view address;
    std::optional<std::string_view> rest;  // nothing: another origin
};

constexpr std::string_view kLinux = "vornika://localhost";
constexpr std::string_view kWindows = "http://vornika.localhost";

void expectAll(std::string_view origin, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(afterOrigin(c.address, origin), c.rest) << c.address;
        EXPECT_EQ(isUnderOrigin(c.address, origin), c.rest.has_value()) << c.address;
    }
}

TEST(OriginAddress, OwnDocumentsGiveWhatFollowsTheOrigin) {
    expectAll(kLinux, {
                          {"vornika://localhost", ""},
                          {"vornika://localhost/", "/"},
                          {"vornika://localhost/index.html?x=1#y", "/index.html?x=1#y"},
                          {"vornika://localhost?x", "?x"},
                          {"vornika://localhost#top", "#top"},
                          // after the first "/" nothing can name another host
                          {"vornika://localhost/@evil.example", "/@evil.example"},
                          {"vornika://localhost/\\evil.example/", "/\\evil.example/"},
                          {"vornika://localhost//evil.example/", "//evil.example/"},
                      });
    expectAll(kWindows, {
                            {"http://vornika.localhost", ""},
                            {"http://vornika.localhost/index.html", "/index.html"},
                        });
}

TEST(OriginAddress, LookAlikesAreOtherOrigins) {
    expectAll(kLinux, {
                          // other hosts that begin or end like ours
                          {"vornika://localhost.evil.example/", std::nullopt},
                          {"vornika://localhostevil/", std::nullopt},
                          {"vornika://localhos/", std::nullopt},
                          {"vornika://evil.localhost/", std::nullopt},
                          {"vornika://localhost%2eevil/", std::nullopt},
                          // a trailing dot names another host for the engine
                          {"vornika://localhost./", std::nullopt},
                          // userinfo: the host is what follows "@"
                          {"vornika://localhost@evil.example/", std::nullopt},
                          {"vornika://user@localhost/", std::nullopt},
                          {"vornika://localhost:pass@evil.example/", std::nullopt},
                          // ports, an empty one included
                          {"vornika://localhost:1/", std::nullopt},
                          {"vornika://localhost:/", std::nullopt},
                          // a backslash: an http address reads it as "/", ending the host there
                          {"vornika://localhost\\evil.example/", std::nullopt},
                          {"vornika://localhost\\@evil.example/", std::nullopt},
                          // the engine writes scheme and host in lower case
                          {"VORNIKA://localhost/", std::nullopt},
                          {"vornika://LOCALHOST/", std::nullopt},
                          // not the authority form, or not at the start
                          {"vornika:/localhost/", std::nullopt},
                          {"vornika:localhost/", std::nullopt},
                          {" vornika://localhost/", std::nullopt},
                          {"xvornika://localhost/", std::nullopt},
                          {"https://evil.example/?vornika://localhost/", std::nullopt},
                          {"", std::nullopt},
                      });
    expectAll(kWindows, {
                            {"http://vornika.localhost.evil.example/", std::nullopt},
                            {"http://sub.vornika.localhost/", std::nullopt},
                            {"http://vornika.localhost./", std::nullopt},
                            {"http://vornika.localhost@evil.example/", std::nullopt},
                            {"http://vornika.localhost:8080/", std::nullopt},
                            {"http://vornika.localhost\\@evil.example/", std::nullopt},
                            {"http://VORNIKA.localhost/", std::nullopt},
                            {"https://vornika.localhost/", std::nullopt},
                        });
}

TEST(OriginAddress, NothingIsUnderAnEmptyOrigin) {
    EXPECT_EQ(afterOrigin("vornika://localhost/", ""), std::nullopt);
    EXPECT_EQ(afterOrigin("", ""), std::nullopt);
}

}  // namespace
}  // namespace vornika
