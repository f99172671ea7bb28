// The page canvas's members of the application object: reopening the last document (through the
// one opener of app/documents.cpp), recording it at save, and keeping the other participants' viewports fresh.
#include <algorithm>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "client/src/app/app.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/app/annotation_document.hpp"

namespace {

std::optional<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

namespace client::app {

namespace fs = std::filesystem;

std::optional<fs::path> PdfViewerApp::document_path() const { return document->path; }

void PdfViewerApp::reopen_first_history_item() {
  const auto& items = history->config.items;
  if (items.empty()) return;
  const history::HistoryItem item = items.front();
  if (item.zoom_factor) document->zoom_factor = *item.zoom_factor;
  if (item.item_type == history::ItemType::RemoteRoom) {
    // The join happens once the account flow has run.
    pending_room_intent = RoomIntent{item.id};
    return;
  }
  // The one road every opener takes (app/documents.cpp); a file that is gone opens nothing.
  (void)documents::open(*this, fs::path(item.id), /*remember=*/false);
}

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
  std::filesystem::path path = std::filesystem::absolute(given, ec).lexically_normal();
  if (ec) path = given;
  auto bytes = read_bytes(path);
  if (!bytes) return base::err(fmt::format("Could not read {}.", path.string()));
  static constexpr std::string_view kMagic = "%PDF-";
  if (bytes->size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes->begin()))
    return base::err(fmt::format("{} is not a PDF file.", path.filename().string()));
  return OpenedFile{std::move(path), std::move(*bytes)};
}

void expire_remote_viewports(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  const platform::shell::Instant now = f.now();
  auto& viewports = app.presence->remote_viewports;
  for (auto it = viewports.begin(); it != viewports.end();)
    it = (now - it->second.updated >= 15s) ? viewports.erase(it) : std::next(it);
}

void pace_presence_repaint(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  if (!app.presence->participant_last_seen.empty() || !app.presence->remote_viewports.empty())
    f.request_repaint_after(1000ms);
}

}  // namespace client::canvas
