/*
 * Draws the dashboard's roster card, and has no state of its own: RosterState comes in by
 * reference and is changed in place. The strip reports a clicked chip by student id, and the card
 * turns that into an OpenFolder action in the caller's slot. The two buttons below it just set
 * flags in the state, which the roster window reads when it is drawn. Where a CardLayout is given,
 * the places of the controls are written to it as they are drawn.
 */
#include "client/src/rooms/roster_card.hpp"

#include <fmt/format.h>

#include <cfloat>

#include "imgui.h"

#include "base/src/utf8.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/rooms/ui_parts.hpp"
#include "shared/src/unicode/properties.hpp"

namespace client::rooms::roster_ui {

namespace th = client::theme;

namespace {

using ui_parts::tok;
using theme::last_rect;
using ui_parts::muted;

}  // namespace

// Counts code points, not bytes, so a letter of several bytes is not cut in half. A name of 12
// becomes 10 plus the ellipsis, 11 in all, no longer than the longest name shown whole.
std::string chip_name(std::string_view name) {
  auto cps = shared::unicode::code_points(name);
  if (cps.size() <= 11) return std::string(name);
  std::string out;
  for (std::size_t i = 0; i < 10; ++i) base::append_utf8(out, cps[i]);
  return out + "…";
}

// The bytes are read as unsigned char so that those above 127 are not sign-extended before the
// XOR, and the 32-bit product wraps by design. An empty name leaves the start value, and
// 2166136261 % 5 gives 1. The divisor must stay equal to the length of `colours` in student_strip.
std::size_t monogram_colour_index(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h % 5;
}

// Trimming serves the test alone: a note of spaces counts as none, but a real note is shown as it
// was typed.
std::string chip_tooltip(const RosterStudent& s) {
  if (api::trim_unicode(s.note).empty()) return s.student_name;
  return fmt::format("{} ({})", s.student_name, s.note);
}

std::pair<bool, std::int64_t> student_strip(const std::vector<RosterStudent>& students, CardLayout* layout) {
  std::pair<bool, std::int64_t> out{false, 0};
  const th::Tokens& t = tok();
  const th::Color32 colours[5] = {t.accent, t.success, t.danger, t.text_strong, t.accent_bright};
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {4, 4});
  // Taken before the first chip, while the cursor is still at the left edge. With 300 points of
  // room and a step of 70 (66 plus 4 of spacing), the fourth chip ends at 276 and the fifth would
  // end at 346, so it starts a new row.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  int shown = 0;
  for (const auto& s : students) {
    if (shown == 11) break;
    if (shown > 0) {
      ImGui::SameLine();
      if (ImGui::GetCursorScreenPos().x + 66 > right) ImGui::NewLine();
    }
    // The buttons share the label "chip", so the student's id is what tells them apart.
    ImGui::PushID(static_cast<int>(s.id));
    // Kept before the button is made, because the button moves the cursor on and the painting
    // below still needs the chip's corner.
    ImVec2 at = ImGui::GetCursorScreenPos();
    bool clicked = ImGui::InvisibleButton("chip", {66, 68});
    if (shown == 0 && layout) layout->first_chip = last_rect();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) {
      th::paint(dl, th::RectShape{{{at.x, at.y}, {at.x + 66, at.y + 68}}, 12, th::from_unmultiplied(t.accent.r, t.accent.g, t.accent.b, 24), {}});
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      theme::hover_text(chip_tooltip(s));
    }
    th::Shapes face;
    th::paint_monogram(face, {at.x + 33, at.y + 25}, 19, th::monogram_initials(s.student_name),
                       colours[monogram_colour_index(s.student_name)], false, t);
    th::paint(dl, face);
    // The name at 11 points, centred under the monogram, its foot 4 points above the chip's.
    const std::string name = bidi::bidi_reshape(chip_name(s.student_name));
    const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(11, FLT_MAX, 0, name.c_str());
    const th::Color32 body = t.text;
    dl->AddText(ImGui::GetFont(), 11, {at.x + (66 - size.x) / 2, at.y + 68 - 4 - size.y},
                th::to_toolkit(th::opaque(body)), name.c_str());
    if (clicked) out = {true, s.id};
    ImGui::PopID();
    ++shown;
  }
  if (layout) layout->chips = shown;
  // The strip stops at 11 chips, so 12 students give "+1" and 11 give no counter.
  if (students.size() >= 12) {
    std::string more = fmt::format("+{}", students.size() - 11);
    ImGui::SameLine();
    theme::label(theme::StyledText{more, 13, t.text_muted});
    if (layout) layout->more = more;
  }
  ImGui::PopStyleVar();
  return out;
}

void roster_card_stretched(RosterState& st, std::optional<RosterAction>& slot, float bottom_space, CardLayout* layout) {
  theme::title("Students & Roster", 17);
  theme::extra_gap(4);
  muted("Each student gets an instant join link: no account, no password.");
  theme::extra_gap(8);
  if (!st.students) {
    muted("Loading students…");
  } else if (st.students->empty()) {
    muted("No students yet. Add one to get an instant join link.");
  } else if (auto [clicked, id] = student_strip(*st.students, layout); clicked) {
    // The window opens at once, while the folder has to be fetched by whoever carries out the
    // action.
    st.open = true;
    slot = OpenFolder{id};
  }
  if (st.status) {
    theme::extra_gap(4);
    muted(*st.status);
  }
  theme::extra_gap(8);
  const bool any = st.students && !st.students->empty();
  if (layout) layout->view_roster_shown = any;
  if (any) {
    if (theme::secondary_compact("View roster").clicked) {
      st.open = true;
      // A folder left in the state would be shown in place of the list, so it is dropped first.
      st.folder.reset();
    }
    if (layout) layout->view_roster = last_rect();
    ImGui::SameLine();
  }
  if (theme::secondary_compact("+ Add Student Profile").clicked) {
    st.open = true;
    st.folder.reset();
    st.form.open = true;
  }
  if (layout) layout->add_student = last_rect();
  ImGui::Dummy({0, bottom_space});
}

}  // namespace client::rooms::roster_ui
