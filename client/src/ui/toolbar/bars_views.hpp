#pragma once
// The bars' calls over what they are handed, under the names the rows call them by; only the
// bars' own files include it.
#include <optional>
#include <string>
#include <string_view>

#include "client/src/ui/toolbar/bars.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/ui/toolbar/mark_guard.hpp"

namespace client::ui::toolbar {

using board::BoardState;
using board::BoardTools;
using instrument_frame::InstrumentTools;
namespace mode = model::mode;

inline tools::AccessContext access_of(const Deps& d) { return d->access(); }
// What lets a row rewrite a mark: the marks this user may move.
inline ui::toolbar::MarkGuard mark_guard(const Deps& d) { return {d->move_filter()}; }
inline board::BoardTools& board_tools(const Deps& d) { return *d.board->tools; }
inline instrument_tools::StampTarget stamp_target(const Deps& d) { return d->stamp_target(); }
inline bool apply_metric_ruler_arming(const Deps& d) { return d->apply_metric_ruler_arming(); }
inline notation_tools::TapeContext tape_context(const Deps& d) { return d->tape_context(); }
inline tools::staff::StaffContext staff_context(const Deps& d) { return d->staff_context(); }
inline tools::chords::ChordContext chord_context(const Deps& d) { return d->chord_context(); }
inline void toggle_metric_ruler_playback(const Deps& d) { d->toggle_metric_ruler_playback(); }
inline void sync_metric_ruler_playback(const Deps& d) { d->sync_metric_ruler_playback(); }
inline bool chord_sounding(const Deps& d, std::string_view id) { return d->chord_sounding(id); }
inline bool play_chord_stamp(const Deps& d, std::string_view id) { return d->play_chord_stamp(id); }
inline void adopt_keyboard_arming(const Deps& d) { d->adopt_keyboard_arming(); }
inline std::optional<shared::hairpin_guide::HairpinGuideData> stored_hairpin(const Deps& d, std::string_view id) {
  return d->stored_hairpin(id);
}

}  // namespace client::ui::toolbar
