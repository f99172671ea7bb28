#pragma once
// The annotated export: a new PDF that is the score with every mark drawn into its pages as real
// page content and, when audio pins are given, their QR codes in grown page margins with links.
// The score's own bytes are never changed. The result is saved straight to the path given: a save
// that fails part way leaves what it wrote, so the callers save through a scratch file of their own.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "shared/src/qr_export/qr_layout.hpp"
#include "client/src/sidecar/sidecar_types.hpp"

namespace shared::score_patch {
struct ScorePatch;
}

namespace client::export_ {

// The reading corrections burnt into the PDF pages, the corrected reading carried inside.
base::Result<std::vector<uint8_t>> flatten_patches(std::span<const uint8_t> pdf_bytes,
                                                   const std::vector<shared::score_patch::ScorePatch>& patches);

base::Result<void> export_pdf_with_audio_qr(std::span<const uint8_t> pdf_bytes, const sidecar::SidecarState& sidecar,
                                            const std::filesystem::path& out_path, const std::vector<shared::qr_export::QrPin>& pins,
                                            const shared::qr_export::QrLayoutOptions& qr_options, float ink_scale);

// The options every caller passes: codes of 36 points, the margin side chosen per page, captions.
inline shared::qr_export::QrLayoutOptions default_qr_options() { return shared::qr_export::QrLayoutOptions{36, shared::qr_export::QrMarginSide::Auto, true}; }

}  // namespace client::export_
