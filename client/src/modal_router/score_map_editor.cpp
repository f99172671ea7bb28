/*
 * Draws the window in which a score's systems, bands, instruments and markings are corrected, and
 * the progress window of the analysis job. Each frame render draws the page preview, the side
 * panel and the footer; changes to the map go through e.apply, apart from undo and redo, which
 * swap whole maps. The selected band, set by a click on the page and read by the side panel, links
 * the two halves. Page positions are fractions from 0 to 1 and become screen points only inside
 * page_preview. Texts being typed live outside the editor, per toolkit context, until they are
 * committed. render does not save or remove anything itself: it returns a code for the caller to
 * act on.
 */
#include "client/src/modal_router/score_map_editor.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"

namespace client::modal_router::score_map_ui {

namespace da = document_actions;

namespace {

constexpr std::array<theme::Color32, 8> kPalette{theme::rgb(0xD6, 0x9E, 0x2E), theme::rgb(0x42, 0x85, 0xF4),
                                                 theme::rgb(0x34, 0xA8, 0x53), theme::rgb(0xAB, 0x47, 0xBC),
                                                 theme::rgb(0xEA, 0x43, 0x35), theme::rgb(0x00, 0xAC, 0xC1),
                                                 theme::rgb(0x7C, 0xB3, 0x42), theme::rgb(0xFF, 0x70, 0x43)};

const char* edge_name(sm::Edge e) {
  switch (e) {
    case sm::Edge::Left: return "Left";
    case sm::Edge::Top: return "Top";
    case sm::Edge::Right: return "Right";
    case sm::Edge::Bottom: return "Bottom";
  }
  return "Top";
}

// The palette colour of an instrument at this alpha, premultiplied in linear light.
theme::Color32 palette_color(std::uint16_t id, std::uint8_t alpha) {
  // Instruments whose ids are eight apart share a colour: 1 and 9 both take the second entry.
  const theme::Color32 c = kPalette[id % 8];
  return theme::from_unmultiplied(c.r, c.g, c.b, alpha);
}

theme::Response editor_chip(std::string_view label, bool enabled = true, bool danger = false, float min_width = 0) {
  ImGui::BeginDisabled(!enabled);
  theme::ButtonSpec spec = theme::chip(label, chip_colors(theme::active_theme(), danger));
  spec.rounding = 17;
  spec.min_size = {min_width, 34};
  theme::Response r = theme::add(spec);
  ImGui::EndDisabled();
  // A disabled chip reports no click whatever the control returns, so callers can act on clicked
  // without testing enabled again.
  r.clicked = r.clicked && enabled;
  return r;
}

// Where a control was drawn, kept in the window's storage for whoever needs to aim at it.
void remember_rect(const char* key, const theme::Rect& r) {
  // The key is pushed as an id scope, so the same four names can be used for every control without
  // overwriting each other. A reader must push the same key in the same window.
  ImGui::PushID(key);
  ImGuiStorage* memory = ImGui::GetStateStorage();
  memory->SetFloat(ImGui::GetID("min_x"), r.min.x);
  memory->SetFloat(ImGui::GetID("min_y"), r.min.y);
  memory->SetFloat(ImGui::GetID("max_x"), r.max.x);
  memory->SetFloat(ImGui::GetID("max_y"), r.max.y);
  ImGui::PopID();
}

bool chip_button(std::string_view label, bool enabled = true, bool danger = false) {
  return editor_chip(label, enabled, danger).clicked;
}

// The page with its bands and draggable lines, scaled into at most 520 × 600 points.
void page_preview(da::ScoreMapEditor& e, const PageView& view) {
  // A view without a width falls back to a page of 612 × 792 points, an aspect of about 1.29.
  const float aspect = view.width > 0 ? view.height / view.width : 792.0f / 612.0f;
  // At most 520 × 600, and short enough on a low screen that the footer stays in view.
  const float tallest = std::clamp(ImGui::GetIO().DisplaySize.y - 290, 200.0f, 600.0f);
  // The width is tried first, and the height limit then shrinks both sides alike. A 612 × 792 page
  // at width 520 would be 673 high, so on a tall screen it becomes about 464 × 600. On a screen
  // 700 high the limit is 410 and the width about 317.
  float w = 520, h = 520 * aspect;
  if (h > tallest) {
    h = tallest;
    w = tallest / aspect;
  }
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::PushID("score_map_preview");
  // Where the page lies, kept in the window's storage for whoever needs to aim at it.
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("origin_x"), origin.x);
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("origin_y"), origin.y);
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("width"), w);
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("height"), h);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(origin.x + w, origin.y + h);
  // Knobs and outlines on the page's edge are drawn whole.
  dl->PushClipRect(ImVec2(origin.x - 6, origin.y - 6), ImVec2(end.x + 6, end.y + 6), true);
  if (view.texture != 0)
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(view.texture)), origin, end);
  else
    dl->AddRectFilled(origin, end, IM_COL32(255, 255, 255, 255));
  auto to_screen = [&](float x, float y) { return ImVec2(origin.x + x * w, origin.y + y * h); };
  auto line_ends = [&](const HandleLine& line) {
    const ImVec2 a = line.horizontal ? to_screen(line.from, line.at) : to_screen(line.at, line.from);
    const ImVec2 b = line.horizontal ? to_screen(line.to, line.at) : to_screen(line.at, line.to);
    return std::make_pair(a, b);
  };

  // The pending edit of a line being dragged: shown live on a copy, made once on release.
  std::optional<sm::edit::ScoreMapEdit> pending;
  // Tells the last frame of a drag from the ones before it: while false, the edit is only
  // previewed; when true, it is applied to the real map. One drag therefore calls e.apply once,
  // not once per frame.
  bool released = false;
  const sm::PageMap* page = e.map.page(e.page);
  if (page) {
    for (std::uint32_t s = 0; s < page->systems.size(); ++s)
      for (const HandleLine& line : handles(s, page->systems[s])) {
        // Six points either side of the line.
        const auto [a, b] = line_ends(line);
        // A horizontal line from x 100 to 400 at y 200 gets a hit area starting at (100, 194) and
        // measuring 300 × 12; an upright line is widened in x instead. The minimum of 1 along the
        // line is there because the toolkit does not accept a button of zero size.
        const ImVec2 min(std::min(a.x, b.x) - (line.horizontal ? 0 : 6),
                         std::min(a.y, b.y) - (line.horizontal ? 6 : 0));
        const ImVec2 size(std::max(std::abs(b.x - a.x), 1.0f) + (line.horizontal ? 0 : 12),
                          std::max(std::abs(b.y - a.y), 1.0f) + (line.horizontal ? 12 : 0));
        ImGui::SetCursorScreenPos(min);
        // The id is built from the page and the handle, not from the position, so the button stays
        // the same one while its line moves under the pointer. An id that changed with the
        // position would end the drag at once.
        const std::string id = fmt::format("score_map_handle {} {}", e.page, handle_text(line.handle));
        ImGui::InvisibleButton(id.c_str(), size);
        if (ImGui::IsItemHovered() || ImGui::IsItemActive())
          ImGui::SetMouseCursor(line.horizontal ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
        // In the frame of the release the button is no longer active, so this has to be asked
        // separately or the final position would never be applied.
        const bool stopped = ImGui::IsItemDeactivated();
        if (ImGui::IsItemActive() || stopped) {
          const ImVec2 p = ImGui::GetIO().MousePos;
          // The pointer becomes a fraction of the page: 300 points below the top of a page drawn
          // 600 high is 0.5. It can fall outside 0 to 1 when the pointer leaves the page;
          // drag_edit limits it.
          const float value = line.horizontal ? (p.y - origin.y) / h : (p.x - origin.x) / w;
          pending = drag_edit(e.page, line.handle, value);
          released = stopped;
        }
      }
  }
  // The page itself after the lines, so that a line is hit before the page under it.
  ImGui::SetCursorScreenPos(origin);
  ImGui::InvisibleButton("score_map_page", ImVec2(w, h));
  if (page && ImGui::IsItemClicked()) {
    const ImVec2 p = ImGui::GetIO().MousePos;
    // A click that hits no band clears the selection, and the side panel goes back to its hint.
    e.selected = band_at(*page, (p.x - origin.x) / w, (p.y - origin.y) / h);
  }

  const sm::ScoreMap* drawn = &e.map;
  std::optional<sm::ScoreMap> preview;
  if (pending && released) {
    e.apply(*pending);
  } else if (pending) {
    // The edit is tried on a copy. If it yields no map, preview stays empty and the map is drawn
    // as it stands, so a line dragged to a refused place does not follow the pointer.
    auto got = sm::edit::apply(e.map, *pending);
    if (auto* m = std::get_if<sm::ScoreMap>(&got)) preview = std::move(*m);
    if (preview) drawn = &*preview;
  }
  // The page is looked up again because the release above may have changed e.map, and a preview is
  // a different map altogether. From here on the earlier pointer serves only as a sign that there
  // was a page.
  const sm::PageMap* shown = page ? drawn->page(e.page) : nullptr;
  const theme::Tokens tk = theme::tokens();
  for (std::uint32_t s = 0; shown && s < shown->systems.size(); ++s) {
    const sm::SystemMap& sys = shown->systems[s];
    // Markings are outlined only in a system that has a header; without one they are still listed
    // in the side panel.
    if (sys.header) {
      dl->AddRectFilled(to_screen(sys.header->left, sys.header->top), to_screen(sys.header->right, sys.header->bottom),
                        theme::to_toolkit(theme::rgba(41, 41, 41, 30)));
      for (const sm::Marking& m : sys.markings) {
        const ImVec2 a = to_screen(m.rect.left, m.rect.top), b = to_screen(m.rect.right, m.rect.bottom);
        dl->AddRect(ImVec2(a.x - 1.5f, a.y - 1.5f), ImVec2(b.x + 1.5f, b.y + 1.5f), theme::to_toolkit(tk.accent), 2, 0,
                    1);
      }
    }
    for (std::uint32_t k = 0; k < sys.bands.size(); ++k) {
      const sm::Band& band = sys.bands[k];
      const ImVec2 a = to_screen(sys.bounds.left, band.top), b = to_screen(sys.bounds.right, band.bottom);
      theme::paint(dl, theme::RectShape{{{a.x, a.y}, {b.x, b.y}}, 0, band_color(band.instrument_id), {}});
      if (e.selected && e.selected->first == s && e.selected->second == k)
        dl->AddRect(a, b, theme::to_toolkit(tk.accent), 0, 0, 2);
      const std::string label = band_label(*drawn, band.instrument_id);
      theme::draw_text_anchored(dl, {b.x - 4, a.y + 2}, {1, 0}, label, 10, theme::rgb(0x3C, 0x32, 0x28));
    }
    const ImU32 outline = theme::to_toolkit(sys.needs_review ? tk.danger : tk.accent);
    dl->AddRect(to_screen(sys.bounds.left, sys.bounds.top), to_screen(sys.bounds.right, sys.bounds.bottom), outline, 0,
                0, 1.5f);
    // The lines come from the map being drawn, so during a drag they show the previewed position,
    // while the hit areas above were laid out from the stored one.
    for (const HandleLine& line : handles(s, sys)) {
      const auto [a, b] = line_ends(line);
      dl->AddLine(a, b, outline, 1);
      const ImVec2 mid((a.x + b.x) / 2, (a.y + b.y) / 2);
      const ImVec2 half = line.horizontal ? ImVec2(9, 2) : ImVec2(2, 9);
      dl->AddRectFilled(ImVec2(mid.x - half.x, mid.y - half.y), ImVec2(mid.x + half.x, mid.y + half.y), outline, 2);
    }
  }
  dl->PopClipRect();
  ImGui::PopID();
}

const std::vector<theme::DropdownItem<sm::MarkingKind>>& kind_items() {
  static const std::vector<theme::DropdownItem<sm::MarkingKind>> items{
      theme::DropdownItem<sm::MarkingKind>::Choice("Rehearsal", sm::MarkingKind::rehearsal),
      theme::DropdownItem<sm::MarkingKind>::Choice("Tempo", sm::MarkingKind::tempo),
      theme::DropdownItem<sm::MarkingKind>::Choice("Bar number", sm::MarkingKind::measure_number),
      theme::DropdownItem<sm::MarkingKind>::Choice("Other", sm::MarkingKind::other)};
  return items;
}

// A field of the panel, and whether it holds the keyboard focus and whether it gave it up this
// frame.
struct Field {
  theme::Response response;
  bool focused = false, lost_focus = false;
};
Field text_field(const char* id, std::string& text, std::string_view hint, float width) {
  // Focus is read before and after the field is drawn. Held before and not after means it was lost
  // in this frame, so the loss is reported once and a commit that hangs on it does not repeat.
  const bool before = theme::has_focus(ImGui::GetID(id));
  Field f{
      theme::sized_field(theme::serif_font(12.5f), theme::FieldEditor{id, text, hint}, theme::style_library_fields, width, 28, 8)};
  f.focused = theme::has_focus(f.response.id);
  f.lost_focus = before && !f.focused;
  return f;
}

// Texts typed but not committed, in the toolkit context's memory: the instrument list's drafts
// and each marking row's text, by the id of their place. They end with their context (a later
// context may reuse the address).
struct Drafts {
  std::map<ImGuiID, NameDrafts> names;
  std::map<ImGuiID, std::string> markings;
};
// Keyed by context so that two contexts with equal widget ids do not share texts.
std::map<ImGuiContext*, Drafts>& all_drafts() {
  static std::map<ImGuiContext*, Drafts> all;
  return all;
}
Drafts& drafts_here() {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  auto it = all_drafts().find(ctx);
  // Returning here for a known context also keeps the shutdown hook from being added more than
  // once per context.
  if (it != all_drafts().end()) return it->second;
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  // The context is passed in as an argument, so the callback needs no capture and can be a plain
  // function pointer. AddContextHook copies the hook, which is why a local one is enough.
  hook.Callback = [](ImGuiContext* c, ImGuiContextHook*) { all_drafts().erase(c); };
  ImGui::AddContextHook(ctx, &hook);
  return all_drafts()[ctx];
}

// One row per instrument: swatch, name and short fields, "Merge".
void instrument_rows(da::ScoreMapEditor& e, NameDrafts& drafts) {
  // A copy, because a rename or a merge inside the loop can change the map's own list while it is
  // being walked.
  const std::vector<sm::Instrument> rows = e.map.instruments;
  // A row is as tall as its "Merge" chip; the list shows every row up to 240 points, then scrolls.
  const float row = 34 + ImGui::GetStyle().ItemSpacing.y;
  // With a spacing of 4 a row takes 38 points: three rows give 114, seven would give 266 and are
  // held to 240. The minimum of 1 matters for an empty list, since the toolkit reads a child
  // height of 0 as "use all the space left".
  const float height = std::min(240.0f, std::max(1.0f, row * static_cast<float>(rows.size())));
  ImGui::BeginChild("score_map_instruments", ImVec2(320, height), false);
  for (const sm::Instrument& row : rows) {
    ImGui::PushID(row.id);
    // The draft is filled from the map only when there is none yet; later frames keep what was
    // typed.
    NameDraft& d = drafts.try_emplace(row.id, NameDraft{row.name, row.abbrev}).first->second;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    theme::paint(ImGui::GetWindowDrawList(),
                 theme::RectShape{{{at.x, at.y + 4}, {at.x + 8, at.y + 16}}, 2, palette_color(row.id, 184), {}});
    ImGui::Dummy(ImVec2(12, 12));
    ImGui::SameLine(0, 0);
    const Field name = text_field("name", d.name, "Name", 120);
    ImGui::SameLine();
    const Field abbrev = text_field("short", d.abbrev, "Short", 56);
    // Read from the map again, since an edit in an earlier row may have changed it in this frame.
    // If this instrument is gone, the copied row stands in.
    const sm::Instrument now = e.map.instrument(row.id) ? *e.map.instrument(row.id) : row;
    // Both fields are judged together, so leaving either one commits the name and the short form
    // in a single rename.
    switch (draft_step(now, d, name.lost_focus || abbrev.lost_focus, name.focused || abbrev.focused)) {
      case DraftStep::Commit:
        if (e.apply(sm::edit::RenameInstrument{row.id, d.name, d.abbrev})) d = {now.name, now.abbrev};
        break;
      case DraftStep::Revert: d = {now.name, now.abbrev}; break;
      case DraftStep::Keep: break;
    }
    ImGui::SameLine();
    using MergeItem = theme::DropdownItem<std::optional<std::uint16_t>>;
    // The first entry is a heading without an id; the rest are the instruments this one can be
    // folded into.
    std::vector<MergeItem> items;
    for (MergeRow& m : merge_rows(e.map, row.id))
      items.push_back(m.into ? MergeItem::Choice(std::move(m.label), m.into) : MergeItem::Header(std::move(m.label)));
    // A menu of actions: no row is the current one.
    if (auto into = theme::dropdown_menu<std::optional<std::uint16_t>>(
            std::tuple{"score_map_merge", row.id}, std::nullopt, "Merge", std::nullopt, items, 0);
        into && *into)
      e.apply(sm::edit::MergeInstruments{**into, row.id});
    ImGui::PopID();
  }
  ImGui::EndChild();
}

// The selected band: whose it is, split it, remove its system, and the markings above it.
void band_panel(da::ScoreMapEditor& e) {
  const theme::Tokens tk = theme::tokens();
  const auto [s, b] = *e.selected;
  const sm::PageMap* page = e.map.page(e.page);
  // The selection is only a pair of indices, and undo, redo or another edit can leave it pointing
  // past the end. It is checked each frame before use and dropped when it no longer fits.
  if (!page || s >= page->systems.size() || b >= page->systems[s].bands.size()) {
    e.selected.reset();
    return;
  }
  // A copy, so that the rest of the panel reads one steady state even after an edit below has
  // changed the map.
  const sm::SystemMap sys = page->systems[s];
  const std::uint32_t p = e.page;
  theme::label({fmt::format("System {} \u00b7 band {}", s + 1, b + 1), 13, tk.text_strong});
  std::vector<theme::DropdownItem<std::uint16_t>> players;
  for (const sm::Instrument& i : e.map.instruments)
    players.push_back(theme::DropdownItem<std::uint16_t>::Choice(i.name, i.id));
  // The dropdown works on this local value; the map changes only through the edit when it reports
  // a choice.
  std::uint16_t plays = sys.bands[b].instrument_id;
  if (theme::dropdown(std::tuple{"score_map_assign", p, s, b}, "Plays", plays, players, 200))
    e.apply(sm::edit::AssignBand{plays, p, s, b});
  // Both chips are drawn before either click is acted on, so the row is complete in the frame of
  // the click.
  const bool split = editor_chip("Split Band").fancy_tooltip("Two staves read as one: split this band in half").clicked;
  ImGui::SameLine();
  const bool remove =
      editor_chip("Remove System", true, true).fancy_tooltip("Not music: a title or a footnote").clicked;
  // The cut is the middle of the band: top 0.20 and bottom 0.30 give 0.25.
  if (split) e.apply(sm::edit::SplitBand{p, s, b, (sys.bands[b].top + sys.bands[b].bottom) / 2});
  if (remove) {
    e.apply(sm::edit::RemoveSystem{p, s});
    // After the removal the index may name another system or none, so its markings are not drawn
    // in this frame.
    return;
  }
  theme::extra_gap(12);
  theme::label({"Markings above every part", 13, tk.text_strong});
  for (std::uint32_t k = 0; k < sys.markings.size(); ++k) {
    const sm::Marking& m = sys.markings[k];
    ImGui::PushID(static_cast<int>(k));
    // The draft belongs to a place, made of page, system and marking number, not to the marking's
    // text. The number is also pushed above, which keeps the "text" fields of different rows
    // apart.
    const ImGuiID draft_id = ImGui::GetID(fmt::format("score_map_marking_text {} {} {}", p, s, k).c_str());
    sm::MarkingKind kind = m.kind;
    theme::dropdown(std::tuple{"score_map_kind", p, s, k}, std::nullopt, kind, kind_items(), 118);
    ImGui::SameLine();
    auto& texts = drafts_here().markings;
    std::string& draft = texts.try_emplace(draft_id, m.text).first->second;
    const Field field = text_field("text", draft, "", 100);
    // A new kind is applied at once and takes the typed text along; text alone waits until the
    // field loses the focus and is sent only if it differs. The draft is then dropped, so the next
    // frame starts from the map.
    if (kind != m.kind || (field.lost_focus && draft != m.text)) {
      e.apply(sm::edit::EditMarking{kind, p, s, k, draft});
      texts.erase(draft_id);
    }
    ImGui::SameLine();
    if (chip_button("Delete", true, true)) {
      e.apply(sm::edit::RemoveMarking{p, s, k});
      texts.erase(draft_id);
    }
    ImGui::PopID();
  }
  if (chip_button("Add Marking")) e.apply(new_marking(p, s, sys));
}

}  // namespace

void side_panel(da::ScoreMapEditor& e) {
  const theme::Tokens tk = theme::tokens();
  ImGui::PushID("score_map_side_panel");
  theme::label({"Instruments", 13, tk.text_strong});
  // The reference stays valid while the panel runs: adding entries to a std::map does not move the
  // existing ones.
  NameDrafts& drafts = drafts_here().names[ImGui::GetID("score_map_name_drafts")];
  instrument_rows(e, drafts);
  // Runs after the rows because a merge there can take an instrument off the map in this very
  // frame.
  std::erase_if(drafts, [&](const auto& kv) { return e.map.instrument(kv.first) == nullptr; });
  theme::extra_gap(12);
  if (chip_button("Add Instrument")) e.apply(sm::edit::AddInstrument{next_instrument_name(e.map), ""});
  theme::extra_gap(12);
  theme::rule();
  theme::extra_gap(12);
  // Tested after the instrument rows, whose edits may have shifted the bands; band_panel checks
  // the indices itself.
  if (e.selected)
    band_panel(e);
  else
    theme::label({"Click a band on the page to change it.", 12, tk.text_muted});
  ImGui::PopID();
}

// Picks one row by theme and one half of it by danger. The rows must stand in the order
// theme_index counts the themes. In the fourth row the danger chip has a fill of its own; in the
// others both chips share theirs.
theme::ChipStyle chip_colors(theme::AppTheme t, bool danger) {
  using theme::rgb;
  struct Row {
    theme::Color32 fill, text, outline, danger_fill, danger_text, danger_outline;
  };
  static constexpr std::array<Row, theme::kThemeCount> kRows{{
      {rgb(0x14, 0x11, 0x10), rgb(0xF2, 0xDD, 0xB8), rgb(0x5A, 0x4A, 0x38), rgb(0x14, 0x11, 0x10),
       rgb(0xD6, 0x6A, 0x54), rgb(0x2E, 0x27, 0x21)},
      {rgb(0xFF, 0xFF, 0xFF), rgb(0x12, 0x12, 0x14), rgb(0xD2, 0xD2, 0xD7), rgb(0xFF, 0xFF, 0xFF),
       rgb(0xC0, 0x32, 0x22), rgb(0xD2, 0xD2, 0xD7)},
      {rgb(0xFA, 0xF5, 0xED), rgb(0x1C, 0x15, 0x0D), rgb(0xD8, 0xC8, 0xB0), rgb(0xFA, 0xF5, 0xED),
       rgb(0xB8, 0x2E, 0x1E), rgb(0xD8, 0xC8, 0xB0)},
      {rgb(0xEA, 0xDB, 0xC0), rgb(0x1C, 0x15, 0x0D), rgb(0xC8, 0xB6, 0x9A), rgb(0xFA, 0xF5, 0xED),
       rgb(0xB8, 0x2E, 0x1E), rgb(0xD8, 0xC8, 0xB0)},
      {rgb(0xF8, 0xFB, 0xFF), rgb(0x0E, 0x1A, 0x2A), rgb(0xCC, 0xDA, 0xEA), rgb(0xF8, 0xFB, 0xFF),
       rgb(0xCC, 0x34, 0x34), rgb(0xCC, 0xDA, 0xEA)},
  }};
  const Row& r = kRows[theme::theme_index(t)];
  return danger ? theme::ChipStyle{r.danger_fill, r.danger_text, r.danger_outline, 14}
                : theme::ChipStyle{r.fill, r.text, r.outline, 13};
}

// Unchanged drafts are left alone. A changed one is committed when a field was just left, kept
// while a field has the focus, and otherwise reverted, which is how a name changed by undo reaches
// the fields. Leaving is tested before focus, so moving from the name to the short field within
// one frame still commits.
DraftStep draft_step(const sm::Instrument& now, const NameDraft& d, bool left, bool focused) {
  const bool changed = d.name != now.name || d.abbrev != now.abbrev;
  if (!changed) return DraftStep::Keep;
  if (left) return DraftStep::Commit;
  return focused ? DraftStep::Keep : DraftStep::Revert;
}

// For Violin (1) and Cello (2), asking with id 1 gives the heading "Fold Violin into" and then
// Cello with id 2. A lone instrument gets only the heading.
std::vector<MergeRow> merge_rows(const sm::ScoreMap& map, std::uint16_t id) {
  const sm::Instrument* self = map.instrument(id);
  std::vector<MergeRow> rows{{fmt::format("Fold {} into", self ? self->name : ""), std::nullopt}};
  for (const sm::Instrument& i : map.instruments)
    if (i.id != id) rows.push_back({i.name, i.id});
  return rows;
}

sm::edit::AddMarking new_marking(std::uint32_t page, std::uint32_t system, const sm::SystemMap& s) {
  // Without a header the marking starts 0.03 above the system, but not above the page: a system
  // whose top is 0.02 would give -0.01, so the marking runs from 0 to 0.02. Its height ends at the
  // system's top in either case.
  const float top = std::max(0.0f, s.header ? s.header->top : s.bounds.top - 0.03f);
  return sm::edit::AddMarking{page, system, "A", sm::NormRect{s.bounds.left, top, s.bounds.left + 0.06f, s.bounds.top},
                              sm::MarkingKind::rehearsal};
}

// Doubled braces print as single ones: "Boundary { system: 0, upper_band: 1 }". page_preview
// builds button ids from this text, so two handles on a page must not give the same one.
std::string handle_text(const Handle& h) {
  if (const auto* b = std::get_if<Boundary>(&h))
    return fmt::format("Boundary {{ system: {}, upper_band: {} }}", b->system, b->upper_band);
  if (const auto* x = std::get_if<EdgeHandle>(&h))
    return fmt::format("Edge {{ system: {}, edge: {} }}", x->system, edge_name(x->edge));
  return fmt::format("HeaderTop {{ system: {} }}", std::get<HeaderTop>(h).system);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> band_at(const sm::PageMap& page, float x, float y) {
  for (std::uint32_t s = 0; s < page.systems.size(); ++s) {
    const sm::SystemMap& sys = page.systems[s];
    // Goes on to the next system instead of giving up, as another one may cover this x.
    if (x < sys.bounds.left || x > sys.bounds.right) continue;
    // Both edges count as inside and the first match wins, so a point on the line shared by two
    // bands belongs to the upper one when the bands are listed from the top down.
    for (std::uint32_t k = 0; k < sys.bands.size(); ++k)
      if (sys.bands[k].top <= y && y <= sys.bands[k].bottom) return std::make_pair(s, k);
  }
  return std::nullopt;
}

std::string band_label(const sm::ScoreMap& map, std::uint16_t id) {
  const sm::Instrument* i = map.instrument(id);
  // A band can carry an id that the map has no instrument for; it is then labelled with a question
  // mark instead of failing.
  if (!i) return "?";
  return i->abbrev.empty() ? i->name : i->abbrev;
}

// Used both for the hit areas and for the drawing in page_preview, so what is seen and what can be
// grabbed agree. A system with three bands and a header gives seven lines: four edges, two
// boundaries and the header's top.
std::vector<HandleLine> handles(std::uint32_t i, const sm::SystemMap& s) {
  const auto& r = s.bounds;
  std::vector<HandleLine> out{
      {EdgeHandle{i, sm::Edge::Top}, r.top, true, r.left, r.right},
      {EdgeHandle{i, sm::Edge::Bottom}, r.bottom, true, r.left, r.right},
      {EdgeHandle{i, sm::Edge::Left}, r.left, false, r.top, r.bottom},
      {EdgeHandle{i, sm::Edge::Right}, r.right, false, r.top, r.bottom},
  };
  // Boundary k lies at the bottom of band k, and the last band has none. Writing k + 1 < size
  // rather than k < size - 1 keeps an empty list from wrapping round.
  for (std::size_t k = 0; k + 1 < s.bands.size(); ++k)
    out.push_back({Boundary{i, static_cast<std::uint32_t>(k)}, s.bands[k].bottom, true, r.left, r.right});
  if (s.header) out.push_back({HeaderTop{i}, s.header->top, true, r.left, r.right});
  return out;
}

sm::edit::ScoreMapEdit drag_edit(std::uint32_t page, const Handle& h, float value) {
  // A pointer dragged off the page stops at its edge: 1.2 becomes 1.
  value = std::clamp(value, 0.0f, 1.0f);
  if (const auto* b = std::get_if<Boundary>(&h)) return sm::edit::MoveBoundary{page, b->system, b->upper_band, value};
  if (const auto* x = std::get_if<EdgeHandle>(&h)) return sm::edit::MoveEdge{x->edge, page, x->system, value};
  return sm::edit::MoveHeaderTop{page, std::get<HeaderTop>(h).system, value};
}

// Fainter than the swatch in the instrument list, which uses the same colour at alpha 184, so the
// notes stay readable under the band.
theme::Color32 band_color(std::uint16_t id) { return palette_color(id, 46); }

StepperLabel stepper_label(const da::ScoreMapEditor& e) {
  // An empty map still counts as one page, so its label reads "Page 1 of 1 · 0 systems" rather
  // than "of 0".
  const std::uint32_t n = std::max<std::uint32_t>(e.map.page_count, 1);
  const sm::PageMap* p = e.map.page(e.page);
  const std::size_t s = p ? p->systems.size() : 0;
  const bool review =
      p && std::any_of(p->systems.begin(), p->systems.end(), [](const sm::SystemMap& m) { return m.needs_review; });
  std::string text = fmt::format("Page {} of {} \u00b7 {} system{}", e.page + 1, n, s, s == 1 ? "" : "s");
  if (review) text += " \u00b7 check this page";
  return {std::move(text), review};
}

void step_page(da::ScoreMapEditor& e, int delta) {
  const std::int64_t last = e.map.page_count == 0 ? 0 : std::int64_t(e.map.page_count) - 1;
  // Computed in signed 64 bits because the page number is unsigned: stepping back from 0 gives -1,
  // which is held to 0 instead of wrapping to the largest number.
  e.page = static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t(e.page) + delta, 0, last));
  // The selection holds no page number, so keeping it would select the band with the same indices
  // on the new page.
  e.selected.reset();
}

// A map that arrived unsaved can be saved without any edit; otherwise there must be a step left to
// undo.
bool save_enabled(const da::ScoreMapEditor& e) { return e.unsaved || !e.undo.empty(); }

void undo(da::ScoreMapEditor& e) {
  if (e.undo.empty()) return;
  // The current map is put on the redo list before it is overwritten, so redo can bring it back.
  // The selection is not touched here; band_panel drops it if it no longer fits.
  e.redo.push_back(std::move(e.map));
  e.map = std::move(e.undo.back());
  e.undo.pop_back();
}

void redo(da::ScoreMapEditor& e) {
  // The mirror of undo: the current map goes back on the undo list, which also makes saving
  // possible again.
  if (e.redo.empty()) return;
  e.undo.push_back(std::move(e.map));
  e.map = std::move(e.redo.back());
  e.redo.pop_back();
}

std::string next_instrument_name(const sm::ScoreMap& map) {
  return fmt::format("Instrument {}", map.instruments.size() + 1);
}

std::uint8_t render(da::ScoreMapEditor& e, const PageView& view) {
  // Escape closes before anything is drawn in this frame.
  if (frame::escape_for("Part map")) return kClose;
  const theme::Tokens tk = theme::tokens();
  std::uint8_t result = kKeepOpen;
  theme::begin_modal("score_map_editor", {0, 0});
  theme::label({"Part Map", 17, tk.text_strong});
  ImGui::SameLine();
  theme::count_badge_tinted("Experimental Feature", tk.accent)
      .fancy_tooltip("Split by Instrument is new. Check each part against the full score before you rely on it.");
  ImGui::SameLine();
  // The close button at the right end of the row.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetContentRegionMax().x - 34));
  const theme::Response close = theme::icon_button_sized(theme::icon_close, tk.text_muted, 34);
  remember_rect("score_map_close", close.rect);
  if (close.clicked) result = kClose;
  theme::label(
      {"Drag the lines to fit each instrument's staves. Click a band to change whose it is.", 12, tk.text_muted});
  theme::extra_gap(12);
  theme::rule();
  theme::extra_gap(12);
  ImGui::BeginGroup();
  page_preview(e, view);
  // The step happens before the label below is made, so the label already names the new page,
  // while the preview above still shows the old one for this frame.
  if (editor_chip("\u25c0", e.page != 0, false, 44).fancy_tooltip("Previous page").clicked) step_page(e, -1);
  ImGui::SameLine();
  const StepperLabel stepper = stepper_label(e);
  theme::label({stepper.text, 12.5f, stepper.review ? tk.danger : tk.text});
  ImGui::SameLine();
  const bool next = e.page + 1 < std::max<std::uint32_t>(e.map.page_count, 1);
  if (editor_chip("\u25b6", next, false, 44).fancy_tooltip("Next page").clicked) step_page(e, 1);
  ImGui::EndGroup();
  ImGui::SameLine(0, 16);
  ImGui::BeginGroup();
  side_panel(e);
  // Keeps the panel's group at least 320 points wide, whatever the panel holds.
  ImGui::Dummy(ImVec2(320, 1));
  ImGui::EndGroup();
  if (e.message) {
    theme::extra_gap(8);
    theme::label({*e.message, 12, tk.danger});
  }
  theme::extra_gap(12);
  theme::rule();
  theme::extra_gap(12);
  // Undo and redo run before the save button is drawn, so its enabled state already reflects them.
  if (chip_button("Undo", !e.undo.empty())) undo(e);
  ImGui::SameLine();
  if (chip_button("Redo", !e.redo.empty())) redo(e);
  if (view.stored_map) {
    ImGui::SameLine();
    if (chip_button("Remove Part Map", true, true)) result = kRemove;
  }
  // At the right edge, "Cancel" and then "Save Part Map", the rightmost; as wide as they were
  // drawn the frame before.
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID ends_width = ImGui::GetID("score_map_footer_end");
  ImGui::SameLine();
  // In the first frame no width is stored and 0 is used, so the pair starts at the right edge; the
  // width measured below puts it right in the next frame.
  ImGui::SetCursorPosX(
      std::max(ImGui::GetCursorPosX(), ImGui::GetContentRegionMax().x - memory->GetFloat(ends_width, 0)));
  const theme::Response cancel = editor_chip("Cancel");
  if (cancel.clicked) result = kClose;
  ImGui::SameLine(0, 8);
  ImGui::BeginDisabled(!save_enabled(e));
  const theme::Response save = theme::primary_large("Save Part Map");
  ImGui::EndDisabled();
  // Tested again because the click comes from the control, and the disabled state around it may
  // not be all that clicked depends on.
  if (save.clicked && save_enabled(e)) result = kSave;
  // Measured from the left of "Cancel" to the right of "Save Part Map", so the gap between them is
  // included.
  memory->SetFloat(ends_width, save.rect.max.x - cancel.rect.min.x);
  remember_rect("score_map_cancel", cancel.rect);
  remember_rect("score_map_save", save.rect);
  theme::end_modal();
  return result;
}

void render_progress(std::optional<da::AnalysisJob>& job) {
  if (!job) return;
  const bool escape = frame::escape_for("Score map job");
  const theme::Tokens tk = theme::tokens();
  theme::begin_modal("score_map_progress", {0, 0});
  theme::label({"Splitting by Instrument", 17, tk.text_strong});
  ImGui::SameLine();
  theme::count_badge_tinted("Experimental Feature", tk.accent)
      .fancy_tooltip("Split by Instrument is new. Check each part against the full score before you rely on it.");
  theme::extra_gap(12);
  {
    // A spinner: an arc turning with the clock.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float t = static_cast<float>(ImGui::GetTime());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The arc covers 4.2 radians, about 240 degrees, and turns by 6 radians a second, a little
    // over one second per turn.
    dl->PathArcTo(ImVec2(p.x + 8, p.y + 8), 6, t * 6, t * 6 + 4.2f, 16);
    dl->PathStroke(theme::to_toolkit(tk.accent), 0, 2);
    ImGui::Dummy(ImVec2(18, 16));
  }
  ImGui::SameLine();
  theme::label({job->label(), 13, tk.text});
  theme::extra_gap(8);
  // Each counter is read once, so the test for zero and the division below use the same total.
  const std::uint32_t done = job->done->load(), total = job->total->load();
  // An unknown total of 0 shows an empty bar instead of dividing by zero. 30 of 120 fills a
  // quarter, and a count beyond the total is held at full.
  ImGui::ProgressBar(total > 0 ? std::min(1.0f, static_cast<float>(done) / static_cast<float>(total)) : 0.0f,
                     ImVec2(340, 8), "");
  theme::extra_gap(12);
  theme::label({"Finding staves, systems and instrument names. Nothing on the score changes.", 11.5f, tk.text_muted});
  theme::extra_gap(12);
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetContentRegionMax().x - 80));
  const bool cancel = chip_button("Cancel");
  ImGui::Dummy(ImVec2(360, 1));
  theme::end_modal();
  if (cancel || escape) {
    // The job is moved out and the caller's optional emptied before the flag is raised, so the
    // window is gone from the next frame on. This comes after end_modal because the drawing above
    // still reads the job.
    da::AnalysisJob taken = std::move(*job);
    job.reset();
    taken.cancel->store(true);
  }
}

}  // namespace client::modal_router::score_map_ui
