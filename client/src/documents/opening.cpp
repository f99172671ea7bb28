// Documents from outside reaching the application object: those handed over by other starts and
// the link handler, and those dropped on the window. A large file is read on a worker, so that the
// window keeps drawing, and opened by a later frame.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "base/src/diag.hpp"
#include "base/src/utf8.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/document_actions/open.hpp"
#include "client/src/history/history.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/app/os_open_state.hpp"

namespace client::os_open {

namespace {

// PDFs from this size on are read on a worker; what it read then opens on the road of every
// other file. Pictures and sidecars take that road at once (a picture converts on its own worker).
constexpr std::uintmax_t kReadOnWorkerBytes = 16u << 20;

bool large(const std::string& path) {
  if (document_actions::file_kind(path) != document_actions::FileKind::Pdf) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && static_cast<std::uintmax_t>(st.st_size) >= kReadOnWorkerBytes;
}

// Whether the file's first bytes are those of a picture format (PNG, JPEG, GIF, BMP, WebP, TIFF).
bool looks_like_picture(const std::string& path) {
  unsigned char b[12] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const std::size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  auto starts = [&](const char* magic, std::size_t len, std::size_t at = 0) {
    return n >= at + len && std::memcmp(b + at, magic, len) == 0;
  };
  return starts("\x89PNG", 4) || starts("\xFF\xD8\xFF", 3) || starts("GIF8", 4) || starts("BM", 2) ||
         (starts("RIFF", 4) && starts("WEBP", 4, 8)) || starts("II*\0", 4) || starts("MM\0*", 4);
}

// Why a file was not opened, for standard error: a file that is not a PDF and not a picture
// either says so.
std::string why_not_opened(const std::string& path, const std::string& error) {
  if (!error.ends_with(" is not a PDF file.") || looks_like_picture(path)) return error;
  return std::filesystem::path(path).filename().string() + " is neither a PDF nor a picture, so it cannot be opened.";
}

// The first file of `paths` that reads as a PDF; the others before it are said on standard error.
std::optional<canvas::OpenedFile> read_first_pdf(const std::vector<std::string>& paths) {
  for (const auto& p : paths) {
    auto file = canvas::read_pdf_file(p);
    if (file) {
      auto opens = pdf::check_opens(file->bytes);
      if (opens) return std::move(*file);
      base::diag_err("os_open", p + ": " + opens.error());
      continue;
    }
    base::diag_err("os_open", why_not_opened(p, file.error()));
  }
  return std::nullopt;
}

}  // namespace

// Reads under way on workers, in the order they were started.
struct OpenJobs {
  std::vector<std::future<std::optional<canvas::OpenedFile>>> reads;
};

namespace {

void read_on_worker(app::PdfViewerApp& app, std::vector<std::string> paths) {
  if (!app.os_open->jobs) app.os_open->jobs = std::make_shared<OpenJobs>();
  platform::shell::RepaintHandle repaint = app.repaint;
  app.os_open->jobs->reads.push_back(std::async(std::launch::async, [paths = std::move(paths), repaint] {
    auto file = read_first_pdf(paths);
    if (repaint) repaint.request_repaint();
    return file;
  }));
}

// Opens what the workers have read, oldest first, as the frame would have opened it at once.
void take_finished_reads(app::PdfViewerApp& app, platform::shell::Frame& f) {
  if (!app.os_open->jobs) return;
  auto& reads = app.os_open->jobs->reads;
  while (!reads.empty() && reads.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    std::optional<canvas::OpenedFile> file = reads.front().get();
    reads.erase(reads.begin());
    if (!file) continue;
    f.request_repaint();
    if (std::holds_alternative<app::mode::Room>(app.mode)) {
      app.os_open->pending_os_open = file->path.string();  // waits for the user's confirmation
      continue;
    }
    // Opened as every other file is, its marks read from beside it, without reading it again.
    const std::string path = file->path.string();
    if (auto opened = app::documents::open_read(app, std::move(*file)); !opened)
      base::diag_err("os_open", why_not_opened(path, opened.error()));
  }
}

}  // namespace

void take_handed_over(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services) {
  take_finished_reads(app, f);
  // The title was settled before the document changed: ask for one more frame so that it
  // follows at once, even when nothing else would wake the window.
  const std::vector<std::string> handed_over = services.open_queue->drain();
  if (!handed_over.empty()) f.request_repaint();
  // The library is opened before its files are routed: a library archive or a forScore package
  // handed over at the start goes to its import, not to the board, even on the first frame.
  if (!handed_over.empty() && app.library) app::library_calls::manager(app);
  for (const auto& path : handed_over) {
    if (route_library_file(*app.os_open, path)) continue;
    if (std::holds_alternative<app::mode::Room>(app.mode)) {
      app.os_open->pending_os_open = path;  // waits for the user's confirmation
    } else if (large(path)) {
      read_on_worker(app, {path});
    } else {
      if (auto opened = app.open_file_path(path); !opened)
        base::diag_err("os_open", why_not_opened(path, opened.error()));
      if (std::holds_alternative<app::mode::LocalDocument>(app.mode)) app.clear_annotation_undo();
    }
  }
}

void take_dropped(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  take_finished_reads(app, f);
  app.take_dropped_files(f);
}

bool route_library_file(const OsOpenState& state, const std::string& path) {
  return state.library_import && state.library_import(path);
}

}  // namespace client::os_open

namespace client::app {

void PdfViewerApp::take_dropped_files(platform::shell::Frame& f) {
  const auto& drop = f.dropped_files();
  for (std::size_t i = 0; i < drop.size(); ++i) {
    const auto& dropped = drop[i];
    if (!dropped.path) continue;
    if (!os_open::is_regular_file(dropped.path->string())) {
      base::diag_err("os_open", dropped.path->string() + " was dropped, but it is not a file that can be opened.");
      continue;
    }
    if (os_open::route_library_file(*os_open, dropped.path->string())) {
      f.request_repaint();
      continue;
    }
    // Over a room the user is asked first whether to leave it; the last file dropped is the one.
    if (std::holds_alternative<mode::Room>(mode)) {
      os_open->pending_os_open = dropped.path->string();
      f.request_repaint();
      continue;
    }
    if (os_open::large(dropped.path->string())) {
      // Read on a worker, with the rest of the drop after it: the first PDF of them opens.
      std::vector<std::string> rest;
      for (std::size_t k = i; k < drop.size(); ++k)
        if (drop[k].path && os_open::is_regular_file(drop[k].path->string()) &&
            document_actions::file_kind(*drop[k].path) == document_actions::FileKind::Pdf)
          rest.push_back(drop[k].path->string());
      os_open::read_on_worker(*this, std::move(rest));
      break;
    }
    if (auto opened = open_file_path(*dropped.path); !opened)
      base::diag_err("os_open", os_open::why_not_opened(dropped.path->string(), opened.error()));
    f.request_repaint();  // the title was settled before the drop was taken
    if (std::holds_alternative<mode::LocalDocument>(mode)) {
      clear_annotation_undo();
      break;
    }  // the rest of this frame's drop is ignored
  }
}

}  // namespace client::app
