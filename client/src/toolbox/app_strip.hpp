#pragma once
// The top strip over the rest of the application: what it reads of the others each frame, through
// the views it is handed, and what one frame's report asks of them. The panel that hosts the strip
// (its height, margins and wood) calls `toolbox_content` with its inner rectangle and keeps the
// `ToolboxState`.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <optional>
#include <string>

#include "client/src/frame/commands.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/toolbox/toolbox_gui.hpp"
#include "platform/src/shell/app.hpp"

namespace client::history {
class HistoryManager;
}

namespace client::toolbox {

// What the strip keeps between frames: its share of the application's fields (the playback
// menu, the recap flags, the preferences flag), the camera's side of hands-free page turning and
// the listener.
struct ToolboxState {
  StripState strip;
  HandsFree hands_free;
  ListenerHub hub;
};

// The zoom badge's facts: another participant presents, and this follower's own span and the
// presenter's.
struct ZoomBadge {
  bool presenter_active = false;
  std::optional<float> own_span, presenter_span;
};

// What the strip reads of the others and asks of them. A view left empty reads as nothing there
// (no document, no settings, no room).
struct Deps {
  // The window's mode, the open document's path, whether its PDF is loaded, its zoom (none
  // without a document) and its page count.
  const model::AppMode* mode = nullptr;
  std::function<std::optional<std::filesystem::path>()> document_path;
  std::function<bool()> pdf_loaded;
  float* zoom = nullptr;
  std::function<std::size_t()> page_count;
  // The guest lesson the user is in, and whether the recap question was already asked in this
  // room; the question raised (with the room it recaps).
  std::function<std::optional<std::string>()> guest_lesson_room;
  std::function<bool()> close_prompt_offered;
  std::function<void()> raise_close_prompt;
  // The settings, and whether the user is signed in with a user name (the recap is sent through
  // the account).
  std::function<history::HistoryManager*()> history;
  std::function<bool()> signed_in_with_name;
  // The acoustic page turn switched on (the chrome holds it).
  const bool* turning_enabled = nullptr;
  // Score playback: the run, paused, the reading running, whether anything of it can sound
  // (none: not known yet), and its menu open.
  std::function<bool()> playing;
  std::function<bool()> paused;
  std::function<bool()> reading_running;
  std::function<std::optional<bool>()> playable;
  bool* playback_menu_open = nullptr;
  // The zoom badge and the menu bar's View menus (with the window in full screen or not).
  std::function<ZoomBadge()> zoom_badge;
  std::function<void(chrome::MenuBarInput& bar, bool fullscreen)> fill_view_menus;
  // The chrome's registry the strip's widgets record themselves in (a scratch one without).
  chrome::ChromeRegistry* registry = nullptr;
  // The keyboard's rows as the features handed them in (the gear's tip names the preferences'
  // keys).
  std::function<std::span<const frame::commands::Row>()> key_rows;
  // What the strip's report asks: back to the dashboard (leaving the room first), a zoom the
  // user chose, the follower matching the presenter's span, the doubtful bars played or not
  // (the score played again from here), the playback's run, tempo and jump to its start, the
  // guest lesson ended and its activity, and a message shown.
  std::function<void()> close_to_dashboard;
  std::function<void(platform::shell::Instant now)> zoom_changed;
  std::function<void(float span)> match_presenter_zoom;
  std::function<void()> replay_from_here;
  std::function<void()> toggle_playback;
  std::function<void(std::uint16_t bpm)> set_tempo;
  std::function<void()> jump_to_beginning;
  std::function<void()> end_guest_lesson;
  std::function<std::uint64_t()> lesson_activity;
  std::function<void(std::string text)> toast;
};

// The others' fields copied into the strip's state (mode, document, zoom, settings).
void read_others(const Deps& d, StripState& s);
// The report carried out: zoom changes go to the document's zoom (and its re-render timer),
// Close goes back to the dashboard or leaves the room. Returns a sentence for the status toast
// when a call failed.
std::optional<std::string> apply_report(const Deps& d, ToolboxState& state, const ToolboxFrame& frame,
                                        platform::shell::Instant now, double now_s);
// Both around the strip drawn in `area`, for the panel to call inside the frame.
ToolboxFrame toolbox_content(ToolboxState& state, const Deps& d, platform::shell::Frame& f, chrome::Rect area);

}  // namespace client::toolbox
