#pragma once
// The preferences window: seven tabs on the left, the chosen tab's page on the right. Every page
// edits the settings and saves them at once, so closing the window undoes nothing. It opens from
// the toolbox's gear, Ctrl+, and the Edit menu's Preferences, all through `open`, and closes on
// its close button or Escape.
//
// The rules the pages draw from are pure (preferences/preferences_rules.hpp); the window runs over
// its own state and what it is handed of the others (`Deps`).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "client/src/frame/registry.hpp"
#include "client/src/preferences/preferences_rules.hpp"
#include "client/src/preferences/preferences_state.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"

namespace platform::shell {
class Frame;
}
namespace client::history {
class HistoryManager;
}
namespace client::ui {
struct RailState;
}
namespace client::ui::chrome {
struct ChromeState;
struct StandReading;
}  // namespace client::ui::chrome
namespace client::board {
struct BoardState;
}
namespace client::ui::toolbar {
struct StripState;
}
namespace client::audio {
struct AudioState;
}
namespace client::hands_free {
class HandsFree;
}

namespace client::preferences_window {

// The window draws with the preferences' own controls and rules.
using namespace ::client::preferences;

// What the window asks of the others whose owners live above it; every call is implemented by
// the application.
class Host {
 public:
  virtual ~Host() = default;
  // The settings' owner; the settings come after the features are installed, so they are asked
  // for each time.
  virtual history::HistoryManager* history() const = 0;
  // What is set back before a closed window opens.
  virtual void before_opening() const = 0;
  // Showing or hiding one secondary rail (showing one hides the others), saved.
  virtual void set_secondary_toolbar(std::size_t rail, bool shown) const = 0;
  // The instruments the user plays, stored with the account's tools.
  virtual void set_instrument_profile(const shared::instrument_profile::InstrumentProfile& profile) const = 0;
  // The passage audition switched, its dial's note names or its default speed changed.
  virtual void set_audition_enabled(bool on) const = 0;
  virtual void rebuild_audition() const = 0;
  virtual void retime_audition() const = 0;
  // The open score's reading as the listening page turner takes it.
  virtual ui::chrome::StandReading stand_reading() const = 0;
  // The rooms' list of the people this user blocked, drawn on the Account & Rooms page.
  virtual void blocked_people_section() const = 0;
  // The keyboard's rows as the features handed them in (the General page lists some of them).
  virtual std::span<const frame::commands::Row> key_rows() const = 0;
  // The sound check's panel at the page's cursor (the application draws it through
  // `sound_check_panel` below).
  virtual void sound_check_panel() const = 0;
};

// What the window reads and changes of the others, bound once when it is installed. The pointers
// are the application's states, which live as long as it does; the rest it asks of the host.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
  // Whether the window is open (kept with the board's timed features, which pause for it).
  bool* open = nullptr;
  // The toolbox's gear asks through the strip; closing the window tells the strip.
  ui::toolbar::StripState* strip = nullptr;
  ui::RailState* rails = nullptr;
  // The score filters, the listening page turn and its sound check, the registry the sound check
  // panel draws into.
  ui::chrome::ChromeState* chrome = nullptr;
  // The pedal's learning and its filter, and the board's toasts.
  board::BoardState* board = nullptr;
  // The live metronome, which takes its settings when they change.
  audio::AudioState* audio = nullptr;
  // The camera's hub: its live readings while it runs.
  const ::client::hands_free::HandsFree* hands_free = nullptr;
};

// Opens the window; the live meters' peaks start again from 0 when it was closed.
void open(PreferencesWindowState& w, const Deps& d);
// Frame step: takes the gear's request and draws the window while it is open.
void render_preferences_window(PreferencesWindowState& w, const Deps& d, platform::shell::Frame& f);
// Fills the "preferences" slot with the window's step and carries out OpenPreferences.
void install(PreferencesWindowState& w, const Deps& d, frame::Registry& slots);

// The pages, each drawn into the window's scrolled column.
void general_page(PreferencesWindowState& w, const Deps& d);
void display_page(PreferencesWindowState& w, const Deps& d);
void auto_page_turn_page(PreferencesWindowState& w, const Deps& d);
void tools_page(PreferencesWindowState& w, const Deps& d);
void pedal_settings_page(PreferencesWindowState& w, const Deps& d);
void metronome_settings_page(PreferencesWindowState& w, const Deps& d);
void account_page(PreferencesWindowState& w, const Deps& d);

// The sound check's panel, drawn by the acoustic section while listening is on: the instrument
// chips (a click stores a fixed instrument and saves when the stored choice differs), Start or
// Stop on the listener, and what it hears.
void sound_check_panel(const Deps& d);

}  // namespace client::preferences_window
