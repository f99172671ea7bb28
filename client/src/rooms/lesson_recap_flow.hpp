#pragma once
// The teacher's side of a lesson recap: whether leaving a hosted room first offers a recap, the
// dialog opened with what the room holds (title, audio pins, the roster student, the practice
// link), its actions, and the submission through the student controller. The PDF snapshot is made
// in a private temporary folder (0700, created exclusively) that is removed afterwards.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/rooms/student_controller.hpp"
#include "shared/src/lesson_recap/lesson_recap.hpp"

namespace client::rooms::recap {

using shared::lesson_recap::AudioPinLocation;
using shared::lesson_recap::LessonRecapContent;

inline constexpr std::string_view kNoScore = "There is no score to export.";
inline constexpr std::string_view kSignInToEmail = "Sign in to email a recap. You can still copy the text and link.";
inline constexpr std::string_view kEnterEmail = "Enter the email address to send the recap to.";
inline constexpr std::string_view kCopied = "Recap text and link copied.";
inline constexpr std::string_view kPdfSaved = "PDF snapshot saved.";
// The service's web address, for the room link of a recap without a student.
inline constexpr std::string_view kWebAddress = "https://tessaline.app";

// What the room and the account give the recap.
struct RecapRoom {
  bool in_room = false;
  bool hosted = false;
  std::string room_code;
  std::string room_score_title;
  std::filesystem::path document_path;
  bool signed_in = false;
  std::optional<std::string> token;
  std::optional<std::string> display_name;
  std::vector<AudioPinLocation> pins;  // every audio pin of the score
  bool guest_lesson = false;           // a guest lesson is on for this room
  std::int64_t now_ms = 0;
};

// Marks at or after the lesson start among the ascending mark times.
std::uint64_t lesson_activity(const std::optional<std::uint64_t>& lesson_started_ms,
                              const std::vector<std::uint64_t>& mark_times);

std::string recap_score_title(const RecapRoom& room);
// Opens the dialog (only in a room the user hosts); asks for the roster when it is missing.
void open_lesson_recap(StudentController& c, const RecapRoom& room, bool leave_after_send, Repaint repaint);
std::optional<RosterStudent> recap_student(const StudentController& c);
std::string recap_practice_url(const StudentController& c);
LessonRecapContent recap_content(const StudentController& c, const RecapRoom& room);

// Writes the annotated PDF into the folder given ("recap.pdf" there); the export itself.
using SnapshotWriter = std::function<base::Result<void>(const std::filesystem::path& file)>;
// The snapshot's bytes, made in a fresh private temporary folder that is removed whatever happens.
base::Result<std::vector<std::uint8_t>> recap_pdf_bytes(bool has_pdf, const SnapshotWriter& write);

void submit_lesson_recap(StudentController& c, const RecapRoom& room, bool has_pdf, const SnapshotWriter& write,
                         Repaint repaint);

// The dialog's answer for a frame.
struct RecapAction {
  enum class Kind { None, Send, ExportPdf, CopyText, Close, SelectStudent, SetWholeScore };
  Kind kind = Kind::None;
  std::optional<std::int64_t> student;
  bool whole_score = false;
};

// What the frame does around the dialog (the toast, the clipboard, the save dialog, leaving).
struct RecapEffects {
  std::function<void(std::string)> toast;
  std::function<void(std::string)> copy_text;
  std::function<std::optional<std::filesystem::path>(std::string suggested)> save_path;  // none: cancelled
  // Leaving the room for the dashboard, as the toolbox's close control leaves it.
  std::function<void()> close_to_dashboard;
};
// Before drawing: a confirmed send closes the dialog with its toast (and leaves when asked).
// True when the dialog is still open to be drawn.
bool before_dialog(StudentController& c, const RecapEffects& fx);
void apply_action(StudentController& c, const RecapRoom& room, const RecapAction& action, bool has_pdf,
                  const SnapshotWriter& write, const RecapEffects& fx, Repaint repaint);

}  // namespace client::rooms::recap
