/*
 * Draws the modal roster window and carries out what the user asks of it. Each frame roster_window
 * shows either the open student's folder or the filtered list with its add form, chosen by whether
 * the state holds a folder. Purely visual changes, such as the QR toggle or the form's text, are
 * made in the state directly, while requests, copying and joining come back as one optional
 * action. apply_roster_action then turns that action into controller calls, state changes and the
 * caller's effects. Keeping the two apart lets the drawing code hold references into the state for
 * the whole frame.
 */
#include "client/src/rooms/roster_window.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/api/conventions.hpp"
#include "client/src/rooms/owned_rooms.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/rooms/ui_parts.hpp"
#include "shared/src/unicode/properties.hpp"

namespace client::rooms::roster_ui {

namespace th = client::theme;

namespace {

constexpr th::Color32 kFixedGrey = th::rgb(0x96, 0x8E, 0x84);

std::string lowered(std::string_view s) { return shared::unicode::lower(s); }

// Lowers the text but not the needle, so callers must pass a needle already lowered.
bool contains(std::string_view hay, std::string_view needle) { return lowered(hay).find(needle) != std::string::npos; }

using theme::last_rect;

using ui_parts::tok;

using ui_parts::muted;

bool text_button(std::string_view text, float size, th::Color32 colour) {
  theme::ButtonSpec b{theme::StyledText{std::string(text), size, colour}, th::rgba(0, 0, 0, 0), th::rgba(0, 0, 0, 0), 0, 0};
  return theme::add(b).clicked;
}

// Draws the code at the cursor as a square of `size` points, or a sentence in its place when no
// matrix could be made. The matrix is worked out again on each frame in which the code is shown.
void draw_qr(const std::string& url, float size) {
  auto m = join_link_qr(url);
  if (!m || m->width == 0) {
    muted("The QR code could not be made.");
    return;
  }
  // Four empty modules on each side, the margin that QR readers expect. A matrix 25 modules wide
  // drawn at 132 points gives 132 / (25 + 8) = 4 points a module.
  const float quiet = 4;
  const float cell = size / (static_cast<float>(m->width) + 2 * quiet);
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Fixed white and black, not theme colours, so that the code keeps its contrast in a dark theme
  // too.
  dl->AddRectFilled(at, {at.x + size, at.y + size}, IM_COL32(255, 255, 255, 255));
  for (const auto& r : shared::qr_export::qr_dark_rects(*m)) {
    ImVec2 a{at.x + (quiet + r.x) * cell, at.y + (quiet + r.y) * cell};
    dl->AddRectFilled(a, {a.x + r.w * cell, a.y + r.h * cell}, IM_COL32(0, 0, 0, 255));
  }
  // Painting through the draw list takes up no room in the layout; this reserves the square so
  // that what follows lands below it.
  ImGui::Dummy({size, size});
}

// The next button beside the last one while it fits before the right edge, else on a line of its
// own: the row of a student's buttons wraps.
void same_line_if_room(float width) {
  // Where the next button would end: with the last one ending at 200, a spacing of 8 and a width
  // of 100, that is 308.
  const float right = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width;
  if (right <= ImGui::GetCurrentWindow()->WorkRect.Max.x) ImGui::SameLine();
}

// The "+ Add Student Profile" button: the look of the compact secondary buttons at 15 points, only
// as high as its text and margins.
theme::ButtonSpec add_student_button() {
  const th::Tokens t = tok();
  const bool spruce = th::active_theme() == th::AppTheme::Spruce;
  theme::ButtonSpec b = theme::skinned(
      "+ Add Student Profile", {spruce ? th::rgb(0xEA, 0xDB, 0xC0) : t.field, t.text, spruce ? t.track : t.border, 15});
  b.min_size = {0, 0};
  return b;
}

}  // namespace

// The query is trimmed and lowered once here, as `contains` requires. A blank query matches every
// student, so an empty filter field shows the whole list.
bool matches_student_query(const RosterStudent& s, std::string_view query) {
  std::string q = lowered(api::trim_unicode(query));
  if (q.empty()) return true;
  return contains(s.student_name, q) || contains(s.note, q) || contains(s.last_score_title.value_or(""), q) ||
         contains(s.room_code, q);
}

// Adds the name of the student's room to the fields searched, so a room can be found by its name
// as well as its code.
bool student_matches(const RosterStudent& s, std::string_view needle, const std::vector<OwnedRoom>& rooms) {
  if (matches_student_query(s, needle)) return true;
  std::string q = lowered(api::trim_unicode(needle));
  for (const auto& r : rooms)
    if (r.code == s.room_code) return r.name && contains(*r.name, q);
  return false;
}

std::string student_title(const RosterStudent& s) {
  if (api::trim_unicode(s.note).empty()) return s.student_name;
  return fmt::format("{} ({})", s.student_name, s.note);
}

std::string voice_notes(std::int64_t n) {
  return n == 1 ? std::string("1 teacher voice note") : fmt::format("{} teacher voice notes", n);
}

// A new student reads "No lessons yet · 0 lessons · 0 teacher voice notes"; a count of exactly 1
// takes the singular.
std::string info_line(const RosterStudent& s) {
  return fmt::format("{} · {} · {}", s.last_score_title.value_or("No lessons yet"),
                     s.lessons_count == 1 ? std::string("1 lesson") : fmt::format("{} lessons", s.lessons_count),
                     voice_notes(s.audio_pins_count));
}

// Takes the first ten bytes, the length of a year-month-day date, without checking that they are
// one. A missing or shorter time gives an empty string.
std::string lesson_date(const std::optional<std::string>& started_at) {
  if (!started_at || started_at->size() < 10) return {};
  // A byte of the form 10xxxxxx continues a UTF-8 character, so a cut in front of it would leave
  // half a character at the end of the result.
  if (started_at->size() > 10 && (static_cast<unsigned char>((*started_at)[10]) & 0xC0) == 0x80) return {};
  return started_at->substr(0, 10);
}

std::string lesson_line(const roster::LessonRecord& l) {
  return fmt::format("{}  {}  · {} marks · {}", lesson_date(l.started_at), l.score_title, l.annotations_count,
                     voice_notes(l.audio_pins_count));
}

base::Result<shared::qr_export::QrMatrix> join_link_qr(const std::string& url) { return shared::qr_export::qr_matrix(url); }

namespace {

// Needs `st.folder` to be set. `f` refers into it until the end of the function, which is why
// "Back to roster" asks for CloseFolder: a reset here would leave the lines below reading a
// destroyed folder.
void folder_view(RosterState& st, std::optional<RosterAction>& act, RosterLayout* layout) {
  const StudentFolder& f = *st.folder;
  if (text_button("Back to roster", 14, kFixedGrey)) act = CloseFolder{};
  if (layout) layout->back = last_rect();
  theme::label(theme::StyledText{student_title(f.student), 16, tok().text, th::Family::Proportional, false, true});
  // Added up from the lessons listed here, not taken from the student's own audio_pins_count.
  std::int64_t n = 0;
  for (const auto& l : f.lessons) n += l.audio_pins_count;
  muted(voice_notes(n));
  theme::extra_gap(8);
  if (!f.lessons.empty()) {
    theme::eyebrow("Last marked score");
    theme::label(theme::StyledText{f.lessons.front().score_title, 13, tok().text});
  }
  if (theme::primary_sized(fmt::format("Resume Lesson with {}", f.student.student_name), {0, 0}, 12, 27, 12).clicked)
    act = JoinLesson{f.student.room_code};
  theme::extra_gap(8);
  theme::eyebrow("Lessons");
  if (f.lessons.empty()) muted("No lessons yet.");
  for (const auto& l : f.lessons) theme::label(theme::StyledText{lesson_line(l), 13, tok().text});
}

void student_row(RosterState& st, const RosterStudent& s, bool first, std::optional<RosterAction>& act,
                 RosterLayout* layout) {
  // The rows repeat labels such as "Copy Link", so each needs its own id scope for its clicks to
  // be told apart.
  ImGui::PushID(static_cast<int>(s.id));
  theme::well_row_grained(std::tuple{"student", s.id}, true, [&] {
    if (theme::label(theme::StyledText{student_title(s), 14, tok().text_strong, th::Family::Proportional, false, true}).clicked)
      act = OpenFolder{s.id};
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // last_rect describes the latest item, so it has to be read before the next control is drawn.
    if (first && layout) layout->first_title = last_rect();
    theme::label(theme::StyledText{info_line(s), 11, tok().text_muted});
    if (theme::label(theme::StyledText{s.join_url, 11, tok().accent}).fancy_tooltip("Click to copy").clicked) act = CopyLink{s.join_url};
    theme::extra_gap(4);
    if (theme::secondary_compact("Copy Link").clicked) act = CopyLink{s.join_url};
    // `qr_for` holds a single link, so showing one student's code hides another's.
    const bool shown = st.qr_for == s.join_url;
    const char* qr_label = shown ? "Hide QR" : "Show QR";
    // The width is estimated before the button exists: its text at 12 points plus 24.
    same_line_if_room(th::measure_text(qr_label, 12).x + 24);
    if (theme::secondary_compact(qr_label).clicked) {
      if (shown)
        st.qr_for.reset();
      else
        st.qr_for = s.join_url;
    }
    if (first && layout) layout->first_qr_toggle = last_rect();
    const std::string resume = fmt::format("Resume Lesson with {}", s.student_name);
    same_line_if_room(th::measure_text(resume, 12).x + 24);
    if (theme::primary_sized(resume, {0, 0}, 12, 27, 12).clicked) act = JoinLesson{s.room_code};
    if (first && layout) layout->first_resume = last_rect();
    // Asks the state again and not `shown`, so a click takes effect on the code in the same frame,
    // while the button's label follows in the next.
    if (st.qr_for == s.join_url) draw_qr(s.join_url, 132);
  });
  ImGui::PopID();
}

// The fields write straight into `st.form`. CreateStudent carries no data, so "Create Link" leaves
// the form as it stands. Without `owned` the picker is left out and the room code can still be
// typed.
void add_form(RosterState& st, std::optional<RosterAction>& act, RosterLayout* layout,
              const std::vector<const history::HistoryItem*>* owned) {
  const float w = std::min(ImGui::GetContentRegionAvail().x, 420.0f);
  theme::eyebrow("Student Name");
  theme::sized_field(theme::FontId{15, th::Family::Proportional}, theme::FieldEditor{"##student_name", st.form.student_name, "e.g. Leo"}, theme::style_fields, w, 44, 12);
  theme::extra_gap(4);
  theme::eyebrow("Lesson Tag / Notes");
  theme::sized_field(theme::FontId{15, th::Family::Proportional}, theme::FieldEditor{"##student_note", st.form.note, "e.g. Piano, Thursday 4 PM"}, theme::style_fields, w, 44, 12);
  theme::extra_gap(8);
  theme::eyebrow("Assign Score / Room");
  if (owned) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // A clock set before 1970 gives a negative count, which would become a huge number when made
    // unsigned, so it is held at 0 first.
    owned_rooms_picker(st.form, st.room_query, *owned, static_cast<std::uint64_t>(std::max<std::int64_t>(secs.count(), 0)));
    theme::extra_gap(4);
  }
  theme::sized_field(theme::FontId{15, th::Family::Proportional}, theme::FieldEditor{"##student_room", st.form.room_code, "Or enter custom room code"}, theme::style_fields, w, 44, 12);
  theme::extra_gap(8);
  if (theme::primary_sized("Create Link", {0, 0}, 16, 44, 24).clicked) act = CreateStudent{};
  if (layout) layout->create = last_rect();
  ImGui::SameLine();
  if (text_button("Cancel", 14, tok().text_muted)) {
    st.form = NewStudentForm{};
    // The picker's search text lives outside the form, so replacing the form does not clear it.
    st.room_query.clear();
  }
}

// The form and the status line come before the early returns, so they stay usable while the
// students are loading or when there are none.
void list_view(RosterState& st, const std::vector<OwnedRoom>& rooms, const std::vector<const history::HistoryItem*>* owned,
               std::optional<RosterAction>& act,
               RosterLayout* layout) {
  muted("Each student gets an instant join link: no account, no password.");
  theme::extra_gap(8);
  if (st.form.open) {
    add_form(st, act, layout, owned);
  } else {
    if (theme::add(add_student_button()).clicked) st.form.open = true;
    if (layout) layout->add = last_rect();
  }
  if (st.status) {
    theme::extra_gap(4);
    muted(*st.status);
  }
  theme::extra_gap(8);
  // No value means the list has not arrived; an empty list means it has, with nobody in it.
  if (!st.students) {
    muted("Loading students…");
    return;
  }
  if (st.students->empty()) {
    muted("No students yet. Add one to get an instant join link.");
    return;
  }
  theme::field_with_icon_bidi("##roster_filter", st.filter, theme::hint("Filter students by name, tag, or room…"), th::icon_lens,
                           std::min(ImGui::GetContentRegionAvail().x, 420.0f));
  theme::extra_gap(8);
  // Pointers into `st.students`, valid because nothing in this function changes that list; changes
  // to it wait for the returned action.
  std::vector<const RosterStudent*> shown;
  for (const auto& s : *st.students)
    if (student_matches(s, st.filter, rooms)) shown.push_back(&s);
  if (shown.empty()) {
    muted(fmt::format("No students match “{}”.", api::trim_unicode(st.filter)));
    return;
  }
  // The limit of ten applies after filtering, so a narrower filter can reach students further
  // down. With 25 matches the note below says "Showing 10 of 25 students"; with 10 it is absent.
  for (std::size_t i = 0; i < shown.size() && i < 10; ++i) {
    student_row(st, *shown[i], i == 0, act, layout);
    theme::extra_gap(8);
  }
  if (shown.size() > 10)
    theme::label(theme::StyledText{fmt::format("Showing {} of {} students", 10, shown.size()), 11, kFixedGrey});
}

}  // namespace

// Returns at most one action a frame: the views share one slot, and a later click in the same
// frame would replace an earlier one.
std::optional<RosterAction> roster_window(RosterState& st, const std::vector<OwnedRoom>& rooms, RosterLayout* layout,
                                          const std::vector<const history::HistoryItem*>* owned) {
  if (!st.open) return std::nullopt;
  std::optional<RosterAction> act;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // A display 500 wide gives 436; one of 1000 is held to 620, and one of 300 still gets 320.
  const float w = std::clamp(display.x - 64.0f, 320.0f, 620.0f);
  // Placed by its middle on every frame, so the window stays centred as its height follows its
  // content.
  ImGui::SetNextWindowPos({display.x * 0.5f, display.y * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSize({w, 0});
  bool close = false;
  // The theme's modal frame: its margins, its shadow, its fill and outline.
  const theme::WindowFrame frame = theme::modal_frame_for(th::active_theme());
  // The toolkit's own background and border are switched off because the theme's frame is painted
  // below. The styles are popped right after Begin, which has taken them by then, so that the
  // controls inside do not inherit them.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(frame.margin_left, frame.margin_top));
  const bool drawn = ImGui::Begin("roster_window", nullptr,
                                  ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  if (drawn) {
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    // Painted before any control, since later drawing in the same list lies on top.
    theme::paint_window_frame({{at.x, at.y}, {at.x + size.x, at.y + size.y}}, frame);
    theme::title("Students & Roster", 17);
    ImGui::SameLine();
    // An empty spacer that pushes the close button to the right edge. With 300 left and a spacing
    // of 8 it is 270 wide; 8 more and the 22 of the button fill the row. In a narrow row it stops
    // at 0.
    ImGui::Dummy({std::max(0.0f, ImGui::GetContentRegionAvail().x - 22 - ImGui::GetStyle().ItemSpacing.x), 1});
    ImGui::SameLine();
    close = theme::icon_button_sized(th::icon_close, tok().text_muted, 22).fancy_tooltip("Close").clicked;
    if (layout) layout->close = last_rect();
    theme::extra_gap(8);
    // The scroll area is as high as what it holds, up to its limit: the height measured in the
    // last frame, one more frame asked for when it changes.
    const float most = std::max(display.y - 160.0f, 240.0f);
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID held = ImGui::GetID("roster_scroll_height");
    const float kept = memory->GetFloat(held, most);
    // The lower bound matters because a height of 0 tells the toolkit to take all the remaining
    // space.
    ImGui::BeginChild("roster_scroll", {0, std::clamp(kept, 1.0f, most)}, false);
    if (st.folder)
      folder_view(st, act, layout);
    else
      list_view(st, rooms, owned, act, layout);
    // The cursor stands one spacing below the last item, which is not part of the content. Its
    // position counts from the top of the content, so scrolling does not change the result.
    const float content = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y;
    ImGui::EndChild();
    // The tolerance keeps rounding from asking for frames without end. The height is stored
    // unclamped for the same reason: content of 900 under a limit of 700 is compared with 900 next
    // time and settles.
    if (std::fabs(content - kept) > 0.5f) {
      memory->SetFloat(held, content);
      th::request_repaint();
    }
  }
  // The toolkit requires End for every Begin, even when Begin reported nothing to draw.
  ImGui::End();
  // Done after the views have finished, as they hold references into this state. The filter text
  // is kept, so it is still there when the window opens again.
  if (close) {
    st.open = false;
    st.form = NewStudentForm{};
    st.folder.reset();
    st.qr_for.reset();
    st.room_query.clear();
  }
  return act;
}

// Carries out one action from the window or the card. Creating a student and opening a folder need
// an account, so without a token they do nothing. The effects are optional callbacks, tested
// before each call.
void apply_roster_action(StudentController& c, const RosterAction& action, const std::optional<std::string>& token,
                         const RosterEffects& fx, Repaint repaint) {
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, CreateStudent>) {
          if (token) c.create_student(*token, std::move(repaint));
        } else if constexpr (std::is_same_v<A, CopyLink>) {
          if (fx.copy_text) fx.copy_text(a.url);
          c.roster.status = "Link copied.";
        } else if constexpr (std::is_same_v<A, OpenFolder>) {
          if (token) c.open_folder(*token, a.id, std::move(repaint));
        } else if constexpr (std::is_same_v<A, CloseFolder>) {
          c.roster.folder.reset();
        } else if constexpr (std::is_same_v<A, JoinLesson>) {
          // The window is closed before join_room runs, so the effect starts with the roster
          // already put away.
          c.roster.folder.reset();
          c.roster.open = false;
          if (fx.join_room) fx.join_room(a.room_code);
        }
      },
      action);
}

}  // namespace client::rooms::roster_ui
