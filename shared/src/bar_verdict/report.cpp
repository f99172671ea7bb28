/*
 * Turns a reader's thumbs up or down on one bar into a report, checks such a report field by field
 * and writes it as JSON. build_report copies the bar's reading and the cleaned choice into the
 * report but does not call validate, which states the rules on its own and stops at the first one
 * broken. Text limits count code points, so notes are decoded before they are measured or cut. The
 * remaining functions normalise ids, compare URL origins, keep a bounded map of verdicts given and
 * size the picture of the passage. All of them work on their arguments alone and share no mutable
 * state.
 */
#include "shared/src/bar_verdict/report.hpp"

#include <cctype>
#include <tuple>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/src/json_codec.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/unicode/properties.hpp"

TESSALINE_JSON_CODEC(shared::bar_verdict::BarVerdictReport)

namespace shared::bar_verdict {

namespace {

// The C0 range, DEL and the C1 range. Newline is among them, so a caller that allows line breaks
// has to exempt it first.
bool control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool white(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) base::append_utf8(out, c);
  return out;
}

// True for an empty string, so callers check the length as well.
bool hex(std::string_view s, bool lower_only) {
  return std::all_of(s.begin(), s.end(), [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (!lower_only && c >= 'A' && c <= 'F');
  });
}

bool unit(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

// build_report copies a bar's reason unchecked, while validate refuses one that is not listed
// here; a new reason has to be added to this table too.
constexpr std::string_view kReasons[] = {"empty",     "tuplet",        "ottava",        "no_clef",
                                         "harmonic",  "ambiguous",     "unpitched",     "unread_note",
                                         "grace_or_cue", "unknown_glyph", "does_not_fill", "tab_disagrees",
                                         "stray_accidental"};

// The sort comes first because unique drops only neighbouring equals. validate uses the result to
// spot repeats: three issues with one named twice come back as two, and the sizes differ.
std::vector<VerdictIssue> sorted_once(std::vector<VerdictIssue> issues) {
  std::sort(issues.begin(), issues.end());
  issues.erase(std::unique(issues.begin(), issues.end()), issues.end());
  return issues;
}

}  // namespace

std::string_view issue_label(VerdictIssue issue) {
  switch (issue) {
    case VerdictIssue::missing_notes: return "Missing note(s)";
    case VerdictIssue::wrong_pitch: return "Wrong pitch";
    case VerdictIssue::wrong_rhythm: return "Wrong rhythm";
    case VerdictIssue::wrong_timing: return "Wrong timing";
    case VerdictIssue::extra_notes: return "Extra note(s)";
    case VerdictIssue::other: return "Other";
  }
  return "Other";
}

// The limit is in code points, not bytes, and a newline counts as a control character here, so the
// text must be a single line.
bool short_text(std::string_view text, std::size_t limit) {
  const std::u32string cs = unicode::code_points(text);
  return cs.size() <= limit && std::none_of(cs.begin(), cs.end(), [](char32_t c) { return control(c); });
}

// Control characters are removed, not replaced by a space: a tab between two words joins them, and
// a CR LF pair becomes a plain LF.
std::string clean_note(std::string_view text) {
  std::u32string cs = unicode::code_points(text);
  std::erase_if(cs, [](char32_t c) { return c != U'\n' && control(c); });
  return utf8(cs);
}

// Gives nothing unless the passage is playable and holds an unreadable bar with this staff and
// number whose fill is known.
std::optional<BarVerdictReport> build_report(const ReportScore& score, const ReportPassage& passage, std::uint32_t staff,
                                             std::uint32_t bar, const VerdictChoice& choice,
                                             const VerdictContext& context) {
  if (!passage.playable || !passage.has_unreadable) return std::nullopt;
  // Requiring a fill here is what allows it to be dereferenced further down.
  const auto b = std::find_if(passage.unreadable.begin(), passage.unreadable.end(), [&](const ReportBar& u) {
    return u.staff == staff && u.bar == bar && u.fill.has_value();
  });
  if (b == passage.unreadable.end()) return std::nullopt;
  BarVerdictReport r;
  r.reporter_id = context.reporter_id;
  r.verdict = choice.down ? Verdict::down : Verdict::up;
  // Issues chosen along with a thumbs up are dropped, since validate refuses a thumbs up that
  // names any.
  if (choice.down) r.issues = sorted_once(choice.issues);
  // Control characters go first because removing them can expose blanks at the ends; trimming
  // precedes the cut so that leading blanks do not use up the limit. A note of blanks alone ends
  // up empty.
  std::u32string note = unicode::code_points(clean_note(choice.note));
  const auto first = std::find_if_not(note.begin(), note.end(), white);
  note.erase(note.begin(), first);
  while (!note.empty() && white(note.back())) note.pop_back();
  if (note.size() > kNoteLimit) note.resize(kNoteLimit);
  r.note = utf8(note);
  r.pdf_sha256 = score.sha256;
  r.page_count = score.page_count;
  r.pdf_producer = score.producer;
  r.pdf_fonts = score.fonts;
  r.page_index = passage.page;
  r.staff = b->staff;
  r.bar = b->bar;
  r.bar_x0 = b->x0;
  r.bar_x1 = b->x1;
  r.bar_top = b->staff_top;
  r.bar_bottom = b->staff_bottom;
  r.culprit_x = b->culprit_x;
  r.selection_rect = passage.rect;
  r.reason = b->reason;
  r.fallback = *b->fill;
  r.detected = b->detected;
  r.detected_label = b->detected_label;
  // Any instrument number other than 0 and 2 is reported as piano.
  r.instrument = passage.instrument == 0 ? "classical_guitar" : passage.instrument == 2 ? "violin" : "piano";
  r.note_format = passage.solfege ? "solfege" : "scientific";
  r.reader_version = std::string(kReaderVersion);
  r.client_platform = context.client_platform;
  r.client_version = context.client_version;
  return r;
}

// Accepts 32 bare digits or the hyphenated form, in either case, the latter also in braces, and
// with the urn prefix in front.
bool parses_as_uuid(std::string_view t) {
  if (t.size() > 9 && t.substr(0, 9) == "urn:uuid:") t.remove_prefix(9);
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() == 32) return hex(t, false);
  if (t.size() != 36) return false;
  // With the length fixed at 36 and hyphens at these four places, the groups must be 8, 4, 4, 4
  // and 12 long.
  for (std::size_t i : {8u, 13u, 18u, 23u})
    if (t[i] != '-') return false;
  return hex(t.substr(0, 8), false) && hex(t.substr(9, 4), false) && hex(t.substr(14, 4), false) &&
         hex(t.substr(19, 4), false) && hex(t.substr(24), false);
}

std::optional<std::string> hyphenated_uuid(std::string_view t) {
  if (!parses_as_uuid(t)) return std::nullopt;
  std::string digits;
  // The prefix has to be skipped before collecting digits: the d of "uuid" is itself a hex digit
  // and would make 33 of them. Braces and hyphens drop out because they are not hex digits.
  for (char c : t.substr(t.size() > 9 && t.substr(0, 9) == "urn:uuid:" ? 9 : 0))
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (digits.size() != 32) return std::nullopt;
  return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" + digits.substr(16, 4) +
         "-" + digits.substr(20);
}

// Evicts by key order, not by age, and spares the key just written. With a limit of 2 and keys a
// and c stored, adding b erases a and leaves b and c.
void remember_verdict(std::map<std::string, Verdict>& remembered, const std::string& key, Verdict verdict,
                      std::size_t limit) {
  remembered[key] = verdict;
  while (remembered.size() > limit) {
    auto smallest = remembered.begin();
    if (smallest->first == key) ++smallest;
    // Reached when the new key is the sole entry left, as with a limit of 0; it stays, and the
    // loop must end here.
    if (smallest == remembered.end()) break;
    remembered.erase(smallest);
  }
}

namespace {

// (scheme, host, port) of a URL, the scheme and host in lower case; the port 443 or 80 for https
// and http when none is written.
std::optional<std::tuple<std::string, std::string, std::string>> origin_of(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = url.substr(colon + 3);
  // The path, query and fragment are cut off before looking for user info or a port, because they
  // may contain @ and : themselves.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  std::string host, port;
  // A bracketed IPv6 host contains colons, so the port is looked for after the closing bracket:
  // [::1]:8080 gives host [::1] and port 8080.
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = std::string(rest.substr(0, close + 1));
    rest.remove_prefix(close + 1);
    if (!rest.empty() && rest.front() == ':') port = std::string(rest.substr(1));
  } else {
    const auto p = rest.find(':');
    host = std::string(rest.substr(0, p));
    if (p != std::string_view::npos) port = std::string(rest.substr(p + 1));
  }
  if (host.empty()) return std::nullopt;
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (port.empty()) port = scheme == "https" ? "443" : scheme == "http" ? "80" : "";
  return std::tuple{scheme, host, port};
}

}  // namespace

bool same_origin(std::string_view a, std::string_view b) {
  const auto x = origin_of(a), y = origin_of(b);
  return x && y && *x == *y;
}

base::Result<void> validate(const BarVerdictReport& r) {
  const auto fail = [](const char* s) -> base::Result<void> { return base::err(s); };
  {
    // Stricter than parses_as_uuid: the hyphenated form alone passes, which is what
    // hyphenated_uuid returns. Each group's width is checked too, since hex accepts an empty
    // group.
    std::vector<std::string_view> groups;
    std::string_view rest = r.reporter_id;
    for (;;) {
      const auto dash = rest.find('-');
      groups.push_back(rest.substr(0, dash));
      if (dash == std::string_view::npos) break;
      rest.remove_prefix(dash + 1);
    }
    constexpr std::size_t kWidths[] = {8, 4, 4, 4, 12};
    bool ok = groups.size() == 5;
    for (std::size_t i = 0; ok && i < 5; ++i) ok = groups[i].size() == kWidths[i] && hex(groups[i], false);
    if (!ok) return fail("reporter_id must be a UUID");
  }
  if (r.verdict == Verdict::down && r.issues.empty()) return fail("a thumbs down names at least one issue");
  if (r.verdict == Verdict::up && !r.issues.empty()) return fail("a thumbs up names no issue");
  if (sorted_once(r.issues).size() != r.issues.size()) return fail("an issue is named twice");
  {
    const std::u32string cs = unicode::code_points(r.note);
    if (cs.size() > kNoteLimit || std::any_of(cs.begin(), cs.end(), [](char32_t c) { return c != U'\n' && control(c); }))
      return fail("the note is too long or has control characters");
  }
  if (r.pdf_sha256.size() != 64 || !hex(r.pdf_sha256, true)) return fail("pdf_sha256 must be 64 lowercase hex characters");
  // Pages count from 0 and bars from 1: with a page count of 3, page indexes 0 to 2 pass.
  if (r.page_count < 1 || r.page_index >= r.page_count || r.bar < 1) return fail("the page or bar is out of range");
  if (!short_text(r.pdf_producer, 255) || r.pdf_fonts.size() > 64 ||
      !std::all_of(r.pdf_fonts.begin(), r.pdf_fonts.end(), [](const std::string& f) { return short_text(f, 128); }))
    return fail("the producer or fonts are too long");
  // The bar's box must lie within the page and have some width and height. The selection need only
  // be finite, so it may reach past the page's edges.
  if (!unit(r.bar_x0) || !unit(r.bar_x1) || !unit(r.bar_top) || !unit(r.bar_bottom) || !(r.bar_top < r.bar_bottom) ||
      !(r.bar_x0 < r.bar_x1) || (r.culprit_x && !unit(*r.culprit_x)) ||
      !std::all_of(r.selection_rect.begin(), r.selection_rect.end(), [](float v) { return std::isfinite(v); }))
    return fail("the bar's box is not on the page");
  if (std::find(std::begin(kReasons), std::end(kReasons), r.reason) == std::end(kReasons) ||
      (r.fallback != "partial_notes" && r.fallback != "measured_rest"))
    return fail("unknown reason or fallback");
  if (r.detected.size() > 64 || !short_text(r.detected_label, 500) ||
      !std::all_of(r.detected.begin(), r.detected.end(), [](const DetectedNote& n) {
        return short_text(n.name, 16) && short_text(n.onset, 24) && short_text(n.dur, 24) && std::isfinite(n.x) &&
               std::isfinite(n.y);
      }))
    return fail("too many detected notes, or one is malformed");
  if (r.client_platform != "ios" && r.client_platform != "desktop" && r.client_platform != "android")
    return fail("unknown client platform");
  if (r.reader_version.empty() || !short_text(r.reader_version, 32) || !short_text(r.client_version, 32) ||
      !short_text(r.instrument, 32) || !short_text(r.note_format, 16))
    return fail("a version, instrument or format is missing or too long");
  // Compares the length of the base64 text, not of the decoded picture.
  if (r.crop_png_b64 && r.crop_png_b64->size() > kPictureLimit) return fail("the picture is too large");
  return {};
}

std::string report_json(const BarVerdictReport& report) { return base::json::write(report); }

// The reader version is part of the key, so a verdict given under one version is not found under
// another.
std::string verdict_key_for(std::string_view sha256, std::uint32_t page, std::uint32_t staff, std::uint32_t bar) {
  return fmt::format("{}|{}|{}|{}|{}", sha256, page, staff, bar, kReaderVersion);
}

// Scales the longer side to 512 pixels. The width is multiplied by the aspect to bring both sides
// to the same unit: a full-width strip a quarter of the page high at aspect 0.7 measures 0.7 by
// 0.25 and becomes 512 by 183. The tiny floor keeps an empty or inverted rectangle from dividing
// by zero.
std::pair<std::uint32_t, std::uint32_t> crop_size(std::array<float, 4> rect, float aspect) {
  const double w = std::max(double(aspect) * (double(rect[2]) - rect[0]), 0.000001);
  const double h = std::max(double(rect[3]) - rect[1], 0.000001);
  const double scale = 512.0 / std::max(w, h);
  const auto side = [](double v) {
    const double r = std::round(v);  // half away from zero
    // A very thin side can round to 0 and is raised to 1. A non-finite value is replaced first,
    // since clamp would pass a NaN through and converting that to an integer is undefined.
    return static_cast<std::uint32_t>(std::clamp(std::isfinite(r) ? r : 1.0, 1.0, 512.0));
  };
  return {side(w * scale), side(h * scale)};
}

}  // namespace shared::bar_verdict
