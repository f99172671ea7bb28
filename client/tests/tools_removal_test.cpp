#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/tools/echo_takes.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"
#include "client/tests/tools_test_support.hpp"

namespace client::tools {
namespace {

using tools_test::has;
using tools_test::put;
using tools_test::put_raw;

// Read in a read transaction and in a write one: both readings agree.
std::optional<std::string> author_of(crdt::Doc& doc, const SelectedItem& item) {
  std::optional<std::string> read, written;
  {
    auto txn = doc.transact();
    read = canvas::hit_test::markup_author(*txn, item);
  }
  {
    auto txn = doc.transact_mut();
    written = canvas::hit_test::markup_author(*txn, item);
  }
  EXPECT_EQ(read, written) << item.id();
  return read;
}

bool remove(crdt::Doc& doc, sidecar::SidecarState& state, const SelectedItem& item) {
  auto txn = doc.transact_mut();
  return canvas::hit_test::remove_markup(*txn, state, item);
}

TEST(MarkupAuthor, EveryHandleNamesTheSameRecord) {
  crdt::Doc doc;
  model::BarreData b;
  b.id = "b";
  b.author = "Ana";
  put(doc, "barres_map", b);
  for (auto k : {SelKind::BarreStart, SelKind::BarreEnd, SelKind::Barre})
    EXPECT_EQ(author_of(doc, selection_of(k, "b")), "Ana") << sel_kind_name(k);
  model::TextData t;
  t.id = "t";
  t.author = "";
  put(doc, "texts_map", t);
  EXPECT_EQ(author_of(doc, selected::Text{"t"}), "");  // empty, not nothing
  t.id = "spaced";
  t.author = " Bo ";
  put(doc, "texts_map", t);
  EXPECT_EQ(author_of(doc, selected::Text{"spaced"}), " Bo ");
  put_raw(doc, "texts_map", "junk", crdt::Value::bytes(std::vector<uint8_t>{3, 0}));
  put_raw(doc, "texts_map", "word", crdt::Value("not a record"));
  for (const auto& item : {SelectedItem{selected::Text{"junk"}}, SelectedItem{selected::Text{"word"}},
                           SelectedItem{selected::Text{"absent"}}, SelectedItem{selected::Comment{"t"}}})
    EXPECT_FALSE(author_of(doc, item)) << item.id();
}

// Every handle variant of the 26 kinds reads the author from its kind's map: each map holds a
// record under the same id, written by the kind's codec with bytes after it, whose author names
// the map.
TEST(MarkupAuthor, EachVariantReadsItsKindsMap) {
  using K = SelKind;
  const std::pair<std::initializer_list<SelKind>, std::string_view> rows[] = {
      {{K::Stroke}, "strokes_map"},
      {{K::Text}, "texts_map"},
      {{K::BarreStart, K::BarreEnd, K::Barre}, "barres_map"},
      {{K::LigadoStart, K::LigadoEnd, K::LigadoBow, K::Ligado}, "ligados_map"},
      {{K::Comment}, "comments_map"},
      {{K::Audio}, "audios_map"},
      {{K::ZorvStamp}, "zorv_stamps_map"},
      {{K::LhStamp}, "lh_stamps_map"},
      {{K::StringStamp}, "string_stamps_map"},
      {{K::AccidentalStamp}, "accidental_stamps_map"},
      {{K::VoiceHighlight}, "voice_highlights_map"},
      {{K::FretboardDiagram}, "fretboard_diagrams_map"},
      {{K::NotationStamp}, "notation_stamps_map"},
      {{K::MetricRulerStart, K::MetricRulerEnd, K::MetricRuler}, "metric_rulers_map"},
      {{K::MaskingTapeStart, K::MaskingTapeEnd, K::MaskingTape}, "masks_map"},
      {{K::ViolinStamp}, "violin_stamps_map"},
      {{K::ViolinGuideStart, K::ViolinGuideEnd, K::ViolinGuide}, "violin_guides_map"},
      {{K::ViolinFingerboard}, "violin_fingerboards_map"},
      {{K::ViolinHarmonic}, "violin_harmonics_map"},
      {{K::ChordStamp}, "chord_stamps_map"},
      {{K::StaffBar}, "staff_bars_map"},
      {{K::PianoStamp}, "piano_stamps_map"},
      {{K::HairpinGuideStart, K::HairpinGuideEnd, K::HairpinGuideAperture, K::HairpinGuide}, "hairpin_guides_map"},
      {{K::PianoGuideStart, K::PianoGuideEnd, K::PianoGuide, K::PianoGuideNotch}, "piano_guides_map"},
      {{K::PianoMark}, "piano_marks_map"},
      {{K::PianoKeyboard}, "piano_keyboards_map"},
  };
  crdt::Doc doc;
  std::size_t variants = 0;
  for (const auto& [kinds, map] : rows) {
    bool written = false;
    for_each_kind([&](const auto& kind) {
      using R = typename std::decay_t<decltype(kind)>::Record;
      if (kind.map != map) return;
      R r{};
      r.id = "m";
      r.author = std::string(map);
      std::vector<uint8_t> bytes = canvas::view_frame::encode(r);
      bytes.insert(bytes.end(), {7, 7, 7});  // a later layout's fields
      put_raw(doc, map, "m", crdt::Value::bytes(bytes));
      written = true;
    });
    ASSERT_TRUE(written) << map;
    variants += kinds.size();
  }
  EXPECT_EQ(variants, static_cast<std::size_t>(kSelKindCount));
  for (const auto& [kinds, map] : rows)
    for (const SelKind k : kinds) EXPECT_EQ(author_of(doc, selection_of(k, "m")), std::string(map)) << sel_kind_name(k);
}

TEST(RemoveMarkup, HandleRemovesTheWholeMark) {
  crdt::Doc doc;
  sidecar::SidecarState state;
  model::BarreData b;
  b.id = "b";
  put(doc, "barres_map", b);
  state.barres["b"] = b;
  EXPECT_FALSE(remove(doc, state, selected::BarreStart{"b"}));
  EXPECT_FALSE(has(doc, "barres_map", "b"));
  EXPECT_TRUE(state.barres.empty());
}

// Every variant of the 26 kinds removes its record, named by any handle, from its kind's map and
// from the state's table of that kind, and leaves another record of the map and of every other
// kind where it was.
TEST(RemoveMarkup, EveryVariantRemovesItsKindsRecordFromTheMapAndTheState) {
  for (std::size_t v = 0; v < static_cast<std::size_t>(kSelKindCount); ++v) {
    const SelKind variant = static_cast<SelKind>(v);
    SCOPED_TRACE(sel_kind_name(variant));
    crdt::Doc doc;
    sidecar::SidecarState state;
    for_each_kind([&](const auto& kind) {
      using R = typename std::decay_t<decltype(kind)>::Record;
      for (const char* id : {"m", "other"}) {
        R r{};
        r.id = id;
        put(doc, kind.map, r);
        kind.table(state).insert_or_assign(std::string(id), r);
      }
    });
    const bool comment = whole_of(variant) == SelKind::Comment;
    EXPECT_EQ(remove(doc, state, selection_of(variant, "m")), comment);
    for_each_kind([&](const auto& kind) {
      const bool own = kind.map == map_of(variant);
      EXPECT_EQ(has(doc, kind.map, "m"), !own) << kind.map;
      EXPECT_EQ(kind.table(state).count("m"), own ? 0u : 1u) << kind.map;
      EXPECT_TRUE(has(doc, kind.map, "other")) << kind.map;
      EXPECT_EQ(kind.table(state).count("other"), 1u) << kind.map;
    });
  }
}

TEST(RemoveMarkup, CompanionsGoWithTheirMark) {
  crdt::Doc doc;
  sidecar::SidecarState state;
  // A ruler with its rhythm and beams.
  shared::metric_ruler::MetricRulerData r;
  r.id = "r";
  put(doc, "metric_rulers_map", r);
  put_raw(doc, "metric_ruler_rhythms_map", "r", crdt::Value::bytes(std::vector<uint8_t>{1}));
  put_raw(doc, "metric_ruler_beams_map", "r", crdt::Value::bytes(std::vector<uint8_t>{1}));
  state.metric_rulers["r"] = r;
  state.metric_ruler_rhythms["r"] = {};
  state.metric_ruler_beams["r"] = {};
  // A tape with its shared state.
  shared::masking_tape::MaskingTapeData tape;
  tape.id = "m";
  put(doc, "masks_map", tape);
  put_raw(doc, "mask_states_map", "m", crdt::Value::bytes(std::vector<uint8_t>{1}));
  // A private comment with its sign.
  model::CommentData c;
  c.id = "c";
  put(doc, "comments_map", c);
  put_raw(doc, "private_comments_map", "c", crdt::Value(true));
  put_raw(doc, "comment_signs_map", "c", crdt::Value::bytes(std::vector<uint8_t>{1, 2, 3, 4, 5}));
  state.comments["c"] = c;
  state.private_comments.insert("c");
  state.comment_signs["c"] = {1, 2, 3, 4, 5};

  EXPECT_FALSE(remove(doc, state, selected::MetricRulerEnd{"r"}));
  for (auto map : {"metric_rulers_map", "metric_ruler_rhythms_map", "metric_ruler_beams_map"})
    EXPECT_FALSE(has(doc, map, "r")) << map;
  EXPECT_TRUE(state.metric_rulers.empty() && state.metric_ruler_rhythms.empty() && state.metric_ruler_beams.empty());

  EXPECT_FALSE(remove(doc, state, selected::MaskingTape{"m"}));
  EXPECT_FALSE(has(doc, "masks_map", "m"));
  EXPECT_FALSE(has(doc, "mask_states_map", "m"));

  EXPECT_TRUE(remove(doc, state, selected::Comment{"c"}));
  for (auto map : {"comments_map", "private_comments_map", "comment_signs_map"}) EXPECT_FALSE(has(doc, map, "c"));
  EXPECT_TRUE(state.comments.empty() && state.private_comments.empty() && state.comment_signs.empty());

  // Gone already: no change, the same answers.
  EXPECT_TRUE(remove(doc, state, selected::Comment{"c"}));
  EXPECT_FALSE(remove(doc, state, selected::Stroke{"nowhere"}));
}

TEST(RemoveMarkup, AudioPinTakesItsTakesAndNotesAlong) {
  crdt::Doc doc;
  sidecar::SidecarState state;
  model::AudioData a;
  a.id = "pin1";
  put(doc, "audios_map", a);
  // Takes find their pin by the pin id they lead with.
  const std::pair<const char*, const char*> takes[] = {{"t1", "pin1"}, {"t2", "pin1"}, {"t3", "pin2"}};
  for (auto [t, pin] : takes) {
    const auto bytes = ::shared::audio_echo::EchoTake{pin, "Bo", 1.0f, {1}}.encode();
    put_raw(doc, "audio_takes_map", t, crdt::Value::bytes(bytes));
    put_raw(doc, "audio_take_notes_map", t, crdt::Value::bytes(std::vector<uint8_t>{0, 0}));
    state.audio_takes[t] = bytes;
    state.audio_take_notes[t] = {0, 0};
  }
  EXPECT_FALSE(remove(doc, state, selected::Audio{"pin1"}));
  EXPECT_FALSE(has(doc, "audios_map", "pin1"));
  for (auto t : {"t1", "t2"}) {
    EXPECT_FALSE(has(doc, "audio_takes_map", t));
    EXPECT_FALSE(has(doc, "audio_take_notes_map", t));
  }
  EXPECT_TRUE(has(doc, "audio_takes_map", "t3"));
  EXPECT_TRUE(has(doc, "audio_take_notes_map", "t3"));
  EXPECT_EQ(state.audio_takes.size(), 1u);
  EXPECT_EQ(state.audio_take_notes.count("t3"), 1u);
  // The takes go even when the pin itself is already gone.
  EXPECT_FALSE(remove(doc, state, selected::Audio{"pin2"}));
  EXPECT_FALSE(has(doc, "audio_takes_map", "t3"));
}

// One take removed by its id: its bytes and its note's come back; an id not there leaves the notes
// alone; a value that is not a take's bytes still goes, and its note with it.
TEST(RemoveMarkup, ATakeGoesWithItsNote) {
  crdt::Doc doc;
  const auto take = ::shared::audio_echo::EchoTake{"pin", "Bo", 1.0f, {7}}.encode();
  put_raw(doc, "audio_takes_map", "t1", crdt::Value::bytes(take));
  put_raw(doc, "audio_take_notes_map", "t1", crdt::Value::bytes(std::vector<uint8_t>{1, 0}));
  put_raw(doc, "audio_takes_map", "odd", crdt::Value(std::string("not a take")));
  put_raw(doc, "audio_take_notes_map", "odd", crdt::Value::bytes(std::vector<uint8_t>{0, 0}));
  put_raw(doc, "audio_take_notes_map", "lone", crdt::Value::bytes(std::vector<uint8_t>{0, 0}));
  auto txn = doc.transact_mut();
  const auto removed = echo_takes::remove_take(*txn, "t1");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->take_bytes, take);
  EXPECT_EQ(removed->note_bytes, (std::vector<uint8_t>{1, 0}));
  EXPECT_FALSE(echo_takes::remove_take(*txn, "lone")) << "no take of that id";
  EXPECT_FALSE(echo_takes::remove_take(*txn, "odd"));
  const auto notes = doc.get_map("audio_take_notes_map");
  EXPECT_TRUE(notes->contains_key(*txn, "lone"));
  EXPECT_FALSE(notes->contains_key(*txn, "odd")) << "the unreadable take's note went with it";
  EXPECT_FALSE(doc.get_map("audio_takes_map")->contains_key(*txn, "odd"));
}

TEST(SelectedItem, MapsAndWholeVariants) {
  struct Case {
    SelKind kind;
    const char* map;
    SelKind whole;
  };
  const Case cases[] = {
      {SelKind::Stroke, "strokes_map", SelKind::Stroke},
      {SelKind::BarreEnd, "barres_map", SelKind::Barre},
      {SelKind::LigadoBow, "ligados_map", SelKind::Ligado},
      {SelKind::MaskingTapeStart, "masks_map", SelKind::MaskingTape},
      {SelKind::HairpinGuideAperture, "hairpin_guides_map", SelKind::HairpinGuide},
      {SelKind::PianoGuideNotch, "piano_guides_map", SelKind::PianoGuide},
      {SelKind::PianoKeyboard, "piano_keyboards_map", SelKind::PianoKeyboard},
      {SelKind::ChordStamp, "chord_stamps_map", SelKind::ChordStamp},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map_of(c.kind), c.map) << sel_kind_name(c.kind);
    EXPECT_EQ(whole_of(c.kind), c.whole);
  }
  EXPECT_EQ(sel_kind_name(SelKind::PianoKeyboard), "PianoKeyboard");
  EXPECT_EQ(static_cast<int>(SelKind::PianoKeyboard), 42);
  const SelectedItem notch{selected::PianoGuideNotch{"g", 3}};
  const SelectedItem copy = notch.clone();
  EXPECT_EQ(copy, notch);
  ASSERT_TRUE(std::holds_alternative<selected::PianoGuideNotch>(copy));
  EXPECT_EQ(std::get<selected::PianoGuideNotch>(copy).notch, 3);
}

}  // namespace
}  // namespace client::tools

namespace client::tools {
namespace {

// Each kind is its own record: the alternative held is the kind (its index the declaration
// order), every record names the mark's id, and the notch record its notch's index alone.
TEST(SelectedItem, EachKindHoldsItsOwnRecord) {
  struct Case {
    SelectedItem item;
    SelKind kind;
    int index;
    std::string_view name;
  };
  const Case cases[] = {
      {selected::Stroke{"s"}, SelKind::Stroke, 0, "Stroke"},
      {selected::BarreEnd{"s"}, SelKind::BarreEnd, 3, "BarreEnd"},
      {selected::LigadoBow{"s"}, SelKind::LigadoBow, 7, "LigadoBow"},
      {selected::AccidentalStamp{"s"}, SelKind::AccidentalStamp, 14, "AccidentalStamp"},
      {selected::MaskingTape{"s"}, SelKind::MaskingTape, 23, "MaskingTape"},
      {selected::HairpinGuideAperture{"s"}, SelKind::HairpinGuideAperture, 35, "HairpinGuideAperture"},
      {selected::PianoGuideNotch{"s", 2}, SelKind::PianoGuideNotch, 40, "PianoGuideNotch"},
      {selected::PianoKeyboard{"s"}, SelKind::PianoKeyboard, 42, "PianoKeyboard"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.item.kind(), c.kind) << c.name;
    EXPECT_EQ(static_cast<int>(c.item.index()), c.index) << c.name;
    EXPECT_EQ(sel_kind_name(c.item.kind()), c.name);
    EXPECT_EQ(c.item.id(), "s") << c.name;
    if (c.kind != SelKind::PianoGuideNotch) {
      EXPECT_EQ(selection_of(c.kind, "s"), c.item) << c.name;
    }
  }
  // The notch is the notch record's own: two notches of one pedal line are two selections, and
  // the kind made from its name alone is the first notch.
  const SelectedItem second{selected::PianoGuideNotch{"g", 1}};
  EXPECT_NE(second, (SelectedItem{selected::PianoGuideNotch{"g", 2}}));
  EXPECT_EQ(selection_of(SelKind::PianoGuideNotch, "g"), (SelectedItem{selected::PianoGuideNotch{"g", 0}}));
  // A handle and its whole mark are different selections of the same record.
  EXPECT_NE((SelectedItem{selected::BarreEnd{"b"}}), (SelectedItem{selected::Barre{"b"}}));
  EXPECT_EQ(SelectedItem{}.kind(), SelKind::Stroke);
}

}  // namespace
}  // namespace client::tools
