/*
 * Applies the user's corrections to the page readings and gathers, page by page, what they change
 * in the drawing. The patches are used twice: first turned into edits that yield the music of the
 * fixed bars, then walked one by one to sort their ink into each page's PageFixes.
 */
#include "shared/src/score_transpose/fixed.hpp"

#include <cmath>

#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"

namespace shared::score_transpose {

namespace {

namespace nt = score_reader::notation;
namespace mx = score_reader::musicxml;
namespace sp = shared::score_patch;

bool head_glyph(const sp::GlyphType& g) {
  return std::holds_alternative<sp::NoteHeadBlack>(g) || std::holds_alternative<sp::NoteHeadHalf>(g) ||
         std::holds_alternative<sp::NoteHeadWhole>(g);
}

std::optional<uint32_t> code_of(const sp::GlyphType& g) {
  if (const auto code = sp::smufl(g)) return uint32_t(*code);
  return std::nullopt;
}

}  // namespace

FixedScore fixed_score(std::shared_ptr<const std::vector<nt::PageNotation>> shared_pages,
                       const std::vector<sp::ScorePatch>& patches, const std::vector<mx::BarKey>& confirmed) {
  static const std::vector<nt::PageNotation> kNone;
  // Null pages are read as an empty list; kNone is static so the reference stays valid.
  const std::vector<nt::PageNotation>& pages = shared_pages ? *shared_pages : kNone;
  mx::ManualEdits edits = shared::score_patch_engine::page_fixes(pages, patches);
  edits.confirmed = confirmed;
  FixedScore out;
  // The reading's pages are shared until a bar is fixed; then the fixed score has its own copy.
  std::shared_ptr<std::vector<nt::PageNotation>> own;
  out.fixes.resize(pages.size());

  for (shared::score_patch_engine::FixedBar& bar : shared::score_patch_engine::fixed_bars(pages, edits)) {
    PageFixes& fixes = out.fixes[bar.page];
    fixes.pitch_moves.insert(fixes.pitch_moves.end(), bar.pitch_moves.begin(), bar.pitch_moves.end());
    fixes.fixed_measures.push_back(bar.measure);
    // One copy serves all fixed bars and is made at the first, leaving the shared reading
    // unchanged. With no fixed bar, the caller's own pointer is returned.
    if (!own) own = std::make_shared<std::vector<nt::PageNotation>>(pages);
    (*own)[bar.page].measures[bar.measure].music = nt::Ok{std::move(bar.music)};
  }

  for (const sp::ScorePatch& p : patches) {
    if (p.page_index >= pages.size()) continue;
    PageFixes& fixes = out.fixes[p.page_index];
    const auto code = code_of(p.glyph_type);
    const auto head = p.head_center ? std::optional<std::pair<float, float>>({(*p.head_center)[0], (*p.head_center)[1]})
                                    : std::nullopt;
    if (std::holds_alternative<sp::ReplaceNotehead>(p.operation)) {
      if (code && head) fixes.new_heads.push_back({*head, *code});
    } else if (std::holds_alternative<sp::WhiteoutErase>(p.operation)) {
      // The erasure itself is gathered for any glyph; only note heads with a known centre are also
      // listed as erased heads.
      if (head_glyph(p.glyph_type) && head) fixes.erased_heads.push_back(*head);
      fixes.patches.push_back(shared::score_patch_engine::pdf_patch(p));
    } else if (std::holds_alternative<sp::InsertFingering>(p.operation) ||
               std::holds_alternative<sp::InsertRest>(p.operation) ||
               std::holds_alternative<sp::InsertSlur>(p.operation)) {
      fixes.patches.push_back(shared::score_patch_engine::pdf_patch(p));
    } else if (std::holds_alternative<sp::InsertNote>(p.operation)) {
      if (!(p.staff_space > 0) || !code || !head) continue;
      PlacedNote note;
      note.head = *head;
      note.glyph = *code;
      // A stem is a vertical stroke longer than half a staff space: with a space of 0.01, a stroke
      // 0.03 high counts, while a horizontal one is left out.
      for (const auto& g : p.redraw)
        if (std::fabs(g[0] - g[2]) < 1e-6f && std::fabs(g[1] - g[3]) > p.staff_space * 0.5f) note.stems.push_back(g);
      fixes.added_notes.push_back(std::move(note));
    }
  }
  // Given up only now, since pages refers to the list shared_pages holds and both loops read it.
  if (own) out.pages = std::move(own);
  else out.pages = std::move(shared_pages);
  return out;
}

}  // namespace shared::score_transpose
