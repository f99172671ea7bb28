#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "client/src/document_actions/markup_ops.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/placement.hpp"
#include "client/tests/document_actions_support.hpp"

namespace {

using namespace client::document_actions;
using client::tools::SelectedItem;
using client::tools::SelKind;
namespace model = client::model;

const Color kRed = {200, 10, 10, 255};

// A local document holding one mark of several kinds.
DocumentSession marked() {
  DocumentSession s;
  s.mode = Mode::LocalDocument;
  client::sidecar::SidecarState st;
  st.strokes["s"] = model::StrokeData{"s", "Ana", 0, {{0.1f, 0.2f}, {0.3f, 0.4f}}, {0, 0, 0, 255}, 2.0f};
  st.texts["t"] = model::TextData{"t", "Ana", 1, {0.25f, 0.5f}, "dolce", {0, 0, 0, 255}, 12.0f};
  model::LigadoData lig;
  lig.id = "l";
  lig.start = {0.1f, 0.1f};
  lig.end = {0.3f, 0.1f};
  st.ligados["l"] = lig;
  shared::chord_symbol::ChordStampData chord;
  chord.id = "c";
  chord.pos = {0.7f, 0.1f};
  st.chord_stamps["c"] = chord;
  shared::hairpin_guide::HairpinGuideData hairpin;
  hairpin.id = "h";
  hairpin.start = {0.1f, 0.9f};
  hairpin.end = {0.4f, 0.9f};
  st.hairpin_guides["h"] = hairpin;
  model::FretboardDiagramData diagram;
  diagram.id = "f";
  diagram.num_frets = 5;
  diagram.dots = {{1, 1, 1}, {2, 3, 2}, {3, 4, 3}, {4, 5, 4}};
  diagram.barre = model::Triple{4, 1, 6};
  st.fretboard_diagrams["f"] = diagram;
  st.comments["k"] = model::CommentData{};
  st.comments["k"].id = "k";
  client::sidecar::sync_to_doc(st, *s.doc);
  *s.sidecar = client::sidecar::from_doc(*s.doc);
  return s;
}

TEST(Restyle, EachKindTakesItsOwnStyleFields) {
  DocumentSession s = marked();
  RestyleTools tools;
  EXPECT_TRUE(restyle_placed(s, tools, client::tools::selected::Stroke{"s"}, kRed, 7.0f));
  EXPECT_EQ(s.sidecar->strokes["s"].color, kRed);
  EXPECT_EQ(s.sidecar->strokes["s"].thickness, 7.0f);
  EXPECT_TRUE(restyle_placed(s, tools, client::tools::selected::Text{"t"}, kRed, 20.0f));
  EXPECT_EQ(s.sidecar->texts["t"].size, 20.0f);
  EXPECT_EQ(s.sidecar->texts["t"].text, "dolce");
  // A chord symbol and a guide take only the colour.
  EXPECT_TRUE(restyle_placed(s, tools, client::tools::selected::ChordStamp{"c"}, kRed, 50.0f));
  EXPECT_EQ(s.sidecar->chord_stamps["c"].size, 20.0f);
  EXPECT_EQ(s.sidecar->chord_stamps["c"].color, kRed);
  EXPECT_TRUE(restyle_placed(s, tools, client::tools::selected::HairpinGuideEnd{"h"}, kRed, 9.0f));
  EXPECT_EQ(s.sidecar->hairpin_guides["h"].width, 1.5f);
  EXPECT_EQ(s.sidecar->hairpin_guides["h"].color, kRed);
  // Kinds without a style here, and marks that are gone.
  EXPECT_FALSE(restyle_placed(s, tools, client::tools::selected::Comment{"k"}, kRed, 9.0f));
  EXPECT_FALSE(restyle_placed(s, tools, client::tools::selected::Stroke{"gone"}, kRed, 9.0f));
  // The document holds what the state holds.
  EXPECT_EQ(client::sidecar::from_doc(*s.doc), *s.sidecar);
}

TEST(Restyle, SlurArticulationIsNormalised) {
  struct Case {
    const char* tool;
    const char* stored;
  } cases[] = {{"h", "H"},     {" p ", "P"},          {"HP", ""},        {"X", ""},
               {"", ""},       {"s", "S"},            {"\vh\f", "H"},    {"\u00a0p\u2003", "P"},
               {"\u017f", "S"}, {"\u3000h\u3000", "H"}};
  for (const auto& c : cases) {
    DocumentSession s = marked();
    RestyleTools tools;
    tools.ligado_articulation = c.tool;
    tools.ligado_text_size = 15.0f;
    ASSERT_TRUE(restyle_placed(s, tools, client::tools::selected::LigadoBow{"l"}, kRed, 3.0f));
    EXPECT_EQ(s.sidecar->ligados["l"].articulation, c.stored) << c.tool;
    EXPECT_EQ(s.sidecar->ligados["l"].text_size, 15.0f);
  }
}

TEST(Restyle, FewerFretsDropDotsAndBarreBeyondThem) {
  DocumentSession s = marked();
  RestyleTools tools;
  tools.fretboard_frets = 4;
  tools.fretboard_tuning = {"E", "A", "D", "G", "B", "E"};
  ASSERT_TRUE(restyle_placed(s, tools, client::tools::selected::FretboardDiagram{"f"}, kRed, 80.0f));
  const auto& d = s.sidecar->fretboard_diagrams["f"];
  EXPECT_EQ(d.num_frets, 4);
  EXPECT_EQ(d.dots, (std::vector<model::Triple>{{1, 1, 1}, {2, 3, 2}}));
  EXPECT_FALSE(d.barre);
  EXPECT_EQ(d.size, 80.0f);
  EXPECT_EQ(d.tuning.size(), 6u);
}

// A diagram the open editor holds is restyled in the editor (its commit writes it), the stored
// one left as it is; another diagram is written as usual while the editor is open.
TEST(Restyle, TheOpenEditorsDiagramChangesInTheEditor) {
  DocumentSession s = marked();
  model::FretboardEditor editor;
  editor.diagram = s.sidecar->fretboard_diagrams["f"];
  editor.editing_id = "f";
  RestyleTools tools;
  tools.fretboard_frets = 7;  // clamped to five
  tools.fretboard_size = 90.0f;
  tools.fretboard_color = kRed;
  tools.fretboard_tuning = {"D", "A", "D", "G", "B", "E"};
  tools.editor = &editor;
  ASSERT_TRUE(restyle_fretboard(s, tools, "f"));
  EXPECT_EQ(editor.diagram.num_frets, 5);
  EXPECT_FLOAT_EQ(editor.diagram.size, 90.0f);
  EXPECT_EQ(editor.diagram.color, kRed);
  EXPECT_EQ(editor.diagram.tuning, tools.fretboard_tuning);
  const auto stored = client::sidecar::from_doc(*s.doc).fretboard_diagrams.at("f");
  EXPECT_FLOAT_EQ(stored.size, 60.0f) << "the document waits for the editor's commit";
  EXPECT_NE(stored.color, kRed);
  editor.editing_id = "another";
  editor.diagram.id = "another";
  ASSERT_TRUE(restyle_fretboard(s, tools, "f"));
  EXPECT_FLOAT_EQ(client::sidecar::from_doc(*s.doc).fretboard_diagrams.at("f").size, 90.0f);
}

// The chord diagram's restyle reads, changes and stores it in one write transaction on the map it
// gets or creates first; the voice highlight's writes only into a map that is there. On a
// document without either map (a session's own document starts with every map) neither finds a
// mark.
TEST(Restyle, OnlyTheChordDiagramRestyleMakesItsMap) {
  struct Case {
    const char* map;
    std::function<bool(DocumentSession&)> restyle;
    bool made;
  };
  const std::vector<Case> cases = {
      {"fretboard_diagrams_map", [](DocumentSession& s) { return restyle_fretboard(s, RestyleTools{}, "f"); }, true},
      {"voice_highlights_map", [](DocumentSession& s) { return restyle_voice_mark(s, "v", 2, kRed, 9.0f); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    DocumentSession s;
    s.mode = Mode::LocalDocument;
    s.doc = std::make_unique<platform::crdt::Doc>();  // a peer's document that never held either
    ASSERT_FALSE(s.doc->get_map(c.map));
    EXPECT_FALSE(c.restyle(s));
    EXPECT_EQ(static_cast<bool>(s.doc->get_map(c.map)), c.made);
    EXPECT_TRUE(s.sidecar->fretboard_diagrams.empty());
    EXPECT_TRUE(s.sidecar->voice_highlights.empty());
  }
}

// A voice highlight takes the voice, colour and size it is given, in the document and the
// annotation state; its points stay.
TEST(Restyle, AVoiceHighlightTakesVoiceColourAndSize) {
  DocumentSession s;
  s.mode = Mode::LocalDocument;
  client::sidecar::SidecarState st;
  model::VoiceHighlightData v;
  v.id = "v";
  v.voice = 1;
  v.points = {{0.1f, 0.2f}, {0.4f, 0.25f}};
  st.voice_highlights["v"] = v;
  client::sidecar::sync_to_doc(st, *s.doc);
  *s.sidecar = client::sidecar::from_doc(*s.doc);
  ASSERT_TRUE(restyle_voice_mark(s, "v", 3, kRed, 14.0f));
  for (const auto& got : {client::sidecar::from_doc(*s.doc).voice_highlights.at("v"), s.sidecar->voice_highlights.at("v")}) {
    EXPECT_EQ(got.voice, 3);
    EXPECT_EQ(got.color, kRed);
    EXPECT_FLOAT_EQ(got.size, 14.0f);
    EXPECT_EQ(got.points, v.points);
  }
  EXPECT_FALSE(restyle_voice_mark(s, "gone", 3, kRed, 14.0f));
}

TEST(Restyle, PositionsStayUnderAQuarterTurn) {
  DocumentSession s = marked();
  const auto before = *s.sidecar;
  RestyleTools tools;
  {
    client::canvas::view_frame::TurnScope turned(client::geometry::Rotation::from_degrees(90));
    ASSERT_TRUE(restyle_placed(s, tools, client::tools::selected::Text{"t"}, kRed, 30.0f));
    ASSERT_TRUE(restyle_placed(s, tools, client::tools::selected::Stroke{"s"}, kRed, 3.0f));
  }
  const auto after = client::sidecar::from_doc(*s.doc);
  EXPECT_EQ(after.texts.at("t").pos, before.texts.at("t").pos);
  EXPECT_EQ(after.strokes.at("s").points, before.strokes.at("s").points);
  EXPECT_EQ(s.sidecar->texts.at("t").pos, before.texts.at("t").pos);
}

TEST(MarkupEdits, SlurLengthAndBow) {
  DocumentSession s;
  s.mode = Mode::Room;  // placed in a room, the slur is in the annotation state too
  client::tools::LigadoStyle style;
  client::tools::PlaceTarget target{*s.doc, *s.sidecar, false, "Ana", style, nullptr};
  auto place_ligado = [&](std::optional<model::Point> end, model::Point start) {
    return client::tools::place_ligado_returning_id(target, 0, end, start, 600, 800);
  };
  // A click: a level slur 0.2 of the page to the right, no further than 0.95; level bows upward.
  auto id = place_ligado(std::nullopt, {0.9f, 0.5f});
  ASSERT_TRUE(s.sidecar->ligados.count(id));
  const auto& click = s.sidecar->ligados[id];
  EXPECT_FLOAT_EQ(click.end[0], 0.95f);
  EXPECT_FLOAT_EQ(click.end[1], 0.5f);
  EXPECT_LT(click.bow, 0);
  // A drag downwards bows down, 0.22 of its length on screen (here 0.22 * 100 = 22 points).
  id = place_ligado(model::Point{0.5f, 0.5f + 100.0f / 800}, {0.5f, 0.5f});
  EXPECT_NEAR(s.sidecar->ligados[id].bow, 22.0f / 800, 1e-6);
  // A short drag is a click.
  id = place_ligado(model::Point{0.5f + 5.0f / 600, 0.5f}, {0.5f, 0.5f});
  EXPECT_NEAR(s.sidecar->ligados[id].end[0], 0.7f, 1e-6);
  EXPECT_EQ(client::sidecar::from_doc(*s.doc).ligados.size(), 3u);
}

TEST(MarkupEdits, BlankTextDeletesEvenWhenItIsGone) {
  DocumentSession s = marked();
  std::optional<SelectedItem> selection = SelectedItem{client::tools::selected::Text{"t"}};
  // The Mover's drag holds the same text.
  std::optional<SelectedItem> held = selection;
  TextEdit edit{std::string("t"), kRed, 18.0f};
  EXPECT_TRUE(commit_text_edit(*s.doc, *s.sidecar, edit, "  forte  ", selection, held));
  EXPECT_EQ(client::sidecar::from_doc(*s.doc).texts.at("t").text, "  forte  ");
  EXPECT_EQ(s.sidecar->texts.at("t").color, kRed);
  EXPECT_FALSE(commit_text_edit(*s.doc, *s.sidecar, edit, "again", selection, held));  // no edit open
  edit.target = "t";
  EXPECT_TRUE(commit_text_edit(*s.doc, *s.sidecar, edit, " \t ", selection, held));
  EXPECT_FALSE(selection);
  EXPECT_FALSE(held) << "the mark the drag held goes with the selection";
  EXPECT_FALSE(client::sidecar::from_doc(*s.doc).texts.count("t"));
  EXPECT_FALSE(s.sidecar->texts.count("t"));
  edit.target = "t";
  EXPECT_TRUE(commit_text_edit(*s.doc, *s.sidecar, edit, "", selection, held));
  edit.target = "never-there";
  EXPECT_FALSE(commit_text_edit(*s.doc, *s.sidecar, edit, "words", selection, held));
  // No-break and ideographic spaces are white space too: such a text is blank.
  DocumentSession other = marked();
  edit.target = "t";
  EXPECT_TRUE(commit_text_edit(*other.doc, *other.sidecar, edit, "\u00a0\u3000 ", selection, held));
  EXPECT_FALSE(client::sidecar::from_doc(*other.doc).texts.count("t"));
}

// A blank commit of another text leaves the selection and the held mark alone.
TEST(MarkupEdits, BlankTextKeepsAnotherSelectedMarkInHand) {
  DocumentSession s = marked();
  std::optional<SelectedItem> selection = SelectedItem{client::tools::selected::Stroke{"s"}};
  std::optional<SelectedItem> held = selection;
  TextEdit edit{std::string("t"), kRed, 18.0f};
  EXPECT_TRUE(commit_text_edit(*s.doc, *s.sidecar, edit, " ", selection, held));
  EXPECT_TRUE(selection);
  EXPECT_TRUE(held);
}

}  // namespace
