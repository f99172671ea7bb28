// The invitation stream: reading server-sent events, the stream's own client, one connection to
// its end, and the delay between connections. Apart from the other room calls (rooms.cpp).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "base/src/json_value_text.hpp"
#include "base/src/utf8.hpp"
#include "client/src/api/account.hpp"
#include "client/src/api/rooms.hpp"

namespace client::api {

Result<void> SseReader::feed(std::string_view bytes, bool& keep_going) {
  keep_going = true;
  pending_.append(bytes);
  std::size_t start = 0;
  while (true) {
    auto nl = pending_.find('\n', start);
    if (nl == std::string::npos) break;
    std::string text = pending_.substr(start, nl + 1 - start);
    start = nl + 1;
    if (stop_requested && stop_requested()) {
      keep_going = false;
      break;
    }
    auto r = line(std::move(text), keep_going);
    if (!r) return r;
    if (!keep_going) break;
  }
  pending_.erase(0, start);
  return base::ok();
}

Result<void> SseReader::line(std::string text, bool& keep_going) {
  if (!base::utf8_valid(text)) return base::err("stream did not contain valid UTF-8");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) {
    if (data_.empty()) return base::ok();
    std::string data = std::move(data_);
    data_.clear();
    nlohmann::json v = base::json::parse_value(data);
    if (v.is_discarded()) return base::ok();
    keep_going = on_event_(v);
    return base::ok();
  }
  if (text.size() >= 5 && text.compare(0, 5, "data:") == 0) {
    std::string_view rest(text);
    rest.remove_prefix(5);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    data_.append(rest);
  }
  return base::ok();
}

Client stream_client(std::shared_ptr<const HttpTransport> transport) {
  std::string base = auth_base_url();
  HttpOptions options;
  options.total_timeout.reset();
  options.no_proxy = is_loopback_url(base);
  options.keepalive_idle = std::chrono::seconds(30);
  return Client(std::move(transport), base, options);
}

StreamEnd stream_invitations(const Client& c, std::string_view token, const std::atomic<bool>& stop,
                             const std::function<void(std::vector<PendingInvitation>)>& deliver) {
  std::optional<StreamEnd> end;
  SseReader reader([&](const nlohmann::json& v) {
    if (stop.load()) return false;
    deliver(invitations_of(v));
    return true;
  });
  reader.stop_requested = [&] { return stop.load(); };
  StreamSink sink;
  sink.on_status = [&](std::uint16_t status) {
    if (status == 404)
      end = StreamEnd{StreamEnd::Kind::NotOffered, ""};
    else if (status == 401)
      end = StreamEnd{StreamEnd::Kind::Unauthorized, ""};
    else if (!is_success(status))
      end = StreamEnd{StreamEnd::Kind::Failed, fmt::format("stream: HTTP {}", status_text(status))};
    if (!end && stop.load()) end = StreamEnd{StreamEnd::Kind::Closed, ""};
    return !end.has_value();
  };
  sink.on_data = [&](std::string_view chunk) {
    bool keep_going = true;
    auto r = reader.feed(chunk, keep_going);
    if (!r) {
      end = StreamEnd{StreamEnd::Kind::Failed, r.error()};
      return false;
    }
    if (!keep_going) end = StreamEnd{StreamEnd::Kind::Closed, ""};
    return keep_going;
  };
  auto r = c.stream(c.base_url() + "/api/invitations/stream", token, sink);
  if (end) return *end;
  if (!r) return StreamEnd{StreamEnd::Kind::Failed, r.error()};
  return StreamEnd{StreamEnd::Kind::Closed, ""};
}

std::chrono::milliseconds next_backoff(std::uint32_t attempt, std::mt19937_64& rng) {
  std::uint64_t ceiling = std::min<std::uint64_t>(500ull << std::min<std::uint32_t>(attempt, 6), 5000);
  if (ceiling <= 500) return std::chrono::milliseconds(500);
  std::uniform_int_distribution<std::uint64_t> pick(500, ceiling);
  return std::chrono::milliseconds(pick(rng));
}

}  // namespace client::api
