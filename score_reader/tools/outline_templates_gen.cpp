// Writes the outline template rows from music fonts (OpenType CFF files, named after the file:
// "emmentaler-20.otf" is "Emmentaler-20", "bravura.otf" is "Bravura") and from the fonts PDFs
// embed (at a staff space of a quarter of the text size; a font read from a file is not read
// again from the PDFs): every glyph the ordinary
// rules identify as a symbol a template can stand for gets a row with its box in staff spaces,
// its subpath count, its ink grid and where its origin lies against its box, as our own outline
// code draws it. The output is the text of score_reader/src/symbols/template_rows.inc.
//   tessaline_outline_templates TABLE font.otf|file.pdf ... [TABLE ...] > template_rows.inc
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "base/src/fields.hpp"
#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/shape_cache.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/drawn.hpp"

namespace {

using score_reader::symbols::Symbol;
using score_reader::symbols::SymbolKind;

template <class E>
std::string name_of(E e) {
  return std::string(base::enum_names<E>()[std::size_t(e)]);
}

// The C++ expression of a symbol a template may stand for; empty for the others.
std::string symbol_code(Symbol s) {
  using namespace score_reader::symbols;
  switch (s.kind()) {
    case SymbolKind::Head:
      switch (s.head_kind()) {
        case Head::Black:
        case Head::Half:
        case Head::Whole:
        case Head::Breve:
        case Head::Diamond: return "Symbol::head(Head::" + name_of(s.head_kind()) + ")";
        default: return "";
      }
    case SymbolKind::Rest: return "Symbol::rest(Value::" + name_of(s.value()) + ")";
    case SymbolKind::Flag: return fmt::format("Symbol::flag({}, {})", s.flag_up(), s.flag_count());
    case SymbolKind::Accidental: return "Symbol::accidental(Accidental::" + name_of(s.accidental_kind()) + ")";
    case SymbolKind::Clef:
      switch (s.clef_kind()) {
        case Clef::G:
        case Clef::G8vb:
        case Clef::G8va:
        case Clef::F:
        case Clef::C: return "Symbol::clef(Clef::" + name_of(s.clef_kind()) + ")";
        default: return "";
      }
    case SymbolKind::Digit: return fmt::format("Symbol::digit({})", s.digit_value());
    case SymbolKind::TupletDigit: return fmt::format("Symbol::tuplet_digit({})", s.digit_value());
    case SymbolKind::Ornament:
      if (s.ornament_kind() == Ornament::ReverseTurn) return "";
      return "Symbol::ornament(Ornament::" + name_of(s.ornament_kind()) + ")";
    case SymbolKind::CommonTime:
    case SymbolKind::CutTime:
    case SymbolKind::ClefOctave:
    case SymbolKind::Dot:
    case SymbolKind::Paren:
    case SymbolKind::BreveRest: return "Symbol::unit(SymbolKind::" + name_of(s.kind()) + ")";
    default: return "";
  }
}

std::string font_name(const std::string& path) {
  std::string stem = path.substr(path.find_last_of('/') + 1);
  stem = stem.substr(0, stem.size() - 4);
  for (std::size_t i = 0; i < stem.size(); ++i)
    if (i == 0 || stem[i - 1] == '-') stem[i] = char(std::toupper(static_cast<unsigned char>(stem[i])));
  return stem;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace score_reader;
  if (argc < 3) {
    std::fprintf(stderr, "Usage: tessaline_outline_templates TABLE font.otf ...\n");
    return 2;
  }
  // Outlines come in ems of the text size; a music font's staff space is a quarter of one.
  constexpr float kSpace = 0.25f;
  std::string table;
  std::map<std::string, std::vector<std::string>> rows;  // table → lines
  std::vector<std::string> order;
  std::set<std::string> from_files;           // fonts read from their files
  std::map<std::string, int> seen;            // one row per font, symbol and contour count
  std::map<std::string, std::string> shapes;  // font and shape → the symbol first drawn with it
  auto add_row = [&](const std::string& t, const std::string& font, const std::string& code, float w, float h,
                     const primitives::Blob& blob, float offset, const std::string& name) {
    // The two pieces of abcm2ps's flags of two are rows of one symbol.
    if (seen[fmt::format("{}/{}/{}{}", font, code, blob.subpaths, name.starts_with("drawn,") ? name : "")]++) return;
    // A shape told from another symbol's only by where it stands (the whole and half rest
    // blocks) would block both in a match: the first one stays, the page position decides.
    const std::string shape =
        fmt::format("{}/{:.2f}/{:.2f}/{}/{:016x}{:016x}", font, w, h, blob.subpaths, blob.ink.hi, blob.ink.lo);
    if (shapes.count(shape) && shapes[shape] != code) return;
    shapes.emplace(shape, code);
    rows[t].push_back(
        fmt::format("{{\"{}\", row({}, {:.3f}f, {:.3f}f, {}, {:.3f}f, \"{}\", \"{:016x}{:016x}\")}},  // {}\n", t, code,
                    w, h, blob.subpaths, offset, font, blob.ink.hi, blob.ink.lo, name));
  };
  for (int a = 1; a < argc; ++a) {
    std::string path = argv[a];
    if (path.ends_with(".pdf")) {
      if (table.empty()) {
        std::fprintf(stderr, "%s: no table named before it\n", argv[a]);
        return 2;
      }
      std::ifstream in(path, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string bytes = ss.str();
      auto score = pdf::ScorePdf::load(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      if (!score) {
        std::fprintf(stderr, "%s: %s\n", argv[a], score.error().c_str());
        return 1;
      }
      if (score->producer().starts_with("abcm2ps")) {
        // abcm2ps paints its music as filled shapes. Each is told as our size rules tell them,
        // against the staff it stands by: the clefs by their height at the staff's start, heads
        // by their size, sharps, naturals and flats by their height and subpaths, flags by their
        // size beside a head's stem, the quarter rest and the eighth rest's hook by their size in
        // the staff, other rests by their ink. The C and bass clefs and the common time sign go
        // to the older table.
        for (std::size_t i = 0; i < score->page_count(); ++i) {
          auto prims = score->page(i);
          auto scene = page::PageScene::build(prims);
          const float pw = prims.page_size.first, ph = prims.page_size.second;
          const std::vector<primitives::Blob> drawn = symbols::drawn::distinct(prims.blobs);
          // Whether the stem a flag at x hangs from goes up, by the head at the stem's foot.
          auto stem_up = [&](float x, float cy, float sp) {
            std::optional<bool> up;
            for (const auto& o : prims.blobs) {
              const float ox0 = o.left * pw, ox1 = o.right * pw, ow = (ox1 - ox0) / sp,
                          oh = (o.bottom - o.top) * ph / sp;
              const bool head = ow >= 1.4f && ow <= 2.2f && oh >= 1.2f && oh <= 2.1f;
              if (head && std::fabs(ox1 - x) < 0.6f * sp && std::fabs(ox0 - x) > 0.6f * sp)
                up = (o.top + o.bottom) / 2 * ph > cy;
              else if (head && std::fabs(ox0 - x) < 0.6f * sp && !up)
                up = (o.top + o.bottom) / 2 * ph > cy;
            }
            return up;
          };
          // A piece of a flag of two: abcm2ps fills each flag of a stem on its own, the second
          // a space lower than the first down an upward stem (higher up a downward one). The
          // stem's end is where the pair's outer piece starts.
          auto flag_pair = [&](const primitives::Blob& b, float sp) -> std::optional<float> {
            auto piece = [&](const primitives::Blob& o) {
              const float ow = (o.right - o.left) * pw / sp, oh = (o.bottom - o.top) * ph / sp;
              return o.curved && o.subpaths == 1 && ow >= 1.3f && ow <= 1.9f && oh >= 1.9f && oh <= 2.7f;
            };
            if (!piece(b)) return std::nullopt;
            for (const auto& o : drawn) {
              if (&o == &b || !piece(o) || std::fabs(o.left - b.left) * pw > 0.2f * sp) continue;
              // The two pieces' ends at the stem lie a space apart.
              const float dy = std::min(std::fabs(o.top - b.top), std::fabs(o.bottom - b.bottom)) * ph / sp;
              if (dy < 0.7f || dy > 1.1f) continue;
              const float cy = (b.top + b.bottom) / 2 * ph;
              auto up = stem_up(b.left * pw, cy, sp);
              if (!up) return std::nullopt;
              return *up ? std::min(o.top, b.top) * ph : std::max(o.bottom, b.bottom) * ph;
            }
            return std::nullopt;
          };
          for (const auto& b : drawn) {
            const float x0 = pw * b.left, x1 = pw * b.right, y0 = ph * b.top, y1 = ph * b.bottom;
            const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            auto k = scene.staff_near(cx, cy, 6, 3, 2);
            if (!k) continue;
            const auto& st = scene.staves[*k];
            const float sp = st.space, w = (x1 - x0) / sp, h = (y1 - y0) / sp;
            std::string code, into = table, piece = "drawn";
            float anchor = cy;
            const float middle = (st.top + st.bottom) / 2;
            if (x0 < st.left + 5 * sp && h > 5.5f) {
              code = "Symbol::clef(Clef::G)", anchor = st.bottom - sp;
            } else if (x0 < st.left + 5 * sp && h > 3 && h <= 5.5f && std::fabs(cy - middle) < 0.25f * sp) {
              // The C clef stands on the line it names, here the middle one.
              code = "Symbol::clef(Clef::C)", anchor = middle, into = "ABCM2PS_OLD";
            } else if (x0 < st.left + 5 * sp && h > 3 && h <= 5.5f) {
              code = "Symbol::clef(Clef::F)", anchor = st.top + sp, into = "ABCM2PS_OLD";
            } else if (auto end = flag_pair(b, sp)) {
              code = fmt::format("Symbol::flag({}, 2)", *end < cy), anchor = *end;
              piece = std::fabs(*end - (*end < cy ? y0 : y1)) < 0.1f * sp ? "drawn, outer flag" : "drawn, inner flag";
            } else if (b.curved && b.subpaths == 1 && w >= 1.7f && w <= 2.2f && h >= 2.1f && h <= 2.7f &&
                       std::fabs(cy - middle) < 0.25f * sp) {
              // The common time sign, a C around the middle line (cut time is the same C with a
              // stroke through it).
              code = "Symbol::unit(SymbolKind::CommonTime)", into = "ABCM2PS_OLD";
            } else if (w >= 1.4f && w <= 2.2f && h >= 1.2f && h <= 2.1f) {
              if (cy < st.top - 3 * sp || cy > st.bottom + 3 * sp) continue;
              // Its black heads stand taller than other fonts' heads: told by their subpaths here.
              const symbols::Head kind =
                  b.subpaths >= 2 ? (h < 1.5f ? symbols::Head::Whole : symbols::Head::Half) : symbols::Head::Black;
              code = symbol_code(Symbol::head(kind));
            } else if (!b.curved && b.subpaths >= 4 && h >= 2.3f && h <= 3.3f && w <= 1.4f) {
              code = "Symbol::accidental(Accidental::Sharp)";
            } else if (!b.curved && b.subpaths == 2 && h >= 2.3f && h <= 3.3f && w <= 0.95f) {
              code = "Symbol::accidental(Accidental::Natural)";
            } else if (b.curved && b.subpaths == 3 && h >= 1.8f && h <= 2.6f && w <= 1.4f) {
              code = "Symbol::accidental(Accidental::Flat)", anchor = y1 - 0.5f * sp;  // the note in its bowl
            } else if (b.curved && b.subpaths == 1 && w >= 1.0f && w <= 1.4f && h >= 2.6f && h <= 3.2f &&
                       cy > st.top + sp && cy < st.bottom - sp) {
              // A quarter rest: a single curved stroke as tall as three spaces, standing in the
              // staff's middle (flags are wider and hang outside it).
              code = "Symbol::rest(Value::Quarter)";
            } else if (b.curved && b.subpaths == 1 && w >= 0.9f && w <= 1.25f && h >= 0.75f && h <= 1.1f &&
                       cy > st.top && cy < st.bottom) {
              // An eighth rest's hook, a round blot about a space across inside the staff (its
              // stem is a stroke of its own); stacked, the hooks make the shorter rests.
              code = "Symbol::rest(Value::Eighth)";
            } else if (w <= 2.5f && !(w <= 0.6f && h <= 0.6f)) {
              // Flags by their size hanging from the stem of a head beside them, else by their ink;
              // rests by their ink. A flag's anchor is the stem's end it hangs from.
              std::optional<bool> up;
              if (b.curved && b.subpaths == 1 && w >= 1.3f && w <= 1.9f && h >= 2.6f && h <= 3.5f) {
                up = stem_up(x0, cy, sp);
                if (up) code = fmt::format("Symbol::flag({}, 1)", *up);
              }
              if (code.empty()) {
                const symbols::drawn::StaffFrame frame{st.top, st.bottom, st.left, sp};
                const Symbol o = symbols::drawn::classify_outlined(b, frame, score->producer(), pw, ph);
                if (o.is(SymbolKind::Rest) || o.is(SymbolKind::Flag)) code = symbol_code(o);
                if (o.is(SymbolKind::Flag)) up = o.flag_up();
              }
              if (code.empty()) continue;
              if (up) anchor = *up ? y0 : y1;
            } else {
              continue;
            }
            if (std::find(order.begin(), order.end(), into) == order.end()) order.push_back(into);
            float offset = (anchor - cy) / sp;
            if (std::fabs(offset) < 0.0005f) offset = 0;
            add_row(into, "abcm2ps", code, w, h, b, offset, piece);
          }
        }
        continue;
      }
      for (std::size_t i = 0; i < score->page_count(); ++i) {
        // Every glyph's outline fetched; a music font's staff space is a quarter of its text size.
        auto prims = score->page_made_by(i, score->producer(), true);
        const float pw = prims.page_size.first, ph = prims.page_size.second;
        for (std::size_t k = 0; k < prims.glyphs.size() && k < prims.glyph_blobs.size(); ++k) {
          const auto& g = prims.glyphs[k];
          const auto& blob = prims.glyph_blobs[k];
          if (!blob || from_files.count(g.font) || !(g.size > 0)) continue;
          const std::string code = symbol_code(symbols::classify_glyph(g));
          if (code.empty()) continue;
          const float sp = g.size * ph / 4;
          const float w = pw * (blob->right - blob->left) / sp, h = ph * (blob->bottom - blob->top) / sp;
          float offset = (ph * g.y - ph * (blob->top + blob->bottom) / 2) / sp;
          if (std::fabs(offset) < 0.0005f) offset = 0;
          add_row(table, g.font, code, w, h, *blob, offset, g.name.value_or(fmt::format("U+{:04X}", g.unicode)));
        }
      }
      continue;
    }
    if (!path.ends_with(".otf")) {
      table = path;
      if (std::find(order.begin(), order.end(), table) == order.end()) order.push_back(table);
      continue;
    }
    if (table.empty()) {
      std::fprintf(stderr, "%s: no table named before it\n", argv[a]);
      return 2;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    auto cff = pdf::fonts::Cff::parse(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (!cff) {
      std::fprintf(stderr, "%s: no CFF outlines\n", argv[a]);
      return 1;
    }
    const std::string font =
        font_name(path) == "Bravura" || font_name(path) == "Bravura-Text" ? "Bravura" : font_name(path);
    for (uint16_t gid = 1; gid < cff->glyph_count(); ++gid) {
      auto name = cff->sid_name(cff->charset(gid));
      auto outline = cff->glyph(gid);
      if (!name || !outline) continue;
      primitives::MusicGlyph g;
      g.font = font;
      g.name = std::string(*name);
      if (name->starts_with("uni"))
        if (auto c = symbols::glyph_name_char(*name)) g.unicode = *c;
      const Symbol s = symbols::classify_glyph(g);
      const std::string code = symbol_code(s);
      if (code.empty()) continue;
      auto blob = pdf::fonts::glyph_blob(*outline, [](pdf::P p) { return p; }, {0, 0, 1, 1});
      if (!blob) continue;
      const float w = (blob->right - blob->left) / kSpace, h = (blob->bottom - blob->top) / kSpace;
      // The origin's height over the box's middle, in staff spaces (y grows downwards in the blob).
      float offset = -((blob->top + blob->bottom) / 2) / kSpace;
      if (std::fabs(offset) < 0.0005f) offset = 0;  // no "-0.000"
      add_row(table, font, code, w, h, *blob, offset, std::string(*name));
    }
    from_files.insert(font);
  }
  std::string out = "// The outline template rows, written by scripts/fixtures/make-outline-templates; do not edit.\n";
  for (const auto& t : order)
    for (const auto& line : rows[t]) out += line;
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
