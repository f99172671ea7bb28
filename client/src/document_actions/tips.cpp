/*
 * Picks the tips the pill cycles through and tracks, rail by rail, whether the tip bar is open and
 * which tips are new. A tool gives tip numbers, the numbers give texts, a rail gives tools, and a
 * rail's tips are its tools' banks joined without repeats. tip_deck asks the ledger in TipSettings
 * which of those are new and puts them ahead of the current tool's bank. Closing, toggling and
 * migrating change the settings and raise the saves count, while the other functions only read
 * them. Tips travel as views into one static table and are compared by text.
 */
#include "client/src/document_actions/tips.hpp"

#include "client/src/ui/chrome/rail.hpp"

#include <algorithm>
#include <array>

namespace client::document_actions {

namespace {

using tools::ToolType;

// The tips exactly as the pill shows them, numbered from 1 in this order.
constexpr std::string_view kTips[66] = {
    "💡 Scroll with the mouse wheel or trackpad to move through the score.",
    "💡 Hold Ctrl (or Cmd) and scroll the mouse wheel to zoom in and out smoothly.",
    "💡 Press Ctrl+0 (or Cmd+0) to reset the document zoom to 100%.",
    "💡 Moving your mouse across the score broadcasts your live cursor position and name to everyone in the room.",
    "💡 Use 'Mine Only' in the View menu to focus on your own annotations during rehearsals.",
    "💡 Pick a tool from the toolbox above to start annotating the score.",
    "💡 Right-click a bar to open the Bar Fixer and repair unread or doubtful notes in it.",
    "💡 Press Ctrl+R to go back to the tool you used before; press it again to return.",
    "💡 Click once without dragging to place a round dot: a staccato, a fingering dot or a dab on a note.",
    "💡 A dot is as wide as the stroke: pick a thicker width for a bolder dot.",
    "💡 Turn on Straight Line in this bar to rule a straight stroke; hold Shift to snap it to 45°.",
    "💡 Ctrl+Z (or Cmd+Z) undoes the last mark; Ctrl+Shift+Z (or Cmd+Shift+Z) brings it back.",
    "💡 Press 1 to 9 to pick a notation from the Notation Toolbar, then click the score to stamp it.",
    "💡 Closed the Notation Toolbar? Middle-click the page to bring it back.",
    "💡 Click and drag across drawn ink strokes to erase them cleanly as you go.",
    "💡 Click a stamp, a text box or a diagram to delete it outright.",
    "💡 Erased the wrong thing? Ctrl+Z (or Cmd+Z) puts it straight back.",
    "💡 Click any annotation to select it, then drag it to move it or drag a handle to resize it.",
    "💡 Select an annotation and its colour, size and notation settings appear in this bar, ready to change.",
    "💡 Double-click any fretboard diagram to re-open the interactive chord grid editor.",
    "💡 Press Escape to clear the selection and put these settings away.",
    "💡 Click beside a note to stamp the armed mark; a right-click stamps an X instead.",
    "💡 After a stamp from the Notation Toolbar, your previous tool comes back by itself; Esc gives it back without stamping.",
    "💡 Click the plus on the Notation Toolbar to choose which notations it holds, up to nine.",
    "💡 Drag a notation along the Notation Toolbar to rearrange it; drag the dotted grip to move the whole bar.",
    "💡 Closed the Notation Toolbar? Middle-click the page to bring it back, or use View ▸ Notation Toolbar.",
    "💡 Click a notation under Recent in this bar to hold it: every click on the score stamps it, no palette. Esc lets go.",
    "💡 Double-click a notation on the score to change it to another mark.",
    "💡 Drag across a passage to draw it: pick < crescendo, > decrescendo or an arrow on the bar first.",
    "💡 Click a hairpin to select it, then drag a jaw tip to open it wider, an end to re-aim it, or its line to move it.",
    "💡 Click over a bar to stamp the chord on the bar; a quick chip (Maj, Min, Dom7, 7th, Phryg) changes it first.",
    "💡 Click a chord, or Double-click it with the Mover, to open it in the builder: every change rewrites it in place.",
    "💡 Select a chord and press Play to hear it. In a room you lead, the chip beside Play sends it to everyone.",
    "💡 Click on blank page to place a staff, or Drag to make it as long as you like. Click on the staff to write the armed note.",
    "💡 Click a note to select it: the card moves it up or down, earlier or later, or deletes it. Chord stacks heads on one note.",
    "💡 Drag the staff's grips to move, lengthen or scale it. Press Play to hear it at the metronome's tempo.",
    "💡 Double-click over a note to place an Up-Bow; double-click a bow mark to flip it.",
    "💡 A single click places the armed bow mark; a click on a bow mark turns it the other way.",
    "💡 Drag from the note a finger leaves to the note it lands on to draw a shift guide.",
    "💡 Dashed is a clean technical shift; Wavy is a portamento the audience should hear.",
    "💡 Turn on the ghost note to show where the old finger arrives before the new one drops.",
    "💡 Drag across a phrase to lay a bow division ruler along it; a click lays a short one.",
    "💡 Pick how much bow the phrase spends, and where the bow meets the string: Tasto, Ord. or Pont.",
    "💡 Ticks split the lane into equal parts of the bow, one per beat or note group.",
    "💡 Click the score to drop a fingerboard diagram in the armed pattern, then tap its grid to place fingers.",
    "💡 Tap beside two touching fingers to bracket the half step; tap a finger again for the next one.",
    "💡 Double-click a diagram, or use Edit Grid, to change a pattern already on the page.",
    "💡 Click a note to mark a harmonic: a natural ◊ on an open string, or an artificial one on a stopped note.",
    "💡 Touch 4th sounds two octaves above the stopped note; turn on Sounding pitch to print it.",
    "💡 Press beside a note and drag toward a finger on the dial: 1–5, R1–R5 or L1–L5. Release to stamp it.",
    "💡 A quick tap stamps the last finger you picked again; R and L numbers come in their hand's colour.",
    "💡 ( ) brackets the number as an editor's suggestion rather than the composer's.",
    "💡 Drag from the first finger's note to the second's; the dial opens where you let go. Drag toward 5–4, 1–2, thumb under (1_) or a crossing (3^).",
    "💡 A tap in the dial's middle, or a press anywhere else, keeps the last mark you picked.",
    "💡 Drag under the bars the pedal holds: a hook down, the line, a hook up. A click places one a fifth of the page wide.",
    "💡 Click the line where the pedal changes to add a notch; drag a notch to move it, click it to remove it.",
    "💡 Press under a note and drag toward Ped., *, U.C., T.C. or Sost. on the dial; release to stamp it. A tap repeats the last one.",
    "💡 Click a Ped. again to turn it into its release, and a U.C. into a T.C.",
    "💡 Drag along the notes one hand takes; on the dial pick RH or LH for a bracket, Up or Down for a clef crossing, or Split.",
    "💡 A clef crossing's arrow points up or down whichever way you dragged; a tap in the dial's middle keeps the last mark.",
    "💡 Press over a note and drag to a wedge: Drop for arm weight, Lift for a wrist lift, Roll for a drop-roll, Cant. to sing the top voice.",
    "💡 A quick tap places the last touch mark again.",
    "💡 Press where the diagram goes and drag to a hand shape: five-finger, a triad or its inversions, or an octave.",
    "💡 Edit Keys (or a double-click on a diagram) opens its keys: click one for the thumb, again for the next finger.",
    "💡 Drag from the chord to a numeral, and on out to a figure to add its inversion: V then 6/5 is V six-five.",
    "💡 The Voice chip marks which voice should sing over the others; a tap repeats the last numeral.",
};

// Numbers count from 1, and their order is the order in which the pill shows them. Every number
// must lie between 1 and 66, because tool_bank indexes the table without a check. Banks may share
// numbers, as 7 and 8 are shared here; union_of_banks drops the repeats. The switch has no
// default, so a compiler can warn when a new tool has no case.
std::vector<int> bank_numbers(ToolType t) {
  switch (t) {
    case ToolType::None: return {1, 2, 3, 4, 5, 6, 7, 8};
    case ToolType::Pen: return {9, 10, 11, 7, 8};
    case ToolType::Highlighter:
    case ToolType::Text:
    case ToolType::Barre:
    case ToolType::Comment:
    case ToolType::Audio:
    case ToolType::Ligado:
    case ToolType::VoiceHighlighter:
    case ToolType::FretboardDiagram:
    case ToolType::MetricRuler:
    case ToolType::MaskingTape:
    case ToolType::PassageAudition:
    case ToolType::BarFixer:
    case ToolType::MagicPen:
    case ToolType::ViolinPositionStamp:
    case ToolType::ViolinStringStamp:
    // The whole run of cases above shares this bank, so changing it changes the tips of all those
    // tools; a tool that needs its own tips has to be taken out of the run.
    case ToolType::ViolinArticulationStamp: return {7, 12, 13, 14, 8};
    case ToolType::Eraser: return {15, 16, 17};
    case ToolType::Mover: return {18, 19, 20, 21};
    case ToolType::ZorvStamp:
    case ToolType::LhStamp:
    case ToolType::StringStamp: return {22, 12};
    case ToolType::NotationStamp: return {13, 23, 24, 25, 26, 27, 28, 8};
    case ToolType::HairpinGuide: return {29, 30};
    case ToolType::Chords: return {31, 32, 33};
    case ToolType::Staff: return {34, 35, 36};
    case ToolType::BowStamp: return {37, 38, 7};
    case ToolType::ShiftGuide: return {39, 40, 41};
    case ToolType::BowDivisionRuler: return {42, 43, 44};
    case ToolType::ViolinFingerboardDiagram: return {45, 46, 47};
    case ToolType::ViolinHarmonic: return {48, 49};
    case ToolType::PianoFingeringStamp: return {50, 51, 52};
    case ToolType::PianoSubstitutionGuide: return {53, 54};
    case ToolType::PianoPedalLine: return {55, 56};
    case ToolType::PianoPedalStamp: return {57, 58};
    case ToolType::HandDistributionGuide: return {59, 60};
    case ToolType::PianoTouchStamp: return {61, 62};
    case ToolType::PianoKeyboardDiagram: return {63, 64};
    case ToolType::PianoHarmonicVoicing: return {65, 66};
  }
  // A value without a case gets an empty bank, which is one way for tip_deck to come back empty.
  return {};
}

// The order matters: in a joined list a tip stands where the first tool that has it stands. The
// list is built on the first call and handed out by reference from then on.
const std::vector<ToolType>& common_tools() {
  static const std::vector<ToolType> tools = {ToolType::MagicPen, ToolType::Pen,    ToolType::Highlighter,
                                              ToolType::Eraser,   ToolType::Text,   ToolType::Comment,
                                              ToolType::Audio,    ToolType::Mover};
  return tools;
}

// Appends the common tools and then None to a rail's own tools. The rail's own tips therefore come
// first and the general ones from None's bank come last. A tool may end up in the list twice, as
// Eraser does on the main rail; that costs nothing in the joined tips, where each text is kept
// once.
std::vector<ToolType> with_common(std::vector<ToolType> first) {
  first.insert(first.end(), common_tools().begin(), common_tools().end());
  first.push_back(ToolType::None);
  return first;
}

// The lists are built once and returned by reference, so callers may hold on to them. A name that
// matches none of the four tests, "favorites" included, gets the main list, so set_tools and
// set_tips handle the favourites before they call this.
const std::vector<ToolType>& fixed_tools(std::string_view rail) {
  using T = ToolType;
  // Naming Eraser here, ahead of the common tools, brings its tips to the front. The joined
  // numbers for this rail run 15, 16, 17 from Eraser, 7, 12, 13, 14, 8 from BarFixer, 9, 10, 11
  // from Pen, 18 to 21 from Mover and 1 to 6 from None: 21 tips in all.
  static const std::vector<ToolType> main = with_common({T::Eraser, T::BarFixer});
  static const std::vector<ToolType> music =
      with_common({T::Ligado, T::VoiceHighlighter, T::NotationStamp, T::MetricRuler, T::MaskingTape, T::HairpinGuide,
                   T::Chords, T::Staff, T::PassageAudition});
  static const std::vector<ToolType> violin = with_common(
      {T::BowStamp, T::BowDivisionRuler, T::ViolinArticulationStamp, T::Ligado, T::ViolinPositionStamp,
       T::ViolinStringStamp, T::ShiftGuide, T::ViolinFingerboardDiagram, T::ViolinHarmonic, T::VoiceHighlighter,
       T::HairpinGuide, T::NotationStamp, T::MetricRuler, T::MaskingTape, T::Chords, T::Staff, T::PassageAudition});
  static const std::vector<ToolType> guitar = with_common(
      {T::Barre, T::Ligado, T::VoiceHighlighter, T::HairpinGuide, T::LhStamp, T::ZorvStamp, T::StringStamp,
       T::NotationStamp, T::MetricRuler, T::MaskingTape, T::FretboardDiagram, T::Chords, T::Staff,
       T::PassageAudition});
  static const std::vector<ToolType> piano = with_common(
      {T::PianoFingeringStamp, T::PianoSubstitutionGuide, T::HandDistributionGuide, T::PianoKeyboardDiagram,
       T::PianoPedalLine, T::PianoPedalStamp, T::PianoTouchStamp, T::Ligado, T::HairpinGuide,
       T::PianoHarmonicVoicing, T::VoiceHighlighter, T::NotationStamp, T::MetricRuler, T::MaskingTape, T::Chords,
       T::Staff, T::PassageAudition});
  if (rail == "music") return music;
  if (rail == "violin") return violin;
  if (rail == "guitar") return guitar;
  if (rail == "piano") return piano;
  return main;
}


}  // namespace

// The rail names and their order come from the rail chrome's own list, and set_tips indexes that
// same list, so the two cannot drift apart.
std::span<const std::string_view> tip_rails() { return ui::chrome::RailSet; }

// Number 1 is the first entry of the table and 66 the last; anything outside gives an empty view
// instead of reading past the array.
std::string_view tip_text(int number) { return number >= 1 && number <= 66 ? kTips[number - 1] : std::string_view(); }

std::vector<std::string_view> tool_bank(ToolType tool) {
  std::vector<std::string_view> out;
  // Turns the 1-based number into an index. The views point at string literals and so stay valid
  // for the whole run of the program.
  for (int n : bank_numbers(tool)) out.push_back(kTips[n - 1]);
  return out;
}

// The favourites rail holds the user's tools in the order tool_for_id returns them, then None for
// the general tips. Unlike the fixed rails it gets no common tools. The result is a copy, so a
// caller may change it without touching the shared lists.
std::vector<ToolType> set_tools(std::string_view rail, std::span<const std::string> favorites) {
  if (rail != "favorites") return fixed_tools(rail);
  std::vector<ToolType> out = tools::favorite_ids::tool_for_id(favorites);
  out.push_back(ToolType::None);
  return out;
}

// Keeps each tip at its first appearance, so the order of the tools decides the order of the tips.
// Pen followed by Highlighter gives 9, 10, 11, 7, 8 and then 12, 13, 14, since 7 and 8 are already
// there. The search is linear, which is enough for a table of 66.
std::vector<std::string_view> union_of_banks(std::span<const ToolType> tools) {
  std::vector<std::string_view> out;
  for (auto tool : tools)
    for (auto tip : tool_bank(tool))
      if (std::find(out.begin(), out.end(), tip) == out.end()) out.push_back(tip);
  return out;
}

std::vector<std::string_view> set_tips(std::string_view rail, std::span<const std::string> favorites) {
  // The favourites can change between calls, so their tips are worked out each time and are kept
  // out of the cache below.
  if (rail == "favorites") {
    auto tools = set_tools(rail, favorites);
    return union_of_banks(tools);
  }
  // The joined lists depend only on constant tables, so they are computed on the first call and
  // kept. Initialisation of a local static runs once even when several threads arrive together.
  // Callers get copies, so nobody can alter the kept lists.
  static const auto computed = [] {
    std::array<std::vector<std::string_view>, 5> lists;
    // Covers the first five rails; the favourites, last in the fixed order, were dealt with above.
    // List i belongs to rail i, and the lookup below counts on that.
    for (std::size_t i = 0; i < 5; ++i) {
      const auto& tools = fixed_tools(ui::chrome::RailSet[i]);
      lists[i] = union_of_banks(tools);
    }
    return lists;
  }();
  for (std::size_t i = 0; i < 5; ++i)
    if (ui::chrome::RailSet[i] == rail) return computed[i];
  // An unknown rail gets the first rail's tips, in line with fixed_tools, which falls back to the
  // main list. The two agree as long as "main" stays first in RailSet.
  return computed[0];
}

// Puts the rail's new tips first and then the rest of the current tool's bank. With Pen in hand
// (9, 10, 11, 7, 8) and 7 and 15 new, the deck is 7, 15, 9, 10, 11, 8. A new tip can thus belong
// to another tool of the rail.
std::vector<std::string_view> tip_deck(const TipSettings& s, std::string_view rail, ToolType current,
                                       std::span<const std::string> favorites) {
  auto bank = tool_bank(current);
  auto tips = set_tips(rail, favorites);
  auto fresh = s.ledger.new_tips(rail, tips);
  // With nothing new the deck is the bank alone, in its own order.
  if (fresh.empty()) return bank;
  for (auto tip : bank)
    if (std::find(fresh.begin(), fresh.end(), tip) == fresh.end()) fresh.push_back(tip);
  return fresh;
}

// Says whether the tip the pill shows at this index is one of the rail's new ones. The arguments
// must be those used to draw the pill, because the deck is rebuilt here and its order depends on
// the rail, the tool, the favourites and the ledger.
bool current_tip_is_new(const TipSettings& s, std::string_view rail, ToolType current,
                        std::span<const std::string> favorites, std::uint64_t pill_index) {
  auto deck = tip_deck(s, rail, current, favorites);
  // Besides having nothing to show, an empty deck would make the remainder below a division by
  // zero.
  if (deck.empty()) return false;
  // The index may grow without limit and wraps round the deck: with 6 tips, index 8 shows the one
  // at position 2.
  auto shown = deck[pill_index % deck.size()];
  auto tips = set_tips(rail, favorites);
  auto fresh = s.ledger.new_tips(rail, tips);
  return std::find(fresh.begin(), fresh.end(), shown) != fresh.end();
}

// The ledger decides from three things together: the rail, the rail's present tips and the switch
// shared by all rails.
bool tip_bar_open_here(const TipSettings& s, std::string_view rail, std::span<const std::string> favorites) {
  auto tips = set_tips(rail, favorites);
  return s.ledger.visible(rail, tips, s.show_tip_bar);
}

// Closing hands the ledger this rail's full list of tips, not just the one on show, and leaves the
// shared switch as it is, so the close is recorded for this rail.
void close_tip_bar_here(TipSettings& s, std::string_view rail, std::span<const std::string> favorites) {
  auto tips = set_tips(rail, favorites);
  s.ledger.close(rail, tips);
  ++s.saves;
}

void toggle_tip_bar_here(TipSettings& s, std::string_view rail, std::span<const std::string> favorites) {
  // The early return matters: close_tip_bar_here has already raised the saves count, and going on
  // would turn the bar back on.
  if (tip_bar_open_here(s, rail, favorites)) {
    close_tip_bar_here(s, rail, favorites);
    return;
  }
  // Opening turns on the switch shared by all rails, since the bar may have been hidden by that
  // rather than by this rail's own entry.
  s.show_tip_bar = true;
  // Looks the rail up without inserting, so a rail the ledger does not know yet gets no entry
  // merely from being opened.
  if (auto it = s.ledger.find(std::string(rail)); it != s.ledger.end()) it->second.open = true;
  ++s.saves;
}

// Runs its work once per settings: the flag is set first, and later calls return before touching
// anything. TipSettings starts with the flag true, so this acts only on settings whose flag was
// cleared elsewhere.
void migrate_tip_ledger(TipSettings& s, std::span<const std::string> favorites) {
  if (s.migrated) return;
  s.migrated = true;
  if (!s.show_tip_bar) {
    std::vector<std::pair<std::string_view, std::vector<std::string_view>>> rails;
    // Every rail is gathered, the favourites too, with the tips the favourites give at this
    // moment; favourites added later may bring tips that were not in this list.
    for (auto rail : ui::chrome::RailSet) rails.emplace_back(rail, set_tips(rail, favorites));
    s.ledger.seed_all_seen(rails);
    // Done after the test above, which needs the old value, so that from here on the ledger's
    // entries, not the shared switch, keep the bar quiet.
    s.show_tip_bar = true;
  }
  // Counted even when the bar was already on and nothing was seeded, because the migrated flag
  // itself has changed.
  ++s.saves;
}

}  // namespace client::document_actions
