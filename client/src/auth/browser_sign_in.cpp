/*
 * Carries the sign-in work of the controller: the browser flow, and the e-mail, persona and
 * password-reset requests. The browser flow makes a verifier and a state, binds a loopback port,
 * opens the start page with that port in its address, waits for the callback and exchanges its
 * code together with the verifier. The controller's methods set the visible state first and then
 * hand spawn a closure that works on captured values and an API client. Outcomes come back as
 * events, so the closures never touch the controller's state themselves.
 */
#include "client/src/auth/browser_sign_in.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "base/src/percent.hpp"
#include "base/src/utf8.hpp"
#include "client/src/api/account.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/auth/controller.hpp"

namespace client::auth {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

// Byte values run to 255 and 256 is 3 * 66 + 58, so without the redraw the first 58 characters of
// the alphabet would come up four times in 256 and the rest three times. A 64-byte draw yields
// about 49 usable characters on average, which is why the loop often needs a second draw for a
// verifier.
std::string random_text(std::size_t n) {
  // Bytes at or above 198 (3 * 66) are drawn again, so every character is equally likely.
  std::string out;
  unsigned char buf[64];
  while (out.size() < n) {
    if (RAND_bytes(buf, sizeof buf) != 1) continue;
    for (unsigned char b : buf) {
      if (b >= 198) continue;
      // The remainder picks the character: byte 70 gives 70 % 66 = 4, which is "E".
      out.push_back(kAlphabet[b % kAlphabet.size()]);
      if (out.size() == n) break;
    }
  }
  return out;
}

// Leftover bytes give a shorter last group instead of padding. A 32-byte digest is ten full groups
// (40 characters) and two bytes more (3 characters), 43 in total.
std::string base64url(const unsigned char* data, std::size_t n) {
  constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  for (std::size_t i = 0; i < n; i += 3) {
    std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16;
    if (i + 1 < n) v |= static_cast<std::uint32_t>(data[i + 1]) << 8;
    if (i + 2 < n) v |= data[i + 2];
    out.push_back(kChars[(v >> 18) & 63]);
    out.push_back(kChars[(v >> 12) & 63]);
    if (i + 1 < n) out.push_back(kChars[(v >> 6) & 63]);
    if (i + 2 < n) out.push_back(kChars[v & 63]);
  }
  return out;
}

// Takes the error number as an argument so that a caller can save errno before a clean-up call
// changes it.
std::string errno_text(int e) { return fmt::format("{} (os error {})", std::strerror(e), e); }

// send may accept only part of the bytes, so the loop drops what went out and offers the rest
// again. MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE would by
// default end the program.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // write errors are ignored: the browser is gone
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads lines of one connection through an 8192-byte buffer.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // A line without its line feed; nothing at the end of input or on a read error.
  std::optional<std::string> next() {
    while (true) {
      // One read can bring several lines, so the buffer is searched before the socket is read
      // again; the remainder stays in buf_ for the next call.
      if (auto nl = buf_.find('\n'); nl != std::string::npos) {
        std::string line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return line;
      }
      char chunk[8192];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      // Zero is the end of input and a negative value an error, which includes the connection's
      // read limit running out. Text already received without a line feed is handed out once as a
      // last line, and the call after that finds the buffer empty.
      if (n <= 0) {
        if (buf_.empty()) return std::nullopt;
        std::string rest = std::move(buf_);
        buf_.clear();
        return rest;
      }
      buf_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  // Borrowed: the reader never closes the descriptor, its user does.
  int fd_;
  std::string buf_;
};

// HTTP lines end in CR LF and the reader cuts only the LF, so lines pass through here before they
// are compared or split.
std::string_view trim_line(std::string_view s) { return api::trim_ascii(s); }

}  // namespace

std::string new_verifier() { return random_text(64); }
std::string new_state() { return random_text(32); }

// Only this digest goes into the browser's address. The verifier stays in the program until the
// exchange, where the service can hash it and compare.
std::string challenge_for(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return base64url(digest, sizeof digest);
}

// Encoding keeps a "&" or "=" inside a value from being read as another parameter. The base
// address is inserted as given, so it must not end in a slash if a double one is unwanted.
std::string start_url(std::string_view base_url, std::string_view provider, std::uint16_t port,
                      std::string_view challenge, std::string_view state) {
  return fmt::format("{}/api/auth/desktop/start?provider={}&port={}&challenge={}&state={}", base_url,
                     base::percent_encode_unreserved(provider), port, base::percent_encode_unreserved(challenge),
                     base::percent_encode_unreserved(state));
}

std::string urldecode(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && base::hex_digit_value(text[i + 1]) >= 0 &&
               base::hex_digit_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(base::hex_digit_value(text[i + 1]) * 16 + base::hex_digit_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  // Decoding waits until the bytes are complete because one character may span several escapes:
  // "%C3%A9" is two bytes but a single "é".
  return base::utf8_lossy(bytes);
}

// Splits the query at "&" and each piece at its first "=", so "/callback?code=a%2Bb&state=xyz"
// gives "a+b" and "xyz". Pieces without "=" and unknown keys are passed over. An empty value still
// counts as present; a missing key yields nothing.
std::optional<CallbackValues> parse_callback_target(std::string_view target) {
  auto q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  if (!target.substr(0, q).starts_with("/callback")) return std::nullopt;
  std::string_view query = target.substr(q + 1);
  std::optional<std::string> code, state;
  while (true) {
    auto amp = query.find('&');
    // Without a further "&", amp is npos and substr takes the whole remainder, so the last piece
    // is handled before the loop ends.
    std::string_view piece = query.substr(0, amp);
    if (auto eq = piece.find('='); eq != std::string_view::npos) {
      std::string_view key = piece.substr(0, eq);
      if (key == "code")
        code = urldecode(piece.substr(eq + 1));
      else if (key == "state")
        state = urldecode(piece.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  if (!code || !state) return std::nullopt;
  return CallbackValues{*code, *state};
}

std::string_view success_page() {
  // 342 bytes of UTF-8.
  static const std::string page =
      "<!doctype html><meta charset=utf-8><title>Signed in</title>"
      "<body style=\"font-family:system-ui;background:#1a1613;color:#ede4d6;display:grid;"
      "place-items:center;height:100vh;margin:0\"><div style=\"text-align:center\">"
      "<h1 style=\"font-weight:600\">You're signed in</h1>"
      "<p style=\"opacity:.7\">You can close this tab and go back to Tessaline.</p></div>";
  return page;
}

// Content-Length counts bytes, which is what size() gives for UTF-8 text; a count of characters
// would cut a page with non-ASCII text short.
std::string http_answer(std::string_view status, std::string_view body) {
  return fmt::format(
      "HTTP/1.1 {}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\n"
      "Connection: close\r\n\r\n{}",
      status, body.size(), body);
}

// --- the listener ----------------------------------------------------------------------------

base::Result<LoopbackListener> LoopbackListener::bind(std::string expected_state) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return base::err(errno_text(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port. getsockname below reads the choice back, and ntohs
  // turns it from network order into the number put in the start address.
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    // close may overwrite errno, so the cause is saved first.
    int e = errno;
    ::close(fd);
    return base::err(errno_text(e));
  }
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    int e = errno;
    ::close(fd);
    return base::err(errno_text(e));
  }
  return LoopbackListener(std::move(expected_state), fd, ntohs(addr.sin_port));
}

LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept
    : state_(std::move(other.state_)), fd_(other.fd_), port_(other.port_) {
  // The moved-from listener gives up the descriptor; otherwise both destructors would close it,
  // and the second close could hit an unrelated file that had since received the same number.
  other.fd_ = -1;
}

LoopbackListener::~LoopbackListener() {
  if (fd_ >= 0) ::close(fd_);
}

base::Result<std::string> LoopbackListener::wait_for_code(std::chrono::milliseconds timeout) && {
  LoopbackListener self(std::move(*this));  // closed when this returns
  // With a blocking listener accept4 could sleep past the deadline. Non-blocking, it returns at
  // once when nobody has connected, and the loop gets to look at the clock.
  int flags = ::fcntl(self.fd_, F_GETFL);
  if (flags < 0 || ::fcntl(self.fd_, F_SETFL, flags | O_NONBLOCK) != 0) return base::err(errno_text(errno));
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The deadline is looked at between connections, so one accepted just before it is still
    // served.
    if (std::chrono::steady_clock::now() >= deadline) return base::err("Timed out waiting for the browser.");
    int conn = ::accept4(self.fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) {
      // No connection yet, or an interrupted call: try again after a short pause. Other accept
      // errors end the wait.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        continue;
      }
      return base::err(errno_text(errno));
    }
    // Blocking, with a read limit, so a client that sends nothing cannot hold the wait.
    timeval tv{5, 0};
    // Clears the non-blocking flag whether or not the socket inherited it, since with it recv
    // would fail at once when the request has not arrived yet. A connection that cannot be set up
    // is dropped and the wait goes on.
    int cflags = ::fcntl(conn, F_GETFL);
    if (cflags < 0 || ::fcntl(conn, F_SETFL, cflags & ~O_NONBLOCK) != 0 ||
        ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
      ::close(conn);
      continue;
    }
    LineReader reader(conn);
    auto request_line = reader.next();
    if (!request_line) {
      ::close(conn);
      continue;
    }
    std::string host;
    // The header lines are read up to the blank one even though only the host matters: closing a
    // socket with unread input can reset the connection and lose the answer.
    while (auto line = reader.next()) {
      if (trim_line(*line).empty()) break;
      if (line->size() > 5 && (line->starts_with("Host: ") || line->starts_with("host: ")))
        host = std::string(trim_line(std::string_view(*line).substr(6)));
    }
    // Sends and closes in one step, so conn must not be used after a call; the paths below either
    // continue or return.
    auto answer = [&](std::string_view status, std::string_view body) {
      write_all(conn, http_answer(status, body));
      ::close(conn);
    };
    if (!api::is_acceptable_host(host, self.port_)) {
      answer("400 Bad Request", "bad host");
      continue;
    }
    std::string_view rl = trim_line(*request_line);
    std::string target;
    // Takes the second word of the request line: "GET /callback?code=a&state=b HTTP/1.1" gives
    // "/callback?code=a&state=b". A line of one word leaves the target empty, which then gets the
    // 404 answer.
    if (auto sp = rl.find_first_of(" \t"); sp != std::string_view::npos) {
      std::string_view rest = rl.substr(sp);
      rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
      target = std::string(rest.substr(0, rest.find_first_of(" \t")));
    }
    auto values = parse_callback_target(target);
    if (!values) {
      answer("404 Not Found", "not found");
      continue;
    }
    // Ties the callback to this sign-in attempt: the service has to send back the state that went
    // out in the start address. A mismatch does not end the wait, so the right callback can still
    // follow.
    if (values->state != self.state_) {
      answer("400 Bad Request", "state mismatch");
      continue;
    }
    answer("200 OK", success_page());
    return std::move(values->code);
  }
}

// --- controller operations -------------------------------------------------------------------

void AuthController::begin_sign_in(std::string provider, Repaint repaint) {
  // A second request while one is under way is ignored, so it opens neither another port nor
  // another browser tab.
  if (std::holds_alternative<state::SigningIn>(state)) return;
  state = state::SigningIn{services_.now()};
  // Remembered for reopen_sign_in, and copied before the closure below takes the provider over.
  last_provider = provider;
  spawn(repaint,
        [provider = std::move(provider), open = services_.open_browser,
         timeout = services_.browser_timeout](const api::Client& c) -> std::vector<AuthEvent> {
          std::string verifier = new_verifier();
          std::string challenge = challenge_for(verifier);
          std::string st = new_state();
          // The port must be listening before the browser opens: its number is part of the
          // address, and a callback that arrives before the first accept then waits in the
          // socket's queue.
          auto listener = LoopbackListener::bind(st);
          if (!listener)
            return one_event(
                event::SignInFailed{fmt::format("Could not open a local port for sign-in: {}", listener.error())});
          auto opened = open(start_url(c.base_url(), provider, listener->port(), challenge, st));
          if (!opened)
            return one_event(event::SignInFailed{fmt::format("Could not open your browser: {}", opened.error())});
          auto code = std::move(*listener).wait_for_code(timeout);
          if (!code) return one_event(event::SignInFailed{code.error()});
          auto id = api::exchange(c, *code, verifier);
          if (!id) return one_event(event::SignInFailed{id.error()});
          return one_event(event::SignedIn{std::move(*id)});
        });
}

void AuthController::reopen_sign_in(Repaint repaint) {
  // Without a provider ever chosen there is no browser sign-in to start again.
  if (!last_provider) return;
  // Leaves SigningIn first, because begin_sign_in returns without doing anything in that state.
  state = state::SignedOut{};
  begin_sign_in(*last_provider, std::move(repaint));
}

// Leaves the sign-in state alone; what the request gives travels inside the event.
void AuthController::fetch_providers(Repaint repaint) {
  spawn(repaint, [](const api::Client& c) -> std::vector<AuthEvent> {
    return one_event(event::ProvidersLoaded{api::fetch_providers(c)});
  });
}

// Does not set last_provider, so reopening still refers to the last browser provider chosen.
void AuthController::begin_dev_sign_in(std::string persona, Repaint repaint) {
  state = state::SigningIn{services_.now()};
  spawn(repaint, [persona = std::move(persona)](const api::Client& c) -> std::vector<AuthEvent> {
    auto id = api::dev_persona_login(c, persona);
    if (!id) return one_event(event::SignInFailed{id.error()});
    return one_event(event::SignedIn{std::move(*id)});
  });
}

namespace {

// Shared by e-mail sign-in and sign-up, which end in one of three ways: a failure, an identity, or
// an address that has to be verified before there is an identity.
std::vector<AuthEvent> email_events(Result<api::EmailOutcome> r) {
  if (!r) return one_event(event::SignInFailed{r.error()});
  if (auto* id = std::get_if<Identity>(&*r)) return one_event(event::SignedIn{std::move(*id)});
  return one_event(event::VerificationRequired{std::get<api::VerificationRequired>(*r).email});
}

}  // namespace

void AuthController::begin_email_sign_in(std::string email, std::string password, Repaint repaint) {
  state = state::SigningIn{services_.now()};
  spawn(repaint, [email = std::move(email), password = std::move(password)](const api::Client& c) {
    return email_events(api::email_login(c, email, password));
  });
}

// The confirmation is passed on with the password; the two are not compared here.
void AuthController::begin_email_sign_up(std::string email, std::string username, std::string password,
                                         std::string confirmation, Repaint repaint) {
  state = state::SigningIn{services_.now()};
  spawn(repaint, [email = std::move(email), username = std::move(username), password = std::move(password),
                  confirmation = std::move(confirmation)](const api::Client& c) {
    return email_events(api::email_signup(c, email, username, password, confirmation));
  });
}

void AuthController::begin_email_verification(std::string email, std::string code, Repaint repaint) {
  state = state::SigningIn{services_.now()};
  spawn(repaint, [email = std::move(email), code = std::move(code)](const api::Client& c) -> std::vector<AuthEvent> {
    auto id = api::verify_email_code(c, email, code);
    if (!id) return one_event(event::SignInFailed{id.error()});
    return one_event(event::SignedIn{std::move(*id)});
  });
}

// Does not enter SigningIn, since success only reports that the message was sent again and brings
// no identity.
void AuthController::begin_resend_verification(std::string email, Repaint repaint) {
  spawn(repaint, [email = std::move(email)](const api::Client& c) -> std::vector<AuthEvent> {
    auto r = api::resend_verification(c, email);
    if (!r) return one_event(event::SignInFailed{r.error()});
    return one_event(event::VerificationResent{});
  });
}

void AuthController::begin_forgot_password(std::string email, Repaint repaint) {
  // An earlier failure is cleared so that it does not stand beside the new request; other states
  // are kept.
  if (std::holds_alternative<state::Failed>(state)) state = state::SignedOut{};
  std::string normal = api::trim_unicode(email);
  for (char& ch : normal)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  spawn(repaint, [normal = std::move(normal)](const api::Client& c) -> std::vector<AuthEvent> {
    auto r = api::request_forgot_password(c, normal);
    if (!r) return one_event(event::SignInFailed{r.error()});
    return one_event(event::ResetCodeSent{normal});
  });
}

// Failure is reported as ResetFailed, unlike the first request for a code, which reports
// SignInFailed.
void AuthController::begin_resend_password_reset(std::string email, Repaint repaint) {
  spawn(repaint, [email = std::move(email)](const api::Client& c) -> std::vector<AuthEvent> {
    auto r = api::request_forgot_password(c, email);
    if (!r) return one_event(event::ResetFailed{r.error()});
    return one_event(event::ResetCodeResent{});
  });
}

void AuthController::begin_reset_password(std::string email, std::string code, std::string new_password,
                                          std::string confirmation, Repaint repaint) {
  // The reset state is kept and marked as submitting, with its old error removed, instead of being
  // replaced by SigningIn. In another state nothing is marked, but the request is still sent.
  if (auto* r = std::get_if<state::PasswordReset>(&state)) {
    r->error.reset();
    r->submitting = true;
  }
  spawn(repaint,
        [email = std::move(email), code = std::move(code), pw = std::move(new_password),
         confirmation = std::move(confirmation)](const api::Client& c) -> std::vector<AuthEvent> {
          auto id = api::reset_password_with_code(c, email, code, pw, confirmation);
          if (!id) return one_event(event::ResetFailed{id.error()});
          return one_event(event::SignedIn{std::move(*id)});
        });
}

void AuthController::cancel_password_reset() {
  // Only a reset or a failure falls back to signed out, so a call in another state, such as signed
  // in, keeps it. The time the code was sent is forgotten in either case.
  if (std::holds_alternative<state::PasswordReset>(state) || std::holds_alternative<state::Failed>(state))
    state = state::SignedOut{};
  reset_code_sent_at.reset();
}

}  // namespace client::auth
