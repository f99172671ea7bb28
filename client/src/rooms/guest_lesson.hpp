#pragma once
// A student's guest lesson kept on the student's computer: the lesson's counts from the room
// document, the lessons folder beside the settings file, and the lesson PDF written there under a
// name of its own.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/src/result.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::rooms {

// The maps whose entries count as marks of a lesson.
inline constexpr std::string_view kLessonMarkMaps[] = {
    "strokes_map", "texts_map",       "barres_map",  "comments_map",          "zorv_stamps_map",
    "lh_stamps_map", "string_stamps_map", "ligados_map", "accidental_stamps_map", "voice_highlights_map"};

struct LessonCounts {
  std::uint64_t marks = 0;
  std::uint64_t audio_pins = 0;
  bool operator==(const LessonCounts&) const = default;
};
LessonCounts lesson_mark_counts(const platform::crdt::Doc& doc);

// "lessons" inside the folder of the settings file ("." when the path has no parent).
std::filesystem::path lessons_folder(const std::filesystem::path& settings_path);

// The score title a lesson is logged under: the room's title when not blank, else the stem of the
// document path (decoded leniently), else empty.
std::string lesson_score_title(std::string_view room_title, const std::filesystem::path& document_path);

// Writes the lesson's PDF into `folder` (made with its parents) as "Lesson with <teacher> -
// <code>.pdf". A lesson already kept under that name, or its sidecar, is never replaced: the
// next free name "... (2).pdf", "... (3).pdf" is taken. The room code must be a valid code, so
// the name is always one plain file inside `folder`. Gives the path written, or a sentence.
base::Result<std::filesystem::path> keep_lesson(const std::filesystem::path& folder, std::string_view teacher_name,
                                                std::string_view room_code, std::span<const std::uint8_t> pdf);

// The claim window's answer for one frame.
enum class ClaimAction { None, Submit, Close };

}  // namespace client::rooms
