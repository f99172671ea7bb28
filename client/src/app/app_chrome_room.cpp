// The chrome's part of a room: the roster's changes that raise the participant toast, and the
// banner shown while the room's connection is down.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"

#include "client/src/app/app.hpp"
#include "client/src/chrome/app_chrome_parts.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/style.hpp"

namespace client::chrome {

bool room_participants(app::PdfViewerApp& app, const std::vector<std::string>& names, double now) {
  if (!app.chrome) return false;
  ChromeState& s = *app.chrome;
  const auto* room = std::get_if<app::mode::Room>(&app.mode);
  if (!room) return false;
  namespace rr = shared::room_roster;
  const rr::RosterChange change = s.roster.apply(names);
  // The user's own name is compared as the roster keeps names: trimmed, in lower case.
  rr::RosterTracker me;
  me.apply({app.local_participant_name()});
  const auto is_local = [&](std::string_view name) {
    rr::RosterTracker other;
    other.apply({std::string(name)});
    return !me.members.empty() && other.members == me.members;
  };
  const auto notice = rr::ParticipantNotice::from_change(change, is_local, rr::room_label(room->name, room->code));
  if (!notice) return false;
  s.participant = ParticipantToast{notice->text, notice->detail, now};
  s.room_pulse_start = now;
  theme::request_repaint();
  return true;
}

void draw_disconnected_banner(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f) {
  const auto& link = *app.room->link;
  if (disconnected_banner_shown(true, link.net.has_value(), link.net && link.net->connected->load())) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    show_disconnected_banner(s.registry, {size.x, size.y});
    f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(kDisconnectedRecheck * 1000)));
  }
}

}  // namespace client::chrome
