#include "shell/gtk/activation_token.hpp"

#include <utility>

namespace vornika::shell_gtk {
namespace {

std::optional<PanelClick> pending;

}  // namespace

ActivationScope::ActivationScope(std::optional<std::string> token)
    : previous_(std::exchange(pending, PanelClick{std::move(token)})) {}

ActivationScope::~ActivationScope() { pending = std::move(previous_); }

std::optional<PanelClick> takePanelClick() {
    if (!pending) return std::nullopt;
    return PanelClick{std::exchange(pending->token, std::nullopt)};
}

}  // namespace vornika::shell_gtk
