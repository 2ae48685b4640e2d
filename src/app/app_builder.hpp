#pragma once
// Records what start-up registers, in order, before the start-up record exists. Nothing
// registered runs until the shell is built: services are made only once the record is there.

#include <functional>
#include <memory>
#include <vector>

#include "shell/registrations.hpp"

namespace vornika {

class AppBuilder {
public:
    using ServiceFactory = std::function<std::unique_ptr<Service>(const AppContext&)>;

    AppBuilder& registerService(ServiceFactory factory);
    AppBuilder& setup(SetupStep step);
    AppBuilder& commandHandler(CommandHandler handler);

    Registrations instantiate(const AppContext& context) &&;

private:
    std::vector<ServiceFactory> services_;
    SetupStep setup_;
    CommandHandler commands_;
};

}  // namespace vornika
