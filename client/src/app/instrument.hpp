#pragma once
// The user's instrument profile and the tool rail that leads with it. The application's members
// of these names (app/app.hpp) call them over its states.
#include "client/src/tools/tool_type.hpp"
#include "shared/src/instrument_profile/profile.hpp"

namespace client::app::instrument {

struct RailSwitches {
  bool guitar = false, music = false, violin = false, piano = false, favorites = false;
  bool operator==(const RailSwitches&) const = default;
};
// The profile's leading rail opened (the others and the favourites closed); a current tool of a
// family that rail does not show is put down. True when the profile leads with a rail (piano,
// guitar or violin): the switches are then the settings' too.
bool set_instrument_profile(RailSwitches& rails, tools::ToolType& current,
                            const shared::instrument_profile::InstrumentProfile& profile);
bool rail_leads_with_instrument(const RailSwitches& rails, const shared::instrument_profile::InstrumentProfile& profile,
                                bool full_screen, bool rail_has_hubs);

}  // namespace client::app::instrument
