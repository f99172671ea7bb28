// A running application over a blank score, for the tests that drive its tools through the frame.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_blank_score_base.hpp"

namespace client::app::frame_testing {

// The blank score's application with what the frame tests read of it: the tool in hand through
// the chrome's state, and the marks stored in the document.
class BlankScoreApp : public BlankScoreBase {
 protected:
  using BlankScoreBase::BlankScoreBase;

  void pick(tools::ToolType tool) {
    app->chrome->current_tool = tool;
    h.run_frames_until_idle(*app, 4);
  }
  sidecar::SidecarState stored() const { return sidecar::from_doc(*app->annotations->doc); }
};

}  // namespace client::app::frame_testing
