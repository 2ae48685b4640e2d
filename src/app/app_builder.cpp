#include "src/app/app_builder.hpp"

#include <utility>

namespace vornika {

AppBuilder& AppBuilder::registerService(ServiceFactory factory) {
    services_.push_back(std::move(factory));
    return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

AppBuilder& AppBuilder::commandHandler(CommandHandler handler) {
    commands_ = std::move(handler);
    return *this;
}

Registrations AppBuilder::instantiate(const AppContext& context) && {
    Registrations registrations;
    for (auto& factory : services_) registrations.services.push_back(factory(context));
    registrations.setup = std::move(setup_);
    registrations.commands = std::move(commands_);
    return registrations;
}

}  // namespace vornika
