// The running application the instrument tools' application tests drive, with what they read
// and set of it (app_instrument_marks_support.hpp).
#pragma once

#include <gtest/gtest.h>

#include "client/tests/app_blank_score_base.hpp"
#include "client/tests/app_instrument_marks_support.hpp"

namespace client::app::instrument_testing {

namespace sh = platform::shell;

// The blank score's application, the tool in hand taken up through the support functions.
class InstrumentApp : public frame_testing::BlankScoreBase {
 protected:
  // The instrument tools' cases place their marks on pages at 100%.
  InstrumentApp(sh::Harness& harness, std::size_t pages) : BlankScoreBase(harness, pages) { remembered_zoom = 1.0f; }

  // Takes up `tool` and runs the frames until the application is idle.
  void pick(tools::ToolType tool) {
    set_current_tool(*app, tool);
    h.run_frames_until_idle(*app, 4);
  }
};

}  // namespace client::app::instrument_testing
