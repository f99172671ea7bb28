// The chrome's part of a room: the roster's changes that raise the participant toast, the pill
// that tells whether the room's markups are still arriving, and the banner shown while the
// room's connection is down.
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"

#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "platform/src/shell/app.hpp"

namespace client::chrome_frame {

bool room_participants(ChromeState& s, const model::mode::Room& room, std::string_view local_name,
                       const std::vector<std::string>& names, double now) {
  namespace rr = shared::room_roster;
  const rr::RosterChange change = s.roster.apply(names);
  // The user's own name is compared by the roster's key (the name as listed may be written
  // otherwise); a blank name is nobody.
  const std::string me = rr::roster_key(local_name);
  const auto is_local = [&](std::string_view name) { return !me.empty() && rr::roster_key(name) == me; };
  const auto notice = rr::ParticipantNotice::from_change(change, is_local, rr::room_label(room.name, room.code));
  if (!notice) return false;
  // The toast is timed on the toolkit's input clock (its fade and rise are read there as it is
  // drawn); the room key's pulse on the frame's.
  s.participant = ParticipantToast{notice->text, notice->detail, ImGui::GetCurrentContext() ? ImGui::GetTime() : now};
  s.room_pulse_start = now;
  theme::request_repaint();
  return true;
}

void forget_room_roster(ChromeState& s) { s.roster.reset(); }

void forget_room_notices(ChromeState& s) {
  s.room_pulse_start.reset();
  s.participant.reset();
}

void draw_markup_loading_pill(ChromeState& s, const std::optional<LoadingPill>& pill, platform::shell::Frame& f) {
  s.loading_pill_drawn.reset();
  const double now = f.time();
  if (!pill || !ImGui::GetCurrentContext()) return;
  constexpr float kLabelSize = 13, kSpinner = 14, kGap = 6;
  ImFont* font = ImGui::GetFont();
  const ImVec2 label = font->CalcTextSizeA(kLabelSize, FLT_MAX, 0, pill->text.c_str());
  const ImVec2 padding{14, 7};
  const float row_h = std::max(label.y, pill->spinner ? kSpinner : 0.0f);
  const float row_w = label.x + (pill->spinner ? kSpinner + kGap : 0.0f);
  const ImVec2 size{row_w + 2 * padding.x, row_h + 2 * padding.y};
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 min{vp->Pos.x + (vp->Size.x - size.x) * 0.5f, vp->Pos.y + 56};
  const ImVec2 max{min.x + size.x, min.y + size.y};
  // A fill of #1E1916 at alpha 240 and a #5A4A38 border, the whole pill at its opacity.
  const auto faded = [&](theme::Color32 c) { return theme::at_opacity(c, pill->opacity); };
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  theme::paint(dl, theme::RectShape{{{min.x, min.y}, {max.x, max.y}},
                                    20,
                                    faded(theme::from_unmultiplied(0x1E, 0x19, 0x16, 240)),
                                    {1, faded(theme::hex(0x5A4A38))}});
  const ImU32 ink = theme::to_toolkit(faded(theme::hex(pill->rgb)));
  float x = min.x + padding.x;
  const float mid = min.y + size.y * 0.5f;
  if (pill->spinner) {
    const float start = static_cast<float>(std::fmod(now * 6.0, 2 * M_PI));
    dl->PathArcTo({x + kSpinner * 0.5f, mid}, kSpinner * 0.5f - 1.5f, start, start + 1.5f * static_cast<float>(M_PI), 16);
    dl->PathStroke(ink, ImDrawFlags_None, 2.0f);
    x += kSpinner + kGap;
  }
  dl->AddText(font, kLabelSize, {x, mid - label.y * 0.5f}, ink, pill->text.c_str());
  s.loading_pill_drawn = pill->text;
  // Every frame while it shows: its spinner turns and its fade runs.
  f.request_repaint();
}

void render_status_banners(const Deps& d, platform::shell::Frame& f) {
  const auto& link = *d.room->link;
  if (disconnected_banner_shown(true, link.net.has_value(), link.net && link.net->connected->load())) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    show_disconnected_banner(ImGui::GetCurrentContext(), {size.x, size.y});
    f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(kDisconnectedRecheck * 1000)));
  }
}

}  // namespace client::chrome_frame
