// The engine's log: debug lines from scripts, warnings and errors from the engine.
//
// Debug lines obey a process-wide switch (the game turns it off on its first
// frame); warnings and errors are always emitted, because a person can act on
// them. A Capture collects every line while it lives, for tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  // A script's debug line; dropped while debug output is switched off.
  static void debug(std::string_view text);
  // Something went wrong but the program carries on as documented.
  static void warning(std::string_view text);
  // Something was asked that cannot be done (unknown scene, unknown resource...).
  static void error(std::string_view text);

  // Process-wide switch for debug lines (on at start).
  static void setDebugEnabled(bool on);
  [[nodiscard]] static bool debugEnabled();

  // Where lines go besides captures: stderr by default. Pass nullptr to restore.
  using Sink = std::function<void(const LogLine&)>;
  static void setSink(Sink sink);
  // Extra observer called for every emitted line (the engine feeds its event record with it).
  static void setObserver(Sink observer);

  // Collects the lines emitted while it lives; nests. Lines still reach the sink
  // unless `silence` is set.
  class Capture {
   public:
    explicit Capture(bool silence = true);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    [[nodiscard]] const std::vector<LogLine>& lines() const { return lines_; }
    // True when some captured line contains `needle`.
    [[nodiscard]] bool contains(std::string_view needle) const;
    void clear() { lines_.clear(); }

   private:
    friend class Log;
    std::vector<LogLine> lines_;
    bool silence_;
    Capture* previous_;
  };

 private:
  static void emit(LogLevel level, std::string_view text);
};

}  // namespace engine
