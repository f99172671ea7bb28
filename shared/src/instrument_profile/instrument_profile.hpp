#pragma once
// The instruments the user plays.
#include <set>

#include "base/src/fields.hpp"

namespace shared::instrument_profile {

enum class Instrument { Piano, Guitar, Strings, Voice };
TESSALINE_ENUM(Instrument, Piano, Guitar, Strings, Voice)

// Ordered by instrument, without repeats; empty is a valid profile.
using InstrumentProfile = std::set<Instrument>;

}  // namespace shared::instrument_profile
