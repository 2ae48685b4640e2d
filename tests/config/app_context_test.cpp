#include "config/app_context.hpp"

#include <gtest/gtest.h>

namespace vornika {
namespace {

TEST(AppContext, HoldsEveryPartWithBorrowedImagesAndDocuments) {
    const AppContext context = buildAppContext();
    EXPECT_EQ(context.config.identifier, "com.vornika.app");
    EXPECT_EQ(context.package.packageName, "vornika");
    EXPECT_FALSE(context.permissions.grants.empty());

    // The pixels and the document table are the program's constants, not copies.
    ASSERT_TRUE(context.windowIcon.has_value());
    ASSERT_TRUE(context.trayImage.has_value());
    EXPECT_EQ(context.windowIcon->pixels.data(), defaultWindowIcon().pixels.data());
    EXPECT_EQ(context.trayImage->pixels.data(), trayImage().pixels.data());
    EXPECT_EQ(context.documents.entries().data(), interfaceDocuments().data());
    EXPECT_EQ(context.documents.entries().size(), interfaceDocuments().size());
}

}  // namespace
}  // namespace vornika
