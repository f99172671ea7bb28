/*
 * Builds a page's content as one growing string of PDF operators and notes beside it which
 * opacities and fonts that string refers to. An object is written as begin, path, paint, end, in
 * that order, so its colour, width and dash last no longer than its own Q. Text goes to Helvetica
 * when the single-byte encoding holds every character, otherwise to the fallback's face, and to
 * Helvetica with "?" when no face takes it. Labels first ask the fallback for their ink, shift the
 * origin by it, and then use the same text routines.
 */
#include "client/src/export/page_content.hpp"

#include <cmath>

#include <fmt/format.h>

#include "shared/src/pdf_writer/pdf_writer.hpp"

namespace client::export_ {
namespace {

// Decodes one UTF-8 code point; a malformed byte reads as U+FFFD and moves on by one.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes follow this
  // path. A stray continuation byte such as 0x80 matches no pattern, gets 0 and reads as
  // malformed, as does a sequence cut off by the end of the text.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. For C3 A9 that leaves 3, and 3 << 6 | 0x29 gives 0xE9.
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    // Only the first byte is given up here, so the byte that broke the sequence is decoded afresh
    // on the next call.
    if ((t >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    c = c << 6 | (t & 0x3F);
  }
  i += static_cast<std::size_t>(len);
  return c;
}

// The Windows Latin 1 byte of a code point, 0 when it has none. Latin-1's upper half maps to
// itself; the few extra characters of the 0x80–0x9F row are listed.
unsigned char win_ansi(char32_t c) {
  // Control characters and 0x7F fall through to 0, so a line break counts as a character Helvetica
  // cannot show.
  if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<unsigned char>(c);
  switch (c) {
    case 0x2022: return 0x95;  // bullet
    case 0x2013: return 0x96;
    case 0x2014: return 0x97;
    case 0x2018: return 0x91;
    case 0x2019: return 0x92;
    case 0x201C: return 0x93;
    case 0x201D: return 0x94;
    case 0x2026: return 0x85;
    case 0x20AC: return 0x80;
    default: return 0;
  }
}

}  // namespace

std::string helvetica_bytes(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = win_ansi(next_code_point(utf8, i));
    out.push_back(static_cast<char>(b ? b : '?'));
  }
  return out;
}

// Windows Latin 1 bytes as a PDF string literal.
static std::string literal(const std::string& bytes) {
  return shared::pdf_writer::pdf_literal_string({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Uses the same mapping as helvetica_bytes, so it is true exactly when no character would be
// replaced by "?". Empty text is true.
bool helvetica_shows(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();)
    if (!win_ansi(next_code_point(utf8, i))) return false;
  return true;
}

std::string PageContent::opacity_name(uint8_t alpha) { return fmt::format("TslA{}", alpha); }

void append_number(std::string& out, float v) {
  // PDF has no spelling for infinities or non-numbers, so they are written as 0 and the operators
  // stay readable.
  if (!std::isfinite(v)) v = 0;
  const double scaled = static_cast<double>(v) * 1000.0;
  if (std::fabs(scaled) >= 9e15) {  // beyond what thousandths can count exactly
    out += shared::pdf_writer::pdf_number(v);
    return;
  }
  // The cast cuts toward zero, so half a unit is added away from zero first: 12.3456 becomes
  // 12345.6, then 12346, and is written "12.346".
  const long long n = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  // Also catches small negatives such as -0.0004, which would otherwise come out as "-0".
  if (n == 0) {
    out += '0';
    return;
  }
  char buf[32];
  // Digits are produced lowest first, so the text is built backwards from the end of the buffer.
  // The limit above keeps it to 16 digits, a sign and a point.
  char* end = buf + sizeof buf;
  char* p = end;
  const bool negative = n < 0;
  unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  unsigned frac = static_cast<unsigned>(u % 1000);
  u /= 1000;
  if (frac != 0) {
    // digits counts the places left once trailing zeros go, and so keeps the leading ones: 12.05
    // gives 50, reduced to 5 with two places, written "05".
    int digits = 3;
    while (frac % 10 == 0) {
      frac /= 10;
      --digits;
    }
    for (int k = 0; k < digits; ++k) {
      *--p = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    *--p = '.';
  }
  // Runs at least once so that 0.125 keeps the 0 before its point.
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (negative) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

void PageContent::number(float v) {
  append_number(ops_, v);
  ops_ += ' ';
}

namespace {

// A colour channel's byte as a fraction, spelled as the shortest text that reads back as the
// same float: the 256 texts are made once.
const std::string& channel_text(uint8_t byte) {
  static const std::array<std::string, 256> texts = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = shared::pdf_writer::pdf_number(static_cast<float>(b) / 255.0f);
    return t;
  }();
  return texts[byte];
}

}  // namespace

void PageContent::begin(const Rgba& color, Paint paint, float stroke_width) {
  ops_ += "q\n";
  // Full opacity writes no state and keeps whatever opacity surrounds the object. Any other alpha
  // must be recorded, because the page's resources have to define the name used here.
  if (color[3] != 255) {
    alphas_.insert(color[3]);
    ops_ += fmt::format("/{} gs\n", opacity_name(color[3]));
  }
  for (std::size_t k = 0; k < 3; ++k) {
    ops_ += channel_text(color[k]);
    ops_ += ' ';
  }
  // Only the colour for the given kind of painting is set, so the later paint() must be called
  // with the same kind as begin().
  ops_ += paint == Paint::Fill ? "rg\n" : "RG\n";
  if (paint == Paint::Stroke) {
    number(stroke_width);
    ops_ += "w\n";
  }
}

// Opens a q that needs an end() of its own. Nested transforms combine, the innermost being applied
// first.
void PageContent::begin_transform(float a, float b, float c, float d, float e, float f) {
  ops_ += "q\n";
  for (const float v : {a, b, c, d, e, f}) number(v);
  ops_ += "cm\n";
}

// Belongs after begin(), so that the matching end() brings solid lines back.
void PageContent::dash(float on, float off) {
  ops_ += "[";
  number(on);
  number(off);
  ops_ += "] 0 d\n";
}

void PageContent::move(Xy p) {
  number(p.first);
  number(p.second);
  ops_ += "m\n";
}

void PageContent::line(Xy p) {
  number(p.first);
  number(p.second);
  ops_ += "l\n";
}

void PageContent::curve(Xy c1, Xy c2, Xy p) {
  for (Xy q : {c1, c2, p}) {
    number(q.first);
    number(q.second);
  }
  ops_ += "c\n";
}

void PageContent::rect(float x, float y, float w, float h) {
  number(x);
  number(y);
  number(w);
  number(h);
  ops_ += "re\n";
}

void PageContent::text(std::string_view utf8, float size, Xy p, const Rgba& color) {
  if (fallback_ && !helvetica_shows(utf8)) {
    if (auto shaped = fallback_->shape(utf8)) {
      fallback_fonts_.insert(shaped->font_resource);
      text_run(shaped->font_resource, size, p, color, fmt::format("<{}>", shaped->glyph_hex));
      return;
    }
  }
  // Set only when Helvetica is really used; text taken by a fallback face has already returned
  // with its own font recorded.
  uses_font_ = true;
  text_run(kFontName, size, p, color, literal(helvetica_bytes(utf8)));
}

// Writes shown unchanged, so callers pass a finished literal or hex string, and they record the
// font themselves.
void PageContent::text_run(std::string_view font, float size, Xy p, const Rgba& color, std::string_view shown) {
  begin(color, Paint::Fill);
  ops_ += fmt::format("BT\n/{} ", font);
  number(size);
  ops_ += "Tf\n";
  number(p.first);
  number(p.second);
  ops_ += "Td\n";
  ops_ += shown;
  ops_ += " Tj\nET\n";
  end();
}

namespace {

// The origin of a label whose ink, per point of size from its origin, is `ink`, centred on `a` as
// its text object's bounds place it: width-centred, half the ink's width and height taken off the
// anchor; box-centred, the ink box's centre on it; at the anchor when the ink is not known.
Xy ink_origin(Xy a, const std::optional<std::array<float, 4>>& ink, float size, Centring c) {
  if (!ink) return a;
  const auto& [left, bottom, right, top] = *ink;
  // With ink from 0.1 to 0.6 across at size 10, this moves the origin 2.5 left, so the ink's
  // middle lies 1 right of the anchor. The box variant below moves it 3.5 and puts the middle
  // exactly there.
  if (c == Centring::Width) return {a.first - (right - left) * size / 2, a.second - (top - bottom) * size / 2};
  return {a.first - (left + right) * size / 2, a.second - (bottom + top) * size / 2};
}

}  // namespace

std::optional<std::array<float, 4>> PageContent::helvetica_ink(std::string_view utf8) {
  if (!fallback_) return std::nullopt;
  return fallback_->helvetica_ink(utf8);
}

std::optional<std::array<float, 4>> PageContent::text_ink(std::string_view utf8) {
  // The same test as in text(), so the ink measured belongs to the face that text() will choose.
  if (fallback_ && !helvetica_shows(utf8))
    if (auto shaped = fallback_->shape(utf8)) return shaped->ink;
  return helvetica_ink(utf8);
}

std::optional<std::array<float, 4>> PageContent::times_italic_ink(std::string_view utf8) {
  if (!fallback_) return std::nullopt;
  return fallback_->times_italic_ink(utf8);
}

void PageContent::helvetica_label(std::string_view utf8, float size, Xy anchor, const Rgba& color, Centring c) {
  text(utf8, size, ink_origin(anchor, helvetica_ink(utf8), size, c), color);
}

std::optional<FaceText> PageContent::shape_in(Face face, std::string_view utf8) {
  if (!fallback_) return std::nullopt;
  return fallback_->shape_in(face, utf8);
}

void PageContent::face_text(const FaceText& shaped, float size, Xy p, const Rgba& color) {
  fallback_fonts_.insert(shaped.text.font_resource);
  begin(color, Paint::Fill);
  ops_ += fmt::format("BT\n/{} ", shaped.text.font_resource);
  number(size);
  ops_ += "Tf\n";
  number(p.first);
  number(p.second);
  ops_ += fmt::format("Td\n<{}> Tj\nET\n", shaped.text.glyph_hex);
  end();
}

bool PageContent::face_label(Face face, std::string_view utf8, float size, Xy anchor, const Rgba& color, Centring c) {
  auto shaped = shape_in(face, utf8);
  if (!shaped) return false;
  const auto& i = shaped->ink;
  // A box with no extent either way counts as unknown ink, and the text then starts at the anchor.
  const bool inked = i[2] > i[0] || i[3] > i[1];
  face_text(*shaped, size, ink_origin(anchor, inked ? std::optional(i) : std::nullopt, size, c), color);
  return true;
}

void PageContent::italic_label(std::string_view utf8, float size, Xy anchor, const Rgba& color, Centring c) {
  const Xy p = ink_origin(anchor, times_italic_ink(utf8), size, c);
  uses_italic_ = true;
  text_run(kItalicFontName, size, p, color, literal(helvetica_bytes(utf8)));
}

void PageContent::disc_path(float cx, float cy, float r) {
  // The length of a curve's handles per unit of radius: with r = 10 each handle runs about 5.52
  // along the tangent, and four such curves look round.
  constexpr float k = 0.5522848f;
  move({cx + r, cy});
  curve({cx + r, cy + k * r}, {cx + k * r, cy + r}, {cx, cy + r});
  curve({cx - k * r, cy + r}, {cx - r, cy + k * r}, {cx - r, cy});
  curve({cx - r, cy - k * r}, {cx - k * r, cy - r}, {cx, cy - r});
  curve({cx + k * r, cy - r}, {cx + r, cy - k * r}, {cx + r, cy});
  close();
}

void PageContent::segment(Xy a, Xy b, const Rgba& color, float width) {
  begin(color, Paint::Stroke, width);
  move(a);
  line(b);
  paint(Paint::Stroke);
  end();
}

}  // namespace client::export_
