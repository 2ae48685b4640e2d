#pragma once
// The IUnknown part of the few COM objects the shell implements itself, and callbacks made from
// a function: completion handlers and event handlers whose only method is Invoke.

#include <unknwn.h>

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "shell/win32/com_ptr.hpp"
#include "support/fatal.hpp"

namespace vornika::shell_win32 {

// One interface with its IID; the object is freed when its last reference is released.
template <class Interface, const IID& kIid>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    std::atomic<ULONG> references_{1};
};

template <class Interface, const IID& kIid, class Method = decltype(&Interface::Invoke)>
class ComCallback;

template <class Interface, const IID& kIid, class... Args>
class ComCallback<Interface, kIid, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public ComObject<Interface, kIid> {
public:
    explicit ComCallback(std::function<HRESULT(Args...)> call) : call_(std::move(call)) {}
    // The caller's frames are not C++: an exception must not unwind into them.
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        try {
            return call_(args...);
        } catch (const std::exception& error) {
            fatal(std::string("a callback failed: ") + error.what());
        } catch (...) {
            fatal("a callback failed with an exception of unknown type");
        }
    }

private:
    std::function<HRESULT(Args...)> call_;
};

// makeCallback<ICoreWebView2FooHandler, IID_ICoreWebView2FooHandler>([](...) { ...; return S_OK; })
template <class Interface, const IID& kIid, class Call>
ComPtr<Interface> makeCallback(Call call) {
    return ComPtr<Interface>::adopt(new ComCallback<Interface, kIid>(std::move(call)));
}

}  // namespace vornika::shell_win32
