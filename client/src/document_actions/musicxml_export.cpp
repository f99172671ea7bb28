#include "client/src/document_actions/musicxml_export.hpp"

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/save.hpp"

namespace client::document_actions {

std::pair<std::string, std::string> format_filter(mx::ExportFormat format) {
  switch (format) {
    case mx::ExportFormat::Midi: return {"MIDI", "mid"};
    case mx::ExportFormat::Mxl: return {"Compressed MusicXML", "mxl"};
    case mx::ExportFormat::MusicXml: break;
  }
  return {"MusicXML", "musicxml"};
}

void request_export_musicxml(DocumentSession& s, std::optional<MusicXmlDialog>& dialog,
                             const std::optional<ScoreReading>& reading, mx::ExportFormat stored_format) {
  if (!s.pdf_bytes) return;
  if (!reading || !reading->pages || !reading->fingerprint) {
    toast(s, "The score is still being read.");
    return;
  }
  MusicXmlDialog d;
  d.request.format = stored_format;
  d.session = reading->assembly ? std::make_shared<mx::ExportSession>(reading->pages, reading->fingerprint,
                                                                      reading->edits, *reading->assembly)
                                : std::make_shared<mx::ExportSession>(reading->pages, reading->fingerprint,
                                                                      reading->edits);
  d.view = d.session->view(d.request);
  if (s.current_pdf_path) {
    const std::string name = s.current_pdf_path->filename().string();
    if (base::utf8_lossy(name) == name) d.pdf_name = name;
  }
  dialog = std::move(d);
}

MusicXmlSave save_musicxml_export(DocumentSession& s, DocumentWorld& world, std::optional<MusicXmlDialog>& dialog,
                                  mx::ExportFormat& stored_format) {
  if (!dialog) return MusicXmlSave::Failed;
  MusicXmlDialog d = std::move(*dialog);
  dialog.reset();
  const mx::DialogView view = d.session->view(d.request);
  std::vector<mx::DialogRequest> requests;
  // Splitting only where the view reports several movements, in every format: each movement's
  // file is named for it, so none is written over another.
  if (d.request.split_movements && view.can_split_movements) {
    for (std::size_t i = 0; i < view.movements.size(); ++i) {
      auto r = d.request;
      r.movement = i;
      r.movement_name = view.movements[i];
      requests.push_back(std::move(r));
    }
  } else {
    requests.push_back(d.request);
  }
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& r : requests) {
    auto out = d.session->export_file(r, d.pdf_name);
    if (auto* error = std::get_if<mx::ExportError>(&out)) {
      toast(s, fmt::format("Nothing exported: {}", error->text()));
      return MusicXmlSave::Failed;
    }
    files.emplace_back(mx::file_name(r, d.pdf_name), std::move(std::get<std::string>(out)));
  }
  std::optional<fs::path> target;
  if (s.sandboxed) {
    target = take_queued_save(world);
  } else if (world.dialogs) {
    auto [filter, ext] = format_filter(d.request.format);
    target = world.dialogs->save_file("", filter, {ext}, files.front().first);
  }
  if (!target) {
    dialog = std::move(d);
    return MusicXmlSave::Cancelled;
  }
  const fs::path folder = target->parent_path();
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::optional<fs::path> path = i == 0 ? std::optional<fs::path>(*target) : export_target(folder, files[i].first);
    if (!path) {
      toast(s, fmt::format("Could not save {}: the file name is empty", files[i].first));
      return MusicXmlSave::Failed;
    }
    const auto& bytes = files[i].second;
    auto wrote = write_out(world, *path,
                           std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!wrote) {
      toast(s, fmt::format("Could not save {}: {}", base::utf8_lossy(path->string()), wrote.error()));
      return MusicXmlSave::Failed;
    }
  }
  stored_format = d.request.format;
  if (files.size() == 1)
    toast(s, fmt::format("Saved {} ({} of {} bars)", base::utf8_lossy(target->string()), view.qualifying, view.bars));
  else
    toast(s, fmt::format("Saved {} movements in {}", files.size(), base::utf8_lossy(folder.string())));
  return MusicXmlSave::Saved;
}

}  // namespace client::document_actions
