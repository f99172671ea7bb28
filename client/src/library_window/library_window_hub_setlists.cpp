// The score library window's Setlists category: the field that names a new setlist, the setlists
// as a column of rows, and the chosen setlist's entries in playing order, each with its controls
// to move it up or down or take it out.
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/library_window/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/bidi/bidi.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/item.hpp"

namespace client::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;

// Below this width the list stands above the chosen setlist.
constexpr float kSideBySide = 672;

}  // namespace

// The cross of the remove button: two strokes between the corners of the cell inset by 5 and a
// further 32 % of what is left.
void paint_cross(theme::Shapes& out, theme::Rect cell, theme::Color32 ink) {
  // In a 22-point cell the inset is 5 + 12 * 0.32 = 8.84, so each stroke spans a square of about
  // 4.3 points in the middle.
  const float inset = 5 + (cell.width() - 10) * 0.32f;
  const theme::Rect r{{cell.min.x + inset, cell.min.y + inset}, {cell.max.x - inset, cell.max.y - inset}};
  out.push_back(theme::LineShape{r.min, r.max, {1.4f, ink}});
  out.push_back(theme::LineShape{{r.min.x, r.max.y}, {r.max.x, r.min.y}, {1.4f, ink}});
}

// Draws one 22-point icon button and reports whether it was clicked this frame. Kind 2 paints the
// cross, and any other kind paints a chevron whose direction depends on whether kind is 0. The
// rectangle goes to `where` on every call, clicked or not; a null `where` skips that.
bool Hub::small_icon(int kind, const char* tooltip, theme::Rect* where) {
  const theme::Tokens t = theme::tokens();
  // The tooltip doubles as the ImGui ID, so icons under one ID scope need different tooltips. The
  // same tooltip can recur in another row only because setlist_detail pushes an ID for each row.
  const theme::Response r = theme::allocate_item(ImGui::GetID(tooltip), {22, 22});
  if (where) *where = r.rect;
  theme::Shapes shapes;
  if (r.hovered) shapes.push_back(theme::RectShape{r.rect, 6, t.surface_alt, {}});
  const theme::Color32 ink = r.hovered ? t.accent : t.text_muted;
  if (kind == 2)
    paint_cross(shapes, r.rect, ink);
  else
    theme::paint_chevron(shapes, kind == 0, ink, r.rect.center().x, r.rect.center().y);
  theme::paint_here(shapes);
  theme::Response hint = r;
  hint.compact_tooltip(tooltip);
  return r.clicked;
}

// Lays out the whole category: the name field and its button, then the list and the detail. The
// setlist to show is looked up before the list handles clicks, so a newly clicked row reaches the
// detail on the next frame.
void Hub::setlists() {
  ImGui::PushID("setlist_view");
  theme::sized_field(theme::serif_font(12.5f), theme::FieldEditor{"##new_setlist", ui.new_setlist_name, "2026 Spring Chamber Recital"}, theme::style_library_fields, 240, 28, 8);
  // This must directly follow the field, since last_item() would otherwise give the rectangle of a
  // later widget.
  l.new_setlist = last_item();
  ImGui::SameLine(0, 8);
  const theme::Response create = theme::primary_small("+ New Setlist");
  l.create_setlist = create.rect;
  // The exchange moves the typed name into the action and leaves the field empty for the next one,
  // in a single step.
  if (create.clicked) da::set_action(action, act::CreateSetlist{std::exchange(ui.new_setlist_name, std::string())});
  // ImGui adds one item spacing after the dummy itself, so the height leaves that out. With a
  // spacing of 8 the dummy is 4 high and the cursor still moves down by 12.
  ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
  const lib::SetlistRecord* shown = library::shown_setlist(m, ui);
  if (!shown) {
    empty_note("No setlists yet. Make one, then add scores from a card's right-click menu or its Info.");
    // The early return needs its own PopID to balance the push at the top.
    ImGui::PopID();
    return;
  }
  if (ImGui::GetContentRegionAvail().x >= kSideBySide) {
    // The group makes the whole list one item, so the SameLine after it puts the detail beside the
    // list's top and not beside its last row.
    ImGui::BeginGroup();
    {
      // The limit is an absolute screen x, 280 to the right of the cursor. The inner braces end
      // the column's lifetime before the group closes and the detail is laid out.
      ColumnEnd column(ImGui::GetCursorScreenPos().x + 280);
      setlist_list();
    }
    ImGui::EndGroup();
    ImGui::SameLine(0, 16);
    ImGui::BeginGroup();
    setlist_detail(*shown);
    ImGui::EndGroup();
  } else {
    setlist_list();
    ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
    setlist_detail(*shown);
  }
  ImGui::PopID();
}

void Hub::empty_note(std::string_view sentence) {
  // The namespace qualifier is needed: a bare empty_note would find this method and call itself
  // without end.
  start_page::empty_note(sentence);
  l.texts.emplace_back(sentence);
}

void Hub::setlist_list() {
  const theme::Tokens t = theme::tokens();
  for (std::size_t i = 0; i < m.setlists.size(); ++i) {
    const lib::SetlistRecord& list = m.setlists[i];
    // Every row uses the same "setlist_row" ID, so the pushed index is what keeps the rows apart.
    ImGui::PushID(static_cast<int>(i));
    const float width = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
    const theme::Response row = theme::allocate_item(ImGui::GetID("setlist_row"), {width, 30});
    const bool selected = ui.selected_setlist == list.id;
    if (selected)
      theme::paint_here({theme::RectShape{row.rect, 6, with_alpha(t.accent, 46), {}}});
    else if (row.hovered)
      theme::paint_here({theme::RectShape{row.rect, 6, t.surface_alt, {}}});
    const std::string& summary = ui.view_cache.summary(m, i);
    // The text is cut in its stored order and only then reshaped for display. The 16 taken off
    // leaves 8 points at either side of the row, while the uncut summary is what goes into
    // `l.texts`.
    const std::string shown = bidi::bidi_reshape(start_page::elide_to_width(
        summary, width - 16, [](std::string_view x) { return theme::measure_text(x, 13).x; }));
    theme::draw_text_anchored(ImGui::GetWindowDrawList(), {row.rect.min.x + 8, row.rect.center().y}, {0, 0.5f},
                              shown, 13, selected ? t.text : t.text_muted);
    l.texts.push_back(summary);
    l.setlists.emplace_back(list.id, row.rect);
    if (row.clicked) ui.selected_setlist = list.id;
    ImGui::PopID();
  }
}

// Draws the chosen setlist's header, summary line and entries. `list` must be a reference to an
// element of `m.setlists`, not to a copy, because its index is worked out from its address.
void Hub::setlist_detail(const lib::SetlistRecord& list) {
  const theme::Tokens t = theme::tokens();
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  theme::label({bidi::bidi_reshape(list.name), 16, t.text});
  l.texts.push_back(list.name);
  // The header's buttons stand at the right end, drawn from the right: Delete, Export, Play.
  const float delete_w = theme::measure_text("Delete", 14).x + 20;
  // The buttons are drawn left to right but must end at the right edge, so their widths are added
  // up beforehand. Each is the text width plus the button's padding, and these figures have to
  // match the real buttons or the row misses the edge.
  const float export_w = theme::measure_text("Export to forScore (.4ss)", 12).x + 24;
  const float play_w = theme::measure_text("Play Setlist", 12).x + 24;
  // With widths of 60, 200 and 90 the row starts 60 + 8 + 200 + 8 + 90 = 366 left of the edge, or
  // 268 when the setlist is empty and has no Play button.
  float x = right - delete_w - 8 - export_w - (list.items.empty() ? 0 : 8 + play_w);
  ImGui::SameLine();
  // The max keeps the buttons from moving back over a long name; they then start right after it.
  ImGui::SetCursorScreenPos({std::max(x, ImGui::GetCursorScreenPos().x), ImGui::GetCursorScreenPos().y});
  // An empty setlist still gets an entry here, with an empty rectangle; the real one is filled in
  // once the button is drawn.
  l.play.emplace_back(list.id, theme::Rect{});
  if (!list.items.empty()) {
    const theme::Response play = theme::primary_small("Play Setlist");
    l.play.back().second = play.rect;
    if (play.clicked) da::set_action(action, act::PlaySetlist{list.id});
    ImGui::SameLine(0, 8);
  }
  const theme::Response out = theme::secondary_compact("Export to forScore (.4ss)");
  l.export_setlist = out.rect;
  if (out.clicked) da::set_action(action, act::ExportSetlist{list.id});
  ImGui::SameLine(0, 8);
  const theme::Response gone = theme::add(theme::chip("Delete", danger_chip_style(theme::active_theme())));
  l.delete_setlist = gone.rect;
  if (gone.clicked) da::set_action(action, act::DeleteSetlist{list.id});

  // Subtracting the start of the array from the element's address gives the index that the summary
  // cache expects.
  const std::string summary = ui.view_cache.summary(m, static_cast<std::size_t>(&list - m.setlists.data()));
  theme::label({summary, 12, t.text_muted});
  ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
  const auto entries = library::setlist_entries(list, m);
  if (entries.empty()) {
    empty_note("Empty. Right-click any score card and choose Add to setlist.");
    return;
  }
  // The spacing is saved before the push below, so that each row can restore it inside while the
  // rows themselves stand only 2 apart.
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 2});
  for (std::size_t p = 0; p < entries.size(); ++p) {
    const library::SetlistEntry& e = entries[p];
    ImGui::PushID(static_cast<int>(e.index));
    theme::well_row_grained(std::tuple{"setlist_item", list.id, e.index}, true, [&] {
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, spacing});
      // The row's inside ends at the well's right margin.
      const float end = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
      theme::label({fmt::format("{}.", p + 1), 12, t.text_muted});
      ImGui::SameLine();
      // The controls from the right end: remove, down, up, then the playing time.
      const bool down = p + 1 < entries.size(), up = p > 0;
      const float duration_w = e.duration.empty() ? 0 : theme::measure_text(e.duration, 12).x + 8;
      // Each chevron takes 22 plus the 8 of item spacing pushed above. Without a playing time, a
      // middle row needs 22 + 30 + 30 = 82, the first or last of several 52, and a lone entry 22.
      const float group = 22 + (down ? 30 : 0) + (up ? 30 : 0) + duration_w;
      // A long title or composer list is cut short with an ellipsis before the controls, which
      // keep their place at the right end; the whole text is its tooltip.
      const float text_end = end - group - 8;
      // Room is measured anew at each call, because the cursor moves on once the title is drawn.
      auto room = [&] { return std::max(text_end - ImGui::GetCursorScreenPos().x, 1.0f); };
      theme::Truncated cut;
      // The edge is kept at least 1 to the right of the cursor, so the title never gets a zero or
      // negative width in a narrow window.
      theme::with_right_edge(std::max(text_end, ImGui::GetCursorScreenPos().x + 1), [&] {
        cut = theme::paint_truncated({bidi::bidi_reshape(e.title), 13, t.text, theme::Family::Proportional, false, true},
                                     theme::Sense::Hover);
      });
      if (cut.truncated) cut.response.fancy_tooltip(cut.full);
      l.texts.push_back(e.title);
      if (!e.composers.empty()) {
        ImGui::SameLine();
        // With 24 points or less left, the composers are dropped altogether. Past this test the
        // edge surely lies right of the cursor, so it needs no max as the title's did.
        if (room() > 24) {
          theme::Truncated people;
          theme::with_right_edge(text_end, [&] {
            people = theme::paint_truncated({bidi::bidi_reshape(e.composers), 12, t.text_muted}, theme::Sense::Hover);
          });
          if (people.truncated) people.response.fancy_tooltip(people.full);
        }
      }
      ImGui::SameLine();
      // The controls line up at the right end, but never move back over text already drawn.
      ImGui::SetCursorScreenPos({std::max(end - group, ImGui::GetCursorScreenPos().x), ImGui::GetCursorScreenPos().y});
      if (!e.duration.empty()) {
        theme::label({e.duration, 12, t.text_muted});
        ImGui::SameLine();
      }
      // One rectangle serves all three icons, since small_icon overwrites it before each use.
      theme::Rect where;
      if (up) {
        // `up` holds only when p is above 0, so p - 1 cannot wrap round.
        if (small_icon(0, "Move up", &where)) da::set_action(action, act::MoveSetlistItem{list.id, p, p - 1});
        l.setlist_controls.emplace_back(fmt::format("up:{}", p), where);
        ImGui::SameLine();
      }
      if (down) {
        if (small_icon(1, "Move down", &where)) da::set_action(action, act::MoveSetlistItem{list.id, p, p + 1});
        l.setlist_controls.emplace_back(fmt::format("down:{}", p), where);
        ImGui::SameLine();
      }
      if (small_icon(2, "Remove from setlist", &where))
        da::set_action(action, act::RemoveSetlistItem{list.id, e.index});
      l.setlist_controls.emplace_back(fmt::format("remove:{}", p), where);
      // This pops the row's inner spacing and must stay inside the lambda, paired with its push;
      // the tighter spacing between rows is popped after the loop.
      ImGui::PopStyleVar();
    });
    ImGui::PopID();
  }
  ImGui::PopStyleVar();
}

}  // namespace client::library_window
