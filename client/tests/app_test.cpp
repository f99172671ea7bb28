#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/platform_services.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/app/window.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/document_actions/tips.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/src/ui/rails.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/theme_harness.hpp"
#include "platform/src/os/activation.hpp"
#include "platform/src/os/notifications.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using history::testing::slurp;
using history::testing::spit;
using history::testing::TempDir;

// One GUI context for the whole program: the theme's font set is cached per font atlas, and a
// later context can be given the address of an earlier, destroyed one.
sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

// Points the settings at a throw-away folder for the life of the test; the application is handed
// services that reach nothing outside, which a test may replace with fakes before it starts.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("ZORV_HISTORY_DIR", settings.path().c_str(), 1);
    ::unsetenv("ZORV_PROFILE");
    ::unsetenv("XDG_CONFIG_HOME");
  }
  fs::path history_file() const { return settings / "history.json"; }
  void write_settings(const history::HistoryConfig& c) { spit(history_file(), history::write_history_json(c)); }
  std::string pdf(const std::string& name) {
    spit(docs / name, "%PDF-1.4\n%%EOF\n");
    return (docs / name).string();
  }
  // Without a GUI context: for tests that run no frame (building the theme's fonts is slow).
  PdfViewerApp* start_bare(std::vector<std::string> args) {
    sh::CreationContext ctx;
    holder = PdfViewerApp::new_(ctx, args, services);
    return static_cast<PdfViewerApp*>(holder.get());
  }
  PdfViewerApp* start(sh::Harness& h, std::vector<std::string> args) {
    holder = h.create(
        [&](sh::CreationContext& ctx) { return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, args, services)); });
    return static_cast<PdfViewerApp*>(holder.get());
  }

  TempDir home, settings, docs;
  AppServices services = AppServices::offline();
  std::unique_ptr<sh::App> holder;
};

TEST_F(AppTest, OpensOnTheDashboardWithTheTitle) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  auto r = h.run_frame(*app);
  EXPECT_EQ(r.title, std::optional<std::string>("Tessaline"));
  ASSERT_TRUE(r.repaint_after.has_value());  // the dashboard polls
  EXPECT_LE(*r.repaint_after, std::chrono::seconds(1));
  EXPECT_FALSE(h.run_frame(*app).title.has_value());  // sent only when it changes
  h.close(*app);
  EXPECT_FALSE(fs::exists(history_file()));  // nothing to record on the dashboard
}

TEST_F(AppTest, CommandLinePdfIsOpenedRecordedAndSavedAtClose) {
  const std::string a = pdf("Étude.pdf");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {"-psn_0_1", (docs / "missing.pdf").string(), a});
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(h.run_frame(*app).title, std::optional<std::string>("Étude.pdf - Tessaline"));
  auto on_disk = history::read_history_json(slurp(history_file()));
  ASSERT_TRUE(on_disk);
  ASSERT_EQ(on_disk->items.size(), 1u);
  EXPECT_EQ(on_disk->items[0].id, a);
  app->document->zoom_factor = 1.75f;
  h.close(*app);
  on_disk = history::read_history_json(slurp(history_file()));
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(on_disk->items[0].zoom_factor, std::optional<float>(1.75f));
}

TEST_F(AppTest, RelativePathsAreRecordedAbsolute) {
  pdf("rel.pdf");
  const fs::path cwd = fs::current_path();
  fs::current_path(docs.path());
  PdfViewerApp* app = start_bare({"rel.pdf"});
  fs::current_path(cwd);
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(app->history->config.items.at(0).id, (docs / "rel.pdf").string());
}

TEST_F(AppTest, QueuedDocumentComesBeforeTheCommandLine) {
  const std::string queued = pdf("queued.pdf");
  const std::string arg = pdf("arg.pdf");
  services.open_queue->push(queued);
  PdfViewerApp* app = start_bare({arg});
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(queued));
  EXPECT_EQ(app->history->config.items.size(), 1u);
}

TEST_F(AppTest, EachObjectTakesOnlyFromTheQueueItWasHanded) {
  const std::string mine = pdf("mine.pdf");
  const std::string theirs = pdf("theirs.pdf");
  AppServices other = AppServices::offline();
  other.open_queue->push(theirs);
  services.open_queue->push(mine);
  PdfViewerApp* app = start_bare({});
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(mine));
  EXPECT_EQ(other.open_queue->drain(), std::vector<std::string>{theirs});  // left for its own object
  EXPECT_TRUE(services.open_queue->drain().empty());
}

TEST_F(AppTest, NotAPdfIsPassedOver) {
  spit(docs / "notes.txt", "hello");
  const std::string good = pdf("good.pdf");
  PdfViewerApp* app = start_bare({(docs / "notes.txt").string(), good});
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(good));
}

TEST_F(AppTest, ReopensTheFirstHistoryItem) {
  const std::string a = pdf("last.pdf");
  history::HistoryConfig c;
  c.items = {history::HistoryItem{.id = a, .last_accessed = 9, .zoom_factor = 1.25f},
             history::HistoryItem{.id = "ROOM01", .item_type = history::ItemType::RemoteRoom, .last_accessed = 8}};
  write_settings(c);
  {
    PdfViewerApp* app = start_bare({});
    ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
    EXPECT_EQ(app->document->zoom_factor, 1.25f);
    EXPECT_TRUE(app->document->pdf_bytes.has_value());
    EXPECT_EQ(slurp(history_file()), history::write_history_json(c));  // reopening records nothing
  }
  std::swap(c.items[0], c.items[1]);
  write_settings(c);
  {
    PdfViewerApp* app = start_bare({});
    EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
    EXPECT_EQ(app->pending_room_intent, std::optional<RoomIntent>(RoomIntent{"ROOM01"}));
  }
  c.items = {history::HistoryItem{.id = (docs / "gone.pdf").string(), .last_accessed = 9}};
  write_settings(c);
  {
    PdfViewerApp* app = start_bare({});
    EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  }
}

TEST_F(AppTest, DocumentsArrivingDuringAFrame) {
  const std::string a = pdf("a.pdf");
  const std::string b = pdf("b.pdf");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  services.open_queue->push(a);
  services.open_queue->push(b);
  auto r = h.run_frame(*app);
  EXPECT_EQ(r.title, std::optional<std::string>("Room ROOM42 - Tessaline"));
  EXPECT_EQ(app->os_open->pending_os_open, std::optional<std::string>(b));  // the later one replaces
  EXPECT_TRUE(std::holds_alternative<mode::Room>(app->mode));
  app->mode = mode::Dashboard{};
  // Outside a room a pending file would open at once; this one was declined.
  app->os_open->pending_os_open.reset();
  {
    auto txn = app->annotations->doc->transact_mut();
    ASSERT_TRUE(txn);
    app->annotations->doc->get_or_insert_map("strokes_map").insert(*txn, "s1", platform::crdt::Value(std::string("x")));
  }
  ASSERT_TRUE(app->annotations->undo->can_undo());
  services.open_queue->push(a);
  auto opened = h.run_frame(*app);
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(a));
  EXPECT_FALSE(app->annotations->undo->can_undo());  // an opened document starts with no undo
  // The title was settled before the document opened: the frame asks for the next one at once,
  // which shows the document's name even though nothing else wakes the window.
  EXPECT_TRUE(opened.repaint_requested);
  EXPECT_TRUE(h.frame_due());
  EXPECT_EQ(h.run_frame(*app).title, std::optional<std::string>("a.pdf - Tessaline"));
}

TEST_F(AppTest, DroppedFiles) {
  const std::string a = pdf("a.pdf");
  const std::string b = pdf("b.pdf");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  spit(docs / "notes.txt", "hello");
  ::testing::internal::CaptureStderr();
  h.drop_file(docs.path());  // a folder is ignored
  h.drop_file(docs / "notes.txt");
  h.drop_file(a);
  h.drop_file(b);
  h.run_frames_until_idle(*app);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // What could not be opened says why.
  EXPECT_NE(said.find(docs.path().string() + " was dropped, but it is not a file that can be opened."),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("notes.txt is neither a PDF nor a picture, so it cannot be opened."), std::string::npos) << said;
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(a));
  EXPECT_EQ(app->history->config.items.size(), 1u);
}

TEST_F(AppTest, DroppedAndHandedFilesReachTheLibraryImportFirst) {
  spit(docs / "shelf.tspak", "archive");
  const std::string archive = (docs / "shelf.tspak").string();
  const std::string score = pdf("score.pdf");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  std::vector<std::string> imported;
  app->os_open->library_import = [&](const std::string& path) {
    if (!path.ends_with(".tspak")) return false;
    imported.push_back(path);
    return true;
  };
  h.drop_file(archive);
  h.run_frames_until_idle(*app);
  EXPECT_EQ(imported, std::vector<std::string>{archive});
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));  // taken, not opened
  services.open_queue->push(archive);
  h.run_frames_until_idle(*app);
  EXPECT_EQ(imported.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  // A file the import does not take is opened as before.
  h.drop_file(score);
  h.run_frames_until_idle(*app);
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(score));
  EXPECT_EQ(imported.size(), 2u);
}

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
    board::paint_woodwork(*app, frame, services);
    const int after = dl->VtxBuffer.Size;
    ImGui::Render();
    if (th == theme::AppTheme::Spruce)
      EXPECT_GT(after, before);  // the grain was painted over the button
    else
      EXPECT_EQ(after, before);
  }
}

TEST_F(AppTest, ALargeDroppedFileIsReadOffTheFrame) {
  // A sparse PDF of 40 MB: reading it is the work a frame must not wait for.
  const fs::path big = docs / "big.pdf";
  spit(big, "%PDF-1.4\n");
  fs::resize_file(big, 40u << 20);
  spit(docs / "picture.png", "\x89PNG\r\n\x1a\n....");
  fs::resize_file(docs / "picture.png", 20u << 20);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  ::testing::internal::CaptureStderr();
  h.drop_file(docs / "picture.png");
  h.drop_file(big);
  h.run_frame(*app);
  // The frame that took the drop did not read the files: nothing is open yet.
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  for (int i = 0; i < 5000 && !std::holds_alternative<mode::LocalDocument>(app->mode); ++i) {
    h.run_frame(*app);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, big);
  EXPECT_EQ(app->document->pdf_bytes->size(), std::size_t{40} << 20);
  EXPECT_EQ(app->history->config.items.at(0).id, big.string());
  // The picture is not taken for a file of another kind.
  EXPECT_NE(said.find("picture.png is not a PDF file."), std::string::npos) << said;
}

class RecordingActivation : public platform::os::Activation {
 public:
  std::atomic<int> calls{0};
  void activate() override { ++calls; }
};

TEST_F(AppTest, BringToFrontRequest) {
  auto fake = std::make_shared<RecordingActivation>();
  services.activation = fake;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  h.run_frame(*app);
  EXPECT_EQ(fake->calls, 0);
  app->window->bring_to_front = true;
  h.run_frame(*app);
  EXPECT_EQ(fake->calls, 1);
  EXPECT_FALSE(app->window->bring_to_front);
  h.run_frame(*app);
  EXPECT_EQ(fake->calls, 1);
}

TEST_F(AppTest, SaveRecordsTheOpenItem) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  app->history->now_secs = [n = std::uint64_t{100}]() mutable { return n++; };
  sh::Storage storage;
  app->save(storage);
  EXPECT_TRUE(app->history->config.items.empty());
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  app->save(storage);
  ASSERT_EQ(app->history->config.items.size(), 1u);
  EXPECT_EQ(app->history->config.items[0].item_type, history::ItemType::RemoteRoom);
  EXPECT_FALSE(app->history->config.items[0].name.has_value());
  app->mode = mode::Room{"ROOM42", std::string("Lesson"), false};
  app->save(storage);
  EXPECT_EQ(app->history->config.items[0].name, std::optional<std::string>("Lesson"));
  // The shell's periodic save goes through the same operation.
  app->mode = mode::Room{"ROOM43", std::nullopt, false};
  h.advance(std::chrono::seconds(30));
  EXPECT_TRUE(h.run_frame(*app).saved_before);
  EXPECT_EQ(app->history->config.items[0].id, "ROOM43");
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
  ToolStyles s = seed_tool_styles(c);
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
  s = seed_tool_styles(c);
  EXPECT_EQ(s.fretboard_frets, 5);
  EXPECT_EQ(s.barre_prefix, "C");
  EXPECT_EQ(s.ligado_articulation, "");
  EXPECT_EQ(s.metric_ruler_bpm, 240);
  EXPECT_EQ(s.hairpin_aperture, 32.0f);
  EXPECT_EQ(s.mask_flash_ms, 2000u);
  EXPECT_EQ(seed_tool_styles(history::HistoryConfig{}).pen_color, (history::Rgba{255, 0, 0, 255}));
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

TEST_F(AppTest, SandboxedObjects) {
  auto app = PdfViewerApp::new_sandboxed();
  ASSERT_TRUE(app->annotations->doc && app->annotations->undo);
  EXPECT_EQ(app->annotations->doc->root_names().size(), 34u);  // the tracked maps exist
  ASSERT_TRUE(app->test_session);
  EXPECT_EQ(app->history->path, app->test_session->dir() / "history.json");
  EXPECT_TRUE(app->history->config.instrument_onboarding_seen);
  EXPECT_TRUE(app->headless_audio);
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

TEST(AppFrame, ViewportDebugSwitch) {
  EXPECT_FALSE(viewport_debug_value(std::nullopt));
  EXPECT_FALSE(viewport_debug_value(std::string("0")));
  for (const char* on : {"", "1", "false", "00"}) EXPECT_TRUE(viewport_debug_value(std::string(on))) << on;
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
    nlohmann::json j = nlohmann::json::parse(history::write_history_json(c));
    if (!k.key_present) j.erase("tip_ledger_migrated");
    spit(history_file(), j.dump(2));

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
        EXPECT_TRUE(document_actions::new_tips(now.tip_ledger, rail, tips).empty()) << rail;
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
