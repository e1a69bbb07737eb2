// Application state registered once at start-up and found by its type (the DatabasePool).
// Shared by the window host and the headless test host. Registration happens before any
// command can arrive; lookups afterwards are read-only and safe from any thread.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <typeindex>

namespace ornifen::bridge {

class ManagedState {
 public:
  // Registers `value` under its type; a second value of the same type is refused (false).
  template <class T>
  bool manage(T value) {
    return values_.emplace(std::type_index(typeid(T)), std::make_shared<const T>(std::move(value)))
        .second;
  }

  // The registered value of type T, or nullptr when none was registered.
  template <class T>
  const T* find() const {
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<const T>>(&it->second)->get();
  }

 private:
  std::map<std::type_index, std::any> values_;
};

}  // namespace ornifen::bridge
