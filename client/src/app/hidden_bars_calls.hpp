#pragma once
// The score's reading (client/src/reading/reading.hpp) as the rest of the application asks for it:
// over the reading the dialogs' state holds, with what it reads of the others gathered here
// (app/hidden_bars_calls.cpp).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/reading/reading.hpp"

namespace client::app {

namespace hidden_bars {

client::frame::OwnedState<::client::reading::HiddenBars> make_state();
// What the reading reads of the application.
reading::Deps deps(PdfViewerApp& app);

// Starts the reading of the document in view now, when it is not read or being read.
void ensure_reading(PdfViewerApp& app);
// The reading of the document in view; none until it is delivered.
std::shared_ptr<const ::client::reading::Pages> pages(const PdfViewerApp& app);
std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> fingerprint(const PdfViewerApp& app);
bool reading_running(const PdfViewerApp& app);
std::uint64_t reading_serial(const PdfViewerApp& app);
bool has_vector_fingerings(const PdfViewerApp& app);
// None while no reading is kept.
std::shared_ptr<const ::client::reading::BarTally> bar_tally(const PdfViewerApp& app);
// The printed fingerings on `page` that the stored fingering filter hides.
std::vector<std::array<float, 4>> fingering_masks(const PdfViewerApp& app, std::size_t page);
// The notes hidden under a tape, voiced for an instrument; none without a reading or a tape.
std::optional<std::vector<shared::score_audio::ScoreNote>> hidden_notes_under(PdfViewerApp& app,
                                                                             std::string_view tape_id,
                                                                             std::uint8_t instrument);

}  // namespace hidden_bars
}  // namespace client::app
