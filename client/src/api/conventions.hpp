#pragma once
// How every call of the account and room service is made: where the service is, which addresses
// a test run may use, what counts as loopback, how the HTTP client is configured, and how an
// answer body is read as JSON.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "client/src/api/http.hpp"

namespace client::api {

// Where the service lives when AUTH_SERVER_URL names nothing.
inline constexpr std::string_view kDefaultOrigin = "https://accounts.tessaline.app";
// Used by a test run whose environment names no usable server: nothing listens there.
inline constexpr std::string_view kDiscardAddress = "http://127.0.0.1:9";
// Ports of the developers' own servers, which a test run must never reach.
inline constexpr std::uint16_t kReservedPorts[] = {8080, 8081, 8082, 5173};
// Sent with the room-status request.
inline constexpr std::string_view kPlatformHeader = "macos";
inline constexpr std::string_view kVersionHeader = "0.1.87";

// Set once by a scripted test session before any request, never cleared: from then on server
// addresses come only from test-safe environment values.
void set_no_default_servers();
bool no_default_servers();

// The service's base URL, without trailing "/"; read anew on every call.
std::string auth_base_url();
// The variable's value when it is test-safe, else the fallback.
std::string test_server_from_env(const char* name, std::string_view fallback);
// A URL with an explicit port whose host is localhost, 127.x.x.x or ::1, on no reserved port.
bool is_test_safe_url(std::string_view url);
// The URL's host is localhost (any case), an IPv4 address 127.x.x.x or the IPv6 address ::1.
bool is_loopback_url(std::string_view url);
// A Host header naming 127.0.0.1 or localhost with exactly this port.
bool is_acceptable_host(std::string_view host, std::uint16_t port);
// Whether a session token may travel to this URL: https, or a loopback address.
bool may_carry_token(std::string_view url);

// A configured HTTP client: a transport, the base URL it was made for and its options.
class Client {
 public:
  Client(std::shared_ptr<const HttpTransport> transport, std::string base_url, HttpOptions options);

  const std::string& base_url() const { return base_; }
  const HttpOptions& options() const { return options_; }
  const std::shared_ptr<const HttpTransport>& transport() const { return transport_; }

  // One request to `url` (absolute). With a token, "Authorization: Bearer <token>" is sent, but
  // only over https or to loopback: anywhere else the request is refused before it leaves.
  // A JSON body goes with "Content-Type: application/json".
  Result<HttpResponse> send(std::string_view method, std::string url, std::optional<std::string_view> token,
                            std::optional<std::string> json_body = std::nullopt,
                            std::vector<std::pair<std::string, std::string>> headers = {}) const;
  // The same with the base URL followed by `path`.
  Result<HttpResponse> call(std::string_view method, std::string_view path, std::optional<std::string_view> token,
                            std::optional<std::string> json_body = std::nullopt) const {
    return send(method, base_ + std::string(path), token, std::move(json_body));
  }
  Result<void> stream(std::string url, std::optional<std::string_view> token, const StreamSink& sink) const;

 private:
  Result<HttpRequest> request(std::string_view method, std::string url, std::optional<std::string_view> token) const;
  std::shared_ptr<const HttpTransport> transport_;
  std::string base_;
  HttpOptions options_;
};

// The client for the service: 20 s per request, no proxy when the base URL is loopback.
Client client(std::shared_ptr<const HttpTransport> transport = curl_transport());
// A client judged on another URL (the room-status endpoint, a base URL given by the caller):
// no proxy when that URL is loopback, the given limit per request. `base_url` loses its
// trailing "/" characters.
Client client_for(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                  std::optional<std::chrono::milliseconds> timeout = std::chrono::seconds(20));

std::string trim_trailing_slashes(std::string_view url);
std::string_view trim_ascii(std::string_view text);
std::string trim_unicode(std::string_view text);

// The body as JSON, or the JSON reader's own text of why it is not.
Result<nlohmann::json> parse_json(std::string_view body);
// The body as JSON; a body that is not JSON is null.
nlohmann::json json_or_null(std::string_view body);

// Small readers of answer members: the member when it has the type, else nothing.
std::optional<std::string> string_member(const nlohmann::json& v, std::string_view key);
std::optional<bool> bool_member(const nlohmann::json& v, std::string_view key);
// A JSON integer that fits a signed 64-bit value (not a float, not a larger number).
std::optional<std::int64_t> i64_member(const nlohmann::json& v, std::string_view key);
const nlohmann::json* array_member(const nlohmann::json& v, std::string_view key);

// Compact JSON text of a value written by nlohmann (keys of objects in ascending order).
std::string compact(const nlohmann::json& v);

}  // namespace client::api
