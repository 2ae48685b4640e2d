#include "config/app_config.hpp"

namespace vornika {

namespace {

// The one window, created by the shell at start. Every key is written out, even where it
// repeats the default, so that this file reads as the whole window description.
WindowEntry mainWindow() {
    WindowEntry w;
    w.label = "main";
    w.create = true;
    w.url = "index.html";
    w.userAgent = std::nullopt;
    w.dragDropEnabled = true;
    w.center = false;
    w.x = std::nullopt;
    w.y = std::nullopt;
    w.width = 800.0;
    w.height = 600.0;
    w.minWidth = std::nullopt;
    w.minHeight = std::nullopt;
    w.maxWidth = std::nullopt;
    w.maxHeight = std::nullopt;
    w.resizable = true;
    w.maximizable = true;
    w.minimizable = true;
    w.closable = true;
    w.title = "Vornika";
    w.fullscreen = false;
    w.focus = true;
    w.transparent = false;
    w.maximized = false;
    w.visible = true;
    w.decorations = true;
    w.alwaysOnBottom = false;
    w.alwaysOnTop = false;
    w.visibleOnAllWorkspaces = false;
    w.contentProtected = false;
    w.skipTaskbar = false;
    w.theme = std::nullopt;
    w.titleBarStyle = TitleBarStyle::Visible;
    w.hiddenTitle = false;
    w.acceptFirstMouse = false;
    w.tabbingIdentifier = std::nullopt;
    w.additionalBrowserArgs = std::nullopt;
    w.shadow = true;
    w.incognito = false;
    w.parent = std::nullopt;
    w.proxyUrl = std::nullopt;
    w.zoomHotkeysEnabled = false;
    w.browserExtensionsEnabled = false;
    return w;
}

// The shell makes this tray icon by itself; it has no menu and no handler.
TrayEntry shellTrayIcon() {
    TrayEntry t;
    t.id = std::nullopt;
    t.iconPath = "icons/icon.png";
    t.iconAsTemplate = true;
    t.menuOnLeftClick = true;
    t.title = std::nullopt;
    t.tooltip = std::nullopt;
    return t;
}

// Everything off: no policy, no file access, no isolation frame, grants from the table only.
SecuritySettings security() {
    SecuritySettings s;
    s.contentSecurityPolicy = std::nullopt;
    s.devContentSecurityPolicy = std::nullopt;
    s.freezePrototype = false;
    s.assetProtocolEnabled = false;
    s.assetProtocolScope = {};
    s.dangerousDisableAssetCspModification = false;
    s.isolationPattern = false;
    s.capabilities = {};
    return s;
}

BuildSettings build() {
    BuildSettings b;
    b.devUrl = Url{"http", "localhost", 1420, "/"};  // http://localhost:1420/, never contacted
    b.frontendDist = "../dist";
    b.beforeDevCommand = {};
    b.beforeBuildCommand = {};
    return b;
}

}  // namespace

AppConfig buildAppConfig() {
    AppConfig c;
    c.productName = "Vornika";
    c.version = "0.1.1";
    c.identifier = "com.vornika.app";
    c.windows = {mainWindow()};
    c.security = security();
    c.tray = shellTrayIcon();
    c.macOSPrivateApi = false;
    c.withGlobalScriptInterface = false;
    c.enableToolkitAppId = false;
    c.build = build();
    c.packaging.icons = {"icons/icon.png"};
    c.serviceSettings = {};
    return c;
}

PackageDescriptor buildPackageDescriptor() {
    PackageDescriptor p;
    p.name = "Vornika";
    p.version = SemanticVersion{0, 1, 1, "", ""};
    p.authors = {"you"};
    p.description = "A desktop countdown timer";
    p.packageName = "vornika";
    return p;
}

}  // namespace vornika
