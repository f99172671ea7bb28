// The instrument and notation tools' memory is made and freed here, with the passage audition's
// state it holds (every tool's state, the players).
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::instrument_frame {

InstrumentTools::InstrumentTools() : audition_passage(new PassageAudition()) {}
InstrumentTools::~InstrumentTools() = default;

}  // namespace client::instrument_frame

namespace client::frame {
template struct StateFree<instrument_frame::PassageAudition>;
}  // namespace client::frame
