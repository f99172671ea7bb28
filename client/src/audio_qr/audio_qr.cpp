/*
 * Turns the audio notes of a sidecar state into ordered clips and pairs those clips with their
 * links as pins, matching the two by note id. The Base64 encoder packs a clip's sound for the
 * request that asks for the links.
 */
#include "client/src/audio_qr/audio_qr.hpp"

#include <algorithm>

#include "base/src/float_order.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/model/stamps.hpp"

namespace client::audio_qr {

std::string base64(std::span<const uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every started group of three bytes becomes four characters, so one byte needs (1 + 2) / 3 * 4
  // = 4.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // Missing bytes count as zero bits: the single byte 0x4D gives 19 and 16, "TQ", then "==".
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (n > 1) v |= uint32_t{bytes[i + 1]} << 8;
    if (n > 2) v |= bytes[i + 2];
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += n > 1 ? kAlphabet[v >> 6 & 63] : '=';
    out += n > 2 ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::vector<AudioClip> clips_from_sidecar(const sidecar::SidecarState& state, const ClipDuration& duration) {
  std::vector<AudioClip> clips;
  for (const auto& [key, a] : state.audios) {
    clips.push_back(AudioClip{a.id, a.wav_bytes, duration ? duration(a.wav_bytes) : std::nullopt, a.pos[0], a.pos[1],
                              a.page_index});
  }
  // The id settles equal heights, so the order does not hang on how state.audios is arranged.
  std::stable_sort(clips.begin(), clips.end(), [](const AudioClip& a, const AudioClip& b) {
    if (a.page != b.page) return a.page < b.page;
    // The height in the total order of floats.
    if (const int c = base::total_cmp(a.y, b.y)) return c < 0;
    return a.audio_id < b.audio_id;
  });
  return clips;
}

std::vector<shared::qr_export::QrPin> pins_for(const std::vector<AudioClip>& clips, const std::map<std::string, std::string>& urls) {
  std::vector<shared::qr_export::QrPin> pins;
  for (const auto& c : clips) {
    auto it = urls.find(c.audio_id);
    // A clip without a link gets no pin; the others keep their order.
    if (it == urls.end()) continue;
    pins.push_back(shared::qr_export::QrPin{c.audio_id, it->second, c.duration_secs, c.x, c.y, c.page});
  }
  return pins;
}

}  // namespace client::audio_qr
