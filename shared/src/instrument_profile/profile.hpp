#pragma once
// What the library and the tool rails do with the user's instruments: which sample scores suit
// them, which tool rail leads, and the order of the starter scores.
#include <optional>
#include <string_view>
#include <vector>

#include "shared/src/instrument_profile/instrument_profile.hpp"
#include "shared/src/library/records.hpp"

namespace shared::instrument_profile {

std::optional<Instrument> from_name(std::string_view name);  // exact, letter case included
std::string_view name_of(Instrument i);
bool contains(const InstrumentProfile& p, Instrument i);
void toggle(InstrumentProfile& p, Instrument i);
// The first instrument that is not Voice, in set order.
std::optional<Instrument> primary_toolbar(const InstrumentProfile& p);
bool wants_sample(const InstrumentProfile& p, const library::ScoreRecord& score, bool only_matching);
// Matching samples first (all samples when none matches), then every score that is not a sample.
std::vector<const library::ScoreRecord*> starter_order(const InstrumentProfile& p,
                                                       const std::vector<const library::ScoreRecord*>& scores);
std::vector<const library::ScoreRecord*> starter_order(const InstrumentProfile& p,
                                                       const std::vector<library::ScoreRecord>& scores);

}  // namespace shared::instrument_profile
