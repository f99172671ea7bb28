// Hairpins: finding their parts, opening the wedge, moving, and the finders and moves handed to
// the hit test and the Mover.
#include <gtest/gtest.h>

#include "client/src/instrument_tools/finders.hpp"
#include "client/tests/hit_test_support.hpp"
#include "client/src/instrument_tools/hairpin_tool.hpp"
#include "client/src/instrument_tools/harmonic_tool.hpp"
#include "client/src/instrument_tools/piano_mark_tool.hpp"
#include "client/src/instrument_tools/violin_stamp_tool.hpp"
#include "client/src/instrument_tools/violin_guide_tool.hpp"
#include "client/src/instrument_tools/piano_stamp_tool.hpp"
#include "client/src/instrument_tools/stamp_dials.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/record_io.hpp"
#include "platform/src/crdt/undo.hpp"

namespace it = client::instrument_tools;
namespace tl = client::tools;
namespace hg = shared::hairpin_guide;

namespace {

// A page shown 500 × 800 points at zoom 1: a hairpin from (100, 400) to (300, 400) on screen.
hg::HairpinGuideData wedge(std::string id, hg::HairpinKind kind) {
  // Positions are fractions of the page: 0.2 × 500 gives x = 100, 0.6 × 500 gives x = 300 and 0.5
  // × 800 gives y = 400. The tests' screen points are worked out from these.
  hg::HairpinGuideData g;
  g.id = std::move(id);
  g.author = "ana";
  g.page_index = 0;
  g.kind = kind;
  g.start = {0.2f, 0.5f};
  g.end = {0.6f, 0.5f};
  // The full width of the open end, so at zoom 1 the handles lie 6 points on either side of the
  // line: for a crescendo at (300, 394) and (300, 406).
  g.aperture = 12;
  return g;
}

struct Fixture {
  platform::crdt::Doc doc;
  client::sidecar::SidecarState state;
  // Must stay declared after doc and state, because members are initialised in that order and the
  // target is built from both. No undo hook is set; the test that needs one adds it.
  it::StampTarget t{doc, state, "ana"};
  // The hit test's own form, in a write transaction, checked against the read form the hover uses.
  std::optional<tl::SelectedItem> at(float x, float y) {
    // Takes screen points and divides by the page size, as the finder wants page fractions. The
    // read result is kept outside the block so that the read transaction is closed before the
    // write transaction opens.
    std::optional<tl::SelectedItem> read;
    {
      auto txn = doc.transact();
      read = it::hairpin_guide_at(*txn, 0, {x / 500, y / 800}, 500, 800, 1);
    }
    auto txn = doc.transact_mut();
    auto found = it::hairpin_guide_at(*txn, 0, {x / 500, y / 800}, 500, 800, 1);
    // Checked on every call, so each probe in the tests below also proves that the two forms
    // agree.
    EXPECT_EQ(found, read);
    return found;
  }
  // Reads from the document, not from the sidecar state, and gives nothing for an id that has no
  // record. It opens its own transaction, so a caller's write transaction has to be closed first.
  std::optional<hg::HairpinGuideData> read(const std::string& id) {
    auto txn = doc.transact();
    return tl::read_record<hg::HairpinGuideData>(doc, *txn, "hairpin_guides_map", id);
  }
};

TEST(Hairpins, PartsUnderThePointer) {
  struct Case {
    hg::HairpinKind kind;
    float x, y;
    std::optional<tl::SelKind> want;
  };
  using K = hg::HairpinKind;
  using S = tl::SelKind;
  // The nearest part wins. (300, 412) is 6 points from the lower handle and 12 from the end, so it
  // is the aperture; (298, 400) is 2 from the end and over 6 from a handle, so it is the end.
  // (200, 402) is far from both ends but 2 points off the line, so it is the body. For the arrow,
  // 6 points from the end still hits and 12 does not.
  for (const Case& c :
       {Case{K::Crescendo, 300, 412, S::HairpinGuideAperture}, Case{K::Crescendo, 101, 400, S::HairpinGuideStart},
        Case{K::Crescendo, 298, 400, S::HairpinGuideEnd}, Case{K::Crescendo, 200, 402, S::HairpinGuide},
        Case{K::Crescendo, 200, 440, std::nullopt},
        // An arrow has no aperture handle.
        Case{K::Arrow, 300, 412, std::nullopt}, Case{K::Arrow, 300, 406, S::HairpinGuideEnd}}) {
    Fixture f;
    it::write_hairpin_guide(f.t, wedge("h1", c.kind));
    const auto got = f.at(c.x, c.y);
    if (c.want) {
      ASSERT_TRUE(got) << c.x << "," << c.y;
      EXPECT_EQ(got->kind(), *c.want) << c.x << "," << c.y;
      EXPECT_EQ(got->id(), "h1");
    } else {
      EXPECT_FALSE(got) << c.x << "," << c.y;
    }
  }
}

TEST(Hairpins, StartHandleWinsATieWithTheAperture) {
  // A decrescendo opens at its start: with an aperture of 25 its handles lie 12.5 points off the
  // line, and a point 6.25 points below the start is as far from the start as from a handle
  // (every figure exact in binary).
  Fixture f;
  auto g = wedge("h1", hg::HairpinKind::Decrescendo);
  g.aperture = 25;
  it::write_hairpin_guide(f.t, g);
  const auto got = f.at(100, 406.25f);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->kind(), tl::SelKind::HairpinGuideStart);
  // Here the start is 7 points away and the handle at 412.5 only 5.5, so the aperture wins. The
  // start has priority on an exact tie, not whenever it is within reach.
  const auto nearer = f.at(100, 407);
  ASSERT_TRUE(nearer);
  EXPECT_EQ(nearer->kind(), tl::SelKind::HairpinGuideAperture);
}

TEST(Hairpins, ApertureOpensToThirtyTwoAndClosesToSix) {
  Fixture f;
  it::write_hairpin_guide(f.t, wedge("h1", hg::HairpinKind::Crescendo));
  it::write_hairpin_guide(f.t, wedge("a1", hg::HairpinKind::Arrow));
  {
    // Both calls share one write transaction, and the block ends it before f.read opens a
    // transaction of its own.
    auto txn = f.doc.transact_mut();
    it::hairpin_guide::open_in(*txn, f.state.hairpin_guides, "h1", {0.6f, 0.625f}, 500, 800);  // 100 points off the line
    it::hairpin_guide::open_in(*txn, f.state.hairpin_guides, "a1", {0.6f, 0.625f}, 500, 800);
  }
  // 100 points off the line is far past the limit, so the aperture stops at 32, in the document
  // and in the sidecar map alike. The arrow, which has no aperture to open, keeps its 12.
  EXPECT_FLOAT_EQ(f.read("h1")->aperture, 32);
  EXPECT_FLOAT_EQ(f.state.hairpin_guides.at("h1").aperture, 32);
  EXPECT_FLOAT_EQ(f.read("a1")->aperture, 12);
  {
    auto txn = f.doc.transact_mut();
    // The pointer is on the line itself, at distance 0. The lower limit of 6 keeps the wedge from
    // closing flat, so its handles remain 3 points off the line.
    it::hairpin_guide::open_in(*txn, f.state.hairpin_guides, "h1", {0.6f, 0.5f}, 500, 800);
  }
  EXPECT_FLOAT_EQ(f.read("h1")->aperture, 6);
}

TEST(Hairpins, MovesWriteTheDocumentAndTheHairpinMapHandedIn) {
  Fixture f;
  it::write_hairpin_guide(f.t, wedge("h1", hg::HairpinKind::Crescendo));
  {
    auto txn = f.doc.transact_mut();
    // Moving the start shifts that end alone, from x 0.2 to 0.3. The body move then works on the
    // stored result and shifts both ends by 0.1 in y, so the start finishes at (0.3, 0.6) and the
    // end at (0.6, 0.6).
    it::hairpin_guide::move_in(*txn, f.state.hairpin_guides, "h1", hg::HairpinPart::Start, 0.1f, 0);
    it::hairpin_guide::move_in(*txn, f.state.hairpin_guides, "h1", hg::HairpinPart::Body, 0, 0.1f);
    // An unknown id is passed over: the call neither fails nor leaves an entry in the map, as the
    // last check confirms.
    it::hairpin_guide::move_in(*txn, f.state.hairpin_guides, "none", hg::HairpinPart::Body, 0, 0.1f);
  }
  const auto g = f.read("h1");
  ASSERT_TRUE(g);
  EXPECT_FLOAT_EQ(g->start[0], 0.3f);
  EXPECT_FLOAT_EQ(g->start[1], 0.6f);
  EXPECT_FLOAT_EQ(g->end[1], 0.6f);
  EXPECT_EQ(f.state.hairpin_guides.at("h1").start, g->start);
  EXPECT_FALSE(f.state.hairpin_guides.contains("none"));
}

TEST(Hairpins, EveryWriteIsItsOwnUndoStep) {
  Fixture f;
  uint64_t now_ms = 5000;
  // The lambda runs at once to fetch the map the manager watches. Its write transaction ends on
  // return, before the manager is constructed.
  platform::crdt::UndoManager undo(f.doc, [&] {
    auto txn = f.doc.transact_mut();
    return txn->get_or_insert_map("hairpin_guides_map");
  }());
  // Reads now_ms by reference, so the test moves time on by changing the variable.
  undo.set_clock([&] { return now_ms; });
  // Each hairpin write calls this hook, which closes the current undo step. The two writes are
  // only 100 ms apart, close enough for grouping by time to join them, and then a single undo
  // would take h1 away too.
  f.t.close_undo_step = [&] { undo.stop_capturing(); };
  it::write_hairpin_guide(f.t, wedge("h1", hg::HairpinKind::Crescendo));
  now_ms += 100;
  it::write_hairpin_guide(f.t, wedge("h2", hg::HairpinKind::Decrescendo));
  ASSERT_TRUE(undo.undo().value());
  EXPECT_FALSE(f.read("h2"));
  EXPECT_TRUE(f.read("h1"));
}

// Writing a mark while the document is borrowed by another transaction is the caller's fault:
// the program stops rather than drop the mark.
TEST(InstrumentWritesDeathTest, AWriteWhileTheDocumentIsBorrowedStopsTheProgram) {
  // The statement runs in a child process, so the fixture is built inside it and the parent's run
  // goes on. `open` is not used again but must stay alive, as it is what holds the document during
  // the write. The text is matched against the child's error output.
  EXPECT_DEATH(
      {
        Fixture f;
        auto open = f.doc.transact();
        it::write_hairpin_guide(f.t, wedge("hairpin-1", hg::HairpinKind::Crescendo));
      },
      "a hairpin was written while the annotation document was borrowed");
  EXPECT_DEATH(
      {
        Fixture f;
        auto open = f.doc.transact();
        it::write_violin_harmonic(f.t, shared::violin_harmonic::ViolinHarmonicData::from_style(
                                           "harmonic-1", "ana", 0, {}, {0, 0, 0, 255}, {0.5f, 0.5f}));
      },
      "a harmonic was written while the annotation document was borrowed");
  EXPECT_DEATH(
      {
        Fixture f;
        auto open = f.doc.transact();
        shared::violin_guide::ViolinGuideData g;
        g.id = "guide-1";
        it::write_violin_guide(f.t, g);
      },
      "a string guide was written while the annotation document was borrowed");
  // The place_ functions build the record themselves from a page, a value and a position, yet have
  // to stop in the same way as the write_ functions, each naming its own kind of mark.
  EXPECT_DEATH(
      {
        Fixture f;
        auto open = f.doc.transact();
        it::place_piano_mark(f.t, 0, shared::piano_keyboard::Touch{}, {0.5f, 0.5f});
      },
      "a piano mark was written while the annotation document was borrowed");
  EXPECT_DEATH(
      {
        Fixture f;
        auto open = f.doc.transact();
        it::place_violin_stamp(f.t, 0, shared::violin_stamp::ViolinSymbol::DownBow, {0.5f, 0.5f});
      },
      "a violin stamp was written while the annotation document was borrowed");
  EXPECT_DEATH(
      {
        Fixture f;
        auto open = f.doc.transact();
        it::place_fingering_stamp(f.t, tl::ToolType::ZorvStamp, 0, {0.5f, 0.5f}, 0);
      },
      "a fingering stamp was written while the annotation document was borrowed");
}

TEST(InstrumentMover, MovesHairpinsAndStampsAndOpensTheAperture) {
  Fixture f;
  it::write_hairpin_guide(f.t, wedge("h1", hg::HairpinKind::Crescendo));
  it::PianoRemembered rem;
  const auto p = it::place_piano_stamp(f.t, rem, 0, shared::piano_stamp::PianoSymbol::Finger2, {0.5f, 0.5f});
  // Counts what the mover hands on to the callback. Hairpins and piano stamps are moved by the
  // mover itself, so only the chord stamp should arrive here.
  int others = 0;
  auto move =
      it::instrument_move_other(f.doc, f.state, 3, [&](auto&, const auto&, float, float, const auto&) { ++others; });
  tl::PageToolInput in;
  in.page_rect = {0, 0, 500, 800};
  // 100 points below the hairpin's line at y = 400. The aperture move is given a shift of 0, so
  // the width comes from this position and the page rectangle, and it ends at the limit of 32.
  in.response.interact_pos = tl::Vec2{300, 500};
  {
    auto txn = f.doc.transact_mut();
    move(*txn, tl::SelectedItem{tl::selected::HairpinGuideStart{"h1"}}, 0.1f, 0, in);
    move(*txn, tl::SelectedItem{tl::selected::HairpinGuideAperture{"h1"}}, 0, 0, in);
    // 0.5 + 0.6 gives 1.1, past the bottom of page 0, so the stamp goes over to the next page and
    // its page_index becomes 1.
    move(*txn, tl::SelectedItem{tl::selected::PianoStamp{p}}, 0, 0.6f, in);
    move(*txn, tl::SelectedItem{tl::selected::ChordStamp{"c1"}}, 0, 0, in);
  }
  const auto h = f.read("h1");
  EXPECT_NEAR(h->start[0], 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(h->aperture, 32);
  EXPECT_EQ(f.state.piano_stamps.at(p).page_index, 1);
  EXPECT_EQ(others, 1);
}

// The general hit test calls the instrument tools' finders itself: a piano stamp and a hairpin
// written by their tools are found where they lie, in a read and in a write transaction.
TEST(InstrumentFinders, TheHitTestFindsTheirMarks) {
  Fixture f;
  it::PianoRemembered rem;
  // On screen the stamp is at (250, 640) and the hairpin runs along y = 400, 240 points above, so
  // neither probe can hit the other mark.
  const auto p = it::place_piano_stamp(f.t, rem, 0, shared::piano_stamp::PianoSymbol::Finger2, {0.5f, 0.8f});
  it::write_hairpin_guide(f.t, wedge("h1", hg::HairpinKind::Crescendo));
  {
    auto txn = f.doc.transact();
    EXPECT_EQ(::client::hit_test_support::any_at(*txn, 0, tl::HitPoint{0.5f, 0.8f, 500, 800, 1}),
              (tl::SelectedItem{tl::selected::PianoStamp{p}}));
    // The same point on another page finds nothing: the page index has to match as well as the
    // position.
    EXPECT_FALSE(::client::hit_test_support::any_at(*txn, 1, tl::HitPoint{0.5f, 0.8f, 500, 800, 1}));
    // This is (200, 400), the middle of the line and 100 points from either end, so the body is
    // found and not a handle.
    const auto h = ::client::hit_test_support::any_at(*txn, 0, tl::HitPoint{0.4f, 0.5f, 500, 800, 1});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->kind(), tl::SelKind::HairpinGuide);
    EXPECT_EQ(h->id(), "h1");
  }
  // Opened only after the block above has closed the read transaction, since the document does not
  // take a write while a read is open.
  auto txn = f.doc.transact_mut();
  const auto h = ::client::hit_test_support::any_at(*txn, 0, tl::HitPoint{0.4f, 0.5f, 500, 800, 1});
  ASSERT_TRUE(h);
  EXPECT_EQ(h->kind(), tl::SelKind::HairpinGuide);
}

}  // namespace
