#pragma once
// A stand-in for the account and room service, on a loopback port of its own: it records every
// request (method, target, headers, body) and answers from scripts the test writes beforehand.
// It also plays the browser's part of a browser sign-in: given the start address the application
// opened, it sends the browser back to the application's loopback callback.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tests::support {

struct RecordedRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the first header of that name (compared ignoring case), if any.
  std::optional<std::string> header(std::string_view name) const;
};

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  // A streamed answer: these pieces are sent one after the other (chunked), then the body ends.
  std::vector<std::string> chunks;
  bool streamed = false;
};

ScriptedAnswer json_answer(int status, std::string body);
ScriptedAnswer text_answer(int status, std::string body);
ScriptedAnswer stream_answer(std::vector<std::string> chunks, int status = 200);

class FakeAccountService {
 public:
  FakeAccountService();
  ~FakeAccountService();
  FakeAccountService(const FakeAccountService&) = delete;
  FakeAccountService& operator=(const FakeAccountService&) = delete;

  std::uint16_t port() const { return port_; }
  std::string base_url() const;

  // Scripts "METHOD /path" (path without query): each request takes the next answer; the last
  // one stays for every later request. Unscripted paths answer 404 {"error":"not_found"}.
  void answer(const std::string& method, const std::string& path, ScriptedAnswer a);
  // Drops what was scripted for "METHOD /path" and answers every request with `a`.
  void replace(const std::string& method, const std::string& path, ScriptedAnswer a);
  void answer_json(const std::string& method, const std::string& path, int status, std::string body) {
    answer(method, path, json_answer(status, std::move(body)));
  }

  // Requests to "METHOD /path" are recorded as they come but answered only once the path is
  // released (or the service stops): what a client shows before its answer can be looked at.
  void hold(const std::string& method, const std::string& path);
  void release(const std::string& method, const std::string& path);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests_to(const std::string& method, const std::string& path) const;
  // Waits (at most `timeout`) until `n` requests of that method and path have arrived.
  bool wait_for(const std::string& method, const std::string& path, std::size_t n,
                std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

  // The browser's part: reads "port" and "state" from the start address and asks the
  // application's listener for "/callback?code=<code>&state=<state>" with Host 127.0.0.1:<port>.
  // Gives the listener's status and body, or nothing when it could not be reached.
  struct BrowserAnswer {
    int status = 0;
    std::string body;
  };
  static std::optional<BrowserAnswer> visit_callback(std::uint16_t port, const std::string& target,
                                                     std::optional<std::string> host = std::nullopt);
  static std::optional<std::string> query_value(const std::string& url, const std::string& key);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

}  // namespace tests::support
