#include "config/app_config.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vornika {
namespace {

TEST(AppConfig, IdentifiesTheProduct) {
    const AppConfig config = buildAppConfig();
    EXPECT_EQ(config.productName, "Vornika");
    EXPECT_EQ(config.version, "0.1.1");
    EXPECT_EQ(config.identifier, "com.vornika.app");
    EXPECT_FALSE(config.withGlobalScriptInterface);
    EXPECT_TRUE(config.serviceSettings.empty());
    EXPECT_EQ(config.packaging.icons, std::vector<std::string>{"icons/icon.png"});
}

TEST(AppConfig, DescribesTheOneMainWindow) {
    const AppConfig config = buildAppConfig();
    ASSERT_EQ(config.windows.size(), 1u);
    const WindowEntry& w = config.windows.front();
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create);
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Vornika");
    EXPECT_EQ(w.width, 800.0);
    EXPECT_EQ(w.height, 600.0);
    EXPECT_FALSE(w.x.has_value());
    EXPECT_FALSE(w.y.has_value());
    EXPECT_FALSE(w.center);
    EXPECT_FALSE(w.minWidth || w.minHeight || w.maxWidth || w.maxHeight);
    EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
    EXPECT_TRUE(w.focus);
    EXPECT_TRUE(w.visible);
    EXPECT_TRUE(w.decorations);
    EXPECT_FALSE(w.fullscreen || w.maximized || w.transparent || w.alwaysOnTop);
    EXPECT_TRUE(w.dragDropEnabled);  // drops go to the shell, never replace the document
    EXPECT_FALSE(w.incognito);       // browsing data kept between runs
    EXPECT_FALSE(w.zoomHotkeysEnabled);
    EXPECT_FALSE(w.browserExtensionsEnabled);
    EXPECT_FALSE(w.userAgent || w.proxyUrl || w.additionalBrowserArgs || w.parent);
}

TEST(AppConfig, ShellTrayIconHasNoIdMenuTextOrTooltip) {
    const AppConfig config = buildAppConfig();
    ASSERT_TRUE(config.tray.has_value());
    EXPECT_FALSE(config.tray->id.has_value());
    EXPECT_EQ(config.tray->iconPath, "icons/icon.png");
    EXPECT_TRUE(config.tray->iconAsTemplate);
    EXPECT_TRUE(config.tray->menuOnLeftClick);
    EXPECT_FALSE(config.tray->title || config.tray->tooltip);
}

TEST(AppConfig, SecurityIsAllOffAndBuildPointsAtDist) {
    const AppConfig config = buildAppConfig();
    EXPECT_FALSE(config.security.contentSecurityPolicy || config.security.devContentSecurityPolicy);
    EXPECT_FALSE(config.security.assetProtocolEnabled);
    EXPECT_TRUE(config.security.assetProtocolScope.empty());
    EXPECT_TRUE(config.security.capabilities.empty());
    EXPECT_EQ(config.build.devUrl.scheme, "http");
    EXPECT_EQ(config.build.devUrl.host, "localhost");
    EXPECT_EQ(config.build.devUrl.port, 1420);
    EXPECT_EQ(config.build.devUrl.path, "/");
    EXPECT_EQ(config.build.frontendDist, "../dist");
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The package says 0.1.1 and so do the program file's fixed numbers; its version strings say
// 0.1.0. Both are deliberate, so a "fix" of either side must fail here.
TEST(PackageDescriptor, Version011WhileProgramFileStringsSay010) {
    const PackageDescriptor package = buildPackageDescriptor();
    EXPECT_EQ(package.name, "Vornika");
    EXPECT_EQ(package.packageName, "vornika");
    EXPECT_EQ(package.authors, std::vector<std::string>{"you"});
    EXPECT_EQ(package.version.major, 0u);
    EXPECT_EQ(package.version.minor, 1u);
    EXPECT_EQ(package.version.patch, 1u);
    EXPECT_TRUE(package.version.preRelease.empty() && package.version.buildMetadata.empty());

    const std::string rc = readText(VORNIKA_SOURCE_DIR "/config/windows/vornika.rc");
    ASSERT_FALSE(rc.empty());
    for (const char* line :
         {"FILEVERSION 0,1,1,0", "PRODUCTVERSION 0,1,1,0", "VALUE \"FileVersion\", \"0.1.0\"",
          "VALUE \"ProductVersion\", \"0.1.0\"", "VALUE \"ProductName\", \"Vornika\"",
          "VALUE \"FileDescription\", \"Vornika\"", "VALUE \"Translation\", 0x0000, 1200",
          "32512 ICON \"icons/icon.ico\""}) {
        EXPECT_NE(rc.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace vornika
