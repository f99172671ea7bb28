#include "score_reader/src/form/form.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

namespace score_reader::form {

namespace {

using notation::RepeatBar;
using notation::Until;
using notation::VoltaMark;

// ASCII letters lowercased, everything else removed.
std::string key_of(std::string_view text) {
  std::string key;
  for (unsigned char c : text)
    if (std::isalpha(c) && c < 0x80) key.push_back(static_cast<char>(std::tolower(c)));
  return key;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct Cluster {
  float x0, x1;
};
struct DotAt {
  float x, y;
};

bool has_dot_pair(const std::vector<DotAt>& dots, float lo, float hi, float sp) {
  for (const DotAt& d : dots) {
    if (!(d.x > lo && d.x < hi)) continue;
    for (const DotAt& e : dots)
      if (&e != &d && std::fabs(e.x - d.x) < 0.3f * sp && std::fabs(std::fabs(e.y - d.y) - sp) < 0.3f * sp) return true;
  }
  return false;
}

}  // namespace

std::optional<Jump> jump_word(std::string_view phrase) {
  const std::string key = key_of(phrase);
  const bool stop = phrase.find('.') != std::string_view::npos;
  auto after = [&](std::string_view prefix, bool abbreviated, bool capo) -> std::optional<Jump> {
    if (abbreviated && !stop) return std::nullopt;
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
  if (lowered(g.font).starts_with("tef")) {
    if (g.code == ';') return Jump{notation::Segno{}};
    if (g.code == ':') return Jump{notation::Coda{}};
  }
  return std::nullopt;
}

PageForm read_form(const page::PageScene& scene, const std::vector<layout::Plumb>& plumbs) {
  PageForm form;
  const float W = scene.page_size.first, H = scene.page_size.second;
  static const std::vector<primitives::MusicGlyph> no_glyphs;
  const auto& glyphs = scene.prims ? scene.prims->glyphs : no_glyphs;

  for (std::size_t i = 0; i < scene.staves.size(); ++i) {
    const layout::StaffPt& st = scene.staves[i];
    const float sp = st.space;
    std::vector<float> xs;
    for (const layout::Plumb& p : plumbs)
      if (p.x > st.left - 0.5f * sp && p.x < st.right + 1 && p.top <= st.top + 0.3f * sp &&
          p.bottom >= st.bottom - 0.3f * sp)
        xs.push_back(p.x);
    std::sort(xs.begin(), xs.end(), layout::total_less);
    std::vector<Cluster> clusters;
    for (float x : xs) {
      if (!clusters.empty() && x - clusters.back().x1 < 1.5f * sp)
        clusters.back().x1 = x;
      else
        clusters.push_back({x, x});
    }
    std::vector<DotAt> dots;
    for (const page::Mark& m : scene.marks) {
      if (m.staff != i || m.glyph >= glyphs.size()) continue;
      const primitives::MusicGlyph& g = glyphs[m.glyph];
      const bool dot =
          m.symbol.kind() == symbols::SymbolKind::Dot || g.unicode == 0xE044 || g.name.value_or("") == "repeatDot";
      if (!dot) continue;
      const DotAt d{(g.x + g.width / 2) * W, g.y * H};
      if (d.y > st.top + 0.8f * sp && d.y < st.bottom - 0.8f * sp) dots.push_back(d);
    }
    std::vector<RepeatBar> own;
    for (const Cluster& c : clusters) {
      const bool left = has_dot_pair(dots, c.x0 - 2 * sp, c.x0, sp);
      const bool right = has_dot_pair(dots, c.x1, c.x1 + 2 * sp, sp);
      if (left || right) own.push_back(RepeatBar{i, c.x1 / W, right, left});
    }
    for (const primitives::MusicGlyph& g : glyphs) {
      const float y = g.y * H, left = g.x * W, right = (g.x + g.width) * W;
      if (y < st.top - 0.5f * sp || y > st.bottom + 0.5f * sp || right < st.left || left > st.right + sp) continue;
      const std::string name = g.name.value_or("");
      bool start = false, end = false;
      float at = 0;
      if (g.unicode == 0xE040 || name == "repeatLeft") {
        start = true;
        at = left;
      } else if (g.unicode == 0xE041 || name == "repeatRight") {
        end = true;
        at = right;
      } else if (g.unicode == 0xE042 || name == "repeatRightLeft") {
        start = end = true;
        at = right;
      } else if (g.unicode == 0xE043 || name == "repeatDots") {
        if (clusters.empty()) continue;
        const Cluster* best = nullptr;
        float best_d = 0;
        for (const Cluster& c : clusters) {
          const float d = std::min(std::fabs(c.x0 - left), std::fabs(c.x1 - right));
          if (!best || d < best_d) {
            best = &c;
            best_d = d;
          }
        }
        // Dots right of the line start a repeat, dots left of it end one. (Both distances alone
        // cannot tell: a dots glyph is narrower than the 1.5 spaces allowed, so one beside the
        // line on either side would be near its last line.)
        const float centre = (left + right) / 2;
        if (std::fabs(best->x1 - left) < 1.5f * sp && centre > best->x1)
          start = true;
        else if (std::fabs(best->x0 - right) < 1.5f * sp && centre < best->x0)
          end = true;
        else
          continue;
        at = best->x1;
      } else {
        continue;
      }
      for (const Cluster& c : clusters)
        if (c.x0 - 1.5f * sp < at && at < c.x1 + 1.5f * sp) {
          at = c.x1;
          break;
        }
      auto existing =
          std::find_if(own.begin(), own.end(), [&](const RepeatBar& r) { return std::fabs(r.x * W - at) < 1.5f * sp; });
      if (existing != own.end()) {
        existing->start = existing->start || start;
        existing->end = existing->end || end;
      } else {
        own.push_back(RepeatBar{i, at / W, start, end});
      }
    }
    form.repeats.insert(form.repeats.end(), own.begin(), own.end());
  }

  for (const page::Volta& v : scene.voltas)
    form.voltas.push_back(VoltaMark{v.staff, v.x0 / W, v.x1 / W, v.passes, v.closed});

  // Words: the text tokens joined into phrases along their lines.
  std::vector<const page::Token*> tokens;
  for (const page::Token& t : scene.tokens)
    if (!t.glyph) tokens.push_back(&t);
  std::stable_sort(tokens.begin(), tokens.end(), [](const page::Token* a, const page::Token* b) {
    if (layout::total_less(a->baseline, b->baseline)) return true;
    if (layout::total_less(b->baseline, a->baseline)) return false;
    return layout::total_less(a->x0, b->x0);
  });
  struct Phrase {
    float left, right, top, baseline;
    std::string text;
  };
  std::vector<Phrase> phrases;
  for (const page::Token* t : tokens) {
    if (!phrases.empty()) {
      Phrase& p = phrases.back();
      if (std::fabs(p.baseline - t->baseline) < 0.3f * t->size && t->x0 - p.right < t->size && t->x0 > p.left) {
        p.right = std::max(p.right, t->x1);
        p.text += ' ';
        p.text += t->text;
        continue;
      }
    }
    phrases.push_back({t->x0, t->x1, t->top, t->baseline, t->text});
  }
  for (const Phrase& p : phrases) {
    const auto jump = jump_word(p.text);
    if (!jump) continue;
    const auto staff = scene.staff_near((p.left + p.right) / 2, (p.top + p.baseline) / 2, 8, 2, 2);
    if (!staff) continue;
    form.jumps.push_back(JumpMark{*staff, p.left / W, p.right / W, *jump});
  }
  for (const primitives::MusicGlyph& g : glyphs) {
    const auto jump = jump_glyph(g);
    if (!jump) continue;
    const float left = g.x * W, right = (g.x + g.width) * W;
    const auto staff = scene.staff_near((left + right) / 2, g.y * H, 8, 2, 2);
    if (!staff) continue;
    form.jumps.push_back(JumpMark{*staff, left / W, right / W, *jump});
  }

  std::stable_sort(form.repeats.begin(), form.repeats.end(), [](const RepeatBar& a, const RepeatBar& b) {
    if (a.staff != b.staff) return a.staff < b.staff;
    return layout::total_less(a.x, b.x);
  });
  return form;
}

void drop_sung_words(std::vector<JumpMark>& jumps, const std::vector<notation::Syllable>& syllables) {
  auto sung = [&](const JumpMark& m) {
    const bool coda = std::holds_alternative<notation::Coda>(m.jump);
    const bool fine = std::holds_alternative<notation::Fine>(m.jump);
    if (!coda && !fine) return false;
    for (const notation::Syllable& s : syllables) {
      if (!(s.left < m.x1 && s.right > m.x0) || !s.note) continue;
      if (key_of(s.text) != (coda ? "coda" : "fine")) continue;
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
    if (system_of(r.staff) != own) continue;
    if (r.start && std::fabs(r.x - m.x0) < 0.004f) out.repeat_start = true;
    if (r.end && std::fabs(r.x - m.x1) < 0.004f) out.repeat_end = true;
  }
  return out;
}

}  // namespace score_reader::form
