/*
 * Keeps the list of blocked users and builds the reports sent about rooms, users and comments.
 * Names are brought to one form by normalized_user_name before they are looked up, added or
 * removed, and list entries are expected to be in that form already. The list functions return new
 * lists and leave their arguments alone. For a report, a ReportTarget factory fills the fields
 * that suit its kind, and report_title and report_body then read them.
 */
#include "client/src/sync/moderation.hpp"

#include <nlohmann/json.hpp>

#include <utf8proc.h>

#include <algorithm>

#include "base/src/text_space.hpp"

namespace client::sync::moderation {

namespace {

// Maps one code point at a time through the given function. The byte length may change on the way,
// so the reserved size is only a first estimate.
std::string map_case(std::string_view text, utf8proc_int32_t (*to)(utf8proc_int32_t)) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    utf8proc_int32_t c;
    const utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
    // Stepping over the single byte also guarantees progress; without it, invalid input would loop
    // forever.
    if (n <= 0) {  // not UTF-8: the byte stays as it is
      out.push_back(static_cast<char>(*p));
      ++p;
      --left;
      continue;
    }
    // Four bytes are the longest UTF-8 encoding of a code point.
    utf8proc_uint8_t buf[4];
    const utf8proc_ssize_t w = utf8proc_encode_char(to(c), buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(w));
    p += n;
    left -= n;
  }
  return out;
}

}  // namespace

std::string lower_unicode(std::string_view text) { return map_case(text, utf8proc_tolower); }
std::string upper_unicode(std::string_view text) { return map_case(text, utf8proc_toupper); }

// Trims, drops one leading @, trims again and lowers the case: " @ Ana " becomes "ana", "@@ana"
// becomes "@ana", and "@" alone becomes empty, which the callers treat as no name.
std::string normalized_user_name(std::string_view name) {
  std::string_view t = base::trim_unicode_space(name);
  if (!t.empty() && t.front() == '@') t.remove_prefix(1);
  return lower_unicode(base::trim_unicode_space(t));
}

// The room code identifies a reported room, so the target id and excerpt stay empty.
ReportTarget ReportTarget::room(std::string reported_username, std::string room_code) {
  return {std::move(reported_username), "room", "", std::move(room_code), ""};
}
ReportTarget ReportTarget::user(std::string reported_username, std::string room_code) {
  return {std::move(reported_username), "user", "", std::move(room_code), ""};
}
// The text becomes the excerpt. It comes before the room code in the parameters but after it in
// the initialiser, and since both are strings a swap would still compile.
ReportTarget ReportTarget::comment(std::string author, std::string comment_id, std::string text,
                                   std::string room_code) {
  return {std::move(author), "comment", std::move(comment_id), std::move(room_code), std::move(text)};
}

std::string_view wire_text(ReportReason reason) {
  switch (reason) {
    case ReportReason::Harassment: return "harassment";
    case ReportReason::Inappropriate: return "inappropriate";
    case ReportReason::Spam: return "spam";
    case ReportReason::Impersonation: return "impersonation";
    case ReportReason::Other: return "other";
  }
  // Reached only by a value outside the enumerators, for example one cast from an integer.
  return "other";
}

bool is_blocked(const std::vector<std::string>& list, std::string_view name) {
  if (list.empty()) return false;
  // Only the name asked about is normalised. Entries are compared as stored, so an entry "Ana"
  // would never match. A blank name is never blocked.
  const std::string n = normalized_user_name(name);
  if (n.empty()) return false;
  return std::find(list.begin(), list.end(), n) != list.end();
}

// A blank or already listed name adds nothing, but the result is still sorted in byte order, so
// the input need not be.
std::vector<std::string> with_blocked(const std::vector<std::string>& list, std::string_view name) {
  std::vector<std::string> out = list;
  const std::string n = normalized_user_name(name);
  if (!n.empty() && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  if (out.size() > 1) std::stable_sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> without_blocked(const std::vector<std::string>& list, std::string_view name) {
  const std::string n = normalized_user_name(name);
  std::vector<std::string> out;
  for (const auto& e : list)
    if (e != n) out.push_back(e);
  return out;
}

// Returns the union of both lists first, then the local names the server lacks. Local ["ana",
// "bo"] and server ["@Bo", "Cy"] give ["ana", "bo", "cy"] and ["ana"]. Nothing is ever removed, so
// a name unblocked on one side comes back while the other still holds it.
std::pair<std::vector<std::string>, std::vector<std::string>> sync_plan(const std::vector<std::string>& local,
                                                                        const std::vector<std::string>& server) {
  std::vector<std::string> server_set;
  for (const auto& s : server) {
    // Server names may come in any spelling, so they are normalised before comparison, and blank
    // ones are dropped.
    std::string n = normalized_user_name(s);
    if (!n.empty()) server_set.push_back(std::move(n));
  }
  std::vector<std::string> to_send;
  for (const auto& e : local)
    if (std::find(server_set.begin(), server_set.end(), e) == server_set.end()) to_send.push_back(e);
  std::vector<std::string> merged = local;
  for (const auto& n : server_set) merged = with_blocked(merged, n);
  return {std::move(merged), std::move(to_send)};
}

std::string report_title(const ReportTarget& target) {
  if (target.target_kind == "room") return "Report this room";
  if (target.target_kind == "comment") return "Report comment by " + target.reported_username;
  // Serves the user kind and any kind not matched above.
  return "Report " + target.reported_username;
}

// Every key is written even when its value is empty, such as target_id for a room. The note is
// trimmed, while the excerpt goes out as it was given.
nlohmann::json report_body(const ReportTarget& target, ReportReason reason, std::string_view note) {
  nlohmann::json body = nlohmann::json::object();  // an ordered map: keys come out in byte order
  body["reported_username"] = target.reported_username;
  body["target_kind"] = target.target_kind;
  body["target_id"] = target.target_id;
  body["room_code"] = target.room_code;
  body["reason"] = std::string(wire_text(reason));
  body["excerpt"] = target.excerpt;
  body["note"] = std::string(base::trim_unicode_space(note));
  body["client_platform"] = "desktop";
  return body;
}

}  // namespace client::sync::moderation
