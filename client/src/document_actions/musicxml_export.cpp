/*
 * Translates between the dialog's request and view and those of the export session, opens the
 * dialog over a finished reading, and saves what the user chose. The dialog edits its own request;
 * each view shown for it comes from converting that request and asking the session. Saving takes
 * the dialog out of its slot, builds every file in memory, asks for a target and only then writes.
 * Only a cancelled save puts the dialog back.
 */
#include "client/src/document_actions/musicxml_export.hpp"

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/save.hpp"

namespace client::document_actions {

namespace {

namespace dlg = ui::musicxml_export_dialog;

// The dialog's own model and the export session's request name the same choices apart.
dlg::ExportFormat to_dialog(mx::ExportFormat f) {
  // No default label, so a compiler that warns about unhandled enumerators can point at a format
  // added later; until it is handled, such a value falls through to Mxl.
  switch (f) {
    case mx::ExportFormat::MusicXml: return dlg::ExportFormat::MusicXml;
    case mx::ExportFormat::Midi: return dlg::ExportFormat::Midi;
    case mx::ExportFormat::Mxl: break;
  }
  return dlg::ExportFormat::Mxl;
}
mx::ExportFormat to_reader(dlg::ExportFormat f) {
  switch (f) {
    case dlg::ExportFormat::MusicXml: return mx::ExportFormat::MusicXml;
    case dlg::ExportFormat::Midi: return mx::ExportFormat::Midi;
    case dlg::ExportFormat::Mxl: break;
  }
  return mx::ExportFormat::Mxl;
}

dlg::DialogRequest to_dialog(const mx::DialogRequest& r) {
  dlg::DialogRequest out;
  out.format = to_dialog(r.format);
  out.split_movements = r.split_movements;
  // The dialog holds the source as a number: 1 is the raw engine reading, 0 the one with manual
  // edits. The way back reads any number but 1 as the edited one.
  out.source = r.source_layer == mx::ExportSourceLayer::RawEngine ? 1 : 0;
  out.pages = r.pages_text;
  out.precision_percent = r.precision_percent;
  // The enumerator's own number crosses here, while the way back spells out 2 as FeelLucky, 1 as
  // FlagAndAnnotate and the rest as StrictReject. Renumbering mx::ExportMode would break the round
  // trip unless both ends change together.
  out.mode = static_cast<std::uint8_t>(r.mode);
  if (r.movement) out.movement_index = static_cast<std::uint32_t>(*r.movement);
  out.movement_name = r.movement_name;
  out.tempo_bpm = r.tempo_bpm;
  return out;
}

mx::DialogRequest to_reader(const dlg::DialogRequest& r) {
  mx::DialogRequest out;
  out.format = to_reader(r.format);
  out.split_movements = r.split_movements;
  out.source_layer = r.source == 1 ? mx::ExportSourceLayer::RawEngine : mx::ExportSourceLayer::WithManualEdits;
  out.pages_text = r.pages;
  out.precision_percent = r.precision_percent;
  out.mode = r.mode == 2   ? mx::ExportMode::FeelLucky
             : r.mode == 1 ? mx::ExportMode::FlagAndAnnotate
                           : mx::ExportMode::StrictReject;
  // An absent movement stays absent; index 0 is a real movement, which is why the optional is
  // tested and not the number.
  if (r.movement_index) out.movement = *r.movement_index;
  out.movement_name = r.movement_name;
  out.tempo_bpm = r.tempo_bpm;
  return out;
}

std::vector<dlg::LeftOutBar> to_dialog(const std::vector<mx::LeftOutBar>& rows) {
  std::vector<dlg::LeftOutBar> out;
  for (const auto& r : rows)
    out.push_back({static_cast<std::uint32_t>(r.number), static_cast<std::uint32_t>(r.page), r.text, mx::left_out_row(r)});
  return out;
}

dlg::DialogView to_dialog(const mx::DialogView& v) {
  dlg::DialogView out;
  out.scanned = v.scanned;
  out.can_export = v.can_export;
  out.offers_split = v.can_split_movements;
  out.precision_applies = v.precision_applies;
  out.movement_names = v.movements;
  // The button is never left blank: without a label from the session it reads "Export".
  out.button_label = v.export_label.empty() ? std::string("Export") : v.export_label;
  out.summary = v.summary;
  out.page_error = v.pages_error;
  out.warning = v.warning;
  out.left_out = to_dialog(v.left_out);
  out.flagged = to_dialog(v.flagged);
  out.bars_written = static_cast<std::uint32_t>(v.qualifying);
  out.bars_total = static_cast<std::uint32_t>(v.bars);
  return out;
}

}  // namespace

dlg::DialogView MusicXmlDialog::view_of(const dlg::DialogRequest& request) const {
  if (!session) return dlg::DialogView{};
  return to_dialog(session->view(to_reader(request)));
}

mx::DialogRequest MusicXmlDialog::session_request() const { return to_reader(state.request); }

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
  mx::DialogRequest request;
  // Only the remembered format is carried over; every other choice starts from the session
  // request's defaults each time the dialog opens.
  request.format = stored_format;
  d.state.request = to_dialog(request);
  d.session = reading->assembly ? std::make_shared<mx::ExportSession>(reading->pages, reading->fingerprint,
                                                                      reading->edits, *reading->assembly)
                                : std::make_shared<mx::ExportSession>(reading->pages, reading->fingerprint,
                                                                      reading->edits);
  // The session must be in place by now, since view_of gives an empty default view without one.
  d.state.view = d.view_of(d.state.request);
  if (s.current_pdf_path) {
    const std::string name = s.current_pdf_path->filename().string();
    // A name that is not valid UTF-8 would come back changed by the lossy conversion; pdf_name
    // then stays empty.
    if (base::utf8_lossy(name) == name) d.pdf_name = name;
  }
  dialog = std::move(d);
}

MusicXmlSave save_musicxml_export(DocumentSession& s, DocumentWorld& world, std::optional<MusicXmlDialog>& dialog,
                                  mx::ExportFormat& stored_format) {
  if (!dialog) return MusicXmlSave::Failed;
  // The dialog leaves its slot at once, so each failure below also closes it. The session must be
  // set, as request_export_musicxml leaves it.
  MusicXmlDialog d = std::move(*dialog);
  dialog.reset();
  const mx::DialogRequest request = d.session_request();
  const mx::DialogView view = d.session->view(request);
  std::vector<mx::DialogRequest> requests;
  // Splitting only where the view reports several movements, in every format: each movement's
  // file is named for it, so none is written over another.
  if (request.split_movements && view.can_split_movements) {
    for (std::size_t i = 0; i < view.movements.size(); ++i) {
      // Each request is a copy of the user's with a zero-based movement index and that movement's
      // name: two movements give requests 0 and 1, and the name feeds the file name.
      auto r = request;
      r.movement = i;
      r.movement_name = view.movements[i];
      requests.push_back(std::move(r));
    }
  } else {
    requests.push_back(request);
  }
  // Every file is produced before anything is asked or written, so an export error in the third
  // movement leaves no first two on disk.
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
    // A sandboxed session takes a target set beforehand and shows no save dialog. With neither
    // that nor a dialog to ask, the target stays empty and the save counts as cancelled.
    target = take_preset_save(world);
  } else if (world.dialogs) {
    auto [filter, ext] = format_filter(request.format);
    target = world.dialogs->save_file("", filter, {ext}, files.front().first);
  }
  if (!target) {
    dialog = std::move(d);
    return MusicXmlSave::Cancelled;
  }
  const fs::path folder = target->parent_path();
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The first file goes exactly where the user chose, even under a new name; the others keep
    // their generated names in that same folder.
    std::optional<fs::path> path = i == 0 ? std::optional<fs::path>(*target) : export_target(folder, files[i].first);
    if (!path) {
      toast(s, fmt::format("Could not save {}: the file name is empty", files[i].first));
      return MusicXmlSave::Failed;
    }
    const auto& bytes = files[i].second;
    auto wrote = write_out(world, *path,
                           std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // Stops at the first failed write. Files already written in this loop stay on disk, and the
    // format is not remembered.
    if (!wrote) {
      toast(s, fmt::format("Could not save {}: {}", base::utf8_lossy(path->string()), wrote.error()));
      return MusicXmlSave::Failed;
    }
  }
  // Reached only once all files are written.
  stored_format = request.format;
  if (files.size() == 1)
    toast(s, fmt::format("Saved {} ({} of {} bars)", base::utf8_lossy(target->string()), view.qualifying, view.bars));
  else
    toast(s, fmt::format("Saved {} movements in {}", files.size(), base::utf8_lossy(folder.string())));
  return MusicXmlSave::Saved;
}

}  // namespace client::document_actions
