/*
 * Recognises jump words, jump glyphs and drawn repeat dots, removes jump marks that are really
 * lyrics, and reports the volta and repeats at one measure. Words are compared by a key of bare
 * lowercase letters, so spacing and punctuation do not matter unless tested separately. Positions
 * are matched with small tolerances.
 */
#include "score_reader/src/form/form.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "score_reader/src/form/form_words.hpp"

namespace score_reader::form {

std::string words::key_of(std::string_view text) {
  std::string key;
  // "D.C. al Fine" becomes "dcalfine". The unsigned char matters: std::isalpha is undefined for
  // negative values, which bytes of accented letters can be where char is signed.
  for (unsigned char c : text)
    if (std::isalpha(c) && c < 0x80) key.push_back(static_cast<char>(std::tolower(c)));
  return key;
}

using words::key_of;

namespace {

using notation::RepeatBar;
using notation::Until;
using notation::VoltaMark;

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::optional<Jump> jump_word(std::string_view phrase) {
  const std::string key = key_of(phrase);
  // The key has lost its punctuation, so the period is looked for in the phrase itself. The short
  // forms need it: "D.C." is a jump, "DC" is not.
  const bool stop = phrase.find('.') != std::string_view::npos;
  auto after = [&](std::string_view prefix, bool abbreviated, bool capo) -> std::optional<Jump> {
    if (abbreviated && !stop) return std::nullopt;
    // What follows the prefix must be nothing, "alfine" or "alcoda". "D.S. al Coda" leaves
    // "alcoda" and gives a DalSegno until Coda; other endings give no jump.
    const std::string_view rest = std::string_view(key).substr(prefix.size());
    std::optional<Until> until;
    if (rest.empty())
      until = Until::End;
    else if (rest == "alfine")
      until = Until::Fine;
    else if (rest == "alcoda")
      until = Until::Coda;
    if (!until) return std::nullopt;
    if (capo) return Jump{notation::DaCapo{*until}};
    return Jump{notation::DalSegno{*until}};
  };
  if (key.starts_with("dacapo")) return after("dacapo", false, true);
  if (key.starts_with("dc")) return after("dc", true, true);
  if (key.starts_with("dalsegno")) return after("dalsegno", false, false);
  if (key.starts_with("ds")) return after("ds", true, false);
  if (key == "tocoda") return Jump{notation::ToCoda{}};
  if (key == "fine") return Jump{notation::Fine{}};
  if (key == "coda") return Jump{notation::Coda{}};
  return std::nullopt;
}

std::optional<Jump> jump_glyph(const primitives::MusicGlyph& g) {
  const std::string name = lowered(g.name.value_or(""));
  // The D.S. sign's own glyph ("dalSegno") names a segno without being one.
  if (g.unicode == 0xE045 || name == "dalsegno") return Jump{notation::DalSegno{Until::End}};
  if (name.find("segno") != std::string::npos || g.unicode == 0xE047) return Jump{notation::Segno{}};
  if (name.find("coda") != std::string::npos || g.unicode == 0xE048) return Jump{notation::Coda{}};
  // These two codes are plain punctuation characters, so they count as signs only in a font whose
  // name starts with "tef".
  if (lowered(g.font).starts_with("tef")) {
    if (g.code == ';') return Jump{notation::Segno{}};
    if (g.code == ':') return Jump{notation::Coda{}};
  }
  return std::nullopt;
}

bool repeat_dots(const page::PageScene& scene, const primitives::Blob& b, std::size_t staff) {
  if (staff >= scene.staves.size() || !b.curved || b.subpaths != 2) return false;
  const layout::StaffPt& st = scene.staves[staff];
  const float W = scene.page_size.first, H = scene.page_size.second, sp = st.space;
  const float w = (b.right - b.left) * W, h = (b.bottom - b.top) * H;
  // Two dots of width w stacked in one shape have centres h - w apart, which must be about one
  // staff space. With a space of 5, a shape 2 wide and 7 high gives 5 and passes; the limits are 4
  // to 6, with a width up to 3.
  if (w > 0.6f * sp || h - w < 0.8f * sp || h - w > 1.2f * sp) return false;
  const float x = (b.left + b.right) / 2 * W, top = b.top * H + w / 2, bottom = b.bottom * H - w / 2;
  return x > st.left - sp && x < st.right + sp && top > st.top + 0.8f * sp && bottom < st.bottom - 0.8f * sp;
}

void drop_sung_words(std::vector<JumpMark>& jumps, const std::vector<notation::Syllable>& syllables) {
  auto sung = [&](const JumpMark& m) {
    const bool coda = std::holds_alternative<notation::Coda>(m.jump);
    const bool fine = std::holds_alternative<notation::Fine>(m.jump);
    if (!coda && !fine) return false;
    for (const notation::Syllable& s : syllables) {
      if (!(s.left < m.x1 && s.right > m.x0) || !s.note) continue;
      if (key_of(s.text) != (coda ? "coda" : "fine")) continue;
      // The count includes the matching syllable itself, so a line passes from three syllables on.
      // A lone "Fine" or a two-syllable line is too short to prove lyrics, and the mark stays.
      const auto line = std::count_if(syllables.begin(), syllables.end(), [&](const notation::Syllable& o) {
        return o.staff == s.staff && o.verse == s.verse && std::fabs(o.base - s.base) < 0.005f;
      });
      if (line > 2) return true;
    }
    return false;
  };
  jumps.erase(std::remove_if(jumps.begin(), jumps.end(), sung), jumps.end());
}

BarForm bar_form(const notation::PageNotation& page, std::size_t i) {
  BarForm out;
  if (i >= page.measures.size()) return out;
  const notation::Measure& m = page.measures[i];
  auto system_of = [&](std::uint64_t staff) -> std::optional<std::uint64_t> {
    if (staff < page.staves.size()) return page.staves[staff].system;
    return std::nullopt;
  };
  const auto own = system_of(m.staff);
  for (const VoltaMark& v : page.form.voltas) {
    // The bracket must cover the whole measure, within 0.01, in the same system. For a bracket
    // from 0.30 to 0.70 over measures 0.30 to 0.50 and 0.50 to 0.70, the first gets `begins` and
    // the second `ends`. The first bracket that covers the measure is used.
    if (system_of(v.staff) != own || !(v.x0 <= m.x0 + 0.01f) || !(v.x1 >= m.x1 - 0.01f)) continue;
    BarVolta bv;
    for (std::size_t k = 0; k < v.passes.size(); ++k) bv.label += fmt::format("{}{}", k ? ", " : "", v.passes[k]);
    bv.begins = std::fabs(v.x0 - m.x0) < 0.01f;
    bv.ends = std::fabs(v.x1 - m.x1) < 0.01f;
    bv.closed = v.closed;
    out.volta = std::move(bv);
    break;
  }
  for (const RepeatBar& r : page.form.repeats) {
    // Systems on a page can have barlines at the same x, so the system is checked before the
    // position.
    if (system_of(r.staff) != own) continue;
    // There is no break, since a measure can have a repeat at both edges. A barline that both ends
    // and starts a repeat sets repeat_end on the measure to its left and repeat_start on the one
    // to its right.
    if (r.start && std::fabs(r.x - m.x0) < 0.004f) out.repeat_start = true;
    if (r.end && std::fabs(r.x - m.x1) < 0.004f) out.repeat_end = true;
  }
  return out;
}

}  // namespace score_reader::form
