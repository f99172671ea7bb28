// The preferences window through the application over a blank score: Ctrl+, opens it on its
// first tab, a tab click shows its page in the same frame, the meters' peaks start again on each
// opening, and the pages' changes are in the settings file at once, as Python's json module reads
// it. The pure rules the pages draw from are checked by tables.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/rails.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/theme_harness.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace pr = preferences;

sh::Harness& prefs_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class PreferencesWindowTest : public frame_testing::BlankScoreApp {
 protected:
  PreferencesWindowTest() : BlankScoreApp(prefs_harness(), 1) {}

  ui::chrome::PreferencesWindowState& w() { return app->chrome->preferences; }
  void frames(int n = 2) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  void open_window() {
    h.tap_key(sh::Key::Comma, ctrl());
    frames();
    ASSERT_TRUE(pr::is_open(*app));
  }
  const ui::chrome::DrawnControl* drawn(std::string_view label) const {
    for (const auto& c : app->chrome->preferences.drawn)
      if (c.label == label) return &c;
    return nullptr;
  }
  // A click on a control the last frame drew, in one frame, then a frame to settle.
  void click(std::string_view label) {
    const ui::chrome::DrawnControl* c = drawn(label);
    ASSERT_NE(c, nullptr) << "not drawn: " << label;
    // Below the window's edge: the page scrolls in its column until the control shows.
    for (int i = 0; i < 60 && c && c->rect.max.y > w().window.max.y - 24; ++i) {
      h.move_pointer({w().window.max.x - 120, w().window.center().y});
      h.scroll({0, -2});
      h.run_frame(*app);
      c = drawn(label);
    }
    ASSERT_NE(c, nullptr) << "not drawn: " << label;
    const theme::Vec2 at = c->rect.center();
    h.move_pointer({at.x, at.y});
    h.run_frame(*app);
    h.press();
    h.run_frame(*app);
    h.release();
    h.run_frame(*app);
    h.run_frame(*app);
  }
  void show(std::string_view tab) {
    click(tab);
    frames(1);
  }
  static sh::Modifiers ctrl() {
    sh::Modifiers m;
    m.ctrl = true;
    return m;
  }
  // What Python's json module reads of the settings file at `expression` (of the parsed `d`).
  std::string python_reads(const std::string& expression) const {
    const std::filesystem::path script = settings.path() / "read_settings.py";
    std::ofstream(script) << "import json, sys\nd = json.load(open(sys.argv[1]))\nprint(json.dumps(" << expression
                          << "))\n";
    const std::string command = "python3 '" + script.string() + "' '" + app->history->path.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "(python3 did not start)";
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
};

TEST_F(PreferencesWindowTest, CtrlCommaOpensOnAutoPageTurnAndATabShowsItsPageInTheSameFrame) {
  open_window();
  ASSERT_NE(drawn("Auto Page Turn"), nullptr);
  EXPECT_TRUE(drawn("Auto Page Turn")->on) << "the first opening shows Auto Page Turn";
  EXPECT_NE(drawn("Enable Hands-Free Page Turning"), nullptr);
  for (std::uint8_t i = 0; i < pr::kPageCount; ++i)
    EXPECT_NE(drawn(pr::tab_label(static_cast<pr::PreferencesPage>(i))), nullptr) << int(i);
  EXPECT_FLOAT_EQ(w().window.width(), 660.0f);
  EXPECT_FLOAT_EQ(w().window.height(), 500.0f);

  // The frame of the click already draws the new page under the tab column.
  const ui::chrome::DrawnControl* tools = drawn("Tools & Markups");
  ASSERT_NE(tools, nullptr);
  const theme::Vec2 at = tools->rect.center();
  h.move_pointer({at.x, at.y});
  h.run_frame(*app);
  h.press();
  h.run_frame(*app);
  h.release();
  h.run_frame(*app);
  EXPECT_NE(drawn("Hide string numbers"), nullptr) << "the Tools page is drawn in the click's frame";
  frames(1);
  EXPECT_TRUE(drawn("Tools & Markups")->on) << "highlighted from the next frame";
  EXPECT_FALSE(drawn("Auto Page Turn")->on) << "one tab highlighted";

  // Closed and opened again: the tab stays; Escape closes.
  h.tap_key(sh::Key::Escape);
  frames();
  EXPECT_FALSE(pr::is_open(*app));
  open_window();
  EXPECT_TRUE(drawn("Tools & Markups")->on) << "reopens on the last tab";
}

// A card of the Display page's theme picker: the theme is stored, saved and installed in the
// frame of the click, and what the window pushed while drawing is not given back over it.
TEST_F(PreferencesWindowTest, APickedThemeIsStoredSavedAndInstalledInTheFrameOfTheClick) {
  using theme::AppTheme;
  app->history->config.theme = AppTheme::SonataGold;
  open_window();
  show("Display & Board");
  struct Case {
    AppTheme pick;
    const char* stored;
    theme::Color32 window_fill;
  };
  const theme::Tokens& gold = theme::tokens_for(AppTheme::SonataGold);
  for (const Case& c : {Case{AppTheme::DarkRosewood, "\"DarkRosewood\"", theme::rgb(24, 21, 18)},
                        Case{AppTheme::Spruce, "\"Spruce\"", theme::rgb(250, 245, 236)},
                        Case{AppTheme::Nocturn, "\"Nocturn\"", theme::tokens_for(AppTheme::Nocturn).surface},
                        Case{AppTheme::SonataGold, "\"SonataGold\"", gold.surface}}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(c.pick)));
    const ui::chrome::DrawnControl* card = drawn(theme::picker_title(c.pick));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->on);
    const theme::Vec2 at = card->rect.center();
    h.move_pointer({at.x, at.y});
    h.run_frame(*app);
    // The frame in which the settings take the pick: the style is the new theme's already.
    bool picked = false, released = false;
    for (int i = 0; i < 2 && !picked; ++i) {
      if (i == 0) h.press(); else h.release();
      released = i == 1;
      h.run_frame(*app);
      picked = app->history->config.theme == c.pick;
    }
    ASSERT_TRUE(picked);
    EXPECT_EQ(python_reads("d['theme']"), c.stored);
    EXPECT_EQ(theme::active_theme(h.imgui()), c.pick);
    ImGui::SetCurrentContext(h.imgui());
    const ImGuiStyle* base = theme::base_style();
    ASSERT_NE(base, nullptr);
    const ImVec4 fill = ImGui::ColorConvertU32ToFloat4(theme::to_toolkit(c.window_fill));
    EXPECT_NEAR(base->Colors[ImGuiCol_WindowBg].x, fill.x, 1e-3);
    EXPECT_NEAR(base->Colors[ImGuiCol_WindowBg].z, fill.z, 1e-3);
    for (int col = 0; col < ImGuiCol_COUNT; ++col) {
      EXPECT_EQ(h.imgui()->Style.Colors[col].x, base->Colors[col].x) << col;
      EXPECT_EQ(h.imgui()->Style.Colors[col].w, base->Colors[col].w) << col;
    }
    EXPECT_EQ(h.imgui()->Style.WindowRounding, base->WindowRounding);
    if (!released) h.release();
    frames(1);
    EXPECT_TRUE(drawn(theme::picker_title(c.pick))->on);
  }
}

// The Auto Page Turn page's "Custom:" slider, as the theme the settings name draws a widget: the
// widget fill and outline of its state (never the text fields' background), the dark theme's
// fills without an outline.
TEST_F(PreferencesWindowTest, TheCustomScrollSliderTakesTheWidgetFillAndOutlineOfItsState) {
  using theme::AppTheme;
  using theme::WidgetState;
  struct Case {
    AppTheme theme;
    WidgetState state;
    theme::Color32 fill, outline;  // outline alpha 0: none
  };
  const theme::Tokens iw = theme::tokens_for(AppTheme::IvoryWhite), sp = theme::tokens_for(AppTheme::Spruce);
  const Case cases[] = {
      {AppTheme::IvoryWhite, WidgetState::Idle, iw.surface, iw.border},
      {AppTheme::IvoryWhite, WidgetState::Hovered, iw.surface_alt, iw.accent},
      {AppTheme::IvoryWhite, WidgetState::Pressed, iw.accent, iw.accent_bright},
      {AppTheme::Spruce, WidgetState::Idle, sp.surface, sp.track},
      {AppTheme::DarkRosewood, WidgetState::Idle, theme::rgb(45, 40, 35), theme::kTransparent},
      {AppTheme::DarkRosewood, WidgetState::Pressed, theme::rgb(180, 140, 85), theme::kTransparent},
  };
  open_window();
  show("Auto Page Turn");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(theme::app_theme_name(c.theme)) + " state " + std::to_string(int(c.state)));
    app->history->config.theme = c.theme;
    h.move_pointer({5, 5});
    frames(2);
    const auto slider = ui::chrome::rect_of(h.imgui(), "preferences:scroll_percent");
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ(slider->width(), 140);
    // Right of the grab, which stands near the left end at the stored 30 %.
    if (c.state != WidgetState::Idle) h.move_pointer({slider->min.x + 120, slider->center().y});
    if (c.state == WidgetState::Pressed) h.press();
    frames(3);
    ImGui::SetCurrentContext(h.imgui());
    const ImVec2 lo{slider->min.x, slider->min.y}, hi{slider->max.x, slider->max.y};
    EXPECT_GE(theme::testing::vertices_in(c.fill, lo, hi), 4) << "the state's fill";
    EXPECT_EQ(theme::testing::vertices_in(theme::text_field_background(c.theme), lo, hi), 0);
    const ImVec2 a{lo.x - 1, lo.y - 1}, b{hi.x + 1, hi.y + 1};
    if (c.outline.a == 0) {
      EXPECT_EQ(theme::testing::vertices_in(theme::tokens_for(c.theme).border, a, b), 0) << "no outline";
    } else {
      EXPECT_GE(theme::testing::vertices_in(c.outline, a, b), 8) << "the state's outline";
      if (c.state != WidgetState::Idle) {
        EXPECT_EQ(theme::testing::vertices_in(theme::widget_look(c.theme, WidgetState::Idle).outline, a, b), 0)
            << "not the idle outline";
      }
    }
    if (c.state == WidgetState::Pressed) h.release();
    frames(2);
  }
}

TEST_F(PreferencesWindowTest, ThePeaksStartAgainOnlyWhenAClosedWindowOpens) {
  open_window();
  w().gesture_peaks = {0.5f, 0.6f, 0.7f};
  w().head_peaks = {9, 4};
  h.tap_key(sh::Key::Comma, ctrl());  // already open
  frames();
  EXPECT_FLOAT_EQ(w().gesture_peaks[2], 0.7f) << "opening an open window changes nothing";
  EXPECT_FLOAT_EQ(w().head_peaks[0], 9);
  h.tap_key(sh::Key::Escape);
  frames();
  open_window();
  EXPECT_EQ(w().gesture_peaks, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(w().head_peaks, (std::array<float, 2>{0, 0}));
}

TEST_F(PreferencesWindowTest, EveryPageSavesItsChangeAtOnceAsJsonReadersSeeIt) {
  open_window();
  // Display & Board: a switch and a stored chip row.
  show("Display & Board");
  click("Tool Cursor");
  EXPECT_EQ(python_reads("d['tool_cursor']"), "false");
  click("Subtle");
  EXPECT_EQ(python_reads("d['markup_arrival_flash_style']"), "\"subtle\"");
  // "Score View" lasts the session only: the file has no key for it.
  click("Mine");
  EXPECT_EQ(app->chrome->score_filter.view, shared::markup_access::MarkupView::Mine);
  EXPECT_EQ(python_reads("[k for k in d if 'view' in k.lower() and 'page_view' not in k]"), "[]");

  // General: the keyboard's rows only, no switch; the settings file has no key of its own for it.
  show("General");
  EXPECT_EQ(drawn("Send crash reports"), nullptr);
  EXPECT_EQ(python_reads("'send_crash_reports' in d"), "false");

  // Tools & Markups: a filter of 9 reads as nothing hidden; one switch stores 4.
  app->history->config.guitar_fingering_filter = 9;
  show("Tools & Markups");
  EXPECT_FALSE(drawn("Hide left hand (1\u20134, 0)")->on);
  EXPECT_FALSE(drawn("Hide string numbers")->on);
  click("Hide string numbers");
  EXPECT_EQ(python_reads("d['guitar_fingering_filter']"), "4");
  // A stored speed of 5.0 is 3.0 once clamped: no chip is selected; "1.0x" stores 1.0.
  app->history->config.audition_speed = 5.0f;
  frames(1);
  for (const char* chip : {"0.5x", "0.75x", "1.0x", "1.25x", "1.5x"}) {
    ASSERT_NE(drawn(chip), nullptr) << chip;
    EXPECT_FALSE(drawn(chip)->on) << chip;
  }
  click("1.0x");
  EXPECT_EQ(python_reads("d['audition_speed']"), "1.0");

  // Auto Page Turn: the switch lasts the session; the chip of a scroll share is stored. The
  // switch starts the camera, which fails here (no camera): its sentence comes under the switch
  // and moves the chips down, so they are clicked once it has come, not wherever a camera thread
  // left them when it gave up.
  show("Auto Page Turn");
  hands_free::of(*app).set_camera_factory([](::client::hands_free::GestureHub hub) {
    hub.fail("No camera could be opened");
    return ::client::hands_free::CameraHandle{};
  });
  click("Enable Hands-Free Page Turning");
  for (int i = 0; i < 20 && !hands_free::of(*app).failure; ++i) frames(1);
  ASSERT_TRUE(hands_free::of(*app).failure) << "the camera's failure is told";
  frames(1);
  EXPECT_EQ(python_reads("list(d['hands_free'].keys())"), "[\"config\"]") << "the switch is never written";
  click("50%");
  EXPECT_EQ(python_reads("d['hands_free']['config']['mapping']['scroll_percent']"), "0.5");
  EXPECT_EQ(python_reads("list(d['hands_free']['config']['mapping'].keys())"),
            "[\"long_blink\", \"lip_right\", \"lip_left\", \"invert_lips\", \"scroll_percent\"]");

  // Metronome: with no glow colour "Follow theme" is on; the theme's own colour picked as a
  // swatch is stored all the same, and "Follow theme" is off then.
  show("Metronome");
  EXPECT_TRUE(drawn("Follow theme")->on);
  EXPECT_FALSE(drawn("Gold")->on) << "no swatch is ringed";
  click("Gold");
  EXPECT_EQ(python_reads("d['metronome']['glow_color']"), "[218, 165, 32]");
  EXPECT_FALSE(drawn("Follow theme")->on);
  EXPECT_TRUE(drawn("Gold")->on);
  click("Medium");
  click("High");
  EXPECT_EQ(python_reads("d['metronome']['head_sensitivity']"), "\"High\"");
}

TEST_F(PreferencesWindowTest, LearningAPedalKeyAddsItAndResetBringsBackTheFactoryMapping) {
  open_window();
  show("Page Turner Pedal");
  const std::size_t factory = app->history->config.pedal.key_bindings.size();
  EXPECT_EQ(factory, 7u);

  struct Case {
    const char* name;
    sh::Key key;
    std::size_t rows;
    std::string learned;  // the key's label, empty when nothing is learned
  };
  for (const Case& c : {Case{"space is bound already", sh::Key::Space, 7, "Space"},
                        Case{"q is new", sh::Key::Q, 8, "Key 'Q'"},
                        Case{"escape cancels", sh::Key::Escape, 8, ""}}) {
    SCOPED_TRACE(c.name);
    app->board->learned_key.reset();
    frames(1);
    click("Learn Pedal");
    ASSERT_TRUE(app->board->learning_pedal);
    h.tap_key(c.key);
    frames();
    EXPECT_FALSE(app->board->learning_pedal);
    EXPECT_TRUE(pr::is_open(*app)) << "the key is the learning's, not the window's";
    EXPECT_EQ(app->history->config.pedal.key_bindings.size(), c.rows);
    if (c.learned.empty()) {
      EXPECT_FALSE(app->board->learned_key);
    } else {
      ASSERT_TRUE(app->board->learned_key);
      EXPECT_EQ(shared::pedal::label(*app->board->learned_key), c.learned);
    }
  }
  EXPECT_EQ(python_reads("d['pedal']['key_bindings'][-1]"), "[{\"Char\": \"q\"}, \"NextPage\"]");

  app->history->config.pedal.debounce_ms = 900;
  click("Remove");
  EXPECT_EQ(app->history->config.pedal.key_bindings.size(), 7u) << "the first row is removed";
  click("Reset to Factory Defaults");
  EXPECT_EQ(python_reads("len(d['pedal']['key_bindings'])"), "7");
  EXPECT_EQ(python_reads("d['pedal']['debounce_ms']"), "450");
  EXPECT_EQ(python_reads("[d['pedal'][k] for k in ('enabled','suppress_key_repeat','visual_feedback')]"),
            "[true, true, true]");
}

// ------------------------------------------------------------------------------------------------
// The pure rules

TEST(PreferencesRules, MeterLabelsRoundAndNeverClamp) {
  struct Case {
    float level, mark;
    const char* want;
  } cases[] = {{0.374f, 0.5f, "37% \u00b7 fires at 50%"},
               {1.4f, 0.5f, "140% \u00b7 fires at 50%"},
               {0.0f, 0.15f, "0% \u00b7 fires at 15%"},
               {0.995f, 0.05f, "100% \u00b7 fires at 5%"},
               // true products just below a half (0.49999999, 4.49999981)
               {0.00499999989f, 0.0449999981f, "0% \u00b7 fires at 4%"}};
  for (const Case& c : cases) EXPECT_EQ(pr::meter_text(c.level, c.mark), c.want) << c.level;
}

TEST(PreferencesRules, TheScrollSliderSnapsToFivePercentAndANanShowsThirty) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Shown {
    float share;
    int percent;
  } shown[] = {{0.35f, 35}, {nan, 30}, {0.33f, 35}, {0.01f, 5}, {2.0f, 100}, {0.3f, 30},
               {0.174999997f, 15}};  // 0.174999997 × 20 is 3.49999994, just below the half
  for (const Shown& c : shown) EXPECT_EQ(pr::scroll_slider_percent(c.share), c.percent) << c.share;
  struct Stored {
    int percent;
    float share;
  } stored[] = {{35, 0.35f}, {5, 0.05f}, {100, 1.0f}, {0, 0.05f}};
  for (const Stored& c : stored) EXPECT_FLOAT_EQ(pr::scroll_share_from_slider(c.percent), c.share) << c.percent;
}

TEST(PreferencesRules, HeadTextsNameTheTiltItsDirectionAndTheStep) {
  using shared::metronome::HeadSensitivity;
  struct Case {
    float tilt;
    HeadSensitivity s;
    bool invert;
    const char* want;
  } cases[] = {
      {0.4f, HeadSensitivity::Medium, false, "At rest \u00b7 a step at 12\u00b0"},
      {0.6f, HeadSensitivity::Medium, false, "Raised 1\u00b0 \u00b7 a step at 12\u00b0"},
      {14.0f, HeadSensitivity::Medium, false, "Raised 14\u00b0 \u00b7 faster \u00b7 a step at 12\u00b0"},
      {14.0f, HeadSensitivity::Medium, true, "Raised 14\u00b0 \u00b7 slower \u00b7 a step at 12\u00b0"},
      {-9.0f, HeadSensitivity::High, false, "Lowered 9\u00b0 \u00b7 slower \u00b7 a step at 8\u00b0"},
      {-9.0f, HeadSensitivity::Low, true, "Lowered 9\u00b0 \u00b7 a step at 18\u00b0"},
      {std::numeric_limits<float>::infinity(), HeadSensitivity::Low, false, "At rest \u00b7 a step at 18\u00b0"},
  };
  for (const Case& c : cases) EXPECT_EQ(pr::head_reading_text(c.tilt, c.s, c.invert), c.want) << c.tilt;
  EXPECT_EQ(pr::head_highest_text(9.4f, 3.6f), "Highest 9\u00b0 up, 4\u00b0 down");
  // A tilt of 45 degrees reaches the end of the meter: clamped at 30.
  EXPECT_FLOAT_EQ(shared::head_tempo::head_meter(shared::metronome::head_params(HeadSensitivity::Medium), 45).angle, 1.0f);
}

// What the window is handed when it is installed: each view is the application's own state, and
// the calls reach the application (a rail shown through them is shown and stored).
TEST(AppPreferencesDeps, EachViewTheWindowReadsIsTheApplicationsOwn) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const preferences_window::Deps d = preferences::deps(*app);
  EXPECT_EQ(d->history(), app->history.get());
  EXPECT_EQ(d.open, &app->ticks->preferences_open);
  EXPECT_EQ(d.strip, &app->bars->toolbox.strip);
  EXPECT_EQ(d.rails, app->rails.get());
  EXPECT_EQ(d.chrome, app->chrome.get());
  EXPECT_EQ(d.board, app->board.get());
  EXPECT_EQ(d.audio, app->audio.get());
  EXPECT_EQ(d.hands_free, &app->bars->toolbox.hands_free);
  d->set_secondary_toolbar(3, true);
  EXPECT_TRUE(app->rails->shown[3]);
  EXPECT_TRUE(app->history->config.show_piano_toolbar);
  EXPECT_EQ(d->stand_reading().state, ui::chrome::ReadingState::NotYet) << "no score open";
  // Opened through its view of the open flag; the peaks set back only when it was closed.
  app->chrome->preferences.gesture_peaks = {0.5f, 0.5f, 0.5f};
  preferences_window::open(app->chrome->preferences, d);
  EXPECT_TRUE(preferences::is_open(*app));
  EXPECT_FLOAT_EQ(app->chrome->preferences.gesture_peaks[0], 0.0f);
}

TEST(PreferencesRules, FingeringFiltersAndGestureMarks) {
  EXPECT_EQ(pr::fingering_flags(9), (std::array<bool, 3>{false, false, false})) << "8 and above: nothing hidden";
  EXPECT_EQ(pr::fingering_flags(5), (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(pr::fingering_value({false, false, true}), 4);
  EXPECT_EQ(pr::fingering_value({true, true, true}), 7);
  using shared::gesture::GestureSensitivity;
  EXPECT_FLOAT_EQ(pr::lip_mark(GestureSensitivity::Maximum), 0.05f);
  EXPECT_FLOAT_EQ(pr::lip_mark(GestureSensitivity::Low), 0.55f);
  EXPECT_FLOAT_EQ(pr::eyes_closed_mark(GestureSensitivity::UltraHigh), 0.22f);
  float peak = 0.2f;
  pr::raise_peak(peak, std::numeric_limits<float>::quiet_NaN());
  pr::raise_peak(peak, 0.1f);
  EXPECT_FLOAT_EQ(peak, 0.2f);
  pr::raise_peak(peak, 0.3f);
  EXPECT_FLOAT_EQ(peak, 0.3f);
}

}  // namespace
}  // namespace client::app
