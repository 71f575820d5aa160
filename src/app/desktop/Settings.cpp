#include "app/desktop/Settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include "app/DataDir.h"

namespace savanna::desktop {

namespace fs = std::filesystem;

std::optional<fs::path> settingsFile() {
  auto dir = app::userDir("XDG_CONFIG_HOME", ".config");
  if (!dir) return std::nullopt;
  return *dir / "settings.json";
}

DesktopSettings loadSettings(const fs::path& file, std::string& warning) {
  DesktopSettings s;
  std::ifstream in(file);
  if (!in) return s;
  try {
    nlohmann::json j = nlohmann::json::parse(in);
    DesktopSettings d;
    d.width = j.value("width", d.width);
    d.height = j.value("height", d.height);
    d.fullscreen = j.value("fullscreen", d.fullscreen);
    d.volume = j.value("volume", d.volume);
    d.quality = j.value("quality", d.quality);
    if (j.contains("axes"))
      for (auto& [name, keys] : j["axes"].items())
        d.axes[name] = {keys.at(0).get<std::string>(), keys.at(1).get<std::string>()};
    if (j.contains("buttons"))
      for (auto& [name, key] : j["buttons"].items()) d.buttons[name] = key.get<std::string>();
    if (d.width < 320 || d.height < 240 || d.volume < 0 || d.volume > 1)
      throw std::runtime_error("width/height below 320x240 or volume outside 0..1");
    s = d;
  } catch (const std::exception& e) {
    warning = file.string() + ": " + e.what() + " (using the default settings)";
  }
  return s;
}

bool saveSettings(const fs::path& file, const DesktopSettings& s, std::string& error) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  nlohmann::json j = {
      {"width", s.width}, {"height", s.height}, {"fullscreen", s.fullscreen}, {"volume", s.volume}};
  if (!s.quality.empty()) j["quality"] = s.quality;
  for (const auto& [name, keys] : s.axes) j["axes"][name] = {keys.first, keys.second};
  for (const auto& [name, key] : s.buttons) j["buttons"][name] = key;
  fs::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp);
    if (!(out << j.dump(2) << '\n')) {
      error = "cannot write " + tmp.string();
      return false;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace savanna::desktop
