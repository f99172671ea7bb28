/*
 * Builds small pages, bars, symbols and names by hand and checks the rules the notation records
 * keep: which refused bars are no bars, which fonts and characters count, how clef changes are
 * ordered, what equality compares and how values print. The bar and reading_with_head helpers
 * supply the measures, so a test states only what it varies. Tests build their own records, but
 * interned names live in one set for the whole process. The last test fills that set to its bound,
 * so a test running after it in the same process can intern only names already held.
 */
#include <gtest/gtest.h>

#include <thread>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/notation/written.hpp"
#include "score_reader/src/primitives.hpp"
#include "score_reader/src/static_names.hpp"
#include "score_reader/src/symbols/symbol.hpp"

using namespace score_reader;
using namespace score_reader::notation;
using symbols::Clef;
using symbols::Symbol;
using symbols::SymbolKind;

namespace {

// The staff is an index into the page's staves and is not checked here, which lets a test name a
// staff that does not exist. x0 and x1 are fractions of the page width.
Measure bar(uint64_t staff, float x0, float x1, Music music) {
  Measure m;
  m.staff = staff;
  m.x0 = x0;
  m.x1 = x1;
  m.music = std::move(music);
  return m;
}

// The single quarter note fills the length of 1/4, so two readings made here differ only in where
// the head stands.
MeasureMusic reading_with_head(float x) {
  MeasureMusic m;
  m.length = Frac::make(1, 4);
  m.notes.push_back(NoteEvent{60, Frac::make(0, 1), Frac::make(1, 4), 0});
  m.heads.push_back({x, 0.5f});
  return m;
}

}  // namespace

// The bars of staves 0 and 1 are interleaved, so first and last must be found per staff and not
// from the position in the list. An edge bar counts as no bar when it was refused as Empty and
// reaches the staff's end.
TEST(PageNotation, NotABarTestsTheEmptyEdgesOfEachStaff) {
  PageNotation p = PageNotation::empty(612, 792);
  p.staves.push_back(Staff{0.1f, 0.2f, 0.1f, 0.9f, 0, {}});
  p.staves.push_back(Staff{0.3f, 0.4f, 0.1f, 0.9f, 0, {}});
  // The bar starts 0.00005 from the staff's left end and still counts as at the edge; bar 4 ends
  // 0.001 short of the right end and does not. The tolerance lies between the two.
  p.measures.push_back(bar(0, 0.10005f, 0.3f, refusal(Unplayable::Empty)));    // 0: first, at the edge
  p.measures.push_back(bar(1, 0.1f, 0.3f, refusal(Unplayable::DoesNotFill)));  // 1: first of staff 1, other reason
  // 0.3 of 612 points is about 184, wider than the staff's 79, so this empty bar away from the
  // edges remains a bar.
  p.measures.push_back(bar(0, 0.3f, 0.6f, refusal(Unplayable::Empty)));        // 2: middle of staff 0
  p.measures.push_back(bar(1, 0.3f, 0.9f, refusal(Unplayable::Empty)));        // 3: last of staff 1 at the edge
  p.measures.push_back(bar(0, 0.6f, 0.899f, refusal(Unplayable::Empty)));      // 4: last, 0.001 short
  // A staff index past the end must give false instead of reading outside the list.
  p.measures.push_back(bar(7, 0.1f, 0.9f, refusal(Unplayable::Empty)));        // 5: staff past the end
  // Two bar lines close together inside a staff, nothing between them: narrower than the staff is
  // high (79 points here), and no bar; as wide as a bar, an empty bar.
  p.staves.push_back(Staff{0.5f, 0.6f, 0.1f, 0.9f, 1, {}});
  p.measures.push_back(bar(2, 0.1f, 0.4f, Ok{reading_with_head(0.2f)}));                    // 6: first of staff 2
  // 0.05 of 612 points is 30.6, less than the staff height of 0.1 of 792, or 79.2. The bars on
  // both sides hold readings, so this one is neither first nor last and only its width decides.
  p.measures.push_back(bar(2, 0.4f, 0.45f, refusal(Unplayable::Empty)));       // 7: 31 points wide
  p.measures.push_back(bar(2, 0.45f, 0.9f, Ok{reading_with_head(0.6f)}));                   // 8: last of staff 2
  std::vector<bool> expected{true, false, false, true, false, false, false, true, false};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(p.not_a_bar(i), expected[i]) << i;
  // An index past the last bar gives false too.
  EXPECT_FALSE(p.not_a_bar(99));
}

TEST(PageNotation, TextMeterAndOverriddenCharacters) {
  // y is fixed, so x alone tells which glyph a returned point came from.
  auto glyph = [](std::string font, std::optional<std::string> name, float x) {
    primitives::MusicGlyph g;
    g.font = std::move(font);
    g.name = std::move(name);
    g.x = x;
    g.y = 0.5f;
    return g;
  };
  // The two lists fix the limits of the match: letter case and a hyphen do not matter in the Musix
  // names, the spx fonts are left out, and "Type3 Mup" does not match with a digit after it.
  for (const char* yes : {"NWCV15", "Type3 Mup", "texmusix20", "Tex-Musix16"}) EXPECT_TRUE(text_meter_font(yes)) << yes;
  for (const char* no : {"texmusixspx20", "TeX-MusixSpx", "Type3 Mup2", "Emmentaler-20", "Bravura"})
    EXPECT_FALSE(text_meter_font(no)) << no;
  std::vector<primitives::MusicGlyph> glyphs = {glyph("Bravura", std::string("tessaline-override:sharp"), 0.1f),
                                                glyph("Bravura", std::string("tessaline-override:trumpet"), 0.2f),
                                                glyph("Bravura", std::string("tessaline-override:"), 0.3f),
                                                glyph("Bravura", std::nullopt, 0.4f),
                                                glyph("Bravura", std::string("tessaline-override:rest-16th"), 0.5f)};
  // The prefix alone is not enough: of the five glyphs only the sharp at 0.1 and the rest at 0.5
  // count, while "trumpet", the bare prefix and the glyph without a name are passed over.
  EXPECT_EQ(overridden_of(glyphs), (std::vector<Point>{{0.1f, 0.5f}, {0.5f, 0.5f}}));
  EXPECT_FALSE(text_meter_of(glyphs));
  // One glyph in a text-meter font is enough to change the answer for the whole list.
  glyphs.push_back(glyph("NWCV15", std::nullopt, 0.6f));
  EXPECT_TRUE(text_meter_of(glyphs));
}

TEST(Measure, MusicEqualityComparesReadingsOrReasons) {
  Music a = Ok{reading_with_head(0.5f)};
  // Heads 0.0001 apart already make the readings differ: positions are compared exactly, without a
  // tolerance.
  Music b = Ok{reading_with_head(0.5001f)};
  EXPECT_NE(a, b);
  EXPECT_EQ(a, Music(Ok{reading_with_head(0.5f)}));
  Measure x = bar(0, 0, 1, refusal(Unplayable::DoesNotFill));
  Measure y = bar(0, 0, 1, refusal(Unplayable::DoesNotFill));
  // Items belong to the Measure and not to its Music, so adding one leaves the two musics equal.
  y.items.push_back(ReadItem{});
  EXPECT_EQ(x.music, y.music);
  EXPECT_NE(a, refusal(Unplayable::DoesNotFill));
  // NaN is unequal to itself, so a reading that holds one does not even equal itself.
  MeasureMusic nan_head = reading_with_head(std::numeric_limits<float>::quiet_NaN());
  EXPECT_NE(nan_head, nan_head);
}

TEST(Measure, HeadFilterKeepsHeadsAndStemmedNotes) {
  std::vector<G> none{{0, 1, 0, 1, 0, Symbol::rest(symbols::Value::Quarter)}};
  EXPECT_TRUE(heads(none).empty());
  std::vector<G> groups{{0, 1, 0, 1, 0, Symbol::rest(symbols::Value::Quarter)},
                        {1, 1, 0, 1, 0, Symbol::note(symbols::Head::Black, true, 1)},
                        {2, 1, 0, 1, 0, Symbol::head(symbols::Head::Half)},
                        {3, 1, 0, 1, 0, Symbol::accidental(symbols::Accidental::Sharp)},
                        {4, 1, 0, 1, 0, Symbol::slash_head(symbols::Head::Black)}};
  // The result holds positions in the input, not the symbols: the stemmed note at 1 and the bare
  // head at 2 stay, while the rest, the accidental and the slash head drop out.
  EXPECT_EQ(heads(groups), (std::vector<std::size_t>{1, 2}));
}

TEST(Written, ClefChangesOrderedOrNothing) {
  auto found = [](uint32_t n, uint32_t d, uint32_t pos, Clef c) {
    return FoundClef{Frac::make(n, d), {pos, c, {0, 0}}};
  };
  auto r = clef_changes({found(1, 2, 6, Clef::G), found(1, 4, 2, Clef::F), found(1, 2, 4, Clef::C)});
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0], (std::pair<Frac, ClefOnLine>{Frac::make(1, 4), {Clef::F, 2}}));
  EXPECT_EQ((*r)[1], (std::pair<Frac, ClefOnLine>{Frac::make(1, 2), {Clef::G, 4}}));
  EXPECT_EQ((*r)[2], (std::pair<Frac, ClefOnLine>{Frac::make(1, 2), {Clef::C, 3}}));
  EXPECT_FALSE(clef_changes({found(0, 1, 2, Clef::G), found(1, 4, 3, Clef::F)}).has_value());
  EXPECT_FALSE(clef_changes({found(0, 1, 10, Clef::G)}).has_value());
  EXPECT_EQ((*clef_changes({found(0, 1, 0, Clef::G)}))[0].second.second, 1);
}

TEST(Written, Equality) {
  Written a, b;
  a.complete = true;
  EXPECT_NE(a, b);
  // Made equal again, so that the comparison below depends on the drum positions alone, which are
  // 0.00001 apart.
  a.complete = false;
  a.drums = std::vector<std::tuple<float, float, symbols::Notehead>>{{0.5f, 0.2f, symbols::Notehead::X}};
  b.drums = std::vector<std::tuple<float, float, symbols::Notehead>>{{0.50001f, 0.2f, symbols::Notehead::X}};
  EXPECT_NE(a, b);
}

TEST(Records, ItemKindDiagnosticText) {
  EXPECT_EQ(debug_text(ItemKind{ChordItem{{3, 4}}}), "Chord([3, 4])");
  EXPECT_EQ(debug_text(ItemKind{RestItem{true}}), "Rest { whole: true }");
}

TEST(Symbol, EqualityAndCanonicalText) {
  // An unset direction is a value of its own, not the same as false.
  EXPECT_NE(Symbol::ottava(1, std::nullopt), Symbol::ottava(1, false));
  EXPECT_NE(Symbol::ottava(1, std::nullopt), Symbol::unit(SymbolKind::OttavaBassa));
  EXPECT_NE(Symbol::slash_head(symbols::Head::Black), Symbol::head(symbols::Head::Black));
  // A stemmed note without flags is still not a bare head.
  EXPECT_NE(Symbol::note(symbols::Head::Black, true, 0), Symbol::head(symbols::Head::Black));
  EXPECT_EQ(Symbol::unit(SymbolKind::Dot), Symbol::unit(SymbolKind::Dot));
  // Every field takes part: the same data under another kind, or one field changed, differs.
  EXPECT_NE(Symbol::digit(3), Symbol::tuplet_digit(3));
  EXPECT_NE(Symbol::digit(3), Symbol::digit(4));
  EXPECT_NE(Symbol::flag(false, 1), Symbol::flag(true, 1));
  EXPECT_NE(Symbol::flag(false, 1), Symbol::flag(false, 2));
  EXPECT_NE(Symbol::ottava(1, true), Symbol::ottava(1, false));
  EXPECT_NE(Symbol::rest(symbols::Value::Eighth), Symbol::rest(symbols::Value::Quarter));
  // A note's three fields each take part, over the whole range of its flag count.
  for (unsigned flags : {0u, 1u, 127u, 128u, 129u, 255u}) {
    const auto f = static_cast<uint8_t>(flags);
    for (bool up : {false, true}) {
      const Symbol n = Symbol::note(symbols::Head::Black, up, f);
      EXPECT_EQ(n.note_flags(), f);
      EXPECT_EQ(n.note_up(), up);
      EXPECT_EQ(n.head_kind(), symbols::Head::Black);
      EXPECT_NE(n, Symbol::note(symbols::Head::Black, !up, f));
      EXPECT_NE(n, Symbol::note(symbols::Head::Half, up, f));
      for (unsigned other : {0u, 1u, 127u, 128u, 129u, 255u})
        if (other != flags) {
          EXPECT_NE(n, Symbol::note(symbols::Head::Black, up, static_cast<uint8_t>(other))) << flags;
        }
    }
  }
  struct Case {
    Symbol s;
    const char* text;
  };
  // The texts are compared whole. A flag count of 200 has to appear as digits and not as the
  // character with that code, and an optional direction prints as None or Some(...).
  for (Case c :
       {Case{Symbol::unit(SymbolKind::Dot), "Dot"}, Case{Symbol::rest(symbols::Value::Eighth), "Rest(Eighth)"},
        Case{Symbol::digit(3), "Digit(3)"},
        Case{Symbol::x_head({symbols::Notehead::X, symbols::Head::Black}), "XHead(DrumHead { shape: X, fill: Black })"},
        Case{Symbol::flag(false, 1), "Flag { up: false, count: 1 }"},
        Case{Symbol::note(symbols::Head::Black, true, 0), "Note { head: Black, up: true, flags: 0 }"},
        Case{Symbol::note(symbols::Head::Half, false, 200), "Note { head: Half, up: false, flags: 200 }"},
        Case{Symbol::ottava(1, std::nullopt), "Ottava { octaves: 1, down: None }"},
        Case{Symbol::ottava(2, false), "Ottava { octaves: 2, down: Some(false) }"},
        Case{Symbol::clef(Clef::G8vb), "Clef(G8vb)"}, Case{Symbol(), "Unknown"}}) {
    EXPECT_EQ(c.s.text(), c.text);
  }
}

TEST(StaticNames, InternSharesStorageAndIsBounded) {
  static_names::Name a, b, e;
  ASSERT_TRUE(static_names::intern("staccato", a));
  // Built in two steps so that the text has a buffer of its own; equal pointers then show that the
  // set hands back its stored copy rather than the caller's memory.
  std::string copy = "stacc";
  copy += "ato";
  ASSERT_TRUE(static_names::intern(copy, b));
  EXPECT_EQ(a.data(), b.data());
  ASSERT_TRUE(static_names::intern("", e));
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(e.data(), nullptr);
  static_names::Name too_long;
  // One byte over the limit, the shortest name that must be refused for its length.
  EXPECT_FALSE(static_names::intern(std::string(static_names::kMaxNameBytes + 1, 'x'), too_long));
  // Threads interning the same names end with one copy each.
  std::vector<std::thread> threads;
  std::vector<const char*> seen(4);
  // t is captured by value because the loop changes it while the threads run. Each thread writes
  // only its own element of seen, which is read after all are joined, so no lock is needed.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      static_names::Name n;
      for (int i = 0; i < 100; ++i) static_names::intern("tenuto", n);
      seen[t] = n.data();
    });
  for (auto& t : threads) t.join();
  for (const char* p : seen) EXPECT_EQ(p, seen[0]);
  // The set stops growing at its bound; names already in it stay available.
  std::size_t before = static_names::count();
  // Numbering makes each bulk name new, so every successful call raises the count by one and the
  // loop ends exactly at the bound.
  std::size_t i = 0;
  static_names::Name n;
  while (static_names::count() < static_names::kMaxNames) static_names::intern("bulk-" + std::to_string(i++), n);
  EXPECT_FALSE(static_names::intern("one-more-name", n));
  EXPECT_TRUE(static_names::intern("staccato", n));  // built-in names never take a place
  EXPECT_EQ(n.data(), a.data());
  EXPECT_TRUE(static_names::intern("bulk-0", n));  // nor do names already held
  EXPECT_GE(static_names::count(), before);
}
