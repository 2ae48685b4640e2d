#include <windows.h>
// After windows.h:
#include <roapi.h>
#include <winstring.h>

#include <utility>

#include "shell/win32/com_ptr.hpp"
#include "shell/win32/toast_notifier.hpp"
#include "shell/win32/toast_xml.hpp"
#include "shell/win32/wide_text.hpp"
#include "shell/win32/winrt_toast_abi.hpp"

namespace vornika::shell_win32 {
namespace {

using namespace winrt_abi;

// The worker joins the multithreaded apartment the first time it needs WinRT and leaves it when
// the thread ends, whichever object it was working for.
void enterApartment() {
    struct Apartment {
        bool entered = SUCCEEDED(RoInitialize(RO_INIT_MULTITHREADED));
        ~Apartment() {
            if (entered) RoUninitialize();
        }
    };
    thread_local Apartment apartment;
}

class HString {
public:
    explicit HString(std::wstring_view text) {
        if (FAILED(WindowsCreateString(text.data(), static_cast<UINT32>(text.size()), &handle_))) {
            handle_ = nullptr;
        }
    }
    ~HString() { WindowsDeleteString(handle_); }  // the empty string (nullptr) is fine too
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    HSTRING get() const { return handle_; }

private:
    HSTRING handle_ = nullptr;
};

template <class T>
ComPtr<T> activationFactory(const wchar_t* className, const IID& iid) {
    ComPtr<T> factory;
    if (FAILED(RoGetActivationFactory(HString(className).get(), iid,
                                      reinterpret_cast<void**>(factory.put())))) {
        return nullptr;
    }
    return factory;
}

ComPtr<IXmlDocument> loadXml(const std::wstring& xml) {
    ComPtr<IInspectable> document;
    if (FAILED(RoActivateInstance(HString(kXmlDocumentClass).get(), document.put()))) return {};
    const auto io = document.query<IXmlDocumentIO>(kIidXmlDocumentIO);
    if (!io || FAILED(io->LoadXml(HString(xml).get()))) return {};
    return document.query<IXmlDocument>(kIidXmlDocument);
}

}  // namespace

ToastNotifier::ToastNotifier(std::optional<std::string> identity) {
    if (identity) identity_ = widen(*identity);
}

// Loads the notification platform ahead of the first toast, so that one is not late.
void ToastNotifier::prepare() {
    if (!identity_) return;
    enterApartment();
    activationFactory<IToastNotificationManagerStatics>(kToastNotificationManagerClass,
                                                        kIidToastNotificationManagerStatics);
}

std::optional<std::string> ToastNotifier::cannotNotify() const {
    if (identity_) return std::nullopt;
    return "the program's own folder could not be found";
}

void ToastNotifier::show(const Notification& notification) {
    if (!identity_) return;
    enterApartment();

    const auto document = loadXml(widen(toastXml(notification.summary, notification.body)));
    const auto factory = activationFactory<IToastNotificationFactory>(kToastNotificationClass,
                                                                      kIidToastNotificationFactory);
    const auto manager = activationFactory<IToastNotificationManagerStatics>(
        kToastNotificationManagerClass, kIidToastNotificationManagerStatics);
    if (!document || !factory || !manager) return;

    ComPtr<IToastNotification> toast;
    if (FAILED(factory->CreateToastNotification(document.get(), toast.put()))) return;
    ComPtr<IToastNotifier> notifier;
    if (FAILED(manager->CreateToastNotifierWithId(HString(*identity_).get(), notifier.put()))) {
        return;
    }
    // Whether the system shows it (notifications turned off, an identity it does not know) is
    // not reported back: the request was answered when the notification was queued.
    notifier->Show(toast.get());
}

}  // namespace vornika::shell_win32
