// The room-share window's heading and the lines it shows: the kicker and title, the close
// button, and whose room it is and who is signed in.
#include <algorithm>

#include <fmt/format.h>

#include "client/src/bidi/bidi.hpp"
#include "client/src/start_page/room_share_frame.hpp"
#include "client/src/start_page/room_share_heading.hpp"
#include "client/src/theme/icons.hpp"
#include "imgui.h"

namespace client::start_page {

namespace th = ::client::theme;
using namespace share_frame;

RoomShareTitle window_title(const RoomShareView& view) {
  if (!view.live) return {std::nullopt, "Share this score"};
  // A room with a name of its own shows that name as the title and moves "Co-op Session" up into
  // the kicker; otherwise "Co-op Session" is itself the title.
  if (auto name = room_display_name(view.room_code, {view.display_name})) return {std::string("Co-op Session"), *name};
  return {std::nullopt, "Co-op Session"};
}

std::optional<std::string> room_identity(const RoomShareView& view) {
  if (!view.live) return std::nullopt;
  // Each name is trimmed before it is judged, so a user_name of "  " with a local_name of "Ana"
  // gives "Signed in as Ana".
  std::string name = view.user_name ? trim(*view.user_name) : std::string();
  if (name.empty()) name = trim(view.local_name);
  if (name.empty()) return std::nullopt;
  return fmt::format("Signed in as {}", name);
}

std::optional<std::string> room_owner_line(const RoomShareView& view) {
  if (!view.live || !view.owner_name) return std::nullopt;
  const std::string owner = trim(*view.owner_name);
  if (owner.empty()) return std::nullopt;
  return view.is_owner ? fmt::format("Room owner: {} (you)", owner) : fmt::format("Room owner: {}", owner);
}

std::string invite_line(const api::SentInvite& invite) {
  if (invite.status == "accepted") return fmt::format("{} joined", invite.username);
  if (invite.status == "declined") return fmt::format("{} declined", invite.username);
  // Every status other than accepted and declined ends here, pending included.
  return fmt::format("{} \u2014 invited", invite.username);
}

bool render_room_share_heading(const RoomShareView& view, RoomShareHeading* drawn) {
  const auto& t = tok();
  RoomShareHeading scratch;
  RoomShareHeading& out = drawn ? *drawn : scratch;
  out = RoomShareHeading{};
  const RoomShareTitle title = window_title(view);
  out.kicker = title.kicker;
  out.title = title.title;
  const float x0 = ImGui::GetCursorPosX(), y0 = ImGui::GetCursorPosY();
  const float avail = ImGui::GetContentRegionAvail().x;
  // The text column leaves 28 points for the close button and 8 for the gap: 448 available points
  // give a column of 412. The floor of 40 keeps the width positive in a very narrow window.
  const float column = std::max(avail - 28 - 8, 40.0f);
  const th::Family serif = theme::serif_font(22).family;
  // The reshaped title is the one measured and drawn, so the centring fits what is seen; out.title
  // keeps the text as window_title gave it.
  const std::string shown = bidi::bidi_reshape(title.title);
  const float kicker_h = title.kicker ? th::measure_text(*title.kicker, 12).y + ImGui::GetStyle().ItemSpacing.y : 0;
  const float title_h = th::measure_text(shown, 22, serif).y;
  const float column_h = kicker_h + title_h;
  const float row_h = std::max(column_h, 28.0f);
  theme::Response close;
  {
    // The column is centred in the row and the close button stands at its right end, both placed
    // by the window's width: the row needs the column's widest text, 8 points and the button.
    AgainstRightEnd keep;
    const float kicker_w = title.kicker ? text_width(*title.kicker, 12) : 0;
    const float title_w = text_width(shown, 22, serif);
    // For x0 = 16, a kicker of 80 and a title of 120 points this is 16 + 120 + 8 + 28 = 172. The
    // centred positions themselves do not count, as they depend on the present width.
    keep.needs(x0 + std::max(kicker_w, title_w) + 8 + 28);
    ImGui::SetCursorPosY(y0 + (row_h - column_h) / 2);
    if (title.kicker) {
      ImGui::SetCursorPosX(x0 + std::max(0.0f, (column - kicker_w) / 2));
      theme::label(theme::StyledText{*title.kicker, 12, t.accent});
    }
    ImGui::SetCursorPosX(x0 + std::max(0.0f, (column - title_w) / 2));
    theme::label(theme::StyledText{shown, 22, t.text_strong, serif});
    ImGui::SetCursorPos({x0 + avail - 28, y0 + (row_h - 28) / 2});
    close = theme::icon_button_sized(th::icon_close, t.text_muted, 28);
  }
  out.close = close.rect;
  // The close button was placed last and by hand, so the cursor is moved below the whole row; the
  // empty Dummy submits an item there, which makes ImGui count the moved position.
  ImGui::SetCursorPos({x0, y0 + row_h + ImGui::GetStyle().ItemSpacing.y});
  ImGui::Dummy({0, 0});
  if (auto owner = room_owner_line(view)) out.lines.push_back(*owner);
  if (auto identity = room_identity(view)) out.lines.push_back(*identity);
  if (!out.lines.empty()) {
    space(2);
    const float right = widest_right_local();
    bool first = true;
    for (const auto& line : out.lines) {
      const std::string text = bidi::bidi_reshape(line);
      if (!first) {
        ImGui::SameLine(0, 8);
        theme::label(theme::StyledText{"\u00b7", 12, t.text_faint});
        ImGui::SameLine(0, 8);
        // The cursor already stands after the dot, so a line that wraps leaves the dot at the end
        // of the line above. With right = 464, a cursor at 300 and a text of 170 points reach 470,
        // so the text moves down.
        if (ImGui::GetCursorPosX() + text_width(text, 12) > right) ImGui::NewLine();
      }
      first = false;
      theme::label(theme::StyledText{text, 12, t.text_muted});
    }
  }
  space(16);
  return close.clicked;
}

}  // namespace client::start_page
