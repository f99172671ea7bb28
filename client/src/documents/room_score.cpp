// What a room's document brings to the board: its score loaded when it arrives.
#include "client/src/documents/documents.hpp"

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/pdf/loader.hpp"

#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/canvas/viewport.hpp"

namespace client::documents {

namespace {

constexpr float kLetterPageWidth = 612.0f;

}  // namespace

void adopt_room_score(const Deps& d, const std::vector<std::uint8_t>& pdf) {
  const auto* r = model::room_of(*d.mode);
  if (!r || pdf.empty()) return;
  canvas::DocumentState& doc = *d.document;
  board::BoardState& board = *d.board;
  // The score open already, the host's own file among them, is not loaded again; another score
  // the room holds replaces it.
  if (doc.pdf_bytes && *doc.pdf_bytes == pdf) return;
  // The first score of the room is fitted: its first page takes most of the screen's width (a
  // letter page's width stands in while no page size is known).
  if (!doc.pdf_bytes && !doc.path && ImGui::GetCurrentContext()) {
    const auto size = canvas::reported_size(board.pages.sizes, 0);
    const float width = size ? canvas::displayed_page_width(*size, board.crop) : kLetterPageWidth;
    if (const auto zoom = canvas::room_state_zoom(ImGui::GetIO().DisplaySize.x, width)) doc.zoom_factor = *zoom;
  }
  // The application's page load: the marks, their undo history and the page in view stay the
  // room's.
  d->load_pdf(base::SharedBytes(pdf));
}

}  // namespace client::documents
