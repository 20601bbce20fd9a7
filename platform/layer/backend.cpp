/*
 * Keeps the one installed backend, which must be set before CurrentBackend is called, since that
 * aborts without one.
 */
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
// Built at first call, whatever the static initialisation order.
std::shared_ptr<Backend>& Installed() {
  static std::shared_ptr<Backend> backend;
  return backend;
}
}  // namespace

void InstallBackend(std::shared_ptr<Backend> backend) { Installed() = std::move(backend); }

Backend& CurrentBackend() {
  if (!Installed()) {
    std::fputs("antipodes: no platform backend installed\n", stderr);
    std::abort();
  }
  return *Installed();
}

}  // namespace platform
