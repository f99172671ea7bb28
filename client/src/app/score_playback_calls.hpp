#pragma once
// Score playback's calls as the rest of the application makes them: each gathers what playback
// reads of the application and calls it over its own state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/practice/score_playback.hpp"

namespace client::app {

class PdfViewerApp;

namespace score_playback {

using practice::score_playback::PlayPoint;
using practice::score_playback::ScorePlayback;

// What playback reads of the application, bound to it.
practice::score_playback::Deps deps(PdfViewerApp& app);

using practice::score_playback::page_under;
using practice::score_playback::PageHit;

void stop_all_playback(PdfViewerApp& app);
// Ends the run alone (another player of the application starts).
void stop_run(PdfViewerApp& app);
void pause_run(PdfViewerApp& app);
// The score's playback, when it runs, starts again from where it is (after a change of what it plays).
void replay_from_here(PdfViewerApp& app);
// The bar the board follows while the score plays.
std::optional<canvas::ScoreFollow> board_follow(PdfViewerApp& app);
// Whether the playhead's handle holds the pointer (dragged, or pressed this frame).
bool page_score_dial(PdfViewerApp& app, const practice::score_playback::HandleArea& area);
// The voice solo of the current pick (none for "All"), and its fingerprint.
std::optional<shared::voice_playback::VoiceSolo> voice_solo(const PdfViewerApp& app);
std::string voice_solo_stamp(const PdfViewerApp& app);
using practice::score_playback::log_voice_solo;
// The user's bar fixes, then the notes the reading left out that the user confirmed were heard.
std::vector<shared::score_patch::ScorePatch> fixes_and_heard(const PdfViewerApp& app);
// Plays one bar of the score alone, from its start; false when nothing of it can be heard.
bool play_bar(PdfViewerApp& app, std::uint64_t bar);

}  // namespace score_playback
}  // namespace client::app
