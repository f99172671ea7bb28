// Exporting the annotated PDF with QR codes that link its audio clips: the links minted by the
// service on a worker, then the file written.
#include <fmt/format.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/src/utf8.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/rooms.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/document_actions/save_steps.hpp"

namespace client::document_actions {

using namespace save_steps;

// Only `pending` feeds the file; the session is used just for the toast. A request answered many
// frames later is therefore written with the marks, zoom and target gathered when it was made.
bool write_audio_qr_export(DocumentSession& s, DocumentWorld& world, const PendingAudioQrExport& pending,
                           const MintResult& mint) {
  std::vector<shared::qr_export::QrPin> pins;
  // Alternative 0 of the result holds the links and 1 the failure text. After a failure `pins`
  // stays empty and the PDF is still written, just without codes.
  if (const auto* urls = std::get_if<0>(&mint)) pins = audio_qr::pins_for(pending.clips, *urls);
  auto wrote = write_annotated_pdf(world, pending.pdf, *pending.annotations, pending.target, pins, pending.zoom);
  if (!wrote) {
    if (world.crash_report) world.crash_report(fmt::format("Export PDF Error: {}", wrote.error()));
    // Only a written file has its toast: a failure goes to the crash report and the error output.
    say(world.err_line, fmt::format("Failed to export PDF: {}", wrote.error()));
    return false;
  }
  // The failure is tested before the count, so a refused mint gives its reason, such as "Exported
  // without audio QR codes: you are signed out", and not a count of 0.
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
                                              const audio_qr::ClipDuration& duration,
                                              const FinishQrExport& finish) {
  // Tested before the save dialog opens, so nobody picks a file for an export that cannot start.
  // The pending request itself is the busy mark until take_audio_qr_answer clears it.
  if (job.pending_qr_export) {
    toast(s, "Still preparing the last export.");
    return QrExportStart::Busy;
  }
  if (s.sandboxed) return QrExportStart::Nothing;
  auto target = ask_save(s, world, "PDF", "pdf", std::string());
  if (!target || !s.pdf_bytes) return QrExportStart::Nothing;
  PendingAudioQrExport pending;
  pending.target = *target;
  pending.pdf = *s.pdf_bytes;
  export_annotations_into(*pending.annotations, s, e.include_masking_tape);
  pending.zoom = s.zoom;
  pending.clips = audio_qr::clips_from_sidecar(*pending.annotations, duration);
  // Without a token no worker starts and `job` stays untouched, so the next export is not held up
  // as busy.
  if (!access.token) {
    MintResult signed_out(std::string("you are signed out"));
    if (finish)
      finish(std::move(pending), std::move(signed_out));
    else
      write_audio_qr_export(s, world, pending, signed_out);
    return QrExportStart::WrittenSignedOut;
  }
  std::string title;
  if (s.current_pdf_path) title = base::utf8_lossy(s.current_pdf_path->stem().string());
  // Built while `pending` still owns its clips, since it is moved into the job below. Outside a
  // room the room code is sent empty, and without a path the title is too.
  const std::string body =
      audio_qr::mint_request_body(s.mode == Mode::Room ? s.room_code : std::string(), title, pending.clips);
  auto [tx, rx] = base::channel<MintResult>();
  job.pending_qr_export = std::move(pending);
  job.channel = std::move(rx);
  if (!job.workers) job.workers = std::make_unique<base::Workers>();
  job.workers->spawn([tx = std::move(tx), access, body]() mutable {
    // The frame that writes the file comes at once, not at the next input, whether the answer
    // was sent or the request ended without one (its sending side gone before the wake).
    struct WakeAtEnd {
      // Refers to the closure's own copy of `access`, which outlives this body.
      const platform::shell::RepaintHandle& wake;
      ~WakeAtEnd() {
        if (wake) wake.request_repaint();
      }
    } wake_at_end{access.wake};
    // Moved out of the closure into a local declared after `wake_at_end`. Locals go in reverse
    // order, so the sender closes first and the woken frame finds either an answer or a closed
    // channel.
    const base::Sender<MintResult> answer = std::move(tx);
    const std::string base_url = access.base_url ? *access.base_url : api::auth_base_url();
    auto minted = api::mint_audio_qr_links_at(access.transport, base_url, *access.token, body);
    if (minted)
      (void)answer.send(MintResult(std::move(*minted)));
    else
      (void)answer.send(MintResult(minted.error()));
  });
  toast(s, "Preparing audio QR codes…");
  return QrExportStart::Started;
}

std::optional<std::pair<PendingAudioQrExport, MintResult>> take_audio_qr_answer(AudioQrExportJob& job) {
  if (!job.pending_qr_export || !job.channel) return std::nullopt;
  auto got = job.channel->try_recv();
  if (got.is_empty()) return std::nullopt;
  // The request is moved out before the job is cleared, and clearing both fields lets the next
  // export start.
  PendingAudioQrExport pending = std::move(*job.pending_qr_export);
  job.pending_qr_export.reset();
  job.channel.reset();
  // Not empty and yet without a value means the sender went away unanswered; that becomes a
  // failure text, so the PDF is still written.
  MintResult mint = got.has_value() ? std::move(got).value() : MintResult(std::string("the request stopped"));
  return std::make_pair(std::move(pending), std::move(mint));
}

}  // namespace client::document_actions
