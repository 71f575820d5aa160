// Writes 8-bit RGBA images as PNG files (screenshots).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace savanna::desktop {

// `rgba` holds width × height pixels, top row first. False with `error` set
// when the file cannot be written.
bool writePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace savanna::desktop
