/*
 * Draws the preferences window in Dear ImGui's immediate mode, so the widgets are built again each
 * frame and each flip is handled in the frame it happens. window_step is the entry: it takes the
 * strip's request into the ticks' flag, draws the page-turning page and the blocked people
 * section, and closes by clearing both flags. The hands-free and acoustic switches are edited in
 * place with no save, while the status switch and the sound check's instrument belong to the
 * history's config and are written out as soon as they change.
 */
#include "client/src/app/preferences.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "client/src/app/acoustic_turn.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/bars_state.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/gui.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"

namespace client::app::preferences {

namespace {

// Reads ImGui's notion of the last submitted item, in screen coordinates, so it has to be called
// right after the widget it measures.
theme::Rect last_item() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

// One on/off switch of the page; true when it was flipped this frame.
bool page_switch(const char* label, bool& on, bool enabled, theme::Rect& where) {
  // BeginDisabled and EndDisabled must stay paired on every path. EndDisabled adds no item of its
  // own, so last_item below still measures the checkbox.
  ImGui::BeginDisabled(!enabled);
  const bool flipped = ImGui::Checkbox(label, &on);
  ImGui::EndDisabled();
  where = last_item();
  // A switch that was drawn disabled cannot report a flip, so callers may save on true without
  // checking again.
  return flipped && enabled;
}

// The line under the acoustic switches: what the microphone is doing.
std::pair<std::string, theme::Color32> acoustic_status(const PdfViewerApp& app, bool enabled, bool microphone) {
  // The first case that fits decides the line, so the order of the tests matters: the switch
  // itself, then a score without notation, then the microphone, then the reading of the notes.
  const theme::Tokens tk = theme::tokens();
  if (!enabled) return {"Off \u2014 the microphone is not in use.", tk.text_muted};
  const chrome::StandReading stand = chrome::stand_reading(app);
  // Tested before the microphone, so a score without notation shows the danger colour whether or
  // not the microphone runs.
  if (stand.state == chrome::ReadingState::NoNotation)
    return {"On \u2014 but the open score has no notation the app can read, so page turning is not supported for it.",
            tk.danger};
  const theme::Color32 good = chrome::overlay_palette(theme::active_theme()).green;
  // With the switch on, no microphone and notes not yet read, this line is shown and not the
  // waiting one, because it is tested first.
  if (!microphone) return {"On \u2014 the microphone opens when a score is open.", good};
  if (stand.state == chrome::ReadingState::NotYet) return {"On \u2014 waiting for the score's notes to be read.", good};
  return {"On \u2014 listening for the page's last lines.", good};
}

// Learning a pedal key: the next key pressed is bound (Escape or Tab cancel), then shown with
// what it does.
void pedal_section(PdfViewerApp& app, float wrap) {
  const theme::Tokens tk = theme::tokens();
  theme::eyebrow("PAGE-TURN PEDAL");
  BoardState& b = *app.board;
  // Both labels end in the same ### id, so ImGui treats them as one button while the visible text
  // changes between the two states.
  if (ImGui::Button(b.learning_pedal ? "Press the Pedal\xe2\x80\xa6###learn_pedal" : "Learn Pedal###learn_pedal")) {
    b.learning_pedal = !b.learning_pedal;
    // Runs on both presses of the button, when learning starts and when it is called off.
    b.pedal_filter.release_all();
  }
  if (!b.learned_key) return;
  // Looked up anew each frame, so the text follows a changed binding; a key bound to no action
  // gives an empty result and reads "nothing".
  const auto action = app.history->config.pedal.action_for(*b.learned_key);
  // The action's numeric value is the index into the table of names, so the table needs an entry
  // at each action's value.
  const std::string does =
      action ? std::string(base::enum_names<shared::pedal::PedalAction>()[static_cast<std::size_t>(*action)])
             : "nothing";
  theme::label({"Learned " + shared::pedal::label(*b.learned_key) + ": " + does, 12, tk.text_muted}, wrap);
}

// The "Auto Page Turn" page: hands-free page turning's switch, then the acoustic page turn's
// section with the sound check while it is on.
void auto_page_turn_page(PdfViewerApp& app, chrome::PreferencesWindowState& w) {
  // A reference to the live config, so the switches below change the settings themselves and
  // save() only has to write them out.
  history::HistoryConfig& config = app.history->config;
  const theme::Tokens tk = theme::tokens();
  theme::eyebrow("HANDS-FREE PAGE TURNING");
  // Not stored: every start of the application begins with it off.
  bool& hands_free = app.bars->toolbox.strip.hands_free_enabled;
  // The flip result is dropped because there is nothing to save; the checkbox has already written
  // the flag that the pause hook in seed reads.
  page_switch("Enable Hands-Free Page Turning", hands_free, true, w.hands_free_switch);
  // The explanations wrap at the window's edge instead of running past it.
  const float wrap = ImGui::GetContentRegionAvail().x;
  theme::label({"Turns pages from head and face gestures seen by the camera. Not saved: it lasts this session.", 12,
                tk.text_muted},
               wrap);

  ImGui::Dummy(ImVec2(1, 12));
  pedal_section(app, wrap);

  ImGui::Dummy(ImVec2(1, 12));
  theme::eyebrow("ACOUSTIC PAGE TURN");
  ImGui::Dummy(ImVec2(1, 4));
  acoustic_turn::AcousticTurnPrefs& acoustic = config.acoustic_turn;
  // The checkbox writes turning_enabled at once, so the status switch, the status line and the
  // early return below already follow the new value in this same frame.
  page_switch("Enable Acoustic Page Turn (Experimental)", app.chrome->turning_enabled, true, w.acoustic_switch);
  // Saves only on the frame of a flip; saving without this test would write the settings on each
  // frame the window is open.
  if (page_switch("Show Status on the Board", acoustic.show_status, app.chrome->turning_enabled, w.status_switch))
    app.history->save();
  chrome::PageTurnServices& listener = *app.chrome->page_turn;
  const auto [status, ink] = acoustic_status(app, app.chrome->turning_enabled, listener.microphone_running());
  theme::label({status, 13, ink}, wrap);
  theme::label({"Listens as you play and turns the page a beat before its end, following the notes the app read from "
                "the score. A tap, a key or the pedal always turns at once. Needs a score with notation drawn in it, "
                "not a scan.",
                12, tk.text_muted},
               wrap);
  theme::label({"\U0001F512 Privacy: what the microphone hears is read live, in memory, on this computer. It is never "
                "recorded, saved or sent.",
                12, tk.text_muted},
               wrap);
  // The sound check's panel, and with it the handling of start and stop, exists only while the
  // switch is on.
  if (!app.chrome->turning_enabled) return;

  // An empty reading means that no sound check is running. The same value tells the panel its
  // state and later decides between stop and start.
  const std::optional<chrome::SoundCheckReading> reading = listener.sound_check();
  // The panel reports its start or stop press through this flag and a newly chosen instrument
  // through its return value, so both can be handled separately.
  bool start_stop = false;
  // The sound check's instrument is the one the listener follows (the hidden bars' setting).
  namespace sa = shared::score_audio;
  const uint8_t instrument = acoustic::listening_instrument(app);
  if (const auto chosen = chrome::show_sound_check_panel(app.chrome->registry, instrument, reading.has_value(), reading,
                                                         start_stop, theme::active_theme())) {
    // The choice becomes a Fixed one, replacing whatever kind of choice the setting held before.
    config.hidden_bar_instrument = sa::choice::Fixed{static_cast<sa::PlaybackInstrument>(*chosen)};
    app.history->save();
  }
  if (!start_stop) return;
  // Uses the reading taken before the panel was drawn, so the press does what the button offered:
  // stop a running check, or start one and show the error as a toast if that fails.
  if (reading) {
    listener.stop_sound_check();
  } else if (auto started = listener.start_sound_check(); !started) {
    show_toast(*app.board, started.error());
  }
}

// Both flags must fall together: window_step copies the strip's flag into the ticks' flag at the
// start of a frame, so a strip flag left set would open the window again on the next one.
void close(PdfViewerApp& app) {
  app.ticks->preferences_open = false;
  if (app.bars) app.bars->toolbox.strip.preferences_open = false;
}

}  // namespace

// Without the ticks' state the window counts as closed.
bool is_open(const PdfViewerApp& app) { return app.ticks && app.ticks->preferences_open; }

// Needs app.ticks to exist already. The hook captures nothing and is given the application when it
// is called, so it keeps no reference of its own.
void seed(PdfViewerApp& app) {
  TickHooks& hooks = app.ticks->hooks;
  // Cmd+Shift+A: the camera's pause, or, with hands-free page turning off, how to turn it on.
  hooks.toggle_hands_free_pause = [](PdfViewerApp& a, double now_s) {
    toolbox::ToolboxState& t = a.bars->toolbox;
    // Passes on whether hands-free turning is enabled, so toggle_pause can tell a pause from a
    // press made while the feature is off.
    t.hands_free.toggle_pause(t.strip.hands_free_enabled, now_s);
  };
}

void window_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  // The pages dereference these states without further checks, so the window is skipped until all
  // five exist.
  if (!app.chrome || !app.ticks || !app.bars || !app.history || !app.board) return;
  if (app.bars->toolbox.strip.preferences_open) app.ticks->preferences_open = true;
  if (!app.ticks->preferences_open) return;
  chrome::PreferencesWindowState& w = app.chrome->preferences;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The position names the window's centre because the pivot is 0.5 by 0.5, and it is set each
  // frame so the window stays centred when the application is resized.
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 2}, ImGuiCond_Always,
                          {0.5f, 0.5f});
  // The size shrinks with the work area: at 1000 wide it is min(640, 976) = 640, at 500 wide it is
  // 476, which leaves 12 on each side.
  ImGui::SetNextWindowSize({std::min(640.0f, vp->WorkSize.x - 24), std::min(520.0f, vp->WorkSize.y - 24)});
  bool open = true;
  // ImGui sets open to false when the close button is pressed. End must follow whatever Begin
  // returns.
  ImGui::Begin("Preferences", &open,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoMove);
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  w.window = {{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  auto_page_turn_page(app, w);
  ImGui::Dummy({0, 16});
  rooms::blocked_people_section(app);
  ImGui::End();
  // Tested after End, so the closing frame is still drawn whole. The false turns off key repeat,
  // so a held Escape counts once.
  if (!open || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) close(app);
  // Also asked on the closing frame, so a further frame is drawn without the window.
  f.request_repaint();
}

}  // namespace client::app::preferences
