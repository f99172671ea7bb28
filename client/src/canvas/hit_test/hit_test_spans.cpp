// The hit tests of marks drawn between handles: masking tapes, barres, metric rulers and ligados.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "client/src/canvas/hit_test/hit_search.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/tools/placement.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::canvas::hit_test::hit_search {

// The list is walked from its end, so where two tapes overlap the later one wins. A refused tape
// is skipped and the one beneath it can still be hit.
std::optional<SelectedItem> Search::tapes() {
  const std::vector<shared::masking_tape::MaskingTapeData> page_tapes = tools::tapes_on_page(txn_, page_);
  for (auto it = page_tapes.rbegin(); it != page_tapes.rend(); ++it) {
    if (!filter_(it->id, it->author)) continue;
    // The reach of 25 screen points is divided by the scale because hit_part works in page units:
    // at scale 2 it becomes 12.5.
    const auto part = shared::masking_tape::hit_part(*it, {at_.x, at_.y}, PW_, PH_, 25.0f / at_.scale);
    if (!part) continue;
    const SelKind k = *part == shared::masking_tape::MaskPart::Start ? SelKind::MaskingTapeStart
                      : *part == shared::masking_tape::MaskPart::End ? SelKind::MaskingTapeEnd
                                                                     : SelKind::MaskingTape;
    return selection_of(k, it->id);
  }
  return std::nullopt;
}

std::optional<SelectedItem> Search::barres() {
  std::optional<SelectedItem> hit;
  each<model::BarreData>("barres_map", [&](const std::string& id, const model::BarreData& b) {
    if (!filter_(id, b.author)) return false;
    const Vec2 S = screen(b.start), E = screen(b.end);
    // Handles come before the body because the ends lie on the segment too: a press 10 from the
    // start is also within 15 of the line and would otherwise select the whole barre. If both ends
    // are in reach, the start wins.
    if (dist(P_, S) < 25)
      hit = SelectedItem{tools::selected::BarreStart{id}};
    else if (dist(P_, E) < 25)
      hit = SelectedItem{tools::selected::BarreEnd{id}};
    else if (segment_distance(P_, S, E) < 15)
      hit = SelectedItem{tools::selected::Barre{id}};
    return hit.has_value();
  });
  return hit;
}

std::optional<SelectedItem> Search::rulers() {
  std::optional<SelectedItem> hit;
  using shared::metric_ruler::MetricRulerData;
  each<MetricRulerData>("metric_rulers_map", [&](const std::string& id, const MetricRulerData& r) {
    if (!filter_(id, r.author)) return false;
    // The pointer is taken to the frame the ruler lies level in, whose sides a quarter turn swaps.
    const notation_tools::LevelRuler level = notation_tools::level_ruler(r, canvas::view_frame::turn());
    const geometry::NormPoint p = level.to_shown.to_canonical_point(at_.x, at_.y);
    const bool quarter = level.to_shown.quarter_turns % 2 == 1;
    // With an odd number of quarter turns the sides trade places: a page 600 wide and 800 high is
    // passed as 800 by 600, matching the turned point p.
    const auto part = notation_tools::hit_ruler(level.ruler, notation_tools::rhythm_in(txn_, id), {p.x, p.y},
                                                quarter ? at_.H : at_.W, quarter ? at_.W : at_.H, at_.scale);
    // This tests whether there is a part at all; part 0 is a valid answer and means the start.
    if (!part) return false;
    hit = selection_of(*part == 0   ? SelKind::MetricRulerStart
                       : *part == 1 ? SelKind::MetricRulerEnd
                                    : SelKind::MetricRuler, id);
    return true;
  });
  return hit;
}

std::optional<SelectedItem> Search::ligados() {
  std::optional<SelectedItem> hit;
  each<model::LigadoData>("ligados_map", [&](const std::string& id, const model::LigadoData& l) {
    if (!filter_(id, l.author)) return false;
    const Vec2 S = screen(l.start), E = screen(l.end);
    // The ligado is a quadratic curve from S to E with control point C. Such a curve passes
    // halfway between M and C at its middle, so C stands at twice the bow for the curve to reach
    // A. With bow 0.1 and H 800, A is 80 from M and C is 160.
    const Vec2 M = {(S[0] + E[0]) / 2, (S[1] + E[1]) / 2};
    const Vec2 A = {M[0], M[1] + l.bow * at_.H};
    const Vec2 C = {M[0], M[1] + 2 * l.bow * at_.H};
    // The bow handle lies on the curve, so it must be tried before the curve itself.
    if (dist(P_, A) < 25)
      hit = SelectedItem{tools::selected::LigadoBow{id}};
    else if (dist(P_, S) < 25)
      hit = SelectedItem{tools::selected::LigadoStart{id}};
    else if (dist(P_, E) < 25)
      hit = SelectedItem{tools::selected::LigadoEnd{id}};
    else {
      // The curve is measured as 24 straight pieces. The first starts at S, where t is 0, and the
      // last ends at E, where t is 1, so no gap is left at either end.
      float best = INFINITY;
      Vec2 prev = S;
      for (int i = 1; i <= 24; ++i) {
        const float t = static_cast<float>(i) / 24.0f, u = 1 - t;
        const Vec2 B = {u * u * S[0] + 2 * u * t * C[0] + t * t * E[0], u * u * S[1] + 2 * u * t * C[1] + t * t * E[1]};
        best = std::min(best, segment_distance(P_, prev, B));
        prev = B;
      }
      if (best < 15) hit = SelectedItem{tools::selected::Ligado{id}};
    }
    return hit.has_value();
  });
  return hit;
}

}  // namespace client::canvas::hit_test::hit_search
