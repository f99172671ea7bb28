#include "client/src/document_actions/open.hpp"

#include "client/src/document_actions/open_steps.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/src/atomic_file.hpp"
#include "base/src/file_bytes.hpp"
#include "base/src/utf8.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/pdf/loader.hpp"
#include "shared/src/image_to_pdf/image_to_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "platform/src/crdt/annotation_undo.hpp"

namespace client::document_actions {

namespace {

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The extension as lower-cased text; empty when absent or not valid text.
std::string extension_of(const fs::path& p) {
  std::string ext = p.extension().string();
  if (ext.empty()) return {};
  if (base::utf8_lossy(ext) != ext) return {};
  return lower(ext.substr(1));
}

// The file stem as lower-cased text; none when it is not valid text.
std::optional<std::string> lower_stem(const fs::path& p) {
  std::string stem = p.stem().string();
  if (base::utf8_lossy(stem) != stem) return std::nullopt;
  return lower(stem);
}

bool stems_relate(const std::string& a, const std::string& b) {
  return a == b || a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

std::optional<Bytes> read_all(const fs::path& p) { return base::read_file_bytes(p); }

// The PDF's bytes as the open takes them: those already known, or the file's, read once something
// needs them (the page loader draws the first page from the file itself).
std::optional<base::SharedBytes> pdf_bytes_of(const fs::path& p, std::optional<Bytes> known) {
  if (known) return base::SharedBytes(std::move(*known));
  auto file = base::LateFileBytes::open(p);
  if (!file) return std::nullopt;
  return base::SharedBytes::of_file(std::move(file));
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (a.lexically_normal() == b.lexically_normal()) return true;
  return fs::equivalent(a, b, ec) && !ec;
}

// A linked file is taken only when it exists and reads like a PDF.
bool pdf_file(const fs::path& p) {
  if (!is_file(p)) return false;
  std::ifstream in(p, std::ios::binary);
  char head[5] = {};
  in.read(head, 5);
  if (in.gcount() != 5) return false;
  return sidecar::looks_like_pdf(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(head), 5));
}

std::string file_name_or(const fs::path& p, std::string_view fallback) {
  std::string name = p.filename().string();
  if (name.empty() || base::utf8_lossy(name) != name) return std::string(fallback);
  return name;
}

const RememberedFile* remembered(const DocumentWorld& world, const std::string& id) {
  for (const auto& item : world.history)
    if (item.id == id && !item.remote_room) return &item;
  return nullptr;
}

}  // namespace

namespace open_steps {

void leave_any_room(DocumentSession& s) {
  s.room_code.clear();
  s.is_host = false;
  s.mode = Mode::LocalDocument;
  s.read_only = false;
}

void load_pdf(DocumentSession& s, base::SharedBytes bytes) {
  s.blank_color.reset();
  s.pdf_bytes = std::move(bytes);
  ++s.loads_started;
}

void load_opened_pdf(DocumentSession& s, const DocumentWorld& world, base::SharedBytes bytes) {
  if (world.load_pdf)
    world.load_pdf(std::move(bytes));
  else
    load_pdf(s, std::move(bytes));
}

void switch_pdf(DocumentSession& s, const fs::path& pdf) {
  // Only the PDF still open keeps its document and its undo: a score closed before keeps its path
  // as the current one but not its marks, and the marks read for it again are no change undo may
  // take away (after which the autosave would write the file without them).
  s.undo_kept = s.pdf_bytes && s.current_pdf_path && *s.current_pdf_path == pdf;
  if (!s.undo_kept) {
    s.fresh_document();
    *s.sidecar = sidecar::SidecarState{};
  }
  s.current_pdf_path = pdf;
}

std::optional<sidecar::SidecarState> read_sidecar(DocumentSession& s, const fs::path& p,
                                                  sidecar::EmbeddedPdf embedded) {
  auto opened = sidecar::open_sidecar(p, embedded);
  if (opened.problem) toast(s, std::move(*opened.problem));
  return std::move(opened.state);
}

}  // namespace open_steps

using namespace open_steps;

FileKind file_kind(const fs::path& path) {
  const std::string ext = extension_of(path);
  if (ext.empty()) return FileKind::Pdf;
  if (shared::image_to_pdf::is_supported_image(ext)) return FileKind::Picture;
  if (ext == "zorv") return FileKind::Sidecar;
  return FileKind::Pdf;
}

std::string not_found_toast(const fs::path& sidecar_file) {
  return fmt::format("Could not open {}: PDF sheet music not found. Please locate the PDF file.",
                     file_name_or(sidecar_file, "document.zorv"));
}

FoundPdf find_pdf_for_sidecar(const DocumentSession& s, const DocumentWorld& world, const fs::path& sidecar_file) {
  FoundPdf found;
  auto bytes = read_all(sidecar_file);
  if (bytes) {
    auto decoded = sidecar::decode_sidecar(*bytes);
    if (decoded) found.decoded = std::move(*decoded);
  }
  const fs::path beside = fs::path(sidecar_file).replace_extension(".pdf");
  if (found.decoded && found.decoded->embedded_pdf) {
    found.pdf_path = beside;
    found.bytes = *found.decoded->embedded_pdf;
    found.how = "embedded";
    return found;
  }
  if (found.decoded && found.decoded->pdf_path && !found.decoded->pdf_path->empty()) {
    const fs::path linked(*found.decoded->pdf_path);
    if (pdf_file(linked)) {
      found.pdf_path = linked;
      found.how = "linked";
      return found;
    }
    const fs::path moved = sidecar_file.parent_path() / linked.filename();
    if (!linked.filename().empty() && pdf_file(moved)) {
      found.pdf_path = moved;
      found.how = "linked-beside";
      return found;
    }
  }
  if (is_file(beside)) {
    found.pdf_path = beside;
    found.how = "beside";
    return found;
  }
  if (auto stem = lower_stem(sidecar_file)) {
    std::error_code ec;
    std::vector<fs::path> pdfs;
    fs::path folder = sidecar_file.parent_path().empty() ? fs::path(".") : sidecar_file.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (extension_of(it->path()) == "pdf") pdfs.push_back(it->path());
    for (const auto& p : pdfs) {
      auto other = lower_stem(p);
      if (other && stems_relate(*other, *stem)) {
        found.pdf_path = p;
        found.how = "folder";
        return found;
      }
    }
    if (pdfs.size() == 1) {
      found.pdf_path = pdfs.front();
      found.how = "folder";
      return found;
    }
  }
  if (s.pdf_bytes && s.current_pdf_path && !s.current_pdf_path->empty()) {
    found.pdf_path = *s.current_pdf_path;
    found.bytes = *s.pdf_bytes;
    found.how = "open";
    return found;
  }
  if (auto stem = lower_stem(sidecar_file)) {
    for (const auto& item : world.history) {
      if (item.remote_room) continue;
      auto other = lower_stem(fs::path(item.id));
      if (other && stems_relate(*other, *stem) && is_file(item.id)) {
        found.pdf_path = item.id;
        found.how = "history";
        return found;
      }
    }
  }
  if (!s.sandboxed && world.dialogs) {
    auto chosen = world.dialogs->open_file(
        fmt::format("Select PDF sheet music for {}", file_name_or(sidecar_file, "document.zorv")), "PDF Document",
        {"pdf", "PDF"});
    if (chosen) {
      found.pdf_path = *chosen;
      found.how = "asked";
      return found;
    }
  }
  found.pdf_path = beside;
  found.how = "missing";
  return found;
}

float open_zoom(const DocumentWorld& world, const std::string& display_name) {
  float zoom = world.screen_width / 612.0f;
  if (const auto* item = remembered(world, display_name); item && item->zoom_factor) zoom = *item->zoom_factor;
  if (!(zoom >= 0.25f)) zoom = 0.25f;
  return std::min(zoom, 5.0f);
}

bool pdf_found(const FoundPdf& found) { return found.bytes || base::LateFileBytes::open(found.pdf_path) != nullptr; }

OpenOutcome open_file_path(DocumentSession& s, DocumentWorld& world, const fs::path& path, std::optional<Bytes> read,
                           std::optional<FoundPdf> searched) {
  const FileKind kind = world.reopening ? FileKind::Pdf : file_kind(path);
  if (kind == FileKind::Picture) return OpenOutcome::Converting;
  fs::path pdf_path = path;
  fs::path sidecar_file = sidecar::sidecar_path(path);
  std::optional<Bytes> bytes;
  std::optional<sidecar::SidecarState> decoded;
  const bool checked = read && kind == FileKind::Pdf;
  if (checked) bytes = std::move(read);
  if (kind == FileKind::Sidecar) {
    sidecar_file = path;
    FoundPdf found = searched ? std::move(*searched) : find_pdf_for_sidecar(s, world, path);
    pdf_path = std::move(found.pdf_path);
    bytes = std::move(found.bytes);
    decoded = std::move(found.decoded);
  }
  std::optional<base::SharedBytes> pdf = pdf_bytes_of(pdf_path, std::move(bytes));
  if (!pdf) {
    toast(s, not_found_toast(sidecar_file));
    return OpenOutcome::NotFound;
  }
  // A file that does not open leaves everything as it was: no library card, no history entry, no
  // empty board reopened at the next start.
  // (the check's document is closed again at once: the page load opens its own)
  if (!checked)
    if (auto opens = pdf::check_opens_document(*pdf); !opens) {
      toast(s, opens.error());
      return OpenOutcome::Unreadable;
    }
  // Marks received for one of the user's PDFs join the PDF's own marks: its own sidecar stays the
  // one saved to, and nothing in it is replaced (the autosave writes the PDF's own sidecar, which
  // would otherwise lose the user's marks to the ones received). The open is quiet, as any other.
  if (kind == FileKind::Sidecar && decoded && !same_file(sidecar::sidecar_path(pdf_path), path)) {
    sidecar_file = sidecar::sidecar_path(pdf_path);
    std::optional<sidecar::SidecarState> own;
    // The marks of the PDF still open are its document's; those of one closed are in its file.
    if (s.pdf_bytes && s.current_pdf_path && same_file(*s.current_pdf_path, pdf_path) && s.doc)
      own = sidecar::from_doc(*s.doc);
    else
      own = read_sidecar(s, sidecar_file);
    if (own) decoded = sidecar::with_marks_of(std::move(*own), *decoded);
  }
  const std::string display = base::utf8_lossy(pdf_path.string());
  // The score reopened at start has taken its item's zoom as stored, before it came here.
  if (!world.reopening) s.zoom = open_zoom(world, display);
  switch_pdf(s, pdf_path);
  load_opened_pdf(s, world, std::move(*pdf));
  // The library hears of the PDF before the history records it.
  if (world.library_note_opened && !world.reopening) world.library_note_opened(pdf_path);
  if (world.history_track) world.history_track(display, s.zoom);
  // The PDF a sidecar beside it carries is the one just read: it is left unread (on a scanned
  // score, tens of megabytes before the first page shows).
  if (!decoded) decoded = read_sidecar(s, sidecar_file, sidecar::EmbeddedPdf::LeftUnread);
  if (decoded) {
    if (!decoded->embedded_pdf && !world.reopening) {
      // An older sidecar, or one that only links its PDF, becomes a self-contained one now.
      decoded->embedded_pdf = *s.pdf_bytes;
      // A sidecar that cannot be rewritten stays as it was: it opens again the same way.
      auto encoded = sidecar::encode_sidecar(*decoded);
      (void)write_out(world, sidecar_file, encoded);
    }
    // (a PDF left unread stays out of the state, where nothing may take its empty stand-in for it)
    if (decoded->embedded_pdf && decoded->embedded_pdf->empty()) decoded->embedded_pdf.reset();
    *s.sidecar = std::move(*decoded);
    s.sidecar->sync_to_doc(*s.doc);
  }
  if (world.marks.digest) s.saved_digest = world.marks.digest(*s.doc);
  leave_any_room(s);
  // A blank score's colour is taken up again when the user opens it; the start-up reopening loads
  // the PDF alone, so Insert Blank Page presets no colour then.
  if (const auto* item = remembered(world, display); item && item->blank_color && !world.reopening)
    s.blank_color = item->blank_color;
  return OpenOutcome::Opened;
}

}  // namespace client::document_actions
