/*
 * Changes the kept overrides in memory and derives from a page what the repair tools draw and
 * pick. The views that take PDF bytes load them afresh on each call, install the overrides they
 * are given and read the page, so a view taken before a change must be taken again. The handles
 * between staves come instead from notation already read. The pointer functions search these
 * results and share one reach. Fonts are stored and grouped by their name without the leading tag.
 */
#include "shared/src/glyph_overrides/repair_views.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <span>
#include <set>
#include <variant>

#include <fmt/format.h>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/symbols/classify.hpp"

namespace shared::glyph_overrides {

namespace pdf = score_reader::pdf;
namespace prim = score_reader::primitives;

namespace {

// How far outside a glyph's or font's box, or above or below a handle, the pointer may be and
// still pick it, in page fractions: 1.2 % of the page.
constexpr float kReach = 0.012f;

// Subsets of one font carry different tags, so "ABCDEF+Name" and "GHIJKL+Name" both become "Name"
// and share one mark or naming.
std::string bare(std::string_view font) { return std::string(pdf::without_leading_tag(font)); }

// Distance of a point from a box: 0 inside or on it.
float distance(const Box& b, float x, float y) {
  // Each max is the gap along one axis, 0 when the point lies between the two edges. For a box
  // from 0.2 to 0.4 across and 0.1 to 0.2 down, the point (0.43, 0.24) has gaps 0.03 and 0.04, so
  // it is 0.05 away.
  return std::hypot(std::max({b[0] - x, x - b[2], 0.0f}), std::max({b[1] - y, y - b[3], 0.0f}));
}

// Total order of floats, as the sorts of the views use it.
bool before(float a, float b) {
  // Reads the float's bits as an integer that sorts like the number. Among negatives a larger
  // magnitude must come earlier, which the complement gives; -0 becomes -1 and so precedes 0. NaN
  // gets a fixed place too, where a plain < would break the ordering the sorts require.
  auto key = [](float f) {
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? ~(i & 0x7fffffff) : i;
  };
  return key(a) < key(b);
}

// The loaded score with its glyph namings and font marks installed; none when it does not load.
std::optional<pdf::ScorePdf> loaded(const std::vector<std::uint8_t>& bytes, const pdf::GlyphOverrides& overrides) {
  auto r = pdf::ScorePdf::load(std::span<const std::uint8_t>(bytes));
  if (!r) return std::nullopt;
  r->set_overrides(overrides);
  return std::move(*r);
}

// Looks only at the page's music glyphs, so a font that draws nothing but strings is absent. The
// answer depends on the overrides installed when the page was read.
std::set<std::string> music_fonts(const prim::PagePrimitives& page) {
  std::set<std::string> out;
  for (const auto& g : page.glyphs) out.insert(bare(g.font));
  return out;
}

}  // namespace

// ---- Changes ----

void KeptOverrides::name_glyph(std::string_view font, std::uint64_t print, pdf::Target target,
                               std::optional<std::string> score) {
  // Replaces rather than duplicates: an entry with the same font, print and score is erased before
  // the new one is appended. The score is part of the match, so naming a glyph for one score
  // leaves the naming that holds everywhere in place.
  KeptOverrides& kept = *this;
  const std::string name = bare(font);
  std::erase_if(kept.glyphs,
                [&](const KeptGlyph& g) { return g.font == name && g.print == print && g.score == score; });
  // The score is moved only here, after the comparison above has finished with it.
  kept.glyphs.push_back(KeptGlyph{name, print, target, std::move(score)});
}

// Appends without merging, so the list keeps the order in which the edits were made; undo_system
// depends on that order.
void KeptOverrides::edit_systems(const std::string& score, std::uint64_t page, prim::SystemEdit edit) {
  systems[score].push_back(KeptSystem{page, edit});
}

bool KeptOverrides::undo_system(const std::string& score, std::uint64_t page) {
  KeptOverrides& kept = *this;
  auto it = kept.systems.find(score);
  if (it == kept.systems.end()) return false;
  auto& list = it->second;
  // Searches from the back, so the page's latest edit goes first and edits of other pages are
  // passed over.
  for (auto e = list.rbegin(); e != list.rend(); ++e) {
    if (e->page != page) continue;
    // A reverse iterator's base lies one past its element, so the base of the next one is the
    // element itself. With edits on pages 1, 2, 1 and page 1 to undo, e is at index 2, and
    // std::next(e).base() is index 2 as well.
    list.erase(std::next(e).base());
    // Dropping the emptied list keeps to_json from writing the score with an empty array. The key
    // stays while unread edits exist under the same score.
    if (list.empty() && !kept.unread_systems.contains(score)) kept.systems.erase(it);
    return true;
  }
  return false;
}

void KeptOverrides::mark_font(std::string_view font, FontKind kind) {
  // Unmarking first leaves one mark for the font, whichever kind it had before.
  unmark_font(font);
  fonts.push_back(KeptFont{bare(font), kind});
}

// Puts the font back to Auto; a font without a mark is left as it is.
void KeptOverrides::unmark_font(std::string_view font) {
  const std::string name = bare(font);
  std::erase_if(fonts, [&](const KeptFont& f) { return f.font == name; });
}

std::vector<KeptGlyph> symbols_for(const KeptOverrides& kept, std::string_view score) {
  // Two passes keep each group in its kept order: an everywhere naming, one of this score and
  // another everywhere naming come out as first, third, second. Namings of other scores are left
  // out.
  std::vector<KeptGlyph> out;
  for (const auto& g : kept.glyphs)
    if (!g.score) out.push_back(g);
  for (const auto& g : kept.glyphs)
    if (g.score && *g.score == score) out.push_back(g);
  return out;
}

// ---- Views ----

prim::SystemEdit SystemHandle::edit() const {
  // A join needs only the upper staff's system; `after` then holds the lower staff's system and
  // does not enter the edit.
  if (join) return prim::MergeSystem{system};
  return prim::SplitSystem{system, after};
}

std::vector<UnknownGlyph> unknown_glyphs(const std::vector<std::uint8_t>& bytes, std::size_t page,
                                         const KeptOverrides& kept) {
  std::vector<UnknownGlyph> out;
  auto score = loaded(bytes, glyph_overrides_for(kept, score_key(bytes)));
  if (!score || page >= score->page_count()) return out;
  const prim::PagePrimitives p = score->page(page);
  for (std::size_t i = 0; i < p.glyphs.size(); ++i) {
    const prim::MusicGlyph& g = p.glyphs[i];
    // Prints and blobs are matched to glyphs by index, and either list may be shorter or have
    // gaps. A glyph without a print is skipped because a naming is keyed by font and print.
    if (i >= p.glyph_prints.size() || !p.glyph_prints[i]) continue;
    if (!score_reader::symbols::classify_glyph(g).is(score_reader::symbols::SymbolKind::Unknown)) continue;
    // The estimate used when the glyph has no blob: one size high above g.y and at least half a
    // size wide, so a glyph of little or no width can still be pointed at. Size 0.02 and width
    // 0.004 give a box 0.01 wide.
    Box box{g.x, g.y - g.size, g.x + std::max(g.width, g.size * 0.5f), g.y};
    if (i < p.glyph_blobs.size() && p.glyph_blobs[i]) {
      const prim::Blob& b = *p.glyph_blobs[i];
      box = {b.left, b.top, b.right, b.bottom};
    }
    out.push_back(UnknownGlyph{g.font, *p.glyph_prints[i], box});
  }
  std::stable_sort(out.begin(), out.end(), [](const UnknownGlyph& a, const UnknownGlyph& b) {
    // Top edge first, then left edge. The != takes -0 and 0 as the same top, which `before` alone
    // would separate.
    if (a.box[1] != b.box[1]) return before(a.box[1], b.box[1]);
    return before(a.box[0], b.box[0]);
  });
  return out;
}

std::map<std::string, std::vector<Box>> font_boxes(const std::vector<std::uint8_t>& bytes, std::size_t page,
                                                   const KeptOverrides& kept) {
  // Strings and music glyphs go into the same lists, so a font that draws both has both kinds of
  // box under its one name. Glyphs get the estimated box here even when they have a blob.
  std::map<std::string, std::vector<Box>> out;
  auto score = loaded(bytes, glyph_overrides_for(kept, score_key(bytes)));
  if (!score || page >= score->page_count()) return out;
  const prim::PagePrimitives p = score->page(page);
  for (const auto& [font, r] : p.string_boxes) out[bare(font)].push_back(Box{r.left, r.top, r.right, r.bottom});
  for (const auto& g : p.glyphs)
    out[bare(g.font)].push_back(Box{g.x, g.y - g.size, g.x + std::max(g.width, g.size * 0.5f), g.y});
  return out;
}

std::vector<ScoreFont> score_fonts(const std::vector<std::uint8_t>& bytes, std::size_t page,
                                   const KeptOverrides& kept) {
  // Reads the page up to three times with the glyph namings unchanged: with all font marks,
  // without the Text marks, and without any mark. Comparing the readings tells what a mark does
  // from what the reader decides alone. A page out of range still lists the fonts, with no music
  // and AutoKind::Neither.
  std::vector<ScoreFont> out;
  const pdf::GlyphOverrides current = glyph_overrides_for(kept, score_key(bytes));
  auto score = loaded(bytes, current);
  if (!score) return out;
  const bool inside = page < score->page_count();
  std::set<std::string> now, if_unmarked, auto_music, auto_text;
  if (inside) now = music_fonts(score->page(page));
  // This extra reading is needed only if some font is marked Text; otherwise if_unmarked stays
  // empty and no row gets a note.
  if (inside && std::any_of(current.fonts.begin(), current.fonts.end(), [](const auto& f) { return f.as_text; })) {
    pdf::GlyphOverrides music_marks = current;
    std::erase_if(music_marks.fonts, [](const pdf::FontOverride& f) { return f.as_text; });
    score->set_overrides(music_marks);
    if_unmarked = music_fonts(score->page(page));
  }
  if (inside) {
    pdf::GlyphOverrides no_marks = current;
    no_marks.fonts.clear();
    score->set_overrides(no_marks);
    const prim::PagePrimitives p = score->page(page);
    auto_music = music_fonts(p);
    for (const auto& [font, r] : p.string_boxes) auto_text.insert(bare(font));
  }
  // Ends the trial readings before the font names are asked for.
  score->set_overrides(current);
  std::set<std::string> names;
  for (const auto& n : score->font_names()) names.insert(bare(n));
  names.insert(now.begin(), now.end());
  for (const auto& f : kept.fonts) names.insert(bare(f.font));
  for (const auto& name : names) {
    if (name.empty()) continue;
    ScoreFont row;
    row.name = name;
    // The override's value is true for Text and false for Music; no value leaves the row at Auto.
    if (auto m = current.font(name)) row.mark = *m ? FontKind::Text : FontKind::Music;
    if (row.mark == FontKind::Text && if_unmarked.contains(name))
      row.note = fmt::format(
          "{} draws the music on this page. Marked Text, none of its notes are read or heard. Choose Auto to read "
          "them again.",
          name);
    row.music = now.contains(name);
    // Music wins for a font that draws both music glyphs and strings on the page.
    row.automatic = auto_music.contains(name) ? AutoKind::Music
                    : auto_text.contains(name) ? AutoKind::Text
                                               : AutoKind::Neither;
    out.push_back(std::move(row));
  }
  // Music fonts come first; being stable, the sort keeps the name order of the set within both
  // groups.
  std::stable_sort(out.begin(), out.end(), [](const ScoreFont& a, const ScoreFont& b) { return a.music > b.music; });
  return out;
}

std::vector<SystemHandle> system_handles(const std::vector<score_reader::notation::PageNotation>& pages,
                                         std::size_t page) {
  std::vector<SystemHandle> out;
  if (page >= pages.size()) return out;
  const auto& staves = pages[page].staves;
  // Sorts indices from top to bottom, leaving the notation untouched. Each neighbouring pair then
  // gives one handle, so a page with fewer than two staves has none.
  std::vector<std::size_t> order(staves.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return before(staves[a].top, staves[b].top); });
  for (std::size_t k = 0; k + 1 < order.size(); ++k) {
    const auto& a = staves[order[k]];
    const auto& b = staves[order[k + 1]];
    SystemHandle h;
    h.join = a.system != b.system;
    h.system = a.system;
    if (h.join) {
      h.after = b.system;
    } else {
      // Counts the staves of the same system above the upper one, which is that staff's index from
      // 0 in its system. In a system of three staves the lower gap gives 1.
      for (std::size_t j = 0; j < k; ++j) h.after += staves[order[j]].system == a.system ? 1 : 0;
    }
    // The middle of the gap: a staff ending at 0.30 and the next starting at 0.36 put the handle
    // at 0.33.
    h.y = (b.top + a.bottom) / 2;
    h.left = std::min(a.x0, b.x0);
    h.right = std::max(a.x1, b.x1);
    out.push_back(h);
  }
  return out;
}

std::string auto_label(AutoKind kind) {
  switch (kind) {
    case AutoKind::Music: return "Auto: Music";
    case AutoKind::Text: return "Auto: Text";
    case AutoKind::Neither: break;
  }
  return "Auto";
}

// ---- Under the pointer ----

std::optional<UnknownGlyph> glyph_at(const std::vector<UnknownGlyph>& glyphs, float x, float y) {
  std::optional<UnknownGlyph> best;
  float nearest = kReach;
  for (const auto& g : glyphs) {
    const float d = distance(g.box, x, y);
    // The !best test lets in a glyph at exactly the reach, which d < nearest alone would refuse.
    // On equal distances the earlier glyph stays.
    if (d <= kReach && (!best || d < nearest)) {
      best = g;
      nearest = d;
    }
  }
  return best;
}

std::optional<std::string> font_in(const std::map<std::string, std::vector<Box>>& boxes, float x, float y) {
  // Boxes that contain the point are tried first and the smallest wins, so a glyph drawn over a
  // long string's box can still be picked. Only when none contains it does the second search take
  // the nearest box within reach.
  const std::string* best = nullptr;
  float smallest = 0;
  for (const auto& [font, list] : boxes)
    for (const auto& b : list) {
      if (distance(b, x, y) != 0) continue;
      const float area = (b[2] - b[0]) * (b[3] - b[1]);
      if (!best || area < smallest) {
        best = &font;
        smallest = area;
      }
    }
  if (best) return *best;
  float nearest = 0;
  for (const auto& [font, list] : boxes)
    for (const auto& b : list) {
      const float d = distance(b, x, y);
      if (d <= kReach && (!best || d < nearest)) {
        best = &font;
        nearest = d;
      }
    }
  if (best) return *best;
  return std::nullopt;
}

std::optional<SystemHandle> handle_at(const std::vector<SystemHandle>& handles, float x, float y) {
  std::optional<SystemHandle> best;
  for (const auto& h : handles) {
    // The reach applies only vertically; across, the pointer must lie within the handle's extent.
    if (x < h.left || x > h.right || std::fabs(y - h.y) > kReach) continue;
    if (!best || std::fabs(h.y - y) < std::fabs(best->y - y)) best = h;
  }
  return best;
}

}  // namespace shared::glyph_overrides

namespace shared::glyph_overrides {

std::string_view target_label(score_reader::pdf::Target target) {
  static constexpr std::string_view kLabels[] = {"Black note head",
                                                 "Half note head",
                                                 "Whole note",
                                                 "Whole rest",
                                                 "Half rest",
                                                 "Quarter rest",
                                                 "Eighth rest",
                                                 "16th rest",
                                                 "32nd rest",
                                                 "Eighth flag, stem up",
                                                 "16th flag, stem up",
                                                 "32nd flag, stem up",
                                                 "Eighth flag, stem down",
                                                 "16th flag, stem down",
                                                 "32nd flag, stem down",
                                                 "Sharp",
                                                 "Flat",
                                                 "Natural",
                                                 "Double sharp",
                                                 "Double flat",
                                                 "Treble clef",
                                                 "Bass clef",
                                                 "C clef",
                                                 "Dot",
                                                 "Bracket",
                                                 "Not music: ignore it",
                                                 "A letter or word"};
  // The target's number is the index into the labels, so their order must follow the enumerators.
  // This check catches a missing or extra label, but not two that are swapped.
  static_assert(std::size(kLabels) == score_reader::pdf::kTargetCount);
  return kLabels[static_cast<std::size_t>(target)];
}

}  // namespace shared::glyph_overrides
