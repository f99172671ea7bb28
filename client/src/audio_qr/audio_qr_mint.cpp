// The JSON side of minting the audio notes' links: the request's text and the links read out of
// its reply. Apart from the clips' side (audio_qr.cpp), which reads the sidecar's state, so that
// neither file parses both that state and the JSON library.
#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "client/src/audio_qr/audio_qr.hpp"

namespace client::audio_qr {

std::string mint_request_body(const std::string& room_code, const std::string& score_title,
                              const std::vector<AudioClip>& clips) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& c : clips) {
    list.push_back({{"audio_base64", base64(c.wav)},
                    {"audio_id", c.audio_id},
                    {"measure_label", shared::qr_export::timestamp_label(c.page, c.duration_secs)}});
  }
  nlohmann::json body{{"clips", std::move(list)}, {"room_code", room_code}, {"score_title", score_title}};
  return base::json::write_value(body);
}

namespace {

const nlohmann::json* string_at(const nlohmann::json& v, const char* key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(key);
  return it != v.end() && it->is_string() ? &*it : nullptr;
}

}  // namespace

std::map<std::string, std::string> minted_urls(const nlohmann::json& reply) {
  std::map<std::string, std::string> out;
  if (!reply.is_object()) return out;
  auto tokens = reply.find("tokens");
  if (tokens == reply.end() || !tokens->is_array()) return out;
  for (const auto& t : *tokens) {
    const auto* id = string_at(t, "audio_id");
    const auto* url = string_at(t, "url");
    if (id && url) out[id->get<std::string>()] = url->get<std::string>();
  }
  return out;
}

}  // namespace client::audio_qr
