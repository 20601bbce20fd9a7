#include "platform/layer/limits.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {
namespace {

// Kilobytes of address space the process has mapped (VmSize), or -1. Read with
// stdio, not streams, which would bring their whole library into the page.
long MappedKb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  long kb = -1;
  char line[256];
  while (kb < 0 && std::fgets(line, sizeof line, status) != nullptr)
    if (std::string_view(line).starts_with("VmSize:")) kb = std::atol(line + 7);
  std::fclose(status);
  return kb;
}

// Descriptors open now; the limit itself when not one more can be opened to
// count them; -1 when they cannot be counted. Counting takes one itself.
long OpenFiles(long limit) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return errno == EMFILE ? limit : -1;
  long n = 0;
  while (readdir(dir) != nullptr) ++n;
  closedir(dir);
  return n - 3;  // ".", ".." and the directory's own
}

}  // namespace

std::string LimitsInReach() {
  std::string out;
  char text[160];
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const long mapped = MappedKb();
    std::snprintf(text, sizeof text, "the memory limit (ulimit -v) is %lu KB",
                  static_cast<unsigned long>(limit.rlim_cur / 1024));
    out += text;
    if (mapped >= 0) {
      std::snprintf(text, sizeof text, ", %ld KB of it mapped", mapped);
      out += text;
    }
  }
  // Too few to open one more library and the display's connection.
  constexpr long kFilesToSpare = 3;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const long open = OpenFiles(static_cast<long>(limit.rlim_cur));
    if (open >= 0 && open + kFilesToSpare >= static_cast<long>(limit.rlim_cur)) {
      std::snprintf(text, sizeof text, "%sthe open-files limit (ulimit -n) is %lu",
                    out.empty() ? "" : "; ", static_cast<unsigned long>(limit.rlim_cur));
      out += text;
      std::snprintf(text, sizeof text, ", %ld open", open);
      out += text;
    }
  }
  return out;
}

}  // namespace platform
