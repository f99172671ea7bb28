/*
 * Draws the floating chrome with Dear ImGui, afresh on each frame: keys, cards, menus, toasts, the
 * timeline bar, and the practice and room controls. Callers pass in the current state and get back
 * what was clicked; acting on it is left to them. Many controls sit in show_island, which opens a
 * window, runs a content callback, paints a card beneath it and notes the card's rectangle in the
 * ChromeRegistry under a name. Menus are built as rows, and the index of a clicked row is
 * translated back into an action. Style pushes go on a shared stack, so each function must pop
 * exactly what it pushed.
 */
#include "client/src/chrome/gui.hpp"

#include "shared/src/room_roster/room_roster.hpp"

#include <string>

#include <fmt/format.h>

#include "client/src/chrome/paint.hpp"
#include "client/src/chrome/toast.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/ui/widgets/controls.hpp"
#include "client/src/ui/widgets/dropdown.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::chrome {

namespace {
ImVec2 iv(Vec2 v) { return {v.x, v.y}; }
Vec2 vv(ImVec2 v) { return {v.x, v.y}; }

uint32_t hover_id(uint32_t id) { return id ^ 0x686f7672u; }  // the key's id extended with "hover"

// Relies on Pivot listing its nine positions row by row, left to right: the remainder by 3 is the
// column and the quotient the row. Value 5 gives (1, 0.5), the middle of the right edge.
// Reordering the enum would shift every window placed through show_island.
ImVec2 pivot_fraction(Pivot p) {
  const int i = static_cast<int>(p);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}
}  // namespace

// Works below ImGui's public button call: it reserves the square, registers it as an item, asks
// for the button behaviour and then paints the key itself. The steps must stay in this order,
// because the hover and click queries refer to the item just added.
KeyResult show_key(ChromeRegistry& reg, const Key& key, AppTheme theme) {
  KeyResult out;
  // The id comes from the name within the current window, so two keys in one window need different
  // names or they would share their hover and press state.
  const ImGuiID id = ImGui::GetID(key.name.c_str());
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImVec2 pos = w->DC.CursorPos;
  const ImRect bb(pos, ImVec2(pos.x + key.size, pos.y + key.size));
  ImGui::ItemSize(bb);
  out.rect = {vv(bb.Min), vv(bb.Max)};
  // Noted before the clipping test below, so the registry has the key's place even on a frame
  // where it is scrolled or clipped away.
  note_rect(reg, key.name, out.rect);
  // A clipped key returns with its rectangle filled in and no interaction read.
  if (!ImGui::ItemAdd(bb, id)) return out;
  if (key.enabled) {
    out.clicked = ImGui::ButtonBehavior(bb, id, &out.hovered, &out.held);
    // The right button reports on press, while the left click above reports on release over the
    // key, which is ButtonBehavior's default.
    out.secondary_clicked = out.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  } else {
    // A disabled key still tracks hovering, so that its hover card can be shown, but it can give
    // no click.
    out.hovered = ImGui::ItemHoverable(bb, id);
  }
  // The animation has an id of its own, derived from the key's, and eases back to 0 when the
  // pointer leaves or the key is disabled.
  const float t = theme::animate_bool(hover_id(id), out.hovered && key.enabled, static_cast<float>(kKeyHoverTime));
  if (ImGui::IsRectVisible(bb.Min, bb.Max) && ImGui::GetStyle().Alpha > 0)
    theme::paint(w->DrawList, key_shapes(key, out.rect, out.held, t, theme));
  if (out.hovered && key.enabled) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  theme::Response r;
  r.id = id;
  r.rect = out.rect;
  r.hovered = out.hovered;
  r.enabled = key.enabled;
  // The response is assembled by hand because the key was not made by a theme widget; the card
  // needs its id, rectangle and hover state.
  r.fancy_hover_card(key.title, key.shortcut, key.body);
  return out;
}

// Opens a borderless, self-sizing window pinned by `pivot` at `at`, lets `content` fill it and
// paints the card behind. `content` runs before this returns, so callers may capture locals by
// reference. The name is also the window's ImGui identity: a second island of the same name in one
// frame would append to the first.
Rect show_island(ChromeRegistry& reg, std::string_view name, Pivot pivot, Vec2 at, float fade, AppTheme theme,
                 const std::function<void()>& content) {
  const std::string id(name);
  ImGui::SetNextWindowPos(iv(at), ImGuiCond_Always, pivot_fraction(pivot));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kIslandPadding, kIslandPadding));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
  // A fade below 1 replaces the current alpha and does not multiply it: 0.3 inside a style at 0.5
  // gives 0.3. A fade of 1 or more leaves the surrounding alpha as it is.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, fade < 1 ? fade : ImGui::GetStyle().Alpha);
  // NoBackground keeps ImGui from filling the window, since the card painted below takes that
  // place. NoFocusOnAppearing keeps an island that pops up from taking the keyboard focus from
  // what the user is typing in.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                 ImGuiWindowFlags_NoBackground;
  ImGui::Begin(id.c_str(), nullptr, flags);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The card is built after the content (its size is the content's) but painted under it.
  dl->ChannelsSplit(2);
  // Channel 1 is merged above channel 0, so the content goes into 1 and the card, drawn later,
  // into 0. Content that draws directly must use this window's draw list to land above the card.
  dl->ChannelsSetCurrent(1);
  content();
  dl->ChannelsSetCurrent(0);
  const Rect card{
      vv(ImGui::GetWindowPos()),
      {ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y}};
  if (ImGui::GetStyle().Alpha > 0) theme::paint(dl, theme::card_shapes_rounded(card, theme, 0, kIslandRadius));
  // The merge has to come before End, while the list still belongs to the window being built.
  dl->ChannelsMerge();
  ImGui::End();
  // Matches the four style pushes above; adding or removing one there means changing this count.
  ImGui::PopStyleVar(4);
  note_island(reg, name, card);
  return card;
}

// Uses a plain ImGui window with its own fill instead of an island. NoInputs lets clicks pass
// through to whatever lies beneath the banner.
void show_disconnected_banner(ChromeRegistry& reg, Vec2 screen) {
  ImGui::SetNextWindowPos(iv(disconnected_banner_origin(screen)));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::to_toolkit(kDisconnectedFill));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6);
  ImGui::Begin("##disconnected_banner", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  theme::label({std::string(kDisconnectedText), 14, kDisconnectedInk});
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  note_rect(reg, "disconnected banner", Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}});
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
}

void show_generic_toast(std::string_view message, Vec2 screen, AppTheme theme) {
  const ToastColors c = generic_toast_colors(theme);
  ImGui::SetNextWindowPos(iv(generic_toast_origin(screen)));
  // A window with the Tooltip flag takes its background from PopupBg, not WindowBg as the banner
  // above does, so the toast's fill has to be pushed under this colour.
  ImGui::PushStyleColor(ImGuiCol_PopupBg, theme::to_toolkit(c.fill));
  ImGui::Begin("##generic_toast", nullptr,
               ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  theme::label({std::string(message), 16, c.text});
  ImGui::End();
  ImGui::PopStyleColor();
}

// Lays out the whole timeline row and returns one action for the frame. Each control writes to the
// same `act`, so if two reported at once the later one in the row would win. Nothing is changed in
// the timeline here: the next frame simply shows whatever position, speed and playing state the
// caller passes in.
TimelineBarAction show_timeline_bar(ChromeRegistry& reg, const TimelineBarInput& in, AppTheme theme) {
  TimelineBarAction act;
  // Stands in when there is no index, so the code below needs no null checks. It is static because
  // `idx` refers to it for the rest of the call.
  static const TimelineIndexView kEmpty;
  const TimelineIndexView& idx = in.index ? *in.index : kEmpty;
  const uint64_t total = idx.total(), shown = idx.shown(in.position);
  const TimelineKeyState keys = timeline_keys(total, shown);
  const std::string cap = caption(idx, in.position);
  const TimelineColors colors = timeline_colors(theme);
  auto key = [&](const char* name, IconPainter icon, const char* title, const char* body, bool lit, bool enabled) {
    Key k{{"", icon}, name, title, "", body, 30, lit, enabled};
    // The click is read before SameLine, which leaves the cursor to the right of the key, ready
    // for the next control in the row.
    const bool clicked = show_key(reg, k, theme).clicked;
    ImGui::SameLine();
    return clicked;
  };
  using K = TimelineBarAction::Kind;
  show_island(reg, "timeline_bar", Pivot::CenterBottom, timeline_bar_anchor(in.free_area), 1, theme, [&] {
    // Remembered so that the caption under the row can be centred on the row's full width once the
    // last key is placed.
    const float row_left = ImGui::GetCursorScreenPos().x;
    if (key("timeline_start", theme::icon_to_start, "Start", "Back to the score before the first mark.", false,
            keys.start))
      act.kind = K::Start;
    if (key("timeline_back", theme::icon_previous, "Step back",
            "Take away the newest mark showing, and show where it was.", false, keys.back))
      act.kind = K::Back;
    if (key("timeline_play", in.playing ? theme::icon_pause : theme::icon_play, in.playing ? "Pause" : "Play",
            in.playing ? "Hold the score where it is." : "Bring the marks back in the order they were made.",
            in.playing, keys.play))
      act.kind = K::Play;
    if (key("timeline_forward", theme::icon_next, "Step forward", "Bring back the next mark, and show where it is.",
            false, keys.forward))
      act.kind = K::Forward;
    if (key("timeline_present", theme::icon_to_end, "Live present", "Every mark, as the score stands now.", false,
            keys.present))
      act.kind = K::Present;
    // The slider: 220 × 30, picking a count by click or drag.
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImVec2 p = w->DC.CursorPos;
    const ImRect bb(p, ImVec2(p.x + kSliderSize.x, p.y + kSliderSize.y));
    ImGui::ItemSize(bb);
    const Rect sr{vv(bb.Min), vv(bb.Max)};
    note_rect(reg, "timeline_slider", sr);
    const ImGuiID sid = ImGui::GetID("timeline_slider");
    bool hovered = false, held = false;
    // With no marks there is nothing to pick, so the slider is drawn but takes no input. The
    // rectangle was noted above in either case.
    if (ImGui::ItemAdd(bb, sid) && total > 0) {
      // PressedOnClick makes the slider react as soon as the button goes down, and `held` then
      // stays true through the drag, even when the pointer leaves the track.
      ImGui::ButtonBehavior(bb, sid, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
      // Reports a Scrub on each frame while the button is held, also when the count has not moved,
      // so handling the same count twice must do no harm.
      if (held)
        if (auto n = slider_pick(sr, total, ImGui::GetIO().MousePos.x)) act = {K::Scrub, *n};
    }
    if (ImGui::IsRectVisible(bb.Min, bb.Max)) theme::paint(w->DrawList, slider_shapes(sr, total, shown, held, theme));
    ImGui::SameLine();
    const theme::Response chip = theme::toggle_chip(speed_label(in.speed), in.speed != 0);
    note_rect(reg, "timeline_speed", chip.rect);
    if (chip.clicked) act.kind = K::Speed;
    ImGui::SameLine();
    if (key("timeline_close", theme::icon_close, "Return to Present",
            "Close the timeline and go back to the live score.", false, true))
      act.kind = K::Close;
    // Ends the row left open by the SameLine inside `key`; without it the caption would be placed
    // beside the close key.
    ImGui::NewLine();
    // The last item is still the close key here, because NewLine adds none. Its right edge less
    // the row's left edge is the row's width, kept at 1 or more.
    const float width = std::max(1.0f, ImGui::GetItemRectMax().x - row_left);
    const ImVec2 c = ImGui::GetCursorScreenPos();
    // Reserves the caption's strip, 18 points high, so that the window grows to hold it; the text
    // itself is drawn straight to the list and takes up no layout space.
    ImGui::Dummy(ImVec2(width, 18));
    theme::draw_text_anchored(ImGui::GetWindowDrawList(), {c.x + width / 2, c.y + 9}, {0.5f, 0.5f}, cap, 12,
                              colors.muted);
  });
  return act;
}

// Draws the rows inside a menu that is already open and returns the index of the clicked one.
// Separators count towards that index: in A, separator, B a click on B gives 2. Callers that map
// the index to a table or enum depend on this. `hovers` may be null, or shorter than the rows, and
// an empty entry means no tooltip.
std::optional<std::size_t> show_menu_rows(const std::vector<MenuRow>& rows, const std::vector<std::string>* hovers) {
  std::optional<std::size_t> hit;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MenuRow& r = rows[i];
    if (r.separator) {
      theme::menu_separator();
      continue;
    }
    theme::MenuItem item;
    // A painted icon takes precedence over a glyph; a row with neither leaves the item's leading
    // part at its default.
    if (r.icon.icon) {
      item.leading = theme::MenuItem::Leading::Icon;
      item.icon = r.icon.icon;
    } else if (!r.icon.glyph.empty()) {
      item.leading = theme::MenuItem::Leading::Glyph;
      item.glyph = std::string(r.icon.glyph);
    }
    item.label = r.label;
    item.shortcut = r.shortcut;
    item.checked = r.ticked;
    item.selected = r.selected;
    item.enabled = r.enabled;
    item.label_color = r.ink;
    // The index keeps rows with equal labels apart within one call.
    ImGui::PushID(static_cast<int>(i));
    theme::Response shown = theme::add_menu_item(item);
    if (hovers && i < hovers->size() && !(*hovers)[i].empty()) {
      if (r.enabled)
        shown.fancy_tooltip((*hovers)[i]);
      else
        shown.fancy_disabled_tooltip((*hovers)[i]);
    }
    if (shown.clicked && r.enabled) {
      hit = i;
      // A row marked stays_open leaves the menu up, so several such rows can be ticked in one
      // visit.
      if (!r.stays_open) ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
  return hit;
}

}  // namespace client::chrome

namespace client::chrome {

// Offers the parts of the score map in a multiple-choice dropdown inside an island. The part menu
// in show_menu_bar uses the same part_rows and part_row_pick, so both places list and interpret
// the parts alike.
std::optional<ScoreMapPick> show_part_pill(ChromeRegistry& reg, Vec2 top_right, float fade, const MapParts& map,
                                           const std::vector<uint16_t>& shown, AppTheme th) {
  std::optional<ScoreMapPick> pick;
  const std::vector<MenuRow> rows = part_rows(map, shown);
  std::vector<theme::MultiItem<std::size_t>> items;
  // Each item carries its row index as its value, which is what part_row_pick needs to translate
  // the hit back.
  for (std::size_t i = 0; i < rows.size(); ++i) items.push_back({i, rows[i].label, rows[i].selected});
  show_island(reg, "part_pill", Pivot::RightTop, top_right, fade, th, [&] {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
    if (const auto hit = theme::dropdown_multi(theme::dropdown_id("part_picker"), std::string_view("Part"),
                                               parts_label(map, shown), items, 150))
      pick = part_row_pick(map, *hit);
    ImGui::PopStyleVar();
  });
  return pick;
}

// Draws the menu bar and gathers the click into one MenuPick. The simple menus return the clicked
// row itself in `pick.row`. The View menu is assembled from several sources, so each of its
// sections fills a field of its own and `pick.row` stays untouched.
MenuPick show_menu_bar(const MenuBarInput& in) {
  MenuPick pick;
  for (const std::string& title : bar_titles(in.menu)) {
    // A closed menu is skipped before its rows are built, and it must not reach end_bar_menu,
    // which pairs only with a successful begin.
    if (!theme::begin_bar_menu(title.c_str())) continue;
    std::vector<MenuRow> rows;
    if (title == "File") rows = file_menu(in.menu);
    if (title == "Edit") rows = edit_menu(in.menu);
    if (title == "Tools") rows = tools_menu(in.menu);
    if (title == "Navigation") rows = navigation_menu();
    if (title == "Collaboration") rows = collaboration_menu(in.menu);
    if (title == "Help") rows = help_menu();
    if (title == "View") {
      const auto view = view_menu(in.view);
      // The score map's entries come right after the crop entry, before its separator.
      std::size_t split = view.size();
      // If the crop entry is at index 4, `split` is 5: entries 0 to 4 are drawn, then the score
      // map, then the rest from 5. Without a crop entry `split` stays at the end, the score map
      // section is left out and the second slice is empty.
      for (std::size_t i = 0; i < view.size(); ++i)
        if (view[i].action == ViewAction::CropAndRotate) split = i + 1;
      const auto show_view = [&](std::size_t from, std::size_t to) {
        std::vector<MenuRow> plain;
        std::vector<std::string> hovers;
        for (std::size_t i = from; i < to; ++i) {
          plain.push_back(view[i].row);
          hovers.push_back(view[i].hover);
        }
        // The hit counts from the start of the slice, so `from` is added back to find the entry in
        // the whole menu: hit 1 in a slice from 5 is entry 6.
        if (auto i = show_menu_rows(plain, &hovers)) pick.view = view[from + *i];
      };
      show_view(0, split);
      if (split < view.size()) {
        const ScoreMapMenuInput& sm = in.score_map;
        if (sm.map && theme::begin_submenu(part_menu_title(*sm.map, sm.shown))) {
          if (auto i = show_menu_rows(part_rows(*sm.map, sm.shown))) pick.score_map = part_row_pick(*sm.map, *i);
          theme::end_submenu();
        }
        const std::vector<ScoreMapRow> entries = score_map_rows(sm);
        std::vector<MenuRow> plain;
        std::vector<std::string> hovers;
        for (const ScoreMapRow& e : entries) {
          plain.push_back(e.row);
          hovers.push_back(e.hover);
        }
        if (auto i = show_menu_rows(plain, &hovers)) pick.score_map = entry_pick(sm, *i);
      }
      show_view(split, view.size());
      if (theme::begin_submenu(score_view_title(in.filters.view))) {
        // The row's index is itself the filter's value, so the order of the names table must match
        // the values the filter uses. Recency and the voice layers below work the same way.
        if (auto i = show_menu_rows(filter_rows(kViewFilterNames, in.filters.view))) pick.score_view = uint8_t(*i);
        theme::end_submenu();
      }
      if (theme::begin_submenu(recency_title(in.filters.recency))) {
        if (auto i = show_menu_rows(filter_rows(kRecencyNames, in.filters.recency))) pick.recency = uint8_t(*i);
        theme::end_submenu();
      }
      if (theme::begin_submenu(fingering_title(in.fingering))) {
        const auto frows = fingering_rows(in.fingering, in.has_vector_fingerings);
        if (auto i = show_menu_rows(frows)) {
          // The rows after the optional note: the three kinds, a separator, Hide All, Show All.
          const std::size_t first = in.has_vector_fingerings ? 0 : 2;
          // Indexed by row, so the separator needs a slot too: the fourth entry only fills that
          // place, and the test below excludes it.
          static constexpr FingeringClick kClicks[] = {FingeringClick::Left,    FingeringClick::Right,
                                                       FingeringClick::Strings, FingeringClick::HideAll,
                                                       FingeringClick::HideAll, FingeringClick::ShowAll};
          // With the two leading rows present, row 2 is Left, row 5 the separator and row 6 Hide
          // All (6 - 2 = 4). Checking `*i >= first` comes first because the subtraction is
          // unsigned and would wrap for the leading rows.
          if (*i >= first && *i - first < std::size(kClicks) && *i - first != 3) pick.fingering = kClicks[*i - first];
        }
        theme::end_submenu();
      }
      if (theme::begin_submenu(kVoiceLayersTitle)) {
        if (auto i = show_menu_rows(voice_layer_rows(in.view.voice_solo, theme::active_theme())))
          pick.voice = uint8_t(*i);
        theme::end_submenu();
      }
    } else if (auto i = show_menu_rows(rows)) {
      pick.row = rows[*i];
    }
    theme::end_bar_menu();
  }
  return pick;
}

}  // namespace client::chrome

#include "client/src/chrome/grip.hpp"
#include "client/src/chrome/rail_gui.hpp"

namespace client::chrome {}  // namespace client::chrome

namespace client::chrome {

// Shows the toast for one frame. The caller works out opacity and rise beforehand in `f`; when
// `f.draw` is false nothing is drawn or noted.
void show_participant_toast(ChromeRegistry& reg, const ParticipantToast& toast, const ParticipantFrame& f,
                            AppTheme th) {
  if (!f.draw) return;
  const ParticipantColors c = participant_colors(th);
  const Rect card =
      show_island(reg, "participant_toast", Pivot::RightBottom, {f.anchor.x, f.anchor.y + f.rise}, f.opacity, th, [&] {
        // Empty space on the left where the dot goes. The dot is not a layout item, so without
        // this the title would run under it.
        ImGui::Dummy(ImVec2(18, 1));
        ImGui::SameLine(0, 2);
        ImGui::BeginGroup();
        theme::label({toast.title, 13, c.title, theme::serif_font(13)});
        if (toast.detail) theme::label({*toast.detail, 11, c.detail});
        ImGui::EndGroup();
        ImGui::SameLine(0, 2);
        ImGui::Dummy(ImVec2(8, 1));
      });
  // The green dot, 13 points in from the card's left edge, at its middle.
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  theme::Color32 dot = c.dot;
  // The foreground list does not take on the island's style alpha, so the fade is applied to the
  // colour by hand. All four channels are scaled, alpha included: at opacity 0.5 a channel of 200
  // becomes 100.
  dot = {theme::round_channel(dot.r * f.opacity), theme::round_channel(dot.g * f.opacity),
         theme::round_channel(dot.b * f.opacity), theme::round_channel(dot.a * f.opacity)};
  theme::paint(dl, theme::CircleShape{{card.min.x + 13, card.center().y}, 4, dot, {}});
}

}  // namespace client::chrome

namespace client::chrome {

OverlayPalette overlay_palette(AppTheme th) {
  const theme::Tokens tk = theme::tokens_for(th);
  // The values are matched to the fields by position, so this list has to follow the order in
  // which OverlayPalette declares them.
  return {participant_colors(th).dot,  tk.text_muted, tk.danger, tk.text, tk.surface_alt, tk.border, tk.background,
          theme::rgb(0xE0, 0x9A, 0x2E)};
}

bool show_acoustic_pill(ChromeRegistry& reg, PillState state, Vec2 corner, AppTheme th) {
  const OverlayPalette p = overlay_palette(th);
  bool clicked = false;
  show_island(reg, "acoustic_turn_pill", Pivot::RightTop, corner, 1, th, [&] {
    theme::ButtonSpec b;
    b.label = {pill_label(state), 11, pill_color(state, p.green, p.muted, p.red)};
    b.fill = p.raised;
    b.outline = p.border;
    b.rounding = 10;
    theme::Response r = theme::add(b);
    r.fancy_tooltip(pill_tooltip(state));
    // Where the feature is not supported the pill still shows its label and tooltip, but a click
    // on it is not reported.
    clicked = r.clicked && state != PillState::NotSupported;
  });
  return clicked;
}

// Draws the count-in controls and reports at most one request a frame; the bar and tempo shown are
// the caller's. The steppers remain usable while the count-in runs and when there is no
// microphone. Only the start button depends on `mic`, as the disabled block closes right after it.
CountInReport show_count_in(ChromeRegistry& reg, Vec2 corner, bool running, bool mic, uint32_t start_bar,
                            std::optional<uint32_t> first_bar, uint16_t bpm, AppTheme th) {
  CountInReport rep;
  using K = CountInReport::Kind;
  const theme::Tokens tk = theme::tokens_for(th);
  // A stepper's button, its rectangle recorded under `name`.
  const auto step = [&](const char* label, std::string_view name) {
    theme::Response r = theme::toggle_chip_sized(label, false, 24);
    r.fancy_tooltip(name.starts_with("count_in:bar") ? "bar: start further back or on"
                                                     : "tempo: the count-in's quarter notes a minute");
    note_rect(reg, name, r.rect);
    return r.clicked;
  };
  show_island(reg, "count_in", Pivot::RightTop, corner, 1, th, [&] {
    if (running) {
      if (theme::toggle_chip("\u25A0 Stop", false).fancy_tooltip("Stop following from the count-in.").clicked)
        rep.kind = K::Stop;
    } else {
      ImGui::BeginDisabled(!mic);
      theme::Response start = theme::toggle_chip("\u25B6 Count In", mic);
      start.fancy_tooltip(
          "Counts 3, 2, 1, Go on a drum at the tempo set. Start playing on Go, from the bar set: the highlight "
          "follows you from there.");
      note_rect(reg, "count_in:start", start.rect);
      if (start.clicked) rep.kind = K::Start;
      ImGui::EndDisabled();
    }
    ImGui::SameLine(0, 4);
    theme::label({"From bar", 12, tk.text_muted});
    ImGui::SameLine();
    // Widened to a signed 64-bit value before the step, so that bar 0 gives -1 instead of wrapping
    // to 4294967295. No range is applied here: the receiver of the report has to deal with a bar
    // outside the score. The part after ## is not displayed, but tells this button's id from the
    // tempo stepper's.
    if (step("-##bar", "count_in:bar-")) rep = {K::StartBar, int64_t{start_bar} - 1};
    ImGui::SameLine();
    theme::label({std::to_string(start_bar), 12, tk.text});
    ImGui::SameLine();
    if (step("+##bar", "count_in:bar+")) rep = {K::StartBar, int64_t{start_bar} + 1};
    if (first_bar) {
      ImGui::SameLine();
      if (theme::toggle_chip("This Page", false)
              .fancy_tooltip("Start from the first bar of the page you are on.")
              .clicked)
        rep = {K::StartBar, *first_bar};
    }
    ImGui::SameLine(0, 4);
    theme::label({"BPM", 12, tk.text_muted});
    ImGui::SameLine();
    // Unlike the bar, the new tempo is computed here by tempo_after_step, and the report carries
    // the resulting tempo, not the step.
    if (step("-##bpm", "count_in:bpm-")) rep = {K::Tempo, tempo_after_step(bpm, -1)};
    ImGui::SameLine();
    theme::label({std::to_string(bpm), 12, tk.text});
    ImGui::SameLine();
    if (step("+##bpm", "count_in:bpm+")) rep = {K::Tempo, tempo_after_step(bpm, 1)};
  });
  return rep;
}

// Shows a short message that fades with `age`. Its colours come from the fixed hands-free set,
// which is why the theme parameter has no name. Once flash_opacity gives nothing, the early return
// leaves the style stack untouched and asks for no further frame.
void show_flash(std::string_view text, bool positive, double age, Vec2 screen, AppTheme) {
  const auto opacity = flash_opacity(age);
  if (!opacity) return;
  const HandsFreeColors& p = kHandsFreeColors;
  const Color32 c = positive ? p.green : p.amber;
  ImGui::SetNextWindowPos(ImVec2(screen.x / 2, 96), ImGuiCond_Always, ImVec2(0.5f, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, *opacity);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 8));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::to_toolkit(p.fill));
  ImGui::PushStyleColor(ImGuiCol_Border, theme::to_toolkit(c));
  ImGui::Begin("##hands_free_flash", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  theme::label({std::string(text), 14, c});
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(4);
  // Asks for another frame so the fade goes on without any input from the user; the early return
  // above ends the chain.
  theme::request_repaint();
}

// Unlike the toggle below, this opens no window: it places the pill at the cursor of whichever
// window is current.
bool show_hands_free_pill(bool paused) {
  const HandsFreeColors& c = kHandsFreeColors;
  // The label is expected to begin with one of these marks. Both take four bytes in UTF-8 with
  // their space, and the count cut off below is in bytes, so a change of mark here and in
  // hands_free_pill_label must be made together.
  const std::string mark = paused ? "\u25CB " : "\u26AB ";
  // The label after its status mark, drawn in its own colour.
  const std::string text = hands_free_pill_label(paused).substr(mark.size());
  const Vec2 mark_size = theme::measure_text(mark, 12);
  const Vec2 text_size = theme::measure_text(text, 12);
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // Leaves 8 points at each side and 4 above and below: a mark 14 wide and a text 60 wide make a
  // pill 90 wide.
  const ImVec2 size(mark_size.x + text_size.x + 16, std::max(mark_size.y, text_size.y) + 8);
  // Gives the pill its layout space and click handling; its look is painted over the same
  // rectangle afterwards.
  const bool clicked = ImGui::InvisibleButton("hands_free_pill", size);
  const Rect r{{p.x, p.y}, {p.x + size.x, p.y + size.y}};
  theme::Shapes sh;
  sh.push_back(theme::RectShape{r, 6, c.fill, {1, paused ? c.border : c.green}});
  sh.push_back(theme::TextShape{
      {r.min.x + 8, r.center().y}, {0, 0.5f}, mark, 12, theme::Family::Proportional, paused ? c.muted : c.green});
  sh.push_back(theme::TextShape{{r.min.x + 8 + mark_size.x, r.center().y},
                                {0, 0.5f},
                                text,
                                12,
                                theme::Family::Proportional,
                                paused ? c.muted : c.text});
  theme::paint(ImGui::GetWindowDrawList(), sh);
  theme::Response resp;
  resp.id = ImGui::GetItemID();
  resp.rect = r;
  resp.hovered = ImGui::IsItemHovered();
  resp.fancy_tooltip(hands_free_pill_tooltip(paused));
  return clicked;
}

bool show_hands_free_toggle(ChromeRegistry& reg, bool paused, Vec2 screen) {
  const HandsFreeColors& c = kHandsFreeColors;
  const Color32 ink = paused ? c.muted : c.green;
  const std::string text(hands_free_toggle_label(paused));
  // The pivot (1, 0) places the window's top right corner 16 points in from the screen's corner,
  // so a longer label grows to the left.
  ImGui::SetNextWindowPos(ImVec2(screen.x - 16, 16), ImGuiCond_Always, ImVec2(1, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##hands_free_toggle", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground);
  theme::ButtonSpec b;
  b.label = {text, 12, ink};
  // Fill and outline are made translucent by scaling colour and alpha together: 0.8 gives an alpha
  // of 204, 0.6 one of 153.
  b.fill = {theme::round_channel(c.fill.r * 0.8f), theme::round_channel(c.fill.g * 0.8f),
            theme::round_channel(c.fill.b * 0.8f), theme::round_channel(255 * 0.8f)};
  b.outline = {theme::round_channel(ink.r * 0.6f), theme::round_channel(ink.g * 0.6f),
               theme::round_channel(ink.b * 0.6f), theme::round_channel(255 * 0.6f)};
  b.rounding = 10;
  theme::Response r = theme::add(b);
  r.fancy_tooltip(kHandsFreeToggleTooltip);
  note_rect(reg, "hands_free_toggle", r.rect);
  ImGui::End();
  ImGui::PopStyleVar();
  return r.clicked;
}

// Draws into the current window. The return value is an instrument newly chosen, and `start_stop`
// tells whether the start or stop chip was clicked; it is reset on each call, so the caller need
// not clear it.
std::optional<uint8_t> show_sound_check_panel(ChromeRegistry& reg, uint8_t instrument, bool running,
                                              const std::optional<SoundCheckReading>& reading, bool& start_stop,
                                              AppTheme th) {
  std::optional<uint8_t> chosen;
  start_stop = false;
  const theme::Tokens tk = theme::tokens_for(th);
  const OverlayPalette p = overlay_palette(th);
  ImGui::Dummy(ImVec2(1, 8));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
  theme::label({"Sound Check", 12, tk.text_muted});
  for (uint8_t i = 0; i < 3; ++i) {
    ImGui::SameLine();
    const theme::Response chip = theme::toggle_chip(kSoundCheckInstruments[i], instrument == i);
    note_rect(reg, fmt::format("sound_check:{}", kSoundCheckInstruments[i]), chip.rect);
    // Clicking the instrument already in use reports nothing, so the caller sees real changes
    // only.
    if (chip.clicked && instrument != i) chosen = i;
  }
  ImGui::SameLine();
  const theme::Response start = theme::toggle_chip(running ? "Stop" : "Start", running);
  note_rect(reg, running ? "sound_check:Stop" : "sound_check:Start", start.rect);
  if (start.clicked) start_stop = true;
  // While the check is stopped a leftover reading is withheld, and sound_check_lines gets none to
  // show.
  for (const PanelLine& line : sound_check_lines(running ? reading : std::nullopt)) {
    const Color32 ink = line.ink == PanelLine::Ink::Green       ? p.green
                        : line.ink == PanelLine::Ink::Red       ? p.red
                        : line.ink == PanelLine::Ink::Secondary ? tk.text
                                                                : tk.text_muted;
    theme::label({line.text, line.size, ink});
  }
  ImGui::PopStyleVar();
  // Keeps frames coming while the check runs, so that new readings appear without pointer or key
  // input.
  if (running) theme::request_repaint();
  return chosen;
}

// Painted on the foreground list, above all windows, and takes no part in layout or input.
void show_count_badge(const CountBadge& badge, Vec2 center, AppTheme th) {
  const OverlayPalette p = overlay_palette(th);
  theme::paint(ImGui::GetForegroundDrawList(), count_badge_shapes(badge, center, p.green, p.raised, p.border));
}

}  // namespace client::chrome

namespace client::chrome {

bool show_timeline_banner(ChromeRegistry& reg, const TimelineIndexView& index, std::optional<int64_t> position, Rect fa,
                          AppTheme th) {
  const std::string title = banner_title(index, position);
  const Color32 banner = timeline_colors(th).banner;
  bool clicked = false;
  show_island(reg, "timeline_banner", Pivot::CenterTop, {fa.center().x, fa.min.y + 12}, 1, th, [&] {
    ImGui::Dummy(ImVec2(6, 30));
    ImGui::SameLine(0, 8);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // Reserves the icon's column, 16 wide in a row 30 high. The icon is then painted 7 points
    // down, which centres its 16 points: 7 + 16 + 7 = 30.
    ImGui::Dummy(ImVec2(16, 30));
    theme::Shapes icon;
    theme::icon_history(icon, Rect{{p.x, p.y + 7}, {p.x + 16, p.y + 23}}, banner);
    theme::paint(ImGui::GetWindowDrawList(), icon);
    ImGui::SameLine(0, 8);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 7);
    theme::label({title, 13, banner})
        .fancy_tooltip("The score as it stood then. Nothing is erased, and nothing can be drawn until you return.");
    ImGui::SameLine(0, 8);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 5);
    const theme::Response button = theme::primary_small("Return to Present");
    note_rect(reg, "timeline_return", button.rect);
    clicked = button.clicked;
    ImGui::SameLine(0, 2);
    ImGui::Dummy(ImVec2(2, 1));
  });
  // The outline can only be drawn once the island has been laid out and its rectangle noted. It
  // goes on the foreground list with a transparent fill, so that it lies over the card's edge and
  // hides none of the content.
  if (const auto r = rect_of(reg, "timeline_banner"))
    theme::paint(ImGui::GetForegroundDrawList(),
                 theme::RectShape{*r, kIslandRadius, theme::kTransparent, {1.5f, banner}});
  return clicked;
}

// Trims blanks at both ends and keeps those inside. For " Quartet " the first kept index is 1 and
// the last 7, so 7 characters are taken. An empty or blank name becomes "Room", so the key's card
// has a title in any case.
std::string room_key_label(std::string_view name) {
  const auto a = name.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return "Room";
  return std::string(name.substr(a, name.find_last_not_of(" \t\r\n") - a + 1));
}

theme::Shapes room_dot_shapes(Vec2 c, std::optional<double> pulse_age, Color32 green) {
  theme::Shapes sh;
  // No pulse comes either from a missing age or from room_pulse giving none for that age; both
  // lead to the plain dot of radius 3.5.
  const auto pulse = pulse_age ? shared::room_roster::room_pulse(*pulse_age) : std::nullopt;
  if (!pulse) {
    sh.push_back(theme::CircleShape{c, 3.5f, green, {}});
    return sh;
  }
  sh.push_back(theme::CircleShape{c, pulse->dot_radius, green, {}});
  const Color32 ring{green.r, green.g, green.b, pulse->ring_alpha};
  sh.push_back(theme::CircleShape{c, pulse->ring_radius, theme::kTransparent, {1.5f, ring}});
  return sh;
}

// Puts a single key in an island of its own. The key is named "room_info" and the island
// "room_key", so the registry holds a rectangle for each.
RoomKeyResult show_room_key(ChromeRegistry& reg, std::string_view room_name, bool window_open, Pivot pivot, Vec2 at,
                            float size, std::optional<double> pulse_age, AppTheme th) {
  RoomKeyResult out;
  show_island(reg, "room_key", pivot, at, 1, th, [&] {
    const KeyResult k = show_key(reg,
                                 Key{{"", theme::icon_music_room},
                                     "room_info",
                                     room_key_label(room_name),
                                     "",
                                     "Who is in the room with you, and how to bring others in.",
                                     size,
                                     window_open,
                                     true},
                                 th);
    out.clicked = k.clicked;
    // Tells the caller whether the pulse is still in progress, by the same test that
    // room_dot_shapes uses, so the flag and the picture agree within a frame.
    out.pulsing = pulse_age && shared::room_roster::room_pulse(*pulse_age).has_value();
    // Painted after show_key into the same list, so the dot lies on top of the key, 6.5 points in
    // from its top right corner.
    theme::paint(ImGui::GetWindowDrawList(),
                 room_dot_shapes({k.rect.max.x - 6.5f, k.rect.min.y + 6.5f}, pulse_age, participant_colors(th).dot));
  });
  return out;
}

}  // namespace client::chrome
