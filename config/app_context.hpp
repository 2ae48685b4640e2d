#pragma once
// The immutable start-up record, built once on the configuration thread.

#include <optional>

#include "config/app_config.hpp"
#include "config/permissions.hpp"
#include "config/rgba_image.hpp"
#include "documents/resource_bundle.hpp"

namespace vornika {

struct AppContext {
    AppConfig config;
    PackageDescriptor package;
    std::optional<RgbaImage> windowIcon;  // DefaultWindowIcon, 16 x 16
    std::optional<RgbaImage> trayImage;   // TrayImage, 320 x 320
    ResourceBundle documents;
    PermissionTable permissions;
};

AppContext buildAppContext();

// The compiled-in pixels, generated at build time from icons/.
RgbaImage defaultWindowIcon();
RgbaImage trayImage();

}  // namespace vornika
