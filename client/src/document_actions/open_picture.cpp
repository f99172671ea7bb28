// Opening a picture: its conversion into a one-page PDF on a worker, then the open of that PDF.
#include <fmt/format.h>

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>

#include "base/src/atomic_file.hpp"
#include "base/src/utf8.hpp"
#include "client/src/document_actions/open.hpp"
#include "client/src/document_actions/open_steps.hpp"
#include "shared/src/image_to_pdf/image_to_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"

namespace client::document_actions {

using namespace open_steps;


namespace {

// The longest file name the picture's folder takes, in bytes.
std::size_t name_limit(const fs::path& folder) {
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// The first `bytes` bytes of a name, cut back to the start of a character.
std::string cut(const std::string& name, std::size_t bytes) {
  if (name.size() <= bytes) return name;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace

base::Result<fs::path> free_pdf_name(const fs::path& picture) {
  // An existing PDF of that name is someone's file: the converted one takes a free name, its
  // stem shortened when the name with its ending would be longer than the folder allows.
  const fs::path folder = picture.parent_path();
  const std::size_t limit = name_limit(folder);
  const std::string stem = picture.stem().string();
  for (int n = 1; n < 10000; ++n) {
    const std::string ending = n == 1 ? std::string(".pdf") : fmt::format(" ({}).pdf", n);
    if (ending.size() >= limit) break;
    const fs::path candidate = folder / (cut(stem, limit - ending.size()) + ending);
    std::error_code ec;
    const bool taken = fs::exists(fs::symlink_status(candidate, ec));
    if (ec && ec != std::errc::no_such_file_or_directory) return base::err(ec.message());
    if (!taken) return candidate;
  }
  return base::err("no free name for it beside the picture");
}

PictureResult convert_picture(const fs::path& picture) {
  std::ifstream in(picture, std::ios::binary);
  if (!in)
    return fmt::format("Could not read that picture: {}", std::error_code(errno, std::generic_category()).message());
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto converted = shared::image_to_pdf::image_to_pdf(bytes);
  if (auto* error = std::get_if<shared::image_to_pdf::ImageToPdfError>(&converted)) return error->text();
  auto& pdf = std::get<Bytes>(converted);
  auto target = free_pdf_name(picture);
  if (!target) return fmt::format("Could not save the converted PDF: {}", target.error());
  if (auto wrote = base::write_file_atomic(*target, pdf); !wrote)
    return fmt::format("Could not save the converted PDF: {}", wrote.error());
  return std::make_pair(*target, std::move(pdf));
}

void start_picture_open(PictureOpen& job, const fs::path& picture) {
  auto [tx, rx] = base::channel<PictureResult>();
  job.converting = true;
  job.channel = std::move(rx);
  if (!job.workers) job.workers = std::make_unique<base::Workers>();
  job.workers->spawn([tx = std::move(tx), picture]() mutable {
    // Nothing the conversion meets may end the program and the marks of the open window with it: a
    // conversion that throws ends this worker without an answer, and the closed channel is reported
    // as a worker that died.
    try {
      (void)tx.send(convert_picture(picture));
    } catch (...) {
    }
  });
}

void finish_picture_open(DocumentSession& s, DocumentWorld& world, PictureResult result) {
  if (auto* error = std::get_if<std::string>(&result)) {
    if (world.crash_report) world.crash_report(fmt::format("Image Conversion Error: {}", *error));
    toast(s, *error);
    return;
  }
  auto& [pdf_path, bytes] = std::get<0>(result);
  const std::string display = base::utf8_lossy(pdf_path.string());
  s.zoom = open_zoom(world, display);
  switch_pdf(s, pdf_path);
  load_opened_pdf(s, world, bytes);
  if (world.history_track) world.history_track(display, s.zoom);
  // Marks beside the new PDF that cannot be read say so in place of the success.
  toast(s, "Converted image to PDF successfully!");
  if (auto decoded = read_sidecar(s, sidecar::sidecar_path(pdf_path))) {
    *s.sidecar = std::move(*decoded);
    s.sidecar->sync_to_doc(*s.doc);
  }
  leave_any_room(s);
}

}  // namespace client::document_actions
