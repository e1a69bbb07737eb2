// The few COM pieces the WebView2 backend needs, without WRL: an owning interface reference,
// the IUnknown of the backend's own objects, and handler objects (the SDK's completed-handler
// and event-handler interfaces) that run a function. Used by the webview2_* files and their
// tests; a handler is invoked on the thread that the SDK calls back on, the main thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

namespace ornifen::host::com {

// Holds one reference to a COM object and releases it when it goes.
template <class T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller owns.
  static Ref adopt(T* object) {
    Ref ref;
    ref.object_ = object;
    return ref;
  }
  // Adds a reference of its own.
  static Ref share(T* object) {
    if (object != nullptr) object->AddRef();
    return adopt(object);
  }
  Ref(const Ref& other) : object_(other.object_) {
    if (object_ != nullptr) object_->AddRef();
  }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() {
    if (object_ != nullptr) object_->Release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // The slot an out-parameter fills; whatever was held is released first.
  T** put() {
    *this = Ref();
    return &object_;
  }

  // The same object through another of its interfaces, or an empty reference.
  template <class U>
  Ref<U> query(const IID& iid) const {
    Ref<U> other;
    if (object_ != nullptr &&
        FAILED(object_->QueryInterface(iid, reinterpret_cast<void**>(other.put())))) {
      return Ref<U>();
    }
    return other;
  }

 private:
  T* object_ = nullptr;
};

// IUnknown for an object that offers exactly `Interface` (identified by `iid`) and, where
// `Interface` extends another interface than IUnknown, that one too (identified by `base`).
template <class Interface>
class Object : public Interface {
 public:
  explicit Object(const IID& iid, const IID* base = nullptr) : iid_(iid), base_(base) {}
  virtual ~Object() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_) ||
        (base_ != nullptr && IsEqualIID(riid, *base_))) {
      *out = static_cast<Interface*>(this);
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

 private:
  const IID& iid_;
  const IID* base_;
  std::atomic<ULONG> references_{1};
};

namespace detail {
template <class Method>
struct InvokeOf;
template <class Class, class First, class Second>
struct InvokeOf<HRESULT (STDMETHODCALLTYPE Class::*)(First, Second)> {
  using Function = std::function<HRESULT(First, Second)>;
  template <class Interface>
  class Handler final : public Object<Interface> {
   public:
    Handler(const IID& iid, Function body) : Object<Interface>(iid), body_(std::move(body)) {}
    HRESULT STDMETHODCALLTYPE Invoke(First first, Second second) override {
      return body_(first, second);
    }

   private:
    Function body_;
  };
};
}  // namespace detail

// A handler object of `Interface` (every handler of the SDK has one method, Invoke, of two
// arguments) that calls `body`.
template <class Interface, class Body>
Ref<Interface> handler(const IID& iid, Body body) {
  using Invoke = detail::InvokeOf<decltype(&Interface::Invoke)>;
  return Ref<Interface>::adopt(new typename Invoke::template Handler<Interface>(
      iid, typename Invoke::Function(std::move(body))));
}

}  // namespace ornifen::host::com
