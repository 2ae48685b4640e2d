#pragma once
// The stand-in's own COM plumbing: a reference holder, and IUnknown for an object whose
// interfaces form one chain of bases (Settings5 : Settings4 : ... : Settings).

#include <unknwn.h>

#include <atomic>
#include <initializer_list>
#include <utility>

namespace standin {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    static Ref adopt(T* pointer) {
        Ref held;
        held.pointer_ = pointer;
        return held;
    }
    static Ref share(T* pointer) {
        if (pointer) pointer->AddRef();
        return adopt(pointer);
    }
    Ref(const Ref& other) : pointer_(other.pointer_) {
        if (pointer_) pointer_->AddRef();
    }
    Ref(Ref&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~Ref() {
        if (pointer_) pointer_->Release();
    }
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    T** put() {
        *this = nullptr;
        return &pointer_;
    }

private:
    T* pointer_ = nullptr;
};

// A new object with one reference, held.
template <class T, class... Args>
Ref<T> make(Args&&... args) {
    return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

template <class Base>
class Unknown : public Base {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || answers(iid)) {
            *out = static_cast<Base*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Unknown() = default;
    // The interfaces this object answers besides IUnknown.
    virtual bool answers(REFIID iid) const = 0;
    static bool among(REFIID iid, std::initializer_list<const IID*> iids) {
        for (const IID* known : iids) {
            if (IsEqualIID(iid, *known)) return true;
        }
        return false;
    }

private:
    std::atomic<ULONG> references_{1};
};

}  // namespace standin
