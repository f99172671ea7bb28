#pragma once
// The rows above an audition's selection where the user tells whether an unverified bar sounded
// right (thumbs up or down) or opens the Bar Fixer on it, with the inspector card and the thank
// you note; as shapes, with the buttons shown kept in the toolkit's memory so that the next
// frame's clicks can find them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/src/tools/audition_painters.hpp"
#include "shared/src/audition/passage.hpp"

struct ImGuiContext;

namespace client::tools::audition_verdict {

using audition::Measure;
using audition::Rect;
using audition::Shapes;
using audition::Tooltip;
using audition::UnreadableBar;
using audition::Vec2;

enum class Verdict { Up, Down };

struct RowItem {
  UnreadableBar bar;
  float left = 0, top = 0;
};
struct ShownThumb {
  Verdict verdict = Verdict::Up;
  std::uint32_t page = 0, bar = 0;
  Rect rect;
  std::uint32_t staff = 0;  // two staves of a page number their bars alike
  std::string id;           // "audition_thumb_{up|down}:{page}:{bar}", the toolkit's item id
  bool operator==(const ShownThumb&) const = default;
};
struct ShownFix {
  std::uint32_t page = 0, bar = 0;
  Rect rect;
  std::uint32_t staff = 0;
  std::string id;  // "audition_fix:{page}:{bar}", the toolkit's item id
  bool operator==(const ShownFix&) const = default;
};
// The buttons the last paint showed: the thumbs, and the Fix it buttons.
using ShownThumbs = std::vector<ShownThumb>;
using ShownFixes = std::vector<ShownFix>;
struct RowsNote {
  std::uint32_t page = 0, bar = 0;
  std::string text;  // "Thanks — noted"
  std::uint32_t staff = 0;
};
// The bar whose inspector card shows (a click on its box toggles it).
struct InspectedBar {
  std::uint32_t page = 0, bar = 0;
  std::uint32_t staff = 0;
};
struct RowsPaint {
  Shapes shapes;
  std::vector<ShownThumb> thumbs;
  std::vector<ShownFix> fixes;
  std::optional<Tooltip> tooltip;  // the button under the pointer
  bool pointing_hand = false;
};
// The verdict remembered for a bar of a page's staff.
using VerdictLookup = std::function<std::optional<Verdict>(std::uint32_t page, std::uint32_t staff, std::uint32_t bar)>;

using shared::audition::AuditionPassage;

// The doubtful bars of the passage that get a row: all of them, unless the passage restricts its
// rows; then, while it allows them, those it played something in, and otherwise none.
std::vector<UnreadableBar> row_bars(const AuditionPassage& passage);
std::vector<RowItem> thumb_rows(const AuditionPassage& passage, Rect selection, Rect page);
// The rows of the passage's doubtful bars on one page (`page_index`), whose rectangle on screen is
// `page`. `serif` measures the texts in the serif face (the card's body and the note); `m` when unset.
// The buttons shown replace those kept in the memory of the toolkit context `gui` (the current
// one when null; nothing is kept without a context).
RowsPaint paint_verdict_rows(ImGuiContext* gui, const Measure& m, std::uint32_t page_index,
                             const AuditionPassage& passage, Rect selection, Rect page, const VerdictLookup& verdict,
                             const std::optional<RowsNote>& note, bool picture, std::optional<InspectedBar> inspected,
                             std::optional<Vec2> pointer, const Measure& serif = {});
std::string fix_it_help(const UnreadableBar& bar);
std::string inspector_heading(const UnreadableBar& bar);

// The thumbs and the Fix it buttons kept in the toolkit's temporary memory under two fixed ids,
// from one frame's paint to the next frame's clicks (`gui` null: the current context; none kept:
// empty lists).
void store_shown(ImGuiContext* gui, ShownThumbs thumbs, ShownFixes fixes);
const ShownThumbs& shown_thumbs(ImGuiContext* gui);
const ShownFixes& shown_fixes(ImGuiContext* gui);
// The Fix it button, and the verdict thumb, that the last paint showed on a page under a screen
// point (each rectangle widened by 2); none when there is none.
const ShownFix* fix_at(ImGuiContext* gui, std::uint32_t page, Vec2 p);
const ShownThumb* thumb_at(ImGuiContext* gui, std::uint32_t page, Vec2 p);
// Both kept lists emptied: no rows are shown, or their passage went.
void clear_thumbs(ImGuiContext* gui);

}  // namespace client::tools::audition_verdict
