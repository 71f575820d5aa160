// Folders and files only their owner may read, whatever the umask: the data
// folder, its parents when the game makes them, and the caches beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace engine {

// Creates each missing folder of `dir` with mode 0700. Folders that already
// exist keep their mode. False with `error` naming the folder when one cannot
// be made.
bool makePrivateDirectories(const std::filesystem::path& dir, std::string& error);

// Replaces `file` with `bytes` through a mode-0600 "<file>.part" renamed over
// it, so a reader never sees half a file. False with `error` on failure (the
// part file is removed).
bool writePrivateFile(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                      std::string& error);

}  // namespace engine
