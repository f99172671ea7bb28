#pragma once
// Small list builders the interpreter and the score document rely on: optional-content flags,
// TJ items, music symbols as Unicode, word spans, the user's system edits of a page, dashed arcs
// and bracket hooks.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/pdf/content.hpp"
#include "score_reader/src/pdf/geometry.hpp"
#include "score_reader/src/pdf/overrides.hpp"
#include "score_reader/src/pdf/path.hpp"
#include "score_reader/src/pdf/qpdf_util.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf {

struct TjItem;

// One flag per entry of a membership's groups array: a reference in the hidden set.
std::vector<bool> hidden_flags(Handle groups, const std::vector<ObjRef>& hidden);
// A TJ operand as text pieces and adjustments; other entries skipped.
std::vector<TjItem> tj_items(const Obj& array);
// SMuFL note and accidental characters mapped to their Unicode music symbols; others unchanged.
char32_t smufl_to_unicode(char32_t c);
// Word extents: start and end advances (text space) scaled by the size and mapped to page x.
std::vector<std::pair<float, float>> word_spans(const std::vector<std::pair<float, float>>& advances, float size,
                                                const Matrix& text_matrix, float origin_x, float scale_x);
// The user's system edits that belong to a page, in stored order.
std::vector<primitives::SystemEdit> page_system_edits(const std::vector<SystemOverride>& edits, uint64_t page);

// Flat arcs made of at least three small dashes on one height (boxes in page-frame points).
std::vector<primitives::Arc> dashed_arcs(std::vector<Box> dashes, P origin, P scale);
// Hooks of LilyPond bracket ends: a long stroke, level or sloped as the bracket follows its notes,
// meeting a short vertical one. A hook's height is that of the long stroke's open end, where a
// tuplet bracket breaks for its number.
std::vector<primitives::Hook> lilypond_hooks(const std::vector<Segment>& strokes, P origin, P scale);

}  // namespace score_reader::pdf
