#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <condition_variable>
#include <system_error>
#include <thread>

#include "client/src/account/account.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/favorites.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/app/platform_services.hpp"
#include "client/src/app/run.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/app/window.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/document_actions/tips.hpp"
#include "client/src/history/history.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/src/ui/rails.hpp"
#include "client/tests/app_own_settings_fixture.hpp"
#include "client/tests/app_settings_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui_internal.h"
#include "client/src/theme/frames.hpp"
#include "platform/src/os/activation.hpp"
#include "platform/src/os/notifications.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using app_testing::AppTest;
using history::testing::slurp;
using history::testing::spit;
using history::testing::TempDir;

TEST_F(AppTest, TheFramesWoodworkStepDressesButtonsInSpruce) {
  PdfViewerApp* app = start_bare({});
  for (theme::AppTheme th : {theme::AppTheme::Spruce, theme::AppTheme::Nocturn}) {
    theme::testing::Harness h(th);
    h.frame([] {});
    ImGui::NewFrame();
    theme::begin_frame_bookkeeping();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::Begin("woodwork step");
    ImGui::Button("Toolkit button", ImVec2(160, 30));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::End();
    const int before = dl->VtxBuffer.Size;
    sh::FrameRequests requests;
    auto signal = std::make_shared<sh::RepaintSignal>([] { return sh::Clock::now(); }, [] {});
    sh::Frame frame(h.context(), signal, sh::Clock::now(), sh::Clock::now(), {}, requests);
    // The application's own "woodwork" step, as its frame runs it.
    const auto& names = app->frame_schedule.names;
    const auto at = std::find(names.begin(), names.end(), "woodwork");
    ASSERT_NE(at, names.end());
    app->frame_schedule.steps[static_cast<std::size_t>(at - names.begin())](frame);
    const int after = dl->VtxBuffer.Size;
    ImGui::Render();
    if (th == theme::AppTheme::Spruce)
      EXPECT_GT(after, before);  // the grain was painted over the button
    else
      EXPECT_EQ(after, before);
  }
}

// The modal windows' rule, the application's: across the whole width left in the window being
// laid out, 1 point high, opaque, in the theme's rule colour; what the dialogs below the
// application are handed draws the same. A window that is not being laid out gets nothing.
TEST_F(AppTest, TheModalRuleIsOnePointAcrossTheWindowInTheThemesRuleColour) {
  PdfViewerApp* app = start_bare({});
  struct Case {
    theme::AppTheme theme;
    theme::Color32 colour;
  };
  const Case cases[] = {
      {theme::AppTheme::DarkRosewood, theme::rgb(0x5A, 0x4A, 0x38)},
      {theme::AppTheme::IvoryWhite, theme::rgb(0xD2, 0xD2, 0xD7)},
      {theme::AppTheme::SonataGold, theme::rgb(0xD8, 0xC8, 0xB0)},
      {theme::AppTheme::Spruce, theme::rgb(0xD8, 0xC8, 0xB0)},
      {theme::AppTheme::Nocturn, theme::rgb(0xCC, 0xDA, 0xEA)},
  };
  const theme::ModalRule handed = pages_calls::deps(*app).modal_rule;
  ASSERT_TRUE(handed);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.theme));
    theme::testing::Harness h(c.theme, {400, 300});
    for (const bool through_hook : {false, true}) {
      float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
      int drawn = 0, elsewhere = 0, other_colours = 0;
      ImVec2 at{}, avail{};
      h.frame([&] {
        ImGui::Begin("another window");
        ImGuiWindow* other = ImGui::GetCurrentWindow();
        ImGui::End();
        ImGui::Text("above");
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int before = dl->VtxBuffer.Size;
        app->modal_rule(other);
        elsewhere = dl->VtxBuffer.Size - before;
        at = ImGui::GetCursorScreenPos();
        avail = ImGui::GetContentRegionAvail();
        const int from = dl->VtxBuffer.Size;
        if (through_hook)
          handed(ImGui::GetCurrentWindow());
        else
          app->modal_rule(ImGui::GetCurrentWindow());
        for (int i = from; i < dl->VtxBuffer.Size; ++i) {
          const ImDrawVert& v = dl->VtxBuffer[i];
          if (v.col != theme::to_toolkit(c.colour)) {
            if ((v.col >> IM_COL32_A_SHIFT) != 0) ++other_colours;
            continue;
          }
          ++drawn;
          x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
          y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
        }
      });
      EXPECT_EQ(elsewhere, 0) << "a window not being laid out";
      ASSERT_GT(drawn, 0);
      EXPECT_EQ(other_colours, 0);
      EXPECT_NEAR(x0, at.x, 0.01f);
      EXPECT_NEAR(x1, at.x + avail.x, 0.01f);
      EXPECT_NEAR(y0, at.y, 0.01f);
      EXPECT_NEAR(y1 - y0, 1.0f, 0.01f);
    }
  }
}

TEST_F(AppTest, WindowTitles) {
  auto app = PdfViewerApp::new_sandboxed();
  EXPECT_EQ(app->current_window_title(), "Tessaline");
  app->mode = mode::LocalDocument{"/scores/Bach.pdf"};
  EXPECT_EQ(app->current_window_title(), "Bach.pdf - Tessaline");
  app->mode = mode::LocalDocument{"/scores/bad\xff.pdf"};
  EXPECT_EQ(app->current_window_title(), "Tessaline");
  app->mode = mode::Room{"ABC123", std::string(""), false};
  EXPECT_EQ(app->current_window_title(), "Room ABC123 - Tessaline");
  app->document->path = "/scores/Bach.pdf";
  EXPECT_EQ(app->current_window_title(), "Bach.pdf - Tessaline");
  app->mode = mode::Room{"ABC123", std::string("Lesson"), true};
  EXPECT_EQ(app->current_window_title(), "Lesson - Tessaline");
}

TEST_F(AppTest, ToolStylesAreClampedFromTheSettings) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  history::HistoryConfig c;
  c.last_fretboard_frets = 3;
  c.last_barre_prefix = " b ";
  c.last_barre_fraction = " \u2153 ";
  c.last_ligado_articulation = "h";
  c.last_metric_ruler_bpm = 20;
  c.last_mask_flash_ms = 1500;
  c.last_hairpin_guide_aperture = 3;
  c.last_hairpin_guide_width = nan;
  c.last_violin_fingerboard_scale = 2;
  c.last_voice = 4;
  c.last_piano_keyboard_octaves = 7;
  c.last_metric_ruler_size = std::numeric_limits<float>::infinity();
  c.last_fretboard_size = nan;
  c.last_violin_guide_style.start_finger = 5;
  c.last_violin_harmonic_style.stopped_pitch = 120;
  c.last_metric_ruler_config.num_beats = 0;
  tools::ToolStyles s = tools::seed_tool_styles(c);
  EXPECT_EQ(s.fretboard_frets, 4);
  EXPECT_EQ(s.barre_prefix, "B");
  EXPECT_EQ(s.barre_fraction, "\u2153");
  EXPECT_EQ(s.ligado_articulation, "H");
  EXPECT_EQ(s.metric_ruler_bpm, 40);
  EXPECT_EQ(s.mask_flash_ms, 0u);
  EXPECT_EQ(s.hairpin_aperture, 6.0f);
  EXPECT_EQ(s.hairpin_width, 1.5f);
  EXPECT_EQ(s.violin_fingerboard_scale, 1.5f);
  EXPECT_EQ(s.voice, 1);
  EXPECT_EQ(s.piano_keyboard_octaves, 3);
  EXPECT_EQ(s.metric_ruler_size, 12.0f);
  EXPECT_TRUE(std::isnan(s.fretboard_size));  // stays as it is
  EXPECT_FALSE(s.violin_guide_style.start_finger.has_value());
  EXPECT_EQ(s.violin_harmonic_style.stopped_pitch, 96);
  EXPECT_EQ(s.metric_ruler_config.num_beats, 1);
  c.last_fretboard_frets = 9;
  c.last_barre_prefix = "X";
  c.last_ligado_articulation = "HP";
  c.last_metric_ruler_bpm = 300;
  c.last_hairpin_guide_aperture = 40;
  c.last_mask_flash_ms = 2000;
  s = tools::seed_tool_styles(c);
  EXPECT_EQ(s.fretboard_frets, 5);
  EXPECT_EQ(s.barre_prefix, "C");
  EXPECT_EQ(s.ligado_articulation, "");
  EXPECT_EQ(s.metric_ruler_bpm, 240);
  EXPECT_EQ(s.hairpin_aperture, 32.0f);
  EXPECT_EQ(s.mask_flash_ms, 2000u);
  EXPECT_EQ(tools::seed_tool_styles(history::HistoryConfig{}).pen_color, (history::Rgba{255, 0, 0, 255}));
}

TEST_F(AppTest, SecondaryRails) {
  auto app = PdfViewerApp::new_sandboxed();
  ASSERT_TRUE(app->set_secondary_toolbar(2, true));
  EXPECT_EQ(app->rails->shown, (std::array<bool, 5>{false, false, true, false, false}));
  EXPECT_TRUE(app->history->config.show_violin_toolbar);
  EXPECT_FALSE(app->history->config.show_guitar_toolbar);
  auto disk = history::read_history_json(slurp(app->history->path));
  ASSERT_TRUE(disk);
  EXPECT_TRUE(disk->show_violin_toolbar);
  ASSERT_TRUE(app->set_secondary_toolbar(2, false));
  EXPECT_EQ(app->rails->shown, (std::array<bool, 5>{}));
  EXPECT_FALSE(app->set_secondary_toolbar(5, true));
}

// A violin or piano tool in hand is put down when the rail shown no longer offers it (its own rail
// gone, and not a favourite on the favourites' rail); a favourite, a tool of the rail shown and a
// tool of no instrument's rail stay in hand.
TEST_F(AppTest, ARailShownPutsDownAnInstrumentToolItNoLongerOffers) {
  using tools::ToolType;
  struct Case {
    const char* name;
    ToolType tool;
    std::size_t rail;
    std::vector<std::string> favourites;
    ToolType after;
  };
  const Case cases[] = {
      {"a piano tool, the favourites shown", ToolType::PianoPedalLine, 4, {}, ToolType::None},
      {"a favourite piano tool, the favourites shown", ToolType::PianoPedalLine, 4, {"piano_pedal_line"},
       ToolType::PianoPedalLine},
      {"a violin tool, the guitar rail shown", ToolType::BowStamp, 0, {}, ToolType::None},
      {"a violin tool, the violin rail shown", ToolType::ViolinHarmonic, 2, {}, ToolType::ViolinHarmonic},
      {"a piano tool, the violin rail shown", ToolType::PianoHarmonicVoicing, 2, {}, ToolType::None},
      {"the pen, the favourites shown", ToolType::Pen, 4, {}, ToolType::Pen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = PdfViewerApp::new_sandboxed();
    app->history->config.favorite_tools = c.favourites;
    *app->favorites = app::favorites::FavoritesState::from_config(app->history->config);
    app->chrome->current_tool = c.tool;
    ASSERT_TRUE(app->set_secondary_toolbar(c.rail, true));
    EXPECT_EQ(app->chrome->current_tool, c.after);
  }
}

// A profile that leads with a rail stores the five rail switches in the settings and saves them,
// even when the rails on screen already show its rail; a profile without one leaves them alone.
TEST_F(AppTest, AnInstrumentProfileStoresItsRailSwitches) {
  using shared::instrument_profile::Instrument;
  struct Case {
    const char* name;
    shared::instrument_profile::InstrumentProfile profile;
    std::array<bool, 5> stored;  // guitar, music, violin, piano, favourites
  };
  const Case cases[] = {
      {"piano", {Instrument::Piano}, {false, false, false, true, false}},
      {"guitar", {Instrument::Guitar}, {true, false, false, false, false}},
      {"violin", {Instrument::Strings}, {false, false, true, false, false}},
      {"voice only: no rail of its own", {Instrument::Voice}, {false, true, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = PdfViewerApp::new_sandboxed();
    history::HistoryConfig& config = app->history->config;
    // The settings say music and favourites; the rails on screen already show the profile's rail.
    config.show_guitar_toolbar = config.show_violin_toolbar = config.show_piano_toolbar = false;
    config.show_music_toolbar = config.show_favorites_toolbar = true;
    app->rails->shown = {false, false, false, false, false};
    if (c.profile.count(Instrument::Voice) == 0) app->rails->shown = c.stored;
    app->set_instrument_profile(c.profile);
    const history::HistoryConfig saved = history::HistoryManager::at(app->history->path).config;
    for (const history::HistoryConfig* h : std::array<const history::HistoryConfig*, 2>{&config, &saved}) {
      EXPECT_EQ((std::array<bool, 5>{h->show_guitar_toolbar, h->show_music_toolbar, h->show_violin_toolbar,
                                     h->show_piano_toolbar, h->show_favorites_toolbar}),
                c.stored);
      EXPECT_EQ(h->instrument_profile, c.profile);
    }
  }
}

// The magic pen offers the object's own list of tools, in its order; without the guitar rail
// shown the guitar's own tools are left out, and a list left empty offers the eraser alone.
TEST_F(AppTest, TheMagicPenOffersItsListLessTheGuitarsToolsUnlessTheGuitarRailShows) {
  using tools::ToolType;
  struct Case {
    const char* name;
    std::vector<ToolType> held;
    std::size_t rail;  // shown
    std::vector<ToolType> offered;
  };
  const Case cases[] = {
      {"the list's own order", {ToolType::Text, ToolType::Eraser}, 1, {ToolType::Text, ToolType::Eraser}},
      {"the music rail: no barre", {ToolType::Barre, ToolType::Text, ToolType::Ligado}, 1,
       {ToolType::Text, ToolType::Ligado}},
      {"the guitar rail: the whole list", {ToolType::FretboardDiagram, ToolType::Barre, ToolType::Text}, 0,
       {ToolType::FretboardDiagram, ToolType::Barre, ToolType::Text}},
      {"only guitar tools, the violin rail", {ToolType::Barre, ToolType::ZorvStamp, ToolType::LhStamp,
       ToolType::StringStamp, ToolType::FretboardDiagram}, 2, {ToolType::Eraser}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = PdfViewerApp::new_sandboxed();
    ASSERT_TRUE(app->set_secondary_toolbar(c.rail, true));
    app->magic_pen_tools = c.held;
    EXPECT_EQ(app->active_magic_pen_tools(), c.offered);
  }
}

TEST_F(AppTest, SandboxedObjects) {
  auto app = PdfViewerApp::new_sandboxed();
  ASSERT_TRUE(app->annotations->doc && app->annotations->undo);
  EXPECT_EQ(app->annotations->doc->root_names().size(), 34u);  // the tracked maps exist
  ASSERT_TRUE(app->test_session);
  EXPECT_EQ(app->history->path, app->test_session->dir() / "history.json");
  EXPECT_TRUE(app->history->config.instrument_onboarding_seen);
  EXPECT_EQ(app->audio_output_mode, 1);
  EXPECT_FALSE(app->history->config.show_music_toolbar);
  // A session whose settings exist keeps them, rails included.
  auto session = test_driver::TestSession::new_();
  history::HistoryConfig c;
  c.show_music_toolbar = true;
  c.show_guitar_toolbar = false;
  spit(session->dir() / "history.json", history::write_history_json(c));
  auto again = PdfViewerApp::with_session(session);
  EXPECT_FALSE(again->history->config.instrument_onboarding_seen);
  EXPECT_TRUE(again->rails->shown[1]);
  EXPECT_FALSE(again->rails->shown[0]);
}

// The program's own start writes the sample scores into a library that never had them, whatever
// its creation context carries (here none: no window, no GPU); an object built for a scripted run
// from its session starts with the library empty and never seeds it.
TEST_F(AppTest, TheProgramsStartSeedsANewLibraryWithTheSampleScoresAndASessionObjectDoesNot) {
  PdfViewerApp* app = start_bare({});
  ASSERT_TRUE(app->library->runtime.manager);
  EXPECT_TRUE(app->library->runtime.seeding_enabled);
  const library::LibraryManager& lib = *app->library->runtime.manager;
  const auto& m = lib.manifest();
  EXPECT_TRUE(m.samples_seeded);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Gymnop\xC3\xA9"
       "die No. 1",
       "gymnopedie_no1.pdf"},
      {"Capricho \xC3\x81rabe", "capricho_arabe.pdf"},
      {"Preludio from Partita No. 3, BWV 1006", "bach_bwv1006_preludio.pdf"}};
  ASSERT_EQ(m.scores.size(), expected.size());
  const fs::path samples = lib.storage().samples_dir(m.user_key);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(m.scores[i].title, expected[i].first);
    EXPECT_TRUE(m.scores[i].is_sample);
    EXPECT_EQ(fs::path(m.scores[i].file_path), samples / expected[i].second);
    EXPECT_TRUE(fs::is_regular_file(samples / expected[i].second));
    EXPECT_TRUE(fs::is_regular_file(fs::path(samples / expected[i].second).replace_extension("zorv")));
  }
  // Saved at once: the library file of the profile's library, beside the settings, holds them.
  const std::string saved = slurp(settings / "libraries" / m.user_key / "library.json");
  EXPECT_NE(saved.find("Capricho"), std::string::npos);

  std::vector<std::unique_ptr<PdfViewerApp>> sessions;
  sessions.push_back(PdfViewerApp::new_sandboxed());
  sessions.push_back(PdfViewerApp::with_session(test_driver::TestSession::new_()));
  for (const auto& made : sessions) {
    ASSERT_TRUE(made->library->runtime.manager);
    EXPECT_FALSE(made->library->runtime.seeding_enabled);
    // Built, before any frame: the thumbnails are there with the library, the window's repaint
    // handle not handed over yet.
    EXPECT_TRUE(made->library->runtime.thumbnails);
    EXPECT_FALSE(made->library->runtime.repaint_hooked);
    const auto& empty = made->library->runtime.manager->manifest();
    EXPECT_TRUE(empty.scores.empty());
    EXPECT_FALSE(empty.samples_seeded);
    EXPECT_FALSE(fs::exists(made->library->runtime.manager->storage().samples_dir(empty.user_key)));
  }
}

// Restoring the rails and toolbars from the settings puts the notation toolbar's marks, place and
// shown flag into the object, its picker closed; what the bar offers is then the object's, and a
// later restore reads the settings again.
TEST_F(AppTest, TheNotationToolbarIsRestoredIntoTheObjectFromTheSettings) {
  using shared::notation_stamp::NotationSymbol;
  auto session = test_driver::TestSession::new_();
  history::HistoryConfig c;
  c.notation_toolbar_items = "Fermata, Sharp";
  c.notation_toolbar_pos = std::array<float, 2>{120.0f, 80.0f};
  c.show_notation_toolbar = false;
  spit(session->dir() / "history.json", history::write_history_json(c));
  auto app = PdfViewerApp::with_session(session);
  const ui::chrome::NotationToolbarState& bar = app->chrome->notation;
  EXPECT_EQ(bar.items.items, (std::vector<NotationSymbol>{NotationSymbol::Fermata, NotationSymbol::Sharp}));
  EXPECT_EQ(bar.position, (std::optional<std::array<float, 2>>{std::array<float, 2>{120.0f, 80.0f}}));
  EXPECT_FALSE(bar.shown);
  EXPECT_FALSE(bar.picker_open);
  ASSERT_TRUE(app->add_notation_item(NotationSymbol::Flat));
  EXPECT_EQ(bar.items.items.back(), NotationSymbol::Flat);
  EXPECT_EQ(app->history->config.notation_toolbar_items.value_or(""), bar.items.encode()) << "and stored";
  app->history->config.notation_toolbar_items = "Trill";
  app->history->config.show_notation_toolbar = true;
  app->restore_toolbars_from_config();
  EXPECT_EQ(bar.items.items, std::vector<NotationSymbol>{NotationSymbol::Trill});
  EXPECT_TRUE(bar.shown);
}

// The program's object picks its credential store as it is built, from ZORV_CREDENTIAL_STORE,
// before any frame runs.
TEST_F(AppTest, TheProgramsCredentialStoreIsChosenWhenTheObjectIsBuilt) {
  struct Case {
    const char* setting;
    std::string_view backend;
  };
  for (const Case& c : {Case{"memory", "memory"}, Case{"file", "file"}}) {
    SCOPED_TRACE(c.setting);
    ::setenv("ZORV_CREDENTIAL_STORE", c.setting, 1);
    PdfViewerApp* app = start_bare({});
    ::unsetenv("ZORV_CREDENTIAL_STORE");
    ASSERT_TRUE(app->account->store);
    EXPECT_EQ(app->account->store->backend_name(), c.backend);
  }
}

// A test object keeps its sign-in in a file store of its session's own credential folder, chosen
// as it is built: what one object stores, the next object on the same session reads.
TEST_F(AppTest, ATestSessionsSignInIsKeptInAFileStoreOfItsOwnFolder) {
  auto session = test_driver::TestSession::new_();
  auto app = PdfViewerApp::with_session(session);
  ASSERT_TRUE(app->account->store) << "the store is chosen when the object is built";
  EXPECT_EQ(app->account->store->backend_name(), "file");
  const auto* file = dynamic_cast<const credentials::FileStore*>(app->account->store.get());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->path(), session->credential_dir() / credentials::session_file_name(""));
  ASSERT_TRUE(app->account->store->store(credentials::StoredCredential{"tok-1", "ann@example.com"}));
  app.reset();
  auto again = PdfViewerApp::with_session(session);
  ASSERT_TRUE(again->account->store);
  const auto kept = again->account->store->load();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->token, "tok-1");
}

TEST(AppFrame, ViewportDebugSwitch) {
  EXPECT_FALSE(viewport_debug_value(std::nullopt));
  EXPECT_FALSE(viewport_debug_value(std::string("0")));
  for (const char* on : {"", "1", "false", "00"}) EXPECT_TRUE(viewport_debug_value(std::string(on))) << on;
}

// The launch's window: 800 by 600 points, the shell's own title, and the icon decoded at the
// launch (the shell only hands it on later: each ask returns those same pixels, decoded once).
TEST(AppStart, TheLaunchWindowIsEightHundredBySixHundredWithItsIconDecodedAtOnce) {
  const sh::WindowOptions window = launch_window_options();
  ASSERT_TRUE(window.inner_size.has_value());
  EXPECT_EQ(window.inner_size->x, 800.0f);
  EXPECT_EQ(window.inner_size->y, 600.0f);
  EXPECT_FALSE(window.title.has_value());
  ASSERT_TRUE(window.icon);
  const std::shared_ptr<const sh::IconData> icon = window.icon();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 512u);
  EXPECT_EQ(icon->height, 512u);
  EXPECT_EQ(icon->rgba.size(), std::size_t{512} * 512 * 4);
  EXPECT_EQ(window.icon().get(), icon.get());
}

// Counts the asks to come to the front, and when the first came.
class TimedActivation : public platform::os::Activation {
 public:
  void activate() override {
    std::lock_guard<std::mutex> lock(mutex);
    if (asks++ == 0) first = std::chrono::steady_clock::now();
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  int asks = 0;
  std::chrono::steady_clock::time_point first;
};

TEST(AppStart, TheActivationThreadAsksOnceNoSoonerThan300MsAfterItStarts) {
  auto activation = std::make_shared<TimedActivation>();
  const auto started = std::chrono::steady_clock::now();
  start_activation_thread(activation);
  {
    std::unique_lock<std::mutex> lock(activation->mutex);
    ASSERT_TRUE(activation->changed.wait_for(lock, std::chrono::seconds(10), [&] { return activation->asks > 0; }));
    EXPECT_EQ(activation->asks, 1);
    EXPECT_GE(activation->first - started, std::chrono::milliseconds(300));
  }
}

TEST(AppStart, AThreadThatCannotStartIsFatalWithItsMessage) {
  auto activation = std::make_shared<TimedActivation>();
  try {
    start_activation_thread(activation, [](std::function<void()>) -> std::thread {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    FAIL() << "the failure was swallowed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "failed to spawn thread");
  }
  EXPECT_EQ(activation->asks, 0);
}

// The launch's step: a system that wants the thread gets it; Linux's desktop wants none, so the
// start stays on one thread until the window is up.
TEST(AppStart, TheLaunchStartsTheActivationThreadOnlyWhereTheSystemWantsIt) {
  int started = 0;
  const ThreadStart counting = [&started](std::function<void()> job) {
    ++started;
    return std::thread(std::move(job));
  };
  auto wanting = std::make_shared<TimedActivation>();
  EXPECT_TRUE(start_activation_step(wanting, counting));
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(start_activation_step(platform::os::desktop_activation(), counting));
  EXPECT_EQ(started, 1);
  std::unique_lock<std::mutex> lock(wanting->mutex);
  ASSERT_TRUE(wanting->changed.wait_for(lock, std::chrono::seconds(10), [&] { return wanting->asks > 0; }));
}

class RecordingNotifications : public platform::os::NotificationService {
 public:
  std::optional<std::string> bundle;
  std::vector<std::string> claimed;
  std::vector<std::string> shown;
  std::mutex mutex;
  std::optional<std::string> bundle_identifier() override { return bundle; }
  std::string default_identity() override { return "tessaline"; }
  base::Result<void> claim_identity(const std::string& identity) override {
    std::lock_guard<std::mutex> lock(mutex);
    claimed.push_back(identity);
    return base::ok();
  }
  base::Result<void> show(const std::string& title, const std::string& body, const std::string& app) override {
    std::lock_guard<std::mutex> lock(mutex);
    shown.push_back(title + "|" + body + "|" + app);
    return base::ok();
  }
};

TEST(AppNotifications, IdentityAndInvitationNotice) {
  RecordingNotifications service;
  EXPECT_EQ(platform::os::notification_identity(fs::path("/usr/bin/tessaline"), service), "tessaline");
  EXPECT_EQ(platform::os::notification_identity(std::nullopt, service), "tessaline");
  service.bundle = "app.tessaline.desktop";
  EXPECT_EQ(platform::os::notification_identity(fs::path("/Apps/Tessaline.app/Contents/MacOS/tessaline"), service),
            "app.tessaline.desktop");
  service.bundle.reset();
  EXPECT_EQ(platform::os::notification_identity(fs::path("/Apps/Tessaline.app/Contents/MacOS/tessaline"), service),
            "tessaline");

  auto fake = std::make_shared<RecordingNotifications>();
  AppServices services = AppServices::offline();
  services.notifier = std::make_shared<platform::os::Notifier>(fake, std::nullopt);
  raise_invitation_notification(services, "Bo invited you to Lesson");
  raise_invitation_notification(services, "Cy invited you too");
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard<std::mutex> lock(fake->mutex);
      if (fake->shown.size() == 2) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::lock_guard<std::mutex> lock(fake->mutex);
  EXPECT_EQ(fake->claimed.size(), 1u);  // once per notifier
  ASSERT_EQ(fake->shown.size(), 2u);
  EXPECT_NE(std::find(fake->shown.begin(), fake->shown.end(), "Tessaline|Bo invited you to Lesson|Tessaline"),
            fake->shown.end());
}

// The tip ledger's one-time migration at start, on settings written before the ledger existed
// (no "tip_ledger_migrated" key): a tip bar switched off marks every tip of every rail seen and is
// switched on again; one left on only records that the migration ran. Either way the file is
// written at once, and a file that records the migration is left as it is.
TEST_F(AppTest, TipLedgerMigrationRunsOnceAtStart) {
  struct Case {
    bool key_present;
    bool tip_bar_on;
    bool expect_seeded;
    bool expect_tip_bar;
  };
  const Case cases[] = {
      {false, false, true, true},
      {false, true, false, true},
      {true, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << k.key_present << ", tip bar " << k.tip_bar_on);
    history::HistoryConfig c;
    c.show_tip_bar = k.tip_bar_on;
    c.tip_ledger_migrated = true;
    const auto drop = k.key_present ? std::nullopt : std::optional<std::string>("tip_ledger_migrated");
    spit(history_file(), app_testing::reindented(history::write_history_json(c), drop));

    PdfViewerApp* app = start_bare({});
    const history::HistoryConfig& now = app->history->config;
    EXPECT_TRUE(now.tip_ledger_migrated);
    EXPECT_EQ(now.show_tip_bar, k.expect_tip_bar);
    EXPECT_EQ(app->rails->tip_bar_shown, k.expect_tip_bar);
    if (k.expect_seeded) {
      for (std::string_view rail : document_actions::tip_rails()) {
        ASSERT_TRUE(now.tip_ledger.contains(std::string(rail))) << rail;
        EXPECT_FALSE(now.tip_ledger.at(std::string(rail)).open) << rail;
        const auto tips = document_actions::set_tips(rail, now.favorite_tools);
        EXPECT_TRUE(now.tip_ledger.new_tips(rail, tips).empty()) << rail;
      }
    } else {
      EXPECT_TRUE(now.tip_ledger.empty());
    }
    const auto on_disk = history::read_history_json(slurp(history_file()));
    ASSERT_TRUE(on_disk);
    EXPECT_TRUE(on_disk->tip_ledger_migrated);
    EXPECT_EQ(on_disk->show_tip_bar, k.expect_tip_bar);
    EXPECT_EQ(on_disk->tip_ledger, now.tip_ledger);

    // The next start finds the migration done and changes nothing.
    holder.reset();
    const std::string after = slurp(history_file());
    app = start_bare({});
    EXPECT_EQ(app->history->config.tip_ledger, on_disk->tip_ledger);
    holder.reset();
    EXPECT_EQ(slurp(history_file()), after);
  }
}

}  // namespace
}  // namespace client::app
