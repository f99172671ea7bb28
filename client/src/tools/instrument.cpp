/*
 * Turns the set of played instruments into a flat list of lead tools; order_by_profile uses
 * positions in it as sort keys.
 */
#include "client/src/tools/instrument.hpp"

namespace client::tools::instrument {

std::vector<tools::ToolType> profile_tools(const shared::instrument_profile::InstrumentProfile& profile) {
  using shared::instrument_profile::Instrument;
  using tools::ToolType;
  std::vector<ToolType> out;
  // The set keeps the instruments in their declared order.
  for (Instrument i : profile) {
    switch (i) {
      case Instrument::Piano:
        out.push_back(ToolType::PianoPedalLine);
        out.push_back(ToolType::PianoPedalStamp);
        break;
      case Instrument::Guitar:
        out.push_back(ToolType::FretboardDiagram);
        out.push_back(ToolType::ZorvStamp);
        break;
      case Instrument::Strings: out.push_back(ToolType::BowStamp); break;
      // Voice adds nothing, so a profile of Voice alone leaves the groups in the order they came.
      case Instrument::Voice: break;
    }
  }
  return out;
}

}  // namespace client::tools::instrument
