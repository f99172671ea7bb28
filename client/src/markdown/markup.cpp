/*
 * Turns marked-up text into blocks of spans for drawing, and edits the same markup for formatting
 * commands. Parsing goes line by line: the list marker is split off first, then links are found,
 * then bold in the text between links. The list command recognises markers with the same splitter
 * as the parser, so both agree on what a list line is. Edit offsets count decoded characters, not
 * UTF-8 bytes. Nothing is kept between calls.
 */
#include "client/src/markdown/markup.hpp"

#include <algorithm>

#include <re2/re2.h>

#include "client/src/bidi/bidi.hpp"
#include "client/src/bidi/utf.hpp"

namespace client::markdown {

using bidi::to_u32;
using bidi::to_utf8;

// Each line becomes one block, so "a\n\nb" gives a paragraph, a blank and a paragraph. A final
// newline adds no block, and empty text gives none.
std::vector<Block> parse(std::string_view text) {
  std::vector<Block> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // Text with CRLF line ends would otherwise carry the carriage return into the last span.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::u32string chars = to_u32(line);
    bool blank = std::all_of(chars.begin(), chars.end(), bidi::is_white_space);
    if (blank) {
      out.emplace_back(Blank{});
    } else {
      // A paragraph is parsed from the whole line and keeps its indent; list items are parsed from
      // the rest, without indent or marker.
      SplitLine s = split_marker(line);
      if (std::holds_alternative<NoMarker>(s.marker))
        out.emplace_back(Paragraph{parse_spans(line)});
      else if (std::holds_alternative<BulletMarker>(s.marker))
        out.emplace_back(Bullet{parse_spans(s.rest)});
      else
        out.emplace_back(Numbered{parse_spans(s.rest), std::get<NumberMarker>(s.marker).value});
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

namespace {

std::u32string trim_leading(std::u32string_view s) {
  std::size_t i = 0;
  while (i < s.size() && bidi::is_white_space(s[i])) ++i;
  return std::u32string(s.substr(i));
}

// Which digit set a character belongs to (0 ASCII, 1 Persian, 2 Arabic-Indic) and its value.
std::optional<std::pair<int, uint32_t>> digit(char32_t c) {
  if (c >= U'0' && c <= U'9') return std::pair{0, uint32_t(c - U'0')};
  if (c >= 0x06F0 && c <= 0x06F9) return std::pair{1, uint32_t(c - 0x06F0)};
  if (c >= 0x0660 && c <= 0x0669) return std::pair{2, uint32_t(c - 0x0660)};
  return std::nullopt;
}

}  // namespace

// Splits "  12) abc" into the indent "  ", the number 12 and the rest "abc". Without a marker the
// rest is everything after the indent, so indent and rest together still hold the full line.
SplitLine split_marker(std::string_view line) {
  std::u32string c = to_u32(line);
  std::size_t i = 0;
  while (i < c.size() && bidi::is_white_space(c[i])) ++i;
  SplitLine out{to_utf8(std::u32string_view(c).substr(0, i)), NoMarker{}, ""};
  std::u32string_view t = std::u32string_view(c).substr(i);
  // The space is required, so a line that opens with "**bold**" is not taken for a bullet.
  if (t.size() >= 2 && (t[0] == U'-' || t[0] == U'*') && t[1] == U' ') {
    out.marker = BulletMarker{};
    out.rest = to_utf8(trim_leading(t.substr(2)));
    return out;
  }
  // Set before the digits are read, because the early returns below hand back the line as unmarked
  // text.
  out.rest = to_utf8(t);
  auto first = t.empty() ? std::nullopt : digit(t[0]);
  if (!first) return out;
  uint64_t value = 0;
  std::size_t k = 0;
  while (k < t.size()) {
    auto d = digit(t[k]);
    if (!d) break;
    if (d->first != first->first) return out;  // mixed digit sets: no marker
    value = value * 10 + d->second;
    // Checked after each digit, so the 64-bit value cannot wrap however long the run is:
    // 4294967295 is still a number, 4294967296 makes the line plain text.
    if (value > 0xFFFFFFFFull) return out;
    ++k;
  }
  if (k == t.size()) return out;
  // The space after the dot or bracket keeps "1.5 cups" from becoming a list item.
  if (k + 1 < t.size() && (t[k] == U'.' || t[k] == U')') && t[k + 1] == U' ') {
    out.marker = NumberMarker{static_cast<uint32_t>(value)};
    out.rest = to_utf8(trim_leading(t.substr(k + 2)));
  }
  return out;
}

// Appends to the spans already there: "a **b** c" adds plain "a ", bold "b" and plain " c". An
// opening pair with no closing one stays in the plain text, asterisks included.
void push_bold_spans(std::vector<Span>& spans, std::string_view text) {
  std::size_t i = 0;
  std::string plain;
  while (true) {
    std::size_t o = text.find("**", i);
    if (o == std::string_view::npos) break;
    std::size_t from = o + 2, c = std::string_view::npos;
    while (true) {
      c = text.find("**", from);
      if (c == std::string_view::npos || c != o + 2) break;
      // Stepping by one character lets the pairs overlap: in "****a**" the search resumes at 3,
      // closes at 5 and the bold text is "**a". "****" alone finds no close and stays plain.
      from = c + 1;  // a closing pair right after the opening one would leave an empty bold
    }
    if (c == std::string_view::npos) break;
    plain.append(text.substr(i, o - i));
    if (!plain.empty()) spans.emplace_back(Plain{std::move(plain)});
    // The string may have been moved from, which leaves its content unspecified; clearing makes it
    // usable for the next round.
    plain.clear();
    spans.emplace_back(Bold{std::string(text.substr(o + 2, c - o - 2))});
    i = c + 2;
  }
  plain.append(text.substr(i));
  if (!plain.empty()) spans.emplace_back(Plain{std::move(plain)});
}

// Bold is looked for only in the text gathered between accepted links, so a bold run cannot cross
// a link, and asterisks inside a label stay as typed.
std::vector<Span> parse_spans(std::string_view line) {
  // Compiled anew on each call: comments are short and parsed only while shown.
  const RE2 kLink(R"(\[([^\[\]]+)\]\(([^()]+)\))");
  std::vector<Span> spans;
  std::string pending;
  re2::StringPiece input(line.data(), line.size());
  std::size_t pos = 0;
  re2::StringPiece groups[3];
  while (pos < line.size() && kLink.Match(input, pos, line.size(), RE2::UNANCHORED, groups, 3)) {
    // The matched groups point into the line's own memory, so subtracting the pointers gives the
    // offset.
    std::size_t at = static_cast<std::size_t>(groups[0].data() - line.data());
    pending.append(line.substr(pos, at - pos));
    std::string_view label(groups[1].data(), groups[1].size());
    std::string_view target(groups[2].data(), groups[2].size());
    if (is_safe_url(target)) {
      push_bold_spans(spans, pending);
      pending.clear();
      spans.emplace_back(Link{std::string(label), std::string(target)});
    } else {
      // A refused link goes back into the pending text as written, so bold may still run across
      // it.
      pending.append(groups[0].data(), groups[0].size());
    }
    pos = at + groups[0].size();
  }
  if (pos < line.size()) pending.append(line.substr(pos));
  push_bold_spans(spans, pending);
  return spans;
}

bool is_safe_url(std::string_view url) {
  std::u32string c = to_u32(url);
  std::size_t cb = 0, ce = c.size();
  while (cb < ce && bidi::is_white_space(c[cb])) ++cb;
  while (ce > cb && bidi::is_white_space(c[ce - 1])) --ce;
  std::string t = to_utf8(std::u32string_view(c).substr(cb, ce - cb));
  for (char& ch : t)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  auto starts = [&t](std::string_view p) { return t.compare(0, p.size(), p) == 0; };
  return starts("http://") || starts("https://") || starts("mailto:");
}

namespace {

const std::vector<Span>* spans_of(const Block& b) {
  if (auto* p = std::get_if<Paragraph>(&b)) return &p->spans;
  if (auto* p = std::get_if<Bullet>(&b)) return &p->spans;
  if (auto* p = std::get_if<Numbered>(&b)) return &p->spans;
  return nullptr;
}

}  // namespace

// True means right to left: one span holding such text is enough, wherever it stands in the block.
// A blank block gives false.
bool block_direction(const Block& block) {
  const auto* spans = spans_of(block);
  if (!spans) return false;
  for (const Span& s : *spans) {
    std::string_view visible = std::visit([](const auto& v) -> std::string_view { return v.text; }, s);
    if (bidi::holds_rtl(visible)) return true;
  }
  return false;
}

// The number is written anew from its value, so the digits and bracket typed in the source are not
// kept: 12 shows as "12.", or with Persian digits when right to left.
std::optional<std::string> marker_text(const Block& block, bool rtl) {
  if (std::holds_alternative<Bullet>(block)) return std::string("\u2022");
  if (auto* n = std::get_if<Numbered>(&block)) {
    std::string digits = std::to_string(n->number) + ".";
    if (!rtl) return digits;
    std::u32string out;
    for (char ch : digits) out.push_back(ch >= '0' && ch <= '9' ? char32_t(ch - '0' + 0x06F0) : char32_t(ch));
    return to_utf8(out);
  }
  return std::nullopt;
}

namespace {

// Bullets or numbers on the lines the selection [lo, hi] meets of the text `v` (its characters):
// taken off when every such line already has the action's marker, else put on, replacing a marker
// of the other kind; the selection collapses at the end of the last line changed.
MarkupResult apply_line_marker(std::u32string_view v, std::size_t lo, std::size_t hi, MarkupAction action) {
  const std::u32string_view c = v;
  const std::size_t n = c.size();
  struct Line {
    std::size_t start, end;
  };
  // Ends are exclusive of the newline. Empty text still yields one line, so a list can be started
  // in it.
  std::vector<Line> lines;
  std::size_t s = 0;
  for (std::size_t i = 0; i <= n; ++i) {
    if (i == n || c[i] == U'\n') {
      lines.push_back({s, i});
      s = i + 1;
    }
  }
  const bool numbered = action == MarkupAction::NumberedList;
  std::vector<bool> selected(lines.size());
  std::size_t count = 0;
  bool all = true;
  std::vector<SplitLine> split(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Both ends count as touching: in "ab\ncd" a caret at 2 meets only the first line, a caret at
    // 3 only the second.
    selected[k] = lines[k].start <= hi && lines[k].end >= lo;
    split[k] = split_marker(to_utf8(v.substr(lines[k].start, lines[k].end - lines[k].start)));
    if (!selected[k]) continue;
    ++count;
    bool has = numbered ? std::holds_alternative<NumberMarker>(split[k].marker)
                        : std::holds_alternative<BulletMarker>(split[k].marker);
    if (!has) all = false;
  }
  std::u32string out;
  std::size_t caret = 0;
  uint32_t k_num = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) out.push_back(U'\n');
    if (!selected[k]) {
      out += v.substr(lines[k].start, lines[k].end - lines[k].start);
      continue;
    }
    const SplitLine& sl = split[k];
    std::u32string rest = to_u32(sl.rest);
    bool rest_blank = std::all_of(rest.begin(), rest.end(), bidi::is_white_space);
    std::u32string line = to_u32(sl.indent);
    // Among several lines, blank ones get no marker and use up no number: "a\n\nb" becomes "1.
    // a\n\n2. b". A single blank line does get one.
    if (all || (count > 1 && rest_blank)) {
      line += rest;
    } else if (numbered) {
      line += to_u32(std::to_string(++k_num) + ". ") + rest;
    } else {
      line += U"- " + rest;
    }
    out += line;
    caret = out.size();
  }
  caret = std::min(caret, out.size());
  return {to_utf8(out), caret, caret};
}

}  // namespace

// The offsets may come in either order and are clamped to the text's end; those returned refer to
// the new text.
MarkupResult apply_markup(std::string_view text, std::size_t a, std::size_t b, MarkupAction action) {
  std::u32string c = to_u32(text);
  const std::size_t n = c.size();
  std::size_t lo = std::min(std::min(a, b), n), hi = std::min(std::max(a, b), n);
  std::u32string_view v(c);
  switch (action) {
    case MarkupAction::Bold: {
      std::u32string out = std::u32string(v.substr(0, lo)) + U"**" + std::u32string(v.substr(lo, hi - lo)) + U"**" +
                           std::u32string(v.substr(hi));
      // With nothing selected the caret lands between the two pairs, ready for typing; otherwise
      // it lands after the closing pair, four characters past the old end.
      std::size_t at = lo == hi ? lo + 2 : hi + 4;
      return {to_utf8(out), at, at};
    }
    case MarkupAction::Link: {
      std::u32string label = lo == hi ? std::u32string(U"text") : std::u32string(v.substr(lo, hi - lo));
      std::u32string out = std::u32string(v.substr(0, lo)) + U"[" + label + U"](url)" + std::u32string(v.substr(hi));
      std::size_t L = label.size();
      // Selects the "url" placeholder: "ab" selected at 0 becomes "[ab](url)" with 5 to 8
      // selected. Without a selection, the "text" placeholder is selected instead.
      if (lo != hi) return {to_utf8(out), lo + L + 3, lo + L + 6};
      return {to_utf8(out), lo + 1, lo + 5};
    }
    case MarkupAction::BulletList:
    case MarkupAction::NumberedList: return apply_line_marker(v, lo, hi, action);
  }
  return {std::string(text), lo, hi};
}

}  // namespace client::markdown
