#pragma once
// The expected note sequences the followers compare the microphone with: the end of the page on
// the stand (page turning), all the music on the stand (bar following), and the run from a cued
// bar to the end of the piece (a start after a count-in). Beats are quarter-note beats.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/acoustic_anchor/anchor.hpp"

namespace shared::audio_tracker::anchors {

using score_reader::notation::PageNotation;

struct ScoreEvent {
  std::vector<std::uint8_t> notes;  // ascending, distinct, after the instrument's octave rule
  double beat = 0;
  double span = 0;
  std::uint64_t bar = 0;  // written bar number from 1; 0 when not found
  bool in_last_system = false;
  bool operator==(const ScoreEvent&) const = default;
};

enum class SegmentExit : std::uint8_t { LeavesPages = 0, ReturnsToPages = 1, EndOfOrder = 2 };

struct ScoreSegment {
  SegmentExit exit = SegmentExit::EndOfOrder;
  std::uint64_t next_page = 0;
  std::vector<ScoreEvent> events;
  double total_beats = 0;
  double lead_beats = 0;
  bool operator==(const ScoreSegment&) const = default;
};

struct TrackerScore {
  std::vector<ScoreSegment> segments;
  std::uint64_t page = 0;
  bool operator==(const TrackerScore&) const = default;
};

struct CuedScore {
  std::vector<ScoreEvent> events;
  std::vector<std::pair<double, std::uint64_t>> bars;  // start beat, written bar number
  double total_beats = 0;
  bool operator==(const CuedScore&) const = default;
};

// The instrument codes of the builders: 0 classical guitar (sounds an octave below treble-clef
// notation), 1 piano, 2 violin.
inline constexpr std::uint8_t kGuitar = 0;

TrackerScore to_tracker(const std::vector<PageNotation>& pages,
                        const score_reader::acoustic_anchor::PageTurnAnchors& anchors, const std::vector<double>& lead,
                        std::uint8_t instrument);
std::vector<double> lead_beats(const std::vector<PageNotation>& pages, std::uint64_t page);
TrackerScore tracker_score(const std::vector<PageNotation>& pages, std::uint64_t page, std::uint8_t instrument);
TrackerScore stand_score(const std::vector<PageNotation>& pages, const std::vector<std::uint64_t>& stand,
                         std::uint8_t instrument);
// Whether any page's turn has notes to follow at its end (its last two systems), and whether any
// page has notes on the stand at all: the answers tracker_score and stand_score give when asked
// page by page, in one walk of the played order.
struct NotesFound {
  bool page_end = false;
  bool anywhere = false;
};
NotesFound notes_found(const std::vector<PageNotation>& pages);
std::optional<CuedScore> cued_score(const std::vector<PageNotation>& pages, std::uint64_t bar, std::uint8_t instrument);

}  // namespace shared::audio_tracker::anchors
