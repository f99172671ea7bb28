#pragma once
// The calls that carry per-account data kept in step with the service (favourite tools, symbol
// overrides) and a reader's bar verdict. Each builds its own client for the base URL it is
// given; a failure is a plain text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/src/fields.hpp"
#include "client/src/api/conventions.hpp"
#include "shared/src/override_sync/override_sync.hpp"

namespace client::api {

// The service's copy of the favourite tools. Read from an object (missing members empty, a
// repeated one refused) or from an array of the two values in this order.
struct RemoteFavorites {
  std::vector<std::string> tools;
  std::int64_t changed_at_ms = 0;
  TESSALINE_RECORD(RemoteFavorites, tools, changed_at_ms)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const RemoteFavorites&) const = default;
};

// The service's copy of the symbol overrides: any JSON value (null when missing) and its time;
// the overrides' own sync module holds the type.
using RemoteOverrides = shared::override_sync::RemoteOverrides;
Result<RemoteOverrides> read_remote_overrides(std::string_view text);

namespace favorites {
Result<RemoteFavorites> call(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                             std::string_view token, std::string_view method,
                             const std::optional<nlohmann::json>& body);
Result<RemoteFavorites> save(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                             std::string_view token, const std::vector<std::string>& tools, std::int64_t changed_at_ms);
}  // namespace favorites

namespace score_overrides {
Result<RemoteOverrides> call(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                             std::string_view token, std::string_view method,
                             const std::optional<nlohmann::json>& body);
}  // namespace score_overrides

namespace verdicts {
// POST /api/reader/bar-verdict with the report text unchanged; the token only when given.
Result<void> submit_bar_verdict(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                                std::optional<std::string_view> token, std::string report_json);
}  // namespace verdicts

}  // namespace client::api
