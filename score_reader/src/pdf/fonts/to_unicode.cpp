/*
 * Builds a map from character codes to Unicode characters out of the text of a font's ToUnicode
 * stream. cid_unicode gets the text from to_unicode_text and passes it to cmap_unicode, which
 * reads the bfchar sections first and the bfrange sections after them, so a range replaces a
 * bfchar entry for the same code. Tokens that cannot be read are skipped and do not fail the whole
 * map. to_unicode_chars is a looser scan that ignores sections and codes and collects the values
 * alone.
 */
#include "score_reader/src/pdf/fonts/to_unicode.hpp"

#include <algorithm>

namespace score_reader::pdf::fonts {

namespace {

bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Trims ASCII white space and the other Unicode White_Space characters written in UTF-8
// (U+0085, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim(std::string_view s) {
  auto lead = [](std::string_view t) -> size_t {
    if (t.empty()) return 0;
    if (ascii_space(t[0])) return 1;
    // Reads past the end give 0, which matches none of the tests below, so a cut-off sequence is
    // not taken for white space.
    auto u = [&](size_t i) { return i < t.size() ? uint8_t(t[i]) : 0; };
    if (u(0) == 0xC2 && (u(1) == 0x85 || u(1) == 0xA0)) return 2;
    if (u(0) == 0xE1 && u(1) == 0x9A && u(2) == 0x80) return 3;
    if (u(0) == 0xE2 && u(1) == 0x80 &&
        ((u(2) >= 0x80 && u(2) <= 0x8A) || u(2) == 0xA8 || u(2) == 0xA9 || u(2) == 0xAF))
      return 3;
    if (u(0) == 0xE2 && u(1) == 0x81 && u(2) == 0x9F) return 3;
    if (u(0) == 0xE3 && u(1) == 0x80 && u(2) == 0x80) return 3;
    return 0;
  };
  for (size_t n; (n = lead(s)) > 0;) s.remove_prefix(n);
  // From the end: the same set, matched on the last bytes.
  for (;;) {
    if (s.empty()) break;
    if (ascii_space(s.back())) {
      s.remove_suffix(1);
      continue;
    }
    bool cut = false;
    // A tail is cut only when lead consumes all n bytes of it; a 3-byte tail that merely begins
    // with a space gives 1 and stays.
    for (size_t n : {2u, 3u})
      if (s.size() >= n && lead(s.substr(s.size() - n)) == n) {
        s.remove_suffix(n);
        cut = true;
        break;
      }
    if (!cut) break;
  }
  return s;
}

std::optional<uint32_t> hex_number(std::string_view in) {
  if (!in.empty() && in[0] == '+') in.remove_prefix(1);
  if (in.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : in) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + uint64_t(d);
    // Testing after each digit keeps v far below the 64-bit limit however long the input is, while
    // leading zeros cost nothing: "00000041" gives 0x41.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return uint32_t(v);
}

bool usable(uint32_t v) { return v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF); }

// A section ends at its end keyword, at the next begin keyword or at the end of the text,
// whichever comes first, so a missing end keyword does not swallow the section after it.
std::vector<std::string_view> sections(std::string_view text, std::string_view begin, std::string_view end) {
  std::vector<std::string_view> out;
  size_t at = text.find(begin);
  while (at != std::string_view::npos) {
    size_t from = at + begin.size();
    size_t next = text.find(begin, from);
    std::string_view piece = text.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from);
    if (size_t e = piece.find(end); e != std::string_view::npos) piece = piece.substr(0, e);
    out.push_back(piece);
    at = next;
  }
  return out;
}

}  // namespace

std::optional<uint32_t> hex_token(std::string_view token) {
  std::string_view t = trim(token);
  if (t.size() < 3 || t.front() != '<' || t.back() != '>') return std::nullopt;
  return hex_number(t.substr(1, t.size() - 2));
}

std::map<uint32_t, char32_t> cmap_unicode(std::string_view text) {
  std::map<uint32_t, char32_t> out;
  for (std::string_view body : sections(text, "beginbfchar", "endbfchar")) {
    std::vector<std::string_view> pieces;
    size_t from = 0;
    while (from < body.size()) {
      size_t gt = body.find('>', from);
      size_t to = gt == std::string_view::npos ? body.size() : gt + 1;
      std::string_view p = trim(body.substr(from, to - from));
      // Each piece runs through the next ">", so "<01> <0041>" gives two pieces. Text that does
      // not start with "<" after trimming is dropped.
      if (!p.empty() && p[0] == '<') pieces.push_back(p);
      from = to;
    }
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
      auto code = hex_token(pieces[i]);
      auto dst = hex_token(pieces[i + 1]);
      // A destination of several characters reads as one large number and is left out: <00660069>
      // is 0x660069, above 0xFFFF.
      if (code && dst && *dst <= 0xFFFF && usable(*dst)) out[*code] = char32_t(*dst);
    }
  }
  for (std::string_view body : sections(text, "beginbfrange", "endbfrange")) {
    // Padding the brackets lets the split on white space below also handle tokens written without
    // gaps, such as <01><03><0041>.
    std::string spaced;
    for (char c : body) {
      if (c == '[')
        spaced += " [ ";
      else if (c == ']')
        spaced += " ] ";
      else if (c == '>')
        spaced += "> ";
      else
        spaced += c;
    }
    std::vector<std::string_view> toks;
    std::string_view sv = spaced;
    for (size_t i = 0; i < sv.size();) {
      while (i < sv.size() && ascii_space(sv[i])) ++i;
      size_t j = i;
      while (j < sv.size() && !ascii_space(sv[j])) ++j;
      if (j > i) toks.push_back(sv.substr(i, j - i));
      i = j;
    }
    size_t i = 0;
    while (i + 3 <= toks.size()) {
      auto lo = hex_token(toks[i]), hi = hex_token(toks[i + 1]);
      std::string_view third = toks[i + 2];
      i += 3;
      if (!lo || !hi) continue;
      if (third == "[") {
        // 64 bits let code step past 0xFFFFFFFF without wrapping to 0, so the comparison with hi
        // still ends the range.
        uint64_t code = *lo;
        uint32_t paired = 0;
        while (i < toks.size() && toks[i] != "]") {
          if (code <= *hi && paired < kMaxRangeCodes) {
            // An unreadable element still uses up its code, which keeps the later ones aligned:
            // <05> <07> [<0041> <zz> <0043>] maps 5 to 0x41 and 7 to 0x43.
            auto d = hex_token(toks[i]);
            if (d && *d <= 0xFFFF && usable(*d)) out[uint32_t(code)] = char32_t(*d);
            ++code;
            ++paired;
          }
          ++i;
        }
        if (i < toks.size()) ++i;  // the "]"
        continue;
      }
      auto dst = hex_token(third);
      if (!dst) continue;
      uint64_t d = *dst;
      uint32_t n = 0;
      // Code and character rise together: <20> <22> <0041> maps 0x20, 0x21 and 0x22 to 0x41, 0x42
      // and 0x43. Values that are not characters are passed over one by one.
      for (uint64_t code = *lo; code <= *hi && n < kMaxRangeCodes; ++code, ++n, ++d)
        if (d <= 0xFFFFFFFFull && usable(uint32_t(d))) out[uint32_t(code)] = char32_t(d);
    }
  }
  return out;
}

std::vector<char32_t> to_unicode_chars(std::string_view text) {
  std::vector<char32_t> out;
  size_t at = text.find('<');
  while (at != std::string_view::npos) {
    size_t next = text.find('<', at + 1);
    std::string_view part =
        text.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
    // A part without ">" before the next "<" gives nothing, so the first "<" of a dictionary's
    // "<<" is ignored.
    if (size_t gt = part.find('>'); gt != std::string_view::npos)
      if (auto v = hex_number(part.substr(0, gt)); v && usable(*v)) out.push_back(char32_t(*v));
    at = next;
  }
  return out;
}

std::optional<std::string> to_unicode_text(Handle font) {
  Handle tu = entry(font, "/ToUnicode");
  try {
    if (tu.isNull() || !tu.isStream()) return std::nullopt;
    // When decoding gives nothing, the raw stream bytes are used as the text instead.
    if (auto d = decode_stream(tu, kContentLimit)) return utf8_lossy(*d);
    auto raw = tu.getRawStreamData();
    return utf8_lossy(std::string_view(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()));
  } catch (...) {
    return std::nullopt;
  }
}

std::map<uint32_t, char32_t> cid_unicode(Handle font) {
  auto text = to_unicode_text(font);
  return text ? cmap_unicode(*text) : std::map<uint32_t, char32_t>{};
}

}  // namespace score_reader::pdf::fonts
