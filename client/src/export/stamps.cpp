/*
 * Writes a page's stamps and fretboard diagrams from the sidecar's records. The writers share one
 * pattern: keep the records of this page, divide the stored size by the ink scale, turn the
 * position into an anchor in PDF space, and draw labels or paths around it. Signs that need an
 * embedded face are tried there first and set as plain Helvetica text when that reports failure.
 * The last function fixes the order of the kinds, later ones lying over earlier ones.
 */
#include "client/src/export/stamps.hpp"

#include <cmath>
#include <numbers>

#include "client/src/export/guides.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/model/stamps.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"

namespace client::export_ {

namespace {

// On a page of 600 by 800, the position (0.5, 0.25) becomes (300, 600).
Xy anchor(const InkPage& page, const std::array<float, 2>& pos) {
  return {page.width * pos[0], page.height * (1 - pos[1])};
}

// Works for any map whose values carry a page_index, and draws in the map's own order, which
// decides what overlaps what within a kind.
template <class Map, class Draw>
void each_on_page(const Map& map, const InkPage& page, Draw&& draw) {
  for (const auto& [id, r] : map)
    if (r.page_index == page.page_index) draw(r);
}

std::string_view zorv_text(model::ZorvFinger f) {
  switch (f) {
    case model::ZorvFinger::P: return "p";
    case model::ZorvFinger::I: return "i";
    case model::ZorvFinger::M: return "m";
    case model::ZorvFinger::A: return "a";
    case model::ZorvFinger::X: return "X";
  }
  // A value that no case names is shown as "X".
  return "X";
}

std::string_view lh_text(model::LhFinger f) {
  switch (f) {
    case model::LhFinger::F1: return "1";
    case model::LhFinger::F2: return "2";
    case model::LhFinger::F3: return "3";
    case model::LhFinger::F4: return "4";
    case model::LhFinger::F0: return "0";
    case model::LhFinger::X: return "X";
  }
  return "X";
}

}  // namespace

std::string ascii_signs(std::string_view text) {
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) return std::string(text);
  std::string out;
  // Both signs take three bytes in UTF-8, hence the steps of 3. Other bytes are copied one by one,
  // so "B♭" becomes "Bb" while any other non-ASCII character passes through unchanged.
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, 3) == "\u266F") {
      out += '#';
      i += 3;
    } else if (text.substr(i, 3) == "\u266D") {
      out += 'b';
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

void zorv_stamps(PageContent& out, const InkPage& page) {
  each_on_page(page.sidecar.zorv_stamps, page, [&](const model::ZorvStampData& r) {
    out.helvetica_label(zorv_text(r.finger), r.size / page.ink_scale, anchor(page, r.pos), r.color, Centring::Width);
  });
}

void lh_stamps(PageContent& out, const InkPage& page) {
  each_on_page(page.sidecar.lh_stamps, page, [&](const model::LhStampData& r) {
    out.helvetica_label(lh_text(r.finger), r.size / page.ink_scale, anchor(page, r.pos), r.color, Centring::Width);
  });
}

void string_stamps(PageContent& out, const InkPage& page) {
  each_on_page(page.sidecar.string_stamps, page, [&](const model::StringStampData& r) {
    const float s = r.size / page.ink_scale;
    const Xy a = anchor(page, r.pos);
    const bool x = r.number == model::StringNumber::X;
    // The X has no ring around it and is set larger than the digits.
    if (!x) {
      out.begin(r.color, Paint::Stroke, 0.08f * s);
      // The ring is drawn as 32 straight chords through 33 points, the last meeting the first. At
      // s = 10 its radius is 7.
      for (int i = 0; i <= 32; ++i) {
        const float t = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / 32;
        const Xy p{a.first + 0.7f * s * std::cos(t), a.second + 0.7f * s * std::sin(t)};
        if (i == 0)
          out.move(p);
        else
          out.line(p);
      }
      out.paint(Paint::Stroke);
      out.end();
    }
    // The enumerator with value 0 prints as "1", so the string numbers must stay consecutive and
    // start there. The closing zero ends the text when it is read as a string.
    const char digit[2] = {static_cast<char>('1' + static_cast<int>(r.number)), 0};
    out.helvetica_label(x ? "X" : digit, (x ? 1.2f : 0.95f) * s, a, r.color, Centring::Width);
  });
}

void accidental_stamps(PageContent& out, const InkPage& page) {
  each_on_page(page.sidecar.accidental_stamps, page, [&](const model::AccidentalStampData& r) {
    const float s = r.size / page.ink_scale;
    const Xy a = anchor(page, r.pos);
    // Both tables are indexed by the accidental's value, so their order must stay sharp, flat,
    // natural in step with the enumeration.
    static constexpr std::string_view kSigns[] = {"\u266F", "\u266D", "\u266E"};
    static constexpr std::string_view kPlain[] = {"#", "b", "n"};
    const auto k = static_cast<std::size_t>(r.accidental);
    if (!face_label(out, page, Face::Music, kSigns[k], s, a, r.color, Centring::Width))
      out.helvetica_label(kPlain[k], s, a, r.color, Centring::Width);
  });
}

void notation_stamps(PageContent& out, const InkPage& page) {
  namespace ns = shared::notation_stamp;
  each_on_page(page.sidecar.notation_stamps, page, [&](const ns::NotationStampData& r) {
    // A stored size of 12 with a symbol scale of 1.5 and an ink scale of 2 is drawn at 9.
    const float size = r.size * ns::scale(r.symbol) / page.ink_scale;
    const Xy a = anchor(page, r.pos);
    // A face that loaded but lacks the symbol's glyph (Noto Music has no tenuto, staccato or
    // harmonic sign) gets the symbol's plain text in Helvetica, as a missing face does, rather
    // than losing the stamp from the printed page.
    switch (ns::font(r.symbol)) {
      // The two sets of names do not line up: SymbolFont::Plain is set in Face::Music, while
      // SymbolFont::Music is set in Face::Bravura.
      case ns::SymbolFont::Plain:
        if (!face_label(out, page, Face::Music, ns::glyph(r.symbol), size, a, r.color, Centring::Box))
          out.helvetica_label(ns::ascii_text(r.symbol), size, a, r.color, Centring::Box);
        break;
      case ns::SymbolFont::Music:
        if (!face_label(out, page, Face::Bravura, ns::glyph(r.symbol), size, a, r.color, Centring::Box))
          out.helvetica_label(ns::ascii_text(r.symbol), size, a, r.color, Centring::Box);
        break;
      case ns::SymbolFont::Italic: out.italic_label(ns::glyph(r.symbol), size, a, r.color, Centring::Box); break;
    }
  });
}

void piano_stamps(PageContent& out, const InkPage& page) {
  namespace ps = shared::piano_stamp;
  each_on_page(page.sidecar.piano_stamps, page, [&](const ps::PianoStampData& r) {
    const float s = r.size / page.ink_scale;
    const Xy a = anchor(page, r.pos);
    Face face = Face::Text;
    const float size = ps::glyph_scale(r.symbol) * s;
    // Used only when the embedded face fails; the face itself is always asked for r.label(). The
    // cases below replace it where a symbol has its own plain spelling.
    std::string plain = r.label();
    switch (r.symbol) {
      case ps::PianoSymbol::PedalDown:
      case ps::PianoSymbol::PedalUp:
        face = Face::Music;
        plain = r.symbol == ps::PianoSymbol::PedalDown ? "Ped." : "*";
        break;
      case ps::PianoSymbol::UnaCorda:
      case ps::PianoSymbol::TreCorde:
      case ps::PianoSymbol::Sostenuto:
        plain = r.symbol == ps::PianoSymbol::UnaCorda ? "U.C." : r.symbol == ps::PianoSymbol::TreCorde ? "T.C." : "Sost.";
        break;
      default: break;
    }
    if (!face_label(out, page, face, r.label(), size, a, r.color, Centring::Width))
      out.helvetica_label(plain, size, a, r.color, Centring::Width);
  });
}

void fretboard_diagrams(PageContent& out, const InkPage& page) {
  namespace fb = shared::fretboard;
  each_on_page(page.sidecar.fretboard_diagrams, page, [&](const model::FretboardDiagramData& r) {
    const float s = r.size / page.ink_scale;
    const Xy a = anchor(page, r.pos);
    // The clamped count is the number of rows drawn, and the barre and dots are checked against
    // it, so marks below the last row are left out.
    const uint8_t f = fb::clamp_frets(r.num_frets);
    const auto [dx, dy] = fb::grid_origin(r.starting_fret, r.tuning, s);
    // The top left corner of the grid, from which strings, frets and marks are measured. The
    // offset counts downwards, so dy is subtracted.
    const Xy g0{a.first + dx, a.second - dy};
    // The height of one fret row: with s = 100 a row is 28 high and five rows take 140.
    const float g = 0.28f * s;
    auto sx = [&](int k) { return g0.first + fb::string_x(static_cast<uint8_t>(k), s); };
    const Rgba color = r.color;

    out.begin(color, Paint::Stroke, 0.02f * s);
    for (int k = 1; k <= 6; ++k) {
      out.move({sx(k), g0.second});
      out.line({sx(k), g0.second - f * g});
    }
    for (int n = r.starting_fret < 2 ? 1 : 0; n <= f; ++n) {
      out.move({g0.first, g0.second - n * g});
      out.line({g0.first + s, g0.second - n * g});
    }
    out.paint(Paint::Stroke);
    out.end();
    if (r.starting_fret <= 1) {
      out.begin(color, Paint::Stroke, 0.07f * s);
      out.move(g0);
      out.line({g0.first + s, g0.second});
      out.paint(Paint::Stroke);
      out.end();
    }
    if (r.barre && (*r.barre)[0] < f) {
      const auto [fret, s1, s2] = *r.barre;
      // Rows count from 0 and the half puts the bar in the middle of its row: with g = 28, row 0
      // lies 14 below the top line.
      const float y = g0.second - g * (static_cast<float>(fret) + 0.5f);
      out.begin(color, Paint::Stroke, 0.136f * s);
      out.move({sx(std::max(s1, s2)), y});
      out.line({sx(std::min(s1, s2)), y});
      out.paint(Paint::Stroke);
      out.end();
    }
    for (const auto& d : r.dots) {
      if (d[1] >= f) continue;
      out.begin(color, Paint::Fill);
      out.disc_path(sx(d[0]), g0.second - g * (static_cast<float>(d[1]) + 0.5f), 0.068f * s);
      out.paint(Paint::Fill);
      out.end();
    }
    // The finger numbers take the diagram's opacity. They are drawn in a second pass, after all
    // the dots, so that no dot covers a number.
    const Rgba white{255, 255, 255, color[3]};
    static constexpr std::string_view kFinger[] = {"", "1", "2", "3", "4", "T"};
    for (const auto& d : r.dots) {
      // The range check keeps the index inside the table, where 5 stands for "T". A dot with
      // another finger value stays without a number.
      if (d[1] >= f || d[2] < 1 || d[2] > 5) continue;
      out.helvetica_label(kFinger[d[2]], 0.105f * s, {sx(d[0]), g0.second - g * (static_cast<float>(d[1]) + 0.5f)},
                          white, Centring::Width);
    }
    for (int k = 1; k <= 6; ++k) {
      // Strings count from 1 but this array from 0. Values other than 1 and 2 leave the string
      // unmarked.
      const uint8_t m = r.open_mute[static_cast<std::size_t>(k - 1)];
      if (m == 1 || m == 2)
        out.helvetica_label(m == 1 ? "O" : "X", 0.13f * s, {sx(k), g0.second + 0.095f * s}, color, Centring::Width);
    }
    // Sharp and flat signs are respelled first because Helvetica's encoding lacks them. The offset
    // of 0.14 s is half a row, which sets the label beside the middle of the first row.
    if (auto label = fb::position_label(r.starting_fret))
      out.helvetica_label(ascii_signs(*label), 0.15f * s, {g0.first - 0.17f * s, g0.second - 0.14f * s}, color,
                          Centring::Width);
    // Adding dy back undoes the grid's shift, so the badge's height depends on the anchor alone:
    // 0.085 s below it.
    if (auto badge = fb::tuning_badge(r.tuning))
      out.helvetica_label(ascii_signs(*badge), 0.105f * s, {g0.first + 0.5f * s, g0.second + dy - 0.085f * s}, color,
                          Centring::Width);
  });
}

void write_stamps(PageContent& out, const InkPage& page) {
  zorv_stamps(out, page);
  lh_stamps(out, page);
  string_stamps(out, page);
  fretboard_diagrams(out, page);
  accidental_stamps(out, page);
  notation_stamps(out, page);
  violin_stamps(out, page);
  piano_stamps(out, page);
}

}  // namespace client::export_
