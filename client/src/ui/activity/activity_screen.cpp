/*
 * Draws the activity screen for one frame and returns at most one action for the caller to carry
 * out. `render` lays out the header, the banner, the rooms and the comment groups, and hands one
 * slot down through those that hold buttons, which put the user's choice there. Nothing here
 * applies an action: the selected room and the expanded comments are read from the view afresh
 * each frame. The search field is the exception, as it works on the view's own text.
 */
#include "client/src/ui/activity/activity_screen.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <ctime>

#include "client/src/bidi/bidi.hpp"
#include "client/src/markdown/render.hpp"
#include "client/src/model/comment_time.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"

namespace client::ui::activity {

namespace t = client::theme;
namespace af = client::activity_feed;

std::string comment_count_text(std::size_t n) { return n == 1 ? "1 comment" : fmt::format("{} comments", n); }
std::string room_count_text(std::size_t n) { return n == 0 ? "No comments yet" : comment_count_text(n); }

// Rounds down to whole seconds, also before 1970, so that the range test sees the right second:
// -1500 ms gives -1 - 1 = -2, where plain division would give -1.
std::string comment_time_text(int64_t unix_ms) {
  // Years 1 to 9999 only.
  const int64_t secs = unix_ms / 1000 - (unix_ms % 1000 < 0 ? 1 : 0);
  // Outside the range the text is empty, and the comment's row then shows no time.
  if (secs < -62135596800LL || secs > 253402300799LL) return "";
  return model::comment_time_utc(unix_ms);
}

// The gap of 24 between the columns comes off before the share is taken: 824 wide gives 0.38 * 800
// = 304, and from 1024 on the column stays at 380.
float rooms_column_width(float available_width) { return std::min(0.38f * (available_width - 24), 380.0f); }

namespace {

using af::equal_ascii_ci;

// Holds the frame's one action. `set` replaces what is there, so the later of two wins, while
// `set_if_empty` gives way to an action already chosen.
struct Slot {
  std::optional<ActivityAction> action;
  // Each action is built straight inside the slot: no variant is moved from a temporary.
  template <class A>
  void set(A&& a) {
    action.emplace(std::forward<A>(a));
  }
  template <class A>
  void set_if_empty(A&& a) {
    if (!action) action.emplace(std::forward<A>(a));
  }
};

theme::StyledText text(std::string s, float size, t::Color32 color, bool strong = false) {
  return {std::move(s), size, color, t::Family::Proportional, false, strong};
}

// Measures the text as one line: FLT_MAX and a wrap width of 0 turn wrapping off. The font is
// looked up by family and size alone.
float width_of(const theme::StyledText& s) {
  ImFont* f = t::font_for(s.family, s.size);
  return f->CalcTextSizeA(s.size, FLT_MAX, 0, s.text.data(), s.text.data() + s.text.size()).x;
}

// Keeps the next items on this line and moves them right, so that `width` of them end at the
// content's right edge (at least `min_gap` after what is already on the line). The room left is
// measured from the end of the line's last item, not from the line's start.
void same_line_right(float width, float min_gap) {
  // The first call only moves the cursor to the end of the last item, so that the second can
  // measure the room left from there. With 300 left and a width of 54 the gap is 246; with 50 left
  // it would be -4, so `min_gap` is used instead.
  ImGui::SameLine(0, 0);
  ImGui::SameLine(0, std::max(min_gap, ImGui::GetContentRegionAvail().x - width));
}

bool text_button(std::string_view label, float size) {
  const t::Tokens k = t::tokens();
  return theme::add(theme::ButtonSpec{
                    text(std::string(label), size, k.text), t::kTransparent, t::kTransparent, 0, 0, {0, 0}, {4, 4}})
      .clicked;
}

void header(ActivityView& v, Slot& slot) {
  if (text_button("\u2039  Back to Dashboard", 14)) slot.set(action::Back{});
  const float avail = ImGui::GetContentRegionAvail().x;
  // A third or so of the row, within limits: 800 wide gives a field of 280.
  const float field_w = std::clamp(0.35f * avail, 200.0f, 320.0f);
  // Leaves room at the right edge for the chip (76), the gap (8) and the field: with the content
  // ending at 800 and a field of 280, the chip starts at 436. The maximum keeps that start from
  // falling left of the line's beginning.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - field_w - 76 - 8));
  if (theme::toggle_chip_sized("Mine", v.include_mine, 76).fancy_tooltip("Include comments you wrote").clicked)
    slot.set(action::ToggleMine{});
  ImGui::SameLine(0, 8);
  if (v.search)
    theme::field_with_icon_bidi("##activity_search", *v.search,
                            text("Search comments or rooms", 13, t::tokens().text_faint), t::icon_lens, field_w);
}

void banner(const ActivityView& v) {
  const t::Tokens k = t::tokens();
  theme::card("activity_banner", [&] {
    theme::paint_icon(t::icon_person,
                  t::Rect{{ImGui::GetCursorScreenPos().x, ImGui::GetCursorScreenPos().y},
                          {ImGui::GetCursorScreenPos().x + 40, ImGui::GetCursorScreenPos().y + 40}},
                  v.person ? k.accent_bright : k.accent);
    ImGui::Dummy(ImVec2(40, 40));
    ImGui::SameLine(0, 12);
    // The group keeps both texts, and their wrapped lines, in a column beside the icon; without it
    // the second would start under the icon.
    ImGui::BeginGroup();
    // In a narrow column the texts wrap inside the card rather than running past it.
    const float wrap = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    if (v.person) {
      theme::label(text(bidi::bidi_reshape(fmt::format("Activity with {}", *v.person)), 19, k.text_strong, true), wrap);
      theme::label(text("Shared collaborative rooms and conversation threads", 13, k.text_muted), wrap);
    } else {
      theme::label(text("My Activity & Scores", 19, k.text_strong, true), wrap);
      theme::label(text("All comments across your local scores and collaborative rooms", 13, k.text_muted), wrap);
    }
    ImGui::EndGroup();
  });
}

// Returns whether the row itself was clicked and leaves the meaning of that to the caller. The
// Join button, drawn only with a code, writes its own action to the slot.
bool room_row(const std::string& row_id, const std::string& title, const std::optional<std::string>& subtitle,
              const std::optional<std::string>& code, bool selected, Slot& slot) {
  const t::Tokens k = t::tokens();
  bool clicked = false;
  // Every row uses the same name for its hit area, so the row's id has to be on the stack to tell
  // them apart.
  ImGui::PushID(("activity_room" + row_id).c_str());
  theme::well_row_grained(std::tuple{"activity_room", row_id}, true, [&] {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const t::Color32 ink = selected ? k.accent : k.text;
    theme::paint_icon(t::icon_room, t::Rect{{at.x, at.y}, {at.x + 22, at.y + 22}}, ink);
    ImGui::Dummy(ImVec2(22, 22));
    ImGui::SameLine(0, 8);
    ImGui::BeginGroup();
    theme::label(text(bidi::bidi_reshape(title), 14, selected ? k.accent : k.text_strong));
    if (subtitle) theme::label(text(*subtitle, 11, k.text_muted));
    ImGui::EndGroup();
    // Read right after the group closes, while the group is still the last item. Taken after the
    // Join button, it would give that button's corner and stretch the hit area over it.
    const ImVec2 end = ImGui::GetItemRectMax();
    if (code) {
      same_line_right(54, 8);
      theme::ButtonSpec join = theme::chip("Join", theme::ChipStyle{k.surface_alt, k.text_strong, k.border, 13});
      join.min_size = {54, 34};
      if (theme::add(join).clicked) slot.set(action::EnterRoom{*code});
    }
    // Goes back to the row's start to lay an invisible button over the icon and texts already
    // drawn. Its sides are at least 1 because ImGui does not accept a zero size there.
    ImGui::SetCursorScreenPos(at);
    ImGui::InvisibleButton("activity_room_hit", ImVec2(std::max(1.0f, end.x - at.x), std::max(1.0f, end.y - at.y)));
    clicked = ImGui::IsItemClicked();
  });
  ImGui::PopID();
  return clicked;
}

void rooms_pane(const ActivityView& v, Slot& slot) {
  theme::card("activity_rooms", [&] {
    theme::eyebrow("Rooms in common");
    theme::extra_gap(8);
    // This row stands for no filter, so it is marked when no room is selected, and its action
    // carries an empty selection. Row clicks use `set_if_empty`, so they never replace an action
    // such as Join.
    if (room_row("all", "All rooms", std::nullopt, std::nullopt, !v.selected_room, slot))
      slot.set_if_empty(action::SelectRoom{std::nullopt});
    for (const auto& r : v.rooms) {
      theme::extra_gap(4);
      // Codes are compared without regard to ASCII case, so a selection of "abc" marks the room
      // "ABC".
      const bool selected = v.selected_room && equal_ascii_ci(*v.selected_room, r.code);
      if (room_row(r.code, r.title, fmt::format("{} · {}", r.code, room_count_text(r.comment_count)), r.code, selected,
                   slot))
        slot.set_if_empty(action::SelectRoom{r.code});
    }
  });
}

void comment(const ActivityView& v, const af::FeedCommentItem& item, std::size_t index, Slot& slot) {
  const t::Tokens k = t::tokens();
  ImGui::PushID(item.comment_id.c_str());
  // The index is added to the comment's id so that the widgets of two items with the same id in
  // one group stay distinct. Both ids are popped at the end.
  ImGui::PushID(static_cast<int>(index));
  const bool expanded = v.expanded.count(item.comment_id) > 0;
  auto [preview, truncated] = af::ActivityFeedManager::preview_text(item.text, 140);
  // The row's fret-inlay dot (or pair, every twelfth fret), like the inlays down a neck.
  const ImVec2 inlay = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(10, 22));
  theme::Shapes dots;
  t::fret_inlay(dots, index, {inlay.x + 5, inlay.y + 11});
  theme::paint_here(dots);
  ImGui::SameLine(0, 8);
  // Also true for an empty name, so an empty or blank author is left out and the line begins with
  // the page. The cast is needed because `isspace` is undefined for negative char values, which
  // UTF-8 bytes can be.
  if (!std::all_of(item.author.begin(), item.author.end(),
                   [](char c) { return std::isspace(static_cast<unsigned char>(c)); })) {
    theme::label(text(bidi::bidi_reshape(item.author), 13, k.text_strong, true));
    ImGui::SameLine(0, 4);
  }
  // Page indexes count from 0: index 0 is shown as "Page 1".
  theme::label(text(fmt::format("Page {}", static_cast<unsigned>(item.page_index) + 1), 11, k.text_muted));
  const theme::StyledText when = text(comment_time_text(item.timestamp), 11, k.text_faint);
  // Reserves the time, a gap of 8 and the jump button of 24, so that the button ends at the right
  // edge: a time 90 wide reserves 122.
  same_line_right(width_of(when) + 8 + 24, 8);
  theme::label(when);
  ImGui::SameLine(0, 8);
  if (theme::icon_button_sized(t::icon_jump, k.accent, 24).fancy_tooltip("Open this comment in the score").clicked)
    slot.set(action::OpenComment{item.source, item.pos, item.page_index});
  theme::extra_gap(4);
  if (expanded) {
    markdown::render(item.text);
    if (text_button("Show less", 12)) slot.set(action::ToggleExpanded{item.comment_id});
  } else {
    theme::label(text(bidi::bidi_reshape(preview), 13, k.text), ImGui::GetContentRegionAvail().x);
    // Offered only when the preview was cut. "Show less" sends the same action, so one toggle
    // serves both directions.
    if (truncated && text_button("Show more", 12)) slot.set(action::ToggleExpanded{item.comment_id});
  }
  ImGui::PopID();
  ImGui::PopID();
}

void room_group(const ActivityView& v, const af::RoomFeedGroup& g, Slot& slot) {
  const t::Tokens k = t::tokens();
  theme::card(std::tuple{"group", g.key}, [&] {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    theme::paint_icon(g.is_local ? t::icon_page : t::icon_room, t::Rect{{at.x, at.y}, {at.x + 26, at.y + 26}}, k.accent);
    ImGui::Dummy(ImVec2(26, 26));
    ImGui::SameLine(0, 8);
    theme::label(text(bidi::bidi_reshape(g.title), 16, k.text_strong, true));
    const std::string badge = comment_count_text(g.items.size());
    // The badge is wider than its text, so 16 is added to the measured width before it is aligned
    // right.
    same_line_right(width_of(text(badge, 11, k.accent_wash)) + 16, 8);
    theme::count_badge_tinted(badge, k.accent_wash);
    theme::extra_gap(4);
    theme::string_divider();
    for (std::size_t i = 0; i < g.items.size(); ++i) {
      if (i > 0) {
        theme::extra_gap(8);
        theme::rule();
        theme::extra_gap(8);
      }
      // The position within the group picks the row's inlay and completes its widget ids, so both
      // start again at 0 in each group.
      comment(v, g.items[i], i, slot);
    }
  });
}

void empty_state() {
  const t::Tokens k = t::tokens();
  theme::card("activity_empty", [&] {
    theme::extra_gap(16);
    // A small sound-hole rosette in the middle of its 72-point square.
    ImGui::Dummy(ImVec2(72, 72));
    // The empty item's rectangle gives the centre: corners (100, 50) and (172, 122) put it at
    // (136, 86).
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    theme::Shapes rosette;
    t::rosette_for(rosette, t::active_theme(), {(a.x + b.x) / 2, (a.y + b.y) / 2}, 34, 0.28f);
    theme::paint_here(rosette);
    theme::extra_gap(12);
    theme::label(text("Nothing here yet", 16, k.text_strong, true));
    theme::extra_gap(4);
    theme::label(text("Comments you make in shared rooms and local scores will collect here.", 13, k.text_muted),
                 std::max(ImGui::GetContentRegionAvail().x, 1.0f));
    ImGui::Dummy(ImVec2(0, 16));
  });
}

void comments_column(const ActivityView& v, int first_index, Slot& slot) {
  // Drawn before the test for groups, so the way back to all rooms is there even when the selected
  // room has nothing to show.
  if (v.selected_room) {
    theme::entrance(first_index, [&] {
      theme::label(text(bidi::bidi_reshape("Showing " + selected_room_label(v)), 12, t::tokens().text_muted));
      ImGui::SameLine(0, 8);
      if (text_button("Show all rooms", 14)) slot.set(action::SelectRoom{std::nullopt});
    });
    theme::extra_gap(12);
  }
  if (v.groups.empty()) {
    theme::entrance(first_index, empty_state);
    return;
  }
  for (std::size_t k = 0; k < v.groups.size(); ++k) {
    // Each group takes the next entrance number: from 3, the groups get 3, 4, 5.
    theme::entrance(first_index + static_cast<int>(k), [&] { room_group(v, v.groups[k], slot); });
    theme::extra_gap(12);
  }
  if (v.has_more) {
    theme::extra_gap(8);
    if (theme::add(theme::skinned("Load More Comments",
                          theme::ChipStyle{t::tokens().surface, t::tokens().text, t::tokens().border, 15}))
            .clicked)
      slot.set(action::LoadMore{});
  }
}

}  // namespace

// The title comes from the room's group in the feed; local groups are passed over even if their
// key matches. With no such group the code itself is shown, as in "Room ABC".
std::string selected_room_label(const ActivityView& view) {
  if (!view.selected_room) return "";
  for (const auto& g : view.groups)
    if (!g.is_local && equal_ascii_ci(g.key, *view.selected_room)) return g.title;
  return fmt::format("Room {}", *view.selected_room);
}

std::optional<ActivityAction> render(ActivityView& view) {
  Slot slot;
  theme::entrance(0, [&] { header(view, slot); });
  theme::extra_gap(16);
  theme::entrance(1, [&] { banner(view); });
  theme::extra_gap(16);
  if (!view.rooms.empty() && view.width_class == 2) {
    // `w` is the width both columns share once the gap is taken off. With 1024 available it is
    // 1000, so the left column gets 380 and the right one 620. The gap is added back for
    // `rooms_column_width`, which subtracts it itself.
    const float w = ImGui::GetContentRegionAvail().x - 24;
    const float left = rooms_column_width(w + 24);
    ImGui::BeginChild("activity_left", ImVec2(left, 0), false, ImGuiWindowFlags_NoScrollbar);
    theme::entrance(2, [&] { rooms_pane(view, slot); });
    // ImGui needs this call for every BeginChild, whatever that returned.
    ImGui::EndChild();
    ImGui::SameLine(0, 24);
    ImGui::BeginChild("activity_right", ImVec2(w - left, 0), false);
    comments_column(view, 2, slot);
    ImGui::EndChild();
  } else if (!view.rooms.empty()) {
    theme::entrance(2, [&] { rooms_pane(view, slot); });
    theme::extra_gap(16);
    // The rooms card took number 2 and stands above the comments here, so they start at 3. Side by
    // side, both columns start at 2.
    comments_column(view, 3, slot);
  } else {
    comments_column(view, 2, slot);
  }
  // Empty when nothing was chosen in this frame.
  return slot.action;
}

}  // namespace client::ui::activity
