#pragma once
// Reporting and blocking other users, without the network, the settings file or the GUI: what a
// report is about, the open report window's state, a report's title and body, and the local block
// list with its reconciliation against the server's list after sign-in.
//
// User names are compared in normalized form: white space trimmed, one leading "@" removed,
// trimmed again, lower-cased.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace client::sync::moderation {

std::string normalized_user_name(std::string_view name);
// Unicode lower and upper case, code point by code point (bytes that are not UTF-8 stay).
std::string lower_unicode(std::string_view text);
std::string upper_unicode(std::string_view text);

struct ReportTarget {
  std::string reported_username;
  std::string target_kind;  // "room", "user" or "comment"
  std::string target_id;
  std::string room_code;
  std::string excerpt;

  static ReportTarget room(std::string reported_username, std::string room_code);
  static ReportTarget user(std::string reported_username, std::string room_code);
  static ReportTarget comment(std::string author, std::string comment_id, std::string text, std::string room_code);
  bool operator==(const ReportTarget&) const = default;
};

enum class ReportReason : uint8_t { Harassment, Inappropriate, Spam, Impersonation, Other };
std::string_view wire_text(ReportReason reason);

struct ReportDialog {
  ReportTarget target;
  std::optional<ReportReason> reason;
  std::string note;  // at most 500 characters; the window enforces it
  std::optional<std::string> error;
  bool sending = false;
  bool sent = false;
};

bool is_blocked(const std::vector<std::string>& list, std::string_view name);
std::vector<std::string> with_blocked(const std::vector<std::string>& list, std::string_view name);
std::vector<std::string> without_blocked(const std::vector<std::string>& list, std::string_view name);
// (the list to keep, the local names the server lacks). Nothing is ever removed.
std::pair<std::vector<std::string>, std::vector<std::string>> sync_plan(const std::vector<std::string>& local,
                                                                        const std::vector<std::string>& server);

std::string report_title(const ReportTarget& target);
// The report request's body; its keys are written in byte order.
nlohmann::json report_body(const ReportTarget& target, ReportReason reason, std::string_view note);

}  // namespace client::sync::moderation
