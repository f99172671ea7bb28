#include <gtest/gtest.h>

#include "score_reader/src/page_reading/ties.hpp"

namespace score_reader::page_reading {
namespace {

using notation::G;
using symbols::Symbol;

// A staff from y 100 to 140 (space 10) between x 50 and 550; heads 12 wide and a space high.
const layout::StaffPt kStaff{100, 140, 50, 550, 10, 5};

G head(float x, float y, symbols::Head kind = symbols::Head::Black) { return G{x, 12, y, 10, 0, Symbol::head(kind)}; }
G sharp(float x, float y) { return G{x, 8, y, 25, 0, Symbol::accidental(symbols::Accidental::Sharp)}; }
G flat(float x, float y) { return G{x, 8, y, 20, 0, Symbol::accidental(symbols::Accidental::Flat)}; }
// An arc under its notes: its ends at y `ends`, bowing 4 points down.
ArcPt under(float left, float right, float ends) { return ArcPt{Rect{left, ends, right, ends + 4}, ends, ends, ends}; }

using From = std::map<std::size_t, std::optional<std::size_t>>;

TEST(PageReadingTies, ArcsPairHeadsOfOneStep) {
  const ArcRules plain = rules_of(Profile::Plain), dorico = rules_of(Profile::Bravura),
                 finale = rules_of(Profile::Betvnfin);
  struct Case {
    const char* what;
    std::vector<G> glyphs;
    ArcPt arc;
    ArcRules profile;
    From tied_from;
    std::set<std::size_t> doubtful;
  } cases[] = {
      {"a tie between two heads on one line", {head(100, 120), head(140, 120)}, under(110, 142, 125), plain, {{1, 0}}, {}},
      {"heads on two steps never pair", {head(100, 120), head(140, 125)}, under(110, 142, 125), plain, {}, {}},
      {"a quarter space above a line counts a step up", {head(100, 115), head(140, 117.5f)}, under(110, 142, 122), plain,
       {{1, 0}}, {}},
      {"an arc narrower than half a space is no tie", {head(100, 120), head(114, 120)}, under(108, 112, 125), plain, {}, {}},
      {"but under the Dorico profile it is tried", {head(100, 120), head(114, 120)}, under(108, 112, 125), dorico, {{1, 0}}, {}},
      {"the chord neighbour across the stem does not shadow the start",
       {head(100, 120), head(112, 125), head(140, 120)}, under(114, 142, 125), plain, {{2, 0}}, {}},
      {"another head left of the arc does", {head(100, 120), head(109, 125), head(140, 120)}, under(114, 142, 125), plain, {}, {}},
      {"a note between the arc's end and the head", {head(100, 120), head(120, 130), head(150, 120)}, under(110, 116, 125), plain, {}, {}},
      {"ending a space before a repeated accidental",
       {sharp(88, 120), head(100, 120), sharp(138, 120), head(150, 120)}, under(108, 137, 125), plain, {{3, 1}}, {}},
      {"a different accidental on the start", {flat(88, 120), head(100, 120), sharp(138, 120), head(150, 120)},
       under(108, 137, 125), plain, {}, {}},
      {"too high for a tie", {head(100, 120), head(140, 120)}, ArcPt{Rect{110, 125, 142, 140}, 125, 125, 125}, plain, {}, {}},
      {"the Finale profile only doubts the end", {head(100, 120), head(140, 120)}, under(110, 142, 125), finale, {}, {1}},
      {"no heads", {sharp(100, 120)}, under(110, 142, 125), plain, {}, {}},
  };
  for (const Case& c : cases) {
    const Ties t = ties_of(kStaff, c.glyphs, std::span<const ArcPt>(&c.arc, 1), c.profile);
    EXPECT_EQ(t.tied_from, c.tied_from) << c.what;
    EXPECT_EQ(t.doubtful, c.doubtful) << c.what;
    EXPECT_TRUE(t.incoming.empty() && t.tied_out.empty()) << c.what;
  }
  EXPECT_EQ(ties_of(kStaff, cases[0].glyphs, {}, plain), Ties{});
}

TEST(PageReadingTies, TwoArcsOnOneNoteShareItOut) {
  // Two heads of one step at the end (x 140, a little above and below y 120) and one start. Arc
  // A ties the start to the upper end under the loose profile and to the lower under the page's
  // own (its alternative); arc B ties it to the upper end under both.
  const std::vector<G> glyphs{head(100, 118), head(140, 122.4f), head(140, 117.6f)};
  const ArcPt a = under(110, 142, 121), b = under(110, 142, 119.5f);
  const ArcRules musescore = rules_of(Profile::MuseScore);
  struct Case {
    const char* what;
    std::vector<ArcPt> arcs;
    From tied_from;
    std::vector<bool> made;
  } cases[] = {
      {"A alone", {a}, {{2, 0}}, {true}},
      {"B alone", {b}, {{2, 0}}, {true}},
      {"B takes the note A claimed; A moves to its alternative", {a, b}, {{1, 0}, {2, 0}}, {true, true}},
      {"A finds the note taken and takes its alternative", {b, a}, {{1, 0}, {2, 0}}, {true, true}},
  };
  for (const Case& c : cases) {
    std::vector<bool> made;
    EXPECT_EQ(ties_of(kStaff, glyphs, c.arcs, musescore, &made).tied_from, c.tied_from) << c.what;
    EXPECT_EQ(made, c.made) << c.what;
  }
}

// Arcs judged over the whole staff: a second arc on the same two heads, with no other pairing
// for either, takes the tie from the first, which is then no tie; a
// tie out past the line's end is its arc's beside them.
TEST(PageReadingTies, AnArcWhoseNoteAnotherTookIsNoTie) {
  const ArcRules plain = rules_of(Profile::Plain);
  const std::vector<G> glyphs{head(100, 120), head(140, 120), head(520, 120)};
  const ArcPt first = under(110, 142, 125), second = under(111, 141, 125), out = under(530, 549, 125);
  std::vector<bool> made;
  const Ties t = ties_of(kStaff, glyphs, std::vector<ArcPt>{first, second, out}, plain, &made);
  EXPECT_EQ(t.tied_from, (From{{1, 0}}));
  EXPECT_EQ(t.tied_out, std::set<std::size_t>{2});
  EXPECT_EQ(made, (std::vector<bool>{false, true, true}));
}

TEST(PageReadingTies, LineEndsTieOutAndIn) {
  const ArcRules plain = rules_of(Profile::Plain);
  {
    // An arc from the last head running past the staff's end minus three spaces.
    const std::vector<G> glyphs{head(480, 120), head(520, 120)};
    const ArcPt arc = under(530, 549, 125);
    const Ties t = ties_of(kStaff, glyphs, std::span<const ArcPt>(&arc, 1), plain);
    EXPECT_EQ(t.tied_out, std::set<std::size_t>{1});
    EXPECT_TRUE(t.tied_from.empty());
  }
  {
    // An arc from before the first head, ending on the heads of the line's first chord: every
    // qualifying end, nearest to the arc's end first.
    const std::vector<G> glyphs{head(70, 127), head(70, 120), head(120, 110)};
    const ArcPt arc = under(55, 72, 130);
    const Ties t = ties_of(kStaff, glyphs, std::span<const ArcPt>(&arc, 1), plain);
    ASSERT_EQ(t.incoming.size(), 1u);
    EXPECT_EQ(t.incoming[0].first, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(t.incoming[0].second, Incoming::Sure);
    EXPECT_TRUE(t.tied_from.empty() && t.tied_out.empty());
  }
  {
    // The same arc in the middle of the line names nothing.
    const std::vector<G> glyphs{head(70, 110), head(200, 127)};
    const ArcPt arc = under(185, 202, 130);
    EXPECT_EQ(ties_of(kStaff, glyphs, std::span<const ArcPt>(&arc, 1), plain), Ties{});
  }
}

TEST(PageReadingTies, SlurPiecesNearAHeadMakeItsTieDoubtful) {
  const G piece{0, 4, 118, 4, 0, Symbol::unit(symbols::SymbolKind::SlurPiece)};
  auto with_piece_at = [&](float x, std::vector<G> glyphs) {
    G p = piece;
    p.x = x;
    glyphs.push_back(p);
    return slur_piece_doubts(kStaff, glyphs);
  };
  // A lone head looks six spaces to its left; one after another note on its line, a space and a
  // half left of that note.
  EXPECT_EQ(with_piece_at(45, {head(100, 120)}), (std::unordered_set<std::size_t>{0}));
  EXPECT_TRUE(with_piece_at(35, {head(100, 120)}).empty());
  EXPECT_EQ(with_piece_at(68, {head(80, 120), head(100, 120)}), (std::unordered_set<std::size_t>{0, 1}));
  EXPECT_EQ(with_piece_at(60, {head(80, 120), head(100, 120)}), (std::unordered_set<std::size_t>{0}));
}

TEST(PageReadingTies, WhatALineCarriesOut) {
  notation::MeasureMusic music;
  music.length = Frac{1, 1};
  music.notes = {{60, Frac{0, 1}, Frac{1, 2}, 0}, {64, Frac{1, 2}, Frac{1, 2}, 0}};
  music.held = {{67, Frac{0, 1}, Frac{1, 1}, 0}};
  auto measure = [](notation::Music m) {
    notation::Measure out;
    out.music = std::move(m);
    return out;
  };
  const notation::Music read = notation::Ok{music};
  const notation::Music empty = notation::refusal(notation::Unplayable::Empty);
  const notation::Music unread = notation::refusal(notation::Unplayable::DoesNotFill);
  const std::vector<notation::Measure> line{measure(read), measure(empty)};
  EXPECT_EQ(carried_out(line, {}, {}, {}), (std::vector<LineEnd>{Sounding{64}, Sounding{67}}))
      << "the notes sounding to the last read bar's end";
  EXPECT_EQ(carried_out(line, {3, 5}, {{3, 62}, {5, 71}}, {{5, -2}}),
            (std::vector<LineEnd>{Sounding{62}, TiedEnd{-2, 71}, Sounding{64}, Sounding{67}}));
  EXPECT_EQ(carried_out(line, {3}, {}, {}), std::nullopt) << "a tied-out head without a pitch";
  EXPECT_EQ(carried_out({measure(read), measure(unread)}, {}, {}, {}), std::nullopt);
  EXPECT_EQ(carried_out({measure(empty)}, {}, {}, {}), std::nullopt);
  notation::MeasureMusic short_notes = music;
  short_notes.notes.pop_back();
  short_notes.held.clear();
  EXPECT_EQ(carried_out({measure(notation::Ok{short_notes})}, {}, {}, {}), std::vector<LineEnd>{})
      << "nothing sounds to the end: an empty list, not nothing";
}

}  // namespace
}  // namespace score_reader::page_reading
