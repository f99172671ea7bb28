/*
 * Connects the preferences window to the application without the window knowing PdfViewerApp. deps
 * bundles pointers into the application's states with a host object whose methods forward to the
 * application's own calls. Nothing here owns the application or copies its states, so a bundle
 * must not outlive them.
 */
#include "client/src/app/preferences_calls.hpp"

#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"

namespace client::app::preferences {

namespace ia = instrument_steps::instrument_audition;

namespace {

// The application as the preferences window sees it.
class AppPreferences final : public preferences_window::Host {
 public:
  // Holds a plain reference, which is also why const methods can change the application: const
  // covers the adapter, not what it refers to.
  explicit AppPreferences(PdfViewerApp& app) : app_(app) {}
  history::HistoryManager* history() const override { return app_.history.get(); }
  // The window back to its first page.
  void before_opening() const override {
    // The peaks live in the chrome's state, so without it there is nothing to reset.
    if (!app_.chrome) return;
    // Assigning empty values drops the peaks of an earlier opening, for gestures and head movement
    // alike.
    app_.chrome->preferences.gesture_peaks = {};
    app_.chrome->preferences.head_peaks = {};
  }
  void set_secondary_toolbar(std::size_t rail, bool shown) const override {
    (void)app_.set_secondary_toolbar(rail, shown);
  }
  void set_instrument_profile(const shared::instrument_profile::InstrumentProfile& next) const override {
    app_.set_instrument_profile(next);
  }
  // The three audition calls build their deps at the moment of the call, so they work on the
  // application's current states.
  void set_audition_enabled(bool on) const override { ia::set_audition_enabled(instrument_calls::deps(app_), on); }
  void rebuild_audition() const override { ia::rebuild_audition(instrument_calls::deps(app_)); }
  void retime_audition() const override { ia::retime_audition(instrument_calls::deps(app_)); }
  ::client::ui::chrome::StandReading stand_reading() const override { return ui::chrome::stand_reading(app_); }
  void blocked_people_section() const override { rooms::blocked_people_section(app_); }
  std::span<const client::frame::commands::Row> key_rows() const override { return app_.frame_slots.key_rows(); }
  void sound_check_panel() const override { app_.sound_check_panel(); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// ticks and bars are dereferenced here and must exist. The rails, chrome, board and audio go over
// as raw pointers and may be null, so their readers have to check.
preferences_window::Deps deps(PdfViewerApp& app) {
  return {.host = std::make_shared<AppPreferences>(app),
          .open = &app.ticks->preferences_open,
          .strip = &app.bars->toolbox.strip,
          .rails = app.rails.get(),
          .chrome = app.chrome.get(),
          .board = app.board.get(),
          .audio = app.audio.get(),
          .hands_free = &app.bars->toolbox.hands_free};
}

}  // namespace client::app::preferences

namespace client::app {

// The host's method of the same name leads here, and this passes on to the window's free function
// with a newly built bundle.
void PdfViewerApp::sound_check_panel() { preferences_window::sound_check_panel(preferences::deps(*this)); }

}  // namespace client::app

namespace client::app::preferences {

bool is_open(const PdfViewerApp& app) { return app.ticks && app.ticks->preferences_open; }

}  // namespace client::app::preferences
