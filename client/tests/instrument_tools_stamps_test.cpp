// The piano and bowed-string stamps: dial picks, flips, double clicks, undo steps, moving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/src/instrument_tools/finders.hpp"
#include "client/src/instrument_tools/page_stamp_dials.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/piano_interactive.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/tools/violin_stamp.hpp"
#include "platform/src/crdt/undo.hpp"

namespace it = client::instrument_tools;
namespace tl = client::tools;
namespace ps = shared::piano_stamp;
namespace vs = shared::violin_stamp;
using tl::ToolType;

namespace {

// Turns a clock angle into a dial offset: 0 is straight up, and y is negated because it grows
// downwards. With the default radius, clockwise(90) is (30, 0) and clockwise(72) is about (28.5,
// -9.3), well beyond the small offsets the tests use for a dial left near its centre.
it::Vec2 clockwise(double deg, double r = 30) {
  const double a = deg * std::numbers::pi / 180.0;
  return {static_cast<float>(r * std::sin(a)), static_cast<float>(-r * std::cos(a))};
}

// A document, the session's state and a target that ties them together under the author "ana". The
// document and state are declared before the target, so they exist when it is built from them. The
// hooks capture this and the target points at members, so a fixture must stay where it was
// constructed.
struct Fixture {
  platform::crdt::Doc doc;
  client::sidecar::SidecarState state;
  std::optional<tl::SelectedItem> selection, last;
  int ids = 0;
  int boundaries = 0;
  it::StampTarget t{doc, state, "ana"};
  Fixture() {
    t.color = {1, 2, 3, 255};
    t.selection = &selection;
    t.last_placed = &last;
    // Ids count up from 1 for every kind of record alike, which makes them predictable: the third
    // stamp placed in a fixture gets the number 3 whatever the first two were.
    t.new_id = [this] { return std::to_string(++ids); };
    // Counts closed undo steps, so that a test can tell a call that wrote something from one that
    // found nothing to do.
    t.close_undo_step = [this] { ++boundaries; };
  }
  // Reads the record from the document, not from the session's state. The transaction ends on
  // return; a read left open would make the next write fail, as the death test below shows.
  std::optional<ps::PianoStampData> piano(const std::string& id) {
    auto txn = doc.transact();
    return tl::read_record<ps::PianoStampData>(doc, *txn, "piano_stamps_map", id);
  }
  std::optional<vs::ViolinStampData> violin(const std::string& id) {
    auto txn = doc.transact();
    return tl::read_record<vs::ViolinStampData>(doc, *txn, "violin_stamps_map", id);
  }
  // A map that no write has created yet counts as empty, so a test can ask before anything is
  // placed.
  size_t count(std::string_view map) {
    auto m = doc.get_map(map);
    if (!m) return 0;
    auto txn = doc.transact();
    return m->len(*txn);
  }
};

TEST(PianoStamps, PedalDialPicksAndRemembers) {
  Fixture f;
  it::PianoRemembered rem;
  // Values other than the defaults, so the checks for no hand and no editorial form below prove
  // that pedal marks drop what is remembered.
  rem.hand = ps::HandPrefix::Right;
  rem.editorial = true;
  const auto up = it::place_pedal_from_dial(f.t, rem, 0, {0.5f, 0.5f}, clockwise(0));
  EXPECT_EQ(f.piano(up)->symbol, ps::PianoSymbol::PedalDown);
  const auto second = it::place_pedal_from_dial(f.t, rem, 0, {0.5f, 0.5f}, clockwise(72));
  EXPECT_EQ(f.piano(second)->symbol, ps::PianoSymbol::PedalUp);
  EXPECT_EQ(rem.last_pedal, ps::PianoSymbol::PedalUp);
  // The offset (5, 5) is about 7.1 from the centre, inside the dead zone. The dial then falls back
  // on the last pedal symbol, the PedalUp picked at 72°, and leaves the memory as it was.
  const auto dead = it::place_pedal_from_dial(f.t, rem, 0, {0.5f, 0.5f}, {5, 5});
  const auto r = f.piano(dead);
  EXPECT_EQ(r->symbol, ps::PianoSymbol::PedalUp);
  EXPECT_EQ(rem.last_pedal, ps::PianoSymbol::PedalUp);
  // Pedal marks never carry a hand or the editorial form.
  EXPECT_EQ(r->hand, ps::HandPrefix::None);
  EXPECT_FALSE(r->editorial);
  EXPECT_EQ(r->color, (std::array<uint8_t, 4>{1, 2, 3, 255}));
  // Placing selects the new stamp and records it as the last placed one, so both follow the third
  // stamp and not the earlier two.
  EXPECT_EQ(f.selection, (tl::SelectedItem{tl::selected::PianoStamp{dead}}));
  EXPECT_EQ(f.last, f.selection);
  EXPECT_EQ(dead, "piano-3");
  EXPECT_EQ(f.state.piano_stamps.count(dead), 1u);
}

// The fingering ring has 15 steps of 24°: five fingers without a hand from 0°, five for the right
// hand from 120° and five for the left from 240°. The three angles here are the first finger of
// each group, so only hand and colour differ.
TEST(PianoStamps, FingeringDialHandsAndColours) {
  struct Case {
    double deg;
    ps::HandPrefix hand;
    std::array<uint8_t, 4> colour;
  };
  Fixture f;
  it::PianoRemembered rem;
  // A hand brings its own colour; without one the stamp takes the target's colour, {1, 2, 3, 255}
  // from the fixture.
  for (const Case& c :
       {Case{120, ps::HandPrefix::Right, it::kRightHandColour}, Case{240, ps::HandPrefix::Left, it::kLeftHandColour},
        Case{0, ps::HandPrefix::None, {1, 2, 3, 255}}}) {
    const auto id = it::place_fingering_from_dial(f.t, rem, 1, {0.2f, 0.3f}, clockwise(c.deg));
    const auto r = f.piano(id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->symbol, ps::PianoSymbol::Finger1) << c.deg;
    EXPECT_EQ(r->hand, c.hand) << c.deg;
    EXPECT_EQ(r->color, c.colour) << c.deg;
  }
  // Step 13 is 312°. Steps 10 to 14 belong to the left hand, so 13 is its fourth finger.
  it::place_fingering_from_dial(f.t, rem, 1, {0.2f, 0.3f}, clockwise(24 * 13));  // left hand, finger 4
  // A tap in the centre repeats the whole remembered choice, hand as well as finger.
  const auto tap = it::place_fingering_from_dial(f.t, rem, 1, {0.2f, 0.3f}, {0, 0});
  EXPECT_EQ(f.piano(tap)->symbol, ps::PianoSymbol::Finger4);
  EXPECT_EQ(f.piano(tap)->hand, ps::HandPrefix::Left);
}

TEST(PianoStamps, PedalClickFlipsOnlyPartneredMarksTheUserMayChange) {
  Fixture f;
  it::PianoRemembered rem;
  const float w = 500, h = 800, scale = 1;
  const it::Vec2 at{0.5f, 0.5f};
  const auto id = it::place_piano_stamp(f.t, rem, 0, ps::PianoSymbol::PedalDown, at);
  // A click on a mark with a partner rewrites the record under the same id, so two clicks bring
  // back the first symbol.
  EXPECT_EQ(it::piano_stamp_click(f.t, rem, ToolType::PianoPedalStamp, 0, at, w, h, scale), id);
  EXPECT_EQ(f.piano(id)->symbol, ps::PianoSymbol::PedalUp);
  EXPECT_EQ(it::piano_stamp_click(f.t, rem, ToolType::PianoPedalStamp, 0, at, w, h, scale), id);
  EXPECT_EQ(f.piano(id)->symbol, ps::PianoSymbol::PedalDown);

  const auto sost = it::place_piano_stamp(f.t, rem, 0, ps::PianoSymbol::Sostenuto, {0.1f, 0.1f});
  // Sostenuto has no partner to turn into. The click answers nothing instead of an id, and the
  // mark keeps its symbol.
  EXPECT_EQ(it::piano_stamp_click(f.t, rem, ToolType::PianoPedalStamp, 0, {0.1f, 0.1f}, w, h, scale), std::nullopt);
  EXPECT_EQ(f.piano(sost)->symbol, ps::PianoSymbol::Sostenuto);

  // Someone the user may not change: the click leaves the mark alone.
  f.t.may_change = [](std::string_view, std::string_view author) { return author != "ana"; };
  // The rule refuses records whose author is "ana", which is the author every stamp of this
  // fixture carries.
  EXPECT_EQ(it::piano_stamp_click(f.t, rem, ToolType::PianoPedalStamp, 0, at, w, h, scale), std::nullopt);
  EXPECT_EQ(f.piano(id)->symbol, ps::PianoSymbol::PedalDown);
  EXPECT_EQ(it::piano_stamp_click(f.t, rem, ToolType::Pen, 0, at, w, h, scale), std::nullopt);
  // Bare paper places the remembered pedal symbol.
  const size_t before = f.count("piano_stamps_map");
  // The refusing rule is still set here: it guards changes to existing marks, while placing a new
  // one on bare paper goes through.
  EXPECT_TRUE(it::piano_stamp_click(f.t, rem, ToolType::PianoPedalStamp, 0, {0.9f, 0.9f}, w, h, scale));
  EXPECT_EQ(f.count("piano_stamps_map"), before + 1);
}

// A pedal mark read from the file or placed by a room peer is in the document and not in what the
// tools wrote this session: a click flips it all the same.
TEST(PianoStamps, APedalMarkOnlyTheDocumentHoldsIsFlipped) {
  struct Case {
    ps::PianoSymbol stored, flipped;
  };
  for (const Case& c : {Case{ps::PianoSymbol::PedalDown, ps::PianoSymbol::PedalUp},
                        Case{ps::PianoSymbol::UnaCorda, ps::PianoSymbol::TreCorde}}) {
    Fixture f;
    it::PianoRemembered rem;
    client::sidecar::SidecarState elsewhere;
    // A second target over the same document but with a state of its own. What it places reaches
    // the shared document while the fixture's state stays empty, just like a mark that came from
    // outside the session.
    it::StampTarget other{f.doc, elsewhere, "ana"};
    other.new_id = [] { return std::string("file"); };
    const auto id = it::place_piano_stamp(other, rem, 0, c.stored, {0.5f, 0.5f});
    // Guards the setup: if the mark were in the fixture's state, the click could find it there and
    // the test would prove nothing.
    ASSERT_TRUE(f.state.piano_stamps.empty());
    EXPECT_EQ(it::piano_stamp_click(f.t, rem, ToolType::PianoPedalStamp, 0, {0.5f, 0.5f}, 500, 800, 1), id);
    EXPECT_EQ(f.piano(id)->symbol, c.flipped);
    // Still one record, so the click found the stored mark and did not place another beside it.
    EXPECT_EQ(f.count("piano_stamps_map"), 1u);
  }
}

// Two placements and a flip must come back one at a time, newest first: the flip of the first
// mark, then the second mark, then the first mark itself.
TEST(PianoStamps, EachWriteIsItsOwnUndoStep) {
  Fixture f;
  // The undo manager reads its time from this variable, so the test decides how far apart the
  // writes are and does not depend on the real clock.
  uint64_t now_ms = 1000;
  // The lambda runs at once and creates the map to be tracked. Its write transaction ends when it
  // returns, before the manager is constructed and before the first stamp needs a transaction of
  // its own.
  platform::crdt::UndoManager undo(f.doc, [&] {
    auto txn = f.doc.transact_mut();
    return txn->get_or_insert_map("piano_stamps_map");
  }());
  undo.set_clock([&] { return now_ms; });
  // Replaces the fixture's counter with the real boundary: each write now ends the manager's
  // current capture, so the next one starts a new step.
  f.t.close_undo_step = [&] { undo.stop_capturing(); };
  it::PianoRemembered rem;
  const auto a = it::place_piano_stamp(f.t, rem, 0, ps::PianoSymbol::PedalDown, {0.5f, 0.5f});
  now_ms += 100;
  const auto b = it::place_piano_stamp(f.t, rem, 0, ps::PianoSymbol::Finger2, {0.2f, 0.2f});
  now_ms += 100;
  it::piano_stamp_click(f.t, rem, ToolType::PianoPedalStamp, 0, {0.5f, 0.5f}, 500, 800, 1);
  EXPECT_EQ(f.piano(a)->symbol, ps::PianoSymbol::PedalUp);
  // Takes back the flip alone. The mark is still there, down again, and the second stamp is
  // untouched.
  ASSERT_TRUE(undo.undo().value());
  EXPECT_EQ(f.piano(a)->symbol, ps::PianoSymbol::PedalDown);
  EXPECT_TRUE(f.piano(b));
  // Removes the second stamp. It was placed after the first, so the first must survive this step.
  ASSERT_TRUE(undo.undo().value());
  EXPECT_FALSE(f.piano(b));
  EXPECT_TRUE(f.piano(a));
  ASSERT_TRUE(undo.undo().value());
  EXPECT_FALSE(f.piano(a));
}

// A write the document cannot take (a read still open on it) ends the program rather than
// select and report a stamp that was never stored.
TEST(PianoStampsDeathTest, AWriteTheDocumentRefusesEndsTheProgram) {
  // The threadsafe style starts the test program afresh for the child process instead of
  // continuing from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The fixture is built inside the statement, so it belongs to the child process and its id
  // counter starts at 1. That is why the expected message can name piano-1.
  EXPECT_DEATH(
      {
        Fixture f;
        it::PianoRemembered rem;
        auto reading = f.doc.transact();
        it::place_piano_stamp(f.t, rem, 0, ps::PianoSymbol::PedalDown, {0.5f, 0.5f});
      },
      "piano stamp piano-1 not written");
}

// Moves of 0.1 in both directions within five pages. From page 2, y goes 1.0 to 1.1 and lands on
// page 3 at 0.05. From page 4, the last, there is no next page and y stays 1.1. From page 1, y
// goes -0.2 to -0.1 and lands on page 0 at 0.95. The landing heights are fixed and do not keep the
// overshoot. x is not clamped: 0.95 becomes 1.05.
TEST(StampMoves, PageCarryAndUnclampedX) {
  struct Case {
    uint16_t page;
    float y;
    uint16_t want_page;
    float want_y;
  };
  for (const Case& c : {Case{2, 1.0f, 3, 0.05f}, Case{4, 1.0f, 4, 1.1f}, Case{1, -0.2f, 0, 0.95f}}) {
    Fixture f;
    it::PianoRemembered rem;
    const auto p = it::place_piano_stamp(f.t, rem, c.page, ps::PianoSymbol::Finger3, {0.95f, c.y});
    const auto v = it::place_violin_stamp(f.t, c.page, vs::ViolinSymbol::Tip, {0.95f, c.y});
    {
      // Both families move inside one write transaction, which the caller opens and passes in. The
      // block closes it before the reads below open theirs.
      auto txn = f.doc.transact_mut();
      tl::piano_stamp::move_in(*txn, f.state.piano_stamps, p, 0.1f, 0.1f, 5);
      // An id that no record has is passed over: it must neither stop the other moves nor create a
      // record.
      tl::piano_stamp::move_in(*txn, f.state.piano_stamps, "piano-missing", 0.1f, 0.1f, 5);
      tl::violin_stamp::move_in(*txn, f.state.violin_stamps, v, 0.1f, 0.1f, 5);
      tl::violin_stamp::move_in(*txn, f.state.violin_stamps, "violin-missing", 0.1f, 0.1f, 5);
    }
    const auto rp = f.piano(p);
    const auto rv = f.violin(v);
    EXPECT_EQ(rp->page_index, c.want_page);
    EXPECT_NEAR(rp->pos[1], c.want_y, 1e-5);
    EXPECT_NEAR(rp->pos[0], 1.05f, 1e-6);
    EXPECT_EQ(rv->page_index, c.want_page);
    EXPECT_NEAR(rv->pos[1], c.want_y, 1e-5);
    // The move updates the session's state together with the document, so the two agree on the
    // page.
    EXPECT_EQ(f.state.piano_stamps.at(p).page_index, c.want_page);
    EXPECT_FALSE(f.violin("violin-missing"));
  }
}

// The number after the page is the family: 0 for bowing, 1 for positions, 2 for strings. A click
// acts on a stamp of its own family under the pointer, or places one if there is none.
TEST(ViolinStamps, ClickPlacesFlipsAndRefuses) {
  Fixture f;
  it::ViolinRemembered rem;
  const float w = 500, h = 800, s = 1;
  const auto id = it::violin_stamp_click(f.t, rem, 0, 0, {0.5f, 0.5f}, w, h, s);
  ASSERT_TRUE(id);
  EXPECT_EQ(f.violin(*id)->symbol, vs::ViolinSymbol::DownBow);
  // The click remembers whether it created the stamp or changed one. The double click relies on
  // that to know what its first click has already done.
  EXPECT_TRUE(rem.last_click && rem.last_click->created);
  EXPECT_EQ(it::violin_stamp_click(f.t, rem, 0, 0, {0.5f, 0.5f}, w, h, s), id);
  EXPECT_EQ(f.violin(*id)->symbol, vs::ViolinSymbol::UpBow);
  EXPECT_FALSE(rem.last_click->created);

  const auto retake = it::place_violin_stamp(f.t, 0, vs::ViolinSymbol::Retake, {0.2f, 0.2f});
  // A retake has no partner to flip to. The click does not place a stamp on top of it and also
  // forgets the earlier click, so a following double click cannot act on the wrong stamp.
  EXPECT_EQ(it::violin_stamp_click(f.t, rem, 0, 0, {0.2f, 0.2f}, w, h, s), std::nullopt);
  EXPECT_FALSE(rem.last_click);
  EXPECT_EQ(f.violin(retake)->symbol, vs::ViolinSymbol::Retake);

  // The position tool does not see the bowing stamp and places a position stamp of its own, of
  // its family's default symbol while nothing else is remembered.
  const auto pos = it::violin_stamp_click(f.t, rem, 0, 1, {0.5f, 0.5f}, w, h, s);
  ASSERT_TRUE(pos);
  EXPECT_NE(*pos, *id);
  EXPECT_EQ(f.violin(*pos)->symbol, vs::ViolinSymbol::HalfPosition);
  // The string family has its own default symbol, used because nothing has been remembered for it
  // yet.
  const auto string = it::violin_stamp_click(f.t, rem, 0, 2, {0.8f, 0.8f}, w, h, s);
  ASSERT_TRUE(string);
  EXPECT_EQ(f.violin(*string)->symbol, vs::ViolinSymbol::StringI);
}

// The hit test the page's tools and the selection share: a stamp is found on its own page, under
// the pointer, by its own family's filter or by the any-family one.
TEST(ViolinStamps, HitTestFiltersByFamilyAndPage) {
  Fixture f;
  // Both stamps share a page and a position, so the family filter alone decides which of them a
  // query returns.
  const auto bow = it::place_violin_stamp(f.t, 1, vs::ViolinSymbol::DownBow, {0.5f, 0.5f});
  const auto string = it::place_violin_stamp(f.t, 1, vs::ViolinSymbol::SulG, {0.5f, 0.5f});
  struct Case {
    uint16_t page;
    uint8_t family;
    it::Vec2 pos;
    std::vector<std::string> want;
  };
  // The empty results cover a family with no stamp there, another page, and a point away from both
  // stamps.
  for (const Case& c : {Case{1, 0, {0.5f, 0.5f}, {bow}}, Case{1, 2, {0.5f, 0.5f}, {string}},
                        Case{1, 1, {0.5f, 0.5f}, {}}, Case{1, tl::violin_stamp::kAnyFamily, {0.5f, 0.5f}, {bow, string}},
                        Case{0, tl::violin_stamp::kAnyFamily, {0.5f, 0.5f}, {}},
                        Case{1, tl::violin_stamp::kAnyFamily, {0.9f, 0.9f}, {}}}) {
    auto txn = f.doc.transact();
    std::vector<std::string> got;
    for (const auto& r : tl::violin_stamp::violin_stamps_at(*txn, c.page, c.family, c.pos, 500, 800, 1))
      got.push_back(r.id);
    // The order of overlapping stamps is not part of what is tested, so both lists are sorted
    // before they are compared.
    std::sort(got.begin(), got.end());
    auto want = c.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << int(c.page) << " " << int(c.family);
    // The single-result form must find something exactly when the list form does. With two stamps
    // in one place, either is accepted.
    const auto first = tl::violin_stamp::violin_stamp_at(*txn, c.page, c.family, c.pos, 500, 800, 1);
    EXPECT_EQ(first.has_value(), !want.empty());
    if (first) {
      EXPECT_NE(std::find(want.begin(), want.end(), first->id), want.end());
    }
  }
}

// A double click arrives after an ordinary click has already acted at the same place. The pair
// must add up to one change, and the remembered first click is how the second call knows what is
// left to do.
TEST(ViolinStamps, DoubleClickLeavesOneUpBow) {
  Fixture f;
  it::ViolinRemembered rem;
  const float w = 500, h = 800, s = 1;
  // On bare paper: the first click places a down-bow, the double click turns it to an up-bow.
  const auto first = it::violin_stamp_click(f.t, rem, 0, 0, {0.5f, 0.5f}, w, h, s);
  const auto dbl = it::violin_stamp_double_click(f.t, rem, ToolType::BowStamp, 0, {0.5f, 0.5f}, w, h, s);
  // The double click answers the stamp its first click placed, and the count below shows that no
  // second one was added.
  EXPECT_EQ(dbl, first);
  EXPECT_EQ(f.count("violin_stamps_map"), 1u);
  EXPECT_EQ(f.violin(*first)->symbol, vs::ViolinSymbol::UpBow);
  // The remembered click is used up, so it cannot influence a later double click.
  EXPECT_FALSE(rem.last_click);

  // On an existing down-bow: flipped once, not back.
  const auto down = it::place_violin_stamp(f.t, 0, vs::ViolinSymbol::DownBow, {0.2f, 0.2f});
  // This click already turns the down-bow into an up-bow. The double click must see that and leave
  // the symbol alone, since a second flip would bring the down-bow back.
  it::violin_stamp_click(f.t, rem, 0, 0, {0.2f, 0.2f}, w, h, s);
  EXPECT_EQ(it::violin_stamp_double_click(f.t, rem, ToolType::BowStamp, 0, {0.2f, 0.2f}, w, h, s), down);
  EXPECT_EQ(f.violin(down)->symbol, vs::ViolinSymbol::UpBow);

  // On a retake: nothing.
  const auto retake = it::place_violin_stamp(f.t, 0, vs::ViolinSymbol::Retake, {0.8f, 0.8f});
  // The click on a retake leaves nothing remembered, and the retake itself cannot flip, so the
  // double click has nothing to do.
  it::violin_stamp_click(f.t, rem, 0, 0, {0.8f, 0.8f}, w, h, s);
  EXPECT_EQ(it::violin_stamp_double_click(f.t, rem, ToolType::BowStamp, 0, {0.8f, 0.8f}, w, h, s), std::nullopt);
  EXPECT_EQ(f.violin(retake)->symbol, vs::ViolinSymbol::Retake);
  // The position tool has no up-bow to make, and there is no stamp at this point: the double click
  // answers nothing.
  EXPECT_EQ(it::violin_stamp_double_click(f.t, rem, ToolType::ViolinPositionStamp, 0, {0.1f, 0.9f}, w, h, s),
            std::nullopt);
}

TEST(ViolinStamps, SymbolChangesStayInTheFamilyAndRespectAccess) {
  Fixture f;
  const auto id = it::place_violin_stamp(f.t, 0, vs::ViolinSymbol::Pos3, {0.5f, 0.5f});
  // Pos3 is a position symbol and SulG a string symbol. A change across families is refused and
  // the record keeps its symbol.
  EXPECT_FALSE(it::set_violin_stamp_symbol(f.t, id, vs::ViolinSymbol::SulG));
  EXPECT_EQ(f.violin(id)->symbol, vs::ViolinSymbol::Pos3);
  EXPECT_TRUE(it::set_violin_stamp_symbol(f.t, id, vs::ViolinSymbol::Pos5));
  EXPECT_EQ(f.violin(id)->symbol, vs::ViolinSymbol::Pos5);
  const int before = f.boundaries;
  // Asking for the symbol the stamp already has counts as success, but writes nothing and so
  // closes no undo step. Otherwise the user would meet an undo that changes nothing.
  EXPECT_TRUE(it::set_violin_stamp_symbol(f.t, id, vs::ViolinSymbol::Pos5));
  EXPECT_EQ(f.boundaries, before);  // nothing written
  EXPECT_FALSE(it::set_violin_stamp_symbol(f.t, "violin-none", vs::ViolinSymbol::Pos5));

  // A guest's click on the host's down-bow changes nothing.
  const auto host = it::place_violin_stamp(f.t, 0, vs::ViolinSymbol::DownBow, {0.2f, 0.2f});
  // Refuses every change, whoever the author is.
  f.t.may_change = [](std::string_view, std::string_view) { return false; };
  it::ViolinRemembered rem;
  EXPECT_FALSE(it::flip_violin_stamp(f.t, host));
  EXPECT_EQ(it::violin_stamp_click(f.t, rem, 0, 0, {0.2f, 0.2f}, 500, 800, 1), std::nullopt);
  EXPECT_EQ(f.violin(host)->symbol, vs::ViolinSymbol::DownBow);
  // Pos6 is in the same family as the stored Pos5, so the refusal here comes from the access rule
  // alone.
  EXPECT_FALSE(it::set_violin_stamp_symbol(f.t, id, vs::ViolinSymbol::Pos6));

  // The first click of a double click placed a down-bow and the change to an up-bow is refused:
  // the stamp stays as placed, and the double click still selects it and answers its id.
  f.t.may_change = nullptr;
  // With no access rule set, the click may place its stamp. The rule comes back between the two
  // clicks, so only the double click's change meets it.
  const auto placed = it::violin_stamp_click(f.t, rem, 0, 0, {0.7f, 0.3f}, 500, 800, 1);
  ASSERT_TRUE(placed);
  f.t.may_change = [](std::string_view, std::string_view) { return false; };
  // Placing had selected the stamp already. Clearing the selection shows that the double click
  // sets it by itself.
  f.selection.reset();
  EXPECT_EQ(it::violin_stamp_double_click(f.t, rem, ToolType::BowStamp, 0, {0.7f, 0.3f}, 500, 800, 1), placed);
  EXPECT_EQ(f.selection, (tl::SelectedItem{tl::selected::ViolinStamp{*placed}}));
  EXPECT_EQ(f.violin(*placed)->symbol, vs::ViolinSymbol::DownBow);
}

// A stamp read from the file or placed by a room peer is in the document and not in what the tools
// wrote this session: a click flips it, a double click flips it once, the options row restyles it.
TEST(ViolinStamps, AStampOnlyTheDocumentHoldsIsFlippedAndRestyled) {
  const float w = 500, h = 800, s = 1;
  // Places a stamp through a separate target whose state is gone when the lambda returns, so the
  // document is the one place left that holds it. The check inside confirms that the fixture's
  // state did not pick it up.
  const auto from_file = [](Fixture& f, vs::ViolinSymbol symbol) {
    client::sidecar::SidecarState elsewhere;
    it::StampTarget other{f.doc, elsewhere, "ana"};
    other.new_id = [] { return std::string("file"); };
    const auto id = it::place_violin_stamp(other, 0, symbol, {0.5f, 0.5f});
    EXPECT_TRUE(f.state.violin_stamps.empty());
    return id;
  };
  {
    Fixture f;
    it::ViolinRemembered rem;
    const auto id = from_file(f, vs::ViolinSymbol::DownBow);
    EXPECT_EQ(it::violin_stamp_click(f.t, rem, 0, 0, {0.5f, 0.5f}, w, h, s), id);
    EXPECT_EQ(f.violin(id)->symbol, vs::ViolinSymbol::UpBow);
    EXPECT_EQ(f.count("violin_stamps_map"), 1u);
  }
  {
    Fixture f;
    it::ViolinRemembered rem;
    const auto id = from_file(f, vs::ViolinSymbol::UpBow);
    // No click came before, so nothing is remembered and the double click makes the single flip
    // itself: the stored up-bow becomes a down-bow.
    EXPECT_EQ(it::violin_stamp_double_click(f.t, rem, ToolType::BowStamp, 0, {0.5f, 0.5f}, w, h, s), id);
    EXPECT_EQ(f.violin(id)->symbol, vs::ViolinSymbol::DownBow);
  }
  {
    Fixture f;
    const auto id = from_file(f, vs::ViolinSymbol::Pos3);
    // The options row's change works from the id alone: the stamp was neither clicked nor selected
    // first.
    EXPECT_TRUE(it::set_violin_stamp_symbol(f.t, id, vs::ViolinSymbol::Pos5));
    EXPECT_EQ(f.violin(id)->symbol, vs::ViolinSymbol::Pos5);
  }
}

// A page's input with the toolkit's clock at its frame.
struct TimedInput : tl::PageToolInput {
  // The frame's time in seconds. Handing it out through gui() lets a test set the moment of each
  // press, drag and release without waiting.
  double now_s = 0;
  tl::PageGui gui() const { return {false, now_s}; }
};

// A page of 500 × 800 points at the origin, of which only the upper 400 are visible. Pointer
// positions in the tests below are in these points, so (100, 200) is (0.2, 0.25) of the page.
TimedInput page_frame(double t) {
  TimedInput in;
  in.page_rect = {0, 0, 500, 800};
  in.visible_rect = {0, 0, 500, 400};
  in.now_s = t;
  return in;
}

// A plain click needs no drag on the dial: it places the remembered symbol in the same frame and
// leaves the dial idle.
TEST(PageStampDials, PianoClickPlacesRememberedValueAtOnce) {
  Fixture f;
  it::StampDials dials;
  // Chosen by hand, so the placed symbol can be traced to the memory and not to a default.
  dials.piano.last_pedal = ps::PianoSymbol::UnaCorda;
  auto in = page_frame(1);
  in.response.clicked = true;
  in.response.interact_pos = tl::Vec2{100, 200};
  EXPECT_TRUE(it::page_stamp_dials(ToolType::PianoPedalStamp, in, {true, true, false}, in.gui(), false, dials, f.t, {}));
  ASSERT_TRUE(f.selection);
  const auto r = f.piano(f.selection->id());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->symbol, ps::PianoSymbol::UnaCorda);
  EXPECT_NEAR(r->pos[0], 0.2f, 1e-6);
  EXPECT_NEAR(r->pos[1], 0.25f, 1e-6);
  EXPECT_EQ(dials.dial.phase, it::DialPhase::Idle);

  // Outside the visible rect the dial does not open.
  auto outside = page_frame(2);
  outside.response.drag_started = true;
  // y = 600 is on the page, which is 800 high, but below the visible part that ends at 400. The
  // press is ignored.
  outside.response.press_origin = tl::Vec2{100, 600};
  outside.response.interact_pos = tl::Vec2{100, 600};
  EXPECT_FALSE(it::page_stamp_dials(ToolType::PianoFingeringStamp, outside, {}, outside.gui(), false, dials, f.t, {}));
  EXPECT_EQ(dials.dial.phase, it::DialPhase::Idle);
}

// The press opens the dial, the drag picks and the release places. Each step is a frame of its
// own, and the dials object carries the open dial from one frame to the next.
TEST(PageStampDials, PianoDragPicksAndPaintsPastDeadZone) {
  Fixture f;
  it::StampDials dials;
  auto press = page_frame(1);
  press.response.drag_started = true;
  press.response.press_origin = tl::Vec2{100, 200};
  press.response.interact_pos = tl::Vec2{100, 200};
  EXPECT_FALSE(it::page_stamp_dials(ToolType::PianoPedalStamp, press, {}, press.gui(), false, dials, f.t, {}));
  EXPECT_EQ(dials.dial.phase, it::DialPhase::Open);
  // The pointer has not left the press point yet, so there is nothing to paint although the dial
  // is open.
  EXPECT_FALSE(dials.paint);
  auto drag = page_frame(1.01);
  drag.response.dragged = true;
  // The pick is measured from the press point, so the offset for 72° is added to (100, 200).
  drag.response.interact_pos = tl::Vec2{100 + clockwise(72)[0], 200 + clockwise(72)[1]};
  it::page_stamp_dials(ToolType::PianoPedalStamp, drag, {}, drag.gui(), false, dials, f.t, {});
  ASSERT_TRUE(dials.paint);
  // The release frame keeps the pointer where the drag left it. The symbol placed is the one
  // picked there, PedalUp.
  auto up = drag;
  up.response.drag_stopped = true;
  EXPECT_TRUE(it::page_stamp_dials(ToolType::PianoPedalStamp, up, {true, false, false}, up.gui(), false, dials, f.t, {}));
  EXPECT_EQ(f.piano(f.selection->id())->symbol, ps::PianoSymbol::PedalUp);
  EXPECT_EQ(dials.dial.phase, it::DialPhase::Idle);
}

// A left-hand fingering stamp goes to the room through the broadcast hook and does not become the
// selection, unlike the piano stamps above. It is recorded as the last placed one, which is how
// the test finds it.
TEST(PageStampDials, FingeringTapBroadcastsAndLeavesSelection) {
  Fixture f;
  int sent = 0;
  f.t.broadcast = [&] { ++sent; };
  f.selection.reset();
  it::StampDials dials;
  auto press = page_frame(1);
  press.response.drag_started = true;
  press.response.press_origin = tl::Vec2{50, 80};
  press.response.interact_pos = tl::Vec2{50, 80};
  it::page_stamp_dials(ToolType::LhStamp, press, {}, press.gui(), false, dials, f.t, {});
  auto up = page_frame(1.02);
  up.response.drag_stopped = true;
  // The pointer is released where it was pressed, and an offset near zero picks F0 on this dial.
  up.response.interact_pos = tl::Vec2{50, 80};
  // Sent to the room as it is placed, so the frame's flag is left down: the frame's own update
  // would have nothing to add.
  EXPECT_FALSE(it::page_stamp_dials(ToolType::LhStamp, up, {true, false, false}, up.gui(), false, dials, f.t, {}));
  EXPECT_EQ(sent, 1);
  EXPECT_FALSE(f.selection);
  ASSERT_TRUE(f.last);
  EXPECT_EQ(f.last->kind(), tl::SelKind::LhStamp);
  EXPECT_EQ(f.state.lh_stamps.at(f.last->id()).finger, client::model::LhFinger::F0);

  // Without a room sender the frame's flag carries the change.
  f.t.broadcast = nullptr;
  // The same two frames are used again. The return value now reports the change, because no hook
  // has sent it.
  it::page_stamp_dials(ToolType::LhStamp, press, {}, press.gui(), false, dials, f.t, {});
  EXPECT_TRUE(it::page_stamp_dials(ToolType::LhStamp, up, {true, false, false}, up.gui(), false, dials, f.t, {}));
  EXPECT_EQ(sent, 1);
}

// The lock stops the bow and piano tools before they place anything, while the Zorv dial still
// reacts to the pointer.
TEST(PageStampDials, LockStopsPianoAndStringStampsNotFingering) {
  Fixture f;
  it::StampDials dials;
  dials.tools_locked = true;
  auto in = page_frame(1);
  in.response.clicked = true;
  in.response.interact_pos = tl::Vec2{100, 100};
  EXPECT_FALSE(it::page_stamp_dials(ToolType::BowStamp, in, {true, true, false}, in.gui(), false, dials, f.t, {}));
  EXPECT_FALSE(it::page_stamp_dials(ToolType::PianoTouchStamp, in, {true, true, false}, in.gui(), false, dials, f.t, {}));
  EXPECT_EQ(f.count("violin_stamps_map"), 0u);
  it::page_stamp_dials(ToolType::ZorvStamp, in, {true, true, false}, in.gui(), false, dials, f.t, {});
  // Without the lock's effect the dial has taken the press, which the phase shows even though no
  // stamp is checked here.
  EXPECT_EQ(dials.dial.phase, it::DialPhase::Pressed);
}

// Plays the double click as three frames: first click, second press, second release. Exactly one
// up-bow must remain.
TEST(PageStampDials, BowDoubleClickThroughTheFrame) {
  Fixture f;
  it::StampDials dials;
  auto in = page_frame(1);
  in.response.clicked = true;
  in.response.interact_pos = tl::Vec2{100, 100};
  EXPECT_TRUE(it::page_stamp_dials(ToolType::BowStamp, in, {true, true, false}, in.gui(), false, dials, f.t, {}));
  // The second press of the double click does nothing by itself; its release finishes it.
  in.response.clicked = false;
  in.response.double_clicked = true;
  // Returns false because this frame changes nothing; acting here as well as on the release would
  // count the double click twice.
  EXPECT_FALSE(it::page_stamp_dials(ToolType::BowStamp, in, {true, true, false}, in.gui(), false, dials, f.t, {}));
  // The release frame reports a click together with the finished double click. The two must not
  // both act, or the down-bow from the first frame would be flipped back or joined by a second
  // stamp.
  in.response.clicked = true;
  in.response.double_clicked = false;
  in.response.double_click_released = true;
  EXPECT_TRUE(it::page_stamp_dials(ToolType::BowStamp, in, {true, true, false}, in.gui(), false, dials, f.t, {}));
  ASSERT_EQ(f.count("violin_stamps_map"), 1u);
  EXPECT_EQ(f.violin(f.selection->id())->symbol, vs::ViolinSymbol::UpBow);
}

}  // namespace

namespace {

namespace pk = shared::piano_keyboard;

// Reads a mark from the document in a transaction that ends on return, so it does not block the
// write that follows. Empty when the id has no record.
std::optional<pk::PianoMarkData> mark_of(Fixture& f, const std::string& id) {
  auto txn = f.doc.transact();
  return tl::read_record<pk::PianoMarkData>(f.doc, *txn, "piano_marks_map", id);
}

// The touch dial has a mark in each of the four main directions, starting at the top and going
// clockwise.
TEST(PianoMarks, TouchDialPicksAndRemembers) {
  struct Case {
    double deg;
    pk::TouchMark want;
  };
  Fixture f;
  it::PianoMarkRemembered rem;
  for (const Case& c : {Case{0, pk::TouchMark::ArmDrop}, Case{90, pk::TouchMark::WristLift},
                        Case{180, pk::TouchMark::DropRoll}, Case{270, pk::TouchMark::Cantabile}}) {
    const auto id = it::place_touch_from_dial(f.t, rem, 0, {0.5f, 0.5f}, clockwise(c.deg));
    const auto r = mark_of(f, id);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<pk::Touch>(r->mark).mark, c.want) << c.deg;
    EXPECT_EQ(f.selection, (tl::SelectedItem{tl::selected::PianoMark{id}}));
  }
  // (3, 3) is about 4.2 from the centre, too close to pick, so the mark placed last in the loop,
  // Cantabile, is repeated.
  const auto dead = it::place_touch_from_dial(f.t, rem, 0, {0.5f, 0.5f}, {3, 3});
  EXPECT_EQ(std::get<pk::Touch>(mark_of(f, dead)->mark).mark, pk::TouchMark::Cantabile);
}

TEST(PianoMarks, HarmonyFromTheTrackKeepsTheVoice) {
  Fixture f;
  it::PianoMarkRemembered rem;
  // The dial track holds a numeral and a figure but no voice. Setting one that is not the default
  // shows that it survives a new pick.
  rem.harmony.voice = pk::VoiceBalance::Alto;
  pk::HarmonyDialTrack empty;
  // With no slot touched, the remembered harmony is placed as it stands.
  const auto a = it::place_harmony_from_dial(f.t, rem, 0, empty, {0.4f, 0.4f});
  EXPECT_EQ(std::get<pk::Harmony>(mark_of(f, a)->mark).mark, rem.harmony);
  pk::HarmonyDialTrack track;
  // Slots are counted from zero: numeral slot 5 gives V7 and figure slot 2 gives Seven. The voice
  // is still the remembered Alto.
  track.numeral_slot = 5;
  track.figure_slot = 2;
  const auto b = it::place_harmony_from_dial(f.t, rem, 0, track, {0.4f, 0.4f});
  const auto h = std::get<pk::Harmony>(mark_of(f, b)->mark).mark;
  EXPECT_EQ(h.numeral, pk::Numeral::V7);
  EXPECT_EQ(h.figure, pk::Figure::Seven);
  EXPECT_EQ(h.voice, pk::VoiceBalance::Alto);
  EXPECT_EQ(rem.harmony, h);

  // The options row shows the selected harmony, else the remembered one.
  it::PianoMarkRemembered other;
  EXPECT_EQ(it::shown_harmony(f.t, other, tl::SelectedItem{tl::selected::PianoMark{b}}), h);
  // A mark in the document alone (loaded from the file, or a peer's) shows as well.
  const auto cached = f.t.state.piano_marks;
  // Emptying the session's state leaves the document as the only source. The state is put back
  // afterwards for the checks that follow.
  f.t.state.piano_marks.clear();
  EXPECT_EQ(it::shown_harmony(f.t, other, tl::SelectedItem{tl::selected::PianoMark{b}}), h);
  f.t.state.piano_marks = cached;
  const auto touch = it::place_touch_from_dial(f.t, other, 0, {0.1f, 0.1f}, {0, 0});
  // A selected touch mark has no harmony to show, so the row falls back on the remembered one, the
  // same as with no selection.
  EXPECT_EQ(it::shown_harmony(f.t, other, tl::SelectedItem{tl::selected::PianoMark{touch}}), other.harmony);
  EXPECT_EQ(it::shown_harmony(f.t, other, std::nullopt), other.harmony);
}

// A value of the marks' map is a record only as the codec's bytes.
TEST(PianoMarks, DecodeTakesOnlyTheRecordsBytes) {
  Fixture f;
  it::PianoMarkRemembered rem;
  const auto id = it::place_touch_from_dial(f.t, rem, 2, {0.25f, 0.75f}, clockwise(90));
  const auto stored = mark_of(f, id);
  ASSERT_TRUE(stored);
  const std::vector<uint8_t> bytes = client::canvas::view_frame::encode(*stored);
  // Cuts the encoding in half, so it begins like a real record and ends too early. Decoding must
  // give an empty result for it, not a partly filled mark.
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
  const struct {
    const char* name;
    platform::crdt::Value value;
    bool decodes;
  } rows[] = {
      {"the record's bytes", platform::crdt::Value::bytes(bytes), true},
      {"half of them", platform::crdt::Value::bytes(cut), false},
      {"a text", platform::crdt::Value(std::string_view("pianomark")), false},
      {"a number", platform::crdt::Value(7), false},
  };
  for (const auto& row : rows) {
    // Values of the wrong type give an empty result too, so a caller can walk the map and skip
    // whatever is not a mark.
    const auto r = tl::piano_interactive::decode(row.value);
    EXPECT_EQ(r.has_value(), row.decodes) << row.name;
    if (r) {
      EXPECT_EQ(r->id, id);
      EXPECT_EQ(r->page_index, 2u);
      EXPECT_EQ(std::get<pk::Touch>(r->mark).mark, pk::TouchMark::WristLift);
    }
  }
}

// The page tools find piano marks under the pointer and the Mover carries them across pages.
TEST(PianoMarks, MarksUnderThePointerAndTheMoversStep) {
  Fixture f;
  // The width of a mark decides how far from its centre the pointer still hits it. The rows below
  // rely on two points being within reach at zoom 1.
  f.t.size = 20;
  it::PianoMarkRemembered rem;
  const auto a = it::place_touch_from_dial(f.t, rem, 1, {0.5f, 0.5f}, clockwise(0));
  // Only the numeral slot is set; the empty figure slot is allowed.
  const auto b = it::place_harmony_from_dial(f.t, rem, 1, pk::HarmonyDialTrack{4, std::nullopt}, {0.5f, 0.5f});
  const auto c = it::place_touch_from_dial(f.t, rem, 1, {0.8f, 0.5f}, clockwise(0));
  // A mark on another page, which none of the rows may find.
  it::place_touch_from_dial(f.t, rem, 2, {0.2f, 0.2f}, clockwise(0));
  const float w = 500, h = 800;
  // The offset 0.504 is 0.004 of the 500-point width, so 2 points from the centre of the pair. At
  // a zoom of 0.01 the mark's reach shrinks below that distance.
  const struct {
    const char* name;
    uint16_t page;
    tl::Vec2 pos;
    float scale;
    std::vector<std::string> hit;
  } rows[] = {
      {"two marks in one place, both", 1, {0.5f, 0.5f}, 1, {a, b}},
      {"two points beside them", 1, {0.504f, 0.5f}, 1, {a, b}},
      {"on the third alone", 1, {0.8f, 0.5f}, 1, {c}},
      {"far from all", 1, {0.1f, 0.9f}, 1, {}},
      {"on the page without them", 0, {0.5f, 0.5f}, 1, {}},
      {"two points beside at a zoom too small to reach", 1, {0.504f, 0.5f}, 0.01f, {}},
  };
  // The general hit test asks inside the write transaction it holds.
  for (const auto& row : rows) {
    auto txn = f.doc.transact_mut();
    std::vector<std::string> got;
    for (const auto& r : tl::piano_interactive::piano_marks_at(*txn, row.page, row.pos, w, h, row.scale))
      got.push_back(r.id);
    // The lists are compared unsorted, so marks in one place must come back in the order they were
    // placed, a before b.
    EXPECT_EQ(got, row.hit) << row.name;
  }
  // The same steps as for the stamps: over the lower edge to the next page, at the last page
  // without a next one, and over the upper edge to the page before.
  const struct {
    uint16_t page;
    float y;
    uint16_t want_page;
    float want_y;
  } moves[] = {{2, 1.0f, 3, 0.05f}, {4, 1.0f, 4, 1.1f}, {1, -0.2f, 0, 0.95f}};
  for (const auto& m : moves) {
    Fixture g;
    const auto id = it::place_touch_from_dial(g.t, rem, m.page, {0.95f, m.y}, clockwise(0));
    {
      // Inside this block w is the write transaction and hides the page width declared above. It
      // closes before mark_of opens its read.
      auto w = g.doc.transact_mut();
      tl::piano_interactive::move_in(*w, g.state.piano_marks, id, 0.1f, 0.1f, 5);
      tl::piano_interactive::move_in(*w, g.state.piano_marks, "pianomark-missing", 0.1f, 0.1f, 5);
    }
    const auto r = mark_of(g, id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->page_index, m.want_page);
    EXPECT_NEAR(r->pos[1], m.want_y, 1e-5);
    EXPECT_NEAR(r->pos[0], 1.05f, 1e-6);
    EXPECT_EQ(g.state.piano_marks.at(id).page_index, m.want_page);
    EXPECT_FALSE(mark_of(g, "pianomark-missing"));
  }
  // The Mover's step for a selected mark takes the same road, into the state's piano marks.
  Fixture g;
  const auto id = it::place_touch_from_dial(g.t, rem, 2, {0.5f, 1.0f}, clockwise(0));
  // The returned function keeps the document, the state and the page count of 5. The caller
  // supplies an open write transaction and the selected item at each step.
  auto move = it::instrument_move_other(g.doc, g.state, 5);
  {
    auto w = g.doc.transact_mut();
    move(*w, tl::SelectedItem{tl::selected::PianoMark{id}}, 0.1f, 0.1f, tl::PageToolInput{});
  }
  ASSERT_TRUE(mark_of(g, id));
  // y goes from 1.0 to 1.1, past the end of page 2, so the mark continues on page 3 at 0.05 in the
  // document and the state alike.
  EXPECT_EQ(mark_of(g, id)->page_index, 3);
  EXPECT_NEAR(mark_of(g, id)->pos[0], 0.6f, 1e-6);
  EXPECT_EQ(g.state.piano_marks.at(id).page_index, 3);
  EXPECT_NEAR(g.state.piano_marks.at(id).pos[1], 0.05f, 1e-5);
}

// This dial builds its pick along the way: the frames between press and release fill the track,
// and the release turns it into a mark.
TEST(PageStampDials, HarmonyDialFollowsTheDragAndPlaces) {
  Fixture f;
  it::StampDials dials;
  auto press = page_frame(1);
  press.response.drag_started = true;
  press.response.press_origin = tl::Vec2{200, 200};
  press.response.interact_pos = tl::Vec2{200, 200};
  it::page_stamp_dials(ToolType::PianoHarmonicVoicing, press, {}, press.gui(), false, dials, f.t, {});
  auto drag = page_frame(1.05);
  drag.response.dragged = true;
  drag.response.interact_pos = tl::Vec2{240, 200};  // inner ring, right: the third numeral
  it::page_stamp_dials(ToolType::PianoHarmonicVoicing, drag, {}, drag.gui(), false, dials, f.t, {});
  // Slots count from zero, so the third numeral is slot 2, and the placed mark below carries Iii.
  EXPECT_EQ(dials.harmony_track.numeral_slot, 2u);
  auto up = drag;
  up.response.drag_stopped = true;
  EXPECT_TRUE(it::page_stamp_dials(ToolType::PianoHarmonicVoicing, up, {true, false, false}, up.gui(), false, dials, f.t, {}));
  // The track is emptied once the mark is placed; slots left over would leak into the next dial.
  EXPECT_EQ(dials.harmony_track, pk::HarmonyDialTrack{});
  ASSERT_TRUE(f.selection);
  EXPECT_EQ(std::get<pk::Harmony>(mark_of(f, f.selection->id())->mark).mark.numeral, pk::Numeral::Iii);
}

}  // namespace
