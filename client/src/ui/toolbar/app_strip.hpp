#pragma once
// The top strip over the rest of the application: what it reads of the others each frame, through
// the views it is handed, and what one frame's report asks of them. The panel that hosts the strip
// (its height, margins and wood) calls `toolbox_content` with its inner rectangle and keeps the
// `ToolboxState`.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "client/src/model/app_mode.hpp"
#include "client/src/ui/toolbar/toolbox_gui.hpp"
#include "platform/src/shell/app.hpp"

namespace client::history {
class HistoryManager;
}

namespace client::ui::toolbar {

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

// The score's reading as acoustic page turning examined it: present, the reading it last examined,
// and whether that one holds followable notation (not known until examined).
struct ExaminedReading {
  bool present = false, examined = false;
  Followable followable = Followable::Unknown;
};

// What the strip asks of the others each frame, bound once when it is installed; the bodies of
// its menu bar's menus among it.
class StripHost : public chrome::MenuBodies {
 public:
  virtual ~StripHost() = default;
  // The open document's path (none without one), whether its PDF is loaded, and its page count.
  virtual std::optional<std::filesystem::path> document_path() const = 0;
  virtual bool pdf_loaded() const = 0;
  virtual std::size_t page_count() const = 0;
  // The guest lesson the user is in (none outside one), and whether the recap question was
  // already asked in this room; the question raised (with the room it recaps).
  virtual std::optional<std::string> guest_lesson_room() const = 0;
  virtual bool close_prompt_offered() const = 0;
  virtual void raise_close_prompt() const = 0;
  // The settings (none before they are read at start), and whether an account is signed in (its
  // state and its user both there).
  virtual history::HistoryManager* history() const = 0;
  virtual bool signed_in() const = 0;
  // Score playback: the run, paused, the reading running, and whether anything of it can sound
  // (none: not known yet).
  virtual bool playing() const = 0;
  virtual bool paused() const = 0;
  virtual bool reading_running() const = 0;
  virtual std::optional<bool> playable() const = 0;
  // The notes hidden under a masking tape are playing.
  virtual bool hidden_bars_playing() const = 0;
  // The reading as acoustic page turning last examined it.
  virtual ExaminedReading examined_reading() const = 0;
  // The zoom badge and the menu bar's View menus (with the window in full screen or not).
  virtual ZoomBadge zoom_badge() const = 0;
  virtual void fill_view_menus(chrome::MenuBarInput& bar, bool fullscreen) const = 0;
  // The keys that open the preferences, as the keyboard's rows name them.
  virtual std::string preferences_keys() const = 0;
  // What the strip's report asks: back to the dashboard (leaving the room first), a zoom the
  // user chose, the follower matching the presenter's span, the doubtful bars played or not
  // (the setting saved, the audition's passage built again, the score played again from here),
  // the playback's run, tempo and jump to its start, the
  // guest lesson ended and its activity, and a message shown.
  virtual void close_to_dashboard() const = 0;
  virtual void zoom_changed(platform::shell::Instant now) const = 0;
  virtual void match_presenter_zoom(float span) const = 0;
  virtual void set_play_doubtful_bars(bool on) const = 0;
  virtual void toggle_playback() const = 0;
  virtual void set_tempo(std::uint16_t bpm) const = 0;
  virtual void jump_to_beginning() const = 0;
  virtual void end_guest_lesson() const = 0;
  virtual std::uint64_t lesson_activity() const = 0;
  virtual void toast(std::string text) const = 0;
};

// What the strip reads of the others and asks of them. A state left empty reads as nothing there
// (no document, no switch, no registry).
struct StripDeps {
  // The window's mode and the open document's zoom (none without a document).
  const model::AppMode* mode = nullptr;
  float* zoom = nullptr;
  // The acoustic page turn switched on (the chrome holds it).
  const bool* turning_enabled = nullptr;
  // The score playback's menu open.
  bool* playback_menu_open = nullptr;
  // The About window's flag, handed to the Help menu (the dialogs hold it).
  bool* about_open = nullptr;
  // The rest, asked of the program each frame.
  std::shared_ptr<const StripHost> host;
  const StripHost* operator->() const { return host.get(); }
};

// The others' fields copied into the strip's state (mode, document, zoom, settings).
void read_others(const StripDeps& d, StripState& s);
// The report carried out: zoom changes go to the document's zoom (and its re-render timer),
// Close goes back to the dashboard or leaves the room. Returns a sentence for the status toast
// when a call failed.
std::optional<std::string> apply_report(const StripDeps& d, ToolboxState& state, const ToolboxFrame& frame,
                                        platform::shell::Instant now, double now_s);
// Both around the strip drawn in `area`, for the panel to call inside the frame.
ToolboxFrame toolbox_content(ToolboxState& state, const StripDeps& d, platform::shell::Frame& f, chrome::Rect area);

}  // namespace client::ui::toolbar
