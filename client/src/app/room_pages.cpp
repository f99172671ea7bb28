// What a room's document brings to the application: its score loaded when it arrives.
#include "client/src/app/rooms.hpp"

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/pdf/loader.hpp"

#include "client/src/app/app.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/app/annotation_document.hpp"

namespace client::app::rooms {

namespace {

constexpr float kLetterPageWidth = 612.0f;

}  // namespace

void adopt_room_score(PdfViewerApp& app, const std::vector<std::uint8_t>& pdf) {
  const auto* r = room_of(app.mode);
  if (!r || pdf.empty()) return;
  // The score a room was hosted from is open already (a host coming back through a join has none).
  if (r->hosted && app.document->path) return;
  if (app.document->pdf_bytes && *app.document->pdf_bytes == pdf) return;
  // The first score of the room is fitted: its first page takes most of the screen's width (a
  // letter page's width stands in while no page size is known).
  if (!app.document->pdf_bytes && !app.document->path && ImGui::GetCurrentContext()) {
    const auto size = canvas::reported_size(app.board->pages.sizes, 0);
    const float width = size ? canvas::displayed_page_width(*size, app.board->crop) : kLetterPageWidth;
    if (const auto zoom = canvas::room_state_zoom(ImGui::GetIO().DisplaySize.x, width)) app.document->zoom_factor = *zoom;
  }
  app.document->pdf_bytes = pdf;
  canvas::reset_page_load(app.board->pages, *app.board->textures);
  platform::shell::RepaintHandle wake = app.repaint;
  canvas::start_page_load(
      app.board->pages, app.document->pdf_bytes,
      [wake] {
        if (wake) wake.request_repaint();
      },
      canvas::page_render_scale(app.document->zoom_factor, app.board->pages.pixels_per_point), pdf::LoadKind::Document,
      std::nullopt);
}

}  // namespace client::app::rooms
