// The instrument and notation tools' memory is made and freed here, with the passage audition's
// state it holds (every tool's state, the players).
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/passage_audition_state.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app {

InstrumentTools::InstrumentTools() : audition_passage(new PassageAudition()) {}
InstrumentTools::~InstrumentTools() = default;

template struct StateFree<PassageAudition>;

}  // namespace client::app
