// The chrome's rail with its favourites and the notation toolbar, the metronome's and the room's
// keys and the metronome bar, the part pill, and the page-turn overlays, as the chrome's frame
// draws them (chrome_frame.cpp).
#include "client/src/chrome_frame/chrome_frame.hpp"

#include <chrono>
#include <utility>

#include "imgui.h"

#include "client/src/acoustic_turn/hub.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/audio/metronome_bar.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/ui/chrome/rail_gui.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/ui/rails.hpp"
#include "platform/src/shell/app.hpp"

namespace client::chrome_frame {

namespace {

// The rail's pickers close on Escape whoever has the keyboard (they have no field of their own
// to leave).
using frame::escape_pressed;

std::optional<uint8_t> selected_rail(const Deps& d) {
  if (!d.rails) return std::nullopt;
  for (uint8_t i = 0; i < d.rails->shown.size(); ++i)
    if (d.rails->shown[i]) return i;
  return std::nullopt;
}

// The favourites the application keeps, or none (a frame without them shows an empty rail and
// keeps no change).
struct Favorites {
  FavoriteTools none;
  bool no_flag = false, no_picker = false;
  FavoriteTools& list;
  bool& arranging;
  bool& picker_open;
  explicit Favorites(const Deps& d)
      : list(d.favorites.ids ? *d.favorites.ids : none),
        arranging(d.favorites.arranging ? *d.favorites.arranging : no_flag),
        picker_open(d.favorites.picker_open ? *d.favorites.picker_open : no_picker) {}
  void changed(const Deps& d) const {
    if (d.favorites.ids) d->favorites_changed();
  }
};

}  // namespace

void apply_favorites_keys(const Deps& d, const FavoritesOutput& keys) {
  Favorites fav(d);
  const KnownTool known = [](std::string_view id) { return tools::favorite_ids::desktop_knows(id); };
  if (apply_arrange(fav.list, known, keys.remove, keys.move)) fav.changed(d);
  if (keys.toggle_arranging) fav.arranging = !fav.arranging;
  if (fav.list.visible(known).empty()) fav.arranging = false;
  if (keys.toggle_picker) fav.picker_open = !fav.picker_open;
}

void render_favorites_overlays(const Deps& d, AppTheme th) {
  Favorites fav(d);
  FavoriteTools& list = fav.list;
  const bool shown = d.rails && d.rails->shown[4];
  if (!shown) {
    fav.picker_open = false;
    return;
  }
  const KnownTool known = [](std::string_view id) { return tools::favorite_ids::desktop_knows(id); };
  const auto add = rect_of(ImGui::GetCurrentContext(), "favorites:add");
  if (!add) {
    fav.picker_open = false;
    return;
  }
  const auto rail = rect_of(ImGui::GetCurrentContext(), "tool_rail");
  const Vec2 anchor{rail ? rail->max.x + 6 : add->max.x + 6, rail ? rail->min.y : add->min.y};
  if (!fav.picker_open) {
    if (list.visible(known).empty()) show_favorites_hint(ImGui::GetCurrentContext(), {anchor.x, add->min.y - 4}, th);
    return;
  }
  const float limit = picker_list_limit(ImGui::GetIO().DisplaySize.y, anchor.y);
  if (auto t = show_favorites_picker(ImGui::GetCurrentContext(), anchor, limit, d->favorites_picker(), th))
    if (const auto id = tools::tool_id(*t); id && list.add(*id)) fav.changed(d);
  const auto picker = rect_of(ImGui::GetCurrentContext(), "favorites_picker");
  const ImVec2 m = ImGui::GetIO().MousePos;
  bool pressed = false;
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) pressed = pressed || ImGui::IsMouseClicked(b);
  const bool outside = pressed && !(picker && picker->contains({m.x, m.y})) && !add->contains({m.x, m.y});
  const bool escape = escape_pressed();
  fav.picker_open = picker_stays_open(true, outside, escape);
}

namespace {

// Annotating is locked while the rehearsal timeline shows a past moment.
bool annotating_locked(const ChromeState& s) { return s.timeline_past; }

}  // namespace

namespace {

// A toolbar mark was armed: the board's selection goes, and so does an open notation palette.
void clear_for_armed_mark(const Deps& d) {
  d->drop_selection_and_palette();
}

}  // namespace

// The toolbar's keys of this frame: Escape gives the kept tool back, a digit arms a mark (not in
// full screen, where the toolbar is not drawn).
void apply_notation_keys(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  const NotationKeys k = std::exchange(s.notation_keys, NotationKeys{});
  if (!k.give_back && !k.digit) return;
  CurrentTool tool = current_tool_name(s);
  if (k.give_back) disarm(s.notation, tool);
  bool armed = false;
  if (k.digit && !f.fullscreen() && d->history()) {
    seed_notation_toolbar(s, d->history()->config);
    armed = arm_by_digit(s.notation, s.notation.items, tool, *k.digit, annotating_locked(s));
  }
  set_current_tool(s, tool);
  if (armed) clear_for_armed_mark(d);
  f.request_repaint();
}

void render_notation_picker(ChromeState& s, const Deps& d, platform::shell::Frame&) {
  NotationToolbarState& n = s.notation;
  const std::optional<Rect> drawn = rect_of(ImGui::GetCurrentContext(), "notation_toolbar");
  if (!n.picker_open || !drawn) return;
  const Rect toolbar = *drawn;
  const NotationToolbarItems& items = n.items;
  const AppTheme th = theme::active_theme();
  const float limit = picker_height_limit(ImGui::GetIO().DisplaySize.y, toolbar.min.y);
  if (const auto toggled = show_notation_picker(ImGui::GetCurrentContext(), items, {toolbar.max.x + 6, toolbar.min.y}, limit, th)) {
    if (items.contains(*toggled))
      d->remove_notation_item(*toggled);
    else
      d->add_notation_item(*toggled);
  }
  const auto picker = rect_of(ImGui::GetCurrentContext(), "notation_toolbar_picker");
  const auto add = rect_of(ImGui::GetCurrentContext(), "notation_toolbar:add");
  const ImVec2 m = ImGui::GetIO().MousePos;
  bool pressed = false;  // any pointer button, the middle one too
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) pressed = pressed || ImGui::IsMouseClicked(b);
  const bool outside = pressed && !(picker && picker->contains({m.x, m.y})) && !(add && add->contains({m.x, m.y}));
  const bool escape = escape_pressed();
  if (outside || escape) n.picker_open = false;
}

namespace {

void draw_notation_toolbar(ChromeState& s, const Deps& d, platform::shell::Frame& f, AppTheme th) {
  history::HistoryManager& history = *d->history();
  history::HistoryConfig& config = history.config;
  NotationToolbarState& n = s.notation;
  seed_notation_toolbar(s, config);
  if (!n.shown) {
    n.picker_open = false;
    return;
  }
  NotationToolbarItems items = n.items;
  // The board's free area: below the toolbox strip, so that a full bar raised off the foot of a
  // low window never climbs into the strip.
  const Rect fa = board_area(f);
  // The rail and the metronome key of this frame, and the settings, tip and page pills the
  // option rows drew before this step.
  const Vec2 docked = docked_position(rect_of(ImGui::GetCurrentContext(), "tool_rail"), fa, s.notation_width,
                                      rect_of(ImGui::GetCurrentContext(), "settings_pill"), rect_of(ImGui::GetCurrentContext(), "tip_pill"),
                                      rect_of(ImGui::GetCurrentContext(), "metronome_key"), s.notation_height,
                                      rect_of(ImGui::GetCurrentContext(), "page_pill"));
  const Vec2 at = n.position ? Vec2{(*n.position)[0], (*n.position)[1]} : docked;
  const NotationRowReport r = show_notation_toolbar(
      ImGui::GetCurrentContext(), items, n, at, ImGui::GetTime(), th,
      [&d](NotationRowArea& area, const NotationToolbarItems& marks, std::optional<NotationSymbol> armed,
           NotationRowReport& report) { d->notation_items_row(area, marks, armed, report); });
  if (r.add_pulsing) f.request_repaint_after(std::chrono::milliseconds(33));
  const auto drawn = rect_of(ImGui::GetCurrentContext(), "notation_toolbar");
  if (drawn) {
    s.notation_width = drawn->width();
    s.notation_height = drawn->height();
  }
  CurrentTool tool = current_tool_name(s);
  const std::string before = items.encode();
  const NotationEffects fx =
      apply_report(n, items, tool, r, drawn ? drawn->min : at, annotating_locked(s), config.notation_toolbar_pos);
  set_current_tool(s, tool);
  if (fx.clear_selection) clear_for_armed_mark(d);
  const bool changed = fx.items_changed && items.encode() != before;
  if (changed) {
    n.items = items;
    config.notation_toolbar_items = items.encode();
  }
  if (!n.shown) config.show_notation_toolbar = false;
  if (fx.save_settings || changed) history.save();
  if (n.picker_open) d->render_notation_picker(f);
}

}  // namespace

// The window below the toolbox strip (all of it in full screen, where the strip is hidden).
Rect board_area(platform::shell::Frame& f) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  return {{0, f.fullscreen() ? 0.0f : ui::toolbar::kStripHeight}, {display.x, display.y}};
}

namespace {

// The metronome's key: lit while it plays or its bar is open; a click opens or closes the bar.
void render_metronome_key(audio::MetronomeDriver& driver, Pivot pivot, Vec2 at, float size,
                          AppTheme th) {
  const bool playing = driver.player() != nullptr;
  bool clicked = false;
  island_at(ImGui::GetCurrentContext(), "metronome_key", pivot, [&] {
    clicked = Key::show(Key{{"", theme::icon_metronome},
                            "metronome",
                            "Metronome",
                            "",
                            std::string(audio::metronome_key_tooltip(playing)),
                            size,
                            playing || driver.bar_open,
                            true},
                        ImGui::GetCurrentContext())
                  .clicked;
  }, at.x, at.y, th);
  if (!clicked) return;
  driver.bar_open = !driver.bar_open;
  // The bar is drawn before the rail: it opens or closes in the next frame, which comes at once.
  theme::request_repaint();
}

// The rail's companions beside the full rail: the room key under it, and the metronome key under
// the room key or the rail (beside it when the screen ends too soon).
void draw_full_companions(const Deps& d, bool in_room, float key_size, Rect free, platform::shell::Frame& f,
                          AppTheme th) {
  const auto rail = rect_of(ImGui::GetCurrentContext(), "tool_rail");
  if (in_room && rail) d->render_room_key(f, Pivot::LeftTop, {rail->min.x, rail->max.y + 6}, key_size);
  if (!d->history()->config.show_metronome || f.fullscreen()) return;
  const auto anchor = rect_of(ImGui::GetCurrentContext(), in_room ? "room_key" : "tool_rail");
  if (!anchor) return;
  render_metronome_key(d->metronome(), Pivot::LeftTop, metronome_key_anchor(*anchor, key_size, free),
                       key_size, th);
}

// Reduced mode: no rail; the lone passage audition key, the room key and the metronome key.
void draw_reduced_companions(ChromeState& s, const Deps& d, SecondaryRail rail, bool in_room, Rect free,
                             platform::shell::Frame& f, AppTheme th) {
  const bool fullscreen = f.fullscreen();
  const history::HistoryConfig& config = d->history()->config;
  const ReducedPlaces at = reduced_places(free);
  if (viewer_audition_shown(fullscreen, rail, annotating_locked(s), config.enable_experimental_audition)) {
    island_at(ImGui::GetCurrentContext(), "viewer_audition", Pivot::LeftCenter, [&] {
      const tools::ToolType t = tools::ToolType::PassageAudition;
      const RailFace& face = rail_face(t);
      const Key key{face.face,
                    tool_key_name(t),
                    std::string(face.label),
                    std::string(face.key_letter),
                    std::string(face.hint),
                    kReducedKeySize,
                    s.current_tool == t,
                    true};
      if (Key::show(key, ImGui::GetCurrentContext()).clicked) s.current_tool = toggled_tool(s.current_tool, t);
    }, at.audition.x, at.audition.y, th);
  }
  if (in_room) d->render_room_key(f, Pivot::LeftCenter, at.room, kReducedKeySize);
  if (!config.show_metronome || fullscreen) return;
  if (!in_room) {
    render_metronome_key(d->metronome(), Pivot::LeftCenter, at.metronome, kReducedKeySize, th);
  } else if (const auto room_key = rect_of(ImGui::GetCurrentContext(), "room_key")) {
    render_metronome_key(d->metronome(), Pivot::LeftTop, reduced_metronome_beside_room(*room_key, free),
                         kReducedKeySize, th);
  }
}

// The hubs remember the tool in hand whenever it is one of theirs, on every rail.
void remember_hub_tools(ChromeState& s) {
  const std::string_view current = tools::tool_name(s.current_tool);
  if (s.current_tool == tools::ToolType::None) return;
  remember_in_hubs(s.remembered, s.current_tool);
  const RailHub ef = erase_and_fix_hub();
  if (std::find(ef.tools.begin(), ef.tools.end(), current) != ef.tools.end()) s.erase_fix_remembered = s.current_tool;
}

}  // namespace

// The Part pill while the document holds a part map and has pages: choosing parts from it shows
// their bands alone on the board.
void draw_part_pill(const Deps& d, platform::shell::Frame& f) {
  if (!d.score_map || !d.score_map->map || d.board->pages.page_count() == 0) return;
  const Rect area = board_area(f);
  const std::optional<ScoreMapPick> pick =
      show_part_pill(ImGui::GetCurrentContext(), {area.max.x - 12, area.min.y + 12}, scroll_dim_or_one(ImGui::GetCurrentContext()),
                     *d.score_map->map, d.score_map->parts, theme::active_theme());
  if (pick) d->carry_out_score_map(f, *pick);
}

// The room key: the room's name, lit while the room's window is open; a click closes the window
// or opens the room's live panel.
void render_room_key(ChromeState& s, const Deps& d, platform::shell::Frame& f, Pivot pivot, Vec2 at, float size) {
  const double now = f.time();
  const AppTheme th = theme::active_theme();
  const auto* room = std::get_if<model::mode::Room>(d.mode);
  if (!room) return;
  const bool open = d->room_window_open();
  std::optional<double> pulse_age;
  if (s.room_pulse_start) pulse_age = now - *s.room_pulse_start;
  const RoomKeyResult key = show_room_key(ImGui::GetCurrentContext(), room->name.value_or(""), open, pivot, at, size, pulse_age, th);
  if (key.pulsing)
    theme::request_repaint();
  else
    s.room_pulse_start.reset();
  s.room_button_rect = rect_of(ImGui::GetCurrentContext(), "room_info");
  if (!key.clicked) return;
  if (open) {
    d->close_room_window();
    return;
  }
  d->trigger_open_room_window(room->code);
}


namespace {

// What the rail is drawn from this frame: its place, its keys and the hubs they show.
struct RailFrame {
  RailInput in;
  std::vector<RailHub> hubs;
  bool reduced = false;
};

RailFrame rail_frame(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  history::HistoryConfig& config = d->history()->config;
  RailFrame r;
  RailInput& in = r.in;
  // A dragged rail is kept inside the whole window, over the toolbox strip too; the docked rail
  // lives in the board's area below the strip.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  in.screen = Rect{{0, 0}, {display.x, display.y}};
  in.free_area = rail_free_area(board_area(f), config.show_bottom_bar, f.fullscreen());
  in.rail = selected_rail(d);
  const bool joined = std::holds_alternative<model::mode::Room>(*d.mode);
  in.in_room = joined && !f.fullscreen();
  in.experimental = config.enable_experimental_audition;
  in.profile = config.instrument_profile;
  r.hubs = d->rail_hubs(f.fullscreen());
  in.hubs = r.hubs;
  in.leads_with_instrument = d->rail_leads_with_instrument();
  r.reduced = rail_reduced(f.fullscreen(), annotating_locked(s));
  in.positions = &config.rail_positions;
  in.last_size = s.rail_size;
  return r;
}

}  // namespace

void lay_out_rail(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  s.metronome_key_place.reset();
  if (std::holds_alternative<model::mode::Dashboard>(*d.mode) || !d->history()) return;
  const history::HistoryConfig& config = d->history()->config;
  RailFrame r = rail_frame(s, d, f);
  const bool metronome = config.show_metronome && !f.fullscreen();
  if (r.reduced) {
    // The lone keys stand at fixed places at the free area's left edge.
    if (!metronome) return;
    const ReducedPlaces at = reduced_places(r.in.free_area);
    if (!r.in.in_room) {
      s.metronome_key_place = island_place("metronome_key", Pivot::LeftCenter, at.metronome);
    } else if (const auto room = island_place("room_key", Pivot::LeftCenter, at.room)) {
      s.metronome_key_place =
          island_place("metronome_key", Pivot::LeftTop, reduced_metronome_beside_room(*room, r.in.free_area));
    }
    return;
  }
  const Favorites favorites(d);
  r.in.favorites = &favorites.list;
  const RailLayout laid = lay_out_tool_rail(r.in);
  if (!laid.rail) return;
  s.rail_rect = laid.rail;
  if (!metronome) return;
  std::optional<Rect> anchor = laid.rail;
  if (r.in.in_room) anchor = island_place("room_key", Pivot::LeftTop, {laid.rail->min.x, laid.rail->max.y + 6});
  if (anchor)
    s.metronome_key_place =
        island_place("metronome_key", Pivot::LeftTop, metronome_key_anchor(*anchor, laid.key_size, r.in.free_area));
}

void render_tool_rail(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  s.rail_keys.reset();
  if (std::holds_alternative<model::mode::Dashboard>(*d.mode) || !d->history()) return;
  history::HistoryManager& history = *d->history();
  history::HistoryConfig& config = history.config;
  const AppTheme th = theme::active_theme();
  RailFrame frame = rail_frame(s, d, f);
  RailInput& in = frame.in;
  const auto& hubs = frame.hubs;
  if (!in.in_room) s.room_button_rect.reset();
  in.undo_keys = d->undo_keys(true);
  in.redo_keys = d->undo_keys(false);
  remember_hub_tools(s);

  if (frame.reduced) {
    set_open_flyout(ImGui::GetCurrentContext(), std::nullopt);
    if (d.favorites.picker_open) *d.favorites.picker_open = false;
    s.notation.picker_open = false;
    draw_reduced_companions(s, d, in.rail, in.in_room, in.free_area, f, th);
    return;
  }

  in.current = s.current_tool;
  in.remembered = s.remembered;
  in.erase_fix_remembered = s.erase_fix_remembered;
  in.open_flyout = open_flyout(ImGui::GetCurrentContext());
  Favorites favorites(d);
  in.favorites = &favorites.list;
  in.favorites_arranging = favorites.arranging;
  in.favorites_picker_open = favorites.picker_open;
  in.tool_key = [&d](RailDraw& area, tools::ToolType tool, float size) { return d->rail_tool_key(area, tool, size); };
  in.hub_key = [&d](RailDraw& area, const HubKeyNames& names, const RailHub& hub, bool open, float size) {
    return d->rail_hub_key(area, names, hub, open, size);
  };
  in.toolbox_keys = [&d](RailDraw& area, bool open, float size) { return d->rail_toolbox_keys(area, open, size); };
  in.favorites_keys = [&d](RailDraw& area, float size) { d->rail_favorites(area, size); };
  const RailOutput out = show_tool_rail(ImGui::GetCurrentContext(), in, th);
  if (out.favorites.pulsing) f.request_repaint_after(std::chrono::milliseconds(33));
  draw_full_companions(d, in.in_room, out.key_size, in.free_area, f, th);
  s.rail_size = out.rail.max - out.rail.min;
  s.rail_rect = out.rail;
  // The rows drawn before the rail show a tool picked on it in the next frame: it comes at once.
  if (out.chosen && *out.chosen != s.current_tool) f.request_repaint();
  if (out.chosen) s.current_tool = *out.chosen;
  // Undo and redo step the document's history (a guest's undo keeps the crop; the step goes to
  // the room as it is taken), or the Bar Fixer's while it is in hand.
  if (out.undo || out.redo) d->undo(out.undo);

  const std::string name(rail_name(in.rail));
  if (out.grip.drag) rail_grip_drag(config.rail_positions, name, out.rail.min, *out.grip.drag);
  if (out.grip.drag_stopped && rail_grip_stopped(config.rail_positions, name)) history.save();
  if (out.grip.double_clicked && rail_grip_double_click(config.rail_positions, name)) history.save();
  // The flyout is drawn after the favourites' overlays, from what the rail's keys reported.
  s.rail_keys = RailKeysReport{hubs, out.toggles, out.hub_rects};
}

void rail_flyout(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  // No rail drawn this frame (the start page, or the reduced chrome, which closed the flyout).
  const std::optional<RailKeysReport> rail = std::exchange(s.rail_keys, std::nullopt);
  if (!rail || !d->history()) return;
  const AppTheme th = theme::active_theme();
  const auto& hubs = rail->hubs;
  FlyoutInput fi;
  fi.stored = open_flyout(ImGui::GetCurrentContext());
  fi.hub_count = hubs.size();
  fi.toggles = rail->toggles;
  fi.hub_rects = rail->hub_rects;
  const auto shown = flyout_after(fi);
  std::optional<tools::ToolType> picked;
  if (shown && *shown < rail->hub_rects.size()) {
    const RailHub hub = *shown < hubs.size() ? hubs[*shown] : erase_and_fix_hub();
    picked = show_flyout(ImGui::GetCurrentContext(), hub,
                         flyout_anchor(rect_of(ImGui::GetCurrentContext(), "tool_rail"), rail->hub_rects[*shown]),
                         s.current_tool, th);
    if (picked && *picked != s.current_tool) f.request_repaint();
    if (picked) s.current_tool = *picked;
  }
  remember_hub_tools(s);
  fi.picked = picked.has_value();
  fi.escape = escape_pressed();
  fi.flyout_rect = rect_of(ImGui::GetCurrentContext(), "rail_flyout");
  // Any pointer button pressed outside closes a flyout that was open before this frame.
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b)
    if (ImGui::IsMouseClicked(b)) fi.pressed_at = Vec2{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
  set_open_flyout(ImGui::GetCurrentContext(), flyout_after(fi));
}

void render_notation_toolbar(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  if (std::holds_alternative<model::mode::Dashboard>(*d.mode) || !d->history()) return;
  if (rail_reduced(f.fullscreen(), annotating_locked(s))) {
    s.notation.picker_open = false;
    return;
  }
  const bool armed = s.notation.armed_now();
  draw_notation_toolbar(s, d, f, theme::active_theme());
  // The rows drawn before this step show the mark armed or given back in the next frame.
  if (s.notation.armed_now() != armed) f.request_repaint();
}

// While open, the metronome's bar at the top of the board, 12 points below the top of the free
// area and at least 6 below the settings and tip pills drawn in this frame; not in full screen.
void draw_metronome_bar(const Deps& d, platform::shell::Frame& f) {
  if (std::holds_alternative<model::mode::Dashboard>(*d.mode) || !d->history() || f.fullscreen()) return;
  if (!d.audio->metronome || !d.audio->metronome->bar_open) return;
  const history::HistoryConfig& config = d->history()->config;
  if (!config.show_metronome) return;
  audio::MetronomeDriver& driver = *d.audio->metronome;
  const Rect free = rail_free_area(board_area(f), config.show_bottom_bar, false);
  const AppTheme th = theme::active_theme();
  const float top = metronome_bar_top(free, rect_of(ImGui::GetCurrentContext(), "settings_pill"), rect_of(ImGui::GetCurrentContext(), "tip_pill"));
  island_at(
      ImGui::GetCurrentContext(), "metronome_bar", Pivot::CenterTop, [&] { audio::render_metronome_bar(driver, *d.audio->host, th); },
      (free.min.x + free.max.x) / 2, top, th);
}

// The page turners' overlays. The camera's and the listener's states are the ones the toolbox
// strip reads. First the hands-free flash and, in full-screen reading, its compact toggle.
void render_hands_free_overlays(const Deps& d, platform::shell::Frame& f) {
  ::client::hands_free::HandsFree& hands_free = *d.hands_free;
  history::HistoryManager& history = *d->history();
  const AppTheme th = theme::active_theme();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const double now = f.time();
  const bool hands_free_on = history.config.hands_free.enabled;
  if (const auto& notice = hands_free.notice()) {
    const double age = now - notice->at;
    if (flash_opacity(age)) show_flash(notice->text, notice->positive, age, {display.x, display.y}, th);
  }
  // The compact toggle stands in for the toolbox's in full-screen reading, with or without pages
  // (a room waiting for its score can still pause the camera from it).
  const bool toggle_shown = f.fullscreen() && hands_free_on;
  if (toggle_shown && show_hands_free_toggle(ImGui::GetCurrentContext(), hands_free.paused(), {display.x, display.y})) {
    hands_free.toggle_pause(hands_free_on, now);
    f.request_repaint();
  }
}

// The acoustic page turn's status pill; true when it is shown.
bool acoustic_pill_shown(const ChromeState& s, const Deps& d) {
  return s.turning_enabled && d->history()->config.acoustic_turn.show_status && d->annotations() &&
         !(s.cued && s.following_started);
}

void render_acoustic_turn_overlays(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  if (!acoustic_pill_shown(s, d)) return;
  ::client::acoustic_turn::ListenerHub& listener = *d.listener;
  history::HistoryManager& history = *d->history();
  const model::AcousticTurnPrefs& prefs = history.config.acoustic_turn;
  const AppTheme th = theme::active_theme();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const Rect screen{{0, 0}, {display.x, display.y}};
  const Rect free = board_area(f);
  const bool hands_free_on = history.config.hands_free.enabled;
  PillInputs in;
  in.reading_examined_without_notes = d->listener_reading().cannot_follow;
  const ::client::acoustic_turn::ListenerHub::Snapshot hub = listener.snapshot();
  in.paused = hub.paused;
  if (hub.latest && hub.latest->status != "none") in.alignment_confidence = hub.latest->confidence;
  in.min_confidence = prefs.config.min_confidence;
  const Vec2 corner = pill_corner(free, screen, f.fullscreen(), hands_free_on);
  if (show_acoustic_pill(ImGui::GetCurrentContext(), pill_state(in), corner, f.fullscreen(), th)) {
    listener.set_paused(!hub.paused);
    f.request_repaint();
  }
}

// Bar following: the count-in island below the pill (`pill_shown`), and the count-in's badge
// while it runs.
void render_count_in(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  const bool pill_shown = acoustic_pill_shown(s, d);
  history::HistoryManager& history = *d->history();
  const model::AcousticTurnPrefs& prefs = history.config.acoustic_turn;
  const AppTheme th = theme::active_theme();
  const Rect free = board_area(f);
  const double now = f.time();
  const bool hands_free_on = history.config.hands_free.enabled;
  const StandReading stand = d->stand_reading();
  // Bar following: the count-in island, from which a cued start at a chosen bar and tempo begins.
  if (d->listener_reading().bar_following && stand.state == ReadingState::Readable && !s.following_started) {
    const uint64_t reading = d->reading_serial();
    if (s.count_in_bar_of != reading) {
      s.count_in_bar.reset();  // a new reading starts from bar 1 again
      s.count_in_bar_of = reading;
    }
    const CountInReport r = show_count_in(ImGui::GetCurrentContext(), count_in_corner(free, hands_free_on, pill_shown),
                                          s.count_in || s.cued, s.page_turn->microphone_running(),
                                          s.count_in_bar.value_or(1), stand.first_on_stand, prefs.count_in_bpm, th);
    using K = CountInReport::Kind;
    switch (r.kind) {
      case K::None: break;
      case K::Start:
        if (auto started = s.page_turn->start_count_in(); !started) board::show_toast(*d.board, started.error());
        break;
      case K::Stop:
        s.count_in.reset();
        s.page_turn->stop_count_in();
        s.cued = false;
        s.following_started = false;
        break;
      case K::StartBar: s.count_in_bar = clamp_start_bar(r.value, stand.bars); break;
      case K::Tempo: {
        // Stored clamped and saved, a step at the limit as well.
        history.config.acoustic_turn.count_in_bpm = clamp_count_in_bpm(r.value);
        history.save();
        break;
      }
    }
    if (r.kind != K::None) f.request_repaint();
  }
  if (s.count_in) {
    if (const auto badge = count_badge(now, s.count_in->start, s.count_in->beat)) {
      ui::chrome::acoustic_turn::paint_count_badge(badge->text, free.center(), badge->fraction, th);
      f.request_repaint();
    } else if (now >= s.count_in->start) {
      s.count_in.reset();
    }
  }
}


}  // namespace client::chrome_frame
