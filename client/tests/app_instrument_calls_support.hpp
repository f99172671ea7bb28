#pragma once
// The calls of the instrument tools, the passage audition and its verdicts that only the tests
// make over the whole application: each gathers the feature's views from the object, as the
// application's own calls do (app/instrument_calls.cpp).
#include <cstdint>
#include <optional>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/instrument_steps/audition_room.hpp"
#include "client/src/instrument_steps/audition_verdict.hpp"
#include "client/src/instrument_steps/instrument_step_audition.hpp"

namespace client::app {

namespace instrument_audition {
// Whether the passage is sounding.
inline bool playing(PdfViewerApp& app) {
  return instrument_steps::instrument_audition::playing(instrument_calls::deps(app));
}
}  // namespace instrument_audition

namespace audition_room {
// Who hears this user's audition, as the audition row sets it.
inline void set_audition_audience(PdfViewerApp& app, shared::audition_room::AuditionAudience audience) {
  instrument_steps::audition_room::set_audition_audience(instrument_calls::deps(app), audience);
}
}  // namespace audition_room

namespace audition_verdict {
namespace av = instrument_steps::audition_verdict;
inline std::optional<shared::bar_verdict::Verdict> verdict_for(PdfViewerApp& app, std::uint32_t staff,
                                                               std::uint32_t bar) {
  return av::verdict_for(deps(app), staff, bar);
}
inline void open_audition_verdict_card(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, float x, float y) {
  av::open_audition_verdict_card(state(app), deps(app), staff, bar, x, y);
}
inline void close_card(PdfViewerApp& app) { av::close_card(state(app)); }
inline void send_audition_verdict_card(PdfViewerApp& app) { av::send_audition_verdict_card(state(app), deps(app)); }
}  // namespace audition_verdict

}  // namespace client::app
