/*
 * Checks how tool groups are reordered for a player's instruments. The helper passes groups and a
 * profile to order_by_profile and reduces the result to names, which the tests compare with the
 * expected order. Groups holding a tool of the profile move to the front, and the rest follow in
 * the order they were given.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/src/tools/instrument.hpp"

namespace it = client::tools::instrument;
using client::tools::ToolType;
using shared::instrument_profile::Instrument;
using shared::instrument_profile::InstrumentProfile;

namespace {

struct Group {
  std::string name;
  std::vector<ToolType> tools;
};

std::vector<std::string> order(const InstrumentProfile& profile, std::vector<Group> groups) {
  // The sort knows nothing of Group's layout and reads the tools through the lambda. Taking the
  // groups by value leaves kHubs unchanged from case to case.
  auto sorted = it::order_by_profile<Group>(std::move(groups), profile, [](const Group& g) { return g.tools; });
  std::vector<std::string> names;
  for (const auto& g : sorted) names.push_back(g.name);
  return names;
}

const std::vector<Group> kHubs = {
    {"favourites", {ToolType::Pen, ToolType::Text}},
    {"guitar", {ToolType::ZorvStamp, ToolType::FretboardDiagram, ToolType::Barre}},
    {"music", {ToolType::NotationStamp, ToolType::Chords}},
    {"violin", {ToolType::BowStamp, ToolType::ShiftGuide}},
    {"piano", {ToolType::PianoPedalStamp, ToolType::PianoPedalLine}},
};

TEST(InstrumentOrder, ByProfile) {
  struct Case {
    InstrumentProfile profile;
    std::vector<std::string> want;
  };
  for (const Case& c : {
           // An empty profile, or Voice alone, moves nothing.
           Case{{}, {"favourites", "guitar", "music", "violin", "piano"}},
           Case{{Instrument::Voice}, {"favourites", "guitar", "music", "violin", "piano"}},
           Case{{Instrument::Guitar, Instrument::Piano}, {"piano", "guitar", "favourites", "music", "violin"}},
           Case{{Instrument::Strings, Instrument::Guitar}, {"guitar", "violin", "favourites", "music", "piano"}},
       })
    EXPECT_EQ(order(c.profile, kHubs), c.want);
}

// Ties keep their input order: pedal-a and pedal-b both lead with PianoPedalStamp. The group
// "line" is given last but comes first, because profile_tools lists PianoPedalLine ahead of the
// stamp.
TEST(InstrumentOrder, GroupsSharingALeadToolKeepTheirOrder) {
  const std::vector<Group> groups = {{"b", {ToolType::Pen}},
                                     {"pedal-a", {ToolType::PianoPedalStamp}},
                                     {"pedal-b", {ToolType::PianoPedalStamp, ToolType::Text}},
                                     {"line", {ToolType::PianoPedalLine}}};
  EXPECT_EQ(order({Instrument::Piano}, groups), (std::vector<std::string>{"line", "pedal-a", "pedal-b", "b"}));
  EXPECT_EQ(it::profile_tools({Instrument::Voice, Instrument::Strings, Instrument::Piano}),
            (std::vector<ToolType>{ToolType::PianoPedalLine, ToolType::PianoPedalStamp, ToolType::BowStamp}));
}

}  // namespace
