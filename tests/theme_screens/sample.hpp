#pragma once
// A screen holding every themed widget, drawn by the screenshot program and the frame benchmark.
#include <string>

#include "client/src/markdown/render.hpp"
#include "client/src/theme/app_theme.hpp"

namespace client::theme {

struct SampleState {
  std::string search = "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645";  // Hebrew and Arabic
  std::string name = "Ada Lovelace";
  std::string notes = "Bar 12: watch the shift \U0001F3BB \U0001D11E";
  std::string library_search;
  std::string comment = "**Breathe** before the [coda](https://example.com)\n- bow lighter";
  bool flag_a = true, flag_b = false;
  bool chip_on = true;
  int sort = 1;
  std::optional<uint8_t> rating = 3;
  Color32 colour{148, 85, 23, 255};
  markdown::CommentSignDraft sign{2500, 2, true};
  bool private_note = false;
  bool open_dropdown = true;  // shows the rating list open
};

// Draws the whole screen into the current frame (a full-window layout of its own).
void sample_screen(SampleState& s);

}  // namespace client::theme
