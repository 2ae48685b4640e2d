// A stand-in for the system's toast notification service, for tests under Wine, which has none.
// Registered in a test prefix for the runtime classes a toast needs; it records, one JSON object
// a line, what it was asked to the file named by VORNIKA_TOAST_RECORD, and holds Show for
// VORNIKA_TOAST_SHOW_DELAY_MS milliseconds when that is set.
//
// Show records "shown" only when a Start-menu shortcut carries the notifier's AppUserModelID, and
// "not-shown" otherwise: "A shortcut to your app, with a System.AppUserModel.ID, must be
// installed to the Start screen."
// https://learn.microsoft.com/windows/win32/shell/quickstart-sending-desktop-toast
// The test reads the prefix's Start-menu shortcuts (tests/windows/installer/shell_link_reader.py)
// and names the IDs they carry, one "<id>\t<shortcut>" a line, in the file VORNIKA_TOAST_SHORTCUTS
// names. That reader is written from the documented format; Wine's own shell link object is not
// trusted to read a shortcut's property store.
//
// Every pointer handed in is checked to be the interface its parameter names (QueryInterface for
// that IID gives the same pointer) and one of this service's live objects (by COM identity, the
// IUnknown QueryInterface gives). Live objects are counted: a use after the last Release is a
// violation, and the count left is recorded at DllCanUnloadNow and when the DLL is let go.
//
// Written from the platform's reference, not from the program's declarations, so that a wrong
// slot or IID in one cannot hide the same mistake in the other:
// - DllGetActivationFactory and IActivationFactory:
//   https://learn.microsoft.com/windows/win32/api/activation/nn-activation-iactivationfactory
// - HSTRING: https://learn.microsoft.com/windows/win32/winrt/hstring and
//   https://learn.microsoft.com/windows/win32/api/winstring/nf-winstring-windowsgetstringrawbuffer
//   (a null HSTRING is the empty string; every buffer ends in a NUL past its length)
// - ToastNotificationManager, ToastNotification, ToastNotifier:
//   https://learn.microsoft.com/uwp/api/windows.ui.notifications.toastnotificationmanager
//   https://learn.microsoft.com/uwp/api/windows.ui.notifications.toastnotification.-ctor
//   https://learn.microsoft.com/uwp/api/windows.ui.notifications.toastnotifier.show
// - XmlDocument.LoadXml (fails on text that is not well-formed XML):
//   https://learn.microsoft.com/uwp/api/windows.data.xml.dom.xmldocument.loadxml
// Method order is that of the Windows metadata; slots count from 6, after IUnknown's three and
// IInspectable's three.

#include <activation.h>
#include <hstring.h>
#include <inspectable.h>
#include <msxml2.h>
#include <windows.h>
#include <winstring.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

// -- IIDs, from the reference pages above -----------------------------------------------------

constexpr IID kIidXmlDocument = {
    0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};
constexpr IID kIidXmlDocumentIO = {
    0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};
constexpr IID kIidToastNotification = {
    0x997e2675, 0x059e, 0x4e60, {0x8b, 0x06, 0x17, 0x60, 0x91, 0x7c, 0x8b, 0x80}};
constexpr IID kIidToastNotificationFactory = {
    0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
constexpr IID kIidToastNotifier = {
    0x75927b93, 0x03f3, 0x41ec, {0x91, 0xd3, 0x6e, 0x5b, 0xac, 0x1b, 0x38, 0xe7}};
constexpr IID kIidToastNotificationManagerStatics = {
    0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};
constexpr IID kIidInspectable = {
    0xaf86e2e0, 0xb12d, 0x4c6a, {0x9c, 0x5a, 0xd7, 0xaa, 0x65, 0x10, 0x1e, 0x90}};
constexpr IID kIidActivationFactory = {
    0x00000035, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// MSXML 3's DOMDocument, the system's XML parser:
// https://learn.microsoft.com/previous-versions/windows/desktop/ms757837(v=vs.85)
constexpr CLSID kClsidDomDocument30 = {
    0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};

// -- the record -------------------------------------------------------------------------------

std::mutex recordMutex;

std::string utf8(const wchar_t* text, UINT32 length) {
    if (length == 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void record(const std::string& event, const std::string& value = {}) {
    const char* path = std::getenv("VORNIKA_TOAST_RECORD");
    if (!path) return;
    std::lock_guard lock(recordMutex);
    if (FILE* file = std::fopen(path, "ab")) {
        const std::string line =
            "{\"event\":" + jsonText(event) + ",\"value\":" + jsonText(value) + "}\n";
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

HRESULT violation(const std::string& what) {
    record("violation", what);
    return E_INVALIDARG;
}

// The text of an HSTRING handed in, once it has passed the reference's rules, or nothing.
bool readString(HSTRING handle, const char* what, std::string& text, bool mayBeEmpty = false) {
    UINT32 length = 0;
    const wchar_t* buffer = WindowsGetStringRawBuffer(handle, &length);
    if (!buffer) return violation(std::string(what) + ": no buffer"), false;
    if (length != WindowsGetStringLen(handle)) {
        return violation(std::string(what) + ": lengths disagree"), false;
    }
    if (buffer[length] != L'\0') return violation(std::string(what) + ": no final NUL"), false;
    if (WindowsStringHasEmbeddedNull(handle, nullptr) != S_OK) {
        BOOL embedded = FALSE;
        WindowsStringHasEmbeddedNull(handle, &embedded);
        if (embedded) return violation(std::string(what) + ": an embedded NUL"), false;
    }
    if (length == 0 && !mayBeEmpty) return violation(std::string(what) + ": empty"), false;
    for (UINT32 i = 0; i < length; ++i) {
        const wchar_t unit = buffer[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < length && buffer[i + 1] >= 0xDC00 && buffer[i + 1] <= 0xDFFF) {
            ++i;
        } else if (high || low) {
            return violation(std::string(what) + ": a lone surrogate"), false;
        }
    }
    text = utf8(buffer, length);
    return true;
}

// Well-formed XML, by the system's own XML parser.
bool wellFormed(HSTRING xml) {
    IXMLDOMDocument* document = nullptr;
    if (FAILED(CoCreateInstance(kClsidDomDocument30, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IXMLDOMDocument, reinterpret_cast<void**>(&document)))) {
        violation("no XML parser to check the document with");
        return false;
    }
    UINT32 length = 0;
    const wchar_t* buffer = WindowsGetStringRawBuffer(xml, &length);
    BSTR text = SysAllocStringLen(buffer, length);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT result = document->loadXML(text, &loaded);
    SysFreeString(text);
    document->Release();
    return SUCCEEDED(result) && loaded == VARIANT_TRUE;
}

// The AppUserModelIDs the Start menu's shortcuts carry, as the test found them.
bool shortcutCarries(const std::string& id) {
    const char* path = std::getenv("VORNIKA_TOAST_SHORTCUTS");
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return false;
    bool found = false;
    char line[4096];
    while (!found && std::fgets(line, sizeof(line), file)) {
        const std::string text(line);
        found = text.substr(0, text.find_first_of("\t\r\n")) == id;
    }
    std::fclose(file);
    return found;
}

// -- objects ----------------------------------------------------------------------------------

// What every object of this stand-in is.
struct StandIn {
    virtual ~StandIn() = default;
};

// The live objects, by their COM identity.
std::mutex liveMutex;
std::map<IUnknown*, StandIn*>& liveObjects() {
    static auto* objects = new std::map<IUnknown*, StandIn*>;  // outlives the DLL's detach
    return *objects;
}

std::size_t liveCount() {
    std::lock_guard lock(liveMutex);
    return liveObjects().size();
}

// The object behind `given` when it is the `what` interface (`iid`) of one of this service's
// live objects, or null after recording why not.
template <class T>
T* ours(IUnknown* given, REFIID iid, const char* what, const char* where) {
    const std::string place = std::string(where) + ": ";
    if (!given) return violation(place + "no " + what), nullptr;
    void* asked = nullptr;
    if (FAILED(given->QueryInterface(iid, &asked)) || !asked) {
        return violation(place + "not a " + what), nullptr;
    }
    static_cast<IUnknown*>(asked)->Release();
    if (asked != given) return violation(place + "a pointer other than its " + what), nullptr;
    IUnknown* identity = nullptr;
    if (FAILED(given->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) {
        return violation(place + "no identity"), nullptr;
    }
    identity->Release();
    StandIn* object = nullptr;
    {
        std::lock_guard lock(liveMutex);
        const auto found = liveObjects().find(identity);
        if (found != liveObjects().end()) object = found->second;
    }
    if (!object) return violation(place + "not a live object of this service"), nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (!typed) violation(place + "not a " + what + " of this service");
    return typed;
}

#define UNEXPECTED(name) \
    virtual HRESULT STDMETHODCALLTYPE name() { return violation("unexpected call: " #name); }

// Windows.Data.Xml.Dom.IXmlDocument: its own 17 methods, none of which a toast needs.
struct IXmlDocumentAbi : IInspectable {
    UNEXPECTED(get_Doctype)
    UNEXPECTED(get_Implementation)
    UNEXPECTED(get_DocumentElement)
    UNEXPECTED(CreateElement)
    UNEXPECTED(CreateDocumentFragment)
    UNEXPECTED(CreateTextNode)
    UNEXPECTED(CreateComment)
    UNEXPECTED(CreateProcessingInstruction)
    UNEXPECTED(CreateAttribute)
    UNEXPECTED(CreateEntityReference)
    UNEXPECTED(GetElementsByTagName)
    UNEXPECTED(CreateCDataSection)
    UNEXPECTED(get_DocumentUri)
    UNEXPECTED(CreateAttributeNS)
    UNEXPECTED(CreateElementNS)
    UNEXPECTED(GetElementById)
    UNEXPECTED(ImportNode)
};

// Windows.Data.Xml.Dom.IXmlDocumentIO
struct IXmlDocumentIOAbi : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
    UNEXPECTED(LoadXmlWithSettings)
    UNEXPECTED(SaveToFileAsync)
};

// Windows.UI.Notifications.IToastNotification
struct IToastNotificationAbi : IInspectable {
    UNEXPECTED(get_Content)
    UNEXPECTED(put_ExpirationTime)
    UNEXPECTED(get_ExpirationTime)
    UNEXPECTED(add_Dismissed)
    UNEXPECTED(remove_Dismissed)
    UNEXPECTED(add_Activated)
    UNEXPECTED(remove_Activated)
    UNEXPECTED(add_Failed)
    UNEXPECTED(remove_Failed)
};

// Windows.UI.Notifications.IToastNotifier
struct IToastNotifierAbi : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Show(IToastNotificationAbi* notification) = 0;
    UNEXPECTED(Hide)
    UNEXPECTED(get_Setting)
    UNEXPECTED(AddToSchedule)
    UNEXPECTED(RemoveFromSchedule)
    UNEXPECTED(GetScheduledToastNotifications)
};

// Windows.UI.Notifications.IToastNotificationFactory
struct IToastNotificationFactoryAbi : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocumentAbi* content,
                                                              IToastNotificationAbi** value) = 0;
};

// Windows.UI.Notifications.IToastNotificationManagerStatics
struct IToastNotificationManagerStaticsAbi : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifierAbi** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING applicationId,
                                                                IToastNotifierAbi** result) = 0;
    UNEXPECTED(GetTemplateContent)
};

// IUnknown and IInspectable for an object with one or two interfaces besides.
// An object is never freed: after its last Release it stays, dead, so that a use after that
// (an over-release) is seen rather than crashing somewhere else.
template <class Main>
class Object : public StandIn, public Main {
public:
    Object() {
        std::lock_guard lock(liveMutex);
        liveObjects()[identity()] = this;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        if (dead_) violation(std::string("AddRef after the last Release: ") + name());
        return ++references_;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        if (dead_) {
            violation(std::string("Release after the last Release: ") + name());
            return 0;
        }
        const ULONG left = --references_;
        if (left == 0) {
            dead_ = true;
            std::lock_guard lock(liveMutex);
            liveObjects().erase(identity());
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (dead_)
            return violation(std::string("QueryInterface after the last Release: ") + name());
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIidInspectable) ||
            IsEqualIID(iid, mainIid())) {
            *object = static_cast<Main*>(this);
        } else if (void* other = secondInterface(iid)) {
            *object = other;
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) override {
        if (!count || !iids) return E_POINTER;
        *count = 0;
        *iids = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) override {
        if (!name) return E_POINTER;
        const wchar_t* text = className();
        return WindowsCreateString(text, static_cast<UINT32>(wcslen(text)), name);
    }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override {
        if (!level) return E_POINTER;
        *level = BaseTrust;
        return S_OK;
    }

protected:
    virtual const IID& mainIid() const = 0;
    virtual void* secondInterface(REFIID) { return nullptr; }
    virtual const wchar_t* className() const = 0;

private:
    IUnknown* identity() { return static_cast<Main*>(this); }
    std::string name() const { return utf8(className(), static_cast<UINT32>(wcslen(className()))); }
    std::atomic<ULONG> references_{1};
    std::atomic<bool> dead_{false};
};

// An object with a second interface besides its main one: the second one's IUnknown and
// IInspectable are the object's.
template <class Main, class Second>
class TwoInterfaces : public Object<Main>, public Second {
public:
    using Base = Object<Main>;
    ULONG STDMETHODCALLTYPE AddRef() override { return Base::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return Base::Release(); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        return Base::QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) override {
        return Base::GetIids(count, iids);
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) override {
        return Base::GetRuntimeClassName(name);
    }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override {
        return Base::GetTrustLevel(level);
    }
};

class XmlDocument final : public TwoInterfaces<IXmlDocumentAbi, IXmlDocumentIOAbi> {
public:
    HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) override {
        std::string text;
        if (!readString(xml, "LoadXml", text)) return E_INVALIDARG;
        record("xml", text);
        if (!wellFormed(xml)) return violation("LoadXml: not well-formed XML"), E_FAIL;
        loaded_ = true;
        xml_ = text;
        return S_OK;
    }
    bool loaded() const { return loaded_; }
    const std::string& xml() const { return xml_; }

private:
    const IID& mainIid() const override { return kIidXmlDocument; }
    void* secondInterface(REFIID iid) override {
        return IsEqualIID(iid, kIidXmlDocumentIO) ? static_cast<IXmlDocumentIOAbi*>(this) : nullptr;
    }
    const wchar_t* className() const override { return L"Windows.Data.Xml.Dom.XmlDocument"; }
    bool loaded_ = false;
    std::string xml_;
};

class ToastNotification final : public Object<IToastNotificationAbi> {
public:
    explicit ToastNotification(std::string xml) : xml_(std::move(xml)) {}
    const std::string& xml() const { return xml_; }

private:
    const IID& mainIid() const override { return kIidToastNotification; }
    const wchar_t* className() const override {
        return L"Windows.UI.Notifications.ToastNotification";
    }
    std::string xml_;
};

class ToastNotifier final : public Object<IToastNotifierAbi> {
public:
    explicit ToastNotifier(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE Show(IToastNotificationAbi* notification) override {
        const auto* toast = ours<ToastNotification>(notification, kIidToastNotification,
                                                    "ToastNotification", "Show");
        if (!toast) return E_INVALIDARG;
        if (const char* delay = std::getenv("VORNIKA_TOAST_SHOW_DELAY_MS")) {
            record("show-waits", delay);
            Sleep(static_cast<DWORD>(std::strtoul(delay, nullptr, 10)));
        }
        // The system takes the toast either way; without the shortcut nothing comes on screen.
        if (shortcutCarries(id_)) {
            record("shown", toast->xml());
        } else {
            record("no-shortcut", id_);
            record("not-shown", toast->xml());
        }
        return S_OK;
    }

private:
    std::string id_;
    const IID& mainIid() const override { return kIidToastNotifier; }
    const wchar_t* className() const override { return L"Windows.UI.Notifications.ToastNotifier"; }
};

// The activation factory of a class, with its statics or factory interface as second one.
template <class Statics>
class Factory : public TwoInterfaces<IActivationFactory, Statics> {
private:
    const IID& mainIid() const override { return kIidActivationFactory; }
};

// IActivationFactory alone: XmlDocument has a default constructor.
class XmlDocumentFactory final : public Object<IActivationFactory> {
public:
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable** instance) override {
        if (!instance) return E_POINTER;
        *instance = static_cast<IXmlDocumentAbi*>(new XmlDocument);
        return S_OK;
    }

private:
    const IID& mainIid() const override { return kIidActivationFactory; }
    const wchar_t* className() const override { return L"Windows.Data.Xml.Dom.XmlDocument"; }
};

class ToastNotificationFactory final : public Factory<IToastNotificationFactoryAbi> {
public:
    // ToastNotification has no default constructor.
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocumentAbi* content,
                                                      IToastNotificationAbi** value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        const auto* document =
            ours<XmlDocument>(content, kIidXmlDocument, "XmlDocument", "CreateToastNotification");
        if (!document) return E_INVALIDARG;
        if (!document->loaded()) return violation("CreateToastNotification: nothing loaded");
        *value = new ToastNotification(document->xml());
        return S_OK;
    }

private:
    void* secondInterface(REFIID iid) override {
        return IsEqualIID(iid, kIidToastNotificationFactory)
                   ? static_cast<IToastNotificationFactoryAbi*>(this)
                   : nullptr;
    }
    const wchar_t* className() const override {
        return L"Windows.UI.Notifications.ToastNotification";
    }
};

class ToastNotificationManager final : public Factory<IToastNotificationManagerStaticsAbi> {
public:
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
    // A desktop program has no package identity to stand for it: the system answers "element
    // not found" (HRESULT_FROM_WIN32(ERROR_NOT_FOUND)).
    HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifierAbi** result) override {
        if (result) *result = nullptr;
        record("notifier-without-id");
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING applicationId,
                                                        IToastNotifierAbi** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        std::string id;
        if (!readString(applicationId, "CreateToastNotifierWithId", id)) return E_INVALIDARG;
        record("notifier", id);
        *result = new ToastNotifier(id);
        return S_OK;
    }

private:
    void* secondInterface(REFIID iid) override {
        return IsEqualIID(iid, kIidToastNotificationManagerStatics)
                   ? static_cast<IToastNotificationManagerStaticsAbi*>(this)
                   : nullptr;
    }
    const wchar_t* className() const override {
        return L"Windows.UI.Notifications.ToastNotificationManager";
    }
};

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI
    DllGetActivationFactory(HSTRING classId, IActivationFactory** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::string name;
    if (!readString(classId, "DllGetActivationFactory", name)) return E_INVALIDARG;
    record("activate", name);
    if (name == "Windows.Data.Xml.Dom.XmlDocument") {
        *out = new XmlDocumentFactory;
    } else if (name == "Windows.UI.Notifications.ToastNotification") {
        *out = new ToastNotificationFactory;
    } else if (name == "Windows.UI.Notifications.ToastNotificationManager") {
        *out = new ToastNotificationManager;
    } else {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    const std::size_t live = liveCount();
    record("can-unload", std::to_string(live));
    return live == 0 ? S_OK : S_FALSE;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // Let go by COM or by the process's end: what is still alive was never released.
    if (reason == DLL_PROCESS_DETACH) record("unload", std::to_string(liveCount()));
    return TRUE;
}
