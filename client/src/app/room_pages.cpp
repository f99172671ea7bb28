// What a room's document brings to the application: its score loaded when it arrives, the user's
// private comments on it restored, and the comments' dwell signs as the pages turn.
#include "client/src/app/rooms.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/audio/alert_player.hpp"
#include "client/src/pdf/loader.hpp"

#include "client/src/app/app.hpp"
#include "client/src/app/audio_step.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app::rooms {

namespace {

const mode::Room* in_room(const PdfViewerApp& app) { return std::get_if<mode::Room>(&app.mode); }

}  // namespace

void room_document_arrived(PdfViewerApp& app) {
  const auto* r = in_room(app);
  if (!r || app.rooms->private_restored_for == r->code) return;
  app.rooms->private_restored_for = r->code;
  cm::PrivateComments& store = app.rooms->private_comments[r->code];
  if (auto cached = app.rooms->room_comments_cache.find(r->code); cached != app.rooms->room_comments_cache.end()) {
    cm::PrivateComments back = cm::private_from_cache(cached->second, *app.annotations->doc, comment_viewer(app));
    for (auto& [id, c] : back.comments) store.comments.try_emplace(id, std::move(c));
  }
  cm::mirror_private(store, *app.board->tools->written);
  cache_current_room_comments(app);
}

void adopt_room_score(PdfViewerApp& app, const std::vector<std::uint8_t>& pdf) {
  const auto* r = in_room(app);
  if (!r || pdf.empty()) return;
  // The score a room was hosted from is open already (a host coming back through a join has none).
  if (r->hosted && app.document->path) return;
  if (app.document->pdf_bytes && *app.document->pdf_bytes == pdf) return;
  app.document->pdf_bytes = pdf;
  canvas::reset_page_load(app.board->pages, *app.board->textures);
  platform::shell::RepaintHandle wake = app.repaint;
  canvas::start_page_load(
      app.board->pages, pdf,
      [wake] {
        if (wake) wake.request_repaint();
      },
      canvas::page_render_scale(app.document->zoom_factor, app.board->pages.pixels_per_point), pdf::LoadKind::Document,
      std::nullopt);
}

void dwell_signs(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  RoomsState& r = *app.rooms;
  namespace cs = ::shared::comment_sign;
  if (app.board->pages.page_count() == 0) {
    r.dwell = {};
    r.dwell_document.reset();
    return;
  }
  // A new document starts the watch again on its page.
  if (r.dwell_document != app.documents->generation) {
    r.dwell = {};
    r.dwell_document = app.documents->generation;
  }
  const auto page = static_cast<std::uint32_t>(app.board->canvas.current_page);
  if (r.dwell.at && r.dwell.at->first == page) return;
  const auto now_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(f.now().time_since_epoch()).count());
  std::vector<cs::TrapComment> leaving;
  if (r.dwell.at)
    for (const auto& shown : shown_comments(app))
      if (shown.sign && shown.comment.page_index == r.dwell.at->first)
        leaving.push_back({shown.comment.id, shown.comment.author, *shown.sign});
  const bool suppress = r.presenter.follow.following || r.dwell_own_jump;
  r.dwell_own_jump = false;
  const auto broken = r.dwell.turn(page, now_ms, suppress, comment_viewer(app).identity(), leaving);
  if (broken.empty()) return;
  for (const auto& v : broken) overlays::note_rush(app, v.comment_id, f.time());
  const cs::SpeedTrapViolation* worst = &broken.front();
  for (const auto& v : broken)
    if (v.remaining_ms >= worst->remaining_ms) worst = &v;
  show_toast(*app.board, worst->message());
  auto alert = ::client::audio::AlertPlayer::play_with(
      audio_takes::backend_of(app), [](std::uint32_t rate) { return cs::generate_rush_alert_pcm(rate, 0.8f); });
  if (alert) r.rush_alert = std::move(*alert);
  f.request_repaint();
}

}  // namespace client::app::rooms
