#pragma once
// The instrument tools' frame, the passage audition and its verdicts as the rest of the
// application calls them: each call gathers what the feature reads of the others and runs the
// feature's own call (client/src/instrument_frame/).
#include <cstdint>
#include <optional>

#include "client/src/instrument_frame/audition_verdict.hpp"

namespace client::app {

class PdfViewerApp;

using instrument_frame::AuditionVerdicts;
using instrument_frame::PendingVerdict;

namespace audition_verdict {

using instrument_frame::audition_verdict::render_bar_crop;
using instrument_frame::audition_verdict::send_report;

// What the verdicts read of the application: its settings, the dialogs' score reading and
// workers, the open PDF, the account's token, the selected passage and the repaint handle.
instrument_frame::audition_verdict::Deps deps(PdfViewerApp& app);

// The verdicts' state in the dialogs' state.
AuditionVerdicts& state(PdfViewerApp& app);
std::optional<shared::bar_verdict::Verdict> verdict_for(const PdfViewerApp& app, std::uint32_t staff,
                                                        std::uint32_t bar);
void thumb(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, bool up, float x, float y);
void open_card(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, float x, float y);
void close_card(PdfViewerApp& app);
void send_card(PdfViewerApp& app);
// The card's hooks in the modal router and the frame's collecting of the finished sends.
void seed(PdfViewerApp& app);

}  // namespace audition_verdict
}  // namespace client::app
