#pragma once
// The Text tool's input over the page: a multi-line field at the clicked point in the tool's
// size and colour, right-aligned for right-to-left text, committed by Enter or by leaving it
// (Shift+Enter breaks the line), dropped by Escape or by a change of tool.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/src/canvas/overlays/editors.hpp"

namespace client::canvas::overlays {

using theme::Rect;
using theme::Vec2;

struct TextInputState {
  bool open = false;
  std::uint16_t page = 0;
  Vec2 anchor;  // page-normalised, view frame
  std::string buffer;
  std::optional<std::string> editing_id;  // an existing text being edited
  bool focus_request = false;
};

struct TextInputContext {
  std::string_view tool;  // the active tool's name
  std::string author;
  std::array<std::uint8_t, 4> color{0, 0, 0, 255};  // the Text tool's, unmultiplied
  float size = 12;                                   // the Text tool's, page points
  editors::Target target;
  std::function<std::string()> new_id;
  // Rewrites (or, emptied, removes) the text being edited; true when the document changed.
  std::function<bool(const std::string& text)> commit_edit;
  // In the part view, the band this pass runs for: the input shows, once a frame, only in the
  // band that holds its anchor.
  std::optional<Rect> band;
};

struct TextInputResult {
  editors::Outcome outcome = editors::Outcome::Stay;
  std::optional<model::TextData> placed;  // a new text stored (the magic pen is told)
  bool document_changed = false;
};

// Shows the input when it is open on this page (the page's full rectangle on screen and its
// scale), in the current toolkit context.
TextInputResult text_input_overlay(TextInputState& st, std::uint16_t page, const Rect& full_page, float scale,
                                   const TextInputContext& cx);

}  // namespace client::canvas::overlays
