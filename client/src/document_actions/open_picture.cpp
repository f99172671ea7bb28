// Opening a picture: its conversion into a one-page PDF on a worker, then the open of that PDF.
#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>

#include "base/src/atomic_file.hpp"
#include "base/src/utf8.hpp"
#include "client/src/document_actions/open.hpp"
#include "client/src/document_actions/open_steps.hpp"
#include "client/src/pdf/image_to_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"

namespace client::document_actions {

using namespace open_steps;


PictureResult convert_picture(const fs::path& picture) {
  std::ifstream in(picture, std::ios::binary);
  if (!in)
    return fmt::format("Could not read that picture: {}", std::error_code(errno, std::generic_category()).message());
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto converted = pdf::image_to_pdf(bytes);
  if (auto* error = std::get_if<pdf::ImageToPdfError>(&converted)) return error->text();
  auto& pdf = std::get<Bytes>(converted);
  // An existing PDF of that name is someone's file: the converted one takes a free name.
  fs::path target = fs::path(picture).replace_extension(".pdf");
  const std::string stem = picture.stem().string();
  for (int n = 2; fs::exists(target); ++n) target = picture.parent_path() / fmt::format("{} ({}).pdf", stem, n);
  if (auto wrote = base::write_file_atomic(target, pdf); !wrote)
    return fmt::format("Could not save the converted PDF: {}", wrote.error());
  return std::make_pair(target, std::move(pdf));
}

void start_picture_open(PictureOpen& job, const fs::path& picture) {
  auto [tx, rx] = base::channel<PictureResult>();
  job.converting = true;
  job.channel = std::move(rx);
  if (!job.workers) job.workers = std::make_unique<base::Workers>();
  job.workers->spawn([tx = std::move(tx), picture]() mutable { (void)tx.send(convert_picture(picture)); });
}

void finish_picture_open(DocumentSession& s, DocumentWorld& world, PictureResult result) {
  if (auto* error = std::get_if<std::string>(&result)) {
    if (world.crash_report) world.crash_report(fmt::format("Image Conversion Error: {}", *error));
    toast(s, *error);
    return;
  }
  auto& [pdf_path, bytes] = std::get<0>(result);
  if (world.autosave) world.autosave();
  const std::string display = base::utf8_lossy(pdf_path.string());
  s.zoom = open_zoom(world, display);
  switch_pdf(s, pdf_path);
  start_load(s, bytes);
  if (world.history_track) world.history_track(display, s.zoom);
  if (auto decoded = read_sidecar(sidecar::sidecar_path(pdf_path))) {
    *s.sidecar = std::move(*decoded);
    sidecar::sync_to_doc(*s.sidecar, *s.doc);
  }
  leave_any_room(s, world);
  toast(s, "Converted image to PDF successfully!");
}

}  // namespace client::document_actions
