#pragma once
// The relay's figures in Prometheus's text format, for GET /metrics.
#include <string>

#include "relay/relay_core.h"

namespace relay {

std::string RenderMetrics(const RelayCore& core);

}  // namespace relay
