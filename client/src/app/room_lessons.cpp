// A teacher's lessons and a student's: the recap around leaving a hosted lesson, and joining and
// ending a guest lesson. Apart from the rooms' other steps (rooms.cpp), whose comments and board
// tools these do not need, and from the roster and the claim window (room_lessons_roster.cpp),
// which need neither the document's marks nor the export.
#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "client/src/api/identity.hpp"
#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/pdf_export/annotated_export.hpp"
#include "client/src/rooms/guest_lesson.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_people.hpp"

namespace client::app::rooms {

namespace {

namespace recap = ::client::rooms::recap;

// Wall-clock time, not a steady clock: it counts from the epoch and can jump when the system's
// time is changed.
std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Marks of the room's document made since the lesson began (the dated marks of the rehearsal
// timeline).
std::uint64_t marks_this_lesson(PdfViewerApp& app) {
  // Stays empty when no transaction can be opened, so the count is then taken over no marks.
  std::vector<std::uint64_t> times;
  {
    const platform::crdt::Doc& doc = *app.annotations->doc;
    // The inner scope ends the transaction as soon as the times are copied out, before the sorting
    // and counting.
    auto txn = doc.transact();
    if (txn) {
      for (const auto& e : document_actions::timeline_index(doc, *txn).entries) times.push_back(e.at_ms);
    }
  }
  // Puts the times in rising order before they are counted against the lesson's start.
  std::sort(times.begin(), times.end());
  return recap::lesson_activity(app.rooms->students->lesson_started_ms, times);
}

}  // namespace

// Gathers a snapshot by value, so the recap can work without reaching into the application.
// Outside a room the room fields keep their defaults, while document, account and pins are still
// filled.
recap::RecapRoom recap_room(PdfViewerApp& app) {
  recap::RecapRoom room;
  if (const auto* r = std::get_if<mode::Room>(&app.mode)) {
    room.in_room = true;
    room.hosted = r->hosted;
    room.room_code = r->code;
    room.room_score_title = r->name.value_or("");
  }
  if (app.document->path) room.document_path = *app.document->path;
  room.signed_in = account::signed_in(app);
  room.token = account::session_token(app);
  if (const api::Identity* id = account::identity(app)) room.display_name = id->display_name;
  for (const auto& [id, audio] : sidecar::from_doc(*app.annotations->doc).audios)
    room.pins.push_back({id, std::nullopt, audio.page_index});
  const auto& students = *app.rooms->students;
  // Having joined as a guest is not enough, the codes must match: a guest record for room A while
  // room B is open gives false. It reads in_room and room_code, so it has to come after they are
  // set.
  room.guest_lesson = students.guest && room.in_room && students.guest->room_code == room.room_code;
  room.now_ms = wall_ms();
  return room;
}

// Outside a room there is no lesson to measure, so the answer is 0 whatever marks the document
// holds.
std::uint64_t lesson_activity(PdfViewerApp& app) {
  return std::holds_alternative<mode::Room>(app.mode) ? marks_this_lesson(app) : 0;
}

void join_as_guest(PdfViewerApp& app, const ::client::rooms::GuestJoin& guest) {
  ::client::rooms::StudentController& st = *app.rooms->students;
  // A signed-in student joins like any other participant: no guest record is made and no lesson is
  // logged here.
  if (account::signed_in(app)) {
    app.start_join(guest.room_code);
    return;
  }
  // Leaves the present room first. Its comments are cached while the session is still connected,
  // then the score, its path and the loaded pages are cleared so they do not carry over into the
  // guest's room.
  if (std::get_if<mode::Room>(&app.mode)) {
    cache_current_room_comments(app);
    sync::disconnect(*app.room);
    app.document->pdf_bytes.reset();
    app.document->path.reset();
    canvas::reset_page_load(app.board->pages, *app.board->textures);
  }
  // Takes away a claim window left from an earlier lesson before the new one begins.
  st.claim.reset();
  // Stored before the join starts, so whatever asks for the guest lesson during the join already
  // finds it.
  st.guest = guest;
  app.start_join(guest.room_code);
  // Logs the start with no title and no counts; end_guest_lesson logs again with the real ones and
  // true as the last argument.
  st.log_lesson("", 0, 0, false);
}

// Turns a guest's room into a local score: log, cache, disconnect, then keep the PDF with its
// marks. Does nothing unless a guest record exists and a room is open.
void end_guest_lesson(PdfViewerApp& app) {
  ::client::rooms::StudentController& st = *app.rooms->students;
  const auto* r = std::get_if<mode::Room>(&app.mode);
  if (!st.guest || !r) return;
  // Copied out, as are the code and title below, because r points into app.mode, which is replaced
  // further down.
  const ::client::rooms::GuestJoin guest = *st.guest;
  const std::string code = r->code;
  const std::string room_title = r->name.value_or("");
  const auto counts = ::client::rooms::lesson_mark_counts(*app.annotations->doc);
  const std::filesystem::path current = app.document->path.value_or(std::filesystem::path{});
  st.log_lesson(::client::rooms::lesson_score_title(room_title, current), static_cast<std::int64_t>(counts.marks),
                static_cast<std::int64_t>(counts.audio_pins), true);
  // Has to come before the disconnect and the change of mode, while the room is still the current
  // one.
  cache_current_room_comments(app);
  sync::disconnect(*app.room);
  // Nothing reaches the room now: the lesson's private notes join the kept score's other marks.
  private_comments_home(app);
  // Without PDF bytes there is no score to keep, so the student returns to the dashboard.
  if (!app.document->pdf_bytes) {
    app.mode = mode::Dashboard{};
  } else {
    auto kept = ::client::rooms::keep_lesson(::client::rooms::lessons_folder(history::settings_path(*app.history)),
                                             guest.teacher_name, code, *app.document->pdf_bytes);
    if (kept) {
      // The marks are read from the document after the private notes have joined it, so the saved
      // file includes them.
      sidecar::SidecarState state = sidecar::from_doc(*app.annotations->doc);
      state.embedded_pdf = *app.document->pdf_bytes;
      // A failure here costs only the marks' file: the toast tells of it, and the kept PDF is
      // still opened and listed in the history.
      if (auto saved = sidecar::save_to_disk(state, *kept); !saved)
        show_toast(*app.board, "The lesson's marks could not be saved: " + saved.error());
      app.document->path = *kept;
      history::track_item_with_name(*app.history, kept->string(), history::ItemType::LocalPdf,
                                    app.document->zoom_factor, std::nullopt, std::nullopt);
      app.mode = mode::LocalDocument{*kept};
    } else {
      show_toast(*app.board, kept.error());
      // The PDF could not be kept, so the score stays open from memory as a local document without
      // a path.
      app.document->path.reset();
      app.mode = mode::LocalDocument{};
    }
  }
  // Offered after each of the outcomes above; a claim already in progress is left as it is.
  if (!st.claim) st.claim = ::client::rooms::ClaimModal{};
}

void drain_students(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  // Takes at most one finished outcome per frame, and an empty one asks for no repaint.
  auto outcome = app.rooms->students->drain();
  if (!outcome) return;
  f.request_repaint();
  // The outcome is either a guest join or a room to join directly, so the else branch can take the
  // other type without a test.
  if (auto* guest = std::get_if<::client::rooms::GuestJoin>(&*outcome))
    join_as_guest(app, *guest);
  else
    app.start_join(std::get<::client::rooms::RoomOutcome>(*outcome).room_code);
}

}  // namespace client::app::rooms
