// A program run as a child process with its input and output on pipes, which
// the tests can kill, limit or run as another user.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace savanna::app::test {

// One program run with its input and output on pipes.
class Child {
 public:
  // `runAs` >= 0: the child drops to that user and group id before it starts.
  explicit Child(const std::vector<std::string>& args, int runAs = -1) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      // A write past the file-size limit then fails with EFBIG instead of killing.
      ::signal(SIGXFSZ, SIG_IGN);
      if (runAs >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(runAs)) != 0 ||
                         ::setuid(uid_t(runAs)) != 0)) {
        ::_exit(126);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = ::fdopen(in[1], "w");
    from_ = ::fdopen(out[0], "r");
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    closeInput();
    if (from_) std::fclose(from_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  [[nodiscard]] pid_t pid() const { return pid_; }
  void post(const std::string& line) {
    if (!to_) return;
    std::fprintf(to_, "%s\n", line.c_str());
    std::fflush(to_);
  }
  nlohmann::json send(const std::string& line) {
    post(line);
    std::string answer = readLine();
    if (answer.empty()) return nullptr;
    return nlohmann::json::parse(answer, nullptr, false);
  }
  // The next line the child printed, without its newline ("" at the end).
  std::string readLine() {
    std::string line;
    int c;
    while (from_ && (c = std::fgetc(from_)) != EOF && c != '\n') line.push_back(char(c));
    return line;
  }
  void closeInput() {
    if (to_) std::fclose(to_);
    to_ = nullptr;
  }
  // The wait status.
  int wait() {
    if (pid_ <= 0) return status_;
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  int status_ = -1;
};

}  // namespace savanna::app::test
