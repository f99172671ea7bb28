#include "client/src/bidi/bidi.hpp"

#include <utf8proc.h>

#include "client/src/bidi/utf.hpp"

namespace client::bidi {

bool is_rtl(char32_t c) {
  return (c >= 0x0591 && c <= 0x05C7) || (c >= 0x05D0 && c <= 0x05EA) || (c >= 0x05EF && c <= 0x05F4) ||
         (c >= 0xFB1D && c <= 0xFB4F) || (c >= 0x0600 && c <= 0x065F) || (c >= 0x066A && c <= 0x06EF) ||
         (c >= 0x06FA && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10EC0 && c <= 0x10EFF);
}

bool holds_rtl(std::u32string_view text) {
  for (char32_t c : text)
    if (is_rtl(c)) return true;
  return false;
}

bool holds_rtl(std::string_view text) {
  // One scan, decoding in place and allocating nothing: labels ask it every frame, and many hold
  // signs, dots or emoji that are not right-to-left. Every right-to-left character is encoded with
  // a lead byte of 0xD6 or above, so the bytes below it are passed over without decoding.
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0xD6) {
      ++i;
      continue;
    }
    const auto [c, n] = step(text, i);
    if (is_rtl(c)) return true;
    i += n;
  }
  return false;
}

Dir dir_of(char32_t c) {
  if (is_rtl(c)) return Dir::Rtl;
  if (c < 0x80) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alnum ? Dir::Ltr : Dir::Neutral;
  }
  if ((c >= 0xAA && is_alphabetic(c)) || (c >= 0xB2 && is_numeric(c))) return Dir::Ltr;
  return Dir::Neutral;
}

Dir base_direction(std::u32string_view chars) {
  for (char32_t c : chars) {
    if (is_rtl(c)) return Dir::Rtl;
    bool alpha = c < 0x80 ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) : (c >= 0xAA && is_alphabetic(c));
    if (alpha) return Dir::Ltr;
  }
  return Dir::Ltr;
}

namespace {

CharForms dual(char32_t iso) { return {Joining::DualJoining, iso, iso + 2, iso + 3, iso + 1}; }
CharForms right(char32_t iso) { return {Joining::RightJoining, iso, iso, iso + 1, iso + 1}; }

bool is_lam_alef_alef(char32_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627; }

char32_t lam_alef(char32_t alef, bool final_form) {
  char32_t iso = alef == 0x0622 ? 0xFEF5 : alef == 0x0623 ? 0xFEF7 : alef == 0x0625 ? 0xFEF9 : 0xFEFB;
  return final_form ? iso + 1 : iso;
}

}  // namespace

CharForms char_forms(char32_t c) {
  switch (c) {
    case 0x0621: return {Joining::NonJoining, 0xFE80, 0xFE80, 0xFE80, 0xFE80};
    case 0x0622: return right(0xFE81);
    case 0x0623: return right(0xFE83);
    case 0x0624: return right(0xFE85);
    case 0x0625: return right(0xFE87);
    case 0x0626: return dual(0xFE89);
    case 0x0627: return right(0xFE8D);
    case 0x0628: return dual(0xFE8F);
    case 0x0629: return right(0xFE93);
    case 0x062F: return right(0xFEA9);
    case 0x0630: return right(0xFEAB);
    case 0x0631: return right(0xFEAD);
    case 0x0632: return right(0xFEAF);
    case 0x0640: return {Joining::DualJoining, 0x0640, 0x0640, 0x0640, 0x0640};
    case 0x0648: return right(0xFEED);
    case 0x0649: return right(0xFEEF);
    case 0x064A: return dual(0xFEF1);
    case 0x067E: return dual(0xFB56);
    case 0x0686: return dual(0xFB7A);
    case 0x0698: return right(0xFB8A);
    case 0x06A9: return dual(0xFB8E);
    case 0x06AF: return dual(0xFB92);
    case 0x06CC: return dual(0xFBFC);
    default: break;
  }
  if (c >= 0x062A && c <= 0x062E) return dual(0xFE95 + 4 * (c - 0x062A));
  if (c >= 0x0633 && c <= 0x063A) return dual(0xFEB1 + 4 * (c - 0x0633));
  if (c >= 0x0641 && c <= 0x0647) return dual(0xFED1 + 4 * (c - 0x0641));
  if ((c >= 0x064B && c <= 0x065F) || c == 0x0670) return {Joining::Transparent, {}, {}, {}, {}};
  return {};
}

std::u32string shape_line(std::u32string_view chars) {
  std::u32string out;
  out.reserve(chars.size());
  const std::size_t n = chars.size();
  std::size_t i = 0;
  while (i < n) {
    char32_t c = chars[i];
    if (c == 0x0644 && i + 1 < n && is_lam_alef_alef(chars[i + 1])) {
      bool fin = i > 0 && char_forms(chars[i - 1]).joining == Joining::DualJoining;
      out.push_back(lam_alef(chars[i + 1], fin));
      i += 2;
      continue;
    }
    CharForms f = char_forms(c);
    if (!f.isolated) {
      out.push_back(c);
      ++i;
      continue;
    }
    bool before = false;
    for (std::size_t k = i; k > 0; --k) {
      Joining j = char_forms(chars[k - 1]).joining;
      if (j == Joining::Transparent) continue;
      before = j == Joining::DualJoining;
      break;
    }
    bool after = false;
    for (std::size_t k = i + 1; k < n; ++k) {
      Joining j = char_forms(chars[k]).joining;
      if (j == Joining::Transparent) continue;
      after = j == Joining::RightJoining || j == Joining::DualJoining;
      break;
    }
    out.push_back(before && after ? *f.medial : before ? *f.final_ : after ? *f.initial : *f.isolated);
    ++i;
  }
  return out;
}

namespace {

// Which characters go with the one before them as one shown sign (an accent or a Hebrew point on
// its letter, an Arabic vowel, a skin tone after its emoji, the second half of a flag): those
// inside an extended grapheme cluster of the Unicode standard.
std::vector<bool> continues_cluster(std::u32string_view chars) {
  std::vector<bool> out(chars.size(), true);
  for (std::size_t b : grapheme_boundaries(chars))
    if (b < out.size()) out[b] = false;
  return out;
}

bool is_combining_mark(char32_t c) {
  const utf8proc_category_t cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_ME;
}

}  // namespace

std::vector<VisualIndex> visual_order(std::u32string_view chars, Dir base) {
  const std::size_t n = chars.size();
  std::vector<Dir> d(n);
  // A sign's marks go with its first character: they take its direction, so that an accent typed
  // after a Latin letter in a right-to-left line stays on that letter.
  const std::vector<bool> joined = continues_cluster(chars);
  for (std::size_t k = 0; k < n; ++k) d[k] = joined[k] ? d[k - 1] : dir_of(chars[k]);
  for (std::size_t k = 0; k < n;) {
    if (d[k] != Dir::Neutral) {
      ++k;
      continue;
    }
    std::size_t e = k;
    while (e < n && d[e] == Dir::Neutral) ++e;
    Dir take = base;
    if (k > 0 && e < n && d[k - 1] == d[e]) take = d[e];
    for (std::size_t j = k; j < e; ++j) d[j] = take;
    k = e;
  }
  struct Run {
    std::size_t start, end;
    Dir dir;
  };
  std::vector<Run> runs;
  for (std::size_t k = 0; k < n;) {
    std::size_t e = k;
    while (e < n && d[e] == d[k]) ++e;
    runs.push_back({k, e, d[k]});
    k = e;
  }
  std::vector<VisualIndex> out;
  out.reserve(n);
  auto emit = [&](const Run& r) {
    if (r.dir == Dir::Rtl) {
      // Character by character from the end. A mark comes before its letter: the right-to-left
      // faces draw a mark from where it stands over the glyph that follows it. The other parts of
      // a sign, which take room of their own (a skin tone, a flag's second letter, the rest of a
      // joined emoji), keep their places after its first character.
      for (std::size_t k = r.end; k > r.start;) {
        std::size_t first = k - 1;
        while (first > r.start && joined[first] && !is_combining_mark(chars[first])) --first;
        for (std::size_t j = first; j < k; ++j) out.push_back({j, true});
        k = first;
      }
    } else {
      for (std::size_t k = r.start; k < r.end; ++k) out.push_back({k, false});
    }
  };
  if (base == Dir::Rtl) {
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) emit(*it);
  } else {
    for (const Run& r : runs) emit(r);
  }
  return out;
}

std::u32string reorder_bidi_visual_with_base(std::u32string_view chars, Dir base) {
  std::u32string out;
  out.reserve(chars.size());
  for (const VisualIndex& v : visual_order(chars, base)) out.push_back(chars[v.index]);
  return out;
}

namespace {

std::string reshaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view piece = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    std::u32string chars = to_u32(piece);
    if (holds_rtl(std::u32string_view(chars))) {
      std::u32string s = shape_line(chars);
      if (!s.empty()) out += to_utf8(reorder_bidi_visual_with_base(s, base_direction(s)));
    } else {
      out.append(piece);
    }
    if (nl == std::string_view::npos) break;
    out.push_back('\n');
    start = nl + 1;
  }
  return out;
}

}  // namespace

DisplayText bidi_reshape(std::string_view text) {
  if (!holds_rtl(text)) return DisplayText::borrowed(text);
  return DisplayText::owned(reshaped(text));
}

DisplayText bidi_reshape(std::string&& text) {
  if (!holds_rtl(text)) return DisplayText::owned(std::move(text));
  return DisplayText::owned(reshaped(text));
}

}  // namespace client::bidi
