#pragma once
// The report of a user's verdict on one doubtful bar of an audition: the verdict and what was
// wrong, with everything needed to find and reproduce the bar (which PDF, page and staff, where
// the bar lies, what the reader refused and what the audition played instead), checked before
// it may be sent. Pure computation.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/result.hpp"
#include "shared/src/bar_verdict/verdict.hpp"

namespace shared::bar_verdict {

// What the user says was wrong; the order is also the order the report lists them in.
enum class VerdictIssue : std::uint8_t { missing_notes, wrong_pitch, wrong_rhythm, wrong_timing, extra_notes, other };
TESSALINE_ENUM(VerdictIssue, missing_notes, wrong_pitch, wrong_rhythm, wrong_timing, extra_notes, other)
inline constexpr std::size_t kIssueCount = 6;
// The label of an issue on the verdict card ("Missing note(s)").
std::string_view issue_label(VerdictIssue issue);

// What the user chose: the issues ticked (in ticking order, repeats possible), the free text and
// whether it is a thumbs down.
struct VerdictChoice {
  std::vector<VerdictIssue> issues;
  std::string note;
  bool down = false;
};

// Who reports, from where.
struct VerdictContext {
  std::string reporter_id;  // a UUID
  std::string client_platform = "desktop";
  std::string client_version;
};

// One note the audition played in a doubtful bar.
struct DetectedNote {
  std::uint8_t midi = 0;
  std::string name;   // "C#4"
  std::string onset;  // reduced fraction of a whole note, "3/8"
  std::string dur;
  std::uint8_t voice = 0;
  float x = 0, y = 0;
  TESSALINE_RECORD(DetectedNote, midi, name, onset, dur, voice, x, y)
  friend bool operator==(const DetectedNote&, const DetectedNote&) = default;
};

// A doubtful bar of the passage as the report reads it: its staff on the page and its 1-based
// number among that staff's measures, its box (page-normalised), the reader's reason, what the
// audition played in its place (none for a passage that cannot play) and the notes it played.
struct ReportBar {
  std::uint32_t staff = 0, bar = 0;
  float x0 = 0, x1 = 0, staff_top = 0, staff_bottom = 0;
  std::optional<float> culprit_x;
  std::string reason;
  std::optional<std::string> fill;  // "partial_notes", "measured_rest"
  std::vector<DetectedNote> detected;
  std::string detected_label;
};

// The passage as the report reads it.
struct ReportPassage {
  std::uint32_t page = 0;
  std::array<float, 4> rect{};  // left, top, right, bottom
  bool playable = false;
  bool has_unreadable = false;
  std::uint8_t instrument = 1;  // guitar 0, piano 1, violin 2
  bool solfege = false;
  std::vector<ReportBar> unreadable;
};

// The identity of the read PDF.
struct ReportScore {
  std::string sha256;  // lower-case hex
  std::uint32_t page_count = 0;
  std::string producer;
  std::vector<std::string> fonts;
};

struct BarVerdictReport {
  std::string reporter_id;
  Verdict verdict = Verdict::up;
  std::vector<VerdictIssue> issues;
  std::string note;
  std::string pdf_sha256;
  std::uint32_t page_count = 0;
  std::string pdf_producer;
  std::vector<std::string> pdf_fonts;
  std::uint32_t page_index = 0, staff = 0, bar = 0;
  float bar_x0 = 0, bar_x1 = 0, bar_top = 0, bar_bottom = 0;
  std::optional<float> culprit_x;
  std::array<float, 4> selection_rect{};
  std::string reason;
  std::string fallback;
  std::vector<DetectedNote> detected;
  std::string detected_label;
  std::string instrument;
  std::string note_format;
  std::string reader_version;
  std::string client_platform;
  std::string client_version;
  std::optional<std::string> crop_png_b64;
  TESSALINE_RECORD(BarVerdictReport, reporter_id, verdict, issues, note, pdf_sha256, page_count, pdf_producer,
                   pdf_fonts, page_index, staff, bar, bar_x0, bar_x1, bar_top, bar_bottom, culprit_x, selection_rect,
                   reason, fallback, detected, detected_label, instrument, note_format, reader_version,
                   client_platform, client_version, crop_png_b64)
  TESSALINE_FIELD_OPTIONS(base::omitted_when_absent("crop_png_b64"))
};

// The version of the reading model the reports speak of.
inline constexpr std::string_view kReaderVersion = "0.1.0";
// The longest note kept, and the longest picture a report may carry (base64 characters).
inline constexpr std::size_t kNoteLimit = 500;
inline constexpr std::size_t kPictureLimit = 273072;

// The report of a verdict on the doubtful bar (staff, bar) of a playable passage with doubts;
// none when the passage has no such bar with a fill. No picture.
std::optional<BarVerdictReport> build_report(const ReportScore& score, const ReportPassage& passage, std::uint32_t staff,
                                             std::uint32_t bar, const VerdictChoice& choice,
                                             const VerdictContext& context);
// Whether a report may be sent; the first broken rule's sentence otherwise.
base::Result<void> validate(const BarVerdictReport& report);
// The compact JSON text of a report.
std::string report_json(const BarVerdictReport& report);

// The key a verdict on a bar is remembered under: "sha|page|staff|bar|0.1.0".
std::string verdict_key_for(std::string_view sha256, std::uint32_t page, std::uint32_t staff, std::uint32_t bar);
// At most `limit` characters, none of them a control character (U+0000–U+001F, U+007F–U+009F).
bool short_text(std::string_view text, std::size_t limit);
// The text without its control characters, line feeds kept.
std::string clean_note(std::string_view text);
// The pixel size of a bar's picture: the crop's shape on the page (aspect = page width / page
// height), the longer side 512.
std::pair<std::uint32_t, std::uint32_t> crop_size(std::array<float, 4> rect, float aspect);
// Whether the text is a UUID in one of its standard text forms (hyphenated, plain hex, braced or
// as a "urn:uuid:" name).
bool parses_as_uuid(std::string_view text);
// A UUID in any of those forms written hyphenated in lower case, the one form a report carries;
// none when the text is not a UUID.
std::optional<std::string> hyphenated_uuid(std::string_view text);
// Stores a verdict under its key, keeping at most `limit`: past it the smallest other key goes,
// never the one just stored.
void remember_verdict(std::map<std::string, Verdict>& remembered, const std::string& key, Verdict verdict,
                      std::size_t limit);
// Whether two URLs share scheme, host and port (the port a scheme implies counts as given), so
// that a credential meant for one may go to the other.
bool same_origin(std::string_view a, std::string_view b);

}  // namespace shared::bar_verdict
