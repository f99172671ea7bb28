#include "client/src/document_actions/save.hpp"

#include "client/src/document_actions/save_steps.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <tuple>
#include <utility>
#include <thread>

#include "base/src/fields.hpp"
#include "base/src/json.hpp"
#include "base/src/utf8.hpp"
#include "client/src/export/annotated_export.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace client::document_actions {

namespace {

// A path as a diagnostic line shows it: quoted, with quotes, backslashes and control characters
// escaped, so that the line reads back as the one path.
std::string quoted(const fs::path& p) { return base::json::debug_string(base::utf8_lossy(p.string())); }

std::string proposed_sidecar_name(const DocumentSession& s) {
  if (!s.current_pdf_path) return "document.zorv";
  std::string stem = s.current_pdf_path->stem().string();
  if (stem.empty() || base::utf8_lossy(stem) != stem) return "document.zorv";
  return stem + ".zorv";
}

template <class T>
void drop_held(T& mine, const T& theirs) {
  if constexpr (requires { typename T::mapped_type; }) {
    std::erase_if(mine, [&](const auto& entry) {
      const auto it = theirs.find(entry.first);
      return it != theirs.end() && it->second == entry.second;
    });
  } else if constexpr (requires { typename T::key_type; }) {
    std::erase_if(mine, [&](const auto& key) { return theirs.contains(key); });
  } else if (mine == theirs) {
    mine = T{};
  }
}

// The records the document does not already hold as they are. Writing again a record the document
// holds unchanged is still a change of the document: one more undo step that takes nothing back
// (the first Ctrl+Z after a save would seem to do nothing), and every mark sent to a room again.
sidecar::SidecarState not_held(const sidecar::SidecarState& records, const sidecar::SidecarState& held) {
  sidecar::SidecarState out = records;
  auto mine = base::field_tie(out);
  const auto theirs = base::field_tie(held);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (drop_held(std::get<I>(mine), std::get<I>(theirs)), ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(mine)>>{});
  return out;
}

}  // namespace

namespace save_steps {

void say(const std::function<void(const std::string&)>& line, const std::string& text) {
  if (line) line(text);
}

std::optional<fs::path> ask_save(DocumentSession& s, DocumentWorld& world, const std::string& filter,
                                 const std::string& ext, const std::string& proposed) {
  // A run without a window opens no dialog, and these saves and exports then do nothing (the
  // queued path is for opening and for the score exports alone).
  if (s.sandboxed || !world.dialogs) return std::nullopt;
  return world.dialogs->save_file("", filter, {ext}, proposed);
}

void export_annotations_into(sidecar::SidecarState& out, const DocumentSession& s, bool include_masking_tape) {
  out = export_annotations(s, include_masking_tape);
}

}  // namespace save_steps

using namespace save_steps;

bool save_annotations_action(DocumentSession& s, DocumentWorld& world, bool ask) {
  // Back on the dashboard the path of the score closed last is still the current one, but its
  // marks went with it: a save in place would write an empty file over the ones it saved.
  if (!ask && s.mode == Mode::Dashboard && !s.pdf_bytes && s.current_pdf_path && !s.current_pdf_path->empty())
    return false;
  // The marks as records go into the document first, so that the document holds every mark the
  // file is about to hold (a room sees them as one update). What it holds as it is stays untouched.
  not_held(*s.sidecar, sidecar::from_doc(*s.doc)).sync_to_doc(*s.doc);
  if (!s.sidecar->embedded_pdf && s.pdf_bytes) s.sidecar->embedded_pdf = *s.pdf_bytes;
  if (s.current_pdf_path && !s.current_pdf_path->empty())
    s.sidecar->pdf_path = base::utf8_lossy(s.current_pdf_path->string());
  std::optional<fs::path> target;
  const bool choose = ask || !s.current_pdf_path || s.current_pdf_path->empty();
  if (!choose) {
    target = sidecar::sidecar_path(*s.current_pdf_path);
  } else {
    target = ask_save(s, world, "Brimwold Annotations", "zorv", proposed_sidecar_name(s));
    if (!target) return false;
  }
  const auto bytes = sidecar::encode_sidecar(*s.sidecar);
  if (auto wrote = write_out(world, *target, bytes); !wrote) {
    // The failure is the error output's line alone: the save says nothing on screen.
    say(world.err_line, fmt::format("Failed to save .zorv file: {}", wrote.error()));
    return false;
  }
  say(world.out_line, fmt::format("Successfully saved annotations to: {}", quoted(*target)));
  toast(s, "Saved annotations (.zorv)");
  if (world.library_annotations_saved) world.library_annotations_saved(*target);
  if (choose) s.current_pdf_path = fs::path(*target).replace_extension(".pdf");
  return true;
}

void close_to_dashboard(DocumentSession& s, DocumentWorld& world) {
  s.saved_digest.reset();
  s.room_code.clear();
  s.is_host = false;
  s.mode = Mode::Dashboard;
  s.read_only = false;
  s.pdf_bytes.reset();
  if (world.drop_pages) world.drop_pages();
  s.fresh_document();
  *s.sidecar = sidecar::SidecarState{};
}

bool request_export_pdf(DocumentSession& s, ExportState& e) {
  e.include_masking_tape = false;
  const auto annotations = sidecar::from_doc(*s.doc);
  ExportDialog d;
  d.audio_notes = annotations.audios.size();
  d.masking_tapes = annotations.masks.size();
  if (d.audio_notes == 0 && d.masking_tapes == 0) {
    e.dialog.reset();
    return true;
  }
  d.offer_audio = d.audio_notes > 0;
  d.qr_codes = d.offer_audio;
  d.masking_tape = false;
  e.dialog = d;
  return false;
}

sidecar::SidecarState export_annotations(const DocumentSession& s, bool include_masking_tape) {
  auto annotations = sidecar::from_doc(*s.doc);
  if (!include_masking_tape) annotations.masks.clear();
  return annotations;
}

base::Result<void> write_annotated_pdf(const DocumentWorld& world, std::span<const std::uint8_t> pdf,
                                       const sidecar::SidecarState& annotations, const fs::path& target,
                                       const std::vector<shared::qr_export::QrPin>& pins, float zoom) {
  // The exporter writes a file of its own; it goes to a private temporary and reaches the target
  // through the one atomic replacement every file of these commands takes.
  std::string scratch = (fs::temp_directory_path() / "tessaline-export-XXXXXX").string();
  int fd = ::mkstemp(scratch.data());
  if (fd < 0) return base::err("Could not make a temporary file for the export.");
  ::close(fd);
  auto made =
      export_::export_pdf_with_audio_qr(pdf, annotations, scratch, pins, export_::default_qr_options(), zoom);
  Bytes bytes;
  if (made) {
    std::ifstream in(scratch, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  fs::remove(scratch, ec);
  if (!made) return made;
  if (bytes.empty()) return base::err("The exported PDF could not be read back.");
  return write_out(world, target, bytes);
}

base::Result<void> export_snapshot(const DocumentSession& s, const fs::path& file) {
  if (!s.pdf_bytes) return base::err("There is no score to export.");
  return export_::export_pdf_with_audio_qr(*s.pdf_bytes, export_annotations(s, true), file, {},
                                              export_::default_qr_options(), s.zoom);
}

bool export_pdf_action(DocumentSession& s, DocumentWorld& world, const ExportState& e) {
  if (s.sandboxed) return false;
  auto target = ask_save(s, world, "PDF", "pdf", std::string());
  if (!target || !s.pdf_bytes) return false;
  const auto annotations = export_annotations(s, e.include_masking_tape);
  auto wrote = write_annotated_pdf(world, *s.pdf_bytes, annotations, *target, {}, s.zoom);
  if (!wrote) {
    if (world.crash_report) world.crash_report(fmt::format("Export PDF Error: {}", wrote.error()));
    say(world.err_line, fmt::format("Failed to export PDF: {}", wrote.error()));
    return false;
  }
  // The written file is what the user waits for; a plain export says nothing on screen, written
  // or not (a failure goes to the crash report and the error output).
  say(world.out_line, fmt::format("Export PDF successful to: {}", quoted(*target)));
  return true;
}

std::optional<fs::path> export_target(const fs::path& folder, std::string_view name) {
  std::string clean;
  for (char c : name) clean.push_back(c == '/' || c == '\\' || c == '\0' ? '_' : c);
  while (!clean.empty() && (clean.front() == '.' || clean.front() == ' ')) clean.erase(clean.begin());
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  if (clean.empty()) return std::nullopt;
  fs::path component(clean);
  if (component.has_parent_path() || component == "." || component == "..") return std::nullopt;
  return folder / component;
}

// The pending export's state is made and freed here, where its records are known.
PendingAudioQrExport::PendingAudioQrExport() : annotations(std::make_unique<sidecar::SidecarState>()) {}
PendingAudioQrExport::PendingAudioQrExport(PendingAudioQrExport&&) noexcept = default;
PendingAudioQrExport& PendingAudioQrExport::operator=(PendingAudioQrExport&&) noexcept = default;
PendingAudioQrExport::~PendingAudioQrExport() = default;

}  // namespace client::document_actions
