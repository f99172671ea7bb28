#pragma once
// The teacher's "Students & Roster" window: the roster with its filter, each student's join link,
// QR code and lesson summary, the add-student form, and one student's folder of lessons. Immediate
// mode: it reads and edits the controller's roster state and reports at most one action a frame.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/src/qr_export/qr_layout.hpp"
#include "client/src/rooms/layouts.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::history {
struct HistoryItem;
}

namespace client::rooms::roster_ui {

struct CreateStudent {
  bool operator==(const CreateStudent&) const = default;
};
struct CopyLink {
  std::string url;
  bool operator==(const CopyLink&) const = default;
};
struct OpenFolder {
  std::int64_t id = 0;
  bool operator==(const OpenFolder&) const = default;
};
struct CloseFolder {
  bool operator==(const CloseFolder&) const = default;
};
struct JoinLesson {
  std::string room_code;
  bool operator==(const JoinLesson&) const = default;
};
using RosterAction = std::variant<CreateStudent, CopyLink, OpenFolder, CloseFolder, JoinLesson>;

// An owned room as the filter and the picker see it (code and optional name).
struct OwnedRoom {
  std::string code;
  std::optional<std::string> name;
};

bool matches_student_query(const RosterStudent& s, std::string_view query);
bool student_matches(const RosterStudent& s, std::string_view needle, const std::vector<OwnedRoom>& rooms);
std::string student_title(const RosterStudent& s);
std::string voice_notes(std::int64_t n);
std::string info_line(const RosterStudent& s);
// The year-month-day part of a server time stamp, or empty.
std::string lesson_date(const std::optional<std::string>& started_at);
std::string lesson_line(const roster::LessonRecord& l);

// Where the window put things in the last frame: `RosterLayout` (layouts.hpp).
// `owned`, when given, is the teacher's rooms in display order (`owned_rooms`): the new-student
// form then offers them under its room field.
std::optional<RosterAction> roster_window(RosterState& state, const std::vector<OwnedRoom>& rooms,
                                          RosterLayout* layout = nullptr,
                                          const std::vector<const history::HistoryItem*>* owned = nullptr);

// What the application does with an action. `signed_in_token` absent: create and open are dropped.
struct RosterEffects {
  std::function<void(std::string)> copy_text;
  std::function<void(std::string room_code)> join_room;
};
void apply_roster_action(StudentController& c, const RosterAction& action, const std::optional<std::string>& token,
                         const RosterEffects& fx, Repaint repaint);

// The QR code the window draws for a join link.
base::Result<shared::qr_export::QrMatrix> join_link_qr(const std::string& url);

}  // namespace client::rooms::roster_ui
