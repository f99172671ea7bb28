// A teacher's lessons and a student's: the recap around leaving a hosted lesson, and joining and
// ending a guest lesson. Apart from the rooms' other steps (rooms.cpp), whose comments and board
// tools these do not need, and from the roster and the claim window (room_lessons_roster.cpp),
// which need neither the document's marks nor the export. Each call is handed the rooms' state and
// what it reads of the others (rooms_inputs.hpp), and queues what it asks of them.
#include <algorithm>
#include <chrono>

#include "client/src/frame/commands.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/rooms_frame/rooms_inputs.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/export/annotated_export.hpp"
#include "client/src/rooms/guest_lesson.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace client::rooms_frame {

namespace {

namespace recap = ::client::rooms::recap;

std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Marks of the room's document made since the lesson began (the dated marks of the rehearsal
// timeline).
std::uint64_t marks_this_lesson(const RoomsState& r, const LessonsInputs& in) {
  std::vector<std::uint64_t> times;
  {
    const platform::crdt::Doc& doc = *in.doc;
    auto txn = doc.transact();
    if (txn) {
      for (const auto& e : document_actions::timeline_index(doc, *txn).entries) times.push_back(e.at_ms);
    }
  }
  std::sort(times.begin(), times.end());
  return recap::lesson_activity(r.students->lesson_started_ms, times);
}

}  // namespace

recap::RecapRoom recap_room(const RoomsState& r, const LessonsInputs& in) {
  recap::RecapRoom room;
  if (in.room) {
    room.in_room = true;
    room.hosted = in.room->hosted;
    room.room_code = in.room->code;
    room.room_score_title = in.room->name.value_or("");
  }
  if (in.document_path) room.document_path = *in.document_path;
  room.signed_in = in.signed_in;
  room.token = in.session_token;
  if (in.display_name) room.display_name = *in.display_name;
  for (const auto& [id, audio] : sidecar::from_doc(*in.doc).audios)
    room.pins.push_back({id, std::nullopt, audio.page_index});
  const auto& students = *r.students;
  room.guest_lesson = students.guest && room.in_room && students.guest->room_code == room.room_code;
  room.now_ms = wall_ms();
  return room;
}

std::uint64_t lesson_activity(const RoomsState& r, const LessonsInputs& in) {
  return in.room ? marks_this_lesson(r, in) : 0;
}

void join_as_guest(RoomsState& r, const LessonsInputs& in, LessonCalls& calls, commands::Commands& out,
                   const ::client::rooms::GuestJoin& guest) {
  ::client::rooms::StudentController& st = *r.students;
  // Signed in, the link is an ordinary room join as that account: the member's road, and the guest
  // join is dropped.
  if (in.signed_in) {
    out.push(commands::Command::JoinRoom, commands::Text{guest.room_code});
    return;
  }
  if (in.room) {
    cache_current_room_comments(r, in.comments);
    calls.disconnect();
    calls.let_go_of_score();
  }
  st.claim.reset();
  st.guest = guest;
  // The join is carried out when this call returns; the lesson's start is logged with the guest
  // kept, which the join does not touch.
  out.push(commands::Command::StartJoin, commands::Text{guest.room_code});
  st.log_lesson("", 0, 0, false);
}

void end_guest_lesson(RoomsState& r, const LessonsInputs& in, LessonCalls& calls, commands::Commands& out) {
  ::client::rooms::StudentController& st = *r.students;
  if (!st.guest || !in.room) return;
  const ::client::rooms::GuestJoin guest = *st.guest;
  const std::string code = in.room->code;
  const std::string room_title = in.room->name.value_or("");
  const auto counts = ::client::rooms::lesson_mark_counts(*in.doc);
  const std::filesystem::path current = in.document_path.value_or(std::filesystem::path{});
  st.log_lesson(::client::rooms::lesson_score_title(room_title, current), static_cast<std::int64_t>(counts.marks),
                static_cast<std::int64_t>(counts.audio_pins), true);
  cache_current_room_comments(r, in.comments);
  calls.disconnect();
  // Nothing reaches the room now: the lesson's private notes join the kept score's other marks.
  private_comments_home(r, in.comments);
  if (!in.pdf_bytes) {
    calls.show_start_page();
  } else {
    auto kept = ::client::rooms::keep_lesson(::client::rooms::lessons_folder(history::settings_path(*in.history)),
                                             guest.teacher_name, code, *in.pdf_bytes);
    if (kept) {
      sidecar::SidecarState state = sidecar::from_doc(*in.doc);
      state.embedded_pdf = *in.pdf_bytes;
      if (auto saved = sidecar::save_to_disk(state, *kept); !saved)
        out.push(commands::Command::ShowToast,
                 commands::Text{"The lesson's marks could not be saved: " + saved.error()});
      calls.stay_local(*kept);
      history::track_item_with_name(*in.history, kept->string(), history::ItemType::LocalPdf, in.zoom_factor,
                                    std::nullopt, std::nullopt);
    } else {
      out.push(commands::Command::ShowToast, commands::Text{kept.error()});
      calls.stay_local(std::nullopt);
    }
  }
  if (!st.claim) st.claim = ::client::rooms::ClaimModal{};
}

void take_student_outcome(RoomsState& r, const LessonsInputs& in, LessonCalls& calls, commands::Commands& out,
                          platform::shell::Frame& f, const ::client::rooms::JoinOutcome& outcome) {
  f.request_repaint();
  // A guest needs no account; a room joined as a member waits for the sign-in when signed out.
  if (const auto* guest = std::get_if<::client::rooms::GuestJoin>(&outcome))
    join_as_guest(r, in, calls, out, *guest);
  else
    out.push(commands::Command::JoinRoom, commands::Text{std::get<::client::rooms::RoomOutcome>(outcome).room_code});
}

}  // namespace client::rooms_frame
