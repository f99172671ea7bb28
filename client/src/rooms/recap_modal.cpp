/*
 * Draws the leave prompt and the recap dialog anew each frame and reports what the user chose in
 * it. Text fields, the send target and the PDF switch are written straight into the
 * LessonRecapModal, while the other choices come back as one RecapAction for the caller to carry
 * out. Both screens draw their shield first, then test for Escape, and only then open a window
 * through begin_centred, so the early return leaves no window open. When a RecapLayout is given,
 * it receives the rectangles of the controls as they are drawn.
 */
#include "client/src/rooms/recap_modal.hpp"

#include <algorithm>

#include <time.h>

#include <fmt/format.h>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/api/conventions.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/rooms/ui_parts.hpp"

namespace client::rooms::recap {

namespace th = client::theme;

namespace {

constexpr th::Color32 kGrey = th::rgb(150, 142, 132);
constexpr th::Color32 kError = th::rgb(214, 106, 84);

using theme::last_rect;
using ui_parts::tok;
void space(float h) { theme::extra_gap(h); }
void field(const char* id, std::string& text, std::string_view hint) {
  theme::sized_field(theme::FontId{15, th::Family::Proportional}, theme::FieldEditor{id, text, hint}, theme::style_fields, 460, 44, 12);
}
// Opens a window that the caller must close with ImGui::End() even when this returns false. The
// SetNextWindow calls apply to the next Begin only, so they have to stay ahead of it.
bool begin_centred(const char* name, float width) {
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  // The pivot {0.5, 0.5} puts the window's own centre on the given point, and Always repeats this
  // each frame, so the window stays centred while its height changes. A 1200 by 800 display gives
  // the point (600, 400).
  ImGui::SetNextWindowPos({d.x * 0.5f, d.y * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
  // A height of 0 leaves that axis to the auto-resize. The padding comes on top: a width of 460
  // makes a window 460 + 2 * 24 = 508 wide where the display has room.
  ImGui::SetNextWindowContentSize({width, 0});
  // Never taller than the window (less a margin): a longer body scrolls, so that the buttons at
  // its foot can be reached in a small window.
  ImGui::SetNextWindowSizeConstraints({0, 0}, {std::max(d.x - 24, 1.0f), std::max(d.y - 24, 1.0f)});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {24, 20});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12);
  bool open = ImGui::Begin(name, nullptr,
                           ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                               ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
  // Begin has taken over both values by now; popping them here keeps them from windows and popups
  // opened inside. The count must match the pushes above.
  ImGui::PopStyleVar(2);
  // Above the shield drawn just before it.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  return open;
}
// Trimming serves only the test, the note itself is printed as it is: "Tue" gives "Ana (Tue)", a
// note of blanks gives "Ana".
std::string student_label(const RosterStudent& s) {
  return api::trim_unicode(s.note).empty() ? s.student_name : fmt::format("{} ({})", s.student_name, s.note);
}

}  // namespace

std::string this_lesson_label(std::uint64_t unix_ms) {
  time_t secs = static_cast<time_t>(unix_ms / 1000);
  struct tm local {};
  char buf[32] = {0};
  // strftime leaves the buffer undefined when it returns 0, so the text is ended by hand and the
  // label then reads "(since )". The "-" in %-I drops the leading zero of the hour.
  if (localtime_r(&secs, &local) == nullptr || std::strftime(buf, sizeof buf, "%-I:%M %p", &local) == 0) buf[0] = 0;
  return fmt::format("This rehearsal (since {})", buf);
}

std::optional<PromptChoice> render_close_prompt(RecapLayout* layout) {
  theme::shield("recap_close_prompt_shield");
  // Escape counts as leaving without a recap; an empty result means that nothing has been chosen
  // yet.
  if (frame::escape_for("End of lesson")) return PromptChoice::JustLeave;
  std::optional<PromptChoice> out;
  if (begin_centred("recap_close_prompt", 360)) {
    theme::label(theme::StyledText{"Send rehearsal recap before closing?", 16, tok().text_strong});
    space(8);
    theme::label(theme::StyledText{"Email what you covered in this rehearsal, the week's focus, and a link to practise.", 13,
                             tok().text_muted},
              360);
    space(16);
    theme::ChipStyle strong{tok().accent, tok().on_accent, tok().accent, 16};
    if (theme::add(theme::skinned("Send Recap", strong)).clicked) out = PromptChoice::SendRecap;
    if (layout) layout->send_recap = last_rect();
    ImGui::SameLine();
    theme::ChipStyle plain{tok().surface, tok().text, tok().border, 15};
    if (theme::add(theme::skinned("Just Leave", plain)).clicked) out = PromptChoice::JustLeave;
    if (layout) layout->just_leave = last_rect();
  }
  ImGui::End();
  return out;
}

RecapAction render(LessonRecapModal& m, const std::vector<RosterStudent>& roster, std::string_view preview,
                   RecapLayout* layout) {
  using K = RecapAction::Kind;
  theme::shield("lesson_recap_shield");
  if (frame::escape_for("Lesson recap")) return {K::Close};
  RecapAction out;
  // Keeps the first action of a frame; a later control cannot replace it.
  auto set = [&](RecapAction a) {
    if (out.kind == K::None) out = std::move(a);
  };
  if (begin_centred("lesson_recap", 460)) {
    theme::label(theme::StyledText{"✉ Send Rehearsal Recap", 17, tok().text_strong});
    ImGui::SameLine();
    // An invisible spacer pushes the close button to the right edge. With 300 left in the row and
    // a spacing of 8 it is 300 - 34 - 8 = 258 wide; the max guards against a negative width when
    // the title fills the row.
    ImGui::Dummy({std::max(0.0f, ImGui::GetContentRegionAvail().x - 34 - ImGui::GetStyle().ItemSpacing.x), 1});
    ImGui::SameLine();
    if (theme::icon_button_sized(th::icon_close, tok().text_muted, 34).clicked) set({K::Close});
    space(12);
    theme::rule();
    space(12);
    theme::eyebrow("SCORE / PIECE TITLE");
    space(4);
    field("recap_title", m.score_title, "");
    space(12);
    theme::eyebrow("REHEARSAL HIGHLIGHTS");
    space(4);
    // Without a known start there is no rehearsal to narrow the highlights to, so the choice is
    // not offered. A click on the chip already selected returns no action.
    if (m.lesson_started_ms) {
      if (theme::toggle_chip(this_lesson_label(*m.lesson_started_ms), !m.whole_score).clicked && m.whole_score)
        set({K::SetWholeScore, std::nullopt, false});
      if (layout) layout->this_lesson = last_rect();
      ImGui::SameLine();
      if (theme::toggle_chip("Whole score", m.whole_score).clicked && !m.whole_score) set({K::SetWholeScore, std::nullopt, true});
      if (layout) layout->whole_score = last_rect();
      space(8);
    }
    field("recap_highlights", m.highlights, "No audio pins this rehearsal");
    space(12);
    theme::eyebrow("WEEKLY FOCUS 🎯");
    space(4);
    field("recap_focus", m.weekly_focus, "Relax the left thumb on the D-string shift.");
    space(12);
    theme::eyebrow("SEND TO");
    space(4);
    if (theme::toggle_chip("One email address", !m.send_to_room).clicked) m.send_to_room = false;
    if (layout) layout->one_address = last_rect();
    ImGui::SameLine();
    if (theme::toggle_chip("Everyone in this room", m.send_to_room).clicked) m.send_to_room = true;
    if (layout) layout->everyone = last_rect();
    space(8);
    // Switching to the room only hides the musician and email fields; their values stay in the
    // modal and show again on switching back.
    if (m.send_to_room) {
      theme::label(theme::StyledText{"Each musician who has joined this room gets it at their Tessaline email.", 12,
                               tok().text_muted});
    } else {
      space(12);
      theme::eyebrow("MUSICIAN");
      space(4);
      std::vector<theme::DropdownItem<std::optional<std::int64_t>>> items;
      items.push_back(theme::DropdownItem<std::optional<std::int64_t>>::Choice("No one in particular (room link)", std::nullopt));
      std::string shown = "No one in particular (room link)";
      for (const auto& s : roster) {
        items.push_back(theme::DropdownItem<std::optional<std::int64_t>>::Choice(student_label(s), s.id));
        if (m.student == s.id) shown = student_label(s);
      }
      // Looked up in the roster rather than copied from m.student, so an id that the roster lacks
      // is shown as no one in particular.
      std::optional<std::int64_t> current;
      for (const auto& s : roster)
        if (m.student == s.id) current = s.id;
      // Two optionals are nested here: the outer one says whether an item was picked in this
      // frame, the inner one is the student's id or empty for no one.
      if (auto picked = theme::dropdown_menu("recap_student", std::nullopt, shown, current, items, 460))
        if (*picked != current) set({K::SelectStudent, *picked});
      space(12);
      theme::eyebrow("EMAIL");
      space(4);
      field("recap_email", m.recipient_email, "student@example.com");
    }
    space(8);
    if (theme::toggle_chip("Attach annotated PDF snapshot", m.attach_pdf).clicked) m.attach_pdf = !m.attach_pdf;
    space(12);
    theme::eyebrow("PREVIEW");
    space(4);
    {
      // The preview in a plain frame of the inset fill, the text 10 points inside it.
      ImDrawList* dl = ImGui::GetWindowDrawList();
      // The frame's height is known only once the text has been laid out, yet the frame must lie
      // under it. The text therefore goes to channel 1 and the frame to channel 0 afterwards, and
      // Merge puts channel 0 first.
      ImDrawListSplitter split;
      split.Split(dl, 2);
      split.SetCurrentChannel(dl, 1);
      const ImVec2 start = ImGui::GetCursorScreenPos();
      // The group makes text and margins one item, so that the next control starts below the whole
      // frame. For a start at y 100 and text 60 high, the text spans 110 to 170 and the frame ends
      // at 180.
      ImGui::BeginGroup();
      ImGui::SetCursorScreenPos({start.x + 10, start.y + 10});
      theme::label(theme::StyledText{std::string(preview), 12.5f, tok().text}, 440);
      const float bottom = ImGui::GetItemRectMax().y + 10;
      ImGui::SetCursorScreenPos({start.x, bottom});
      // Moving the cursor alone does not enlarge the group; this empty item claims the full width
      // and the bottom margin.
      ImGui::Dummy({460, 0});
      ImGui::EndGroup();
      const th::Rect frame{{start.x, start.y}, {start.x + 460, bottom}};
      split.SetCurrentChannel(dl, 0);
      th::paint(dl, th::RectShape{frame, 6, tok().inset, {}});
      split.Merge(dl);
      if (layout) layout->preview = frame;
    }
    space(16);
    const char* send_label = m.sending ? "Sending…" : m.attach_pdf ? "🚀 Send Email & PDF" : "🚀 Send Email";
    // Only the send button is blocked while a send is running, against sending twice; export, copy
    // and Cancel still answer.
    ImGui::BeginDisabled(m.sending);
    if (theme::primary_sized(send_label, {0, 0}, 14, 36, 14).clicked && !m.sending) set({K::Send});
    ImGui::EndDisabled();
    if (layout) layout->send = last_rect();
    ImGui::SameLine();
    if (theme::secondary_compact("📄 Export PDF Snapshot").clicked) set({K::ExportPdf});
    if (layout) layout->export_pdf = last_rect();
    ImGui::SameLine();
    if (theme::secondary_compact("📋 Copy Text & Link").clicked) set({K::CopyText});
    if (layout) layout->copy = last_rect();
    ImGui::SameLine();
    theme::ButtonSpec cancel{theme::StyledText{"Cancel", 14, kGrey}, th::rgba(0, 0, 0, 0), th::rgba(0, 0, 0, 0), 0, 0};
    if (theme::add(cancel).clicked) set({K::Close});
    if (layout) layout->cancel = last_rect();
    space(8);
    // An error takes the place of a notice; the two are not shown together.
    if (m.error)
      theme::label(theme::StyledText{*m.error, 13, kError}, 460);
    else if (m.notice)
      theme::label(theme::StyledText{*m.notice, 12, kGrey}, 460);
  }
  ImGui::End();
  return out;
}

}  // namespace client::rooms::recap
