#pragma once
// Blocking HTTP for the service calls. `HttpTransport` is the one seam: the application builds a
// libcurl transport once (`curl_transport`) and hands it to whoever makes requests; each request
// is made on a fresh connection with the options it names, so a transport is safe to share
// between threads. HTTPS trusts the system's authorities, or the file of authorities that
// SSL_CERT_FILE names (as the room connection's OpenSSL does).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/result.hpp"

namespace client::api {

using base::Result;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  // Sent as the request body; absent: no body.
  std::optional<std::string> body;
};

struct HttpResponse {
  std::uint16_t status = 0;
  std::string body;
};

struct HttpOptions {
  // Connect, send and read together; absent: no limit (the invitation stream).
  std::optional<std::chrono::milliseconds> total_timeout = std::chrono::seconds(20);
  // Until the connection is up.
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(10);
  // Reach the host directly, whatever proxy the environment names.
  bool no_proxy = false;
  // TCP keep-alive probes after this much idle time.
  std::optional<std::chrono::seconds> keepalive_idle;
  // Redirects followed (an answer 301, 302, 303, 307 or 308 that names where to go), at most this
  // many; with none (the default) such an answer is the answer. The request goes again as it was,
  // headers included, to each address `refuse_redirect` lets through: a sentence back from it
  // ends the request with that sentence as the error. An answer past the last redirect allowed is
  // the answer.
  int max_redirects = 0;
  std::function<std::optional<std::string>(const std::string& next)> refuse_redirect;
};

// Receives a streamed answer: the status once, before any body bytes, then the body in pieces.
// Returning false from either stops the transfer (the stream then ends without an error).
struct StreamSink {
  std::function<bool(std::uint16_t status)> on_status;
  std::function<bool(std::string_view chunk)> on_data;
  // Once, before the first piece: the length the answer states, if it states one.
  std::function<void(std::optional<std::uint64_t> length)> on_length;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // The whole answer, or the transport's own description of why none arrived.
  virtual Result<HttpResponse> send(const HttpRequest& request, const HttpOptions& options) const = 0;
  // The answer piece by piece; a failure before or while receiving is the transport's text.
  virtual Result<void> stream(const HttpRequest& request, const HttpOptions& options, const StreamSink& sink) const = 0;
};

// The libcurl transport, shared by the whole process.
std::shared_ptr<const HttpTransport> curl_transport();
// `inner` with every request held, on the thread that makes it, until `go_on` answers: true, it
// goes to `inner`; false, it fails with `refused` and nothing is sent. The application holds the
// account's requests so until its window has shown its first frame.
std::shared_ptr<const HttpTransport> held_until(std::shared_ptr<const HttpTransport> inner,
                                                std::function<bool()> go_on, std::string refused);
// Why a transfer failed, by curl's code, as a clause a user reads after "Could not reach the
// sign-in service: " or "Couldn't send — " (curl's own detail is logged instead).
std::string_view transfer_failure_sentence(int curl_code);

// The standard reason phrase of a status ("Not Found"); empty for a code without one.
std::string_view reason_phrase(std::uint16_t status);
// "404 Not Found": the code and its reason phrase ("599" alone for a code without one).
std::string status_text(std::uint16_t status);

inline bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

}  // namespace client::api
