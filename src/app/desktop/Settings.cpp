/*
 * Loads, saves and edits the player's settings through one table of members, each with a reader
 * that checks a JSON value and a writer that produces one. loadSettings gives either the whole
 * file or the defaults, and it records in the result what saveSettings must respect: unknown
 * members to write back, and a file not to overwrite. publishSettings copies the values into the
 * host settings, absorbSetting takes one changed value back from there, and applyKeyBindings hands
 * the keys to the joystick kit.
 */
#include "app/desktop/Settings.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "app/DataDir.h"
#include "platform/core/HostSettings.h"
#include "platform/input/Key.h"
#include "platform/kits/TouchJoystickKit.h"

namespace savanna::desktop {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A settings file is a few hundred bytes; anything past this is not one.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

// A window side as written; a whole number of any size, brought within int.
int side(const json& v) {
  if (!v.is_number_integer()) throw std::runtime_error("expected a whole number");
  // Unsigned values are read apart, since one above the int64 range would turn negative. Both
  // branches stop one step outside the valid range rather than at its edge, so capSide still
  // notices an oversized side and loadSettings can warn about it.
  if (v.is_number_unsigned())
    return static_cast<int>(std::min<uint64_t>(v.get<uint64_t>(), DesktopSettings::kMaxSide + 1));
  return static_cast<int>(std::clamp<int64_t>(v.get<int64_t>(), -1, DesktopSettings::kMaxSide + 1));
}

float within(const json& v, double lo, double hi) {
  double d = v.get<double>();
  if (!(d >= lo && d <= hi))
    throw std::runtime_error("outside " + json(lo).dump() + ".." + json(hi).dump());
  return static_cast<float>(d);
}

std::string oneOf(const json& v, std::initializer_list<const char*> words) {
  std::string w = v.get<std::string>();
  std::string list;
  for (const char* x : words) {
    if (w == x) return w;
    list += (list.empty() ? "\"" : ", \"") + std::string(x) + "\"";
  }
  throw std::runtime_error("expected one of " + list);
}

// One member of the file: how it reads into the settings and how it is written.
// A new setting is one more row.
struct Member {
  const char* name;
  std::function<void(const json&, DesktopSettings&)> read;
  std::function<void(const DesktopSettings&, json&)> write;
};

// The name is the key both in the file and in the host settings. If a row is renamed, the old key
// in existing files is treated as unknown and its value no longer takes effect.
const std::vector<Member>& members() {
  static const std::vector<Member> table = {
      {"width", [](const json& v, DesktopSettings& s) { s.width = side(v); },
       [](const DesktopSettings& s, json& v) { v = s.width; }},
      {"height", [](const json& v, DesktopSettings& s) { s.height = side(v); },
       [](const DesktopSettings& s, json& v) { v = s.height; }},
      {"fullscreen", [](const json& v, DesktopSettings& s) { s.fullscreen = v.get<bool>(); },
       [](const DesktopSettings& s, json& v) { v = s.fullscreen; }},
      {"volume",
       [](const json& v, DesktopSettings& s) {
         double d = v.get<double>();
         if (!(d >= 0 && d <= 1)) throw std::runtime_error("volume outside 0..1");
         s.volume = static_cast<float>(d);
       },
       [](const DesktopSettings& s, json& v) { v = s.volume; }},
      {"musicVolume", [](const json& v, DesktopSettings& s) { s.musicVolume = within(v, 0, 1); },
       [](const DesktopSettings& s, json& v) { v = s.musicVolume; }},
      {"effectsVolume",
       [](const json& v, DesktopSettings& s) { s.effectsVolume = within(v, 0, 1); },
       [](const DesktopSettings& s, json& v) { v = s.effectsVolume; }},
      {"lookSpeed", [](const json& v, DesktopSettings& s) { s.lookSpeed = within(v, 0.1, 5); },
       [](const DesktopSettings& s, json& v) { v = s.lookSpeed; }},
      {"invertLook", [](const json& v, DesktopSettings& s) { s.invertLook = v.get<bool>(); },
       [](const DesktopSettings& s, json& v) { v = s.invertLook; }},
      {"touchControls",
       [](const json& v, DesktopSettings& s) {
         s.touchControls = oneOf(v, {"auto", "always", "never"});
       },
       [](const DesktopSettings& s, json& v) { v = s.touchControls; }},
      {"tutorialDone", [](const json& v, DesktopSettings& s) { s.tutorialDone = v.get<bool>(); },
       [](const DesktopSettings& s, json& v) { v = s.tutorialDone; }},
      {"quality",
       [](const json& v, DesktopSettings& s) {
         std::string q = v.get<std::string>();
         if (!q.empty() && q != "low" && q != "medium" && q != "high")
           throw std::runtime_error("expected \"low\", \"medium\" or \"high\"");
         s.quality = q;
       },
       [](const DesktopSettings& s, json& v) { v = s.quality; }},
      {"axes",
       [](const json& v, DesktopSettings& s) {
         // Entries are laid over those already in s, so an axis that the file leaves out keeps its
         // keys. The first key is the axis's "-" end and the second its "+" end.
         for (const auto& [name, keys] : v.items()) {
           if (keys.size() != 2) throw std::runtime_error("axes/" + name + ": expected two keys");
           s.axes[name] = {keys.at(0).get<std::string>(), keys.at(1).get<std::string>()};
         }
       },
       [](const DesktopSettings& s, json& v) {
         for (const auto& [name, keys] : s.axes) v[name] = {keys.first, keys.second};
       }},
      {"buttons",
       [](const json& v, DesktopSettings& s) {
         for (const auto& [name, key] : v.items()) s.buttons[name] = key.get<std::string>();
       },
       [](const DesktopSettings& s, json& v) {
         for (const auto& [name, key] : s.buttons) v[name] = key;
       }},
  };
  return table;
}

// Brings one side of the window within its bounds; true when it had to.
bool capSide(int& side, int lo) {
  int capped = std::clamp(side, lo, DesktopSettings::kMaxSide);
  bool changed = capped != side;
  side = capped;
  return changed;
}

// The first of settings.json.bad, settings.json.bad.2, ... .bad.99 that does
// not exist yet; nothing when all of them do.
std::optional<fs::path> keptName(const fs::path& file) {
  std::error_code ec;
  for (int i = 1; i < 100; ++i) {
    fs::path bad = file;
    bad += i == 1 ? std::string(".bad") : ".bad." + std::to_string(i);
    // symlink_status does not follow links, so a dangling link counts as taken and is not replaced
    // by the rename. A name that cannot be examined counts as taken too.
    if (fs::symlink_status(bad, ec).type() == fs::file_type::not_found) return bad;
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> settingsFile() {
  auto dir = app::userDir("XDG_CONFIG_HOME", ".config");
  if (!dir) return std::nullopt;
  return *dir / "settings.json";
}

DesktopSettings loadSettings(const fs::path& file, std::string& warning) {
  DesktopSettings s;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // No file is the normal first start: defaults, and no warning.
  if (status.type() == fs::file_type::not_found) return s;
  try {
    // A FIFO or a device would block the start or never end.
    if (status.type() != fs::file_type::regular) throw std::runtime_error("not a regular file");
    // If the size cannot be read, file_size returns the largest uintmax_t, so that case is refused
    // here as well.
    if (fs::file_size(file, ec) > kMaxFileSize) throw std::runtime_error("larger than 1 MiB");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    json j = json::parse(in);
    if (!j.is_object()) throw std::runtime_error("expected a JSON object");
    // Filled apart from s, so a member that fails halfway leaves none of the file's earlier values
    // behind.
    DesktopSettings d;
    for (const auto& [name, value] : j.items()) {
      auto m = std::find_if(members().begin(), members().end(),
                            [&](const Member& x) { return name == x.name; });
      if (m == members().end()) {
        // Kept as JSON text so that saveSettings can write it back instead of losing it.
        d.unknown[name] = value.dump();
        continue;
      }
      try {
        m->read(value, d);
      } catch (const std::exception& e) {
        throw std::runtime_error(name + ": " + e.what());
      }
    }
    s = d;
  } catch (const std::exception& e) {
    std::string problem = e.what();
    // The faulty file is moved away so that the next save does not destroy what the player wrote.
    // Where no name is free or the rename fails, keepFile makes saveSettings refuse instead.
    std::optional<fs::path> bad = keptName(file);
    if (bad) fs::rename(file, *bad, ec);
    if (!bad || ec) {
      s.keepFile = true;
      warning = file.string() + ": " + problem +
                " (using the default settings; the file is left as it is and not saved over)";
    } else {
      warning = file.string() + ": " + problem +
                " (using the default settings; the file is kept as " + bad->string() + ")";
    }
    return s;
  }
  // A single | runs both calls; with || the height would stay uncapped whenever the width had been
  // capped.
  if (capSide(s.width, DesktopSettings::kMinWidth) |
      capSide(s.height, DesktopSettings::kMinHeight)) {
    warning = file.string() + ": the window size lies outside " +
              std::to_string(DesktopSettings::kMinWidth) + "x" +
              std::to_string(DesktopSettings::kMinHeight) + ".." +
              std::to_string(DesktopSettings::kMaxSide) + "x" +
              std::to_string(DesktopSettings::kMaxSide) + "; using " + std::to_string(s.width) +
              "x" + std::to_string(s.height);
  }
  return s;
}

bool saveSettings(const fs::path& file, const DesktopSettings& s, std::string& error) {
  if (s.keepFile) {
    error = "not saving the settings over " + file.string() + ", which did not load";
    return false;
  }
  std::error_code ec;
  // An error here is not checked, because opening the file below then fails and is reported.
  fs::create_directories(file.parent_path(), ec);
  json j = json::object();
  // Written first, so a member of the table would win over an unknown one of the same name. The
  // false turns text that does not parse into a discarded value instead of an exception.
  for (const auto& [name, text] : s.unknown) j[name] = json::parse(text, nullptr, false);
  for (const Member& m : members()) m.write(s, j[m.name]);
  // The text goes to a neighbouring file that then replaces the real one, so a failed write leaves
  // the old settings whole. The inner block closes the stream before the rename.
  fs::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    // Without the flush, a full disk might show only when the stream closes, where the error would
    // go unseen.
    if (!(out << j.dump(2) << '\n') || !out.flush()) {
      error = "cannot write " + tmp.string();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

namespace {

constexpr std::string_view kKeyPrefix = "key.";

const Member* memberNamed(std::string_view name) {
  auto m = std::find_if(members().begin(), members().end(),
                        [&](const Member& x) { return name == x.name; });
  return m == members().end() ? nullptr : &*m;
}

}  // namespace

void publishSettings(const DesktopSettings& s, engine::HostSettings& host) {
  for (const Member& m : members()) {
    json v;
    m.write(s, v);
    // is_number is true for integers too, so the integer test must come first or the width would
    // be published as a float.
    if (v.is_boolean()) {
      host.load(m.name, v.get<bool>());
    } else if (v.is_number_integer()) {
      host.load(m.name, v.get<int>());
    } else if (v.is_number()) {
      host.load(m.name, v.get<float>());
    } else if (v.is_string()) {
      host.load(m.name, v.get<std::string>());
    }
  }
  // Axes and buttons are JSON objects, which the loop above passes over. They go out flat, one key
  // per entry: an axis "Horizontal" with A and D gives "key.Horizontal-" = "A" and
  // "key.Horizontal+" = "D".
  const std::string prefix(kKeyPrefix);
  for (const auto& [button, key] : s.buttons) host.load(prefix + button, key);
  for (const auto& [axis, keys] : s.axes) {
    host.load(prefix + axis + "-", keys.first);
    host.load(prefix + axis + "+", keys.second);
  }
}

bool absorbSetting(const engine::HostSettings& host, const std::string& name, DesktopSettings& s,
                   std::string& error) {
  if (name.starts_with(kKeyPrefix)) {
    std::string action = name.substr(kKeyPrefix.size());
    std::string key = host.getString(name);
    // Checked before anything is stored, since a single unknown key would make applyKeyBindings
    // refuse the whole set.
    if (!engine::keyFromName(key)) {
      error = name + ": this game knows no key \"" + key + "\"";
      return false;
    }
    // The last character picks the end of the axis: "Horizontal-" changes the first key of
    // "Horizontal". Only axes and buttons already in s can be changed; none is added.
    const bool axisEnd = !action.empty() && (action.back() == '-' || action.back() == '+');
    if (axisEnd) {
      auto axis = s.axes.find(action.substr(0, action.size() - 1));
      if (axis == s.axes.end()) {
        error = name + ": no such axis";
        return false;
      }
      (action.back() == '-' ? axis->second.first : axis->second.second) = key;
      return true;
    }
    auto button = s.buttons.find(action);
    if (button == s.buttons.end()) {
      error = name + ": no such button";
      return false;
    }
    button->second = key;
    return true;
  }
  const Member* m = memberNamed(name);
  json v;
  // The current value, written as JSON, tells which type to ask the host for and serves as the
  // fallback. Axes and buttons are not plain values, so their bare names are refused below.
  if (m) m->write(s, v);
  if (!m || !(v.is_boolean() || v.is_number() || v.is_string())) {
    error = name + ": not a setting";
    return false;
  }
  json given;
  if (v.is_boolean()) {
    given = host.getBool(name, v.get<bool>());
  } else if (v.is_number_integer()) {
    given = host.getInt(name, v.get<int>());
  } else if (v.is_number()) {
    given = host.getFloat(name, v.get<float>());
  } else {
    given = host.getString(name, v.get<std::string>());
  }
  // The reader may throw, so it works on a copy and s changes only once everything has passed.
  DesktopSettings copy = s;
  try {
    m->read(given, copy);
  } catch (const std::exception& e) {
    error = name + ": " + e.what();
    return false;
  }
  // Sides are capped without a warning here, unlike on loading: a width of -5 is read as -1 and
  // becomes kMinWidth.
  capSide(copy.width, DesktopSettings::kMinWidth);
  capSide(copy.height, DesktopSettings::kMinHeight);
  s = std::move(copy);
  return true;
}

bool applyKeyBindings(const DesktopSettings& s, engine::TouchJoystickKit& kit,
                      std::string& warning) {
  // Every key is checked before the old bindings are cleared, so one bad name leaves the player
  // with working keys. The binding loops further down rely on this when they dereference
  // keyFromName unchecked.
  for (const auto& [axis, keys] : s.axes) {
    for (const std::string& k : {keys.first, keys.second}) {
      if (!engine::keyFromName(k)) {
        warning = "the settings name a key this game does not know (\"" + k + "\" for " + axis +
                  "); the keys stay as they were";
        return false;
      }
    }
  }
  for (const auto& [button, key] : s.buttons) {
    if (!engine::keyFromName(key)) {
      warning = "the settings name a key this game does not know (\"" + key + "\" for " + button +
                "); the keys stay as they were";
      return false;
    }
  }
  kit.clearKeyBindings();
  for (const auto& [axis, keys] : s.axes)
    kit.bindAxisKeys(axis, *engine::keyFromName(keys.first), *engine::keyFromName(keys.second));
  // The arrows, like E for the attack below, are bound whatever keys the settings name.
  kit.bindAxisKeys("Horizontal", engine::Key::Left, engine::Key::Right);
  kit.bindAxisKeys("Vertical", engine::Key::Down, engine::Key::Up);
  for (const auto& [button, key] : s.buttons) {
    // The grenade and the look toggle are the host's to act on, not the kit's buttons.
    if (button != "Grenade" && button != "Look")
      kit.bindButtonKey(button, *engine::keyFromName(key));
  }
  kit.bindButtonKey("Attack", engine::Key::E);
  return true;
}

}  // namespace savanna::desktop
