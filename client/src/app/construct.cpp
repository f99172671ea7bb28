// Building the application object: the settings, the seeding of state from them, and what is
// opened at start.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/seams.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/theme/style.hpp"
#include "platform/src/crdt/annotation_undo.hpp"

namespace client::app {

namespace fs = std::filesystem;
using platform::shell::Clock;

namespace {

std::optional<std::vector<std::uint8_t>> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The file name of a path when it is valid UTF-8 and not empty.
std::optional<std::string> file_name_of(const fs::path& path) {
  std::string name = path.filename().string();
  if (name.empty() || !base::utf8_valid(name)) return std::nullopt;
  return name;
}

}  // namespace

PdfViewerApp::PdfViewerApp() {
  auto [tx, rx] = base::channel<std::map<std::string, std::vector<std::string>>>();
  frame.room_status_tx = std::move(tx);
  frame.room_status_rx = std::move(rx);
}

PdfViewerApp::~PdfViewerApp() = default;

std::unique_ptr<PdfViewerApp> PdfViewerApp::from_parts(history::HistoryManager history_manager) {
  std::unique_ptr<PdfViewerApp> app(new PdfViewerApp());
  app->history = std::make_unique<history::HistoryManager>(std::move(history_manager));
  const history::HistoryConfig& config = app->history->config;
  app->annotations.doc = std::make_unique<platform::crdt::Doc>();
  app->annotations.undo =
      std::make_unique<platform::crdt::UndoManager>(platform::crdt::create_undo_mgr(*app->annotations.doc));
  seams::set_crash_user(config.username);
  app->tool_styles = seed_tool_styles(config);
  app->room_comments_cache = config.room_comments_cache;
  app->magic_pen_tool_ids = config.magic_pen_tools;
  {
    thread_local std::mt19937 rng{std::random_device{}()};
    app->rails.tip_index = std::uniform_int_distribution<std::uint32_t>(0, 7)(rng);
  }
  app->document.zoom_factor = 1.0f;
  app->mode = mode::Dashboard{};
  const auto now = Clock::now();
  app->frame.room_status_polled = now - std::chrono::seconds(10);  // the first dashboard frame polls at once
  app->frame.invitations_polled = now;
  app->frame.recent_rooms_polled = now;
  return app;
}

std::unique_ptr<PdfViewerApp> PdfViewerApp::new_(platform::shell::CreationContext& ctx,
                                                 const std::vector<std::string>& args) {
  auto app = from_parts(history::HistoryManager::new_());
  app->repaint = ctx.repaint;
  if (ctx.imgui) theme::apply_style(ctx.imgui, app->history->config.theme);
  app->restore_toolbars_from_config();
  app->rails.tip_bar_shown = app->history->config.show_tip_bar;
  app->rails.tool_settings_shown = app->history->config.show_tool_settings;
  app->rails.bottom_bar_shown = app->history->config.show_bottom_bar;
  app->rails.cover_page = app->history->config.two_page_cover_page;
  app->rails.page_view_mode = app->history->config.page_view_mode;

  os_open::set_context(ctx.repaint);
  std::vector<std::string> paths = os_open::drain();
  for (auto& p : os_open::file_args(args)) paths.push_back(std::move(p));
  // Links given on the command line (the desktop's link handler starts the program with one).
  for (const auto& link : os_open::link_args(args)) {
    if (os_open::push_join_link(link)) std::fprintf(stderr, "[os_open] asked to open join link %s\n", link.c_str());
  }

  bool opened = false;
  for (const auto& p : paths) {
    if (app->open_file_path(p) && std::holds_alternative<mode::LocalDocument>(app->mode)) {
      opened = true;
      app->annotations.undo->clear();  // what was loaded cannot be undone
      break;
    }
  }
  if (!opened) app->reopen_first_history_item();
  std::printf("[Brimwold] GUI application state initialized. Rendering window...\n");
  std::fflush(stdout);
  return app;
}

std::unique_ptr<PdfViewerApp> PdfViewerApp::with_session(std::shared_ptr<test_driver::TestSession> session) {
  const fs::path path = session->dir() / "history.json";
  std::error_code ec;
  const bool existed = fs::exists(path, ec);
  history::HistoryManager manager = history::HistoryManager::at(path);
  // A fresh test session starts as if the first-run instrument picker had been seen.
  if (!existed) manager.config.instrument_onboarding_seen = true;
  auto app = from_parts(std::move(manager));
  app->headless_audio = true;
  if (existed) app->restore_toolbars_from_config();
  app->test_session = std::move(session);
  return app;
}

std::unique_ptr<PdfViewerApp> PdfViewerApp::new_sandboxed() { return with_session(test_driver::TestSession::new_()); }

void PdfViewerApp::restore_toolbars_from_config() {
  const auto& c = history->config;
  rails.shown[0] = c.show_guitar_toolbar;
  rails.shown[1] = c.show_music_toolbar;
  rails.shown[2] = c.show_violin_toolbar;
  rails.violin_grouped = c.violin_toolbar_grouped;
  rails.shown[3] = c.show_piano_toolbar;
  rails.piano_grouped = c.piano_toolbar_grouped;
  rails.shown[4] = c.show_favorites_toolbar;
  rails.notation_toolbar_pos = c.notation_toolbar_pos;
  rails.notation_toolbar_shown = c.show_notation_toolbar;
}

base::Result<void> PdfViewerApp::set_secondary_toolbar(std::size_t index, bool shown) {
  if (index >= rails.shown.size()) return base::err(fmt::format("There is no tool rail number {}.", index));
  rails.shown[index] = shown;
  if (shown) {
    for (std::size_t i = 0; i < rails.shown.size(); ++i)
      if (i != index) rails.shown[i] = false;
  }
  auto& c = history->config;
  c.show_guitar_toolbar = rails.shown[0];
  c.show_music_toolbar = rails.shown[1];
  c.show_violin_toolbar = rails.shown[2];
  c.show_piano_toolbar = rails.shown[3];
  c.show_favorites_toolbar = rails.shown[4];
  return history->try_save();
}

std::string PdfViewerApp::current_window_title() const {
  std::optional<std::string> file_name;
  if (document.path) file_name = file_name_of(*document.path);
  if (const auto* local = std::get_if<mode::LocalDocument>(&mode)) {
    auto name = file_name_of(local->path);
    return name ? *name + " - Tessaline" : "Tessaline";
  }
  if (const auto* room = std::get_if<mode::Room>(&mode)) {
    if (room->name && !room->name->empty()) return *room->name + " - Tessaline";
    if (file_name) return *file_name + " - Tessaline";
    return "Room " + room->code + " - Tessaline";
  }
  return "Tessaline";
}

base::Result<void> PdfViewerApp::open_file_path(const fs::path& given) {
  // Recorded in the history, so it must still name the file when the program starts elsewhere.
  std::error_code ec;
  fs::path path = fs::absolute(given, ec).lexically_normal();
  if (ec) path = given;
  auto bytes = read_bytes(path);
  if (!bytes) return base::err(fmt::format("Could not read {}.", path.string()));
  static constexpr std::string_view kMagic = "%PDF-";
  if (bytes->size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes->begin()))
    return base::err(fmt::format("{} is not a PDF file.", path.filename().string()));
  document.pdf_bytes = std::move(*bytes);
  document.path = path;
  mode = mode::LocalDocument{path};
  history->track_item_with_name(base::utf8_lossy(path.string()), history::ItemType::LocalPdf, document.zoom_factor,
                               std::nullopt, std::nullopt);
  // Streaming the pages to the board, and reading the annotations beside the PDF, come with the
  // page canvas and the sidecar.
  return base::ok();
}

void PdfViewerApp::reopen_first_history_item() {
  const auto& items = history->config.items;
  if (items.empty()) return;
  const history::HistoryItem item = items.front();
  if (item.zoom_factor) document.zoom_factor = *item.zoom_factor;
  if (item.item_type == history::ItemType::RemoteRoom) {
    // The join happens once the account flow has run.
    pending_room_intent = RoomIntent{item.id};
    return;
  }
  auto bytes = read_bytes(item.id);
  if (!bytes) return;
  document.pdf_bytes = std::move(*bytes);
  document.path = fs::path(item.id);
  mode = mode::LocalDocument{fs::path(item.id)};
}

std::vector<std::string> room_codes_of(const history::HistoryConfig& config) {
  std::vector<std::string> codes;
  for (const auto& item : config.items)
    if (item.item_type == history::ItemType::RemoteRoom) codes.push_back(item.id);
  return codes;
}

}  // namespace client::app
