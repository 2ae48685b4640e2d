/*
 * Holds the start-up settings as aggregates whose member initialisers supply the defaults, so a
 * builder only has to write what differs. AppConfig nests the window, security, tray, build and
 * packaging records by value, and buildAppContext() stores it next to the package description.
 * Optional members keep a setting that was left out apart from one set to zero or to empty text.
 * The records check nothing themselves.
 */
#pragma once
// The compiled-in configuration: plain records filled from constants by buildAppConfig().

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vornika {

enum class TitleBarStyle { Visible, Transparent, Overlay };

struct WindowEntry {
    // isCommandPermitted() matches window labels against its grants, and those from
    // buildPermissionTable() name "main" alone, so renaming that window means changing the pattern
    // there too.
    std::string label;
    bool create = true;
    std::string url;  // an application document, served from the compiled-in documents
    std::optional<std::string> userAgent;
    bool dragDropEnabled = true;
    bool center = false;
    // Each coordinate is optional by itself, so the type allows x without y.
    std::optional<double> x, y;
    double width = 800.0;
    double height = 600.0;
    std::optional<double> minWidth, minHeight, maxWidth, maxHeight;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title;
    bool fullscreen = false;
    bool focus = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool alwaysOnBottom = false;
    bool alwaysOnTop = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    std::optional<std::string> theme;  // absent: follow the system
    TitleBarStyle titleBarStyle = TitleBarStyle::Visible;
    bool hiddenTitle = false;
    bool acceptFirstMouse = false;
    std::optional<std::string> tabbingIdentifier;
    std::optional<std::string> additionalBrowserArgs;
    bool shadow = true;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<std::string> proxyUrl;
    bool zoomHotkeysEnabled = false;
    bool browserExtensionsEnabled = false;
};

struct TrayEntry {
    std::optional<std::string> id;  // absent: the shell names the icon "main"
    std::string iconPath;
    bool iconAsTemplate = true;
    bool menuOnLeftClick = true;
    std::optional<std::string> title;
    std::optional<std::string> tooltip;
};

struct SecuritySettings {
    std::optional<std::string> contentSecurityPolicy;
    std::optional<std::string> devContentSecurityPolicy;
    bool freezePrototype = false;
    bool assetProtocolEnabled = false;
    std::vector<std::string> assetProtocolScope;
    bool dangerousDisableAssetCspModification = false;
    bool isolationPattern = false;
    // buildPermissionTable() does not read this list; the command grants it makes come from its
    // own table.
    std::vector<std::string> capabilities;
};

struct Url {
    std::string scheme;
    std::string host;
    std::uint16_t port = 0;
    std::string path;
};

struct BuildSettings {
    Url devUrl;
    std::string frontendDist;  // relative to the project's configuration folder
    std::vector<std::string> beforeDevCommand;
    std::vector<std::string> beforeBuildCommand;
};

struct PackagingSettings {
    std::vector<std::string> icons;
};

struct AppConfig {
    std::optional<std::string> productName;
    // This text and PackageDescriptor::version are separate values, and nothing in these types
    // keeps them equal.
    std::optional<std::string> version;
    std::string identifier;
    std::vector<WindowEntry> windows;
    SecuritySettings security;
    std::optional<TrayEntry> tray;
    bool macOSPrivateApi = false;
    bool withGlobalScriptInterface = false;
    bool enableToolkitAppId = false;
    BuildSettings build;
    PackagingSettings packaging;
    std::map<std::string, std::string> serviceSettings;
};

// Has no comparison operators. Under Semantic Versioning 1.2.0-beta sorts before 1.2.0 and build
// metadata does not affect the order, so comparing the three numbers alone would treat those two
// as equal.
struct SemanticVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::string preRelease;
    std::string buildMetadata;
};

struct PackageDescriptor {
    std::string name;
    SemanticVersion version;
    std::vector<std::string> authors;
    std::string description;
    std::string packageName;
};

AppConfig buildAppConfig();
PackageDescriptor buildPackageDescriptor();

}  // namespace vornika
