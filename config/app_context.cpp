#include "config/app_context.hpp"

namespace vornika {

// defaultWindowIcon() and trayImage() are generated at build time from icons/ (see
// CMakeLists.txt): their pixels are constant arrays, borrowed here and never decoded at start.
AppContext buildAppContext() {
    AppContext context;
    context.config = buildAppConfig();
    context.package = buildPackageDescriptor();
    context.windowIcon = defaultWindowIcon();
    context.trayImage = trayImage();
    context.documents = ResourceBundle(interfaceDocuments());
    context.permissions = buildPermissionTable();
    return context;
}

}  // namespace vornika
