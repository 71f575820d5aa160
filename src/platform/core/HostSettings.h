// The player's settings as the host keeps them (the desktop's settings file;
// in memory when headless), reached by name from the game's scenes, which
// know nothing of where they are stored.
//
// Values are typed (bool, int, float, string). Reading a name that holds
// another type, or nothing, gives the caller's default. Every change of a
// value is told to each listener, in the order they subscribed, after the
// value is stored; setting a value it already holds tells no one.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class HostSettings {
 public:
  using Value = std::variant<bool, int, float, std::string>;
  using Listener = std::function<void(const std::string& name)>;

  [[nodiscard]] bool has(std::string_view name) const;
  // The stored value, whatever its type; nullptr when there is none.
  [[nodiscard]] const Value* value(std::string_view name) const;
  [[nodiscard]] bool getBool(std::string_view name, bool fallback = false) const;
  [[nodiscard]] int getInt(std::string_view name, int fallback = 0) const;
  [[nodiscard]] float getFloat(std::string_view name, float fallback = 0.0f) const;
  [[nodiscard]] std::string getString(std::string_view name, std::string fallback = {}) const;

  void setBool(std::string_view name, bool value) { set(name, value); }
  void setInt(std::string_view name, int value) { set(name, value); }
  void setFloat(std::string_view name, float value) { set(name, value); }
  void setString(std::string_view name, std::string value) { set(name, std::move(value)); }
  void set(std::string_view name, Value value);
  // Stores without telling the listeners: the host filling in what it loaded.
  void load(std::string_view name, Value value);

  // Returns an id for unsubscribe. A listener may set values (its own change
  // is told again, to everyone) and may unsubscribe itself.
  int subscribe(Listener listener);
  void unsubscribe(int id);

 private:
  template <class T>
  [[nodiscard]] const T* find(std::string_view name) const;

  std::map<std::string, Value, std::less<>> values_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

// What the player last used, as the host reports it: the touch controls show
// for touch, the key hints for the keyboard and the gamepad.
enum class InputKind { Touch, Keyboard, Mouse, Gamepad };

}  // namespace engine
