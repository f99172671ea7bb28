/*
 * Makes the HTTP calls for the teacher's students, the lesson recap and the join links, and turns
 * the answers into typed results or a sentence to show. Each call builds its path or body, sends
 * it through exchange, turns an unsuccessful status into server_message and only then reads the
 * answer. TESSALINE_TRY leaves the function with the error as soon as a step fails. The teacher
 * calls pass a token to the client; the join calls pass none and name the link by its slug.
 */
#include "client/src/rooms/roster_api.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "base/src/json_value_text.hpp"
#include "base/src/json_writer.hpp"

namespace client::rooms::roster {

namespace {

using nlohmann::json;

Result<json> body_json(const HttpResponse& r) { return api::parse_json(r.body); }

// The shared shape of every call: a transport failure is `unreachable` (or the client's own text
// when empty), a refusal is the server's sentence.
Result<HttpResponse> exchange(const Client& c, std::string_view method, const std::string& path,
                              std::optional<std::string_view> token, std::optional<std::string> body,
                              std::string_view unreachable) {
  // The status is not looked at here: a refusal passes through as an ordinary response, so each
  // caller has to test it before reading the body.
  auto r = c.call(method, path, token, std::move(body));
  if (!r) return base::err(unreachable.empty() ? r.error() : std::string(unreachable));
  return std::move(*r);
}

// A request's body: one compact JSON object of texts, integers and booleans, written straight to
// text, so that no JSON values are built only to be written. The callers give the keys in byte
// order, the order the writer of a JSON value puts an object's keys in.
class Body {
 public:
  Body() { w_.begin_object(); }
  Body& text(std::string_view key, std::string_view value) {
    next(key);
    w_.string(value);
    return *this;
  }
  Body& integer(std::string_view key, std::int64_t value) {
    next(key);
    w_.i64(value);
    return *this;
  }
  Body& flag(std::string_view key, bool value) {
    next(key);
    w_.boolean(value);
    return *this;
  }
  // Closes the object and moves the text out, so a Body serves for one request and must not be
  // added to afterwards.
  std::string done() {
    w_.end_object();
    return std::move(w_.out);
  }

 private:
  // Every member goes through here before its value is written, since first_ tells the writer
  // whether the key opens the object or follows another member.
  void next(std::string_view key) {
    w_.key(key, first_);
    first_ = false;
  }
  base::json::detail::Writer w_{false};
  bool first_ = true;
};

}  // namespace

std::string recap_request_body(const SendRecapRequest& r) {
  // The fields in this order, compact: each value as the JSON writer gives it, invalid UTF-8 in a
  // text replaced by U+FFFD. Written field by field.
  std::string out = "{";
  // The key is copied without escaping, so it must be a plain literal; only the value goes through
  // the JSON writer. A size above 1 means that something already follows the opening brace, and a
  // comma is due.
  auto field = [&out](std::string_view key, const json& value) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += key;
    out += "\":";
    out += base::json::dump_value(value, -1, true);
  };
  // An absent student is written as null rather than left out, as is an absent PDF below, so all
  // nine keys are in every body.
  field("student_profile_id", r.student_profile_id ? json(*r.student_profile_id) : json(nullptr));
  field("recipient_email", r.recipient_email);
  field("send_to_room", r.send_to_room);
  field("room_code", r.room_code);
  field("score_title", r.score_title);
  field("highlights_text", r.highlights_text);
  field("weekly_focus", r.weekly_focus);
  field("join_url", r.join_url);
  field("pdf_snapshot_base64", r.pdf_snapshot_base64 ? json(*r.pdf_snapshot_base64) : json(nullptr));
  out += '}';
  return out;
}

std::string server_message(const HttpResponse& response) {
  const std::uint16_t status = response.status;
  // A body that is not JSON, such as a proxy's HTML page, gives no message and leads to the status
  // text, for example "The server answered 503 Service Unavailable."
  json body = api::json_or_null(response.body);
  if (auto m = api::string_member(body, "message")) return *m;
  std::string_view phrase = api::reason_phrase(status);
  return fmt::format("The server answered {} {}.", status, phrase.empty() ? "<unknown status code>" : phrase);
}

// Gives the text naming who received the recap. For a room send, a count of 1 gives "1 musician"
// and 0 gives "0 musicians"; a missing, fractional or negative count falls back to the request's
// email address.
std::string recap_sent_to(const SendRecapRequest& request, const json& answer) {
  if (request.send_to_room && answer.is_object()) {
    auto it = answer.find("recipients");
    // The sign is tested before the conversion below, which would turn -1 into a huge count.
    // Unsigned values are accepted first, because one beyond the signed range could look negative
    // when read as std::int64_t.
    if (it != answer.end() && it->is_number_integer() &&
        (it->is_number_unsigned() || it->get<std::int64_t>() >= 0)) {
      std::uint64_t n = it->get<std::uint64_t>();
      return n == 1 ? std::string("1 musician") : fmt::format("{} musicians", n);
    }
  }
  return request.recipient_email;
}

// Only the kind "room_code" gives a RoomJoin; any other kind, or none, gives a GuestJoin. Missing
// texts become empty strings instead of an error, so a caller that needs one must test for empty.
JoinResolution join_resolution_from_json(const json& answer) {
  auto text = [&](std::string_view key) { return api::string_member(answer, key).value_or(""); };
  if (api::string_member(answer, "kind") == std::optional<std::string>("room_code")) return RoomJoin{text("room_code")};
  return GuestJoin{text("student_name"), text("room_code"), text("slug"), text("guest_token"), text("teacher_name")};
}

Result<std::vector<RosterStudent>> list_students(const Client& c, std::string_view token) {
  auto r = TESSALINE_TRY(exchange(c, "GET", "/api/teacher/students", token, std::nullopt, ""));
  if (!api::is_success(r.status)) return base::err(server_message(r));
  auto v = TESSALINE_TRY(body_json(r));
  return student_list_from_json(v);
}

Result<RosterStudent> create_student(const Client& c, std::string_view token, std::string_view student_name,
                                     std::string_view note, std::string_view room_code) {
  // In byte order, as Body expects: "note", "room_code", "student_name". A new field has to be put
  // in its place by key, not at the end.
  std::string body = Body().text("note", note).text("room_code", room_code).text("student_name", student_name).done();
  auto r = TESSALINE_TRY(exchange(c, "POST", "/api/teacher/students", token, std::move(body), ""));
  if (!api::is_success(r.status)) return base::err(server_message(r));
  auto v = TESSALINE_TRY(body_json(r));
  return roster_student_from_json(v);
}

Result<StudentFolder> student_folder(const Client& c, std::string_view token, std::int64_t student_id) {
  auto r = TESSALINE_TRY(
      exchange(c, "GET", fmt::format("/api/teacher/students/{}/scores", student_id), token, std::nullopt, ""));
  if (!api::is_success(r.status)) return base::err(server_message(r));
  auto v = TESSALINE_TRY(body_json(r));
  return student_folder_from_json(v);
}

Result<std::string> send_lesson_recap(const Client& c, std::string_view token, const SendRecapRequest& request) {
  auto r = TESSALINE_TRY(exchange(c, "POST", "/api/teacher/lesson-recap/send", token, recap_request_body(request),
                                  kRecapUnreachable));
  if (!api::is_success(r.status)) return base::err(server_message(r));
  // The recap counts as sent once the status is a success: an unreadable answer is taken as null
  // and yields the email address, not an error that would invite a second send.
  return recap_sent_to(request, api::json_or_null(r.body));
}

Result<JoinResolution> resolve_join(const Client& c, std::string_view slug) {
  auto r = TESSALINE_TRY(
      exchange(c, "GET", fmt::format("/api/join/resolve/{}", slug), std::nullopt, std::nullopt, kResolveUnreachable));
  // Tested ahead of the general refusal, so that an unknown link gets its own sentence instead of
  // the server's.
  if (r.status == 404) return base::err(std::string(kLinkExpired));
  if (!api::is_success(r.status)) return base::err(server_message(r));
  auto v = TESSALINE_TRY(body_json(r));
  return join_resolution_from_json(v);
}

Result<std::string> claim_student_pass(const Client& c, std::string_view slug, std::string_view email) {
  // The email is trimmed, so blanks picked up by pasting do not reach the server; the slug goes
  // out as given.
  std::string body = Body().text("email", api::trim_unicode(email)).text("slug", slug).done();
  auto r = TESSALINE_TRY(exchange(c, "POST", "/api/join/claim", std::nullopt, std::move(body), kClaimUnreachable));
  if (!api::is_success(r.status)) return base::err(server_message(r));
  auto v = TESSALINE_TRY(body_json(r));
  // Both outcomes are successes and differ only in the sentence returned. A missing or non-boolean
  // member counts as no existing account.
  if (api::bool_member(v, "existing_account") == std::optional<bool>(true)) return std::string(kExistingAccount);
  return std::string(kPassActive);
}

Result<void> log_student_lesson(const Client& c, std::string_view slug, std::string_view guest_token,
                                std::string_view room_code, std::string_view score_title,
                                std::int64_t annotations_count, std::int64_t audio_pins_count, bool ended) {
  // Byte order again: "annotations_count" comes before "audio_pins_count" because "n" sorts before
  // "u".
  std::string body = Body()
                         .integer("annotations_count", annotations_count)
                         .integer("audio_pins_count", audio_pins_count)
                         .flag("ended", ended)
                         .text("guest_token", guest_token)
                         .text("room_code", room_code)
                         .text("score_title", score_title)
                         .text("slug", slug)
                         .done();
  auto r = TESSALINE_TRY(exchange(c, "POST", "/api/join/session", std::nullopt, std::move(body), ""));
  if (!api::is_success(r.status)) return base::err(server_message(r));
  // The body of a successful answer is not read, so its content cannot make the call fail.
  return base::ok();
}

}  // namespace client::rooms::roster
