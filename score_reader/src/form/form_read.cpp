// The form read from a page's scene: repeat bar lines, volta brackets and the jump marks
// (form.hpp).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "score_reader/src/form/form.hpp"
#include "score_reader/src/form/form_words.hpp"

namespace score_reader::form {

using words::key_of;

namespace {

using notation::RepeatBar;
using notation::Until;
using notation::VoltaMark;

// A run of vertical lines close enough to be one bar line, from its first line x0 to its last line
// x1. A single line gives x0 == x1.
struct Cluster {
  float x0, x1;
};
// The centre of one dot, in the same page units as the staff edges.
struct DotAt {
  float x, y;
};

// True when two dots stand one above the other about one staff space apart, at least one of them
// strictly between lo and hi. With sp = 10 their x may differ by less than 3 and their vertical
// distance must lie between 7 and 13, so a lone dot or dots on a slant do not count.
bool has_dot_pair(const std::vector<DotAt>& dots, float lo, float hi, float sp) {
  for (const DotAt& d : dots) {
    if (!(d.x > lo && d.x < hi)) continue;
    for (const DotAt& e : dots)
      if (&e != &d && std::fabs(e.x - d.x) < 0.3f * sp && std::fabs(std::fabs(e.y - d.y) - sp) < 0.3f * sp) return true;
  }
  return false;
}

}  // namespace

PageForm read_form(const page::PageScene& scene, const std::vector<layout::Plumb>& plumbs) {
  PageForm form;
  const float W = scene.page_size.first, H = scene.page_size.second;
  // A static empty list lets glyphs stay a plain reference when the scene has no prims; a
  // temporary would not live long enough.
  static const std::vector<primitives::MusicGlyph> no_glyphs;
  const auto& glyphs = scene.prims ? scene.prims->glyphs : no_glyphs;

  for (std::size_t i = 0; i < scene.staves.size(); ++i) {
    const layout::StaffPt& st = scene.staves[i];
    const float sp = st.space;
    std::vector<float> xs;
    // Only lines that span the whole staff can be bar lines: each end may fall short of the
    // staff's edge by 0.3 of a space, which drops shorter strokes.
    for (const layout::Plumb& p : plumbs)
      if (p.x > st.left - 0.5f * sp && p.x < st.right + 1 && p.top <= st.top + 0.3f * sp &&
          p.bottom >= st.bottom - 0.3f * sp)
        xs.push_back(p.x);
    // The grouping below compares each line with the last cluster only, so the positions must be
    // in order.
    std::sort(xs.begin(), xs.end(), layout::total_less);
    std::vector<Cluster> clusters;
    // The gap is measured from the last line added, so a cluster can grow wider than 1.5 spaces.
    // With sp = 10, lines at 100, 104, 112 and 130 give the clusters 100-112 and 130-130.
    for (float x : xs) {
      if (!clusters.empty() && x - clusters.back().x1 < 1.5f * sp)
        clusters.back().x1 = x;
      else
        clusters.push_back({x, x});
    }
    std::vector<DotAt> dots;
    for (const page::Mark& m : scene.marks) {
      // A mark keeps an index into the glyph list; one past its end (as when prims is absent and
      // the list is empty) is skipped.
      if (m.staff != i || m.glyph >= glyphs.size()) continue;
      const primitives::MusicGlyph& g = glyphs[m.glyph];
      const bool dot =
          m.symbol.kind() == symbols::SymbolKind::Dot || g.unicode == 0xE044 || g.name.value_or("") == "repeatDot";
      if (!dot) continue;
      // Glyph positions are fractions of the page and are scaled to the units of the staves here.
      const DotAt d{(g.x + g.width / 2) * W, g.y * H};
      // The dots of a repeat sit near the middle of the staff. For a staff from 0 to 40 with sp =
      // 10 only dots between 8 and 32 are kept, so one in an outer space at y = 5 cannot form a
      // pair.
      if (d.y > st.top + 0.8f * sp && d.y < st.bottom - 0.8f * sp) dots.push_back(d);
    }
    if (scene.prims)
      for (const primitives::Blob& b : scene.prims->blobs)
        if (repeat_dots(scene, b, i)) {
          // One blob stands for both dots. Its width is taken as a dot's diameter, and the centres
          // lie half of that inside its top and bottom: a blob 4 wide from 113 to 127 gives dots
          // at 115 and 125.
          const float w = (b.right - b.left) * W, x = (b.left + b.right) / 2 * W;
          dots.push_back({x, b.top * H + w / 2});
          dots.push_back({x, b.bottom * H - w / 2});
        }
    std::vector<RepeatBar> own;
    for (const Cluster& c : clusters) {
      // Dots before the first line close a repeat and dots after the last line open one, each
      // searched for within two spaces; a bar with both gets both flags.
      const bool left = has_dot_pair(dots, c.x0 - 2 * sp, c.x0, sp);
      const bool right = has_dot_pair(dots, c.x1, c.x1 + 2 * sp, sp);
      if (left || right) own.push_back(RepeatBar{i, c.x1 / W, right, left});
    }
    // Repeat signs can also be single glyphs of the music font. They are matched by code point or
    // name and merged into the bars found from lines and dots.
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
        // A dots glyph alone does not say which way it faces, so it needs a line to be compared
        // with.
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
        // With a line at 100 and sp = 10, a glyph from 104 to 108 has its centre at 106 and starts
        // a repeat; one from 92 to 96 has its centre at 94 and ends one.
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
      // Moves the sign to the last line of the cluster it stands at, the same x that the dot
      // search stored, so that the lookup below finds that entry.
      for (const Cluster& c : clusters)
        if (c.x0 - 1.5f * sp < at && at < c.x1 + 1.5f * sp) {
          at = c.x1;
          break;
        }
      // A sign within 1.5 spaces of a known bar adds its flags to it instead of listing the bar
      // twice; a start and an end found separately become one bar with both.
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

  // Words: the text tokens joined into phrases along their lines, left to right. A jump glyph
  // standing on a phrase's line beside its words is part of the words ("D.S. <segno> al <coda>"):
  // it reads as its word there, and as a sign of its own only when the words name no jump.
  struct Piece {
    // One text token or one jump glyph, in page units.
    float left, right, top, baseline, size;
    std::string text;
    std::optional<Jump> glyph;  // set for a jump glyph
  };
  // Tokens that carry a glyph are left out; the jump signs come from the glyph list instead.
  std::vector<Piece> pieces;
  for (const page::Token& t : scene.tokens)
    if (!t.glyph) pieces.push_back({t.x0, t.x1, t.top, t.baseline, t.size, t.text, std::nullopt});
  for (const primitives::MusicGlyph& g : glyphs)
    if (const auto jump = jump_glyph(g)) {
      const float size = g.size * H;
      pieces.push_back({g.x * W, (g.x + g.width) * W, g.y * H - size, g.y * H, size, "", jump});
    }
  // Joining looks only for phrases that began further left, so pieces must arrive from left to
  // right.
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return layout::total_less(a.left, b.left); });
  struct Phrase {
    float left, right, top, baseline, size;
    std::string text;
    std::vector<Piece> glyphs;
    // False for a glyph standing alone and for a line already joined to the one above it.
    bool words = false;
  };
  // The word a glyph adds to a phrase. A coda sign after "al Coda" adds nothing, so the text does
  // not become "al Coda Coda"; a segno adds nothing either.
  auto word_of = [](const Jump& j, const std::string& before) -> std::string {
    if (std::holds_alternative<notation::DalSegno>(j)) return "D.S.";
    if (std::holds_alternative<notation::Coda>(j) && !key_of(before).ends_with("coda")) return "Coda";
    return "";
  };
  std::vector<Phrase> phrases;
  for (const Piece& t : pieces) {
    Phrase* joined = nullptr;
    // The newest phrases are tried first, and the first one that fits takes the piece.
    for (auto it = phrases.rbegin(); it != phrases.rend() && !joined; ++it) {
      if (!it->words && t.glyph) continue;  // glyphs join words, not each other
      // A segno belongs among words only in a D.S. ("D.S. <segno> al Fine").
      if (t.glyph && std::holds_alternative<notation::Segno>(*t.glyph) &&
          !(key_of(it->text).starts_with("ds") || key_of(it->text).starts_with("dalsegno")))
        continue;
      // A lone glyph's size is no measure for text, so the word's own size is used then.
      const float size = it->words ? it->size : t.size;
      // A glyph may sit further off the text's baseline than another word may. At size 12 words
      // join within 3.6 units and glyphs within 6, and the gap between them must be less than 12.
      const float band = (t.glyph || !it->words ? 0.5f : 0.3f) * size;
      if (std::fabs(it->baseline - t.baseline) < band && t.left - it->right < size && t.left > it->left) joined = &*it;
    }
    if (!joined) {
      Phrase p{t.left, t.right, t.top, t.baseline, t.size, t.text, {}, !t.glyph};
      if (t.glyph) p.glyphs.push_back(t);
      phrases.push_back(std::move(p));
      continue;
    }
    // Baseline and size stay those of the first word, so later pieces are measured against it and
    // the line cannot drift.
    joined->right = std::max(joined->right, t.right);
    joined->top = std::min(joined->top, t.top);
    if (t.glyph) {
      joined->glyphs.push_back(t);
      if (const std::string w = word_of(*t.glyph, joined->text); !w.empty()) joined->text += " " + w;
      continue;
    }
    if (!joined->words) {  // a word after a lone glyph: the glyph leads the words
      joined->words = true;
      // From here on the phrase is measured by its first word, not by the glyph.
      joined->baseline = t.baseline;
      joined->size = t.size;
      joined->text = word_of(*joined->glyphs.front().glyph, "");
    }
    joined->text += ' ';
    joined->text += t.text;
  }
  // A jump written on two lines ("D.C." over "al Fine"): the line under it, starting with "al"
  // and overlapping it, finishes it.
  for (std::size_t k = 0; k < phrases.size(); ++k) {
    Phrase& p = phrases[k];
    // Only a phrase that already reads as D.C. or D.S. by itself can take a second line.
    const auto first = p.words ? jump_word(p.text) : std::nullopt;
    if (!first ||
        !(std::holds_alternative<notation::DaCapo>(*first) || std::holds_alternative<notation::DalSegno>(*first)))
      continue;
    for (std::size_t q = 0; q < phrases.size(); ++q) {
      Phrase& n = phrases[q];
      if (q == k || !n.words || !key_of(n.text).starts_with("al")) continue;
      const float below = n.baseline - p.baseline;
      // The second line must lie 0.5 to 1.8 text sizes lower, which is 6 to 21.6 units at size 12,
      // and share some width with the first.
      if (!(below > 0.5f * p.size && below < 1.8f * p.size) || n.left > p.right || n.right < p.left) continue;
      // Joined only if the whole still reads as a jump; otherwise both lines stay as they are.
      if (!jump_word(p.text + " " + n.text)) continue;
      p.text += " " + n.text;
      p.left = std::min(p.left, n.left);
      p.right = std::max(p.right, n.right);
      p.glyphs.insert(p.glyphs.end(), n.glyphs.begin(), n.glyphs.end());
      // Without words and glyphs this phrase gives no mark below and cannot be joined a second
      // time.
      n.words = false;  // used up
      n.glyphs.clear();
      break;
    }
  }
  for (const Phrase& p : phrases) {
    // A phrase that names a jump gives one mark, and its glyphs are not reported again. If no
    // staff is near, nothing is added.
    if (const auto jump = p.words ? jump_word(p.text) : std::nullopt) {
      if (const auto staff = scene.staff_near((p.left + p.right) / 2, (p.top + p.baseline) / 2, 8, 2, 2))
        form.jumps.push_back(JumpMark{*staff, p.left / W, p.right / W, *jump});
      continue;
    }
    // The words name no jump, so each glyph in the phrase counts as a sign of its own.
    for (const Piece& g : p.glyphs)
      if (const auto staff = scene.staff_near((g.left + g.right) / 2, g.baseline, 8, 2, 2))
        form.jumps.push_back(JumpMark{*staff, g.left / W, g.right / W, *g.glyph});
  }
  // Glyph signs were appended after the bars found from lines, so a staff's entries may be out of
  // order until now.
  std::stable_sort(form.repeats.begin(), form.repeats.end(), [](const RepeatBar& a, const RepeatBar& b) {
    if (a.staff != b.staff) return a.staff < b.staff;
    return layout::total_less(a.x, b.x);
  });
  return form;
}

}  // namespace score_reader::form
