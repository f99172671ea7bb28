/*
 * Walks the plan's placements, leaders and badges in step and paints each code from back to front:
 * the white ground before the dark modules, the leader before the badge, the caption last.
 * Placements are fractions of the page size while leader and badge points are plain lengths. Both
 * count y downwards from the box's top-left corner and are turned into PDF space here.
 */
#include "client/src/export/qr_drawing.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace client::export_ {
namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kDark{32, 24, 24, 255};
constexpr Rgba kLeader{120, 110, 108, 64};
constexpr Rgba kBadge{225, 42, 58, 255};
constexpr Rgba kLabel{120, 110, 108, 255};

// Upper case packs a link into the code's alphanumeric mode, a smaller code than bytes take.
std::string ascii_upper(std::string s) {
  // Changes ASCII letters only, so the bytes of multi-byte characters stay whole.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

std::vector<QrLink> draw_qr_plan(PageContent& out, const shared::qr_export::QrPagePlan& plan, float box_left, float box_top) {
  std::vector<QrLink> links;
  const float w = plan.new_size.first, h = plan.new_size.second;
  const auto map = [&](shared::qr_export::QrPoint p) { return Xy{box_left + p.first, box_top - p.second}; };
  // The shortest list sets the count, so no index runs past an end: three placements with two
  // badges draw two codes.
  const std::size_t n = std::min({plan.placements.size(), plan.leaders.size(), plan.badges.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const shared::qr_export::QrAudioPlacement& place = plan.placements[i];
    auto matrix = shared::qr_export::qr_matrix(ascii_upper(place.url));
    // Skips before anything is painted, and keeps a zero width out of the division below. The
    // links can therefore be fewer than the placements, so their indices need not match.
    if (!matrix || matrix->width == 0) continue;
    const float x0 = w * place.x, y0 = h * place.y, s = place.size;
    const float left = box_left + x0, top = box_top - y0;

    out.begin(kWhite, Paint::Fill);
    // Leaves a margin of 2 on each side: a code of 40 gets a square of 44. The rectangle starts at
    // its lower left corner, hence the height taken off the top.
    out.rect(left - 2, top + 2 - (s + 4), s + 4, s + 4);
    out.paint(Paint::Fill);
    out.end();

    const float m = s / static_cast<float>(matrix->width);
    out.begin(kDark, Paint::Fill);
    // Rows count down from the top: with m = 2, a run at row 3 and one row high has its lower edge
    // 8 below the top. All runs form one path and are filled together.
    for (const shared::qr_export::QrRect& r : shared::qr_export::qr_dark_rects(*matrix)) {
      const float rh = m * static_cast<float>(r.h);
      out.rect(left + m * static_cast<float>(r.x), top - m * static_cast<float>(r.y) - rh, m * static_cast<float>(r.w),
               rh);
    }
    out.paint(Paint::Fill);
    out.end();

    const shared::qr_export::QrLeader& leader = plan.leaders[i];
    out.begin(kLeader, Paint::Stroke, 0.25f);
    out.dash(1.0f, 2.5f);
    out.move(map(leader.from));
    out.line(map(leader.to));
    out.paint(Paint::Stroke);
    out.end();

    const shared::qr_export::QrPinBadge& badge = plan.badges[i];
    const Xy c = map(badge.center);
    out.begin(kBadge, Paint::Fill);
    out.disc_path(c.first, c.second, badge.radius);
    out.paint(Paint::Fill);
    out.end();
    out.begin(kWhite, Paint::Fill);
    out.move(map(badge.triangle[0]));
    out.line(map(badge.triangle[1]));
    out.line(map(badge.triangle[2]));
    out.close();
    out.paint(Paint::Fill);
    out.end();

    if (!place.label.empty()) {
      // The caption in the embedded text face, or Helvetica when that face did not load, centred
      // under the code by its ink's width (0 when that cannot be measured).
      const float baseline = box_top - (y0 + s + 6.5f);
      const auto shaped = out.shape_in(Face::Text, place.label);
      std::optional<std::array<float, 4>> ink = shaped ? std::optional(shaped->ink) : out.helvetica_ink(place.label);
      if (ink && !((*ink)[2] > (*ink)[0])) ink.reset();
      // With ink 6 wide per point of size the caption takes 33, and under a code of 40 it starts
      // 3.5 in from the left edge.
      const float width = ink ? ((*ink)[2] - (*ink)[0]) * 5.5f : 0;
      if (shaped)
        out.face_text(*shaped, 5.5f, {left + (s - width) / 2, baseline}, kLabel);
      else
        out.text(place.label, 5.5f, {left + (s - width) / 2, baseline}, kLabel);
    }
    // The link covers the code itself without its white margin.
    links.push_back(QrLink{left, top - s, left + s, top, place.url});
  }
  return links;
}

}  // namespace client::export_
