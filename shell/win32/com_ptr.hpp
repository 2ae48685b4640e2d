#pragma once
// Owning holders of what COM hands out: a reference to an object, released when the holder goes
// and shared by copying, and a text allocated for the caller.

#include <objbase.h>
#include <unknwn.h>

#include <utility>

namespace vornika::shell_win32 {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Adopts a reference the caller already holds (an out-parameter's or a new object's).
    static ComPtr adopt(T* pointer) {
        ComPtr held;
        held.pointer_ = pointer;
        return held;
    }
    // Takes a reference of its own.
    static ComPtr share(T* pointer) {
        if (pointer) pointer->AddRef();
        return adopt(pointer);
    }

    ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
        if (pointer_) pointer_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~ComPtr() {
        if (pointer_) pointer_->Release();
    }

    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // For out-parameters: drops what is held and gives the slot to fill.
    T** put() {
        *this = nullptr;
        return &pointer_;
    }

    // Another interface of the same object, or nothing when it has none.
    template <class U>
    ComPtr<U> query(const IID& iid) const {
        ComPtr<U> other;
        if (pointer_) pointer_->QueryInterface(iid, reinterpret_cast<void**>(other.put()));
        return other;
    }

private:
    T* pointer_ = nullptr;
};

// A text that a COM method handed out and the caller must free.
struct CoTaskText {
    wchar_t* text = nullptr;
    CoTaskText() = default;
    CoTaskText(const CoTaskText&) = delete;
    CoTaskText& operator=(const CoTaskText&) = delete;
    ~CoTaskText() { CoTaskMemFree(text); }
};

}  // namespace vornika::shell_win32
