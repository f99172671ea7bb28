// The roster's records read out of the service's answers: a student, a lesson, a student's
// folder and the student list, each from an object by name or from an array by position. Apart
// from the calls (roster_api.cpp), so that neither file compiles all of the JSON work.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "client/src/rooms/roster_api.hpp"

namespace client::rooms::roster {

namespace {

using nlohmann::json;

// Reads the members of one record, from an object by name or from an array by position.
class Fields {
 public:
  // Keeps a reference to the value and a view of the record's name, so both must outlive the
  // reader. The functions below make it on the stack from their own argument and a literal.
  Fields(const json& v, std::string_view record) : v_(v), record_(record) {}
  // Must be asked before `find`: a plain number or string has size 1, so `find` would try to index
  // it at 0, which the JSON library rejects with an exception.
  bool usable() const { return v_.is_object() || v_.is_array(); }

  // The member, or null when absent; `present` tells which.
  const json* find(std::string_view key, std::size_t index) const {
    // An object is searched by key and the position is ignored; an array is read by position and
    // the key serves the error text alone. A position past the end counts as absent, which is how
    // a short array leaves out its last members.
    if (v_.is_object()) {
      auto it = v_.find(std::string(key));
      return it == v_.end() ? nullptr : &*it;
    }
    return index < v_.size() ? &v_[index] : nullptr;
  }
  std::string fail(std::string_view key, std::string_view why) const {
    // Reads, for example, "error decoding response body: missing field `slug` in RosterStudent".
    return fmt::format("error decoding response body: {} `{}` in {}", why, key, record_);
  }

 private:
  const json& v_;
  std::string_view record_;
};

Result<std::string> required_text(const Fields& f, std::string_view key, std::size_t i) {
  const json* m = f.find(key, i);
  if (!m) return base::err(f.fail(key, "missing field"));
  // A JSON null is present but not a string, so it ends here and not as a missing field.
  if (!m->is_string()) return base::err(f.fail(key, "invalid type of"));
  return m->get<std::string>();
}

Result<std::int64_t> required_int(const Fields& f, std::string_view key, std::size_t i) {
  const json* m = f.find(key, i);
  if (!m) return base::err(f.fail(key, "missing field"));
  // Floating-point numbers fail even when whole: 3 is accepted, 3.0 is not.
  if (!m->is_number_integer()) return base::err(f.fail(key, "invalid type of"));
  // The library keeps non-negative integers as unsigned, so 9223372036854775808 would turn
  // negative in the conversion below. The signed maximum itself, one less, still passes.
  if (m->is_number_unsigned() && m->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    return base::err(f.fail(key, "out of range"));
  return m->get<std::int64_t>();
}

// A member with a default: absent gives the default, null or another type fails.
Result<std::int64_t> int_or(const Fields& f, std::string_view key, std::size_t i, std::int64_t fallback) {
  // The fallback is for an absent member. An explicit null is found, goes on to required_int and
  // fails there as a wrong type.
  if (!f.find(key, i)) return fallback;
  return required_int(f, key, i);
}
Result<std::string> text_or_empty(const Fields& f, std::string_view key, std::size_t i) {
  if (!f.find(key, i)) return std::string();
  return required_text(f, key, i);
}
Result<bool> bool_or_false(const Fields& f, std::string_view key, std::size_t i) {
  const json* m = f.find(key, i);
  if (!m) return false;
  if (!m->is_boolean()) return base::err(f.fail(key, "invalid type of"));
  return m->get<bool>();
}
// A string or null member: absent and null both mean none.
Result<std::optional<std::string>> text_or_none(const Fields& f, std::string_view key, std::size_t i) {
  const json* m = f.find(key, i);
  if (!m || m->is_null()) return std::optional<std::string>();
  if (!m->is_string()) return base::err(f.fail(key, "invalid type of"));
  return std::optional<std::string>(m->get<std::string>());
}

std::string not_a_record(std::string_view record) {
  return fmt::format("error decoding response body: expected {} as an object", record);
}

}  // namespace

// The positions are the array form's contract: a member put in the middle would shift the ones
// after it. Six elements are enough, since the members from `claimed` on have defaults; with five,
// `room_code` is reported missing. `note` has a default too, but in an array it must hold a
// string, because required members follow it.
Result<RosterStudent> roster_student_from_json(const json& v) {
  Fields f(v, "RosterStudent");
  if (!f.usable()) return base::err(not_a_record("RosterStudent"));
  RosterStudent s;
  s.id = TESSALINE_TRY(required_int(f, "id", 0));
  s.student_name = TESSALINE_TRY(required_text(f, "student_name", 1));
  s.note = TESSALINE_TRY(text_or_empty(f, "note", 2));
  s.slug = TESSALINE_TRY(required_text(f, "slug", 3));
  s.join_url = TESSALINE_TRY(required_text(f, "join_url", 4));
  s.room_code = TESSALINE_TRY(required_text(f, "room_code", 5));
  s.claimed = TESSALINE_TRY(bool_or_false(f, "claimed", 6));
  s.lessons_count = TESSALINE_TRY(int_or(f, "lessons_count", 7, 0));
  s.audio_pins_count = TESSALINE_TRY(int_or(f, "audio_pins_count", 8, 0));
  s.annotations_count = TESSALINE_TRY(int_or(f, "annotations_count", 9, 0));
  s.last_score_title = TESSALINE_TRY(text_or_none(f, "last_score_title", 10));
  return s;
}

// Three elements make a valid array form: the counts then become 0 and both times stay empty.
Result<LessonRecord> lesson_record_from_json(const json& v) {
  Fields f(v, "LessonRecord");
  if (!f.usable()) return base::err(not_a_record("LessonRecord"));
  LessonRecord l;
  l.id = TESSALINE_TRY(required_int(f, "id", 0));
  l.room_code = TESSALINE_TRY(required_text(f, "room_code", 1));
  l.score_title = TESSALINE_TRY(required_text(f, "score_title", 2));
  l.audio_pins_count = TESSALINE_TRY(int_or(f, "audio_pins_count", 3, 0));
  l.annotations_count = TESSALINE_TRY(int_or(f, "annotations_count", 4, 0));
  l.started_at = TESSALINE_TRY(text_or_none(f, "started_at", 5));
  l.ended_at = TESSALINE_TRY(text_or_none(f, "ended_at", 6));
  return l;
}

// The nested records may each use either form, whichever form the folder itself has. An error
// inside one names RosterStudent or LessonRecord, not the folder.
Result<StudentFolder> student_folder_from_json(const json& v) {
  Fields f(v, "StudentFolder");
  if (!f.usable()) return base::err(not_a_record("StudentFolder"));
  const json* student = f.find("student", 0);
  const json* lessons = f.find("lessons", 1);
  if (!student) return base::err(f.fail("student", "missing field"));
  if (!lessons) return base::err(f.fail("lessons", "missing field"));
  if (!lessons->is_array()) return base::err(f.fail("lessons", "invalid type of"));
  StudentFolder out;
  out.student = TESSALINE_TRY(roster_student_from_json(*student));
  // The order of the answer is kept, and the folder view relies on it: it shows the first lesson
  // as the last marked score. One unreadable lesson fails the whole folder.
  for (const auto& l : *lessons) out.lessons.push_back(TESSALINE_TRY(lesson_record_from_json(l)));
  return out;
}

// The list is wrapped in a record of one member, so the array form is an array holding the list,
// not the list itself. A bare `[]` therefore reports `students` missing, while `{"students": []}`
// gives an empty list.
Result<std::vector<RosterStudent>> student_list_from_json(const json& v) {
  Fields f(v, "the student list");
  if (!f.usable()) return base::err(not_a_record("the student list"));
  const json* list = f.find("students", 0);
  if (!list) return base::err(f.fail("students", "missing field"));
  if (!list->is_array()) return base::err(f.fail("students", "invalid type of"));
  std::vector<RosterStudent> out;
  for (const auto& s : *list) out.push_back(TESSALINE_TRY(roster_student_from_json(s)));
  return out;
}

}  // namespace client::rooms::roster
