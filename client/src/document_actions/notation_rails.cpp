/*
 * Decides what the notation toolbar, the instrument rails and the room's loading pill show, from
 * settings and state handed in by the caller. Nothing is kept here between calls: toolbar items
 * live as text in the history's config, while the held symbol, rail switches, current tool and
 * finish time are changed through references. The functions that return bool use it to tell the
 * caller whether to act further.
 */
#include "client/src/document_actions/notation_rails.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "shared/src/notation_palette/recent.hpp"

namespace client::document_actions {

namespace {

using tools::ToolType;
using shared::instrument_profile::Instrument;

// Tools put down when the piano or guitar rail takes the lead. A new tool of this family must be
// listed here, or it stays in hand after its rail has closed.
bool bowed(ToolType t) {
  switch (t) {
    case ToolType::BowStamp:
    case ToolType::ViolinPositionStamp:
    case ToolType::ViolinStringStamp:
    case ToolType::ViolinArticulationStamp:
    case ToolType::ShiftGuide:
    case ToolType::BowDivisionRuler:
    case ToolType::ViolinFingerboardDiagram:
    case ToolType::ViolinHarmonic: return true;
    default: return false;
  }
}

bool piano(ToolType t) {
  switch (t) {
    case ToolType::PianoFingeringStamp:
    case ToolType::PianoSubstitutionGuide:
    case ToolType::PianoPedalLine:
    case ToolType::PianoPedalStamp:
    case ToolType::HandDistributionGuide:
    case ToolType::PianoTouchStamp:
    case ToolType::PianoKeyboardDiagram:
    case ToolType::PianoHarmonicVoicing: return true;
    default: return false;
  }
}

std::string hint_name(NotationSymbol s) { return std::string(shared::notation_stamp::label(s)); }

}  // namespace

std::string notation_hint(const chrome::NotationToolbarState& bar, std::optional<NotationSymbol> held) {
  if (bar.armed_now())
    return fmt::format("\u2139 Click the score to stamp a {}; then your tool comes back. Esc gives it back now.",
                       hint_name(*bar.armed));
  if (held)
    return fmt::format(
        "\u2139 Click the score to stamp a {}, as often as you like. Esc or a second click on it goes back to the palette.",
        hint_name(*held));
  return "\u2139 Click the score to open the palette of notes, rests, accidentals, dynamics and marks; double-click a "
         "mark to change it";
}

std::vector<NotationSymbol> notation_recents(std::string_view stored) {
  auto list = shared::notation_palette::recent_from_string(stored);
  // An empty list covers both nothing stored and nothing recognised.
  if (!list.empty()) return list;
  return {NotationSymbol::Staccato, NotationSymbol::Natural, NotationSymbol::Sharp, NotationSymbol::Flat};
}

bool add_notation_item(history::HistoryManager& history, NotationSymbol s) {
  auto items = chrome::NotationToolbarItems::decode(history.config.notation_toolbar_items);
  // A refused symbol ends here, so an unchanged bar causes no save.
  if (!items.add(s)) return false;
  history.config.notation_toolbar_items = items.encode();
  history.save();
  return true;
}

bool remove_notation_item(history::HistoryManager& history, chrome::NotationToolbarState& bar,
                          chrome::CurrentTool& tool, NotationSymbol s) {
  auto items = chrome::NotationToolbarItems::decode(history.config.notation_toolbar_items);
  if (!items.remove(s)) return false;
  // Only the armed mark that is being removed is disarmed; a different armed mark stays ready.
  if (bar.armed_now() && bar.armed == s) chrome::disarm(bar, tool);
  history.config.notation_toolbar_items = items.encode();
  history.save();
  return true;
}

bool pick_notation_tool_symbol(std::optional<NotationSymbol>& held, NotationSymbol s, bool read_only,
                               bool timeline_past) {
  // Release is tested before the lock, so a held symbol can still be put down while editing is
  // locked; only taking up a new one is refused.
  if (held == s) {
    held.reset();
    return false;
  }
  if (read_only || timeline_past) return false;
  held = s;
  return true;
}

bool set_instrument_profile(RailSwitches& rails, ToolType& current,
                            const shared::instrument_profile::InstrumentProfile& profile) {
  const auto lead = shared::instrument_profile::primary_toolbar(profile);
  // Any other lead leaves both the switches and the current tool as they were.
  if (!lead || (*lead != Instrument::Piano && *lead != Instrument::Guitar && *lead != Instrument::Strings))
    return false;
  // Starting from a blank set also closes the music rail and the favourites, so exactly one switch
  // is on afterwards.
  rails = RailSwitches{};
  switch (*lead) {
    case Instrument::Piano:
      rails.piano = true;
      if (bowed(current)) current = ToolType::None;
      break;
    case Instrument::Guitar:
      rails.guitar = true;
      // The guitar rail drops both families; the piano and strings rails each drop only the
      // other's.
      if (bowed(current) || piano(current)) current = ToolType::None;
      break;
    default:
      rails.violin = true;
      if (piano(current)) current = ToolType::None;
      break;
  }
  return true;
}

bool rail_leads_with_instrument(const RailSwitches& rails, const shared::instrument_profile::InstrumentProfile& profile,
                                bool full_screen, bool rail_has_hubs) {
  if (full_screen) return false;
  const auto lead = shared::instrument_profile::primary_toolbar(profile);
  if (!lead) return false;
  bool open = false;
  switch (*lead) {
    case Instrument::Piano: open = rails.piano; break;
    case Instrument::Guitar: open = rails.guitar; break;
    case Instrument::Strings: open = rails.violin; break;
    default: return false;
  }
  // The instrument's own rail must be open, and it leads only if there are hubs or the music rail
  // is open too.
  if (!open) return false;
  return rail_has_hubs || rails.music;
}

std::optional<LoadingPill> markup_loading_pill(bool in_room, bool downloading, std::optional<double>& finished_at,
                                               double now_s) {
  if (!in_room) return std::nullopt;
  if (downloading) return LoadingPill{"Downloading markups & audio notes\u2026", 0xE8B665, 1.0f, true};
  if (!finished_at) return std::nullopt;
  // A finish time slightly ahead of the clock counts as just finished.
  const double t = std::max(0.0, now_s - *finished_at);
  if (t <= 1.5) return LoadingPill{"\u2713 Score annotations up to date", 0xA7C878, 1.0f, false};
  if (t <= 1.8) {
    // Falls from 1 to 0 over 0.3 s and is squared, so it fades fast at first: at 1.65 s f is 0.5
    // and the opacity 0.25.
    const double f = 1.0 - (t - 1.5) / 0.3;
    return LoadingPill{"\u2713 Score annotations up to date", 0xA7C878, static_cast<float>(f * f), false};
  }
  // Once cleared, later calls return nothing until the caller sets a new finish time.
  finished_at.reset();
  return std::nullopt;
}

}  // namespace client::document_actions
