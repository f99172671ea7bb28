/*
 * Carries HTTP requests over libcurl, which is opened at run time. Sending and streaming run the
 * same loop: a fresh EasyHandle for each hop, prepare to set it up, the transfer, then next_hop to
 * choose between another address and the end. Redirects are followed here and not by curl, so that
 * options.refuse_redirect can judge each address before it is asked. send gathers the body in a
 * string, while stream passes status and data to the sink through stream_body as they arrive.
 * held_until puts a condition in front of any transport.
 */
#include "client/src/api/http.hpp"

#include <curl/curl.h>

#include <cstdlib>

#include <fmt/format.h>

#include "base/src/diag.hpp"
#include "base/src/shared_library.hpp"

namespace client::api {

namespace {

// libcurl's calls, from the library opened and set up on the first request; without it no
// request can be built.
struct CurlCalls {
  // decltype takes only the type from curl's header, so each pointer has the exact signature
  // without the program linking to the symbol.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  // True only when every pointer above was bound; until then none of them may be called.
  bool ready = false;
};

// Initialising a static is thread-safe, so curl_global_init runs once, before the first handle
// exists. A failure is kept as well: later requests do not try to open the library again. lib is
// static so that it outlives the lambda, as the pointers taken from it do.
const CurlCalls& libcurl() {
  static const CurlCalls api = [] {
    static const base::SharedLibrary lib({"libcurl.so.4"});
    CurlCalls a;
    a.ready = lib.bind(a.global_init, "curl_global_init") && lib.bind(a.easy_init, "curl_easy_init") &&
              lib.bind(a.easy_cleanup, "curl_easy_cleanup") && lib.bind(a.easy_setopt, "curl_easy_setopt") &&
              lib.bind(a.easy_getinfo, "curl_easy_getinfo") && lib.bind(a.easy_perform, "curl_easy_perform") &&
              lib.bind(a.easy_strerror, "curl_easy_strerror") && lib.bind(a.slist_append, "curl_slist_append") &&
              lib.bind(a.slist_free_all, "curl_slist_free_all");
    if (a.ready) a.global_init(CURL_GLOBAL_DEFAULT);
    return a;
  }();
  return api;
}

// Owns one curl handle and its header list for a single hop. It cannot be copied: both would be
// freed twice, and curl holds the address of this very error buffer. curl stays null when the
// library is missing, which prepare reports.
struct EasyHandle {
  CURL* curl = nullptr;
  curl_slist* headers = nullptr;
  char error[CURL_ERROR_SIZE] = {0};
  EasyHandle() : curl(libcurl().ready ? libcurl().easy_init() : nullptr) {}
  ~EasyHandle() {
    // curl does not copy the header list, so it is kept until here, after the transfer.
    if (headers) libcurl().slist_free_all(headers);
    if (curl) libcurl().easy_cleanup(curl);
  }
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;
};

// The text of a failed transfer, as the user reads it; curl's own detail (the buffer when curl
// filled it, else its code's text) goes to the log.
std::string failure_text(const EasyHandle& h, CURLcode code) {
  std::string detail = h.error;
  if (detail.empty()) detail = libcurl().easy_strerror(code);
  base::diag_err("http", base::log_escaped(fmt::format("transfer failed (curl {}): {}", static_cast<int>(code), detail)));
  return std::string(transfer_failure_sentence(static_cast<int>(code)));
}

// Sets everything except where the body goes, which the caller adds. curl keeps pointers to the
// request body and to h, so both must stay alive and unchanged until the transfer has ended.
Result<void> prepare(EasyHandle& h, const HttpRequest& request, const HttpOptions& options) {
  if (!h.curl) return base::err("the HTTP client could not be built");
  CURL* c = h.curl;
  libcurl().easy_setopt(c, CURLOPT_ERRORBUFFER, h.error);
  libcurl().easy_setopt(c, CURLOPT_URL, request.url.c_str());
  // Keeps curl from using signals for its timeouts, which would disturb a program with several
  // threads.
  libcurl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A redirect must come back as an answer, so that next_hop can judge it.
  libcurl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // This covers redirect targets too, since every hop gets a handle prepared here.
  libcurl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // An empty variable counts as unset and leaves curl's own choice of certificates in place.
  if (const char* authorities = std::getenv("SSL_CERT_FILE"); authorities && *authorities)
    libcurl().easy_setopt(c, CURLOPT_CAINFO, authorities);
  libcurl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  // Without a total limit only the connecting phase is bounded, and a stream may stay open as long
  // as it likes.
  if (options.total_timeout)
    libcurl().easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout->count()));
  // "*" matches every host, so proxies named in the environment are passed over as well.
  if (options.no_proxy) libcurl().easy_setopt(c, CURLOPT_NOPROXY, "*");
  // curl takes both times in seconds. Once the connection has been idle for the given time, a
  // probe goes out every 15 seconds, so a dead peer is noticed on a stream that is merely quiet.
  if (options.keepalive_idle) {
    libcurl().easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    libcurl().easy_setopt(c, CURLOPT_TCP_KEEPIDLE, static_cast<long>(options.keepalive_idle->count()));
    libcurl().easy_setopt(c, CURLOPT_TCP_KEEPINTVL, 15L);
  }
  if (request.method == "GET") {
    libcurl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "POST" && !request.body) {
    // The empty body has to be given explicitly; with CURLOPT_POST alone curl would ask its read
    // callback for data, which by default reads standard input.
    libcurl().easy_setopt(c, CURLOPT_POST, 1L);
    libcurl().easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
    libcurl().easy_setopt(c, CURLOPT_POSTFIELDS, "");
  } else {
    // This replaces only the method word. A DELETE or a POST with content gets its body from the
    // fields set below.
    libcurl().easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.body) {
    // With the size given, zero bytes inside the body do not end it. curl reads the data from the
    // request's own string and makes no copy.
    libcurl().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    libcurl().easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
  }
  // curl adds "Expect: 100-continue" to larger bodies; the service answers at once instead.
  h.headers = libcurl().slist_append(h.headers, "Expect:");
  // curl_slist_append copies the text, so the temporary string may vanish after the call. It
  // returns the head of the list, which has to be stored each time.
  for (const auto& [name, value] : request.headers)
    h.headers = libcurl().slist_append(h.headers, fmt::format("{}: {}", name, value).c_str());
  libcurl().easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);
  libcurl().easy_setopt(c, CURLOPT_USERAGENT, "Tessaline");
  return base::ok();
}

// The data has no terminating zero, so the length counts. Returning anything but the full size
// would make curl abort the transfer.
size_t append_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Other 3xx statuses, such as 304, are ordinary answers here.
bool is_redirect(CURL* curl) {
  long code = 0;
  libcurl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Where a redirect answer sends the request (curl resolves a relative Location against the
// address asked, once the answer is in); none for any other answer.
std::optional<std::string> redirect_of(CURL* curl) {
  if (!is_redirect(curl)) return std::nullopt;
  char* next = nullptr;
  // The address belongs to the curl handle, so it is copied into a string before the handle is
  // cleaned up.
  if (libcurl().easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next || !*next) return std::nullopt;
  return std::string(next);
}

// The next address of a redirect answer when the options follow one more; none when the answer is
// the answer. A refused address is the error.
Result<std::optional<std::string>> next_hop(CURL* curl, const HttpOptions& options, int hops) {
  // Testing the limit first makes the last permitted answer final, even if it is a redirect. With
  // max_redirects 2, hops 0 and 1 may lead on and hop 2 ends it, three requests at most; with 0
  // the first answer is returned as it is.
  if (hops >= options.max_redirects) return std::optional<std::string>();
  auto next = redirect_of(curl);
  if (!next) return std::optional<std::string>();
  if (options.refuse_redirect)
    if (auto why = options.refuse_redirect(*next)) return base::err(std::move(*why));
  return next;
}

// What stream_body needs to know during one hop. It lives on the stack of stream, and curl passes
// its address back with every piece of data.
struct StreamState {
  CURL* curl;
  const StreamSink* sink;
  bool follows = false;  // a redirect answer is followed: its body is not the caller's (nor is
                         // that of one naming nowhere to go, whose status alone is told)
  bool status_sent = false;
  // Set when the sink asked to end, so that stream can tell this from a transfer that broke.
  bool stopped = false;
  bool redirected = false;
};

// Calls the sink in a fixed order: length, then status, both once before the first data, then each
// piece of data. A sink function that is not set is skipped.
size_t stream_body(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<StreamState*>(user);
  // The status is looked at only before anything was told to the sink; once redirected is set, the
  // remaining pieces are dropped without asking again.
  if (s->redirected || (!s->status_sent && s->follows && is_redirect(s->curl))) {
    s->redirected = true;
    // Claiming the full size lets curl finish the redirect answer normally, so that next_hop can
    // read its target.
    return size * count;
  }
  if (!s->status_sent) {
    s->status_sent = true;
    long code = 0;
    libcurl().easy_getinfo(s->curl, CURLINFO_RESPONSE_CODE, &code);
    if (s->sink->on_length) {
      curl_off_t length = -1;
      libcurl().easy_getinfo(s->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      // curl gives -1 when the answer states no length, and the sink then gets nothing instead of
      // a number.
      s->sink->on_length(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
    }
    if (s->sink->on_status && !s->sink->on_status(static_cast<std::uint16_t>(code))) {
      s->stopped = true;
      // Taking 0 bytes of a non-empty piece makes curl end the transfer with a write error;
      // stopped marks that error as wanted.
      return 0;
    }
  }
  if (s->sink->on_data && !s->sink->on_data(std::string_view(data, size * count))) {
    s->stopped = true;
    return 0;
  }
  return size * count;
}

// Holds no state of its own, so one object can serve several threads: each request works on its
// own handle. The price is a new connection for each hop.
class CurlTransport final : public HttpTransport {
 public:
  Result<HttpResponse> send(const HttpRequest& request, const HttpOptions& options) const override {
    // A copy, because following a redirect replaces the URL while the caller's request is const.
    HttpRequest hop = request;
    for (int hops = 0;; ++hops) {
      EasyHandle h;
      auto prepared = prepare(h, hop, options);
      if (!prepared) return base::err(prepared.error());
      // Created anew for each hop, so the body of a redirect never ends up in front of the final
      // one.
      HttpResponse response;
      libcurl().easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, append_body);
      libcurl().easy_setopt(h.curl, CURLOPT_WRITEDATA, &response.body);
      CURLcode code = libcurl().easy_perform(h.curl);
      // Whatever part of the body had arrived is dropped; the caller gets a whole answer or an
      // error.
      if (code != CURLE_OK) return base::err(failure_text(h, code));
      auto next = next_hop(h.curl, options, hops);
      if (!next) return base::err(next.error());
      if (*next) {
        hop.url = std::move(**next);
        continue;
      }
      // curl writes a long through this pointer, so the narrower status type cannot be passed
      // directly.
      long status = 0;
      libcurl().easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &status);
      response.status = static_cast<std::uint16_t>(status);
      return response;
    }
  }

  Result<void> stream(const HttpRequest& request, const HttpOptions& options, const StreamSink& sink) const override {
    HttpRequest hop = request;
    for (int hops = 0;; ++hops) {
      EasyHandle h;
      auto prepared = prepare(h, hop, options);
      if (!prepared) return base::err(prepared.error());
      // The same limit as in next_hop, so both agree on whether a redirect is followed. On the
      // last permitted hop follows is false, and a redirect's body goes to the sink like any
      // other.
      StreamState state{h.curl, &sink, hops < options.max_redirects};
      libcurl().easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, stream_body);
      libcurl().easy_setopt(h.curl, CURLOPT_WRITEDATA, &state);
      CURLcode code = libcurl().easy_perform(h.curl);
      // Must come before the test of code: a sink that stops makes curl report a failure, yet for
      // the caller this is a normal end.
      if (state.stopped) return base::ok();
      if (code != CURLE_OK) return base::err(failure_text(h, code));
      // No status sent means that the body was empty or belonged to a redirect. Once the sink has
      // seen a status, no other address may be tried, or it would get two answers.
      if (!state.status_sent) {
        auto next = next_hop(h.curl, options, hops);
        if (!next) return base::err(next.error());
        if (*next) {
          hop.url = std::move(**next);
          continue;
        }
        // An answer without a body: the status still has to be told.
        long status = 0;
        libcurl().easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &status);
        // The return value has no use here, as nothing is left to stop. on_length is not called
        // for an answer without a body.
        if (sink.on_status) sink.on_status(static_cast<std::uint16_t>(status));
      }
      return base::ok();
    }
  }
};

}  // namespace

// The sentences start in lower case because callers put them after words of their own and a colon.
// Codes without a case of their own get the general sentence.
std::string_view transfer_failure_sentence(int curl_code) {
  switch (static_cast<CURLcode>(curl_code)) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
      return "the server's address was not found. Check that this computer is online.";
    case CURLE_COULDNT_CONNECT:
      return "the server did not answer. Check that this computer is online, or try again later.";
    case CURLE_OPERATION_TIMEDOUT:
      return "the server took too long to answer. Try again in a moment.";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return "the server's secure connection could not be trusted, so nothing was sent.";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return "the connection to the server broke off. Try again in a moment.";
    default: return "the connection to the server failed. Try again in a moment.";
  }
}

// Made on the first call and shared from then on.
std::shared_ptr<const HttpTransport> curl_transport() {
  static const auto transport = std::make_shared<const CurlTransport>();
  return transport;
}

namespace {

// Asks go_on_ once before each request, on the calling thread. Redirect hops and a stream already
// running are not checked again. Both inner and go_on must be set, as neither is tested before
// use.
class HeldTransport final : public HttpTransport {
 public:
  HeldTransport(std::shared_ptr<const HttpTransport> inner, std::function<bool()> go_on, std::string refused)
      : inner_(std::move(inner)), go_on_(std::move(go_on)), refused_(std::move(refused)) {}
  Result<HttpResponse> send(const HttpRequest& request, const HttpOptions& options) const override {
    if (!go_on_()) return base::err(refused_);
    return inner_->send(request, options);
  }
  Result<void> stream(const HttpRequest& request, const HttpOptions& options, const StreamSink& sink) const override {
    if (!go_on_()) return base::err(refused_);
    return inner_->stream(request, options, sink);
  }

 private:
  std::shared_ptr<const HttpTransport> inner_;
  std::function<bool()> go_on_;
  std::string refused_;
};

}  // namespace

std::shared_ptr<const HttpTransport> held_until(std::shared_ptr<const HttpTransport> inner,
                                                std::function<bool()> go_on, std::string refused) {
  return std::make_shared<const HeldTransport>(std::move(inner), std::move(go_on), std::move(refused));
}

// The views point to string literals and stay valid for the whole run. An unlisted status gives an
// empty view, which status_text relies on.
std::string_view reason_phrase(std::uint16_t status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "";
  }
}

// 404 gives "404 Not Found"; a number without a phrase, such as 599, gives "599" with no blank
// after it.
std::string status_text(std::uint16_t status) {
  std::string_view phrase = reason_phrase(status);
  if (phrase.empty()) return fmt::format("{}", status);
  return fmt::format("{} {}", status, phrase);
}

}  // namespace client::api
