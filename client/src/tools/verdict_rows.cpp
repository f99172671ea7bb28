/*
 * Lays out, paints and hit-tests the small button rows above an audition's selection. A paint
 * picks the bars with row_bars, places them with thumb_rows, turns each into shapes and button
 * rectangles, and hands those rectangles to store_shown. Clicks are then answered by fix_at and
 * thumb_at from the stored lists alone, so they match what was last painted and not a fresh
 * layout. The lists belong to a toolkit context, and each store replaces both of them.
 */
#include "client/src/tools/verdict_rows.hpp"

#include <algorithm>

#include <fmt/format.h>

#include <imgui.h>

#include "client/src/theme/style.hpp"

namespace client::tools::audition_verdict {

using audition::measure;
using audition::Rgba;
using audition::ShapeKind;

namespace {

// kRow is the width of a full row: three buttons of 18 and two gaps of 4 make 62. A row that shows
// just the fix button still takes up this width in the layout.
constexpr float kButton = 18, kGap = 4, kRow = 62;
constexpr Rgba kFill = {0xFD, 0xE6, 0xE4, 255}, kHover = {233, 212, 210, 235}, kChosenRed = {0xD6, 0x40, 0x40, 255},
               kInk = {0x8C, 0x1C, 0x1C, 255}, kWhite = {255, 255, 255, 255};

using shared::audition::spaced;

// The radius 9 is half of kButton, so the circle exactly fills its square; the two must change
// together. A chosen button keeps its red fill under the pointer, where only the thicker ring
// shows the hover.
void button(Shapes& out, Rect sq, bool hovered, bool chosen) {
  const Vec2 c{(sq.x0 + sq.x1) / 2, (sq.y0 + sq.y1) / 2};
  out.push_back({ShapeKind::Circle, {}, 9, 0, chosen ? kChosenRed : hovered ? kHover : kFill, {c}, {}, 0});
  out.push_back({ShapeKind::Ring, {}, 9, hovered ? 1.25f : 0.75f, kChosenRed, {c}, {}, 0});
}

}  // namespace

std::vector<UnreadableBar> row_bars(const AuditionPassage& passage) {
  if (!passage.verdict_rows_restricted()) return passage.unreadable;
  std::vector<UnreadableBar> out;
  if (!passage.verdict_rows_allowed()) return out;
  for (const auto& b : passage.unreadable)
    if (b.fill) out.push_back(b);
  return out;
}

std::vector<RowItem> thumb_rows(const AuditionPassage& passage, Rect s, Rect r) {
  auto list = row_bars(passage);
  // Two staves can hold bars of the same number; the stable sort keeps those in the passage's
  // order, so their lines do not swap between frames.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.bar < b.bar; });
  const float limit = s.x1 - 22 - 4;
  // A row that would pass the limit is pulled back to end there. In a selection narrower than 88
  // that point lies left of the selection, so the row starts at the selection's left edge and runs
  // past the limit.
  const float latest = std::max(limit - kRow, s.x0);
  std::vector<RowItem> out;
  std::vector<std::pair<float, int>> placed;  // start, line
  for (const auto& b : list) {
    const float x = std::max(r.x0 + b.x0 * r.width(), s.x0);
    const float start = x + 2 + kRow <= limit ? x + 2 : latest;
    int line = 0;
    // Both comparisons are strict, so rows whose starts are exactly 66 apart, one row and one gap,
    // share a line.
    const auto overlaps = [&](float other) { return start < other + kRow + kGap && other < start + kRow + kGap; };
    // This ends at the latest on the first line that holds no row yet.
    while (std::any_of(placed.begin(), placed.end(),
                       [&](const auto& p) { return p.second == line && overlaps(p.first); }))
      ++line;
    placed.emplace_back(start, line);
    out.push_back({b, start, s.y0 - 4 - kButton - static_cast<float>(line) * 22});
  }
  return out;
}

// A bar with a fill gets the general advice alone; one without also gets the reason it could not
// be read and the warning that the passage won't play.
std::string fix_it_help(const UnreadableBar& b) {
  const std::string tail = "Open the Bar Fixer on this bar to correct or add notes. Passage Audition then plays what you wrote.";
  if (b.fill) return tail;
  return fmt::format("We couldn't fully read bar {} ({}), so this passage won't play. ", b.bar, spaced(b.reason)) + tail;
}

std::string inspector_heading(const UnreadableBar& b) { return fmt::format("Bar {}: {}", b.bar, spaced(b.reason)); }

RowsPaint paint_verdict_rows(ImGuiContext* gui, const Measure& m, std::uint32_t page_index, const AuditionPassage& passage, Rect s, Rect r,
                             const VerdictLookup& verdict, const std::optional<RowsNote>& note, bool picture,
                             std::optional<InspectedBar> inspected, std::optional<Vec2> pointer,
                             const Measure& serif) {
  RowsPaint out;
  const Measure& ms = serif ? serif : m;
  const auto over = [&](Rect sq) { return pointer && sq.contains(*pointer); };
  for (const auto& item : thumb_rows(passage, s, r)) {
    const auto& b = item.bar;
    float e = item.left;
    const float f = item.top, i = f + kButton, mid = (f + i) / 2;
    if (!b.fixed && b.fill) {
      // With no lookup given, nothing is remembered, and an empty optional equals neither verdict,
      // so neither thumb is drawn as chosen.
      const auto remembered = verdict ? verdict(page_index, b.staff, b.bar) : std::nullopt;
      for (Verdict v : {Verdict::Up, Verdict::Down}) {
        const Rect sq{e, f, e + kButton, i};
        const bool hovered = over(sq), chosen = remembered == v;
        button(out.shapes, sq, hovered, chosen);
        const std::string glyph = v == Verdict::Up ? "\U0001F44D" : "\U0001F44E";
        const auto t = measure(m, glyph, 11);
        out.shapes.push_back({ShapeKind::Text,
                              {(sq.x0 + sq.x1 - t[0]) / 2, mid - t[1] / 2, (sq.x0 + sq.x1 + t[0]) / 2, mid + t[1] / 2},
                              0, 0, chosen ? kWhite : kInk, {}, glyph, 11});
        const auto id = fmt::format("audition_thumb_{}:{}:{}", v == Verdict::Up ? "up" : "down", page_index, b.bar);
        out.thumbs.push_back({v, page_index, b.bar, sq, b.staff, id});
        if (hovered) {
          if (v == Verdict::Up)
            out.tooltip = Tooltip{id, "Sounds right",
                                  picture ? "Tell us we played this bar right. Sends the notes we heard and a picture "
                                            "of this bar."
                                          : "Tell us we played this bar right. Sends the notes we heard."};
          else
            out.tooltip = Tooltip{id, "Something's off", "Tell us what we got wrong in this bar."};
        }
        // Moves the left edge on, so the fix button lands after the thumbs or takes their place
        // when there are none. From a left of 112 the thumbs sit at 112 and 134 and the fix button
        // at 156, ending at 174, which is 112 plus kRow.
        e += kButton + kGap;
      }
    }
    const Rect fix{e, f, e + kButton, i};
    const bool hovered = over(fix);
    button(out.shapes, fix, hovered, false);
    out.shapes.push_back({ShapeKind::BarFixerIcon, {fix.x0 + 3, fix.y0 + 3, fix.x1 - 3, fix.y1 - 3}, 0, 0, kInk, {},
                          {}, 0});
    out.fixes.push_back({page_index, b.bar, fix, b.staff, fmt::format("audition_fix:{}:{}", page_index, b.bar)});
    if (hovered) {
      // One tooltip id for each bar, so that moving between two fix buttons starts a new tooltip.
      out.tooltip = Tooltip{fmt::format("audition_fix_tip:{}", b.bar), "Fix it", fix_it_help(b)};
      out.pointing_hand = true;
    }
    if (inspected && inspected->page == page_index && inspected->staff == b.staff && inspected->bar == b.bar) {
      const std::string heading = inspector_heading(b), body = "Detected: " + b.detected_label;
      const auto th = measure(m, heading, 11), tb = measure(ms, body, 11.5f);
      // The bar's position is a fraction of the page, so the card hangs 10 below the staff on
      // screen, independent of the line its button row was given.
      const float left = r.x0 + b.x0 * r.width(), top = r.y0 + b.staff_bottom * r.height() + 6 + 4;
      // The extra 16 is a margin of 8 on each side; the extra 14 is 5 above the heading, 4 between
      // the texts and 5 below the body. The text positions below rely on the same numbers.
      const Rect card{left, top, left + std::max(th[0], tb[0]) + 16, top + th[1] + tb[1] + 14};
      out.shapes.push_back({ShapeKind::Fill, card, 6, 0, kFill, {}, {}, 0});
      out.shapes.push_back({ShapeKind::Outline, card, 6, 0.75f, kChosenRed, {}, {}, 0});
      out.shapes.push_back({ShapeKind::Text, {left + 8, top + 5, left + 8 + th[0], top + 5 + th[1]}, 0, 0, kInk, {},
                            heading, 11});
      out.shapes.push_back({ShapeKind::Text,
                            {left + 8, top + th[1] + 9, left + 8 + tb[0], top + th[1] + 9 + tb[1]}, 0, 0, kInk, {},
                            body, 11.5f, true});
    }
    if (note && note->page == page_index && note->staff == b.staff && note->bar == b.bar) {
      const auto t = measure(ms, note->text, 11);
      const Rect pill{fix.x1 + 6, f, fix.x1 + 6 + t[0] + 12, i};
      out.shapes.push_back({ShapeKind::Fill, pill, 9, 0, kFill, {}, {}, 0});
      out.shapes.push_back({ShapeKind::Text, {pill.x0 + 6, mid - t[1] / 2, pill.x0 + 6 + t[0], mid + t[1] / 2}, 0, 0,
                            kInk, {}, note->text, 11, true});
    }
  }
  // Runs even when no row was painted, so that buttons from an earlier frame stop taking clicks.
  store_shown(gui, out.thumbs, out.fixes);
  return out;
}

namespace {

// The two lists live in the toolkit's temporary memory, each under its own fixed id.
constexpr std::uint32_t kThumbsId = 0x7468756du;  // "thum"
constexpr std::uint32_t kFixesId = 0x66697869u;   // "fixi"

ImGuiContext* context_or_current(ImGuiContext* gui) { return gui ? gui : ImGui::GetCurrentContext(); }

// A button's rectangle widened by 2 on every side holds the point.
bool near(const Rect& r, Vec2 p) { return p[0] >= r.x0 - 2 && p[0] <= r.x1 + 2 && p[1] >= r.y0 - 2 && p[1] <= r.y1 + 2; }

// The first button in paint order wins. Buttons 4 apart, each widened by 2, meet on one shared
// edge, and a point exactly there goes to the left one.
template <class Button>
const Button* button_at(const std::vector<Button>& shown, std::uint32_t page, Vec2 p) {
  for (const Button& b : shown)
    if (b.page == page && near(b.rect, p)) return &b;
  return nullptr;
}

}  // namespace

void store_shown(ImGuiContext* gui, ShownThumbs thumbs, ShownFixes fixes) {
  gui = context_or_current(gui);
  if (!gui) return;
  theme::temp_value<ShownThumbs>(gui, kThumbsId) = std::move(thumbs);
  theme::temp_value<ShownFixes>(gui, kFixesId) = std::move(fixes);
}

namespace {

// One kept list, or an empty one where none is kept.
template <class List>
const List& kept(ImGuiContext* gui, std::uint32_t id) {
  // Gives the returned reference something to refer to when there is no context or no stored list.
  static const List none;
  gui = context_or_current(gui);
  const List* shown = gui ? theme::temp_peek<List>(gui, id) : nullptr;
  return shown ? *shown : none;
}

}  // namespace

const ShownThumbs& shown_thumbs(ImGuiContext* gui) { return kept<ShownThumbs>(gui, kThumbsId); }

const ShownFixes& shown_fixes(ImGuiContext* gui) { return kept<ShownFixes>(gui, kFixesId); }

// The pointer leads into the kept list, so use it before the next paint or clear_thumbs replaces
// that list.
const ShownFix* fix_at(ImGuiContext* gui, std::uint32_t page, Vec2 p) { return button_at(shown_fixes(gui), page, p); }

const ShownThumb* thumb_at(ImGuiContext* gui, std::uint32_t page, Vec2 p) {
  return button_at(shown_thumbs(gui), page, p);
}

void clear_thumbs(ImGuiContext* gui) { store_shown(gui, {}, {}); }

}  // namespace client::tools::audition_verdict
