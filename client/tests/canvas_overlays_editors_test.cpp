#include <gtest/gtest.h>

#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/barre_label/barre_label.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::canvas::overlays::editors {
namespace {

namespace crdt = platform::crdt;

TEST(CanvasOverlaysEditors, PassOrderAndDrag) {
  ASSERT_EQ(std::size(kPassOrder), 9u);
  EXPECT_EQ(kPassOrder[3], Overlay::TextInput);
  EXPECT_EQ(kPassOrder[8], Overlay::CommentEdit);
  for (Overlay o : kPassOrder) EXPECT_EQ(shown_during_drag(o), o == Overlay::PianoGuideDial);
  for (bool dragged : {false, true}) {
    std::vector<Overlay> ran;
    OverlaySteps steps;
    for (std::size_t i = 0; i < steps.size(); ++i) steps[i] = [&ran, i] { ran.push_back(kPassOrder[i]); };
    steps[4] = nullptr;
    run_pass(steps, dragged);
    if (dragged) {
      EXPECT_EQ(ran, (std::vector<Overlay>{Overlay::PianoGuideDial}));
    } else {
      EXPECT_EQ(ran, (std::vector<Overlay>{Overlay::ChordDiagram, Overlay::Fingerboard, Overlay::Keyboard,
                                           Overlay::TextInput, Overlay::BarreDial, Overlay::PianoGuideDial,
                                           Overlay::NotationPalette, Overlay::CommentEdit}));
    }
  }
}

TEST(CanvasOverlaysEditors, PlacementStaysInTheVisibleArea) {
  const Rect visible{{0, 50}, {800, 650}};
  struct Case {
    Vec2 anchor, size, want;
  };
  const Case cases[] = {
      {{100, 100}, {200, 300}, {100, 100}},
      {{750, 600}, {200, 300}, {600, 350}},  // pushed up and left
      {{-20, 10}, {200, 300}, {0, 50}},
      {{300, 300}, {900, 700}, {0, 50}},  // larger than the area: its top-left corner
  };
  for (const Case& c : cases) EXPECT_EQ(place_editor(c.anchor, c.size, visible), c.want) << c.anchor.x;
}

// The opening click arms the editor; afterwards a click 1.5 points outside keeps it, 3 points
// outside closes it; Done and Escape close at once.
TEST(CanvasOverlaysEditors, Closing) {
  const Rect editor{{100, 100}, {300, 200}};
  bool armed = false;
  EXPECT_FALSE(editor_closes(armed, {false, false, true, Vec2{500, 500}}, editor));
  EXPECT_TRUE(armed);
  struct Case {
    EditorFrame frame;
    bool closes;
  };
  const Case cases[] = {
      {{false, false, true, Vec2{301.5f, 150}}, false}, {{false, false, true, Vec2{303, 150}}, true},
      {{false, false, true, Vec2{150, 97}}, true},      {{false, false, true, std::nullopt}, false},
      {{false, false, false, Vec2{500, 500}}, false},   {{true, false, false, std::nullopt}, true},
      {{false, true, false, std::nullopt}, true},
  };
  for (const Case& c : cases) {
    bool a = true;
    EXPECT_EQ(editor_closes(a, c.frame, editor), c.closes);
  }
  bool fresh = false;
  EXPECT_TRUE(editor_closes(fresh, {false, true, false, std::nullopt}, editor));  // Escape even at once
}

TEST(CanvasOverlaysEditors, ChordEditorSize) {
  EXPECT_FLOAT_EQ(chord_editor_scale(20), 190);
  EXPECT_FLOAT_EQ(chord_editor_scale(60), 240);
  const Vec2 s = chord_editor_size({100, 150}, 200);
  EXPECT_FLOAT_EQ(s.x, 100 + 52);
  EXPECT_FLOAT_EQ(s.y, 150 + 52 + 44);
}

TEST(CanvasOverlaysEditors, ChordClicksCycle) {
  model::FretboardDiagramData d;
  const Cell cell{Cell::Kind::Fret, 3, 2};
  std::vector<std::optional<std::uint8_t>> seen;
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(chord_click(d, cell));
    seen.push_back(d.dots.empty() ? std::nullopt : std::optional<std::uint8_t>(d.dots[0][2]));
  }
  EXPECT_EQ(seen, (std::vector<std::optional<std::uint8_t>>{0, 1, 2, 3, 4, 5, std::nullopt}));
  const Cell row{Cell::Kind::OpenMute, 9, 0};  // clamped to string 6
  std::vector<std::uint8_t> marks;
  for (int i = 0; i < 3; ++i) {
    chord_click(d, row);
    marks.push_back(d.open_mute[5]);
  }
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{1, 2, 0}));
  EXPECT_FALSE(chord_click(d, Cell{}));
}

TEST(CanvasOverlaysEditors, ChordBarreDrags) {
  model::FretboardEditor e;
  e.diagram.dots = {{2, 3, 1}, {4, 3, 2}, {6, 3, 3}, {3, 2, 1}};
  const Cell from{Cell::Kind::Fret, 1, 3}, to{Cell::Kind::Fret, 5, 3};
  EXPECT_TRUE(chord_drag_end(e, from, to));
  EXPECT_EQ(e.diagram.barre, (model::Triple{3, 1, 5}));
  EXPECT_EQ(e.diagram.dots, (std::vector<model::Triple>{{6, 3, 3}, {3, 2, 1}}));
  EXPECT_TRUE(chord_drag_end(e, from, to));
  EXPECT_FALSE(e.diagram.barre);
  EXPECT_FALSE(chord_drag_end(e, from, Cell{Cell::Kind::Fret, 5, 4}));
  EXPECT_FALSE(chord_drag_end(e, Cell{Cell::Kind::OpenMute, 1, 0}, to));
  EXPECT_FALSE(e.diagram.barre);
}

TEST(CanvasOverlaysEditors, TextOutcomesAndTrimming) {
  struct Case {
    TextFrame f;
    Outcome want;
  };
  const Case cases[] = {
      {{true, false, false, true, true}, Outcome::Stay},  // Shift+Enter: a line break
      {{true, false, false, true, false}, Outcome::Commit},
      {{true, false, true, false, false}, Outcome::Commit},
      {{true, true, false, false, false}, Outcome::Cancel},
      {{false, false, false, true, false}, Outcome::Cancel},
      {{true, false, false, false, false}, Outcome::Stay},
  };
  for (const Case& c : cases) EXPECT_EQ(text_outcome(c.f), c.want);
  EXPECT_TRUE(text_tool_valid("Text", false));
  EXPECT_FALSE(text_tool_valid("Mover", false));
  EXPECT_TRUE(text_tool_valid("Mover", true));
  EXPECT_FALSE(text_tool_valid("Pen", true));
  EXPECT_EQ(text_to_store("  two \t\n "), "  two");
  EXPECT_EQ(text_to_store("   "), "");
  EXPECT_EQ(comment_to_store("  hi there \n"), "hi there");
  struct ComposerCase {
    ComposerFrame f;
    Outcome want;
  };
  const ComposerCase composer[] = {
      {{.enter = true, .shift = true}, Outcome::Stay},
      {{.enter = true}, Outcome::Commit},
      {{.send = true}, Outcome::Commit},
      {{.dismiss = true, .send = true}, Outcome::Cancel},
      {{.escape = true}, Outcome::Cancel},
      {{.lost_focus = true, .own_control_used = true}, Outcome::Stay},  // a sign control was clicked
      {{.lost_focus = true, .pointer_over = true}, Outcome::Stay},
      {{.lost_focus = true}, Outcome::Commit},
  };
  for (const ComposerCase& c : composer) EXPECT_EQ(composer_outcome(c.f), c.want);
  // The comment editor's field takes the focus only in a frame that used none of the composer's
  // controls, pressed neither send nor dismiss, and left the editor open.
  struct FocusCase {
    ComposerFrame f;
    bool has_focus, takes;
  };
  const FocusCase focus[] = {
      {{}, false, true},
      {{}, true, false},
      {{.own_control_used = true}, false, false},
      {{.send = true}, false, false},
      {{.dismiss = true}, false, false},
      {{.escape = true}, false, false},
      {{.enter = true}, false, false},
      {{.enter = true, .shift = true}, false, true},
      {{.lost_focus = true, .pointer_over = true}, false, true},  // a press on the composer's own ground
      {{.lost_focus = true}, false, false},                       // saved by the focus leaving it
  };
  for (const FocusCase& c : focus) EXPECT_EQ(edit_field_takes_focus(c.f, c.has_focus), c.takes);
}

template <class R>
std::optional<R> stored(const crdt::Doc& doc, std::string_view map, std::string_view id) {
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  const auto m = doc.get_map(map);
  if (!m) return std::nullopt;
  const crdt::Value* v = m->get(*txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  auto r = canvas::view_frame::decode_canonical<R>(v->as_bytes());
  if (!r) return std::nullopt;
  return *r;
}

// A text typed on a page turned a quarter turn is stored at the canonical point that paints back
// at the click point; trailing spaces are dropped and a text of spaces stores nothing.
TEST(CanvasOverlaysEditors, NewTextOnATurnedPage) {
  crdt::Doc doc;
  sidecar::SidecarState state;
  const Target alone{&doc, &state, false, nullptr};
  canvas::view_frame::TurnScope turn(geometry::Rotation{1});
  model::TextData t{"t1", "ana", 0, {0.2f, 0.3f}, "  two  ", {0, 0, 0, 255}, 14};
  ASSERT_TRUE(commit_new_text(alone, t));
  const auto canonical = stored<model::TextData>(doc, "texts_map", "t1");
  ASSERT_TRUE(canonical);
  EXPECT_EQ(canonical->text, "  two");
  const geometry::NormPoint back = geometry::Rotation{1}.to_view_point(canonical->pos[0], canonical->pos[1]);
  EXPECT_NEAR(back.x, 0.2f, 1e-6);
  EXPECT_NEAR(back.y, 0.3f, 1e-6);
  EXPECT_EQ(state.texts.at("t1").pos, canonical->pos);
  model::TextData blank{"t2", "ana", 0, {0.5f, 0.5f}, "   ", {0, 0, 0, 255}, 14};
  EXPECT_FALSE(commit_new_text(alone, blank));
  EXPECT_FALSE(stored<model::TextData>(doc, "texts_map", "t2"));
}

// In a room the barre to relabel is found in the shared document (a peer's barre is in no local
// mirror); its id, place, colour and thickness stay, only its label changes.
TEST(CanvasOverlaysEditors, RelabelABarreOfThePeerInARoom) {
  crdt::Doc doc;
  const model::BarreData peer{"b1", "ben", 2, {0.1f, 0.4f}, {0.6f, 0.4f}, "C.II", {10, 20, 30, 255}, 3.5f};
  {
    auto m = doc.get_or_insert_map("barres_map");
    auto txn = doc.transact_mut();
    m.insert(*txn, "b1", crdt::Value::bytes(canvas::view_frame::encode(peer)));
  }
  sidecar::SidecarState state;
  const Target room{&doc, &state, true, nullptr};
  model::BarreData fresh{"new", "ana", 2, {0.3f, 0.3f}, {0.9f, 0.7f}, "", {0, 0, 0, 255}, 2};
  const model::BarreData out = store_barre_pick(room, std::string("b1"), fresh, "½B.V");
  model::BarreData want = peer;
  want.label = "½B.V";
  EXPECT_EQ(out, want);
  EXPECT_EQ(stored<model::BarreData>(doc, "barres_map", "b1"), want);
  EXPECT_TRUE(state.barres.empty());
  // A barre that vanished is replaced by a new, horizontal one.
  const model::BarreData made = store_barre_pick(room, std::string("gone"), fresh, "C.III");
  EXPECT_EQ(made.id, "new");
  EXPECT_EQ(made.end, (std::array<float, 2>{0.9f, 0.3f}));
  EXPECT_TRUE(stored<model::BarreData>(doc, "barres_map", "new"));
}

// Alone, a new barre picked on the dial goes into the document and the sidecar state; a relabelled
// one goes into the document only, the state's record of it left as it was.
TEST(CanvasOverlaysEditors, AloneOnlyANewBarreGoesIntoTheSidecarState) {
  crdt::Doc doc;
  const model::BarreData placed{"b1", "ana", 0, {0.1f, 0.4f}, {0.6f, 0.4f}, "C.II", {10, 20, 30, 255}, 3.5f};
  {
    auto m = doc.get_or_insert_map("barres_map");
    auto txn = doc.transact_mut();
    m.insert(*txn, "b1", crdt::Value::bytes(canvas::view_frame::encode(placed)));
  }
  sidecar::SidecarState state;
  state.barres["b1"] = canvas::view_frame::store(placed);
  const Target alone{&doc, &state, false, nullptr};
  const model::BarreData fresh{"new", "ana", 0, {0.3f, 0.3f}, {0.9f, 0.7f}, "", {0, 0, 0, 255}, 2};
  const model::BarreData relabelled = store_barre_pick(alone, std::string("b1"), fresh, "C.V");
  EXPECT_EQ(relabelled.label, "C.V");
  EXPECT_EQ(stored<model::BarreData>(doc, "barres_map", "b1")->label, "C.V");
  ASSERT_EQ(state.barres.size(), 1u);
  EXPECT_EQ(state.barres.at("b1"), canvas::view_frame::store(placed)) << "the state's record of a relabelled barre stays";
  const model::BarreData made = store_barre_pick(alone, std::nullopt, fresh, "C.III");
  EXPECT_EQ(made.id, "new");
  ASSERT_TRUE(state.barres.contains("new"));
  EXPECT_EQ(state.barres.at("new"), canvas::view_frame::store(made)) << "a new barre goes into the state";
}

// A private comment made in a room stays on this client (never in the shared document, whose
// updates reach every peer); alone it is stored with its private mark in one transaction.
TEST(CanvasOverlaysEditors, PrivateCommentsStayOffTheRoomDocument) {
  const auto sign = shared::comment_sign::CommentSignSpec::make(3, false, 2500);
  const model::CommentData c{"c1", "ana", 1, {0.4f, 0.5f}, "  mind the bowing ", {255, 0, 0, 255}, 1000};
  {
    crdt::Doc doc;
    sidecar::SidecarState state;
    std::vector<model::CommentData> cache;
    std::size_t transactions = 0;
    doc.observe_after_transaction([&](const auto&, const auto&) { ++transactions; });
    const auto before = doc.encode_state_vector();
    ASSERT_TRUE(commit_new_comment({&doc, &state, true, &cache}, c, true, sign));
    EXPECT_EQ(doc.encode_state_vector(), before);
    EXPECT_EQ(transactions, 0u);
    EXPECT_FALSE(stored<model::CommentData>(doc, "comments_map", "c1"));
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache[0].text, "mind the bowing");
    EXPECT_TRUE(state.private_comments.contains("c1"));
    EXPECT_TRUE(state.comments.contains("c1"));
    // A public comment in the room goes to the document.
    model::CommentData open = c;
    open.id = "c2";
    ASSERT_TRUE(commit_new_comment({&doc, &state, true, &cache}, open, false, std::nullopt));
    EXPECT_EQ(transactions, 1u);
    EXPECT_NE(doc.encode_state_vector(), before);
    EXPECT_TRUE(stored<model::CommentData>(doc, "comments_map", "c2"));
  }
  {
    crdt::Doc doc;
    sidecar::SidecarState state;
    std::size_t transactions = 0;
    doc.observe_after_transaction([&](const auto&, const auto&) { ++transactions; });
    ASSERT_TRUE(commit_new_comment({&doc, &state, false, nullptr}, c, true, sign));
    EXPECT_EQ(transactions, 1u);
    const auto got = stored<model::CommentData>(doc, "comments_map", "c1");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text, "mind the bowing");
    auto txn = doc.transact();
    ASSERT_TRUE(txn);
    const auto privates = doc.get_map("private_comments_map");
    ASSERT_TRUE(privates);
    ASSERT_NE(privates->get(*txn, "c1"), nullptr);
    EXPECT_TRUE(doc.get_map("comment_signs_map")->get(*txn, "c1") != nullptr);
    const auto found = find_comment(doc, "c1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pos, c.pos);
  }
  crdt::Doc doc;
  const model::CommentData blank{"c3", "ana", 1, {0.4f, 0.5f}, "  \n ", {255, 0, 0, 255}, 1000};
  EXPECT_FALSE(commit_new_comment({&doc, nullptr, false, nullptr}, blank, false, std::nullopt));
}

TEST(CanvasOverlaysEditors, BarreDialFrame) {
  crdt::Doc doc;
  sidecar::SidecarState state;
  const Target alone{&doc, &state, false, nullptr};
  BarreDialFrame f;
  f.fraction = "Â½";  // one half
  f.prefix = "B";
  f.fresh = {"b9", "ana", 0, {0.2f, 0.4f}, {0.7f, 0.1f}, "", {1, 2, 3, 255}, 2.5f};
  EXPECT_EQ(barre_dial_frame(alone, f).outcome, BarreDialResult::Outcome::Open);
  f.clicked = true;
  f.delta = {2, 2};
  EXPECT_EQ(barre_dial_frame(alone, f).outcome, BarreDialResult::Outcome::Cancelled);  // the dead zone
  EXPECT_FALSE(stored<model::BarreData>(doc, "barres_map", "b9"));
  f.delta = {0, -300};
  const BarreDialResult r = barre_dial_frame(alone, f);
  ASSERT_EQ(r.outcome, BarreDialResult::Outcome::Stored);
  const std::string label = client::barre_label::compose("Â½", "B", *client::barre_label::fret_from_vector({0, -300}));
  EXPECT_EQ(r.stored->label, label);
  const auto back = stored<model::BarreData>(doc, "barres_map", "b9");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->label, label);
  EXPECT_EQ(back->end, (std::array<float, 2>{0.7f, 0.4f}));  // horizontal
  EXPECT_EQ(state.barres.at("b9").label, label);
  f.escape = true;
  f.clicked = false;
  EXPECT_EQ(barre_dial_frame(alone, f).outcome, BarreDialResult::Outcome::Cancelled);
}

// Editing in a room: a private comment is rewritten in the client's own cache; a shared comment
// made private leaves the shared document.
TEST(CanvasOverlaysEditors, SavingACommentEditInARoom) {
  crdt::Doc doc;
  sidecar::SidecarState state;
  std::vector<model::CommentData> cache;
  const Target room{&doc, &state, true, &cache};
  const model::CommentData mine{"p1", "ana", 0, {0.1f, 0.1f}, "old", {255, 0, 0, 255}, 5};
  ASSERT_TRUE(commit_new_comment(room, mine, true, std::nullopt));
  const auto before = doc.encode_state_vector();
  EXPECT_TRUE(save_comment_edit(room, "p1", " new text ", true, std::nullopt));
  EXPECT_EQ(doc.encode_state_vector(), before);
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache[0].text, "new text");
  model::CommentData shared = mine;
  shared.id = "s1";
  ASSERT_TRUE(commit_new_comment(room, shared, false, std::nullopt));
  ASSERT_TRUE(find_comment(doc, "s1"));
  EXPECT_TRUE(save_comment_edit(room, "s1", "now private", true, std::nullopt));
  EXPECT_FALSE(find_comment(doc, "s1"));
  ASSERT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache[1].text, "now private");
  EXPECT_TRUE(state.private_comments.contains("s1"));
  // A public edit goes to the document.
  model::CommentData open = mine;
  open.id = "o1";
  ASSERT_TRUE(commit_new_comment(room, open, false, std::nullopt));
  EXPECT_TRUE(save_comment_edit(room, "o1", "edited", false, std::nullopt));
  EXPECT_EQ(find_comment(doc, "o1")->text, "edited");
  EXPECT_FALSE(save_comment_edit(room, "missing", "x", true, std::nullopt));
}

// A new chord diagram starts from the tool's settings (fret count and starting fret clamped); it
// is stored in the page's own frame once it holds something, an empty new one writes nothing,
// and one emptied in the editor leaves the document.
TEST(CanvasOverlaysEditors, ChordDiagramCommits) {
  crdt::Doc doc;
  sidecar::SidecarState state;
  // An emptied diagram is removed through the hit test's search, as the overlays hand it.
  const Target alone{&doc, &state, false, nullptr, &hit_test::searcher()};
  canvas::view_frame::TurnScope turn(geometry::Rotation{1});
  ChordTool tool;
  tool.frets = 7;
  tool.starting_fret = 0;
  tool.size = 48;
  tool.color = {10, 20, 30, 255};
  std::optional<std::string> last;
  model::FretboardEditor e = new_chord_editor("d1", "ana", 2, {0.2f, 0.3f}, tool);
  EXPECT_EQ(e.page, 2u);
  EXPECT_EQ(e.diagram.num_frets, 5u);
  EXPECT_EQ(e.diagram.starting_fret, 1u);
  EXPECT_EQ(e.diagram.size, 48.0f);
  EXPECT_FALSE(e.editing_id);
  EXPECT_FALSE(commit_chord_diagram(alone, e, last)) << "an empty new diagram writes nothing";
  EXPECT_FALSE(stored<model::FretboardDiagramData>(doc, "fretboard_diagrams_map", "d1"));

  ASSERT_TRUE(chord_click(e.diagram, Cell{Cell::Kind::Fret, 3, 1}));
  ASSERT_TRUE(commit_chord_diagram(alone, e, last));
  EXPECT_EQ(last, std::optional<std::string>("d1"));
  const auto canonical = stored<model::FretboardDiagramData>(doc, "fretboard_diagrams_map", "d1");
  ASSERT_TRUE(canonical);
  EXPECT_EQ(canonical->dots, (std::vector<model::Triple>{{3, 1, 0}}));
  const geometry::NormPoint back = geometry::Rotation{1}.to_view_point(canonical->pos[0], canonical->pos[1]);
  EXPECT_NEAR(back.x, 0.2f, 1e-6);
  EXPECT_NEAR(back.y, 0.3f, 1e-6);
  EXPECT_EQ(state.fretboard_diagrams.at("d1").pos, canonical->pos);

  // Re-opened, it is found in the document in the view frame; emptied, it is removed.
  std::optional<model::FretboardEditor> again = reopen_chord_editor(doc, "d1");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->editing_id, std::optional<std::string>("d1"));
  EXPECT_NEAR(again->diagram.pos[0], 0.2f, 1e-6);
  ASSERT_TRUE(chord_click(again->diagram, Cell{Cell::Kind::Fret, 3, 1}));
  for (int i = 0; i < 5; ++i) chord_click(again->diagram, Cell{Cell::Kind::Fret, 3, 1});
  ASSERT_TRUE(chord_diagram_empty(again->diagram)) << "seven clicks in all leave the cell empty";
  EXPECT_TRUE(commit_chord_diagram(alone, *again, last));
  EXPECT_FALSE(stored<model::FretboardDiagramData>(doc, "fretboard_diagrams_map", "d1"));
  EXPECT_FALSE(state.fretboard_diagrams.contains("d1"));
  EXPECT_FALSE(last);
  EXPECT_FALSE(reopen_chord_editor(doc, "d1"));

  // In a room the diagram goes to the shared document only.
  sidecar::SidecarState room_state;
  const Target room{&doc, &room_state, true, nullptr, &hit_test::searcher()};
  model::FretboardEditor r = new_chord_editor("d2", "ana", 0, {0.5f, 0.5f}, tool);
  r.diagram.open_mute[0] = 1;
  EXPECT_TRUE(commit_chord_diagram(room, r, last));
  EXPECT_TRUE(stored<model::FretboardDiagramData>(doc, "fretboard_diagrams_map", "d2"));
  EXPECT_TRUE(room_state.fretboard_diagrams.empty());
}

}  // namespace
}  // namespace client::canvas::overlays::editors
