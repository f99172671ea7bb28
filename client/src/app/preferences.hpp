#pragma once
// The preferences window: seven tabs on the left, the chosen tab's page on the right. Every page
// edits the settings and saves them at once, so closing the window undoes nothing. It opens from
// the toolbox's gear, Ctrl+, and the Edit menu's Preferences, all through `open`, and closes on
// its close button or Escape.
//
// The rules the pages draw from are pure (preferences/preferences_rules.hpp); the window's calls
// over the application and its pages are declared here.
#include "client/src/frame/frame_step.hpp"
#include "client/src/preferences/preferences_rules.hpp"

namespace client::app {

namespace preferences {

// The application's preferences calls draw with the window's own controls and rules.
using namespace ::client::preferences;

// Opens the window; the live meters' peaks start again from 0 when it was closed.
void open(PdfViewerApp& app);
// Whether the window is open (any of its openers asked and it was not closed since).
bool is_open(const PdfViewerApp& app);
// Sets what the board's ticks call of the hands-free switch (its pause key) and the reset of the
// peaks when the window opens.
void seed(PdfViewerApp& app);
// Frame step: takes the gear's request and draws the window while it is open.
void window_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

// The pages, each drawn into the window's scrolled column.
void general_page(PdfViewerApp& app);
void display_page(PdfViewerApp& app);
void auto_page_turn_page(PdfViewerApp& app);
void tools_page(PdfViewerApp& app);
void pedal_settings_page(PdfViewerApp& app);
void metronome_settings_page(PdfViewerApp& app);
void account_page(PdfViewerApp& app);

}  // namespace preferences
}  // namespace client::app
