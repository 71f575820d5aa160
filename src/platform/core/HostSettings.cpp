/*
 * Stores named, typed values and tells subscribers the name of one that changed. The typed getters
 * go through find and return their fallback when it yields null; set stores through load and then
 * notifies, while load alone stores silently.
 */
#include "platform/core/HostSettings.h"

#include <algorithm>

namespace engine {

template <class T>
const T* HostSettings::find(std::string_view name) const {
  auto it = values_.find(name);
  // Null also when the value holds another type: nothing is converted, so getFloat on a stored int
  // returns the fallback.
  return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

bool HostSettings::has(std::string_view name) const {
  return values_.find(name) != values_.end();
}

const HostSettings::Value* HostSettings::value(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

bool HostSettings::getBool(std::string_view name, bool fallback) const {
  const bool* v = find<bool>(name);
  return v ? *v : fallback;
}

int HostSettings::getInt(std::string_view name, int fallback) const {
  const int* v = find<int>(name);
  return v ? *v : fallback;
}

float HostSettings::getFloat(std::string_view name, float fallback) const {
  const float* v = find<float>(name);
  return v ? *v : fallback;
}

std::string HostSettings::getString(std::string_view name, std::string fallback) const {
  const std::string* v = find<std::string>(name);
  return v ? *v : fallback;
}

void HostSettings::load(std::string_view name, Value value) {
  auto it = values_.find(name);
  if (it == values_.end())
    values_.emplace(std::string(name), std::move(value));
  else
    it->second = std::move(value);
}

void HostSettings::set(std::string_view name, Value value) {
  auto it = values_.find(name);
  // Equality includes the held type, so replacing int 1 with float 1 still notifies.
  if (it != values_.end() && it->second == value) return;
  load(name, std::move(value));
  const std::string key(name);
  // A copy: a listener may subscribe or unsubscribe while being told.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    // Looks in the live list before each call, so a listener removed by an earlier one is skipped;
    // one added meanwhile waits for the next change.
    const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                        [id = id](const auto& l) { return l.first == id; });
    if (stillThere) listener(key);
  }
}

int HostSettings::subscribe(Listener listener) {
  listeners_.emplace_back(nextId_, std::move(listener));
  // Returns the id just stored, then advances it for the next subscriber.
  return nextId_++;
}

void HostSettings::unsubscribe(int id) {
  // An unknown id removes nothing.
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

}  // namespace engine
