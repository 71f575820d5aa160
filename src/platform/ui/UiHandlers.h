// An ordered list of named callbacks, the handlers behind a button's click or a
// slider's change. Each name describes the operation it calls, e.g.
// `MainUIController.OpenMenu("WeaponStore")`, for the automation driver and
// for debugging.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UiHandlers {
 public:
  // A handler; called with the control's new value, if any.
  using Fn = std::function<void(Args...)>;

  // Appends a handler; an empty function is kept by name but does nothing.
  void add(std::string name, Fn fn) { entries_.push_back({std::move(name), std::move(fn)}); }
  // Removes every handler.
  void clear() { entries_.clear(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] size_t size() const { return entries_.size(); }
  // The names in the order added.
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.name);
    return out;
  }
  // The names joined with "; " (what the event record shows).
  [[nodiscard]] std::string joinedNames() const {
    std::string out;
    for (const auto& e : entries_) {
      if (!out.empty()) out += "; ";
      out += e.name;
    }
    return out;
  }
  // Calls every handler in order. It works on a copy, because a handler may add or
  // remove handlers or destroy the control that owns this list.
  void call(Args... args) const {
    const std::vector<Entry> snapshot = entries_;
    for (const auto& e : snapshot) {
      if (e.fn) e.fn(args...);
    }
  }

 private:
  struct Entry {
    std::string name;
    Fn fn;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
