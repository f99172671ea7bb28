// The notation tools' window picture's scene: the audition marks over a page (the dial, the
// score playhead, a note preview, doubtful and unread bars, verdict rows and a selection label).
#include "client/tests/notation_tools_screens_scene.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "client/src/tools/audition_painters.hpp"
#include "client/src/tools/verdict_rows.hpp"
#include "client/src/theme/draw.hpp"

namespace notation_tools_screens {

namespace au = client::tools::audition;
namespace av = client::tools::audition_verdict;

namespace {

// Builds the marks as one list: the page fill goes in first and the painters handed `out` add to
// it in call order, so moving a call changes the order of the shapes and may change the kept
// pictures.
au::Shapes scene() {
  const au::Measure measure = [](const std::string& t, float size) {
    const auto v = client::theme::measure_text(t, size);
    return au::Vec2{v.x, v.y};
  };
  // 880 by 540 units with its corner at 40, 40. Marks are placed in fractions of this page, so x
  // 0.75 falls at 40 + 0.75 * 880 = 700.
  const au::Rect page{40, 40, 920, 580};
  const au::Rgba blue{30, 80, 200, 255};
  au::Shapes out;
  out.push_back({au::ShapeKind::Fill, page, 0, 0, {250, 248, 242, 255}, {}, {}, 0});
  au::paint_dial({out, measure}, {"C4 E4 G4", 0.2f, 0.45f, 0.4f, 0.55f, 0.35f, 0.6f}, page, blue, 0.5f);
  au::paint_score_playhead({out, measure}, {{"A3"}, 0.35f, 0.5f, 0.4f, 0.55f, 0, 0}, page, blue);
  au::paint_note_preview({out, measure, {-au::Painter::kFar, -au::Painter::kFar, au::Painter::kFar, au::Painter::kFar}, 0.5},
                         {"F#5", 0.0, 1.0, 0.5f, 0.3f}, page, blue);
  au::paint_score_doubtful({out}, {{0, {0.55f, 0.4f, 0.7f, 0.55f}}}, 0, page);
  au::UnreadableBar bad;
  bad.reason = "does_not_fill";
  bad.fill = "partial_notes";
  bad.left_out = {{0.8f, 0.47f}, {0.85f, 0.5f}};
  bad.bar = 9;
  bad.x0 = 0.75f, bad.x1 = 0.95f, bad.staff_top = 0.4f, bad.staff_bottom = 0.55f;
  // Copies keep whatever they don't overwrite, here the reason and the fill; `padded` also moves
  // to a lower staff and needs a left-out point within it.
  au::UnreadableBar fixed = bad;
  fixed.bar = 3;
  fixed.fixed = true;
  fixed.x0 = 0.05f, fixed.x1 = 0.15f;
  au::UnreadableBar padded = bad;
  padded.bar = 12;
  padded.partial = true;
  padded.x0 = 0.4f, padded.x1 = 0.5f, padded.staff_top = 0.75f, padded.staff_bottom = 0.9f;
  padded.left_out = {{0.45f, 0.8f}};
  au::paint_unverified_marks({out, measure}, {bad, fixed, padded}, page);
  // Works out to x 656 to 893.6 and y 250 to 343, which encloses bar 9 of `bad` with 6 units to
  // spare above and below its staff.
  const au::Rect selection{page.x0 + 0.7f * 880, page.y0 + 0.4f * 540 - 6, page.x0 + 0.97f * 880,
                           page.y0 + 0.55f * 540 + 6};
  // Answers Up whatever it is asked, so the rows need no stored verdicts.
  const av::VerdictLookup up = [](std::uint32_t, std::uint32_t, std::uint32_t) {
    return std::optional(av::Verdict::Up);
  };
  shared::audition::AuditionPassage passage;
  passage.unreadable = {bad};
  const auto rows = av::paint_verdict_rows(nullptr, measure, 0, passage, selection, page, up,
                                           av::RowsNote{0, 9, "Thanks \u2014 noted"}, false, std::nullopt, std::nullopt);
  // The rows come back in a list of their own and must be appended here, ahead of the label.
  out.insert(out.end(), rows.shapes.begin(), rows.shapes.end());
  au::paint_selection_label_at({out, measure}, selection, 1, true, "Bars 9\u201310", blue, selection.y1 + 18);
  return out;
}

}  // namespace

// ScreensApp calls this in its first draw and reuses the result later, whatever the theme.
client::theme::Shapes scene_shapes() { return au::to_theme(scene()); }

}  // namespace notation_tools_screens
