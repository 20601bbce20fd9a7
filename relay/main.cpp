// antipodes-relay: pairs the two seats of each room and passes their messages
// between them. The front proxy, the unit file and the port: docs/deploy.md.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "relay/command_line.h"
#include "relay/server/server.h"

namespace {

// One line a event on standard error; under systemd the journal stamps it, else
// it carries the UTC time itself.
class StderrLog final : public relay::EventLog {
 public:
  StderrLog() : stamped_(std::getenv("JOURNAL_STREAM") == nullptr) {}
  void Line(const std::string& line) override {
    if (stamped_) {
      char when[32];
      const std::time_t now = std::time(nullptr);
      std::tm tm{};
      gmtime_r(&now, &tm);
      std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ ", &tm);
      std::fputs(when, stderr);
    }
    std::fprintf(stderr, "antipodes-relay: %s\n", line.c_str());
    std::fflush(stderr);
  }

 private:
  bool stamped_;
};

// Each connection is a file descriptor: ask for as many as the system allows.
void RaiseFileLimit(StderrLog& log, size_t wanted) {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return;
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
  if (r.rlim_cur != RLIM_INFINITY && r.rlim_cur < wanted + 64)
    log.Line("warning: " + std::to_string(r.rlim_cur) + " file descriptors for " +
             std::to_string(wanted) + " connections; raise LimitNOFILE");
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto line = relay::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::fprintf(stderr, "antipodes-relay: %s\n%s", error.c_str(), relay::kUsage);
    return 2;
  }
  if (line->help) {
    std::fputs(relay::kUsage, stdout);
    return 0;
  }
  StderrLog log;
  RaiseFileLimit(log, line->server.limits.maxConnections);
  return relay::RunServer(line->server, log);
}
