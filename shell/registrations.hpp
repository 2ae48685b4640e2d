#pragma once
// What start-up hands to the shell before it is built.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/service.hpp"

namespace vornika {

struct AppContext;

// Runs once on the loop's first turn, after the configured windows exist.
using SetupStep = std::function<Status(DesktopShell&, const AppContext&)>;

// The program's own commands: a reply when the handler claims the name, nothing otherwise.
using CommandHandler =
    std::function<std::optional<nlohmann::json>(std::string_view name, const nlohmann::json& args)>;

struct Registrations {
    std::vector<std::unique_ptr<Service>> services;  // in registration order
    SetupStep setup;
    CommandHandler commands;
};

}  // namespace vornika
