// The exchange with the service that mints the audio notes' links: the request's JSON text and
// the call that sends it and the links read out of its reply. Apart from the clips' side
// (audio_qr.cpp), which reads the sidecar's state, so that neither file parses both that state and
// the JSON library.
#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/rooms.hpp"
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

std::map<std::string, std::string> minted_urls(const nlohmann::json& reply) {
  std::map<std::string, std::string> out;
  if (const auto* tokens = api::array_member(reply, "tokens"))
    for (const auto& t : *tokens) {
      auto id = api::string_member(t, "audio_id");
      auto url = api::string_member(t, "url");
      if (id && url) out[*id] = *url;
    }
  return out;
}

base::Result<std::map<std::string, std::string>> mint_links(std::shared_ptr<const api::HttpTransport> transport,
                                                            std::string_view base_url, std::string_view token,
                                                            std::string_view body) {
  auto reply = api::mint_audio_qr_links_at(std::move(transport), base_url, token, body);
  if (!reply) return base::err(reply.error());
  return minted_urls(*reply);
}

}  // namespace client::audio_qr
