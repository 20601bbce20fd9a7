/*
 * Holds the one installed backend and the one layer state, each built on first use, whatever order
 * other files initialise in.
 */
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/layer_state.h"

namespace platform {
namespace {
std::shared_ptr<Backend>& Installed() {
  static std::shared_ptr<Backend> backend;
  return backend;
}
}  // namespace

LayerState& Layer() {
  static LayerState state;
  return state;
}

void InstallBackend(std::shared_ptr<Backend> backend) { Installed() = std::move(backend); }

Backend& CurrentBackend() {
  // Stops with a message; HasBackend() lets a caller ask first.
  if (!Installed()) {
    std::fputs("antipodes: no platform backend installed\n", stderr);
    std::abort();
  }
  return *Installed();
}

bool HasBackend() { return Installed() != nullptr; }

}  // namespace platform
