/*
 * Exchanges the favourite tools and symbol overrides with the service and submits bar verdicts.
 * Each call goes through data_call, which builds a client for the given base URL, and then turns
 * the status and body into a value or an error text. Favourites are decoded by the record codec,
 * while overrides are read by hand in read_remote_overrides, since their content may be any JSON
 * value. Both saved kinds travel with a change time in milliseconds.
 */
#include "client/src/api/service_data.hpp"

#include <nlohmann/json.hpp>
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"

#include <fmt/format.h>

#include "base/src/json.hpp"

namespace client::api {

namespace {

// Favourites, overrides and verdicts: the base without trailing "/", then the path.
Result<HttpResponse> data_call(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                               std::optional<std::string_view> token, std::string_view method, std::string_view path,
                               std::optional<std::string> body) {
  // The client lives for this one call, so nothing carries over from one request to the next.
  Client c = client_for(std::move(transport), base_url);
  return c.call(method, path, token, std::move(body));
}

// Keeps "no body" apart from a JSON null: nothing stays nothing, while a null value would be sent
// as the text "null".
std::optional<std::string> body_text(const std::optional<nlohmann::json>& body) {
  return body ? std::optional<std::string>(compact(*body)) : std::nullopt;
}

// Whether the top-level object of `text` (already parsed as JSON) names `member` more than once.
bool repeats_member(std::string_view text, std::string_view member) {
  // A parsed object holds one value per key, so repeats can be seen only while parsing. The text
  // is therefore walked a second time with a callback that counts the keys.
  int seen = 0;
  nlohmann::json::parser_callback_t count = [&](int depth, nlohmann::json::parse_event_t event,
                                                nlohmann::json& parsed) {
    // Keys of the outermost object are reported at depth 1 and nested ones deeper, so
    // {"overrides": {"overrides": 1}} counts one and {"overrides": 1, "overrides": 2} counts two.
    if (depth == 1 && event == nlohmann::json::parse_event_t::key && parsed == member) ++seen;
    // Returning false would tell the parser to discard what it has just read.
    return true;
  };
  // The last argument turns exceptions off; a syntax error would give a discarded value instead of
  // a throw.
  const nlohmann::json walked = nlohmann::json::parse(text.begin(), text.end(), count, false);
  (void)walked;
  return seen > 1;
}

}  // namespace

Result<RemoteOverrides> read_remote_overrides(std::string_view text) {
  auto v = parse_json(text);
  if (!v) return base::err(v.error());
  RemoteOverrides out;
  if (v->is_array()) {
    // The array form is positional, overrides first and time second, as in [{"a": 1}, 1700]. Both
    // must be there, whereas the object form may leave out either.
    if (v->size() != 2) return base::err("error decoding response body: invalid length");
    out.overrides = (*v)[0];
    // Checked before the conversion below, which would otherwise accept a fraction or a boolean.
    // Even 5.0 is refused, as it parses as a floating-point number.
    if (!(*v)[1].is_number_integer()) return base::err("error decoding response body: invalid type");
    out.changed_at_ms = (*v)[1].get<std::int64_t>();
    return out;
  }
  if (!v->is_object()) return base::err("error decoding response body: invalid type");
  // A member given twice makes the copy ambiguous: it is refused, not read as the later one.
  for (const char* member : {"overrides", "changed_at_ms"})
    if (repeats_member(text, member))
      return base::err(fmt::format("error decoding response body: duplicate field `{}`", member));
  // Taken whatever its type, an explicit null included; a missing member leaves the default of the
  // record.
  if (auto it = v->find("overrides"); it != v->end()) out.overrides = *it;
  // Looked up first because i64_member gives nothing both for a missing member and for one of the
  // wrong type: the first keeps the default time, the second is an error.
  if (auto it = v->find("changed_at_ms"); it != v->end()) {
    auto ms = i64_member(*v, "changed_at_ms");
    if (!ms) return base::err("error decoding response body: invalid type for `changed_at_ms`");
    out.changed_at_ms = *ms;
  }
  return out;
}

namespace favorites {

Result<RemoteFavorites> call(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                             std::string_view token, std::string_view method,
                             const std::optional<nlohmann::json>& body) {
  // The same path serves reading and saving; the method and the presence of a body make the
  // difference.
  auto r = data_call(std::move(transport), base_url, token, method, "/api/user/favorite-tools", body_text(body));
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) return base::err(fmt::format("status {}", r->status));
  auto v = base::json::read<RemoteFavorites>(r->body);
  if (!v) return base::err(fmt::format("error decoding response body: {}", v.error()));
  return *v;
}

Result<RemoteFavorites> save(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                             std::string_view token, const std::vector<std::string>& tools,
                             std::int64_t changed_at_ms) {
  return call(std::move(transport), base_url, token, "PUT",
              nlohmann::json{{"tools", tools}, {"changed_at_ms", changed_at_ms}});
}

}  // namespace favorites

namespace score_overrides {

Result<RemoteOverrides> call(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                             std::string_view token, std::string_view method,
                             const std::optional<nlohmann::json>& body) {
  auto r = data_call(std::move(transport), base_url, token, method, "/api/user/score-overrides", body_text(body));
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) return base::err(fmt::format("status {}", r->status));
  return read_remote_overrides(r->body);
}

}  // namespace score_overrides

namespace verdicts {

// The report is passed on as text and not parsed here, so the caller must supply valid JSON.
Result<void> submit_bar_verdict(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                                std::optional<std::string_view> token, std::string report_json) {
  auto r = data_call(std::move(transport), base_url, token, "POST", "/api/reader/bar-verdict", std::move(report_json));
  if (!r) return base::err(r.error());
  if (is_success(r->status)) return base::ok();
  // The service's own "error" text is preferred; without such a string the status is reported
  // instead.
  if (auto e = string_member(json_or_null(r->body), "error")) return base::err(*e);
  return base::err(fmt::format("the server answered {}", status_text(r->status)));
}

}  // namespace verdicts

}  // namespace client::api
