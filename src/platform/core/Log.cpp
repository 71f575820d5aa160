/*
 * Carries a log line from the public calls through emit to the live captures, then the observer,
 * then the sink, or stderr when no sink is set. Debug lines can be dropped before emit by the
 * switch. All of this state is shared by the whole process.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>

namespace engine {
namespace {
std::atomic<bool> gDebugEnabled{true};
Log::Sink gSink;
Log::Sink gObserver;
// Newest live capture, the head of a list linked through previous_.
Log::Capture* gCapture = nullptr;

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "";
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
  }
  return "";
}
}  // namespace

void Log::debug(std::string_view text) {
  if (gDebugEnabled.load(std::memory_order_relaxed)) emit(LogLevel::Debug, text);
}
void Log::warning(std::string_view text) {
  emit(LogLevel::Warning, text);
}
void Log::error(std::string_view text) {
  emit(LogLevel::Error, text);
}

void Log::setDebugEnabled(bool on) {
  gDebugEnabled.store(on, std::memory_order_relaxed);
}
bool Log::debugEnabled() {
  return gDebugEnabled.load(std::memory_order_relaxed);
}

void Log::setSink(Sink sink) {
  gSink = std::move(sink);
}
void Log::setObserver(Sink observer) {
  gObserver = std::move(observer);
}

void Log::emit(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  bool silenced = false;
  // An outer capture also receives what a nested one collects, and one silencing capture anywhere
  // in the chain keeps the line from the sink.
  for (Capture* c = gCapture; c; c = c->previous_) {
    c->lines_.push_back(line);
    silenced = silenced || c->silence_;
  }
  // Comes before the silence check, so the observer still hears silenced lines.
  if (gObserver) gObserver(line);
  if (silenced) return;
  if (gSink) {
    gSink(line);
  } else {
    std::fprintf(stderr, "%s%s\n", prefix(level), line.text.c_str());
  }
}

Log::Capture::Capture(bool silence) : silence_(silence), previous_(gCapture) {
  gCapture = this;
}
Log::Capture::~Capture() {
  // Puts back the head saved at construction, so captures must end in reverse order of creation.
  gCapture = previous_;
}

bool Log::Capture::contains(std::string_view needle) const {
  for (const auto& l : lines_) {
    if (l.text.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine
