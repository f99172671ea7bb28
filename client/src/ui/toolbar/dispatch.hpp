#pragma once
// What the options bar shows, as plain decisions: whether the bar, the tip pill and the
// hands-free pill are drawn this frame; which badge and row a tool gets; which row a selection
// gets; and the barre label rewrite that the barre row's fraction and prefix ask for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/model/marks.hpp"
#include "client/src/model/stamps.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::ui::toolbar {

using theme::Color32;
using tools::SelectedItem;
using tools::SelKind;
using tools::ToolType;

// ---------------------------------------------------------------------------------------------
// The gate

struct GateInput {
  bool full_screen = false;
  bool show_tool_settings = true;
  bool tip_bar_open_here = false;
  bool timeline_locked = false;
  ToolType tool = ToolType::None;
  bool mover_selection = false;
  bool hands_free_on = false;
};
struct GateResult {
  bool open = false;  // the frame passes the gate: its tip context is kept up to date
  bool settings_pill = false, tip_pill = false, hands_free_pill = false;
};
GateResult bar_gate(const GateInput& in);

// The row's widest: the board's width less 30 points, never under 160.
float row_max_width(float board_width);

// ---------------------------------------------------------------------------------------------
// The tool's row

enum class ToolRow : uint8_t {
  Nothing,
  PenFamily,
  Text,
  CommentHint,
  VoiceNote,
  ZorvStamp,
  LhStamp,
  StringStamp,
  Fretboard,
  Notation,
  MetricRuler,
  MaskingTape,
  Hairpin,
  Chords,
  Staff,
  Audition,
  ViolinStamp,       // kind 0 bow, 1 position, 2 string, 3 articulation
  ViolinGuide,       // kind 0 shift line, 1 bow-division ruler
  ViolinFingerboard,
  ViolinHarmonic,
  PianoStamp,        // kind 0 fingering, 1 pedal
  PianoGuide,        // kind 0 pedal line, 1 substitution, 2 hands
  PianoMark,         // kind 0 touch stamp, 1 harmony
  PianoKeyboard,
};

inline constexpr Color32 kBadgeGold = theme::rgb(0xDC, 0xBE, 0x8C);
inline constexpr Color32 kBadgeMuted = theme::rgb(0xAA, 0x96, 0x7D);
inline constexpr std::string_view kCommentHint =
    "\u2139 Click anywhere on the score to leave a comment, or click your own pin to edit it";

struct ToolRowPlan {
  std::optional<std::string> badge;  // none: the row draws its own badge (or nothing at all)
  Color32 accent = kBadgeGold;
  bool active = false;
  bool separator = false;  // badge, then space, rule and space, then the row
  ToolRow row = ToolRow::Nothing;
  uint8_t kind = 0;
};
// `fretboard_selected`: the Mover's selection is a fretboard diagram.
ToolRowPlan tool_row_plan(ToolType tool, bool fretboard_selected);

// ---------------------------------------------------------------------------------------------
// The selection's row

enum class SelectionRow : uint8_t {
  Declined,
  Stroke,
  Text,
  VoiceNote,
  ZorvStamp,
  LhStamp,
  StringStamp,
  AccidentalStamp,
  Ligado,
  MetricRuler,
  Fretboard,
  Notation,
  MaskingTape,
  Hairpin,
  ViolinStamp,
  ViolinGuide,
  ViolinFingerboard,
  ViolinHarmonic,
  Chord,
  Staff,
  PianoStamp,
  PianoGuide,
  PianoMark,
  PianoKeyboard,
};
// The row a selected kind shows with the tool in hand; Declined gives the tool's own row.
SelectionRow selection_row(SelKind kind, ToolType tool);
// The violin stamp row's kind from the stamp's symbol: 0..4 bow, 5..12 position, 13..20 string,
// 21 and above articulation.
uint8_t violin_stamp_kind(uint8_t symbol);
// A piano stamp above symbol 4 is a pedal stamp.
inline bool piano_stamp_is_pedal(uint8_t symbol) { return symbol > 4; }

// The badges of the customizing rows of stamps: "ZORV Stamp • p" and so on; "?" past the list.
std::string zorv_badge(uint8_t finger);
std::string lh_badge(uint8_t finger);
std::string string_stamp_badge(uint8_t string_number);
std::string accidental_badge(uint8_t sign);
std::string voice_note_badge(std::string_view name);
// A voice note's name as its badge and its player give it: who recorded it.
std::string voice_note_name(const model::AudioData& note);

// The settings keys a customizing row writes on any change (colour keys, then size keys).
struct StyleKeys {
  std::vector<std::string_view> colour, size;
};
StyleKeys customizing_keys(SelectionRow row);

// ---------------------------------------------------------------------------------------------
// Barre labels (client/src/barre_label/barre_label.hpp)

// The barre a changed fraction or prefix rewrites: the magic pen's whole barre when the magic pen
// is in hand, else the Mover's barre (whole or by a handle), else the barre placed last.
std::optional<std::string> barre_restyle_target(ToolType tool, const std::optional<SelectedItem>& magic_pen,
                                                const std::optional<SelectedItem>& mover,
                                                const std::optional<std::string>& last_placed);

// Rewrites the target's label with the tool's fraction and prefix and its own fret, in
// "barres_map" and the tools' state `cache` beside it (one write transaction). A barre the
// document does not hold, or whose label does not parse, is left alone; so is one the user may not
// move. True when it was written.
bool restyle_barre(platform::crdt::Doc& doc, sidecar::SidecarState& cache, const std::string& id,
                   std::string_view fraction, std::string_view prefix, bool may_move);

}  // namespace client::ui::toolbar
