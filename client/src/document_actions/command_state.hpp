#pragma once
// What the document commands keep between commands beside the session: a picture's conversion,
// the export's choices and the export with QR codes waiting for its links. Apart from open.hpp
// and save.hpp, which need the records, so that the application can hold them without parsing
// those.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/workers.hpp"
#include "client/src/audio_qr/audio_qr.hpp"

namespace client::sidecar {
struct SidecarState;
}

namespace client::document_actions {

// A picture's conversion: done on a worker thread, its one result taken by the frame.
using PictureResult = std::variant<std::pair<std::filesystem::path, std::vector<std::uint8_t>>, std::string>;

struct PictureOpen {
  bool converting = false;
  std::optional<base::Receiver<PictureResult>> channel;
  // The conversions' threads. Last, so that they end before the rest goes.
  std::unique_ptr<base::Workers> workers = std::make_unique<base::Workers>();
};

// What an export request leads to: straight to the export, or the dialog with the two counts.
struct ExportDialog {
  std::uint64_t audio_notes = 0;
  std::uint64_t masking_tapes = 0;
  bool offer_audio = false;
  bool qr_codes = false;
  bool masking_tape = false;
};
struct ExportState {
  bool include_masking_tape = false;
  std::optional<ExportDialog> dialog;
};

// An export with QR codes waiting for the links of its audio notes.
struct PendingAudioQrExport {
  std::filesystem::path target;
  std::vector<std::uint8_t> pdf;
  // The marks it draws (client/src/sidecar/sidecar_state.hpp), held behind a pointer. Made by the
  // constructor; empty only when moved
  // from. Making, moving and freeing it are defined in save.cpp.
  std::unique_ptr<sidecar::SidecarState> annotations;
  std::vector<audio_qr::AudioClip> clips;
  float zoom = 1.0f;

  PendingAudioQrExport();
  PendingAudioQrExport(PendingAudioQrExport&&) noexcept;
  PendingAudioQrExport& operator=(PendingAudioQrExport&&) noexcept;
  ~PendingAudioQrExport();
};
// The service's answer: audio id to link, or the sentence why none came.
using MintResult = std::variant<std::map<std::string, std::string>, std::string>;

// The export with QR codes between its start and the service's answer.
struct AudioQrExportJob {
  std::optional<PendingAudioQrExport> pending_qr_export;
  std::optional<base::Receiver<MintResult>> channel;
  // The requests' threads. Last, so that they end before the rest goes.
  std::unique_ptr<base::Workers> workers = std::make_unique<base::Workers>();
};

}  // namespace client::document_actions
