#include "app/desktop/Settings.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "app/DataDir.h"

namespace savanna::desktop {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A settings file is a few hundred bytes; anything past this is not one.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

// A window side as written; a whole number of any size, brought within int.
int side(const json& v) {
  if (!v.is_number_integer()) throw std::runtime_error("expected a whole number");
  if (v.is_number_unsigned())
    return static_cast<int>(std::min<uint64_t>(v.get<uint64_t>(), DesktopSettings::kMaxSide + 1));
  return static_cast<int>(std::clamp<int64_t>(v.get<int64_t>(), -1, DesktopSettings::kMaxSide + 1));
}

// One member of the file: how it reads into the settings and how it is written.
// A new setting is one more row.
struct Member {
  const char* name;
  std::function<void(const json&, DesktopSettings&)> read;
  std::function<void(const DesktopSettings&, json&)> write;
};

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
  if (status.type() == fs::file_type::not_found) return s;
  try {
    // A FIFO or a device would block the start or never end.
    if (status.type() != fs::file_type::regular) throw std::runtime_error("not a regular file");
    if (fs::file_size(file, ec) > kMaxFileSize) throw std::runtime_error("larger than 1 MiB");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    json j = json::parse(in);
    if (!j.is_object()) throw std::runtime_error("expected a JSON object");
    DesktopSettings d;
    for (const auto& [name, value] : j.items()) {
      auto m = std::find_if(members().begin(), members().end(),
                            [&](const Member& x) { return name == x.name; });
      if (m == members().end()) {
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
  fs::create_directories(file.parent_path(), ec);
  json j = json::object();
  for (const auto& [name, text] : s.unknown) j[name] = json::parse(text, nullptr, false);
  for (const Member& m : members()) m.write(s, j[m.name]);
  fs::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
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

}  // namespace savanna::desktop
