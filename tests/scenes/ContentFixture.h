// The shipped content folder, and scratch copies of it that a test may break.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "scenes/ContentLoader.h"

namespace scenestest {

inline std::filesystem::path shippedContentDir() {
  return std::filesystem::path(SAVANNA_SOURCE_DIR) / "content";
}

// The shipped content, loaded once for the whole test binary.
inline const savanna::content::Content& shippedContent() {
  static const savanna::content::Content content = [] {
    std::string error;
    auto c = savanna::content::loadContent(shippedContentDir(), error);
    if (!c) {
      ADD_FAILURE() << error;
      return savanna::content::Content{};
    }
    return *c;
  }();
  return content;
}

// A copy of the shipped content in a fresh temporary folder, removed afterwards.
class ContentCopy {
 public:
  ContentCopy() {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("savanna-content-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (const auto& entry : std::filesystem::directory_iterator(shippedContentDir())) {
      std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename());
    }
  }
  ~ContentCopy() { std::filesystem::remove_all(dir_); }
  ContentCopy(const ContentCopy&) = delete;
  ContentCopy& operator=(const ContentCopy&) = delete;

  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }

  [[nodiscard]] nlohmann::json read(const std::string& file) const {
    std::ifstream in(dir_ / file);
    return nlohmann::json::parse(in);
  }
  void write(const std::string& file, const nlohmann::json& value) const {
    std::ofstream(dir_ / file) << value.dump(2);
  }
  void writeText(const std::string& file, const std::string& text) const {
    std::ofstream(dir_ / file) << text;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace scenestest
