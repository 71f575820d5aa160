// The content loader on one mutated file at a time, the others as shipped.
// The first byte picks the file; the rest is its text. Every refusal must name
// a content file and a JSON pointer; nothing may escape as an exception.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "scenes/ContentLoader.h"

namespace {

constexpr std::array<const char*, 8> kFiles = {
    "links.json",  "creatures.json",    "characters.json", "missions.json",
    "levels.json", "dailyRewards.json", "banners.json",    "driving.json"};

const std::filesystem::path kDir = SAVANNA_SOURCE_CONTENT_DIR;

const std::map<std::string, std::string>& shipped() {
  static const std::map<std::string, std::string> texts = [] {
    std::map<std::string, std::string> t;
    for (const char* f : kFiles) {
      std::ifstream in(kDir / f, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      t[f] = s.str();
    }
    return t;
  }();
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string leaf = kFiles[data[0] % kFiles.size()];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  auto content = savanna::content::parseContent(
      kDir,
      [&](std::string_view name) -> std::optional<std::string> {
        if (name == leaf) return text;
        return shipped().at(std::string(name));
      },
      error);
  if (content) return 0;
  bool named = false;
  for (const char* f : kFiles) {
    const std::string prefix = (kDir / f).string() + ": /";
    named = named || error.rfind(prefix, 0) == 0;
  }
  if (!named) {
    std::fprintf(stderr, "a content error without file and pointer: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
