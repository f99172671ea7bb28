#pragma once
// The teaching requests: a teacher's roster of students (list, add, a student's folder of
// lessons), sending a lesson recap, and the three requests of a student's personal join link that
// need no account (resolve the link, log the lesson, claim a free student pass). Each call is one
// blocking exchange, made on a worker thread; every failure is a sentence for the user.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "client/src/api/conventions.hpp"

namespace client::rooms::roster {

using api::Client;
using api::HttpResponse;
using base::Result;

struct RosterStudent {
  std::int64_t id = 0;
  std::string student_name;
  std::string note;
  std::string slug;
  std::string join_url;
  std::string room_code;
  bool claimed = false;
  std::int64_t lessons_count = 0;
  std::int64_t audio_pins_count = 0;
  std::int64_t annotations_count = 0;
  std::optional<std::string> last_score_title;
  bool operator==(const RosterStudent&) const = default;
};

struct LessonRecord {
  std::int64_t id = 0;
  std::string room_code;
  std::string score_title;
  std::int64_t audio_pins_count = 0;
  std::int64_t annotations_count = 0;
  std::optional<std::string> started_at;
  std::optional<std::string> ended_at;
  bool operator==(const LessonRecord&) const = default;
};

struct StudentFolder {
  RosterStudent student;
  std::vector<LessonRecord> lessons;
  bool operator==(const StudentFolder&) const = default;
};

struct SendRecapRequest {
  std::optional<std::int64_t> student_profile_id;
  std::string recipient_email;
  bool send_to_room = false;
  std::string room_code;
  std::string score_title;
  std::string highlights_text;
  std::string weekly_focus;
  std::string join_url;
  std::optional<std::string> pdf_snapshot_base64;
  bool operator==(const SendRecapRequest&) const = default;
};

struct GuestJoin {
  std::string student_name;
  std::string room_code;
  std::string slug;
  std::string guest_token;
  std::string teacher_name;
  bool operator==(const GuestJoin&) const = default;
};

// What a student slug stands for: a guest lesson, or a plain room to join.
struct RoomJoin {
  std::string room_code;
  bool operator==(const RoomJoin&) const = default;
};
using JoinResolution = std::variant<GuestJoin, RoomJoin>;

inline constexpr std::string_view kLinkExpired = "Lesson link expired or not found";
inline constexpr std::string_view kResolveUnreachable =
    "Could not reach Tessaline. Check your connection and try the link again.";
inline constexpr std::string_view kRecapUnreachable =
    "Could not reach Tessaline. Copy the text and link instead, or try again.";
inline constexpr std::string_view kClaimUnreachable = "Could not reach Tessaline. Check your connection and try again.";
inline constexpr std::string_view kExistingAccount =
    "You already have a Tessaline account. Sign in with it to find this lesson in your recent rooms.";
inline constexpr std::string_view kPassActive = "Your free student pass is active! Check your inbox to sign in anytime.";

// Readers of the records: an object, or an array of the members in order (trailing optional ones
// may be missing). A required member that is absent, or null where a default stands, fails.
Result<RosterStudent> roster_student_from_json(const nlohmann::json& v);
Result<LessonRecord> lesson_record_from_json(const nlohmann::json& v);
Result<StudentFolder> student_folder_from_json(const nlohmann::json& v);
Result<std::vector<RosterStudent>> student_list_from_json(const nlohmann::json& v);
// Every member, always, in the record's order (null for no student and no snapshot).
std::string recap_request_body(const SendRecapRequest& r);

// The sentence of a refused request: its string "message", else "The server answered <status>.".
std::string server_message(const HttpResponse& response);
// Who received a sent recap: "1 musician" / "<n> musicians" for the room, else the address.
std::string recap_sent_to(const SendRecapRequest& request, const nlohmann::json& answer);
JoinResolution join_resolution_from_json(const nlohmann::json& answer);

Result<std::vector<RosterStudent>> list_students(const Client& c, std::string_view token);
Result<RosterStudent> create_student(const Client& c, std::string_view token, std::string_view student_name,
                                     std::string_view note, std::string_view room_code);
Result<StudentFolder> student_folder(const Client& c, std::string_view token, std::int64_t student_id);
Result<std::string> send_lesson_recap(const Client& c, std::string_view token, const SendRecapRequest& request);
Result<JoinResolution> resolve_join(const Client& c, std::string_view slug);
Result<std::string> claim_student_pass(const Client& c, std::string_view slug, std::string_view email);
Result<void> log_student_lesson(const Client& c, std::string_view slug, std::string_view guest_token,
                                std::string_view room_code, std::string_view score_title,
                                std::int64_t annotations_count, std::int64_t audio_pins_count, bool ended);

}  // namespace client::rooms::roster
