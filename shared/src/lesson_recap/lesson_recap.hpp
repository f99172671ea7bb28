#pragma once
// The text of a lesson recap: the record and its plain-text form, the sentence about the audio
// pins of a lesson, the cleaning of a score title, the recap PDF's file name, and the replay
// window a practice link carries (the two times between which the lesson's marks were made).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shared::lesson_recap {

inline constexpr std::string_view kUntitledScore = "Untitled Score";
inline constexpr std::string_view kPracticeLabel = "Open Score in Tessaline to Practice";

struct AudioPinLocation {
  std::string id;  // the audio note's id, which carries its creation time
  std::optional<std::uint32_t> measure;
  std::uint16_t page_index = 0;  // 0-based
  bool operator==(const AudioPinLocation&) const = default;
};

struct LessonRecapContent {
  std::string greeting;
  std::string score_title;
  std::string highlights_text;
  std::string weekly_focus;
  std::string join_url;
  std::optional<std::string> teacher_name;

  static LessonRecapContent compose(std::string_view score_title, const std::vector<AudioPinLocation>& pins,
                                    std::string_view weekly_focus, std::string_view join_url,
                                    std::optional<std::string_view> teacher_name);
  std::string greeting_line() const;
  std::string format_plain_text() const;
  bool operator==(const LessonRecapContent&) const = default;
};

struct ReplayWindow {
  std::uint64_t from = 0;
  std::uint64_t until = 0;
  bool operator==(const ReplayWindow&) const = default;
};

std::optional<std::string> compose_audio_pins_summary(const std::vector<AudioPinLocation>& pins);
// The pins whose id carries a creation time at or after `start_ms` (a start below 1 counts as 1).
// `created_ms` reads the time out of an id (0 when it carries none).
std::vector<AudioPinLocation> lesson_pins(const std::vector<AudioPinLocation>& pins, std::uint64_t start_ms,
                                          std::uint64_t (*created_ms)(std::string_view id));
std::string join_and(const std::vector<std::uint32_t>& numbers);
std::string one_line(std::string_view text);
std::string clean_score_title(std::string_view raw);
std::string recap_pdf_filename(std::string_view title);
std::string with_replay_window(std::string_view link, std::uint64_t from, std::uint64_t until);
std::optional<ReplayWindow> parse_replay_window(std::string_view text);
// The position of the window's first mark in the ascending mark times, or nothing when no mark
// lies inside the window.
std::optional<std::size_t> replay_position(const std::vector<std::uint64_t>& mark_times, const ReplayWindow& window);

}  // namespace shared::lesson_recap
