#pragma once
// A real antipodes-relay for a test: started on a free loopback port, its log
// kept in a file the test can wait on, stopped by signal.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class RelayProcess {
 public:
  explicit RelayProcess(std::vector<std::string> extra = {}) {
    char path[] = "/tmp/antipodes-relay-test-XXXXXX";
    const int fd = mkstemp(path);
    logPath_ = path;
    std::vector<std::string> args = {ANTIPODES_RELAY_BINARY, "--listen", "127.0.0.1:0"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fd, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fd);
    const std::string line = WaitFor("listening on 127.0.0.1:");
    if (!line.empty()) port = std::stoi(line.substr(line.rfind(':') + 1));
  }
  ~RelayProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::remove(logPath_.c_str());
  }
  std::string Log() const {
    std::ifstream in(logPath_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The first log line holding `text`, waited for up to 10 s; empty if none came.
  std::string WaitFor(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::istringstream lines(Log());
      for (std::string line; std::getline(lines, line);)
        if (line.find(text) != std::string::npos) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }
  void Signal(int sig) { kill(pid_, sig); }
  // The exit status once it has ended, waited for up to 10 s; -1 if it has not.
  int Exit() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/relay"; }

  int port = 0;

 private:
  pid_t pid_ = -1;
  std::string logPath_;
};
