// The instrument profile and the rail that leads with it, and the application's members over
// them.
#include "client/src/app/instrument.hpp"

#include <optional>
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/app/window.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/rail.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/rails.hpp"

namespace client::app::instrument {

namespace {

using tools::ToolType;
using shared::instrument_profile::Instrument;

// A tool listed here is put down when a profile makes the piano or guitar rail lead. The default
// branch hides a missing case from the compiler, so a new bowed tool left out would stay in hand.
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

}  // namespace

bool set_instrument_profile(RailSwitches& rails, ToolType& current,
                            const shared::instrument_profile::InstrumentProfile& profile) {
  // A profile with no leading toolbar, or one other than these three, returns before the rails or
  // the current tool are touched.
  const auto lead = shared::instrument_profile::primary_toolbar(profile);
  if (!lead || (*lead != Instrument::Piano && *lead != Instrument::Guitar && *lead != Instrument::Strings))
    return false;
  // All five switches are cleared before one is set: with guitar and favorites on, a piano profile
  // leaves piano alone on.
  rails = RailSwitches{};
  switch (*lead) {
    case Instrument::Piano:
      rails.piano = true;
      if (bowed(current)) current = ToolType::None;
      break;
    case Instrument::Guitar:
      rails.guitar = true;
      // The guitar rail puts down both families, while the piano and violin rails each put down
      // the other's.
      if (bowed(current) || piano(current)) current = ToolType::None;
      break;
    // Strings is the one value that reaches the default, since the check above let just three
    // through.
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
  if (!open) return false;
  // An open instrument rail is not enough: without hubs the music rail must be on as well.
  return rail_has_hubs || rails.music;
}

}  // namespace client::app::instrument

namespace client::app {

namespace {

// The switches are filled by position, so the order guitar, music, violin, piano, favorites must
// match the list that set_instrument_profile writes back to rails->shown.
instrument::RailSwitches switches_of(const ui::RailState& rails) {
  return {rails.shown[0], rails.shown[1], rails.shown[2], rails.shown[3], rails.shown[4]};
}

}  // namespace

void PdfViewerApp::set_instrument_profile(shared::instrument_profile::InstrumentProfile profile) {
  if (!history || !rails || !chrome) return;
  history::HistoryConfig& c = history->config;
  // The switches are a copy that reaches the rails when a rail leads; the current tool goes in by
  // reference and changes at once.
  instrument::RailSwitches sw = switches_of(*rails);
  // A profile that leads with a rail stores the five rail switches, whatever they were before.
  if (instrument::set_instrument_profile(sw, chrome->current_tool, profile)) {
    rails->shown = {sw.guitar, sw.music, sw.violin, sw.piano, sw.favorites};
    ui::write_secondary_rails(*rails, c);
  }
  // The profile is moved last because the call above still reads it. It is stored and saved even
  // when no rail leads.
  c.instrument_profile = std::move(profile);
  history->save();
}

bool PdfViewerApp::rail_leads_with_instrument() const {
  if (!history || !rails) return false;
  const history::HistoryConfig& c = history->config;
  // Without a window the application counts as not full screen, and the same answer serves both
  // the hubs and the rule below.
  const bool full_screen = window && window->fullscreen;
  const bool has_hubs = !rail_hubs(full_screen).empty();
  return instrument::rail_leads_with_instrument(switches_of(*rails), c.instrument_profile, full_screen, has_hubs);
}

}  // namespace client::app
