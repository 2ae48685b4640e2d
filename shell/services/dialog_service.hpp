#pragma once
// "plugin:dialog|message": one message dialog per request, answered when it has been closed.

#include <memory>
#include <string>

#include "shell/service.hpp"
#include "shell/services/dialog_presenter.hpp"

namespace vornika {

class DialogService final : public Service {
public:
    // `defaultTitle` is the product name, shown when a request gives no title.
    DialogService(std::string defaultTitle, std::unique_ptr<DialogPresenter> presenter);

    std::string_view family() const override { return "dialog"; }
    bool handle(DesktopShell& shell, const ServiceRequest& request, ReplyFn reply) override;

private:
    std::string defaultTitle_;
    std::unique_ptr<DialogPresenter> presenter_;
};

}  // namespace vornika
