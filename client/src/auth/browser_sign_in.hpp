#pragma once
// Browser sign-in: a PKCE verifier and challenge (method S256), a random state, and a one-shot
// HTTP listener on 127.0.0.1 that receives the browser's callback with a one-time code.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/src/result.hpp"

namespace client::auth {

// 64 characters from "A-Za-z0-9-._~", drawn uniformly from the system's secure generator.
std::string new_verifier();
// 32 characters from the same alphabet.
std::string new_state();
// base64url (no "=") of the SHA-256 of the verifier: 43 characters.
std::string challenge_for(std::string_view verifier);
// The service's start page for the browser, with the values percent-encoded.
std::string start_url(std::string_view base_url, std::string_view provider, std::uint16_t port,
                      std::string_view challenge, std::string_view state);

struct CallbackValues {
  std::string code;
  std::string state;
  bool operator==(const CallbackValues&) const = default;
};
// "/callback..." with a query holding "code" and "state" (the last of each counts).
std::optional<CallbackValues> parse_callback_target(std::string_view target);
// "+" is a space, "%XY" a byte; any other "%" stays. The bytes are read as UTF-8 (U+FFFD for
// what is not).
std::string urldecode(std::string_view text);

// The page the browser shows once the callback arrived.
std::string_view success_page();
// A whole HTTP/1.1 answer with an HTML body, closing the connection.
std::string http_answer(std::string_view status, std::string_view body);

class LoopbackListener {
 public:
  static base::Result<LoopbackListener> bind(std::string expected_state);
  LoopbackListener(LoopbackListener&& other) noexcept;
  LoopbackListener& operator=(LoopbackListener&&) = delete;
  ~LoopbackListener();

  std::uint16_t port() const { return port_; }
  // Serves connections until one brings the right callback (answered with the success page) or
  // the time-out passes; wrong hosts, paths and states get their error page and the wait goes on.
  // The listener is closed when this returns.
  base::Result<std::string> wait_for_code(std::chrono::milliseconds timeout) &&;

 private:
  LoopbackListener(std::string state, int fd, std::uint16_t port) : state_(std::move(state)), fd_(fd), port_(port) {}
  std::string state_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace client::auth
