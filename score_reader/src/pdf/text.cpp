// Text showing: places every shown code along the baseline as a PDF viewer does, advances the
// text matrix, hands music-glyph candidates to glyph recording, and records the box, text run,
// italic and word extents of each visible showing.
#include <cmath>

#include "base/src/utf8.hpp"
#include "score_reader/src/pdf/fonts/encodings.hpp"
#include "score_reader/src/pdf/fonts/shape_cache.hpp"
#include "score_reader/src/pdf/glyphs.hpp"
#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/support.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/prints.hpp"

namespace score_reader::pdf {

namespace {

bool is_white(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The working lists of a showing, kept between showings so that each does not make them anew;
// lists grown past a few thousand entries are let go.
struct ShowLists {
  std::u32string text, decoded, normal;
  std::vector<PlacedCode> codes;
  std::vector<GlyphCandidate> candidates;
  std::vector<std::pair<float, float>> spans;
  void clear() {
    text.clear();
    decoded.clear();
    normal.clear();
    codes.clear();
    candidates.clear();
    spans.clear();
  }
  void trim() {
    constexpr std::size_t kKept = 4096;
    if (text.capacity() > kKept) std::u32string().swap(text);
    if (decoded.capacity() > kKept) std::u32string().swap(decoded);
    if (normal.capacity() > kKept) std::u32string().swap(normal);
    if (codes.capacity() > kKept) std::vector<PlacedCode>().swap(codes);
    if (candidates.capacity() > kKept) std::vector<GlyphCandidate>().swap(candidates);
    if (spans.capacity() > kKept) std::vector<std::pair<float, float>>().swap(spans);
  }
};

}  // namespace

// The known music font whose glyph prints a one-byte font's outlines give, when there is one: a
// converter or printer driver that embeds a music font under a made-up name hides only its name.
std::optional<std::string> Interpreter::known_by_prints(const fonts::FontInfo& font) const {
  Handle dict = font.font_dict;
  if (!shapes || dict.isNull()) return std::nullopt;
  std::vector<uint64_t> prints;
  for (std::size_t i = 0; i < font.widths.size(); ++i) {
    const int64_t c = font.first_char + int64_t(i);
    if (c < 0 || c > 255) continue;
    const auto code = uint8_t(c);
    std::optional<char32_t> ch;
    if (auto u = font.byte_unicode.find(code); u != font.byte_unicode.end())
      ch = u->second;
    else if (font.encoding)
      ch = fonts::decode_code(*font.encoding, code);
    std::optional<std::string> name;
    if (auto d = font.differences.find(code); d != font.differences.end()) name = d->second;
    if (auto outline = shapes->glyph(dict, code, name, ch)) prints.push_back(outline->print);
  }
  return symbols::glyph_prints().font_by_prints(std::move(prints));
}

void Interpreter::show(const Resources& resources, int resources_id, GState& gs, const std::vector<TjItem>& items) {
  if (!gs.font) return;
  // An array that moves the pen back by more than a fifth of an em between two strings places
  // them apart (a lyric line's last syllable, then the first of the next bar far to its left):
  // each is shown as a text of its own, not one word spanning both.
  for (std::size_t k = 1; k + 1 < items.size(); ++k) {
    if (items[k].is_text || !(items[k].adjust > 200.0f)) continue;
    show(resources, resources_id, gs, std::vector<TjItem>(items.begin(), items.begin() + std::ptrdiff_t(k)));
    const float tx = -items[k].adjust / 1000.0f * gs.font_size * gs.h_scale;
    gs.text_matrix.e += tx * gs.text_matrix.a;
    gs.text_matrix.f += tx * gs.text_matrix.b;
    show(resources, resources_id, gs, std::vector<TjItem>(items.begin() + std::ptrdiff_t(k) + 1, items.end()));
    return;
  }
  if (gs.fill_red && prims.producer.rfind("iText", 0) == 0) return;

  FontKey key{resources_id, *gs.font};
  auto it = fonts.find(key);
  if (it == fonts.end()) {
    Handle f = get(resources, "/Font", "/" + *gs.font);
    std::shared_ptr<const fonts::FontInfo> info;
    if (is_dict(f)) info = read_font(f);
    if (info) {
      // A font marked by the user is read as marked: a copy of the document's with its kind set.
      std::optional<bool> mark = overrides.font(info->name);
      if (!info->music && !info->two_byte && ((mark && !*mark) || symbols::print_candidate(info->name)))
        if (auto known = known_by_prints(*info)) {
          auto found = std::make_shared<fonts::FontInfo>(*info);
          found->name = std::move(*known);
          found->music = true;
          found->by_prints = true;
          info = std::move(found);
        }
      if (mark && *mark) {
        auto marked = std::make_shared<fonts::FontInfo>(*info);
        marked->music = false;
        marked->by_prints = false;
        info = std::move(marked);
      } else if (mark && !*mark && !info->music) {
        auto marked = std::make_shared<fonts::FontInfo>(*info);
        marked->music = true;
        marked->by_prints = true;
        info = std::move(marked);
      }
    }
    it = fonts.emplace(key, std::move(info)).first;
  }
  if (!it->second) return;
  const fonts::FontInfo& font = *it->second;

  float s = gs.font_size * font.size_scale;
  float tc = std::fabs(s) > 0.000001f ? gs.char_spacing / s : 0.0f;
  float tw = std::fabs(s) > 0.000001f ? gs.word_spacing / s : 0.0f;

  float p = 0;
  thread_local ShowLists lists;
  lists.clear();
  struct Trim {
    ShowLists& l;
    ~Trim() { l.trim(); }
  } trim{lists};
  std::u32string& text = lists.text;
  std::vector<PlacedCode>& codes = lists.codes;
  std::vector<GlyphCandidate>& candidates = lists.candidates;
  std::vector<std::pair<float, float>>& spans = lists.spans;
  std::optional<std::pair<float, float>> open;
  auto close_span = [&] {
    if (open) spans.push_back(*open);
    open.reset();
  };

  // The text rendering matrix: [h_scale 0; 0 1] x text_matrix x ctm.
  const Matrix& tm = gs.text_matrix;
  const Matrix& ctm = gs.ctm;
  TextFrame frame{P{(tm.a * ctm.a + tm.b * ctm.c) * gs.h_scale, (tm.a * ctm.b + tm.b * ctm.d) * gs.h_scale},
                  P{tm.c * ctm.a + tm.d * ctm.c, tm.c * ctm.b + tm.d * ctm.d},
                  P{tm.e * ctm.a + tm.f * ctm.c + ctm.e, tm.e * ctm.b + tm.f * ctm.d + ctm.f}};
  const P& r0 = frame.r0;
  const P& r1 = frame.r1;
  const P& o = frame.o;

  for (const TjItem& item : items) {
    if (!item.is_text) {
      float n = item.adjust;
      if (n < -200.0f) {
        close_span();
        if (text.empty() || text.back() != U' ') text.push_back(U' ');
      }
      p += (n / -1000.0f) / font.size_scale;
      continue;
    }
    const std::string& b = item.bytes;
    std::size_t step = font.two_byte ? 2 : 1;
    std::u32string& decoded = lists.decoded;
    decoded.clear();
    bool all_mapped = true;
    for (std::size_t i = 0; i < b.size(); i += step) {
      uint32_t code;
      float width, advance;
      uint32_t uni = 0xFFFFFFFFu;
      bool space;
      std::optional<std::string> name;
      uint32_t table_code;
      if (font.two_byte) {
        code = i + 1 < b.size() ? (uint32_t(uint8_t(b[i])) << 8) | uint8_t(b[i + 1]) : uint8_t(b[i]);
        auto w = font.cid_widths.find(code);
        width = advance = (w != font.cid_widths.end() ? w->second : font.default_width) / 1000.0f;
        if (auto u = font.unicode.find(code); u != font.unicode.end()) uni = u->second;
        if (uni == 0xFFFFFFFFu)
          all_mapped = false;
        else
          decoded.push_back(char32_t(uni));
        space = uni != 0xFFFFFFFFu && is_white(uni);
        table_code = code;
      } else {
        code = uint8_t(b[i]);
        int64_t k = int64_t(code) - font.first_char;
        if (k >= 0 && k < int64_t(font.widths.size())) {
          float w = font.widths[std::size_t(k)];
          width = w > 0 ? w * font.width_scale : 0.5f;
          advance = std::max(w, 0.0f) * font.width_scale;
        } else {
          width = advance = 0.5f;
        }
        if (auto u = font.byte_unicode.find(uint8_t(code)); u != font.byte_unicode.end())
          uni = u->second;
        else if (font.encoding)
          uni = fonts::decode_code(*font.encoding, uint8_t(code)).value_or(code);
        space = code == 0x20 || (uni != 0xFFFFFFFFu && is_white(uni));
        if (auto d = font.differences.find(uint8_t(code)); d != font.differences.end()) name = d->second;
        auto gc = font.glyph_codes.find(uint8_t(code));
        table_code = gc != font.glyph_codes.end() ? gc->second : code;
      }
      PlacedCode pc;
      pc.raw = code;
      pc.unicode = uni;
      pc.pen = p;
      pc.width = width;
      float u = p * s;
      pc.origin = P{o.x + u * r0.x, o.y + u * r0.y};
      codes.push_back(pc);
      // Text fonts that carry music symbols at their SMuFL code points draw ottava figures and the
      // jump signs (dal segno, da capo, segno, coda) inside text: those are glyphs too.
      if ((uni >= 0xE510 && uni <= 0xE51E) || (uni >= 0xE045 && uni <= 0xE049) || font.music) {
        // A name that claims to be the user's own correction cannot come from a file.
        if (name && name->rfind(symbols::kOverridePrefix, 0) == 0) name.reset();
        candidates.push_back(GlyphCandidate{std::move(name), uni, table_code, p, width, code});
      }
      if (space) {
        close_span();
      } else {
        if (!open)
          open = std::make_pair(p, p + advance);
        else
          open->second = p + advance;
      }
      p += tc + advance;
      if (!font.two_byte && code == 0x20 && std::fabs(s) > 0.000001f) p += tw;
    }
    // Decoded with the font's encoding or Unicode map; where that fails, each byte stands for
    // the character of the same number.
    if (!font.two_byte && !font.music && !font.byte_unicode.empty()) {
      for (unsigned char c : b)
        if (auto u = font.byte_unicode.find(c); u != font.byte_unicode.end())
          text.push_back(u->second);
        else if (font.encoding)
          text += fonts::decode(*font.encoding, std::string_view(reinterpret_cast<const char*>(&c), 1));
        else
          text.push_back(c);
    } else if (!font.two_byte && font.encoding) {
      text += fonts::decode(*font.encoding, b);
    } else if (font.two_byte && all_mapped) {
      text += decoded;
    } else {
      for (unsigned char c : b) text.push_back(c);
    }
  }
  close_span();

  float h = s * std::sqrt(r1.x * r1.x + r1.y * r1.y);
  float x_end = o.x + p * s * r0.x;
  float tx = p * s * gs.h_scale;
  gs.text_matrix.e += tx * tm.a;
  gs.text_matrix.f += tx * tm.b;
  ++shows;
  bool visible = gs.render_mode != 3 && gs.render_mode != 7;
  if (!visible || hidden || !(h > 0)) return;

  Rect box{(std::min(o.x, x_end) - origin.x) / scale.x, (origin.y - (o.y + 0.8f * h)) / scale.y,
           (std::max(o.x, x_end) - origin.x) / scale.x, (origin.y - (o.y - 0.2f * h)) / scale.y};
  if (p != 0) prims.string_boxes.emplace_back(font.name, box);
  if (observer && !codes.empty()) observer->shown(font.name, codes);
  if (!candidates.empty()) record_glyphs(*this, font, candidates, frame, s, gs.font_size, h);
  if (font.music) return;

  // The run's text: notes drawn inside text mapped to their Unicode symbols, control and
  // private-use characters dropped, white space trimmed.
  std::u32string& normal = lists.normal;
  for (char32_t c : text) {
    if (std::u32string_view printed = symbols::text_font_chars(font.name, c); !printed.empty()) {
      normal.append(printed);
      continue;
    }
    std::optional<char32_t> note = symbols::text_font_note(font.name, c);
    char32_t r = note ? *note : smufl_to_unicode(c);
    if (r < 0x20 || (r >= 0x7F && r <= 0x9F) || (r >= 0xE000 && r <= 0xF8FF)) continue;
    normal.push_back(r);
  }
  std::size_t b0 = 0, e0 = normal.size();
  while (b0 < e0 && is_white(normal[b0])) ++b0;
  while (e0 > b0 && is_white(normal[e0 - 1])) --e0;
  if (b0 == e0) return;
  std::string utf8;
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t i = b0; i < e0; ++i) {
    base::append_utf8(utf8, normal[i]);
    bool white = is_white(normal[i]);
    if (!white && !in_word) ++words;
    in_word = !white;
  }
  std::vector<std::pair<float, float>> word_list;
  if (words == spans.size())
    word_list = word_spans(spans, s, Matrix{r0.x, r0.y, r1.x, r1.y, o.x, o.y}, origin.x, scale.x);
  std::string lname = font.name;
  for (char& c : lname)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  bool italic = lname.find("italic") != std::string::npos || lname.find("oblique") != std::string::npos;
  prims.texts.push_back(primitives::TextRun{std::move(utf8), box.left, box.top, box.right, box.bottom, h / scale.y});
  prims.text_italic.push_back(italic);
  prims.text_unmapped.push_back(font.identity_unmapped);
  prims.word_spans.push_back(std::move(word_list));
}

}  // namespace score_reader::pdf
