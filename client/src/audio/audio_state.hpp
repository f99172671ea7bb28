#pragma once
// The audio share of the application object: the live metronome and what it asks of the
// application. Both are made on the first frame that needs them, once the settings are read.
#include <memory>

#include "client/src/audio/metronome_driver.hpp"

namespace client::audio {

struct AudioState {
  std::unique_ptr<MetronomeHost> host;
  std::unique_ptr<MetronomeDriver> metronome;
};

}  // namespace client::audio
