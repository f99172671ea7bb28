#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/document_actions/library_port.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/modal_router/updater.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/modals/modals_step.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/app/platform_services.hpp"
#include "client/src/app/window.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/theme/font_atlases.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/app_own_settings_fixture.hpp"
#include "client/tests/atlas_cache_folder.hpp"
#include "client/tests/history_test_support.hpp"
#include "platform/src/os/activation.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/eventually.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using app_testing::AppTest;
using history::testing::slurp;
using history::testing::spit;
using history::testing::TempDir;

// One GUI context for the whole program: the theme's font set is cached per font atlas, and a
// later context can be given the address of an earlier, destroyed one.
sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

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

// What the building itself starts, before any frame: the first version check on a worker of its
// own (it reports Checking on the channel the frames drain), and the polls' clocks on the frames'
// clock: the invitations and the recent rooms counted from now, the room status 10 s before, so
// that the first start-page frame asks at once. A scripted run's object, built without the window,
// starts no check, and its polls' clocks are stamped on the services' clock (the system's).
TEST_F(AppTest, TheBuildingStartsTheVersionCheckAndStampsThePollsClocks) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  const sh::Instant built = h.now();
  ModalsState& m = *app->modals;
  EXPECT_EQ(m.last_version_check, std::optional<sh::Instant>(built)) << "the check's time is the building's";
  ASSERT_TRUE(m.updates);
  std::vector<modal_router::UpdateStatus> sent;
  ASSERT_TRUE(test_support::eventually([&] {
    while (auto s = m.updates->try_receive()) sent.push_back(std::move(*s));
    return !sent.empty();
  })) << "no check was started before the first frame";
  EXPECT_TRUE(std::holds_alternative<modal_router::update::Checking>(sent.front()));

  const rooms_frame::RoomsState& r = *app->rooms;
  EXPECT_EQ(r.invitations_polled, std::optional<sh::Instant>(built));
  EXPECT_EQ(r.recent_rooms_polled, std::optional<sh::Instant>(built));
  EXPECT_EQ(r.room_status_polled, std::optional<sh::Instant>(built - std::chrono::seconds(10)));
  h.close(*app);

  const sh::Instant before = sh::Clock::now();
  auto scripted = PdfViewerApp::new_sandboxed();
  const sh::Instant after = sh::Clock::now();
  EXPECT_FALSE(scripted->modals->last_version_check.has_value()) << "a scripted run checks for no update";
  const rooms_frame::RoomsState& s = *scripted->rooms;
  ASSERT_TRUE(s.invitations_polled && s.recent_rooms_polled && s.room_status_polled)
      << "a scripted run's polls are stamped as it is built too";
  EXPECT_GE(*s.invitations_polled, before);
  EXPECT_LE(*s.invitations_polled, after);
  EXPECT_EQ(s.recent_rooms_polled, s.invitations_polled);
  EXPECT_EQ(*s.room_status_polled, *s.invitations_polled - std::chrono::seconds(10));
}

// The first version check says Checking at once but asks the network only once the window has
// drawn its first frame, so that its start takes nothing from that frame; a window closed before
// it drew one asks nothing.
TEST_F(AppTest, TheFirstVersionCheckAsksOnceTheFirstFrameWasDrawn) {
  sh::Harness& h = shared_harness();
  struct Seen {
    std::atomic<int> frames_drawn{0};
    std::atomic<int> asked{0};
    std::atomic<int> frames_when_asked{-1};
  };
  auto seen = std::make_shared<Seen>();
  auto counting = [seen](const std::string&) -> base::Result<std::string> {
    seen->frames_when_asked = seen->frames_drawn.load();
    ++seen->asked;
    return std::string(R"({"version": "0.1.0"})");
  };
  auto started = [&](PdfViewerApp& app) {
    ModalsState& m = *app.modals;
    m.version_check = counting;
    ::client::modals::start_update_check(m, {}, h.now());
    return test_support::eventually([&] {
      while (auto s = m.updates->try_receive())
        if (std::holds_alternative<modal_router::update::Checking>(*s)) return true;
      return false;
    });
  };

  PdfViewerApp* app = start(h, {});
  ASSERT_TRUE(started(*app)) << "the worker said nothing";
  for (int i = 0; i < 3 && seen->asked == 0; ++i) {
    h.run_frame(*app);
    ++seen->frames_drawn;
  }
  ASSERT_TRUE(test_support::eventually([&] { return seen->asked == 1; }));
  EXPECT_GE(seen->frames_when_asked.load(), 1) << "the check asked before the first frame was drawn";
  h.close(*app);
  holder.reset();

  seen->asked = 0;
  app = start(h, {});
  ASSERT_TRUE(started(*app));
  h.close(*app);
  holder.reset();  // the workers are joined
  EXPECT_EQ(seen->asked.load(), 0) << "a window closed before its first frame asked for the release";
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
  os_open::push(queued);
  PdfViewerApp* app = start_bare({arg});
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(queued));
  EXPECT_EQ(app->history->config.items.size(), 1u);
}

// The queue is the process's: a document handed to it from another thread before the object
// exists is opened by the object's start, and taken from the queue.
TEST_F(AppTest, TheProcessQueueFromAnyThreadReachesTheObject) {
  const std::string handed = pdf("handed.pdf");
  std::thread([&] { os_open::push(handed); }).join();
  PdfViewerApp* app = start_bare({});
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(handed));
  EXPECT_TRUE(os_open::drain().empty());
}

TEST_F(AppTest, NotAPdfIsPassedOver) {
  spit(docs / "notes.txt", "hello");
  const std::string good = pdf("good.pdf");
  PdfViewerApp* app = start_bare({(docs / "notes.txt").string(), good});
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(good));
}

// A library archive given at the start is tried as the board's document like any other path: it
// does not open, so it is passed over and the score after it opens; nothing goes to the library's
// import (an archive reaches it by a drop or from the library's own menu).
TEST_F(AppTest, ALibraryArchiveOnTheCommandLineIsPassedOver) {
  sh::Harness& h = shared_harness();
  spit(docs / "Backup.tspak", "not really an archive");
  const std::string score = pdf("score.pdf");
  PdfViewerApp* app = start(h, {(docs / "Backup.tspak").string(), score});
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(score));
  h.run_frames_until_idle(*app);
  EXPECT_FALSE(app->library->runtime.tspak_import.has_value()) << "no import was started";
  EXPECT_TRUE(os_open::drain().empty()) << "nothing was queued";
}

// A settings file that says listening was on starts the run with both page turners off: their on
// switches are the run's own, and the stored value is left as the file held it, through a save.
TEST_F(AppTest, BothPageTurnersStartOffWhateverTheFileHeld) {
  history::HistoryConfig c;
  c.acoustic_turn.config.enabled = true;
  write_settings(c);
  const std::string stored = "\"enabled\": true,\n      \"anticipation_beats\"";
  ASSERT_NE(slurp(history_file()).find(stored), std::string::npos);
  PdfViewerApp* app = start_bare({});
  EXPECT_FALSE(app->history->config.hands_free.enabled);
  EXPECT_FALSE(app->chrome->turning_enabled);
  ASSERT_TRUE(app->history->try_save());
  EXPECT_NE(slurp(history_file()).find(stored), std::string::npos) << "the stored switch written back as it was";
}

TEST_F(AppTest, ReopensTheFirstHistoryItem) {
  const std::string a = pdf("last.pdf");
  history::HistoryConfig c;
  c.items = {history::HistoryItem{.id = a, .last_accessed = 9, .zoom_factor = 1.25f},
             history::HistoryItem{.id = "ROOM01", .item_type = history::ItemType::RemoteRoom, .last_accessed = 8}};
  c.items[0].blank_color = std::array<std::uint8_t, 3>{250, 240, 220};
  write_settings(c);
  {
    PdfViewerApp* app = start_bare({});
    ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
    EXPECT_EQ(app->document->zoom_factor, 1.25f);
    EXPECT_FALSE(app->documents->session.blank_color) << "the reopening loads the PDF alone: no blank colour";
    EXPECT_TRUE(app->document->pdf_bytes.has_value());
    EXPECT_EQ(slurp(history_file()), history::write_history_json(c));  // reopening records nothing
  }
  // The item's zoom is taken, not what an opening fits a score to; held to 0.25..5.0 as every
  // zoom is (the file may hold any number).
  for (const auto& [stored, taken] : {std::pair{3.5f, 3.5f}, std::pair{8.0f, 5.0f}, std::pair{0.1f, 0.25f}}) {
    c.items[0].zoom_factor = stored;
    write_settings(c);
    PdfViewerApp* app = start_bare({});
    ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
    EXPECT_EQ(app->document->zoom_factor, taken) << stored;
  }
  // The document keeps the path as the item gives it, however it is spelt.
  {
    const std::string spelt = (docs / "." / "sub" / ".." / "last.pdf").string();
    fs::create_directories(docs / "sub");
    history::HistoryConfig odd = c;
    odd.items[0].id = spelt;
    write_settings(odd);
    PdfViewerApp* app = start_bare({});
    ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
    EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path.string(), spelt);
    EXPECT_EQ(app->document_path(), std::optional<fs::path>(fs::path(spelt)));
  }
  c.items[0].zoom_factor = 1.25f;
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
  // A score remembered without a zoom, beside a sidecar that only links it: it opens with its
  // marks at the board's zoom, the sidecar is left as it was and the library is told nothing.
  const std::string linked = pdf("linked.pdf");
  sidecar::SidecarState marks;
  marks.pdf_path = linked;
  marks.strokes["s1"] = model::StrokeData{"s1", "me", 0, {{0.5f, 0.5f}, {0.6f, 0.6f}}, {1, 2, 3, 255}, 2};
  const auto bytes = sidecar::encode_sidecar(marks);
  spit(docs / "linked.zorv", std::string(bytes.begin(), bytes.end()));
  c.items = {history::HistoryItem{.id = linked, .last_accessed = 9}};
  write_settings(c);
  {
    PdfViewerApp* app = start_bare({});
    ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
    EXPECT_EQ(app->document->zoom_factor, 1.0f);
    EXPECT_EQ(sidecar::from_doc(*app->annotations->doc).strokes.size(), 1u);
    EXPECT_EQ(slurp(docs / "linked.zorv"), std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(app->library->port);
    EXPECT_TRUE(app->library->port->held_adds().empty()) << "no file added";
    const auto& scores = app->library->runtime.manager->manifest().scores;
    EXPECT_TRUE(std::none_of(scores.begin(), scores.end(), [&](const auto& r) { return r.file_path == linked && r.last_opened; }))
        << "no record marked opened";
    EXPECT_EQ(slurp(history_file()), history::write_history_json(c));
  }
  // An item naming a picture or a marks file is read as the PDF it names: the picture is not
  // converted, and no PDF is searched for the marks file (its own, beside it, is there).
  spit(docs / "photo.png", std::string("\x89PNG\r\n\x1a\n", 8));
  for (const fs::path& item : {docs / "photo.png", docs / "linked.zorv"}) {
    c.items = {history::HistoryItem{.id = item.string(), .last_accessed = 9}};
    write_settings(c);
    PdfViewerApp* app = start_bare({});
    EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode)) << item;
    EXPECT_FALSE(app->documents->picture.converting) << item;
    EXPECT_EQ(slurp(history_file()), history::write_history_json(c)) << item;
  }
}

// A window's first screens draw from its quick Latin atlas, the stored theme's fonts among them;
// the whole glyph set is staged for a worker, not built on the window's thread as it is created.
TEST_F(AppTest, TheStoredThemeTakesItsFontsFromTheFirstScreensAtlas) {
  history::HistoryConfig c;
  c.theme = theme::AppTheme::Nocturn;
  write_settings(c);
  services.staged_fonts = true;
  sh::Harness h;
  PdfViewerApp* app = start(h, {});
  const theme::FontSet* fonts = theme::current_fonts();
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(ImGui::GetIO().FontDefault, fonts->proportional);
  EXPECT_NE(fonts->proportional->FindGlyphNoFallback('A'), nullptr);
  EXPECT_EQ(fonts->proportional->FindGlyphNoFallback(0x05E9), nullptr) << "the whole set was built at once";
  EXPECT_EQ(fonts->smufl, nullptr);
  EXPECT_EQ(theme::active_theme(), theme::AppTheme::Nocturn);
  h.close(*app);
}

// A first start (its cache folder empty) rasterises the window's first glyph atlas as the window
// is created: a file left in an "atlases" folder beside the program, as an earlier build wrote
// one there, is not read. Once the first screen is up the atlas is kept in the cache folder,
// where a later start reads it.
TEST_F(AppTest, AFirstStartRasterisesItsFirstAtlasAndKeepsItInTheCache) {
  const fs::path made = fs::path(home.path()) / "atlas-made", cache = fs::path(home.path()) / "atlas-cache";
  theme::use_atlas_cache(made.string());
  const std::string key = theme::font_atlases::cache_key(theme::font_atlases::Breadth::FirstFrame, {});
  {
    ImFontAtlas atlas;
    theme::font_atlases::build_into(&atlas, theme::font_atlases::Breadth::FirstFrame, theme::font_definitions());
  }
  const std::string name = theme::font_atlases::atlas_file_name(theme::font_atlases::Breadth::FirstFrame, key);
  ASSERT_TRUE(fs::exists(made / name));
  std::error_code ec;
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "atlases";
  fs::create_directories(beside, ec);
  const bool placed = fs::copy_file(made / name, beside / name, fs::copy_options::overwrite_existing, ec);
  theme::use_atlas_cache(cache.string());
  services.staged_fonts = true;
  const std::size_t before = theme::font_atlases::rasterised_atlases();
  sh::Harness h;
  PdfViewerApp* app = start(h, {});
  EXPECT_EQ(theme::font_atlases::rasterised_atlases(), before + 1) << "the first atlas is built at the start";
  ASSERT_NE(theme::current_fonts(), nullptr);
  EXPECT_NE(theme::current_fonts()->proportional->FindGlyphNoFallback('A'), nullptr);
  EXPECT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return fs::exists(cache / name);
  })) << "kept for a later start";
  h.close(*app);
  if (placed) fs::remove(beside / name, ec);
  test_support::use_test_atlas_cache();
}

TEST_F(AppTest, DocumentsArrivingDuringAFrame) {
  const std::string a = pdf("a.pdf");
  const std::string b = pdf("b.pdf");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  os_open::push(a);
  os_open::push(b);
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
  os_open::push(a);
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
  // The folder is ignored and the text file skipped, without a word on standard error.
  EXPECT_EQ(said.find(docs.path().string() + " was dropped"), std::string::npos) << said;
  EXPECT_EQ(said.find("notes.txt"), std::string::npos) << said;
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(a));
  EXPECT_EQ(app->history->config.items.size(), 1u);
}

// A file dropped on the window while a room is open opens as any dropped file does, and the
// opening leaves the room; only a document the desktop hands over waits for the user's answer.
TEST_F(AppTest, AFileDroppedOverARoomOpensAndLeavesTheRoom) {
  const std::string a = pdf("a.pdf");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  h.drop_file(a);
  h.run_frames_until_idle(*app);
  EXPECT_FALSE(app->os_open->pending_os_open.has_value()) << "no question for a drop";
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, fs::path(a));
}

TEST_F(AppTest, DroppedAndHandedFilesReachTheLibraryImportFirst) {
  spit(docs / "shelf.tspak", "archive");
  const std::string archive = (docs / "shelf.tspak").string();
  const std::string score = pdf("score.pdf");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  std::vector<std::string> imported;
  // An import that takes the archives only.
  struct Archives final : os_open::LibraryImport {
    std::vector<std::string>& imported;
    explicit Archives(std::vector<std::string>& i) : imported(i) {}
    bool take(const std::string& path) const override {
      if (!path.ends_with(".tspak")) return false;
      imported.push_back(path);
      return true;
    }
  };
  app->os_open->library_import = std::make_shared<const Archives>(imported);
  h.drop_file(archive);
  h.run_frames_until_idle(*app);
  EXPECT_EQ(imported, std::vector<std::string>{archive});
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));  // taken, not opened
  os_open::push(archive);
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

TEST_F(AppTest, ALargeDroppedFileOpensInTheFrameThatTakesTheDrop) {
  // A PDF of 40 MB opens as a small one does, in the frame that takes the drop. A blank score
  // padded with blanks after its end, closed by a second pointer to its cross-reference table.
  const fs::path big = docs / "big.pdf";
  std::string bytes = blank_score();
  const std::size_t xref_at = bytes.rfind("startxref");
  ASSERT_NE(xref_at, std::string::npos);
  const std::string tail = bytes.substr(xref_at);
  const std::size_t size = std::size_t{40} << 20;
  bytes += std::string(size - bytes.size() - tail.size() - 1, ' ') + "\n" + tail;
  ASSERT_EQ(bytes.size(), size);
  spit(big, bytes);
  spit(docs / "picture.png", "\x89PNG\r\n\x1a\n....");
  fs::resize_file(docs / "picture.png", 20u << 20);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  ::testing::internal::CaptureStderr();
  h.drop_file(docs / "picture.png");
  h.drop_file(big);
  h.run_frame(*app);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(std::get<mode::LocalDocument>(app->mode).path, big);
  EXPECT_EQ(app->document->pdf_bytes->size(), std::size_t{40} << 20);
  EXPECT_EQ(app->history->config.items.at(0).id, big.string());
  // The picture goes to its conversion, as a small one does, which says why it cannot be one.
  EXPECT_EQ(said.find("picture.png is not a PDF file."), std::string::npos) << said;
  const std::string unread = "That image could not be read (the PNG header is missing)";
  EXPECT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    const auto& toasts = app->board->toasts;
    return std::find(toasts.begin(), toasts.end(), unread) != toasts.end();
  }));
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

// The periodic save writes the settings before it returns, as every save does: the file holds the
// open room as soon as the save is over, and the newer one at close.
TEST_F(AppTest, ThePeriodicSaveWritesTheSettingsFileBeforeItReturns) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  app->history->now_secs = [n = std::uint64_t{100}]() mutable { return n++; };
  app->mode = mode::Room{"ROOM44", std::string("Strings"), false};
  h.advance(std::chrono::seconds(30));
  ASSERT_TRUE(h.run_frame(*app).saved_before);
  auto on_disk = history::read_history_json(slurp(history_file()));
  ASSERT_TRUE(on_disk);
  ASSERT_EQ(on_disk->items.size(), 1u);
  EXPECT_EQ(on_disk->items[0].id, "ROOM44");
  EXPECT_EQ(on_disk->items[0].name, std::optional<std::string>("Strings"));
  app->mode = mode::Room{"ROOM45", std::nullopt, false};
  h.close(*app);
  on_disk = history::read_history_json(slurp(history_file()));
  ASSERT_TRUE(on_disk);
  ASSERT_EQ(on_disk->items.size(), 2u);
  EXPECT_EQ(on_disk->items[0].id, "ROOM45");
}

// A change saved inside a frame is in the settings file when its save returns, before the frame
// goes on: the frame's steps save one by one, none waits for the frame's end.
TEST_F(AppTest, ASaveInsideAFrameIsInTheFileWhenItReturns) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  h.run_frame(*app);
  std::vector<std::vector<std::string>> seen;  // the file's recent ids after each save
  const auto ids_on_disk = [this] {
    std::vector<std::string> ids;
    if (auto on_disk = history::read_history_json(slurp(history_file())))
      for (const auto& item : on_disk->items) ids.push_back(item.id);
    return ids;
  };
  client::frame::Schedule& schedule = app->frame_schedule;
  schedule.ends.insert(schedule.ends.begin(), nullptr);
  schedule.kept.insert(schedule.kept.begin(), false);
  schedule.steps.insert(schedule.steps.begin(), [&](platform::shell::Frame&) {
    for (const char* code : {"ROOM77", "ROOM78"}) {
      app->history->track_item_with_name(code, history::ItemType::RemoteRoom, std::nullopt, std::nullopt, std::nullopt);
      seen.push_back(ids_on_disk());
    }
  });
  h.run_frame(*app);
  schedule.steps.erase(schedule.steps.begin());
  schedule.ends.erase(schedule.ends.begin());
  schedule.kept.erase(schedule.kept.begin());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(std::find(seen[0].begin(), seen[0].end(), "ROOM77"), seen[0].end());
  EXPECT_NE(std::find(seen[1].begin(), seen[1].end(), "ROOM78"), seen[1].end());
}

// A link on the command line that is no link to join a room is dropped without a word; a join
// link is queued and said.
TEST_F(AppTest, ACommandLineLinkThatJoinsNoRoomIsDroppedSilently) {
  sh::Harness& h = shared_harness();
  ::testing::internal::CaptureStderr();
  PdfViewerApp* app = start(h, {"https://example.com/", "tessaline://join/ROOM42"});
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(said.find("example.com"), std::string::npos) << said;
  EXPECT_NE(said.find("[os_open] asked to open join link tessaline://join/ROOM42\n"), std::string::npos) << said;
}

// A settings write that fails is dropped without a word, at close as anywhere: nothing is logged.
TEST_F(AppTest, AFailedSettingsWriteAtCloseIsNotLogged) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  app->history->path = history_file().parent_path() / "no-such-folder" / "history.json";
  app->history->config.show_tip_bar = !app->history->config.show_tip_bar;
  app->history->save();  // cannot be written
  ::testing::internal::CaptureStderr();
  h.close(*app);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("[history]"), std::string::npos) << said;
}

}  // namespace
}  // namespace client::app
