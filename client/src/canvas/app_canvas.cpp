// The page canvas's members of the application object: opening a document, reopening the last
// one, recording it at save, and keeping the other participants' viewports fresh.
#include <algorithm>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/autosave.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace {

// An empty file yields an empty vector, while a file that cannot be opened or whose read breaks
// off yields nothing, so callers can tell the two apart.
std::optional<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this a variable; without them it would
  // parse as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

namespace client::app {

namespace fs = std::filesystem;

namespace {

// A document becomes the open one: its annotations are read from the sidecar beside it into a
// fresh document (so nothing of the one before stays), what was loaded cannot be undone and is
// the autosave's starting point, and its pages start streaming to the board.
void begin_document(PdfViewerApp& app, const fs::path& path) {
  // Seeding comes first because the sidecar's marks are written into app.annotations->doc below
  // and have to land in the new document.
  sync::seed_annotations(app, app.services);
  const fs::path side = sidecar::sidecar_path(path);
  std::error_code ec;
  // The error_code overload does not throw: a sidecar that is missing or cannot be queried counts
  // as no marks, and the toast is kept for one that exists but fails to decode.
  if (fs::is_regular_file(side, ec)) {
    auto state = sidecar::load_sidecar(side);
    if (state)
      sidecar::sync_to_doc(*state, *app.annotations->doc);
    else
      show_toast(*app.board,
                 fmt::format("The marks of {} could not be read: {}", path.filename().string(), state.error()));
  }
  // This and record_saved run after the sidecar is applied: earlier, the loaded marks would be
  // undoable and would look like unsaved changes to the autosave.
  app.clear_annotation_undo();
  app.board->autosave = autosave::AutosaveState{};
  autosave::record_saved(app.board->autosave, *app.annotations->doc);
  canvas::reset_page_load(app.board->pages, *app.board->textures);
  app.board->canvas = canvas::BoardDrawState{};
  // Callers set document->pdf_bytes and the zoom factor before calling; without bytes the board
  // stays reset and no load starts.
  if (!app.document->pdf_bytes) return;
  // The handle is copied into the callback, which therefore holds no reference to app and tests
  // the handle before each use.
  platform::shell::RepaintHandle wake = app.repaint;
  canvas::start_page_load(
      app.board->pages, *app.document->pdf_bytes,
      [wake] {
        if (wake) wake.request_repaint();
      },
      canvas::kRenderScalePerZoom * app.document->zoom_factor, pdf::LoadKind::Document, std::nullopt);
}

}  // namespace

std::optional<fs::path> PdfViewerApp::document_path() const { return document->path; }

// The file is read and checked before anything changes, so a failure returns its error with the
// current document still open.
base::Result<void> PdfViewerApp::open_file_path(const fs::path& given) {
  auto file = canvas::read_pdf_file(given);
  if (!file) return base::err(file.error());
  // What the document being left holds is saved before it goes.
  autosave_annotations();
  // Only the bytes are moved out of file; its path is still needed for the mode, the history entry
  // and begin_document.
  document->pdf_bytes = std::move(file->bytes);
  document->path = file->path;
  mode = mode::LocalDocument{file->path};
  history->track_item_with_name(base::utf8_lossy(file->path.string()), history::ItemType::LocalPdf,
                                document->zoom_factor, std::nullopt, std::nullopt);
  begin_document(*this, file->path);
  return base::ok();
}

// The autosave runs first because the lines after it drop the autosave state, the bytes and the
// path. The annotation document is left as it is here; begin_document seeds a new one at the next
// opening.
void PdfViewerApp::return_to_dashboard() {
  autosave_annotations();
  board->autosave = autosave::AutosaveState{};
  canvas::reset_page_load(board->pages, *board->textures);
  board->canvas = canvas::BoardDrawState{};
  document->pdf_bytes.reset();
  document->path.reset();
  mode = mode::Dashboard{};
}

// An item's id is a room code for a remote room and a file path otherwise, matching what save
// records.
void PdfViewerApp::reopen_first_history_item() {
  const auto& items = history->config.items;
  if (items.empty()) return;
  const history::HistoryItem item = items.front();
  // The zoom is restored before begin_document, which derives the render scale of the pages from
  // it.
  if (item.zoom_factor) document->zoom_factor = *item.zoom_factor;
  if (item.item_type == history::ItemType::RemoteRoom) {
    // The join happens once the account flow has run.
    pending_room_intent = RoomIntent{item.id};
    return;
  }
  auto bytes = read_bytes(item.id);
  if (!bytes) return;
  document->pdf_bytes = std::move(*bytes);
  document->path = fs::path(item.id);
  mode = mode::LocalDocument{fs::path(item.id)};
  begin_document(*this, fs::path(item.id));
}

// Tracking the open item again records the zoom it has now, which reopen_first_history_item reads
// back. On the dashboard neither branch applies and the history stays as it was.
void PdfViewerApp::save(platform::shell::Storage&) {
  autosave_annotations();
  if (const auto* local = std::get_if<mode::LocalDocument>(&mode)) {
    history->track_item_with_name(base::utf8_lossy(local->path.string()), history::ItemType::LocalPdf,
                                  document->zoom_factor, std::nullopt, std::nullopt);
  } else if (const auto* room = std::get_if<mode::Room>(&mode)) {
    history->track_item_with_name(room->code, history::ItemType::RemoteRoom, document->zoom_factor, std::nullopt,
                                  room->name);
  }
}

}  // namespace client::app

namespace client::canvas {

using namespace std::chrono_literals;

base::Result<OpenedFile> read_pdf_file(const std::filesystem::path& given) {
  std::error_code ec;
  // Normalizing is purely textual, so "a/../b.pdf" becomes "b.pdf" under the current directory
  // without symbolic links being resolved.
  std::filesystem::path path = std::filesystem::absolute(given, ec).lexically_normal();
  if (ec) path = given;
  auto bytes = read_bytes(path);
  if (!bytes) return base::err(fmt::format("Could not read {}.", path.string()));
  static constexpr std::string_view kMagic = "%PDF-";
  // The size test has to come first: std::equal reads as many bytes from the file as the signature
  // has, and would run past the end of a shorter one. The signature must stand at the very first
  // byte.
  if (bytes->size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes->begin()))
    return base::err(fmt::format("{} is not a PDF file.", path.filename().string()));
  return OpenedFile{std::move(path), std::move(*bytes)};
}

void expire_remote_viewports(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  const platform::shell::Instant now = f.now();
  auto& viewports = app.presence->remote_viewports;
  // Erasing invalidates the iterator, so the loop continues from the one erase returns and
  // advances by itself only past entries it keeps. An entry exactly 15 seconds old goes.
  for (auto it = viewports.begin(); it != viewports.end();)
    it = (now - it->second.updated >= 15s) ? viewports.erase(it) : std::next(it);
}

// With no input there might be no frame in which to expire anything, so one is requested about a
// second ahead while someone is present; with nobody there, no repaint is asked for.
void pace_presence_repaint(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  if (!app.presence->participant_last_seen.empty() || !app.presence->remote_viewports.empty())
    f.request_repaint_after(1000ms);
}

}  // namespace client::canvas
