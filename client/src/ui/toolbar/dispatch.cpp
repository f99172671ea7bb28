/*
 * Decides what the options bar shows from plain values, without drawing, and rewrites a barre's
 * label on request. bar_gate says which pills appear; selection_row picks a row for the selected
 * mark, and its Declined answer hands over to tool_row_plan, which covers the tool in hand. The
 * SelectionRow also picks the settings keys in customizing_keys. For barres, barre_restyle_target
 * finds the id that restyle_barre then works on. Only restyle_barre writes to the document; the
 * other functions here depend on nothing but their arguments.
 */
#include "client/src/ui/toolbar/dispatch.hpp"

#include <algorithm>
#include <array>

#include "client/src/barre_label/barre_label.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::ui::toolbar {

using T = ToolType;
using K = SelKind;

// A closed gate returns the default result, so the hands-free pill goes too, even with
// hands_free_on set. An open gate does not promise a settings pill: the Eraser with nothing
// selected passes through show_tool_settings and still gets none.
GateResult bar_gate(const GateInput& in) {
  GateResult g;
  const bool wanted = !in.full_screen && (in.show_tool_settings || in.tip_bar_open_here);
  // A locked timeline narrows the gate to PassageAudition but does not force it open; full screen
  // still closes it for that tool.
  const bool go = in.timeline_locked ? (wanted && in.tool == T::PassageAudition) : wanted;
  if (!go) return g;
  g.open = true;
  // These four tools have no controls of their own, so they get the settings pill only through
  // mover_selection.
  const bool tool_has_row = in.tool != T::None && in.tool != T::Eraser && in.tool != T::Mover && in.tool != T::BarFixer;
  g.settings_pill = in.show_tool_settings && !in.full_screen && (in.mover_selection || tool_has_row);
  g.tip_pill = in.tip_bar_open_here && !in.full_screen;
  g.hands_free_pill = in.hands_free_on;
  return g;
}

// The floor takes over below a board width of 190: a 180 point board gives 150, raised to 160,
// while 600 gives 570.
float row_max_width(float board_width) { return std::max(160.0f, board_width - 30); }

// A plan either carries a badge for the bar to draw (badge) or leaves it empty because the row
// brings its own (own). The kind numbers only have meaning together with their ToolRow.
ToolRowPlan tool_row_plan(ToolType tool, bool fretboard_selected) {
  auto badge = [](std::string text, ToolRow row, bool separator = true, Color32 accent = kBadgeGold) {
    ToolRowPlan p;
    p.badge = std::move(text);
    p.row = row;
    p.separator = separator;
    p.accent = accent;
    return p;
  };
  // Leaves separator false as well as the badge empty, since there is no badge to set apart from
  // the row.
  auto own = [](ToolRow row, uint8_t kind = 0) {
    ToolRowPlan p;
    p.row = row;
    p.kind = kind;
    return p;
  };
  switch (tool) {
    case T::None: return badge("\u270b Navigation Mode", ToolRow::Nothing, false, kBadgeMuted);
    case T::Pen: return badge("\u270f Pen Tool", ToolRow::PenFamily);
    case T::Highlighter: return badge("\u2712 Highlighter Tool", ToolRow::PenFamily);
    case T::Eraser: return badge("\u2702 Eraser Tool", ToolRow::Nothing, false);
    case T::Text: return badge("T Text Tool", ToolRow::Text);
    case T::Barre: return badge("\u03b2 Barre Tool", ToolRow::PenFamily);
    case T::Comment: return badge("\U0001f4ac Comment Tool", ToolRow::CommentHint);
    case T::Mover: return badge("\u2196 Select & Move", ToolRow::Nothing, false);
    case T::Audio: return badge("\U0001f50a Voice Note Tool", ToolRow::VoiceNote);
    case T::ZorvStamp: return badge("\U0001f3b8 ZORV Stamp Tool", ToolRow::ZorvStamp);
    case T::LhStamp: return badge("\U0001f3b8 LH Fingering Tool", ToolRow::LhStamp);
    case T::StringStamp: return badge("\U0001f3b8 String Stamp Tool", ToolRow::StringStamp);
    case T::Ligado: return badge("~ Ligado Tool", ToolRow::PenFamily);
    case T::VoiceHighlighter: return badge("\u266a Voice Highlighter", ToolRow::PenFamily);
    // With a diagram selected the badge is marked active and drops its leading picture; row and
    // kind stay the same.
    case T::FretboardDiagram: {
      ToolRowPlan p = badge(fretboard_selected ? "Fretboard Diagram" : "\U0001f3b8 Fretboard Diagram", ToolRow::Fretboard);
      p.active = fretboard_selected;
      return p;
    }
    case T::NotationStamp: return badge("\U0001d110 Notation Tool", ToolRow::Notation);
    case T::MetricRuler: return badge("\u2669 Metric Ruler", ToolRow::MetricRuler);
    case T::MaskingTape: return own(ToolRow::MaskingTape);
    case T::HairpinGuide: return own(ToolRow::Hairpin);
    case T::Chords: return own(ToolRow::Chords);
    case T::Staff: return own(ToolRow::Staff);
    case T::PassageAudition: return own(ToolRow::Audition);
    case T::BarFixer: return own(ToolRow::Nothing);
    case T::MagicPen: return own(ToolRow::Nothing);
    case T::BowStamp: return own(ToolRow::ViolinStamp, 0);
    case T::ViolinPositionStamp: return own(ToolRow::ViolinStamp, 1);
    case T::ViolinStringStamp: return own(ToolRow::ViolinStamp, 2);
    case T::ViolinArticulationStamp: return own(ToolRow::ViolinStamp, 3);
    case T::ShiftGuide: return own(ToolRow::ViolinGuide, 0);
    case T::BowDivisionRuler: return own(ToolRow::ViolinGuide, 1);
    case T::ViolinFingerboardDiagram: return own(ToolRow::ViolinFingerboard);
    case T::ViolinHarmonic: return own(ToolRow::ViolinHarmonic);
    case T::PianoFingeringStamp: return own(ToolRow::PianoStamp, 0);
    // Kinds follow the numbering noted at ToolRow, not the order of these cases: the pedal line is
    // 0 and the substitution guide 1.
    case T::PianoSubstitutionGuide: return own(ToolRow::PianoGuide, 1);
    case T::PianoPedalLine: return own(ToolRow::PianoGuide, 0);
    case T::PianoPedalStamp: return own(ToolRow::PianoStamp, 1);
    case T::HandDistributionGuide: return own(ToolRow::PianoGuide, 2);
    case T::PianoTouchStamp: return own(ToolRow::PianoMark);
    case T::PianoKeyboardDiagram: return own(ToolRow::PianoKeyboard);
    case T::PianoHarmonicVoicing: return own(ToolRow::PianoMark, 1);
  }
  // Reached only by a tool value that has no case above; it gets an empty row without a badge.
  return own(ToolRow::Nothing);
}

namespace {

// The Mover matches whatever the list holds, so a list names only the further tools that accept
// the selection.
bool any_of(ToolType tool, std::initializer_list<ToolType> tools) {
  return tool == T::Mover || std::find(tools.begin(), tools.end(), tool) != tools.end();
}

}  // namespace

// A selection keeps its row only under the Mover or a tool of its own family. A selected Text mark
// shows the Text row with the Text tool or the Mover, but is Declined with the Pen.
SelectionRow selection_row(SelKind kind, ToolType tool) {
  using R = SelectionRow;
  auto when = [&](std::initializer_list<ToolType> tools, R row) { return any_of(tool, tools) ? row : R::Declined; };
  // The kind is reduced by whole_of first, so a mark held by a handle is looked up as the mark
  // itself.
  switch (tools::whole_of(kind)) {
    case K::Stroke: return when({T::Pen, T::Highlighter}, R::Stroke);
    case K::Text: return when({T::Text}, R::Text);
    case K::Audio: return when({T::Audio}, R::VoiceNote);
    case K::ZorvStamp: return when({T::ZorvStamp}, R::ZorvStamp);
    case K::LhStamp: return when({T::LhStamp}, R::LhStamp);
    case K::StringStamp: return when({T::StringStamp}, R::StringStamp);
    // The empty list leaves the Mover as the only tool that shows this row.
    case K::AccidentalStamp: return when({}, R::AccidentalStamp);
    case K::Ligado: return when({T::Ligado}, R::Ligado);
    case K::MetricRuler: return when({T::MetricRuler}, R::MetricRuler);
    case K::FretboardDiagram: return when({T::FretboardDiagram}, R::Fretboard);
    case K::NotationStamp: return when({T::NotationStamp}, R::Notation);
    case K::MaskingTape: return when({T::MaskingTape}, R::MaskingTape);
    case K::HairpinGuide: return when({T::HairpinGuide}, R::Hairpin);
    case K::ViolinStamp:
      return when({T::BowStamp, T::ViolinPositionStamp, T::ViolinStringStamp, T::ViolinArticulationStamp},
                  R::ViolinStamp);
    case K::ViolinGuide: return when({T::ShiftGuide, T::BowDivisionRuler}, R::ViolinGuide);
    case K::ViolinFingerboard: return when({T::ViolinFingerboardDiagram}, R::ViolinFingerboard);
    case K::ViolinHarmonic: return when({T::ViolinHarmonic}, R::ViolinHarmonic);
    case K::ChordStamp: return when({T::Chords}, R::Chord);
    case K::StaffBar: return when({T::Staff}, R::Staff);
    case K::PianoStamp: return when({T::PianoFingeringStamp, T::PianoPedalStamp}, R::PianoStamp);
    case K::PianoGuide:
    case K::PianoGuideNotch:
      return when({T::PianoSubstitutionGuide, T::PianoPedalLine, T::HandDistributionGuide}, R::PianoGuide);
    case K::PianoMark: return when({T::PianoTouchStamp, T::PianoHarmonicVoicing}, R::PianoMark);
    case K::PianoKeyboard: return when({T::PianoKeyboardDiagram}, R::PianoKeyboard);
    default: return R::Declined;  // barres, comments, voice highlights
  }
}

// Each test relies on the earlier ones having returned, so the bounds must stay in rising order.
// Symbol 12 fails the first test, passes the second and gives 1. The results match the ViolinStamp
// kinds that tool_row_plan hands out.
uint8_t violin_stamp_kind(uint8_t symbol) {
  if (symbol <= 4) return 0;
  if (symbol <= 12) return 1;
  if (symbol <= 20) return 2;
  return 3;
}

namespace {

// The value is a position counted from 0, not the text shown, and N comes from the array, so
// adding a label also moves the limit past which "?" appears.
template <std::size_t N>
std::string stamp_badge(std::string_view head, const std::array<std::string_view, N>& labels, uint8_t i) {
  std::string s(head);
  s += " \u2022 ";
  s += i < N ? labels[i] : std::string_view("?");
  return s;
}

}  // namespace

std::string zorv_badge(uint8_t f) {
  return stamp_badge("ZORV Stamp", std::array<std::string_view, 5>{"p", "i", "m", "a", "X"}, f);
}
// The open string's "0" comes after the fingers: value 0 reads "1", value 4 reads "0", and 6 or
// more reads "?".
std::string lh_badge(uint8_t f) {
  return stamp_badge("LH Fingering", std::array<std::string_view, 6>{"1", "2", "3", "4", "0", "X"}, f);
}
// Despite reading like a string number, n counts from 0: 0 shows "1", 5 shows "6" and 6 shows "?".
std::string string_stamp_badge(uint8_t n) {
  return stamp_badge("String Stamp", std::array<std::string_view, 6>{"1", "2", "3", "4", "5", "6"}, n);
}
std::string accidental_badge(uint8_t a) {
  return stamp_badge("Accidental", std::array<std::string_view, 3>{"\u266f", "\u266d", "\u266e"}, a);
}
std::string voice_note_badge(std::string_view name) { return "\U0001f50a Voice Note \u2022 " + std::string(name); }
std::string voice_note_name(const model::AudioData& note) { return note.author; }

// The views point at string literals, so they stay valid after the returned lists are copied or
// moved. Rows without a case get two empty lists, meaning no key to write.
StyleKeys customizing_keys(SelectionRow row) {
  using R = SelectionRow;
  switch (row) {
    case R::Text: return {{"last_text_color"}, {"last_text_size"}};
    case R::LhStamp: return {{"last_lh_color"}, {"last_lh_size"}};
    case R::StringStamp: return {{"last_string_color"}, {"last_string_size"}};
    case R::ZorvStamp:
    case R::AccidentalStamp:
    case R::Notation:
      // These three rows share one look, so a change is written to the keys of all three stamp
      // tools.
      return {{"last_zorv_color", "last_lh_color", "last_string_color"},
              {"last_zorv_size", "last_lh_size", "last_string_size"}};
    default: return {};
  }
}

// ---------------------------------------------------------------------------------------------
// Barre labels

std::optional<std::string> barre_restyle_target(ToolType tool, const std::optional<SelectedItem>& magic_pen,
                                                const std::optional<SelectedItem>& mover,
                                                const std::optional<std::string>& last_placed) {
  // Compares the kind directly, without whole_of, so only a whole barre counts here. Anything else
  // falls through to the Mover's selection, which is considered whatever tool is in hand.
  if (tool == T::MagicPen && magic_pen && magic_pen->kind() == K::Barre) return magic_pen->id();
  if (mover && tools::whole_of(mover->kind()) == K::Barre) return mover->id();
  return last_placed;
}

// Every check comes before the write transaction is opened, so a refusal leaves both document and
// cache as they were.
bool restyle_barre(platform::crdt::Doc& doc, sidecar::SidecarState& cache, const std::string& id,
                   std::string_view fraction, std::string_view prefix, bool may_move) {
  if (!may_move) return false;
  // The barre as the document holds it: one read from the file or drawn by a room peer is
  // relabelled as one drawn in this session.
  auto stored = tools::stored_record(doc, tools::kinds::barre, id);
  if (!stored) return false;
  const auto parsed = client::barre_label::parse(stored->label);
  // The fret survives only by being read out of the old label, so a label that cannot be parsed
  // has nothing to rebuild from.
  if (!parsed) return false;
  model::BarreData copy = std::move(*stored);
  copy.label = client::barre_label::compose(fraction, prefix, parsed->fret);
  auto txn = doc.transact_mut();
  if (!txn) return false;
  tools::write_record(*txn, cache, tools::kinds::barre, id, copy);
  txn->commit();
  // True also when the new label equals the old one, as the two are not compared.
  return true;
}

}  // namespace client::ui::toolbar
