/*
 * Finds note heads standing just before a text that begins with "=" and replaces each, with its
 * flags, dots and stem, by a text run holding a Unicode note symbol. A first pass over the texts
 * only records which glyphs to drop and which runs to add. After it the page's lists are trimmed
 * and the new runs inserted, so indices taken in the first pass stay valid throughout. Lists that
 * run parallel to the glyphs, lines and texts get the same edits.
 */
#include "score_reader/src/pdf/metronome_notes.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/src/utf8.hpp"
#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::pdf {

namespace {

using primitives::MusicGlyph;
using symbols::SymbolKind;

// The Unicode note symbol of a head with `flags` flags: whole, half, quarter, eighth, 16th.
std::optional<char32_t> note_char(const symbols::Symbol& s, uint8_t flags) {
  // Flags matter for black heads only. Three or more give no symbol, and the caller then leaves
  // that note as glyphs.
  symbols::Head h = s.head_kind();
  if (h == symbols::Head::Whole) return U'\U0001D15D';
  if (h == symbols::Head::Half) return U'\U0001D15E';
  if (h != symbols::Head::Black) return std::nullopt;
  if (flags == 0) return U'\U0001D15F';
  if (flags == 1) return U'\U0001D160';
  if (flags == 2) return U'\U0001D161';
  return std::nullopt;
}

bool starts_with_equals(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t");
  return i != std::string::npos && text[i] == '=';
}

// Compacts the list in place, keeping its order. A list whose length differs from the flags is
// left untouched, since its entries cannot be matched to them.
template <typename T>
void keep_unflagged(std::vector<T>& list, const std::vector<bool>& drop) {
  if (list.size() != drop.size()) return;
  std::size_t w = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!drop[i]) {
      if (w != i) list[w] = std::move(list[i]);
      ++w;
    }
  list.resize(w);
}

// `size_before` is the number of texts before the insertion; a list of another length is not
// parallel to them and stays as it is.
template <typename T>
void insert_at(std::vector<T>& list, std::size_t at, std::size_t size_before, T value) {
  if (list.size() != size_before) return;
  list.insert(list.begin() + std::ptrdiff_t(at), std::move(value));
}

}  // namespace

std::size_t metronome_notes_as_text(primitives::PagePrimitives& prims) {
  // Positions are fractions of the page, so sizes must be converted between the two axes; the
  // floor of 1 prevents a division by zero.
  const float W = std::max(prims.page_size.first, 1.0f), H = std::max(prims.page_size.second, 1.0f);
  std::vector<symbols::Symbol> kinds;
  kinds.reserve(prims.glyphs.size());
  for (const MusicGlyph& g : prims.glyphs) kinds.push_back(symbols::classify_glyph(g));
  std::vector<bool> drop_glyph(prims.glyphs.size(), false);
  struct Made {
    std::size_t before;
    primitives::TextRun run;
  };
  std::vector<Made> made;
  struct Column {
    float left, right, top, bottom;
  };
  std::vector<Column> stems;
  for (std::size_t r = 0; r < prims.texts.size(); ++r) {
    const primitives::TextRun& run = prims.texts[r];
    if (!starts_with_equals(run.text)) continue;
    const float h = run.size;  // the text size in page heights
    // Written this way round so that a NaN size is turned away too.
    if (!(h > 0)) continue;
    const float baseline = run.bottom - 0.2f * h;
    // On a page 600 wide and 800 high, h = 0.02 gives hx = 0.0267, and the gap allowed below runs
    // from -0.0053 to 0.04.
    const float hx = h * H / W;  // the text size in page widths
    // The head: a music glyph whose right edge ends within about a text size before the "=",
    // near the run's baseline; the rightmost wins.
    std::optional<std::size_t> head;
    for (std::size_t i = 0; i < prims.glyphs.size(); ++i) {
      const MusicGlyph& g = prims.glyphs[i];
      // A head already taken by an earlier text cannot serve a second one.
      if (drop_glyph[i] || !kinds[i].is_note_head()) continue;
      float gap = run.left - (g.x + g.width);
      if (gap < -0.2f * hx || gap > 1.5f * hx || std::fabs(g.y - baseline) > 0.6f * h) continue;
      if (!head || g.x > prims.glyphs[*head].x) head = i;
    }
    if (!head) continue;
    const MusicGlyph& hg = prims.glyphs[*head];
    const symbols::Symbol hs = kinds[*head];
    uint8_t flags = hs.is(SymbolKind::Note) ? hs.note_flags() : 0;
    uint8_t dots = 0;
    std::vector<std::size_t> parts{*head};
    for (std::size_t i = 0; i < prims.glyphs.size(); ++i) {
      if (i == *head || drop_glyph[i]) continue;
      const MusicGlyph& g = prims.glyphs[i];
      if (g.x < hg.x || g.x > run.left + 0.2f * hx) continue;
      if (kinds[i].is(SymbolKind::Flag) && g.y > hg.y - 4 * h && g.y < hg.y + h) {
        // The largest count is taken, not the sum, so a flag glyph beside a note that already
        // includes flags does not add to them.
        flags = std::max(flags, kinds[i].flag_count());
        parts.push_back(i);
      } else if (kinds[i].is(SymbolKind::Dot) && g.x > hg.x + 0.5f * hg.width && std::fabs(g.y - hg.y) < 0.5f * h) {
        ++dots;
        parts.push_back(i);
      }
    }
    // Decided before anything is marked, so a note without a symbol keeps all its glyphs.
    std::optional<char32_t> c = note_char(hs, flags);
    if (!c) continue;
    for (std::size_t i : parts) drop_glyph[i] = true;
    std::string text;
    base::append_utf8(text, *c);
    text.append(dots, '.');
    // The new run ends just short of the "=" text, or at the head's right edge if that lies
    // further right.
    float right = std::max(hg.x + hg.width, run.left - 0.01f * hx);
    made.push_back({r, primitives::TextRun{text, hg.x, baseline - 0.8f * h, right, run.bottom, h}});
    stems.push_back({hg.x - 0.2f * hx, run.left, hg.y - 4 * h, hg.y + 0.5f * h});
  }
  if (made.empty()) return 0;
  keep_unflagged(prims.glyphs, drop_glyph);
  keep_unflagged(prims.glyph_blobs, drop_glyph);
  keep_unflagged(prims.glyph_prints, drop_glyph);
  // The stem (and the flag when it is drawn) of each note turned into text.
  auto inside = [&](float x, float y0, float y1) {
    // A vertical line must fit wholly within the column, so a taller one passing through it is
    // kept.
    for (const Column& c : stems)
      if (x >= c.left && x <= c.right && y0 >= c.top && y1 <= c.bottom) return true;
    return false;
  };
  std::vector<bool> drop_v(prims.vlines.size(), false);
  for (std::size_t i = 0; i < prims.vlines.size(); ++i)
    drop_v[i] = inside(prims.vlines[i].x, prims.vlines[i].y0, prims.vlines[i].y1);
  keep_unflagged(prims.vline_sizes, drop_v);
  keep_unflagged(prims.vlines, drop_v);
  std::vector<bool> drop_h(prims.hlines.size(), false);
  // Both ends must lie in a column, so a staff line running on beyond the note stays.
  for (std::size_t i = 0; i < prims.hlines.size(); ++i)
    drop_h[i] = inside(prims.hlines[i].x0, prims.hlines[i].y, prims.hlines[i].y) &&
                inside(prims.hlines[i].x1, prims.hlines[i].y, prims.hlines[i].y);
  keep_unflagged(prims.hline_sizes, drop_h);
  keep_unflagged(prims.hlines, drop_h);
  // Inserted from the last so the earlier places stay where they were.
  for (std::size_t k = made.size(); k-- > 0;) {
    // Taken before `texts` grows, as the parallel lists are compared with this length. For places
    // 2 and 5, the run for 5 goes in first and place 2 is still correct.
    std::size_t n = prims.texts.size();
    std::size_t at = made[k].before;
    insert_at(prims.text_italic, at, n, false);
    insert_at(prims.text_unmapped, at, n, false);
    insert_at(prims.word_spans, at, n, std::vector<std::pair<float, float>>{});
    prims.texts.insert(prims.texts.begin() + std::ptrdiff_t(at), std::move(made[k].run));
  }
  return made.size();
}

}  // namespace score_reader::pdf
