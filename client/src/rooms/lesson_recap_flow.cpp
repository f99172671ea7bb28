/*
 * Carries a lesson recap from opening to sending, exporting or closing. The steps share `c.recap`:
 * opening fills it from the room, and the later steps do nothing while it is empty. `apply_action`
 * carries out what the user chose in the dialog, and `before_dialog` settles a recap that has been
 * sent and tells whether one is still open. The link, the text and the PDF are made afresh from
 * the current state whenever they are needed, so edits count up to that moment.
 */
#include "client/src/rooms/lesson_recap_flow.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "base/src/uuid.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/audio_qr/audio_qr.hpp"
#include "shared/src/student_link/student_link.hpp"
#include "shared/src/unicode/properties.hpp"

namespace client::rooms {

// The highlights change with the switch only while they still equal the summary being left. A
// teacher who typed "Good bowing today" keeps that text through both positions, while an untouched
// summary is exchanged for the other one.
void LessonRecapModal::set_whole_score(bool value) {
  const std::string& leaving = value ? this_lesson_summary : whole_score_summary;
  const std::string& entering = value ? whole_score_summary : this_lesson_summary;
  if (highlights == leaving) highlights = entering;
  whole_score = value;
}

}  // namespace client::rooms

namespace client::rooms::recap {

namespace fs = std::filesystem;
namespace lr = shared::lesson_recap;

namespace {

std::string summary_of(const std::vector<AudioPinLocation>& pins) {
  return lr::compose_audio_pins_summary(pins).value_or("");
}

// Audio note ids carry their creation time; an id that is not a time-ordered id carries none.
std::uint64_t pin_time(std::string_view id) { return base::uuid_v7_time_ms(id); }

// Works on code points rather than bytes, so that the no-break space (0xA0) and the ideographic
// space (0x3000) are found as well as ASCII ones.
bool has_white_space(std::string_view text) {
  for (char32_t c : shared::unicode::code_points(text))
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
        c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000)
      return true;
  return false;
}

}  // namespace

// The binary search needs `mark_times` in ascending order. A mark made at the very start counts:
// with a start of 100 and times 50, 100 and 130 the result is 2. Without a start it is 0.
std::uint64_t lesson_activity(const std::optional<std::uint64_t>& lesson_started_ms,
                              const std::vector<std::uint64_t>& mark_times) {
  if (!lesson_started_ms) return 0;
  auto first = std::lower_bound(mark_times.begin(), mark_times.end(), *lesson_started_ms);
  return static_cast<std::uint64_t>(mark_times.end() - first);
}

std::string recap_score_title(const RecapRoom& room) {
  std::string raw = room.room_score_title;
  // Only a blank room title gives way to the document's file name, which still has its extension
  // when it goes to `clean_score_title`.
  if (api::trim_unicode(raw).empty()) raw = base::utf8_lossy(room.document_path.filename().string());
  return lr::clean_score_title(raw);
}

// Only the host of a room gets a recap; otherwise nothing changes. A recap that is already open is
// replaced, along with its edited text.
void open_lesson_recap(StudentController& c, const RecapRoom& room, bool leave_after_send, Repaint repaint) {
  if (!room.in_room || !room.hosted) return;
  std::vector<AudioPinLocation> pins = room.pins;
  // Ids that begin with their creation time sort in the order the notes were made; the sort works
  // on a copy of the room's pins.
  std::sort(pins.begin(), pins.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  std::string whole = summary_of(pins);
  // Without a known lesson start both summaries are the whole score's, and `whole_score` begins as
  // true.
  std::string lesson = c.lesson_started_ms ? summary_of(lr::lesson_pins(pins, *c.lesson_started_ms, &pin_time)) : whole;
  std::optional<std::int64_t> student;
  // The student is the first on the roster with this room's code, and stays unset while the roster
  // is not loaded.
  if (c.roster.students)
    for (const auto& s : *c.roster.students)
      if (s.room_code == room.room_code) {
        student = s.id;
        break;
      }
  LessonRecapModal m;
  m.student = student;
  m.lesson_started_ms = c.lesson_started_ms;
  m.score_title = recap_score_title(room);
  m.highlights = lesson;
  m.room_code = room.room_code;
  m.this_lesson_summary = lesson;
  m.whole_score_summary = whole;
  // A clock value below zero becomes 0, since the link later needs this time as an unsigned
  // number.
  m.opened_ms = std::max<std::int64_t>(room.now_ms, 0);
  m.whole_score = !c.lesson_started_ms.has_value();
  m.leave_after_send = leave_after_send;
  c.recap = std::move(m);
  if (!c.roster.students && room.signed_in && room.token) c.load_roster(*room.token, std::move(repaint));
}

// Gives none when the recap goes to the room, even if a student is still selected, so the link
// then comes from the room code.
std::optional<RosterStudent> recap_student(const StudentController& c) {
  if (!c.recap || !c.recap->student || c.recap->send_to_room || !c.roster.students) return std::nullopt;
  for (const auto& s : *c.roster.students)
    if (s.id == *c.recap->student) return s;
  return std::nullopt;
}

// A student's own join link is preferred over one built from the room code. The replay window is
// added only for a recap of this lesson, not of the whole score.
std::string recap_practice_url(const StudentController& c) {
  if (!c.recap) return {};
  const LessonRecapModal& m = *c.recap;
  auto s = recap_student(c);
  std::string url = s ? s->join_url : shared::student_link::student_join_url(kWebAddress, m.room_code);
  if (m.lesson_started_ms && !m.whole_score) {
    std::uint64_t from = *m.lesson_started_ms;
    // Keeps the window from ending before it begins: a start of 1000 and an opening at 900 give
    // 1000 to 1000, and an opening at 5000 gives 1000 to 5000.
    std::uint64_t until = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(m.opened_ms, 0)), from);
    url = lr::with_replay_window(url, from, until);
  }
  return url;
}

LessonRecapContent recap_content(const StudentController& c, const RecapRoom& room) {
  if (!c.recap) return {};
  std::optional<std::string_view> teacher;
  if (room.signed_in && room.display_name && !api::trim_unicode(*room.display_name).empty()) teacher = *room.display_name;
  // The highlights are passed in empty and set afterwards from the dialog's text, so what the
  // teacher edited is used, joined into one line.
  auto content = LessonRecapContent::compose(c.recap->score_title, {}, c.recap->weekly_focus, recap_practice_url(c), teacher);
  content.highlights_text = lr::one_line(c.recap->highlights);
  return content;
}

base::Result<std::vector<std::uint8_t>> recap_pdf_bytes(bool has_pdf, const SnapshotWriter& write) {
  if (!has_pdf || !write) return base::err(std::string(kNoScore));
  // A private folder of our own, made exclusively: nobody else can place or read files in it.
  std::string tmpl = (fs::temp_directory_path() / "tessaline-recap-XXXXXX").string();
  // `mkdtemp` writes the chosen name over the X's in place, so `tmpl` holds the real folder only
  // after this call.
  if (::mkdtemp(tmpl.data()) == nullptr)
    return base::err(fmt::format("Could not make a temporary folder: {}", std::error_code(errno, std::generic_category()).message()));
  const fs::path folder = tmpl;
  base::Result<std::vector<std::uint8_t>> out = base::err("The snapshot was not written.");
  const fs::path file = folder / "recap.pdf";
  if (auto w = write(file); !w) {
    out = base::err(w.error());
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      out = base::err(fmt::format("Could not read {}.", file.string()));
    } else {
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
      out = std::move(bytes);
    }
  }
  std::error_code ec;
  // Reached whether the write and the read worked or not, so no snapshot is left by a failure. The
  // separate error code keeps a failed removal from replacing the result.
  fs::remove_all(folder, ec);
  return out;
}

// The checks run before anything is sent, and each one that fails leaves its sentence in `m.error`
// and returns. The sign-in check comes first, which is what makes reading `*room.token` at the end
// valid.
void submit_lesson_recap(StudentController& c, const RecapRoom& room, bool has_pdf, const SnapshotWriter& write,
                         Repaint repaint) {
  if (!c.recap) return;
  LessonRecapModal& m = *c.recap;
  if (!room.signed_in || !room.token) {
    m.error = std::string(kSignInToEmail);
    return;
  }
  std::string address;
  if (!m.send_to_room) {
    address = api::trim_unicode(m.recipient_email);
    // A light check only: "ana@example" passes, while "ana example" and "a na@example" do not. The
    // ends are already trimmed, so white space found here is inside the address.
    if (address.empty() || address.find('@') == std::string::npos || has_white_space(address)) {
      m.error = std::string(kEnterEmail);
      return;
    }
  }
  std::optional<std::string> pdf;
  if (m.attach_pdf) {
    auto bytes = recap_pdf_bytes(has_pdf, write);
    if (!bytes) {
      m.error = fmt::format("The PDF snapshot could not be made: {}", bytes.error());
      return;
    }
    pdf = audio_qr::base64(*bytes);
  }
  auto content = recap_content(c, room);
  SendRecapRequest req;
  // A recap for the room names no student, even if one was selected before, and its address stays
  // empty.
  req.student_profile_id = m.send_to_room ? std::nullopt : m.student;
  req.recipient_email = address;
  req.send_to_room = m.send_to_room;
  req.room_code = m.room_code;
  req.score_title = content.score_title;
  req.highlights_text = content.highlights_text;
  req.weekly_focus = content.weekly_focus;
  req.join_url = content.join_url;
  req.pdf_snapshot_base64 = std::move(pdf);
  c.send_recap(*room.token, std::move(req), std::move(repaint));
}

// Gives true while a recap is open and not yet sent. A sent one is announced and closed here,
// once, because the reset leaves nothing for a second call to find.
bool before_dialog(StudentController& c, const RecapEffects& fx) {
  if (!c.recap) return false;
  if (c.recap->sent) {
    if (fx.toast) fx.toast(fmt::format("✔ Rehearsal recap sent to {}", *c.recap->sent));
    // Read before the reset, which destroys the recap holding it.
    bool leave = c.recap->leave_after_send;
    c.recap.reset();
    if (leave && fx.close_to_dashboard) fx.close_to_dashboard();
    return false;
  }
  return true;
}

namespace {

// Writes the snapshot to the file the user chose; the system's own text of the first failure.
std::optional<std::string> write_snapshot_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Cleared so that a later zero means no cause was given; a short write without one is then
  // reported as EIO.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return std::system_category().message(errno);
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Kept before `fclose`, which can change errno.
  const int write_error = errno;
  // Closing flushes what is still buffered, so a full disk may show only here, after `fwrite`
  // reported success.
  const bool closed = std::fclose(f) == 0;
  if (!wrote) return std::system_category().message(write_error != 0 ? write_error : EIO);
  if (!closed) return std::system_category().message(errno);
  return std::nullopt;
}

}  // namespace

// Export problems go to the recap's `notice`, while those of sending go to its `error`.
void apply_action(StudentController& c, const RecapRoom& room, const RecapAction& action, bool has_pdf,
                  const SnapshotWriter& write, const RecapEffects& fx, Repaint repaint) {
  if (!c.recap) return;
  using K = RecapAction::Kind;
  switch (action.kind) {
    case K::None: break;
    case K::Send: submit_lesson_recap(c, room, has_pdf, write, std::move(repaint)); break;
    case K::ExportPdf: {
      if (!fx.save_path) break;
      auto path = fx.save_path(lr::recap_pdf_filename(c.recap->score_title));
      // No path means no file was chosen, and the recap stays open as it was.
      if (!path) break;
      auto bytes = recap_pdf_bytes(has_pdf, write);
      if (!bytes) {
        c.recap->notice = fmt::format("The PDF snapshot could not be saved: {}", bytes.error());
        break;
      }
      const std::optional<std::string> failed = write_snapshot_file(*path, *bytes);
      c.recap->notice =
          failed ? fmt::format("The PDF snapshot could not be saved: {}", *failed) : std::string(kPdfSaved);
      break;
    }
    case K::CopyText:
      if (fx.copy_text) fx.copy_text(recap_content(c, room).format_plain_text());
      c.recap->notice = std::string(kCopied);
      break;
    // The reset ends the recap, so nothing after it in this call may read `c.recap`.
    case K::Close: c.recap.reset(); break;
    case K::SelectStudent: c.recap->student = action.student; break;
    case K::SetWholeScore: c.recap->set_whole_score(action.whole_score); break;
  }
}

}  // namespace client::rooms::recap
