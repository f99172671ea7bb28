// The hit tests of voice highlights, texts and ink strokes.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "client/src/canvas/hit_test/hit_search.hpp"

namespace client::canvas::hit_test::hit_search {

// The filter is asked before any point is converted, so a refused highlight costs no allocation.
// Width and points are both brought to screen size, since voice_hit compares them with P_.
std::optional<SelectedItem> Search::voices() {
  std::optional<SelectedItem> hit;
  each<model::VoiceHighlightData>("voice_highlights_map",
                                  [&](const std::string& id, const model::VoiceHighlightData& v) {
                                    if (!filter_(id, v.author)) return false;
                                    std::vector<Vec2> pts;
                                    pts.reserve(v.points.size());
                                    for (const auto& p : v.points) pts.push_back(screen(p));
                                    if (!voice_hit(pts, P_, v.size * at_.scale, 4.0f)) return false;
                                    hit = SelectedItem{tools::selected::VoiceHighlight{id}};
                                    return true;
                                  });
  return hit;
}

std::optional<SelectedItem> Search::texts() {
  std::optional<SelectedItem> hit;
  each<model::TextData>("texts_map", [&](const std::string& id, const model::TextData& t) {
    if (!filter_(id, t.author)) return false;
    // Position and size stay free of at_.scale here, which is why Q_ is passed and not P_.
    if (!text_hit(t.text, Q_, {t.pos[0] * PW_, t.pos[1] * PH_}, t.size)) return false;
    hit = SelectedItem{tools::selected::Text{id}};
    return true;
  });
  return hit;
}

std::optional<SelectedItem> Search::strokes() {
  std::optional<SelectedItem> hit;
  each<model::StrokeData>("strokes_map", [&](const std::string& id, const model::StrokeData& s) {
    if (!filter_(id, s.author) || s.points.empty()) return false;
    // Half the drawn thickness plus 3 points of slack, but at least 4 in all. Thickness 2 at scale
    // 1.5 gives 1.5 + 3 = 4.5; thickness 1 at scale 1 gives 3.5, raised to 4.
    const float r = std::max(s.thickness * at_.scale * 0.5f + 3.0f, 4.0f);
    bool on = false;
    // A single point has no segment, so the loop below would run zero times and a dot could not be
    // picked.
    if (s.points.size() == 1) {
      on = dist(P_, screen(s.points[0])) < r;
    } else {
      // Writing i + 1 < size() avoids subtracting from an unsigned size; the loop ends at the
      // first segment within reach.
      for (std::size_t i = 0; i + 1 < s.points.size() && !on; ++i)
        on = segment_distance(P_, screen(s.points[i]), screen(s.points[i + 1])) < r;
    }
    if (on) hit = SelectedItem{tools::selected::Stroke{id}};
    return on;
  });
  return hit;
}

}  // namespace client::canvas::hit_test::hit_search
