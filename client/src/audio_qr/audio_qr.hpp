#pragma once
// The data side of minting links for the audio notes of an export: the notes as an ordered list of
// clips, the JSON body of the request, the links read out of the reply (the server API client sends
// the request), and the pins the export prints, one per clip that received a link.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "shared/src/qr_export/qr_layout.hpp"
#include "client/src/sidecar/sidecar_types.hpp"

namespace client::audio_qr {

struct AudioClip {
  std::string audio_id;
  std::vector<uint8_t> wav;
  std::optional<float> duration_secs;
  float x = 0;
  float y = 0;
  uint16_t page = 0;
};

using ClipDuration = std::function<std::optional<float>(std::span<const uint8_t>)>;

// One clip per audio note, by page, then height on the page (top first), then id.
std::vector<AudioClip> clips_from_sidecar(const sidecar::SidecarState& state, const ClipDuration& duration);
// {"clips": [{"audio_base64", "audio_id", "measure_label"}…], "room_code", "score_title"}.
std::string mint_request_body(const std::string& room_code, const std::string& score_title,
                              const std::vector<AudioClip>& clips);
// The "tokens" of a mint reply: audio note id to link; elements without both strings are skipped,
// and a later element for the same id replaces the earlier link.
std::map<std::string, std::string> minted_urls(const nlohmann::json& reply);
std::vector<shared::qr_export::QrPin> pins_for(const std::vector<AudioClip>& clips, const std::map<std::string, std::string>& urls);

// Standard Base64 with padding.
std::string base64(std::span<const uint8_t> bytes);

}  // namespace client::audio_qr
