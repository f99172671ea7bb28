#pragma once
// The masking tape row (shape, paper and flash of new tape, covering and uncovering every tape, and
// hearing the bars under a selected tape).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/ui/toolbar/mark_guard.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::ui::toolbar {

using shared::masking_tape::MaskShape;
using shared::masking_tape::TapeStyle;
using shared::score_audio::PlayNotesLimit;

struct TapeControls {
  MaskShape shape = MaskShape::Strip;
  TapeStyle style = TapeStyle::Ivory;
  uint32_t flash_ms = 0;
  bool operator==(const TapeControls&) const = default;
};
struct TapeControlsReport {
  bool changed = false, mask_all = false;
  std::optional<bool> uncover;  // an uncover request, with its instant flag
};
// The options bar's shared tape controls ("Strip" and "Box", the style and flash lists, "Mask
// All" and "Peek All" with its hold, enabled only when `all_allowed`) on these values.
TapeControlsReport tape_controls(ui::toolbar::Row& row, TapeControls& controls, bool all_allowed,
                                 shared::masking_tape::HoldToPeek& hold, uint64_t now_ms);

struct HiddenPlayback {
  std::string tape_id;
  bool playing = false;
  PlaybackInstrument in_use = PlaybackInstrument::Piano;
};
struct TapeRowReport {
  TapeControlsReport controls;
  bool play_hidden = false;
  std::optional<PlayNotesLimit> limit;
  std::optional<InstrumentChoice> instrument;
};
std::string_view notes_limit_label(PlayNotesLimit l);  // "1 note", "2 notes", "3 notes", "Full"
TapeRowReport show_masking_tape_row(ui::toolbar::Row& row, TapeControls& controls, bool all_allowed,
                                    shared::masking_tape::HoldToPeek& hold, uint64_t now_ms,
                                    const std::optional<HiddenPlayback>& hidden, PlayNotesLimit limit,
                                    const InstrumentChoice& instrument);

// What the tape controls' change does: the armed values (flash kept as 1, 2 or 3 s, else off),
// saved when they differ from the settings; the tape in hand takes the style and flash (its
// shape kept) when the guard lets it through. True when the tape was rewritten.
bool apply_tape_controls(TapeControls& armed, const TapeControls& shown, history::HistoryManager& history,
                         const std::optional<shared::masking_tape::MaskingTapeData>& in_hand, const MarkGuard& guard,
                         const std::function<void(const shared::masking_tape::MaskingTapeData&)>& write);

}  // namespace client::ui::toolbar
