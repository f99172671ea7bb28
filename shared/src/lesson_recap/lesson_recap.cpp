/*
 * Builds the plain text of a lesson recap, plus the titles, file names and replay links that go
 * with it. Free text passes through one_line; compose stores the cleaned fields with a summary of
 * the pins, and format_plain_text turns them into paragraphs, leaving out the blank ones.
 * with_replay_window writes a time window into a link, parse_replay_window reads it back, and
 * replay_position finds the first mark inside it. Nothing is kept between calls, so results depend
 * on the arguments and, for capital letters, on the ICU default locale.
 */
#include "shared/src/lesson_recap/lesson_recap.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "shared/src/unicode/properties.hpp"

namespace shared::lesson_recap {

namespace {

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string cur;
  for (char32_t c : unicode::code_points(text)) {
    if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
      if (!cur.empty()) words.push_back(std::move(cur));
      // A moved-from string has an unspecified value, so clear is what makes cur empty for the
      // next word.
      cur.clear();
    } else {
      base::append_utf8(cur, c);
    }
  }
  if (!cur.empty()) words.push_back(std::move(cur));
  return words;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// Folds only ASCII capitals of s, so suffix must already be lower-case.
bool ends_with_ci(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char a = s[s.size() - suffix.size() + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != suffix[i]) return false;
  }
  return true;
}

std::string trim_end(std::string text) {
  auto words = unicode::code_points(text);
  while (!words.empty() && u_isUWhiteSpace(static_cast<UChar32>(words.back()))) words.pop_back();
  std::string out;
  for (char32_t c : words) base::append_utf8(out, c);
  return out;
}

constexpr auto is_digit = [](char c) { return c >= '0' && c <= '9'; };

std::string upper_first(const std::string& word) {
  auto cps = unicode::code_points(word);
  if (cps.empty()) return word;
  // Uses a string rather than a single character because upper-casing can lengthen the text: "ß"
  // becomes "SS".
  icu::UnicodeString first(static_cast<UChar32>(cps[0]));
  first.toUpper();
  std::string out;
  first.toUTF8String(out);
  for (std::size_t i = 1; i < cps.size(); ++i) base::append_utf8(out, cps[i]);
  return out;
}

// Accepts digits only, so signs and spaces give nullopt, as does a number too large for 64 bits
// such as 18446744073709551616.
std::optional<std::uint64_t> parse_u64(std::string_view s) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), is_digit)) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string one_line(std::string_view text) {
  std::string spaced;
  // Controls such as U+0007 are not white space and would stay inside words, so they become spaces
  // before the split.
  for (char32_t c : unicode::code_points(text)) base::append_utf8(spaced, is_control(c) ? U' ' : c);
  return joined(words_of(spaced));
}

LessonRecapContent LessonRecapContent::compose(std::string_view score_title, const std::vector<AudioPinLocation>& pins,
                                               std::string_view weekly_focus, std::string_view join_url,
                                               std::optional<std::string_view> teacher_name) {
  LessonRecapContent c;
  c.score_title = one_line(score_title);
  if (c.score_title.empty()) c.score_title = std::string(kUntitledScore);
  c.greeting = fmt::format("Great rehearsal today! Here is what we covered on {}:", one_line(c.score_title));
  c.highlights_text = compose_audio_pins_summary(pins).value_or("");
  c.weekly_focus = one_line(weekly_focus);
  {
    // Trim white space at both ends only (inner white space stays as it is).
    auto cps = unicode::code_points(join_url);
    // For a blank link b reaches e and join_url stays empty, which makes format_plain_text omit
    // its paragraph.
    std::size_t b = 0, e = cps.size();
    while (b < e && u_isUWhiteSpace(static_cast<UChar32>(cps[b]))) ++b;
    while (e > b && u_isUWhiteSpace(static_cast<UChar32>(cps[e - 1]))) --e;
    for (std::size_t i = b; i < e; ++i) base::append_utf8(c.join_url, cps[i]);
  }
  if (teacher_name) {
    // A name of nothing but white space leaves teacher_name unset, the same as passing none.
    std::string name = one_line(*teacher_name);
    if (!name.empty()) c.teacher_name = std::move(name);
  }
  return c;
}

std::string LessonRecapContent::greeting_line() const {
  std::string line = one_line(greeting);
  if (!line.empty()) return line;
  return fmt::format("Great rehearsal today! Here is what we covered on {}:", one_line(score_title));
}

// Cleans the fields again instead of relying on the state compose left them in, so a line break
// within one cannot split a paragraph.
std::string LessonRecapContent::format_plain_text() const {
  std::vector<std::string> paragraphs;
  paragraphs.push_back(greeting_line());
  std::vector<std::string> lines;
  if (std::string h = one_line(highlights_text); !h.empty()) lines.push_back(std::move(h));
  if (std::string f = one_line(weekly_focus); !f.empty()) lines.push_back(fmt::format("🎯 Focus for this week: {}", f));
  if (!lines.empty()) {
    std::string p;
    for (const auto& l : lines) p += (p.empty() ? "" : "\n") + l;
    paragraphs.push_back(std::move(p));
  }
  // Runs compose just for its trimming of the link; the other fields of this temporary are not
  // read.
  LessonRecapContent trimmed = compose("", {}, "", join_url, std::nullopt);
  if (!trimmed.join_url.empty()) paragraphs.push_back(fmt::format("[{}: {}]", kPracticeLabel, trimmed.join_url));
  if (teacher_name)
    if (std::string n = one_line(*teacher_name); !n.empty()) paragraphs.push_back(fmt::format("— {}", n));
  std::string out;
  for (const auto& p : paragraphs) {
    if (p.empty()) continue;
    if (!out.empty()) out += "\n\n";
    out += p;
  }
  return out;
}

// The count covers every pin, while places are sorted and listed once: pins at measures 12, 4 and
// 12 give "3 audio phrasing pins added to measures 4 & 12". Pages are named only when no pin has a
// measure.
std::optional<std::string> compose_audio_pins_summary(const std::vector<AudioPinLocation>& pins) {
  if (pins.empty()) return std::nullopt;
  const std::size_t n = pins.size();
  std::vector<std::uint32_t> measures;
  for (const auto& p : pins)
    if (p.measure) measures.push_back(*p.measure);
  std::sort(measures.begin(), measures.end());
  measures.erase(std::unique(measures.begin(), measures.end()), measures.end());
  std::string place;
  if (!measures.empty()) {
    place = fmt::format("to {} {}", measures.size() == 1 ? "measure" : "measures", join_and(measures));
  } else {
    std::vector<std::uint32_t> pages;
    // page_index counts from zero, printed pages from one.
    for (const auto& p : pins) pages.push_back(static_cast<std::uint32_t>(p.page_index) + 1);
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    place = fmt::format("on {} {}", pages.size() == 1 ? "page" : "pages", join_and(pages));
  }
  return fmt::format("📌 {} audio phrasing {} added {}.", n, n == 1 ? "pin" : "pins", place);
}

std::vector<AudioPinLocation> lesson_pins(const std::vector<AudioPinLocation>& pins, std::uint64_t start_ms,
                                          std::uint64_t (*created_ms)(std::string_view id)) {
  // A start of at least 1 leaves out pins whose created_ms is 0, even when start_ms is 0.
  const std::uint64_t start = std::max<std::uint64_t>(start_ms, 1);
  std::vector<AudioPinLocation> out;
  for (const auto& p : pins)
    if (created_ms(p.id) >= start) out.push_back(p);
  return out;
}

// Keeps the given order, so callers sort first: {4, 9, 12} becomes "4, 9 & 12".
std::string join_and(const std::vector<std::uint32_t>& numbers) {
  if (numbers.empty()) return {};
  if (numbers.size() == 1) return fmt::format("{}", numbers[0]);
  std::string out;
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) out += (i ? ", " : "") + fmt::format("{}", numbers[i]);
  return out + fmt::format(" & {}", numbers.back());
}

// Traced example: "moonlight_sonata_op27_no2.pdf" loses its extension, splits into words at the
// underscores, has "op27" and "no2" rewritten as "Op. 27" and "No. 2", and ends as "Moonlight
// Sonata Op. 27 No. 2".
std::string clean_score_title(std::string_view raw) {
  std::string text = one_line(raw);
  // The size test asks for at least one byte before the extension, so a bare ".pdf" is kept as the
  // title.
  if (text.size() >= 5 && ends_with_ci(text, ".pdf")) {
    text = trim_end(text.substr(0, text.size() - 4));
  } else if (text.size() >= 6 && ends_with_ci(text, ".zorv")) {
    text = trim_end(text.substr(0, text.size() - 5));
  }
  // Must be read before the labels are written: the capital in "No." would otherwise make a
  // lower-case title look already capitalised.
  bool has_upper = false;
  for (char32_t c : unicode::code_points(text))
    if (u_isUUppercase(static_cast<UChar32>(c))) has_upper = true;
  // Working on bytes is fine here, since "-" and "_" never occur inside a multi-byte UTF-8
  // character.
  for (char& c : text)
    if (c == '-' || c == '_') c = ' ';
  std::vector<std::string> words = words_of(text);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string& w = words[i];
    if (w.size() < 2) continue;
    std::string head = w.substr(0, 2);
    for (char& c : head)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (head != "no" && head != "op") continue;
    const char* label = head == "no" ? "No" : "Op";
    std::string_view rest = std::string_view(w).substr(2);
    if (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    // Leaves ordinary words alone: "nocturne" has "cturne" after its first two letters. An empty
    // rest passes, which lets a bare "no" or "op." through.
    if (!std::all_of(rest.begin(), rest.end(), is_digit)) continue;
    // A bare label changes only before a number: "no 5" becomes "No. 5", while "no more" stays.
    if (!rest.empty()) {
      w = fmt::format("{}. {}", label, rest);
    } else if (i + 1 < words.size() && !words[i + 1].empty() && is_digit(words[i + 1][0])) {
      w = fmt::format("{}.", label);
    }
  }
  std::string out = joined(words);
  if (!has_upper) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits the joined text again because a rewritten word such as "Op. 27" now holds a space.
    for (;;) {
      auto sp = out.find(' ', start);
      parts.push_back(upper_first(out.substr(start, sp == std::string::npos ? std::string::npos : sp - start)));
      if (sp == std::string::npos) break;
      start = sp + 1;
    }
    out.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? " " : "") + parts[i];
  }
  if (out.empty()) return std::string(kUntitledScore);
  return out;
}

// Each run of characters other than ASCII letters and digits becomes one underscore, with none at
// either end: "Étude No. 3" gives "tude_No_3" before the ending is added. A title without such
// letters or digits falls back to "Score".
std::string recap_pdf_filename(std::string_view title) {
  std::string name;
  for (char32_t c : unicode::code_points(title)) {
    bool keep = c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    if (keep) {
      name += static_cast<char>(c);
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (name.empty()) name = "Score";
  return fmt::format("{}_Rehearsal_Recap.pdf", name);
}

std::string with_replay_window(std::string_view link, std::uint64_t from, std::uint64_t until) {
  // Cutting at the first "?" or "#" drops an earlier query and fragment, so applying a window
  // twice replaces the first one.
  std::string_view cut = link.substr(0, link.find_first_of("?#"));
  return fmt::format("{}?from={}&until={}", cut, from, until);
}

std::optional<ReplayWindow> parse_replay_window(std::string_view text) {
  // The fragment goes first, so a "?" behind "#" is not taken for the start of the query.
  text = text.substr(0, text.find('#'));
  auto q = text.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = text.substr(q + 1);
  std::optional<std::uint64_t> from, until;
  for (;;) {
    auto amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    auto eq = piece.find('=');
    // One piece without "=" rejects the whole text, including the empty piece after a trailing
    // "&". Unknown keys are skipped, and a repeated key keeps its last value.
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = piece.substr(0, eq), value = piece.substr(eq + 1);
    if (key == "from" || key == "until") {
      auto v = parse_u64(value);
      if (!v) return std::nullopt;
      (key == "from" ? from : until) = v;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  // Both bounds are required and inclusive, with 1 <= from <= until; equal bounds are valid.
  if (!from || !until || *from < 1 || *from > *until) return std::nullopt;
  return ReplayWindow{*from, *until};
}

// mark_times must be ascending for the binary search. With marks 100, 250 and 400, the window 200
// to 300 gives index 1, while 260 to 300 reaches 400 and gives nullopt.
std::optional<std::size_t> replay_position(const std::vector<std::uint64_t>& mark_times, const ReplayWindow& window) {
  auto first = std::lower_bound(mark_times.begin(), mark_times.end(), window.from);
  if (first == mark_times.end() || *first > window.until) return std::nullopt;
  return static_cast<std::size_t>(first - mark_times.begin());
}

}  // namespace shared::lesson_recap
