// Text showing: places every shown code along the baseline as a PDF viewer does, advances the
// text matrix, and records the box of each visible showing.
#include <cmath>

#include "base/src/utf8.hpp"
#include "score_reader/src/pdf/fonts/encodings.hpp"
#include "score_reader/src/pdf/interpreter.hpp"

namespace score_reader::pdf {

namespace {

bool is_white(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

void Interpreter::show(const Resources& resources, int resources_id, GState& gs,
                       const std::vector<TjItem>& items) {
  if (!gs.font) return;
  if (gs.fill_red && prims.producer.rfind("iText", 0) == 0) return;

  FontKey key{resources_id, *gs.font};
  auto it = fonts.find(key);
  if (it == fonts.end()) {
    Handle f = get(resources, "/Font", "/" + *gs.font);
    std::optional<fonts::FontInfo> info;
    if (is_dict(f)) info = read_font(f);
    if (info) {
      std::optional<bool> mark = overrides.font(info->name);
      if (mark && *mark) {
        info->music = false;
        info->by_prints = false;
      } else if (mark && !*mark && !info->music) {
        info->music = true;
        info->by_prints = true;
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
  std::string text;
  std::vector<PlacedCode> codes;
  std::vector<std::pair<float, float>> spans;
  std::optional<std::pair<float, float>> open;
  auto close_span = [&] {
    if (open) spans.push_back(*open);
    open.reset();
  };

  // The text rendering matrix: [h_scale 0; 0 1] x text_matrix x ctm.
  const Matrix& tm = gs.text_matrix;
  const Matrix& ctm = gs.ctm;
  P r0{(tm.a * ctm.a + tm.b * ctm.c) * gs.h_scale, (tm.a * ctm.b + tm.b * ctm.d) * gs.h_scale};
  P r1{tm.c * ctm.a + tm.d * ctm.c, tm.c * ctm.b + tm.d * ctm.d};
  P o{tm.e * ctm.a + tm.f * ctm.c + ctm.e, tm.e * ctm.b + tm.f * ctm.d + ctm.f};

  for (const TjItem& item : items) {
    if (!item.is_text) {
      float n = item.adjust;
      if (n < -200.0f) {
        close_span();
        if (text.empty() || text.back() != ' ') text.push_back(' ');
      }
      p += (n / -1000.0f) / font.size_scale;
      continue;
    }
    const std::string& b = item.bytes;
    // Decoded with the font's encoding; a code it does not decode (or every code, without an
    // encoding) stands for the character of the same number.
    if (!font.two_byte && font.encoding) {
      for (char32_t c : fonts::decode(*font.encoding, b)) base::append_utf8(text, c);
    } else {
      for (unsigned char c : b) base::append_utf8(text, c);
    }
    std::size_t step = font.two_byte ? 2 : 1;
    for (std::size_t i = 0; i < b.size(); i += step) {
      uint32_t code;
      float width, advance;
      uint32_t uni = 0xFFFFFFFFu;
      bool space;
      if (font.two_byte) {
        code = i + 1 < b.size() ? (uint32_t(uint8_t(b[i])) << 8) | uint8_t(b[i + 1]) : uint8_t(b[i]);
        auto w = font.cid_widths.find(code);
        width = advance = (w != font.cid_widths.end() ? w->second : font.default_width) / 1000.0f;
        if (auto u = font.unicode.find(code); u != font.unicode.end()) uni = u->second;
        space = uni != 0xFFFFFFFFu && is_white(uni);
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
        if (auto u = font.byte_unicode.find(uint8_t(code)); u != font.byte_unicode.end()) uni = u->second;
        else if (font.encoding) uni = fonts::decode_code(*font.encoding, uint8_t(code)).value_or(code);
        else uni = code;  // the byte decoded as the character of the same number
        space = code == 0x20 || is_white(uni);
      }
      PlacedCode pc;
      pc.raw = code;
      pc.unicode = uni;
      pc.pen = p;
      pc.width = width;
      float u = p * s;
      pc.origin = P{o.x + u * r0.x, o.y + u * r0.y};
      codes.push_back(pc);
      if (space) {
        close_span();
      } else {
        if (!open) open = std::make_pair(p, p + advance);
        else open->second = p + advance;
      }
      p += tc + advance;
      if (!font.two_byte && code == 0x20 && std::fabs(s) > 0.000001f) p += tw;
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
}

}  // namespace score_reader::pdf
