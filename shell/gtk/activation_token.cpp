#include "shell/gtk/activation_token.hpp"

#include <utility>

namespace vornika::shell_gtk {
namespace {

std::optional<std::string> pending;

}  // namespace

ActivationScope::ActivationScope(std::optional<std::string> token)
    : previous_(std::exchange(pending, std::move(token))) {}

ActivationScope::~ActivationScope() { pending = std::move(previous_); }

std::optional<std::string> takeActivationToken() { return std::exchange(pending, std::nullopt); }

}  // namespace vornika::shell_gtk
