#include <gtest/gtest.h>

#include "documents/resource_bundle.hpp"

namespace vornika {
namespace {

struct KeyCase {
    const char* path;
    const char* key;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << '"' << c.path << '"'; }

class DocumentKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DocumentKeyTest, FormsKeyFromPath) {
    EXPECT_EQ(formDocumentKey(GetParam().path), GetParam().key) << "path: " << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DocumentKeyTest,
    ::testing::Values(KeyCase{"assets/x.js", "/assets/x.js"},
                      KeyCase{"/assets//x.js", "/assets/x.js"},
                      KeyCase{"assets\\x.js", "/assets/x.js"},
                      KeyCase{"\\assets\\/x.js\\", "/assets/x.js"},
                      KeyCase{"./assets/./x.js", "/assets/x.js"}, KeyCase{"", "/"},
                      KeyCase{"/", "/"}, KeyCase{"./", "/"}, KeyCase{".", "/"},
                      // ".." is kept as it is, never resolved against the parent
                      KeyCase{"..", "/.."}, KeyCase{"a/../b", "/a/../b"}, KeyCase{"...", "/..."},
                      KeyCase{".hidden", "/.hidden"},
                      // letter case and spaces belong to the key
                      KeyCase{"Icon.PNG", "/Icon.PNG"}, KeyCase{" a /b", "/ a /b"}));

}  // namespace
}  // namespace vornika
