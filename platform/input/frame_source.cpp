/*
 * Keeps the frame's input source in the layer state and brings the devices' own input up to date
 * on request.
 */
#include "platform/input/frame_source.h"

#include <utility>

#include "platform/layer/layer_state.h"

namespace platform {

void InstallFrameInputSource(std::shared_ptr<FrameInputSource> source) {
  Layer().frameSource = std::move(source);
}

// The pointer is borrowed: installing another source can end it.
FrameInputSource* AnsweringSource() {
  FrameInputSource* source = Layer().frameSource.get();
  return source && source->Answering() ? source : nullptr;
}

InputState& PumpedInput() {
  LayerState& l = Layer();
  CurrentBackend().PumpEvents(l.input);
  return l.input;
}

}  // namespace platform
