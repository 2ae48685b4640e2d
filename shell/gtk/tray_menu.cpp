#include "shell/gtk/tray_menu.hpp"

#include <wx/accel.h>

#include <utility>
#include <vector>

namespace vornika::shell_gtk {
namespace {

// Above the toolkit's stock ids, so no item turns into a stock item with its own label or icon.
constexpr int kFirstItemId = wxID_HIGHEST + 1;

}  // namespace

wxString menuLabel(const std::string& label) {
    wxString text = wxString::FromUTF8(label);
    text.Replace("&", "&&");
    return text;
}

bool isValidAccelerator(const std::string& accelerator) {
    const std::unique_ptr<wxAcceleratorEntry> entry(
        wxAcceleratorEntry::Create("\t" + wxString::FromUTF8(accelerator)));
    return entry != nullptr;
}

std::unique_ptr<wxMenu> buildMenu(const Menu& menu,
                                  std::function<void(const std::string&)> onSelect) {
    auto built = std::make_unique<wxMenu>();
    std::vector<std::string> ids;
    for (const MenuItem& item : menu.items) {
        wxString text = menuLabel(item.label);
        if (item.accelerator) text += "\t" + wxString::FromUTF8(*item.accelerator);
        const int id = kFirstItemId + static_cast<int>(ids.size());
        built->Append(id, text);
        built->Enable(id, item.enabled);
        ids.push_back(item.id);
    }
    built->Bind(wxEVT_MENU,
                [ids = std::move(ids), onSelect = std::move(onSelect)](wxCommandEvent& event) {
                    const int index = event.GetId() - kFirstItemId;
                    if (index >= 0 && static_cast<std::size_t>(index) < ids.size())
                        onSelect(ids[index]);
                });
    return built;
}

}  // namespace vornika::shell_gtk
