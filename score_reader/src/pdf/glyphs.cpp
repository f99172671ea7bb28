/*
 * Appends each candidate of a showing to the interpreter's primitives, as a beam quadrilateral or
 * as a music glyph. A glyph is classified from its name and codes, traced only if that calls for
 * it, perhaps renamed from its print, and placed last, because the anchor shift depends on the
 * final identity. Glyphs, blobs and prints are parallel lists matched by index. The index of the
 * latest beam is kept in the interpreter, so a beam can go on growing across calls.
 */
#include "score_reader/src/pdf/glyphs.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/pdf/fonts/shape_cache.hpp"
#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/prints.hpp"

namespace score_reader::pdf {

namespace {

using symbols::FontFamily;
using symbols::Symbol;
using symbols::SymbolKind;

// A glyph's outline from the font program embedded for its font, through the document's
// cache. Two-byte fonts are asked by CID alone; a one-byte code brings its Differences name.
fonts::ShapeCache::Outline glyph_outline(Interpreter& in, const fonts::FontInfo& font, const GlyphCandidate& c) {
  Handle dict = font.font_dict;
  if (!in.shapes || dict.isNull()) return nullptr;
  std::optional<std::string> name;
  // The range check keeps the narrowing to uint8_t from wrapping a large code onto another code's
  // entry.
  if (!font.two_byte && c.raw < 256)
    if (auto it = font.differences.find(uint8_t(c.raw)); it != font.differences.end()) name = it->second;
  std::optional<char32_t> ch;
  if (c.unicode != 0xFFFFFFFFu) ch = char32_t(c.unicode);
  return in.shapes->glyph(dict, c.raw, name, ch);
}

primitives::Pt norm(const Interpreter& in, P p) {
  P n = in.to_norm(p);
  return {n.x, n.y};
}

// The code carries the slope: six codes in a row share one step of 0.05, upward from 0x80 and
// downward from 0xC0. Code 0x8D gives 13 / 6 + 1 = 3 in whole numbers, so k is 0.15.
void beam_piece(Interpreter& in, const GlyphCandidate& c, const fonts::FontInfo& font, const TextFrame& f, float s) {
  uint32_t code = c.code;
  bool rising = code <= 0xBB;
  float n = float((code - (rising ? 0x80u : 0xC0u)) / 6 + 1);
  float k = (rising ? 0.05f : -0.05f) * n;
  float v = font.y_sign, p = c.pen, w = c.width;
  // Corners 0 and 3 are the left end, 1 and 2 the right end; the joining below relies on this
  // order.
  primitives::Quad q{norm(in, f.at(p * s, -0.06f * s * v)), norm(in, f.at((p + w) * s, (w * k - 0.06f) * s * v)),
                     norm(in, f.at((p + w) * s, (w * k + 0.06f) * s * v)), norm(in, f.at(p * s, 0.06f * s * v))};
  auto& beams = in.prims.beams;
  if (in.last_beam_quad && *in.last_beam_quad < beams.size()) {
    auto& m = beams[*in.last_beam_quad];
    float mdx = m[1].first - m[0].first, qdx = q[1].first - q[0].first;
    // Both pieces must run left to right, which also keeps the slope divisions away from zero.
    if (mdx > 0 && qdx > 0) {
      float ms = (m[1].second - m[0].second) / mdx, qs = (q[1].second - q[0].second) / qdx;
      float qx = q[0].first;
      // A piece continues the beam when the slopes nearly agree, its start falls within the beam's
      // horizontal span, and that start lies on the beam's edge line, all in normalised page
      // units.
      if (std::fabs(ms - qs) <= 0.02f && qx >= m[0].first - 0.0006f && qx <= m[1].first + 0.0006f &&
          std::fabs(m[0].second + ms * (qx - m[0].first) - q[0].second) < 0.0006f) {
        // Only the right end moves, and only outward; a piece ending inside the beam is absorbed
        // without a change.
        if (q[1].first > m[1].first) {
          m[1] = q[1];
          m[2] = q[2];
        }
        return;
      }
    }
  }
  in.last_beam_quad = beams.size();
  beams.push_back(q);
}

}  // namespace

void record_glyphs(Interpreter& in, const fonts::FontInfo& font, const std::vector<GlyphCandidate>& candidates,
                   const TextFrame& f, float s, float font_size, float h) {
  (void)font_size;  // outlines are scaled by the font size once they are read
  auto& pr = in.prims;
  const bool musixtex = symbols::family(font.name) == FontFamily::MusixTex;
  for (const GlyphCandidate& c : candidates) {
    // Codes 0xBC to 0xBF lie between the two beam ranges and go on as ordinary glyphs.
    if (musixtex && ((c.code >= 0x80 && c.code <= 0xBB) || (c.code >= 0xC0 && c.code <= 0xFB))) {
      beam_piece(in, c, font, f, s);
      continue;
    }
    primitives::MusicGlyph g;
    g.font = font.name;
    g.name = c.name;
    g.unicode = c.unicode;
    g.code = c.code;
    g.advance = c.width * 1000.0f;
    g.size = font.glyph_scale * h / in.scale.y;
    g.string_index = in.shows;

    fonts::ShapeCache::Outline outline;
    // Outlines are traced only where the reading needs the ink: glyphs read by shape, and the
    // heads whose stems stand at their ink's end rather than their advance's. Of a rest only its
    // drawn box is taken: its staff and its voice's side are where its ink lies.
    const bool ink = in.blind || font.by_prints || symbols::classify_glyph(g).is(SymbolKind::Unknown) ||
                     symbols::ink_right(g);
    const bool box = !ink && symbols::classify_glyph(g).is(SymbolKind::Rest);
    if (ink || box) outline = glyph_outline(in, font, c);
    std::optional<uint64_t> print;
    std::optional<primitives::Blob> blob;
    if (outline) {
      const float pen = c.pen;
      auto at = [&](P q) { return f.at((pen + q.x) * s, q.y * s); };
      const std::array<float, 4> frame{in.origin.x, in.origin.y, in.scale.x, in.scale.y};
      if (ink) {
        // Only a glyph traced for its ink gets a print, so a rest that needs just its box is not
        // renamed by the steps below.
        print = outline->print;
        blob = fonts::glyph_blob(*outline, at, frame);
      } else {
        blob = fonts::glyph_box(*outline, at, frame);
      }
    }
    if (font.by_prints) {
      // The declared identity is wiped only after the ink test and the outline lookup have used
      // it; from here the print has to identify the glyph.
      g.unicode = 0x0000FFFF;
      g.code = 0xFFFFFFFFu;
      g.name.reset();
    }
    // A glyph still unknown is recoded as a known font shows the same outline.
    if (print && symbols::PrintsTable::may_identify(g, symbols::prints_switched_off()))
      if (auto known = symbols::glyph_prints().identify(g, *print, symbols::prints_switched_off())) g = *known;
    // Overrides come after the prints table and apply only to a glyph that is still unknown, so a
    // known identity wins.
    if (print && !in.overrides.glyphs.empty())
      if (auto target = in.overrides.glyph(g.font, *print);
          target && symbols::classify_glyph(g).is(SymbolKind::Unknown)) {
        g.name = std::string(symbols::kOverridePrefix) + std::string(tag(*target));
        g.unicode = g.code = 0xFFFFFFFFu;
      }

    // Width and anchor shifts are in em. The family is taken from g.font, since identification may
    // have replaced the whole glyph.
    float w = c.width, xo = 0, yo = 0;
    switch (symbols::family(g.font)) {
      case FontFamily::MusixTex:
        if (g.code == 7 || g.code == 8)
          w = 0.3f;
        else if (g.code == 9)
          w = 0.4f;
        else if (g.code == 0)
          xo = 0.44f;
        else if (g.code >= 40 && g.code <= 42)
          yo = 0.875f;
        break;
      case FontFamily::Mup: xo = -g.advance / 2000.0f; break;
      case FontFamily::Capella:
        if (symbols::classify_glyph(g).is(SymbolKind::Dot)) xo = 0.354f;
        break;
      case FontFamily::NoteWorthy: {
        Symbol sym = symbols::classify_glyph(g);
        if (sym == Symbol::flag(true, 1))
          yo = 0.5f;
        else if (sym.is(SymbolKind::CommonTime) || sym.is(SymbolKind::CutTime))
          yo = 0.2f;
        break;
      }
      default: break;
    }
    P anchor = f.at((c.pen + xo) * s, yo * s * font.y_sign);
    P an = in.to_norm(anchor);
    g.x = an.x;
    g.y = an.y;
    // A left shift moves the right edge too, but a right shift does not: with upright text, w = 1
    // and xo = 0.44 leave a width of 0.56 em.
    float right = f.o.x + f.r0.x * s * (c.pen + w + std::min(xo, 0.0f));
    g.width = std::fabs(right - anchor.x) / in.scale.x;

    // Padding to the glyph count before the pushes keeps the indices aligned even if glyphs were
    // added without a blob or print.
    pr.glyph_blobs.resize(pr.glyphs.size());
    pr.glyph_prints.resize(pr.glyphs.size());
    pr.glyph_blobs.push_back(blob);
    pr.glyph_prints.push_back(print);
    pr.glyphs.push_back(std::move(g));
  }
}

}  // namespace score_reader::pdf
