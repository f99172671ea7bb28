// The chrome's members of the application's frame: the chords before the frame, and the chrome
// step inside it.
#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/audio/app_audio.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/audio/metronome_bar.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/gui.hpp"
#include "client/src/chrome/rail_gui.hpp"
#include "client/src/history/history.hpp"
#include "client/src/options_bar/toolbox_strip.hpp"
#include "client/src/sync/room_session.hpp"

#include <chrono>
#include "client/src/ui/rails.hpp"
#include "client/src/chrome/shell_chords.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"

namespace client::chrome {

void take_chords(app::PdfViewerApp& app, ImGuiContext* imgui, platform::shell::RawInput& input) {
  if (!app.chrome) return;
  ShellChords chords = chord_input_from(input, app.text_entry_active(imgui));
  if (chords.input.presses.empty()) return;
  // The chords whose operations are missing do nothing but are still consumed.
  const ChordContext ctx = app::menus::chord_context(app);
  std::vector<ChordAction> actions = frame_stage_chords(chords.input, ctx);
  for (ChordAction a : board_stage_chords(chords.input, ctx)) actions.push_back(a);
  for (ChordAction a : side_chords(chords.input, ctx)) actions.push_back(a);
  // The board's shortcut step reads the same key events after this (page keys, page view, full
  // screen, zoom), so they stay in the list.
  for (ChordAction a : actions) app.chrome->pending_actions.push_back(a);
}

namespace {

std::optional<uint8_t> selected_rail(const app::PdfViewerApp& app) {
  if (!app.rails) return std::nullopt;
  for (uint8_t i = 0; i < app.rails->shown.size(); ++i)
    if (app.rails->shown[i]) return i;
  return std::nullopt;
}

// A change of the favourites list: stamped, marked for upload and saved.
void favorites_changed(app::PdfViewerApp& app, const FavoriteTools& list) {
  history::HistoryConfig& config = app.history->config;
  config.favorite_tools = list.ids;
  config.favorite_tools_changed_at_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  config.favorite_tools_dirty = true;
  app.history->save();
}

void apply_favorites(app::PdfViewerApp& app, ChromeState& s, FavoriteTools& list, const RailOutput& out, AppTheme th) {
  const bool shown = app.rails && app.rails->shown[4];
  if (!shown) {
    s.favorites.picker_open = false;
    return;
  }
  const KnownTool known = [](std::string_view id) { return tools::desktop_knows(id); };
  if (apply_arrange(list, known, out.favorites.remove, out.favorites.move)) favorites_changed(app, list);
  if (out.favorites.toggle_arranging) s.favorites.arranging = !s.favorites.arranging;
  if (list.visible(known).empty()) s.favorites.arranging = false;
  if (out.favorites.toggle_picker) s.favorites.picker_open = !s.favorites.picker_open;
  const auto add = rect_of(s.registry, "favorites:add");
  if (!add) {
    s.favorites.picker_open = false;
    return;
  }
  if (!s.favorites.picker_open) return;
  const auto rail = rect_of(s.registry, "tool_rail");
  const Vec2 anchor{rail ? rail->max.x + 6 : add->max.x + 6, rail ? rail->min.y : add->min.y};
  const float limit = picker_list_limit(ImGui::GetIO().DisplaySize.y, anchor.y);
  if (auto t = show_favorites_picker(s.registry, anchor, limit,
                                     favorites_offered(list, app.history->config.enable_experimental_audition), th))
    if (const auto id = tools::tool_id(*t); id && list.add(*id)) favorites_changed(app, list);
  const auto picker = rect_of(s.registry, "favorites_picker");
  const ImVec2 m = ImGui::GetIO().MousePos;
  const bool pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  const bool outside = pressed && !(picker && picker->contains({m.x, m.y})) && !add->contains({m.x, m.y});
  s.favorites.picker_open = picker_stays_open(true, outside, false);
}

void draw_notation_toolbar(app::PdfViewerApp& app, ChromeState& s, AppTheme th) {
  history::HistoryConfig& config = app.history->config;
  NotationToolbarState& n = s.notation;
  if (!s.notation_seeded) {
    n.shown = config.show_notation_toolbar;
    n.position = config.notation_toolbar_pos;
    s.notation_seeded = true;
  }
  if (!n.shown) {
    n.picker_open = false;
    return;
  }
  NotationToolbarItems items = NotationToolbarItems::decode(config.notation_toolbar_items);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const Rect fa{{0, 0}, {display.x, display.y}};
  const Vec2 docked = docked_position(rect_of(s.registry, "tool_rail"), fa, s.notation_width,
                                      rect_of(s.registry, "settings_pill"), rect_of(s.registry, "tip_pill"));
  const Vec2 at = n.position ? Vec2{(*n.position)[0], (*n.position)[1]} : docked;
  const NotationRowReport r = show_notation_toolbar(s.registry, items, n, at, th);
  if (const auto drawn = rect_of(s.registry, "notation_toolbar")) s.notation_width = drawn->width();
  CurrentTool tool;
  if (s.current_tool != tools::ToolType::None) tool = std::string(tools::tool_name(s.current_tool));
  const std::string before = items.encode();
  const NotationEffects fx = apply_report(n, items, tool, r, at, false, config.notation_toolbar_pos);
  s.current_tool = tool ? tool_of_name(*tool) : tools::ToolType::None;
  if (fx.items_changed && items.encode() != before) config.notation_toolbar_items = items.encode();
  if (!n.shown) config.show_notation_toolbar = false;
  if (fx.save_settings) app.history->save();
}

// The window below the toolbox strip (all of it in full screen, where the strip is hidden).
Rect board_area(platform::shell::Frame& f) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  return {{0, f.fullscreen() ? 0.0f : options_bar::kStripHeight}, {display.x, display.y}};
}

// The metronome's key below the rail (beside it when the screen ends too soon) and, while open,
// its bar at the top of the board, under the settings and tip pills when they are shown.
void draw_metronome(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f) {
  const history::HistoryConfig& config = app.history->config;
  if (!config.show_metronome || f.fullscreen()) return;
  audio::MetronomeDriver& driver = audio::metronome(app);
  const AppTheme th = theme::active_theme();
  const Rect screen = board_area(f);
  const Rect free = rail_free_area(screen, config.show_bottom_bar, f.fullscreen());
  if (const auto rail = rect_of(s.registry, "tool_rail")) {
    constexpr float kKey = 36;
    const bool below = free.max.y - (rail->max.y + 6) >= kKey + 14;
    const Vec2 at = below ? Vec2{rail->min.x, rail->max.y + 6} : Vec2{rail->max.x + 6, rail->min.y};
    show_island(s.registry, "metronome_key", Pivot::LeftTop, at, 1.0f, th,
                [&] { audio::render_metronome_key(driver); });
  }
  if (!driver.bar_open) return;
  float top = free.min.y + 12;
  for (const char* pill : {"settings_pill", "tip_pill"})
    if (const auto r = rect_of(s.registry, pill)) top = std::max(top, r->max.y + 6);
  show_island(s.registry, "metronome_bar", Pivot::CenterTop, {(free.min.x + free.max.x) / 2, top}, 1.0f, th,
              [&] { audio::render_metronome_bar(driver, *app.audio->host, th); });
}

void draw_rail(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f) {
  history::HistoryConfig& config = app.history->config;
  const AppTheme th = theme::active_theme();
  const Rect screen = board_area(f);
  RailInput in;
  in.screen = screen;
  in.free_area = rail_free_area(screen, config.show_bottom_bar, f.fullscreen());
  in.rail = selected_rail(app);
  in.in_room = std::holds_alternative<app::mode::Room>(app.mode);
  in.experimental = config.enable_experimental_audition;
  in.profile = config.instrument_profile;
  in.current = s.current_tool;
  in.remembered = s.remembered;
  in.erase_fix_remembered = s.erase_fix_remembered;
  in.open_flyout = s.open_flyout;
  in.positions = &config.rail_positions;
  in.last_size = s.rail_size;
  FavoriteTools favorites{config.favorite_tools};
  in.favorites = &favorites;
  in.favorites_state = s.favorites;
  const RailOutput out = show_tool_rail(s.registry, in, th);
  apply_favorites(app, s, favorites, out, th);
  s.rail_size = out.rail.max - out.rail.min;
  if (out.chosen) s.current_tool = *out.chosen;

  const std::string name(rail_name(in.rail));
  if (out.grip.drag) rail_grip_drag(config.rail_positions, name, out.rail.min, *out.grip.drag);
  if (out.grip.drag_stopped && rail_grip_stopped(config.rail_positions, name)) app.history->save();
  if (out.grip.double_clicked && rail_grip_double_click(config.rail_positions, name)) app.history->save();

  const auto hubs = rail_hubs(in.rail, f.fullscreen(), in.experimental, in.profile);
  FlyoutInput fi;
  fi.stored = s.open_flyout;
  fi.hub_count = hubs.size();
  fi.toggles = out.toggles;
  fi.hub_rects = out.hub_rects;
  const auto shown = flyout_after(fi);
  std::optional<tools::ToolType> picked;
  if (shown && *shown < out.hub_rects.size()) {
    const RailHub hub = *shown < hubs.size() ? hubs[*shown] : erase_and_fix_hub();
    picked = show_flyout(s.registry, hub, flyout_anchor(rect_of(s.registry, "tool_rail"), out.hub_rects[*shown]),
                         s.current_tool, th);
    if (picked) {
      s.current_tool = *picked;
      if (*shown < hubs.size()) {
        if (s.remembered.size() < hubs.size()) s.remembered.resize(hubs.size(), tools::ToolType::None);
        s.remembered[*shown] = *picked;
      } else {
        s.erase_fix_remembered = *picked;
      }
    }
  }
  fi.picked = picked.has_value();
  fi.escape = ImGui::IsKeyPressed(static_cast<int>(platform::shell::Key::Escape), false);
  fi.flyout_rect = rect_of(s.registry, "rail_flyout");
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right))
    fi.pressed_at = Vec2{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
  s.open_flyout = flyout_after(fi);
  if (!f.fullscreen()) draw_notation_toolbar(app, s, th);
}

}  // namespace

void frame(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  if (!app.chrome) return;
  ChromeState& s = *app.chrome;
  begin_frame(s.registry);
  const double now = f.time();
  set_scrolling(s.dim, s.motion, now);
  for (ChordAction a : s.pending_actions) {
    switch (a) {
      // Full screen, leaving it with Escape, and the zoom belong to the board's shortcut step
      // (which reads the same keys first); the chrome only quits and puts down the tool in hand.
      case ChordAction::Quit: f.close_window(); break;
      case ChordAction::Dismiss:
        s.current_tool = tools::ToolType::None;
        s.open_flyout.reset();
        break;
      default:
        // The board's shortcut step reads the page keys, saving, undo and the rooms' chords from
        // the same presses; the rest are carried out here.
        app::menus::carry_out_chord(app, f, a);
        break;
    }
  }
  s.pending_actions.clear();
  if (!std::holds_alternative<app::mode::Dashboard>(app.mode) && app.history) {
    draw_rail(app, s, f);
    draw_metronome(app, s, f);
  }
  // The room's connection is down: a banner says so until it is back.
  if (std::holds_alternative<app::mode::Room>(app.mode)) {
    const auto& link = app.room->link;
    if (disconnected_banner_shown(true, link.net.has_value(), link.net && link.net->connected->load())) {
      const ImVec2 size = ImGui::GetIO().DisplaySize;
      show_disconnected_banner(s.registry, {size.x, size.y});
      f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(kDisconnectedRecheck * 1000)));
    }
  }
  // What the board's steps posted (a failed load or save, a mark refused): the newest shows, for
  // three seconds from this frame.
  const auto& posted = app.board->toasts;
  if (posted.size() < s.board_toasts_seen) s.board_toasts_seen = 0;
  if (posted.size() > s.board_toasts_seen) {
    s.toast.message = posted.back();
    s.toast.posted_at = now;
    s.board_toasts_seen = posted.size();
  }
  if (auto message = generic_toast_frame(s.toast, now)) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    show_generic_toast(*message, {size.x, size.y}, theme::active_theme());
    theme::request_repaint();
  }
}

}  // namespace client::chrome
