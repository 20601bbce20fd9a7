/*
 * Builds the layer's one state on first call and shares it.
 */
#include "platform/layer/layer_state.h"

namespace platform {

LayerState& Layer() {
  static LayerState state;
  return state;
}

}  // namespace platform
