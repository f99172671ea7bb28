// The score library's card on the start page: the hub over the library that is open, with the
// rooms found online and the start page's recent rooms in its Recent face.
#include "client/src/library_window/library_window_parts.hpp"

#include <imgui.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "client/src/frame/commands.hpp"
#include "client/src/library_window/library_window_inputs.hpp"
#include "client/src/library_window/library_window.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/library_window/library_window_view.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/library/thumbnails.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/controls.hpp"
#include "shared/src/library/identity.hpp"

namespace client::library_window {

namespace da = document_actions;
namespace act = document_actions::action;
namespace lib = shared::library;

namespace {

// A room's info the server would not store: the room inspector's saved copy goes back to the info
// the room still has (so Save lights again) and the reason shows as a notice.
void take_room_info_refusal(LibraryWindowState& w, Commands& out, auth::AuthController& c) {
  if (!c.room_info_refused) return;
  auto [code, sentence] = std::move(*c.room_info_refused);
  c.room_info_refused.reset();
  if (w.runtime.ui.room_inspector && w.runtime.ui.room_inspector->code == code)
    for (const api::RoomCard& card : c.room_library.cards)
      if (card.room_code == code) w.runtime.ui.room_inspector->base = card.info;
  toast(out, std::move(sentence));
}

}  // namespace

void draw_hub(LibraryWindowState& w, const LibraryInputs& in, Commands& out, platform::shell::Frame& f) {
  if (!w.runtime.manager) return;
  w.hub_drawn = true;
  if (w.scroll_to_card) {
    ImGui::SetScrollY(ImGui::GetCursorPosY() - ImGui::GetStyle().WindowPadding.y);
    w.scroll_to_card = false;
    f.request_repaint();
  }
  RoomsOnline online;
  // The account's set of live rooms is made afresh from the room statuses: every room someone is
  // in (without an account, a set of this frame's own).
  std::set<std::string> unsigned_live;
  std::set<std::string>* live = &unsigned_live;
  if (auth::AuthController* c = in.controller) {
    online.library = &c->room_library;
    online.signed_in = in.signed_in;
    take_room_info_refusal(w, out, *c);
    live = &c->room_library.live_codes;
    live->clear();
  }
  if (in.presence)
    for (const auto& [code, names] : *in.presence)
      if (!names.empty()) live->insert(code);
  online.live = live;
  online.thumbnails = w.runtime.thumbnails.get();
  // The start page's recent rooms, in the Recent face's band, while signed in; their answers are
  // the start page's.
  std::optional<start_page::DashboardAction> room_action;
  if (in.identity_email && in.start_layout && in.history_items && in.presence) {
    online.recent_rooms = [&] {
      start_page::RoomsListView v;
      v.history_items = in.history_items;
      v.presence = in.presence;
      if (online.library) v.server_rooms = &online.library->cards;
      v.now = lib::unix_now();
      const lib::UserLibraryManifest& m = w.runtime.manager->manifest();
      v.score_page = [&](const api::RoomCard& c) -> std::optional<library::Thumbnail> {
        if (!w.runtime.thumbnails || !c.info.score_sha256 || c.info.score_sha256->empty()) return std::nullopt;
        for (const auto& s : m.scores)
          if (s.sha256_hash == *c.info.score_sha256) return w.runtime.thumbnails->thumbnail_at(s, 720);
        return std::nullopt;
      };
      start_page::take_answer(room_action, start_page::render_rooms_list(v, *in.start_layout));
    };
  }
  // The hub is one of the page's cards, in the theme's card: it grows with what it shows and the
  // page scrolls it.
  std::optional<da::LibraryAction> action;
  const theme::Response card = theme::card("score_library_hub", [&] {
    assign_answer(action,
                  render_library(w.runtime.manager->manifest(), w.runtime.ui, w.runtime.manager->in_flight(), w.layout, online));
  }).response;
  w.layout.window = card.rect;
  if (room_action || action) f.request_repaint();
  // A live room's dot on the Rooms face pulses.
  if (w.runtime.ui.view == library::HubView::Rooms && !live->empty() && online.signed_in)
    f.request_repaint_after(std::chrono::milliseconds(80));
  start_page::assign_answer(w.hub_room_action, std::move(room_action));
  assign_answer(w.hub_action, std::move(action));
}

void ask_for_rooms_once(LibraryWindowState& w, const LibraryInputs& in, Commands&) {
  const auth::AuthController* c = in.controller;
  if (!in.signed_in || !c) return;
  const std::optional<std::string>& me = in.identity_email;
  if (me && w.rooms_asked_for != *me && c->room_library.cards.empty() && !c->room_library.loading) {
    w.rooms_asked_for = *me;
    std::optional<da::LibraryAction> search;
    da::set_action(search, act::SearchRooms{std::string()});
    in->apply_library_action(*search);
  }
}

}  // namespace client::library_window
