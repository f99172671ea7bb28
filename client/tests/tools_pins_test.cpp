#include <gtest/gtest.h>

#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/pins.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::tools {
namespace {

// A sound card that cannot record.
struct AudioWithoutRecording final : AudioDevices {
  base::Result<void> start_recording() override { return base::err("no input"); }
  bool recording() const override { return false; }
  base::Result<void> play(const std::vector<uint8_t>&, const std::string&) override { return base::ok(); }
};

// An Audio click whose recording cannot start places no pin and leaves no message.
TEST(Pins, AnAudioClickThatCannotRecordChangesNothingAndSaysNothing) {
  platform::crdt::Doc doc;
  sidecar::SidecarState state;
  AudioWithoutRecording devices;
  PinTarget target{doc, state, "ana", {}, &devices};
  PinState pins;
  PageToolInput in;
  in.page_rect = {0, 0, 1000, 1000};
  in.response.clicked = true;
  in.response.interact_pos = Vec2{500, 500};
  page_pins(ToolType::Audio, in, true, pins, target);
  EXPECT_FALSE(pins.audio_pin);
  EXPECT_FALSE(pins.notice);
}

}  // namespace
}  // namespace client::tools
