#pragma once
// Marks of the pages placed on the notes of the assembled bars: slurs, lyrics, articulations,
// dynamics, chord symbols and hairpins (found through the note each mark names), and fingerings
// (given to the nearest note head).
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "score_reader/src/assembly/bar.hpp"
#include "score_reader/src/assembly/cleanup.hpp"

namespace score_reader::assembly {

struct At;
struct Marks;

// The address of a note that does not depend on bar numbering: page, staff, onset, the bar's
// left edge (bit pattern) and pitch.
struct NoteKey {
  std::size_t page = 0;
  std::size_t staff = 0;
  Frac onset;
  uint32_t bar_x0 = 0;
  uint8_t midi = 0;
  friend bool operator==(const NoteKey&, const NoteKey&) = default;
};

struct AnchoredSlur {
  NoteKey from, to;
  bool above = false;
};
struct AnchoredLyric {
  musicxml::LyricMark mark;
  NoteKey key;
};
struct AnchoredArtic {
  std::vector<std::string> names;
  NoteKey key;
};
struct AnchoredDynamic {
  std::string text;
  NoteKey key;
};
struct AnchoredChord {
  musicxml::Chord chord;
  NoteKey key;
  Frac offset;  // after the note's onset, for a chord printed over the note as it is held
};
struct AnchoredWedge {
  NoteKey start, stop;
  notation::Wedge kind = notation::Wedge::Crescendo;
  bool at_end = false;
  bool above = false;
};

struct Anchored {
  std::vector<AnchoredSlur> slurs;
  std::vector<AnchoredLyric> lyrics;
  std::vector<AnchoredArtic> articulations;
  std::vector<AnchoredDynamic> dynamics;
  std::vector<AnchoredChord> chords;
  std::vector<AnchoredWedge> hairpins;
  std::size_t size() const {
    return slurs.size() + lyrics.size() + articulations.size() + dynamics.size() + chords.size() + hairpins.size();
  }
};

// The key of the note a page mark names, when the bar and the note exist.
std::optional<NoteKey> key_of_ref(PagesView pages, std::size_t page, const std::optional<notation::NoteRef>& ref);
Anchored anchored(PagesView pages);

// The text of a string-number fingering as its number 1 to 9.
std::optional<uint8_t> string_number(std::string_view text);

using Position = std::pair<std::size_t, std::size_t>;

struct PlacedMarks {
  std::map<Position, BarMarks> bars;
  std::map<Position, std::vector<musicxml::WedgeMark>> wedge_ends;
  const BarMarks* at(std::size_t k, std::size_t j) const {
    auto it = bars.find({k, j});
    return it == bars.end() ? nullptr : &it->second;
  }
};

// Places the marks on the bars of the parts (`bars` per position); bars left out or blocked
// take none.
PlacedMarks place_marks(PagesView pages, const std::vector<std::vector<At>>& bars, const std::set<Position>& dropped,
                        const std::set<Position>& blocked, const Marks& marks);

}  // namespace score_reader::assembly
