#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/tests/tools_test_support.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/violin_harmonic/violin_harmonic.hpp"

namespace client::tools {
namespace {

using canvas::hit_test::hit_test_where;
using tools_test::put;
using tools_test::stroke;

const MarkFilter kAll = [](std::string_view, std::string_view) { return true; };

// A 1000 × 1000 point page at zoom 1: a page fraction of 0.001 is one screen point.
HitPoint at(float x, float y, float scale = 1) { return HitPoint{x, y, 1000, 1000, scale}; }

std::optional<SelectedItem> hit(const crdt::Doc& doc, HitPoint p, const MarkFilter& f = kAll, uint16_t page = 0) {
  auto txn = doc.transact();
  return hit_test_where(page, *txn, f, p.x, p.y, p.W, p.H, p.scale);
}

shared::masking_tape::MaskingTapeData tape(std::string id, std::array<float, 2> a, std::array<float, 2> b,
                                           int64_t created) {
  shared::masking_tape::MaskingTapeData t;
  t.id = std::move(id);
  t.author = "ana";
  t.start = a;
  t.end = b;
  t.created_at = created;
  return t;
}

TEST(HitTest, TopmostTapeWinsAndHandlesBeatBody) {
  crdt::Doc doc;
  put(doc, "masks_map", tape("late", {0.1f, 0.1f}, {0.5f, 0.5f}, 200));
  put(doc, "masks_map", tape("early", {0.2f, 0.2f}, {0.6f, 0.6f}, 100));
  EXPECT_EQ(hit(doc, at(0.3f, 0.3f)), (SelectedItem{selected::MaskingTape{"late"}}));
  EXPECT_EQ(hit(doc, at(0.59f, 0.59f)), (SelectedItem{selected::MaskingTapeEnd{"early"}}));
  EXPECT_EQ(hit(doc, at(0.11f, 0.12f)), (SelectedItem{selected::MaskingTapeStart{"late"}}));
  // A tape above a stroke hides nothing here: the tape is simply found first.
  put(doc, "strokes_map", stroke("s", "ana", {{0.3f, 0.3f}, {0.31f, 0.3f}}));
  EXPECT_EQ(hit(doc, at(0.3f, 0.3f))->kind(), SelKind::MaskingTape);
}

TEST(HitTest, BarreAndLigadoHandles) {
  crdt::Doc doc;
  model::BarreData b;
  b.id = "b";
  b.start = {0.1f, 0.1f};
  b.end = {0.12f, 0.1f};  // 20 points long: both ends within reach
  put(doc, "barres_map", b);
  EXPECT_EQ(hit(doc, at(0.111f, 0.1f)), (SelectedItem{selected::BarreStart{"b"}}));
  b.id = "long";
  b.start = {0.1f, 0.5f};
  b.end = {0.5f, 0.5f};
  put(doc, "barres_map", b);
  EXPECT_EQ(hit(doc, at(0.49f, 0.5f)), (SelectedItem{selected::BarreEnd{"long"}}));
  EXPECT_EQ(hit(doc, at(0.3f, 0.514f)), (SelectedItem{selected::Barre{"long"}}));
  EXPECT_FALSE(hit(doc, at(0.3f, 0.516f)));

  model::LigadoData l;
  l.id = "l";
  l.page_index = 1;
  l.start = {0.1f, 0.8f};
  l.end = {0.11f, 0.8f};
  l.bow = 0.005f;  // apex 5 points below the middle: overlaps both handles
  put(doc, "ligados_map", l);
  EXPECT_EQ(hit(doc, at(0.105f, 0.805f), kAll, 1), (SelectedItem{selected::LigadoBow{"l"}}));
  // A strongly bowed slur: its chord is no hit, its arc is.
  l.id = "arc";
  l.start = {0.3f, 0.3f};
  l.end = {0.7f, 0.3f};
  l.bow = 0.1f;  // apex 100 points below the chord's middle
  put(doc, "ligados_map", l);
  EXPECT_FALSE(hit(doc, at(0.4f, 0.3f), kAll, 1));
  EXPECT_EQ(hit(doc, at(0.5f, 0.401f), kAll, 1), (SelectedItem{selected::LigadoBow{"arc"}}));
  // On the arc at t = 1/4: x = 0.4, y = 0.3 + 2·(1/4)(3/4)·0.2 = 0.375.
  EXPECT_EQ(hit(doc, at(0.4f, 0.375f), kAll, 1), (SelectedItem{selected::Ligado{"arc"}}));
}

TEST(HitTest, StampsRankedByDistanceThenByKindOrder) {
  crdt::Doc doc;
  model::ZorvStampData z;
  z.id = "z";
  z.pos = {0.5f, 0.5f};
  z.size = 40;
  model::LhStampData lh;
  lh.id = "lh";
  lh.pos = {0.51f, 0.5f};
  lh.size = 40;
  put(doc, "zorv_stamps_map", z);
  put(doc, "lh_stamps_map", lh);
  EXPECT_EQ(hit(doc, at(0.508f, 0.5f))->id(), "lh");
  EXPECT_EQ(hit(doc, at(0.502f, 0.5f))->id(), "z");
  EXPECT_EQ(hit(doc, at(0.505f, 0.5f))->id(), "z");  // equal distance: the earlier kind stays
  // Outside the glyph box (half of 40 points each way) nothing.
  EXPECT_FALSE(hit(doc, at(0.5f, 0.521f)));
}

TEST(HitTest, RejectedMarkIsPassedOver) {
  crdt::Doc doc;
  model::CommentData c;
  c.id = "c";
  c.author = "bo";
  c.pos = {0.5f, 0.5f};
  put(doc, "comments_map", c);
  put(doc, "strokes_map", stroke("s", "ana", {{0.4f, 0.5f}, {0.6f, 0.5f}}));
  EXPECT_EQ(hit(doc, at(0.5f, 0.5f))->kind(), SelKind::Comment);
  const MarkFilter not_bo = [](std::string_view, std::string_view author) { return author != "bo"; };
  EXPECT_EQ(hit(doc, at(0.5f, 0.5f), not_bo), (SelectedItem{selected::Stroke{"s"}}));
}

TEST(HitTest, TolerancesAtScaleTwo) {
  crdt::Doc doc;
  model::CommentData c;
  c.id = "c";
  c.pos = {0.5f, 0.5f};
  put(doc, "comments_map", c);
  model::AudioData a;
  a.id = "a";
  a.pos = {0.2f, 0.2f};
  put(doc, "audios_map", a);
  put(doc, "masks_map", tape("t", {0.7f, 0.7f}, {0.8f, 0.8f}, 1));
  struct Case {
    float x, y;
    std::optional<SelKind> kind;
  };
  const Case cases[] = {
      {0.524f, 0.5f, SelKind::Comment},      {0.526f, 0.5f, std::nullopt},  // 25 screen points
      {0.2f, 0.224f, SelKind::Audio},        {0.2f, 0.226f, std::nullopt},
      {0.75f, 0.807f, SelKind::MaskingTape}, {0.75f, 0.809f, std::nullopt},  // 4 page points = 8 screen
  };
  for (const auto& k : cases) {
    const auto h = hit(doc, at(k.x, k.y, 2));
    ASSERT_EQ(h.has_value(), k.kind.has_value()) << k.x << "," << k.y;
    if (h) {
      EXPECT_EQ(h->kind(), *k.kind);
    }
  }
}

TEST(HitTest, StrokesAndWhatIsIgnored) {
  crdt::Doc doc;
  put(doc, "strokes_map", stroke("dot", "ana", {{0.5f, 0.5f}}, 0, 2));  // reach max(2·0.5 + 3, 4) = 4
  put(doc, "strokes_map", stroke("empty", "ana", {}));
  put(doc, "strokes_map", stroke("other-page", "ana", {{0.1f, 0.1f}, {0.2f, 0.1f}}, 1));
  tools_test::put_raw(doc, "strokes_map", "junk", crdt::Value::bytes(std::vector<uint8_t>{1, 2, 3}));
  tools_test::put_raw(doc, "strokes_map", "text", crdt::Value("not bytes"));
  EXPECT_EQ(hit(doc, at(0.5f, 0.5039f)), (SelectedItem{selected::Stroke{"dot"}}));
  EXPECT_FALSE(hit(doc, at(0.5f, 0.5041f)));
  EXPECT_FALSE(hit(doc, at(0.15f, 0.1f)));
  EXPECT_EQ(hit(doc, at(0.15f, 0.1f), kAll, 1)->id(), "other-page");
  // A thick stroke at scale 2: reach 10·2·0.5 + 3 = 13 screen points.
  put(doc, "strokes_map", stroke("thick", "ana", {{0.3f, 0.3f}, {0.4f, 0.3f}}, 2, 10));
  EXPECT_TRUE(hit(doc, at(0.35f, 0.3129f, 2), kAll, 2));
  EXPECT_FALSE(hit(doc, at(0.35f, 0.3131f, 2), kAll, 2));
}

TEST(HitTest, TextsAndDiagramsUsePagePoints) {
  crdt::Doc doc;
  model::TextData t;
  t.id = "t";
  t.text = "ab\ncde";
  t.size = 10;
  t.pos = {0.1f, 0.2f};
  put(doc, "texts_map", t);
  // At scale 2 the page is 500 page points wide: the box starts at (50, 100), 18 × 24.
  EXPECT_TRUE(hit(doc, at(0.09f, 0.19f, 2)));    // (45, 95): on the margin
  EXPECT_FALSE(hit(doc, at(0.0898f, 0.2f, 2)));  // 44.9
  EXPECT_TRUE(hit(doc, at(0.146f, 0.258f, 2)));  // (73, 129)
}

TEST(HitTest, TurnedViewFindsMarksWhereTheyAreShown) {
  crdt::Doc doc;
  put(doc, "strokes_map", stroke("s", "ana", {{0.2f, 0.3f}}));
  canvas::view_frame::TurnScope turn(geometry::Rotation{1});
  EXPECT_TRUE(hit(doc, at(0.7f, 0.2f)));
  EXPECT_FALSE(hit(doc, at(0.2f, 0.3f)));
}

// Nothing is kept from one call to the next: each answer follows the document as it is then, a
// peer's update and the caller's own uncommitted writes included, in the view turn of the moment.
TEST(HitTest, EachCallReadsTheDocumentAsItIsNow) {
  crdt::Doc doc;
  for (int i = 0; i < 50; ++i) put(doc, "strokes_map", stroke("s" + std::to_string(i), "ana", {{0.01f * i, 0.5f}}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(hit(doc, at(0.1f, 0.5f))->id(), "s10");
  put(doc, "strokes_map", stroke("s10", "ana", {{0.9f, 0.9f}}));
  EXPECT_FALSE(hit(doc, at(0.1f, 0.5f))) << "a changed record is read again";
  crdt::Doc peer;
  ASSERT_TRUE(peer.apply_update_v1(doc.encode_state_as_update_v1()));
  {
    auto txn = peer.transact_mut();
    peer.get_map("strokes_map")->remove(*txn, "s11");
  }
  ASSERT_TRUE(doc.apply_update_v1(peer.encode_state_as_update_v1(doc.state_vector())));
  EXPECT_FALSE(hit(doc, at(0.11f, 0.5f))) << "a peer's removal is seen";
  {
    auto txn = doc.transact_mut();
    auto map = txn->get_or_insert_map("strokes_map");
    map.insert(*txn, "fresh", crdt::Value::bytes(canvas::view_frame::encode(stroke("fresh", "ana", {{0.3f, 0.7f}}))));
    const HitPoint p = at(0.3f, 0.7f);
    EXPECT_EQ(hit_test_where(0, *txn, kAll, p.x, p.y, p.W, p.H, p.scale)->id(), "fresh") << "an uncommitted write is seen";
  }
  EXPECT_EQ(hit(doc, at(0.3f, 0.7f))->id(), "fresh");
  canvas::view_frame::TurnScope turn(geometry::Rotation{2});
  EXPECT_EQ(hit(doc, at(0.7f, 0.3f))->id(), "fresh") << "a new turn is read in its own frame";
  EXPECT_FALSE(hit(doc, at(0.3f, 0.7f)));
}

// Of two overlapping marks of one kind the map's own order (the order their keys were first made)
// decides, also after marks are added, removed and set again.
TEST(HitTest, OverlappingMarksAreFoundInTheMapsOrder) {
  crdt::Doc doc;
  put(doc, "strokes_map", stroke("b", "ana", {{0.5f, 0.5f}}));
  put(doc, "strokes_map", stroke("a", "ana", {{0.5f, 0.5f}}));
  const auto found = [&](const char* step, const std::string& expected) {
    SCOPED_TRACE(step);
    const auto h = hit(doc, at(0.5f, 0.5f));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->id(), expected);
  };
  found("made b, then a", "b");
  put(doc, "strokes_map", stroke("0", "ana", {{0.5f, 0.5f}}));
  found("a later key that sorts first", "b");
  {
    auto txn = doc.transact_mut();
    ASSERT_TRUE(doc.get_map("strokes_map")->remove(*txn, "b"));
  }
  found("b removed", "a");
  put(doc, "strokes_map", stroke("b", "ana", {{0.5f, 0.5f}}));
  found("b set again keeps its first place", "b");
}

// One mark of each kind under the same point: the search meets them in its fixed order, each
// found only once every kind before it is gone. Every mark is this user's, so only the order
// decides.
TEST(HitTest, EveryKindUnderOnePointIsFoundInTheSearchOrder) {
  crdt::Doc doc;
  const std::array<float, 2> P = {0.5f, 0.5f};
  const std::array<float, 2> right = {0.7f, 0.5f};
  put(doc, "masks_map", tape("tape", {0.45f, 0.45f}, {0.55f, 0.55f}, 1));
  model::BarreData barre;
  barre.id = "barre";
  barre.start = P;
  barre.end = right;
  put(doc, "barres_map", barre);
  shared::violin_guide::ViolinGuideData vg;
  vg.id = "violin guide";
  vg.kind = shared::violin_guide::ViolinGuideKind::Shift;
  vg.start = P;
  vg.end = right;
  put(doc, "violin_guides_map", vg);
  shared::piano_guide::PianoGuideData pg;
  pg.id = "piano guide";
  pg.kind = shared::piano_guide::PianoGuideKind::PedalLine;
  pg.start = P;
  pg.end = right;
  put(doc, "piano_guides_map", pg);
  shared::hairpin_guide::HairpinGuideData hairpin;
  hairpin.id = "hairpin";
  hairpin.kind = shared::hairpin_guide::HairpinKind::Crescendo;
  hairpin.start = {0.3f, 0.5f};
  hairpin.end = right;
  hairpin.aperture = 12;
  put(doc, "hairpin_guides_map", hairpin);
  model::LigadoData ligado;
  ligado.id = "ligado";
  ligado.start = P;
  ligado.end = right;
  put(doc, "ligados_map", ligado);
  model::VoiceHighlightData voice;
  voice.id = "voice";
  voice.points = {{0.4f, 0.5f}, {0.6f, 0.5f}};
  voice.size = 10;
  put(doc, "voice_highlights_map", voice);
  model::ZorvStampData zorv;
  zorv.id = "stamp";
  zorv.pos = P;
  zorv.size = 40;
  put(doc, "zorv_stamps_map", zorv);
  shared::violin_harmonic::ViolinHarmonicData harmonic;
  harmonic.id = "harmonic";
  harmonic.pos = P;
  put(doc, "violin_harmonics_map", harmonic);
  shared::violin_fingerboard::ViolinFingerboardData fingerboard;
  fingerboard.id = "fingerboard";
  fingerboard.pos = {0.49f, 0.49f};  // a box of 51 × 78 points from its corner
  put(doc, "violin_fingerboards_map", fingerboard);
  shared::piano_keyboard::PianoKeyboardData keyboard;
  keyboard.id = "keyboard";
  keyboard.pos = {0.48f, 0.48f};  // a box of 109 × 46 points from its corner
  put(doc, "piano_keyboards_map", keyboard);
  model::CommentData comment;
  comment.id = "comment";
  comment.pos = P;
  put(doc, "comments_map", comment);
  model::AudioData audio;
  audio.id = "audio";
  audio.pos = P;
  put(doc, "audios_map", audio);
  model::TextData text;
  text.id = "text";
  text.text = "abc";
  text.size = 10;
  text.pos = {0.49f, 0.49f};
  put(doc, "texts_map", text);
  put(doc, "strokes_map", stroke("stroke", "", {{0.4f, 0.5f}, {0.6f, 0.5f}}));

  const std::pair<const char*, const char*> order[] = {
      {"tape", "masks_map"},
      {"barre", "barres_map"},
      {"violin guide", "violin_guides_map"},
      {"piano guide", "piano_guides_map"},
      {"hairpin", "hairpin_guides_map"},
      {"ligado", "ligados_map"},
      {"voice", "voice_highlights_map"},
      {"stamp", "zorv_stamps_map"},
      {"harmonic", "violin_harmonics_map"},
      {"fingerboard", "violin_fingerboards_map"},
      {"keyboard", "piano_keyboards_map"},
      {"comment", "comments_map"},
      {"audio", "audios_map"},
      {"text", "texts_map"},
      {"stroke", "strokes_map"},
  };
  for (const auto& [id, map] : order) {
    const auto h = hit(doc, at(P[0], P[1]));
    ASSERT_TRUE(h) << "nothing found where " << id << " lies";
    EXPECT_EQ(h->id(), id);
    auto txn = doc.transact_mut();
    ASSERT_TRUE(doc.get_map(map)->remove(*txn, id)) << id;
  }
  EXPECT_FALSE(hit(doc, at(P[0], P[1])));
}

// A finder's candidate goes through the acceptance step: a hairpin over a stroke is found
// first, and passed over for the stroke when the filter refuses its author.
TEST(HitTest, FinderCandidatesGoThroughTheFilter) {
  crdt::Doc doc;
  shared::hairpin_guide::HairpinGuideData g;
  g.id = "g";
  g.author = "bo";
  g.kind = shared::hairpin_guide::HairpinKind::Crescendo;
  g.start = {0.3f, 0.5f};
  g.end = {0.7f, 0.5f};
  g.aperture = 12;
  put(doc, "hairpin_guides_map", g);
  put(doc, "strokes_map", stroke("s", "ana", {{0.5f, 0.5f}}));
  EXPECT_EQ(hit(doc, at(0.5f, 0.5f))->id(), "g");
  const MarkFilter not_bo = [](std::string_view, std::string_view a) { return a != "bo"; };
  EXPECT_EQ(hit(doc, at(0.5f, 0.5f), not_bo)->id(), "s");
}

}  // namespace
}  // namespace client::tools
