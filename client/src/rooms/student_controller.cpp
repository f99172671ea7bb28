/*
 * Starts server requests on worker threads and turns their answers into the state that the windows
 * show. A request method checks its input, sets a busy flag where a repeat would do harm, and
 * spawns a job holding its own copies of what it needs. The job's result travels through the event
 * channel to drain, which clears the flag and stores the value or the error. Because drain runs on
 * the UI thread, the shared state needs no lock. Logging a lesson is the exception: its result is
 * dropped and no event follows. With network off, methods still update local state but send
 * nothing.
 */
#include "client/src/rooms/student_controller.hpp"

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "shared/src/room_code/room_code.hpp"
#include "shared/src/student_link/student_link.hpp"
#include "shared/src/unicode/properties.hpp"

namespace client::rooms {

namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// The explicit reference return types avoid copying the string; the reference is good only as long
// as the resolution it points into.
const std::string& room_of(const JoinResolution& r) {
  return std::visit(Overload{[](const GuestJoin& g) -> const std::string& { return g.room_code; },
                             [](const roster::RoomJoin& j) -> const std::string& { return j.room_code; }},
                    r);
}

}  // namespace

// The name is tested before the room, so when both are missing the user is told about the name
// first. Success returns the normalised code, which callers must send in place of the typed one.
base::Result<std::string> validate_new_student(std::string_view student_name, std::string_view room_code) {
  std::string code = shared::room_code::normalize_room_code(room_code);
  if (api::trim_unicode(student_name).empty()) return base::err(std::string(kEnterStudentName));
  if (!shared::room_code::is_valid_room_code(code)) return base::err(std::string(kPickRoom));
  return code;
}

// Dropping dots and slashes keeps the name from forming a path: "../Ana" becomes "Ana", giving
// "Lesson with Ana - <code>.pdf". The code is not normalised here, so it must already be in valid
// form.
std::optional<std::string> lesson_file_name(std::string_view name, std::string_view room_code) {
  if (!shared::room_code::is_valid_room_code(room_code)) return std::nullopt;
  std::u32string kept;
  for (char32_t c : shared::unicode::code_points(name))
    if (shared::unicode::is_alphanumeric(c) || c == U' ' || c == U'-' || c == U'_') kept.push_back(c);
  std::string cleaned;
  for (char32_t c : kept) base::append_utf8(cleaned, c);
  cleaned = api::trim_unicode(cleaned);
  std::u32string cps = shared::unicode::code_points(cleaned);
  // The limit counts code points, not bytes: 41 letters "é" take 82 bytes and are cut to 40
  // letters in 80 bytes, with no character split.
  if (cps.size() > 40) {
    cleaned.clear();
    for (std::size_t i = 0; i < 40; ++i) base::append_utf8(cleaned, cps[i]);
  }
  if (cleaned.empty()) return fmt::format("Lesson - {}.pdf", room_code);
  return fmt::format("Lesson with {} - {}.pdf", cleaned, room_code);
}

StudentController::StudentController() : make_client([] { return api::client(); }) {
  auto [tx, rx] = base::channel<StudentEvent>();
  events_tx_ = std::move(tx);
  events_rx_ = std::move(rx);
}

StudentController::StudentController(StudentController&&) = default;
StudentController& StudentController::operator=(StudentController&&) = default;
StudentController::~StudentController() = default;

void StudentController::load_roster(std::string token, Repaint repaint) {
  // Set before the network test and left set on failure, so it records that a load was asked for,
  // not that one succeeded.
  roster.requested = true;
  if (!network) return;
  // The init capture runs as the lambda is built, so make_client is called on this thread and the
  // worker receives a finished client.
  spawn<event::Roster>(*workers_, events_tx_, std::move(repaint),
                       [c = make_client(), token = std::move(token)] { return roster::list_students(c, token); });
}

void StudentController::open_folder(std::string token, std::int64_t student_id, Repaint repaint) {
  if (!network) return;
  spawn<event::Folder>(*workers_, events_tx_, std::move(repaint),
                       [c = make_client(), token = std::move(token), student_id] {
                         return roster::student_folder(c, token, student_id);
                       });
}

// Shared by both add-student forms. It trims name and note, which validation leaves as typed, and
// expects a normalised code and a busy flag already set by the caller.
void StudentController::start_create(std::string token, std::string name, std::string note, std::string code,
                                     Repaint repaint) {
  spawn<event::Created>(*workers_, events_tx_, std::move(repaint),
                        [c = make_client(), token = std::move(token), name = api::trim_unicode(name),
                         note = api::trim_unicode(note), code = std::move(code)] {
                          return roster::create_student(c, token, name, note, code);
                        });
}

void StudentController::create_student(std::string token, Repaint repaint) {
  if (creating) return;  // a double click must not add the student twice
  NewStudentForm f = roster.form;
  auto code = validate_new_student(f.student_name, f.room_code);
  if (!code) {
    roster.status = code.error();
    return;
  }
  // Clears an earlier error before the new attempt. The form keeps its text until drain sees a
  // success, so a failed request can be retried without typing again.
  roster.status.reset();
  if (!network) return;
  creating = true;
  start_create(std::move(token), f.student_name, f.note, *code, std::move(repaint));
}

std::optional<std::string> StudentController::create_student_in_room(std::string token, std::string_view student_name,
                                                                     std::string_view note, std::string_view room_code,
                                                                     Repaint repaint) {
  // Validation comes before the busy test, so bad input gets its message even while an earlier
  // request is running.
  auto code = validate_new_student(student_name, room_code);
  if (!code) return code.error();
  if (creating_in_room) return std::nullopt;  // the first request's answer is still to come
  creating_in_room = true;
  // Removes the previous answer, so that a result found here later belongs to this request.
  room_student_result.reset();
  if (network)
    start_create(std::move(token), std::string(student_name), std::string(note), *code, std::move(repaint));
  return std::nullopt;
}

void StudentController::resolve(std::string_view link, Repaint repaint) {
  auto target = shared::student_link::parse_join_slug(link);
  if (!target) return;
  // Taken from the link now, since the resolved answer does not carry it; a link without a window
  // clears an older request. If resolving fails, drain discards it.
  replay = shared::lesson_recap::parse_replay_window(link);
  replay_waiting_since.reset();
  // A plain room link needs no server, but still goes through the channel so that drain checks its
  // code and reports it the same way as a student link.
  if (const auto* room = std::get_if<shared::student_link::Room>(&*target)) {
    (void)events_tx_.send(event::Resolved{JoinResolution(roster::RoomJoin{room->code})});
    if (repaint) repaint();
    return;
  }
  const std::string& slug = std::get<shared::student_link::Student>(*target).slug;
  // The same link opened again while its answer is pending sends no second request; drain clears
  // the slug and so allows another try.
  if (resolving_slug == slug) return;
  resolving_slug = slug;
  resolve_error.reset();
  if (!network) return;
  spawn<event::Resolved>(*workers_, events_tx_, std::move(repaint),
                         [c = make_client(), slug] { return roster::resolve_join(c, slug); });
}

void StudentController::submit_claim(Repaint repaint) {
  if (!guest || !claim || claim->submitting || api::trim_unicode(claim->email).empty()) return;
  claim->submitting = true;
  claim->error.reset();
  if (!network) return;
  spawn<event::Claimed>(*workers_, events_tx_, std::move(repaint), [c = make_client(), slug = guest->slug, email = claim->email] {
    return roster::claim_student_pass(c, slug, email);
  });
}

void StudentController::log_lesson(std::string score_title, std::int64_t annotations, std::int64_t audio_pins,
                                   bool ended) {
  if (!guest || !network) return;
  workers_->spawn([c = make_client(), g = *guest, title = std::move(score_title), annotations, audio_pins, ended] {
    (void)roster::log_student_lesson(c, g.slug, g.guest_token, g.room_code, title, annotations, audio_pins, ended);
  });
}

void StudentController::send_recap(std::string token, SendRecapRequest request, Repaint repaint) {
  // Needs an open recap dialog, whose sending flag blocks a second send until the RecapSent event
  // arrives.
  if (!recap || recap->sending) return;
  recap->sending = true;
  recap->error.reset();
  if (!network) {
    pending_recap = std::move(request);
    return;
  }
  spawn<event::RecapSent>(*workers_, events_tx_, std::move(repaint),
                          [c = make_client(), token = std::move(token), request = std::move(request)] {
                            return roster::send_lesson_recap(c, token, request);
                          });
}

std::optional<JoinOutcome> StudentController::drain() {
  // One call empties the queue but returns a single outcome: if two links resolve in the same
  // frame, the later success replaces the earlier.
  std::optional<JoinOutcome> outcome;
  for (;;) {
    auto e = events_rx_.try_recv();
    if (!e) break;
    std::visit(
        Overload{
            [&](event::Resolved& r) {
              resolving_slug.reset();
              // A code from the server or a link is checked before anything may join it; a bad one
              // becomes an ordinary error and takes the failure path below.
              if (r.value && !shared::room_code::is_valid_room_code(room_of(*r.value)))
                r.value = base::err(std::string(kInvalidLinkRoom));
              if (!r.value) {
                resolve_error = r.value.error();
                replay.reset();
                return;
              }
              if (auto* g = std::get_if<GuestJoin>(&*r.value))
                outcome = JoinOutcome(*g);
              else
                outcome = JoinOutcome(RoomOutcome{std::get<roster::RoomJoin>(*r.value).room_code});
            },
            [&](event::Claimed& c) {
              // The dialog may have been closed while the request ran; its answer is then dropped.
              if (!claim) return;
              claim->submitting = false;
              if (c.value) {
                claim->notice = *c.value;
                claim->error.reset();
              } else {
                claim->error = c.value.error();
              }
            },
            [&](event::Roster& r) {
              // On failure the list already loaded stays, and only the status line changes.
              if (r.value)
                roster.students = std::move(*r.value);
              else
                roster.status = r.value.error();
            },
            [&](event::Created& c) {
              auto put_first = [&](const RosterStudent& s) {
                // A student can be created before the roster has loaded, so the list is made on
                // demand.
                if (!roster.students) roster.students.emplace();
                roster.students->insert(roster.students->begin(), s);
              };
              if (creating_in_room) {
                creating_in_room = false;
                // The student must be copied into the roster first, because the next line moves
                // the result away. The roster form and its status stay untouched on this path.
                if (c.value) put_first(*c.value);
                room_student_result = std::move(c.value);
                return;
              }
              creating = false;
              if (!c.value) {
                roster.status = c.value.error();
                return;
              }
              roster.status = fmt::format("Link ready for {}.", c.value->student_name);
              roster.form = NewStudentForm{};
              roster.qr_for.reset();
              put_first(*c.value);
            },
            [&](event::Folder& f) {
              if (f.value)
                roster.folder = std::move(*f.value);
              else
                roster.status = f.value.error();
            },
            [&](event::RecapSent& r) {
              if (!recap) return;
              recap->sending = false;
              if (r.value)
                recap->sent = *r.value;
              else
                recap->error = r.value.error();
            },
        },
        *e);
  }
  return outcome;
}

ReplayStep StudentController::replay_step(bool room_ready, double now_seconds,
                                          const std::vector<std::uint64_t>& mark_times) {
  if (!replay || !room_ready) return {};
  if (!replay_waiting_since) replay_waiting_since = now_seconds;
  // Marks are looked for before the time limit is tested, so one that turns up in a late frame is
  // still found.
  if (auto pos = shared::lesson_recap::replay_position(mark_times, *replay)) {
    replay.reset();
    replay_waiting_since.reset();
    return {ReplayStep::Kind::Found, *pos};
  }
  // The wait counts from the first ready frame: starting at 100.0 s, a frame at 110.0 still waits
  // and one at 110.1 gives up. Clearing both fields makes the next call idle.
  if (now_seconds - *replay_waiting_since > 10.0) {
    replay.reset();
    replay_waiting_since.reset();
    return {ReplayStep::Kind::GiveUp, 0};
  }
  return {ReplayStep::Kind::Wait, 0};
}

void StudentController::room_joined(bool hosted, std::int64_t now_ms) {
  if (hosted)
    lesson_started_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(now_ms, 0));
  else
    lesson_started_ms.reset();
  // Both prompt flags belong to one lesson, so joining any room, hosted or not, starts them
  // afresh.
  recap_prompt = false;
  recap_prompt_offered = false;
}

}  // namespace client::rooms
