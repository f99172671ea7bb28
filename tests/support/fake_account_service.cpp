/*
 * Runs an httplib server on a thread of its own, with one catch-all handler for five request
 * methods. Each request picks its answer and is logged under one mutex, then may wait on one
 * condition variable until its path is released. The test's calls change the same scripts, held
 * paths and log under that mutex. The constructor returns once the server is running, and the
 * destructor frees held requests before it stops the server.
 */
#include "tests/support/fake_account_service.hpp"

#include <httplib.h>

#include <deque>
#include <mutex>
#include <set>

namespace tests::support {

namespace {
// The server keeps the request methods it accepts in a function-local static of its own, filled by
// the first request it parses. The library is not built with ThreadSanitizer, so the race detector
// does not see the guard that orders that filling before a second pool thread reads the set, and
// reports a race between two requests parsed at once. Under the detector, one request to a
// throwaway server, whose threads are all joined before any real server starts its own, fills the
// set in an order the detector follows.
void fill_parser_statics() {
#if defined(__SANITIZE_THREAD__)
  static std::once_flag once;
  // Later services skip this, and one constructed at the same time on another thread waits here
  // until the filling is done.
  std::call_once(once, [] {
    httplib::Server s;
    s.Get("/", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    const int port = s.bind_to_any_port("127.0.0.1");
    std::thread t([&] { s.listen_after_bind(); });
    while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
      httplib::Client c("127.0.0.1", port);
      (void)c.Get("/");
    }
    s.stop();
    t.join();
  });
#endif
}
}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  auto lower = [](std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char above 127 may have.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::string want = lower(std::string(name));
  for (const auto& [k, v] : headers)
    if (lower(k) == want) return v;
  return std::nullopt;
}

ScriptedAnswer json_answer(int status, std::string body) {
  ScriptedAnswer a;
  a.status = status;
  a.body = std::move(body);
  return a;
}

ScriptedAnswer text_answer(int status, std::string body) {
  ScriptedAnswer a;
  a.status = status;
  a.body = std::move(body);
  a.content_type = "text/plain";
  return a;
}

ScriptedAnswer stream_answer(std::vector<std::string> chunks, int status) {
  ScriptedAnswer a;
  a.status = status;
  a.chunks = std::move(chunks);
  // The flag, not the presence of chunks, selects streaming, so an empty list still gives a
  // streamed answer with an empty body.
  a.streamed = true;
  a.content_type = "text/event-stream";
  return a;
}

// The mutex guards log, scripts, held and stopping. The condition variable serves two kinds of
// waiter, held handlers and wait_for(), so every signal is notify_all: a single wake-up could go
// to the wrong one.
struct FakeAccountService::Impl {
  httplib::Server server;
  std::thread thread;
  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  std::vector<RecordedRequest> log;
  std::map<std::string, std::deque<ScriptedAnswer>> scripts;
  std::set<std::string> held;
  bool stopping = false;

  void handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    r.body = req.body;
    // Stays in force when nothing is scripted for this method and path.
    ScriptedAnswer a = json_answer(404, R"({"error":"not_found"})");
    {
      std::lock_guard lock(mutex);
      auto it = scripts.find(req.method + " " + req.path);
      if (it != scripts.end() && !it->second.empty()) {
        // Copied, since the last answer must stay in the queue for later requests. With A and B
        // scripted, three requests get A, B and B.
        a = it->second.front();
        if (it->second.size() > 1) it->second.pop_front();
      }
      // Logged before the wait below, so wait_for() sees a held request. Its answer is already
      // chosen as well: replace() during the hold affects later requests only.
      log.push_back(std::move(r));
    }
    arrived.notify_all();
    {
      // A held path answers once the test releases it.
      std::unique_lock lock(mutex);
      arrived.wait(lock, [&] { return stopping || !held.count(req.method + " " + req.path); });
    }
    res.status = a.status;
    if (!a.streamed) {
      res.set_content(a.body, a.content_type.c_str());
      return;
    }
    // The provider runs after this handler has returned, when the local answer is gone, so the
    // pieces and the position are shared with the lambda.
    auto chunks = std::make_shared<std::vector<std::string>>(a.chunks);
    auto next = std::make_shared<std::size_t>(0);
    res.set_chunked_content_provider(a.content_type.c_str(), [chunks, next](std::size_t, httplib::DataSink& sink) {
      // Each call sends one piece, and the call after the last piece ends the body. Two pieces
      // take three calls.
      if (*next < chunks->size()) {
        const std::string& c = (*chunks)[(*next)++];
        sink.write(c.data(), c.size());
      } else {
        sink.done();
      }
      return true;
    });
  }
};

FakeAccountService::FakeAccountService() : impl_(std::make_unique<Impl>()) {
  fill_parser_statics();
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
  impl_->server.Get(".*", handler);
  impl_->server.Post(".*", handler);
  impl_->server.Put(".*", handler);
  impl_->server.Delete(".*", handler);
  impl_->server.Patch(".*", handler);
  // Binding comes before the thread starts, so the port is known here, and connections have a
  // bound socket to reach.
  int port = impl_->server.bind_to_any_port("127.0.0.1");
  port_ = static_cast<std::uint16_t>(port);
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeAccountService::~FakeAccountService() {
  {
    std::lock_guard lock(impl_->mutex);
    // Must come before stop and join: a handler still waiting on a held path would keep the server
    // thread from ending. Setting it under the mutex means no handler can miss it between testing
    // its condition and falling asleep.
    impl_->stopping = true;
  }
  impl_->arrived.notify_all();
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string FakeAccountService::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeAccountService::answer(const std::string& method, const std::string& path, ScriptedAnswer a) {
  std::lock_guard lock(impl_->mutex);
  // The key has the form "GET /path". The first use creates an empty queue, which handle() treats
  // as unscripted.
  auto& q = impl_->scripts[method + " " + path];
  q.push_back(std::move(a));
}

void FakeAccountService::replace(const std::string& method, const std::string& path, ScriptedAnswer a) {
  std::lock_guard lock(impl_->mutex);
  auto& q = impl_->scripts[method + " " + path];
  q.clear();
  q.push_back(std::move(a));
}

void FakeAccountService::hold(const std::string& method, const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  // A set, so holding a path twice still takes just one release.
  impl_->held.insert(method + " " + path);
}

void FakeAccountService::release(const std::string& method, const std::string& path) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->held.erase(method + " " + path);
  }
  // Wakes all waiters; those whose own path is still held go back to waiting.
  impl_->arrived.notify_all();
}

std::vector<RecordedRequest> FakeAccountService::requests() const {
  std::lock_guard lock(impl_->mutex);
  // A copy taken under the lock, so the caller can read it while more requests arrive.
  return impl_->log;
}

std::vector<RecordedRequest> FakeAccountService::requests_to(const std::string& method, const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<RecordedRequest> out;
  for (const auto& r : impl_->log)
    if (r.method == method && r.path == path) out.push_back(r);
  return out;
}

bool FakeAccountService::wait_for(const std::string& method, const std::string& path, std::size_t n,
                                  std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  // Counts the whole log, including requests that came before this call; to wait for a second one,
  // pass 2. Gives false if the count is still short at the timeout.
  return impl_->arrived.wait_for(lock, timeout, [&] {
    std::size_t count = 0;
    for (const auto& r : impl_->log)
      if (r.method == method && r.path == path) ++count;
    return count >= n;
  });
}

// Gives the first value of that key exactly as written, without percent-decoding. For
// "/cb?port=5&state=x" and "state", the first piece "port=5" ends at the '&' at 6, the search goes
// on from 7, and "x" is returned. A piece without '=' is passed over.
std::optional<std::string> FakeAccountService::query_value(const std::string& url, const std::string& key) {
  auto q = url.find('?');
  if (q == std::string::npos) return std::nullopt;
  std::string query = url.substr(q + 1);
  size_t pos = 0;
  // Equality is allowed for a query ending in '&': pos is then the size, and substr gives an empty
  // piece.
  while (pos <= query.size()) {
    size_t amp = query.find('&', pos);
    std::string piece = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    auto eq = piece.find('=');
    if (eq != std::string::npos && piece.substr(0, eq) == key) return piece.substr(eq + 1);
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return std::nullopt;
}

std::optional<FakeAccountService::BrowserAnswer> FakeAccountService::visit_callback(std::uint16_t port,
                                                                                    const std::string& target,
                                                                                    std::optional<std::string> host) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(5);
  c.set_read_timeout(10);
  httplib::Headers headers;
  // A given host replaces the Host header that httplib would otherwise fill in itself.
  if (host) headers.emplace("Host", *host);
  auto res = c.Get(target.c_str(), headers);
  // Empty only when no response came; an error status is still an answer and is returned.
  if (!res) return std::nullopt;
  return BrowserAnswer{res->status, res->body};
}

}  // namespace tests::support
