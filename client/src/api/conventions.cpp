/*
 * Builds the requests to the account and room service and reads its JSON answers. A base address
 * comes from auth_base_url, goes through client_for, which strips slashes and chooses the proxy
 * setting, and ends in a Client whose send and stream both pass through request, where the token
 * rule is applied. The loopback and test-address checks split a URL with the same authority_of, so
 * they agree on what its host is. Answers are parsed by parse_json and then read member by member,
 * a wrong type counting as absent. The one piece of shared state is an atomic flag that
 * auth_base_url consults on each call.
 */
#include "client/src/api/conventions.hpp"

#include <nlohmann/json.hpp>
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>

#include <fmt/format.h>

#include "base/src/json.hpp"
#include "base/src/json_codec.hpp"
#include "base/src/json_reader.hpp"
#include "base/src/json_value.hpp"
#include "base/src/utf8.hpp"

namespace client::api {

namespace {

// Atomic, so one thread may build an address while another sets the flag. Nothing here sets it
// back to false.
std::atomic<bool> g_no_default_servers{false};

// Folds only A-Z, by hand, so the process locale has no influence and bytes above ASCII must match
// exactly.
bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool is_loopback_ip(std::string_view host) {
  std::string h(host);
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

// The environment value when it is set and valid UTF-8.
std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  std::string s(v);
  if (!base::utf8_valid(s)) return std::nullopt;
  return s;
}

// An absent port and an empty one are kept apart: "localhost" has no port, "localhost:" has an
// empty one. The text is not checked here; the callers decide what a port may look like.
struct Authority {
  std::string host;  // without brackets
  bool bracketed = false;
  std::optional<std::string> port;
};

// scheme "://" authority: the authority without user information, split into host and port.
std::optional<Authority> authority_of(std::string_view url) {
  auto sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  for (char c : url.substr(0, sep))
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return std::nullopt;
  std::string_view rest = url.substr(sep + 3);
  std::string_view auth = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = auth.rfind('@'); at != std::string_view::npos) auth = auth.substr(at + 1);
  Authority a;
  // An IPv6 address has colons of its own, so the port is looked for only behind the bracket:
  // "[::1]:9000" gives host "::1" and port "9000".
  if (!auth.empty() && auth.front() == '[') {
    auto close = auth.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    a.host = std::string(auth.substr(1, close - 1));
    a.bracketed = true;
    std::string_view after = auth.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      a.port = std::string(after.substr(1));
    }
  } else {
    auto colon = auth.rfind(':');
    if (colon == std::string_view::npos) {
      a.host = std::string(auth);
    } else {
      a.host = std::string(auth.substr(0, colon));
      a.port = std::string(auth.substr(colon + 1));
    }
  }
  return a;
}

}  // namespace

void set_no_default_servers() { g_no_default_servers.store(true); }
bool no_default_servers() { return g_no_default_servers.load(); }

// The result is a view into the caller's text and must not outlive it.
std::string_view trim_ascii(std::string_view text) {
  const char* ws = " \t\n\r\f\v";
  auto b = text.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  auto e = text.find_last_not_of(ws);
  return text.substr(b, e - b + 1);
}

// ASCII and Unicode spaces may alternate, so passes repeat until one removes nothing: for a
// no-break space, a blank and "a", the first pass takes the no-break space, the second the blank,
// the third ends the loop. Whole sequences are compared, so a valid UTF-8 character is never cut.
std::string trim_unicode(std::string_view text) {
  // ASCII white space plus the Unicode spaces a user can type (no-break, ideographic, ...).
  static const char* const kSpaces[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
                                        "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
                                        "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
                                        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  std::string_view t = text;
  bool changed = true;
  while (changed) {
    changed = false;
    std::string_view a = trim_ascii(t);
    if (a.size() != t.size()) {
      t = a;
      changed = true;
    }
    for (const char* s : kSpaces) {
      std::string_view sp(s);
      if (t.starts_with(sp)) {
        t.remove_prefix(sp.size());
        changed = true;
      }
      if (t.ends_with(sp)) {
        t.remove_suffix(sp.size());
        changed = true;
      }
    }
  }
  return std::string(t);
}

// Paths are appended with their own leading "/", so a slash left here would be doubled. A text of
// slashes alone becomes empty.
std::string trim_trailing_slashes(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::string(url);
}

// With the flag set, the variable counts only if it is test-safe, and it is not trimmed first.
// Otherwise white space around it is dropped, and a blank value counts as unset.
std::string auth_base_url() {
  std::string base;
  if (no_default_servers()) {
    base = test_server_from_env("AUTH_SERVER_URL", kDiscardAddress);
  } else {
    auto v = env_text("AUTH_SERVER_URL");
    std::string trimmed = v ? trim_unicode(*v) : std::string();
    base = trimmed.empty() ? std::string(kDefaultOrigin) : trimmed;
  }
  return trim_trailing_slashes(base);
}

// The fallback is returned without the test-safe check, so the caller answers for it.
std::string test_server_from_env(const char* name, std::string_view fallback) {
  auto v = env_text(name);
  if (v && is_test_safe_url(*v)) return *v;
  return std::string(fallback);
}

bool is_test_safe_url(std::string_view url) {
  auto a = authority_of(url);
  if (!a || !a->port) return false;
  std::string_view port = *a->port;
  // from_chars takes no plus sign. Dropping it lets "+8080" be read as 8080 and meet the reserved
  // list.
  if (!port.empty() && port.front() == '+') port.remove_prefix(1);
  if (port.empty()) return false;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The end check refuses "80x", where from_chars stops after 80. The 32-bit value lets 65536 be
  // seen as too large instead of wrapping to 0.
  if (ec != std::errc() || end != port.data() + port.size() || value > 65535) return false;
  bool loopback = false;
  if (a->bracketed) {
    loopback = is_loopback_ip(a->host) && a->host.find(':') != std::string::npos;
  } else {
    in_addr v4{};
    loopback = ascii_iequals(a->host, "localhost") ||
               (inet_pton(AF_INET, a->host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127);
  }
  if (!loopback) return false;
  return std::find(std::begin(kReservedPorts), std::end(kReservedPorts), value) == std::end(kReservedPorts);
}

// Looser than is_test_safe_url about the port: it may be missing or empty and is not compared with
// the reserved ones, but other characters than digits refuse the URL.
bool is_loopback_url(std::string_view url) {
  auto a = authority_of(url);
  if (!a || a->host.empty()) return false;
  if (a->port && !a->port->empty() &&
      !std::all_of(a->port->begin(), a->port->end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  if (ascii_iequals(a->host, "localhost")) return true;
  return is_loopback_ip(a->host);
}

// An exact comparison: "LOCALHOST:5000" or a host without its port does not match.
bool is_acceptable_host(std::string_view host, std::uint16_t port) {
  return host == fmt::format("127.0.0.1:{}", port) || host == fmt::format("localhost:{}", port);
}

bool may_carry_token(std::string_view url) {
  if (url.size() >= 8 && ascii_iequals(url.substr(0, 8), "https://")) return true;
  return is_loopback_url(url);
}

// A null transport is replaced by the shared curl one, so the calls below can use transport_
// without a test.
Client::Client(std::shared_ptr<const HttpTransport> transport, std::string base_url, HttpOptions options)
    : transport_(transport ? std::move(transport) : curl_transport()), base_(std::move(base_url)), options_(options) {}

// Both send and stream come through here, so the Authorization header is added only after the
// address has passed may_carry_token. The refusal names the host alone, not the path or query.
Result<HttpRequest> Client::request(std::string_view method, std::string url,
                                    std::optional<std::string_view> token) const {
  HttpRequest req;
  req.method = std::string(method);
  if (token) {
    if (!may_carry_token(url)) {
      auto a = authority_of(url);
      return base::err(fmt::format("Refused to send your session to {} over an unencrypted connection.",
                                   a && !a->host.empty() ? a->host : std::string("that address")));
    }
    req.headers.emplace_back("Authorization", fmt::format("Bearer {}", *token));
  }
  req.url = std::move(url);
  return req;
}

// An HTTP error status is not turned into an error here; the caller has to look at the status of
// the response.
Result<HttpResponse> Client::send(std::string_view method, std::string url, std::optional<std::string_view> token,
                                  std::optional<std::string> json_body,
                                  std::vector<std::pair<std::string, std::string>> headers) const {
  auto req = request(method, std::move(url), token);
  if (!req) return base::err(req.error());
  for (auto& h : headers) req->headers.push_back(std::move(h));
  if (json_body) {
    req->headers.emplace_back("Content-Type", "application/json");
    req->body = std::move(json_body);
  }
  return transport_->send(*req, options_);
}

Result<void> Client::stream(std::string url, std::optional<std::string_view> token, const StreamSink& sink) const {
  auto req = request("GET", std::move(url), token);
  if (!req) return base::err(req.error());
  return transport_->stream(*req, options_, sink);
}

Client client(std::shared_ptr<const HttpTransport> transport) {
  return client_for(std::move(transport), auth_base_url());
}

// An empty timeout leaves the whole transfer without a limit, which a long-running stream needs.
Client client_for(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                  std::optional<std::chrono::milliseconds> timeout) {
  HttpOptions options;
  options.total_timeout = timeout;
  options.no_proxy = is_loopback_url(base_url);
  return Client(std::move(transport), trim_trailing_slashes(base_url), options);
}

// The first parse supplies the reason when the body is malformed; the value then comes from a
// second reading of the same text.
Result<nlohmann::json> parse_json(std::string_view body) {
  auto tape = base::json::detail::parse(body);
  if (!tape) return base::err(fmt::format("error decoding response body: {}", tape.error()));
  nlohmann::json v = base::json::parse_value(body);
  if (v.is_discarded()) return base::err("error decoding response body");
  return v;
}

// A literal null and an unreadable body look alike afterwards. The member readers below find
// nothing in either, so callers need no separate test.
nlohmann::json json_or_null(std::string_view body) {
  auto v = parse_json(body);
  return v ? std::move(*v) : nlohmann::json(nullptr);
}

std::optional<std::string> string_member(const nlohmann::json& v, std::string_view key) {
  if (!v.is_object()) return std::nullopt;
  auto it = v.find(key);
  if (it == v.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<bool> bool_member(const nlohmann::json& v, std::string_view key) {
  if (!v.is_object()) return std::nullopt;
  auto it = v.find(key);
  if (it == v.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<std::int64_t> i64_member(const nlohmann::json& v, std::string_view key) {
  if (!v.is_object()) return std::nullopt;
  auto it = v.find(key);
  if (it == v.end()) return std::nullopt;
  // is_number_integer is true for unsigned numbers too, so they must be handled first:
  // 9223372036854775808 is one above the signed maximum and would otherwise come out negative.
  if (it->is_number_unsigned()) {
    auto u = it->get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
    return std::nullopt;
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

// The pointer leads into v and holds only while v lives unchanged. An empty array still gives a
// non-null pointer.
const nlohmann::json* array_member(const nlohmann::json& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(key);
  if (it == v.end() || !it->is_array()) return nullptr;
  return &*it;
}

std::string compact(const nlohmann::json& v) { return base::json::write_value(v); }

}  // namespace client::api
