#include "client/src/document_actions/save.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/src/utf8.hpp"
#include "client/src/pdf_export/annotated_export.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace client::document_actions {

namespace {

void say(const std::function<void(const std::string&)>& line, const std::string& text) {
  if (line) line(text);
}

std::string quoted(const fs::path& p) { return fmt::format("\"{}\"", base::utf8_lossy(p.string())); }

std::string proposed_sidecar_name(const DocumentSession& s) {
  if (!s.current_pdf_path) return "document.zorv";
  std::string stem = s.current_pdf_path->stem().string();
  if (stem.empty() || base::utf8_lossy(stem) != stem) return "document.zorv";
  return stem + ".zorv";
}

std::optional<fs::path> ask_save(DocumentSession& s, DocumentWorld& world, const std::string& filter,
                                 const std::string& ext, const std::string& proposed) {
  if (s.sandboxed) {
    auto p = std::move(s.queued_save_path);
    s.queued_save_path.reset();
    return p;
  }
  if (!world.dialogs) return std::nullopt;
  return world.dialogs->save_file("", filter, {ext}, proposed);
}

struct Origin {
  std::string scheme, host, port;
};

std::optional<Origin> origin_of(std::string_view url) {
  auto colon = url.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  Origin o;
  o.scheme = std::string(url.substr(0, colon));
  for (char& c : o.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = url.substr(colon + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos || authority.empty()) return std::nullopt;
  auto port_at = authority.rfind(':');
  if (port_at != std::string_view::npos && authority.find(']') == std::string_view::npos) {
    o.host = std::string(authority.substr(0, port_at));
    o.port = std::string(authority.substr(port_at + 1));
  } else {
    o.host = std::string(authority);
  }
  for (char& c : o.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (o.port.empty()) o.port = o.scheme == "https" ? "443" : o.scheme == "http" ? "80" : "";
  return o;
}

bool loopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

}  // namespace

bool save_annotations_action(DocumentSession& s, DocumentWorld& world, bool ask) {
  // The document is what the user sees: every mark drawn or erased since the file was read is in
  // it, so the written state is the document's (writing the state read at open back into it
  // would bring erased marks back and leave new ones out).
  sidecar::SidecarState current = sidecar::from_doc(*s.doc);
  current.pdf_path = std::move(s.sidecar->pdf_path);
  current.embedded_pdf = std::move(s.sidecar->embedded_pdf);
  *s.sidecar = std::move(current);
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
    say(world.err_line, fmt::format("Failed to save .zorv file: {}", wrote.error()));
    toast(s, fmt::format("Could not save the annotations: {}", wrote.error()));
    return false;
  }
  say(world.out_line, fmt::format("Successfully saved annotations to: {}", quoted(*target)));
  toast(s, "Saved annotations (.zorv)");
  if (world.library_annotations_saved) world.library_annotations_saved(*target);
  if (choose) s.current_pdf_path = fs::path(*target).replace_extension(".pdf");
  return true;
}

void close_to_dashboard(DocumentSession& s, DocumentWorld& world) {
  if (world.autosave) world.autosave();
  s.saved_digest.reset();
  if (s.mode == Mode::Room && world.leave_room) world.leave_room();
  s.room_code.clear();
  s.is_host = false;
  s.mode = Mode::Dashboard;
  s.read_only = false;
  s.pdf_bytes.reset();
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
                                       const std::vector<pdf_export::QrPin>& pins, float zoom) {
  // The exporter writes a file of its own; it goes to a private temporary and reaches the target
  // through the one atomic replacement every file of these commands takes.
  std::string scratch = (fs::temp_directory_path() / "tessaline-export-XXXXXX").string();
  int fd = ::mkstemp(scratch.data());
  if (fd < 0) return base::err("Could not make a temporary file for the export.");
  ::close(fd);
  auto made = pdf_export::export_pdf_with_audio_qr(pdf, annotations, scratch, pins, pdf_export::default_qr_options(),
                                                   zoom);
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

bool export_pdf_action(DocumentSession& s, DocumentWorld& world, const ExportState& e) {
  if (s.sandboxed && !s.queued_save_path) return false;
  auto target = ask_save(s, world, "PDF", "pdf", "");
  if (!target || !s.pdf_bytes) return false;
  const auto annotations = export_annotations(s, e.include_masking_tape);
  auto wrote = write_annotated_pdf(world, *s.pdf_bytes, annotations, *target, {}, s.zoom);
  if (!wrote) {
    if (world.crash_report) world.crash_report(fmt::format("Export PDF Error: {}", wrote.error()));
    say(world.err_line, fmt::format("Failed to export PDF: {}", wrote.error()));
    toast(s, fmt::format("Could not export the PDF: {}", wrote.error()));
    return false;
  }
  say(world.out_line, fmt::format("Export PDF successful to: {}", quoted(*target)));
  toast(s, "Exported the PDF.");
  return true;
}

bool url_on_origin(std::string_view url, std::string_view service_base) {
  auto link = origin_of(url);
  auto service = origin_of(service_base);
  if (!link || !service) return false;
  const bool secure = link->scheme == "https";
  const bool local = link->scheme == "http" && loopback(link->host);
  if (!secure && !local) return false;
  return link->scheme == service->scheme && link->host == service->host && link->port == service->port;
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

PendingAudioQrExport::PendingAudioQrExport() : annotations(std::make_unique<sidecar::SidecarState>()) {}
PendingAudioQrExport::PendingAudioQrExport(PendingAudioQrExport&&) noexcept = default;
PendingAudioQrExport& PendingAudioQrExport::operator=(PendingAudioQrExport&&) noexcept = default;
PendingAudioQrExport::~PendingAudioQrExport() = default;

bool write_audio_qr_export(DocumentSession& s, DocumentWorld& world, const PendingAudioQrExport& pending,
                           const MintResult& mint, std::string_view service_base) {
  std::vector<pdf_export::QrPin> pins;
  if (const auto* urls = std::get_if<0>(&mint)) {
    std::map<std::string, std::string> kept;
    for (const auto& [id, url] : *urls)
      if (url_on_origin(url, service_base)) kept.emplace(id, url);
    pins = pdf_export::pins_for(pending.clips, kept);
  }
  auto wrote = write_annotated_pdf(world, pending.pdf, *pending.annotations, pending.target, pins, pending.zoom);
  if (!wrote) {
    if (world.crash_report) world.crash_report(fmt::format("Export PDF Error: {}", wrote.error()));
    say(world.err_line, fmt::format("Failed to export PDF: {}", wrote.error()));
    toast(s, fmt::format("Could not export the PDF: {}", wrote.error()));
    return false;
  }
  if (const auto* failure = std::get_if<1>(&mint))
    toast(s, fmt::format("Exported without audio QR codes: {}", *failure));
  else if (pins.size() == 1)
    toast(s, "Exported with 1 audio QR code.");
  else
    toast(s, fmt::format("Exported with {} audio QR codes.", pins.size()));
  return true;
}

QrExportStart export_pdf_with_audio_qr_action(DocumentSession& s, DocumentWorld& world, const ExportState& e,
                                              AudioQrExportJob& job, const MintAccess& access,
                                              const pdf_export::ClipDuration& duration) {
  if (job.pending) {
    toast(s, "Still preparing the last export.");
    return QrExportStart::Busy;
  }
  if (s.sandboxed && !s.queued_save_path) return QrExportStart::Nothing;
  auto target = ask_save(s, world, "PDF", "pdf", "");
  if (!target || !s.pdf_bytes) return QrExportStart::Nothing;
  PendingAudioQrExport pending;
  pending.target = *target;
  pending.pdf = *s.pdf_bytes;
  *pending.annotations = export_annotations(s, e.include_masking_tape);
  pending.zoom = s.zoom;
  pending.clips = pdf_export::clips_from_sidecar(*pending.annotations, duration);
  if (!access.token) {
    write_audio_qr_export(s, world, pending, MintResult(std::string("you are signed out")), access.base_url);
    return QrExportStart::WrittenSignedOut;
  }
  std::string title;
  if (s.current_pdf_path) title = base::utf8_lossy(s.current_pdf_path->stem().string());
  const std::string body =
      pdf_export::mint_request_body(s.mode == Mode::Room ? s.room_code : std::string(), title, pending.clips);
  auto [tx, rx] = base::channel<MintResult>();
  job.pending = std::move(pending);
  job.channel = std::move(rx);
  if (!job.workers) job.workers = std::make_unique<base::Workers>();
  job.workers->spawn([tx = std::move(tx), access, body]() mutable {
    auto minted = pdf_export::mint_links(access.transport, access.base_url, *access.token, body);
    if (minted)
      (void)tx.send(MintResult(std::move(*minted)));
    else
      (void)tx.send(MintResult(minted.error()));
  });
  toast(s, "Preparing audio QR codes…");
  return QrExportStart::Started;
}

bool poll_audio_qr_export(AudioQrExportJob& job, DocumentSession& s, DocumentWorld& world,
                          std::string_view service_base) {
  if (!job.pending || !job.channel) return false;
  auto got = job.channel->try_recv();
  if (got.is_empty()) return false;
  PendingAudioQrExport pending = std::move(*job.pending);
  job.pending.reset();
  job.channel.reset();
  MintResult mint = got.has_value() ? std::move(got).value() : MintResult(std::string("the request stopped"));
  write_audio_qr_export(s, world, pending, mint, service_base);
  return true;
}

std::uint32_t modal_rule_color(std::optional<theme::AppTheme> theme) {
  switch (theme.value_or(theme::AppTheme::SonataGold)) {
    case theme::AppTheme::DarkRosewood: return 0x5A4A38;
    case theme::AppTheme::IvoryWhite: return 0xD2D2D7;
    case theme::AppTheme::Nocturn: return 0xCCDAEA;
    case theme::AppTheme::SonataGold:
    case theme::AppTheme::Spruce: break;
  }
  return 0xD8C8B0;
}

}  // namespace client::document_actions
