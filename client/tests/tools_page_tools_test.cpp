#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/tools/hit_hooks.hpp"
#include "client/src/canvas/page_mover.hpp"
#include "client/src/tools/page_tools.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/tests/tools_test_support.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"

namespace client::tools {
namespace {

using tools_test::put;
using canvas::page_mover::MoverTarget;
using canvas::page_mover::page_mover;

// One page of 1000 × 1000 screen points at (0, 0), zoom 1, with every target wired up.
struct Board {
  crdt::Doc doc;
  sidecar::SidecarState state;
  std::optional<SelectedItem> selection;
  InkTarget ink{doc, state};
  PinTarget pins{doc, state};
  PlaceTarget place{doc, state};
  VoiceTarget voice{doc, state};
  PageToolsTarget target{ink, pins, place, voice};
  // The search across every kind, as the board hands it in.
  canvas::hit_test::Searcher hits;
  PageTools tools;
  bool locked = false;  // the rehearsal timeline is open
  app::frame::FrameCtx frame;
  int barre_dials = 0, barre_closes = 0;

  explicit Board(bool in_room = false) {
    ink.in_room = place.in_room = in_room;
    ink.local_user = pins.local_user = place.local_user = voice.local_user = "ana";
    pins.access.local_user = "ana";
    ink.selection = pins.selection = &selection;
    ink.doc_changed = voice.doc_changed = &frame.document_changed;
    pins.frame = &frame;
    pins.hits = &hits;
    tools.actions.barre_drag_done = [this](const auto& span) { span ? ++barre_dials : ++barre_closes; };
  }
  PageToolInput input(uint16_t page = 0) const {
    PageToolInput in;
    in.page_rect = {0, 0, 1000, 1000};
    in.visible_rect = in.page_rect;
    in.page = page;
    return in;
  }
  // One frame of the page tools with `tool` in hand, as the board runs them: with the Mover, its
  // own handler after the others.
  void run(ToolType tool, const PageToolInput& in) {
    PageToolsApp app{tool, tools, target, locked};
    page_basic_tools(app, PageGui{}, frame, in);
    if (tool == ToolType::Mover) {
      MoverTarget mover{doc, state, 1, pins.access};
      mover.selection = &selection;
      mover.hits = &hits;
      mover.frame = &frame;
      page_mover(tool, in, mover);
    }
  }
  // The comment the frame asked to open, opened in its editor as the frame's epilogue does.
  void open_asked_comment() {
    if (auto asked = std::exchange(frame.open_comment, std::nullopt)) open_comment(tools.pins, pins, *asked);
  }
  void click(ToolType tool, Vec2 p, bool over_own = false) {
    auto in = input();
    in.response.clicked = true;
    in.response.interact_pos = p;
    in.over_own_kind = over_own;
    run(tool, in);
  }
  void drag(ToolType tool, Vec2 from, Vec2 to, uint16_t start_page = 0, uint16_t end_page = 0) {
    auto in = input(start_page);
    in.response.drag_started = true;
    in.response.press_origin = from;
    run(tool, in);
    in.response = {};
    in.response.dragged = true;
    in.response.interact_pos = to;
    run(tool, in);
    auto out = input(end_page);
    out.response.drag_stopped = true;
    run(tool, out);
  }
  std::vector<std::string> keys(std::string_view map) const {
    auto m = doc.get_map(map);
    if (!m) return {};
    auto txn = doc.transact();
    return m->keys(*txn);
  }
};

// The comment "c1" by `author` at 0.3 of the page's width and height (300 points in).
void put_comment(Board& b, const char* author, const char* text) {
  model::CommentData c;
  c.id = "c1";
  c.author = author;
  c.text = text;
  c.pos = {0.3f, 0.3f};
  put(b.doc, "comments_map", c);
}

// A block that writes into the document while in a room says so on the frame, whose epilogue
// sends the update; outside a room, or with nothing written, the frame's flag stays down.
TEST(PageTools, WritesInARoomSetTheFramesDocumentChangedFlag) {
  struct Case {
    const char* name;
    ToolType tool;
    bool in_room;
    bool drag;
    bool changed;
  };
  const Case cases[] = {
      {"slur click in a room", ToolType::Ligado, true, false, true},
      {"slur click alone", ToolType::Ligado, false, false, false},
      {"pen dot in a room", ToolType::Pen, true, false, true},
      {"pen dot alone", ToolType::Pen, false, false, false},
      {"pen stroke in a room", ToolType::Pen, true, true, true},
      {"voice tap in a room", ToolType::VoiceHighlighter, true, false, true},
      {"text click opens an entry only", ToolType::Text, true, false, false},
      {"eraser on bare paper", ToolType::Eraser, true, false, false},
  };
  for (const Case& c : cases) {
    Board b(c.in_room);
    if (c.drag)
      b.drag(c.tool, {100, 100}, {300, 200});
    else
      b.click(c.tool, {100, 100});
    EXPECT_EQ(b.frame.document_changed, c.changed) << c.name;
  }
}

// A band that lays a ruler, or a tape that was placed, flags the frame whether or not a room is
// joined; a slur's band, as its click, only in a room; a tape that was not placed flags nothing.
TEST(PageTools, ABandFlagsTheFrameWhenItLaysARulerOrATape) {
  struct Case {
    const char* name;
    ToolType tool;
    bool in_room;
    bool placed;  // what the tape's placement answers
    bool changed;
  };
  const Case cases[] = {
      {"ruler band alone", ToolType::MetricRuler, false, true, true},
      {"ruler band in a room", ToolType::MetricRuler, true, true, true},
      {"tape band alone", ToolType::MaskingTape, false, true, true},
      {"tape band in a room", ToolType::MaskingTape, true, true, true},
      {"tape band not placed", ToolType::MaskingTape, false, false, false},
      {"slur band alone", ToolType::Ligado, false, true, false},
      {"slur band in a room", ToolType::Ligado, true, true, true},
  };
  for (const Case& c : cases) {
    Board b(c.in_room);
    int rulers = 0, tapes = 0;
    b.tools.actions.place_metric_ruler = [&rulers](model::Point, std::optional<model::Point>, float, uint16_t) {
      ++rulers;
      return true;
    };
    b.tools.actions.place_masking_tape = [&tapes, &c](uint16_t, std::optional<model::Point>, model::Point, float,
                                                      float) {
      ++tapes;
      return c.placed;
    };
    b.drag(c.tool, {100, 100}, {400, 300});
    EXPECT_EQ(b.frame.document_changed, c.changed) << c.name;
    EXPECT_EQ(rulers + tapes + static_cast<int>(b.keys("ligados_map").size()), 1) << c.name << ": one band laid";
  }
}

// While the rehearsal timeline is open no click stores a dot or lays a ruler; once it closes
// the same clicks do.
TEST(PageTools, TheTimelineLockHoldsTheDotAndTheRuler) {
  for (const bool locked : {false, true}) {
    Board b;
    b.locked = locked;
    int rulers = 0;
    b.tools.actions.place_metric_ruler = [&rulers](model::Point, std::optional<model::Point>, float, uint16_t) {
      ++rulers;
      return true;
    };
    b.click(ToolType::Pen, {100, 100});
    b.selection.reset();  // the dot stored is selected; the ruler's click must be a free one
    b.click(ToolType::MetricRuler, {300, 300});
    EXPECT_EQ(b.keys("strokes_map").size(), locked ? 0u : 1u) << locked;
    EXPECT_EQ(rulers, locked ? 0 : 1) << locked;
  }
}

TEST(PageTools, LigadoByClickAndByDrag) {
  Board b;
  b.click(ToolType::Ligado, {100, 100});
  b.drag(ToolType::Ligado, {200, 500}, {400, 560});
  const auto ids = b.keys("ligados_map");
  ASSERT_EQ(ids.size(), 2u);
  auto txn = b.doc.transact();
  std::vector<model::LigadoData> l;
  for (const auto& id : ids) l.push_back(*read_record<model::LigadoData>(b.doc, *txn, "ligados_map", id));
  std::sort(l.begin(), l.end(), [](auto& a, auto& c) { return a.start[0] < c.start[0]; });
  // The click: a short level slur to the right, bowed up.
  EXPECT_NEAR(l[0].end[0], 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(l[0].end[1], l[0].start[1]);
  EXPECT_NEAR(l[0].bow, -44.0f / 1000, 1e-6);  // 200 points × 0.22
  // The drag: its own end, bowed down (the end is lower), capped at 60 points.
  EXPECT_NEAR(l[1].end[0], 0.4f, 1e-6);
  EXPECT_NEAR(l[1].bow, std::min(std::hypot(200.0f, 60.0f) * 0.22f, 60.0f) / 1000, 1e-6);
  EXPECT_EQ(b.state.ligados.size(), 2u);
}

TEST(PageTools, BarreDialOnlyAfterMovementAndNothingAcrossPages) {
  Board b;
  b.drag(ToolType::Barre, {100, 100}, {300, 140});
  EXPECT_EQ(b.barre_dials, 1);
  ASSERT_TRUE(b.tools.bands.barre.end);
  EXPECT_FLOAT_EQ(b.tools.bands.barre.end->second[1], 0.1f);  // kept level
  b.tools.bands.barre.clear();
  // Press and release without movement: no dial.
  auto in = b.input();
  in.response.drag_started = true;
  in.response.press_origin = Vec2{100, 100};
  b.run(ToolType::Barre, in);
  in.response = {};
  in.response.drag_stopped = true;
  b.run(ToolType::Barre, in);
  EXPECT_EQ(b.barre_dials, 1);
  EXPECT_EQ(b.barre_closes, 1);
  // A slur drag that ends on another page places nothing.
  b.drag(ToolType::Ligado, {100, 100}, {300, 300}, 0, 1);
  EXPECT_TRUE(b.keys("ligados_map").empty());
}

TEST(PageTools, GeneralClickSelectsWithTheMoverAndClears) {
  Board b;
  put(b.doc, "strokes_map", tools_test::stroke("mine", "ana", {{0.5f, 0.5f}}));
  put(b.doc, "strokes_map", tools_test::stroke("secret", "bo", {{0.2f, 0.2f}}));
  // The page body found a mark the Mover may take up under the click.
  b.click(ToolType::Mover, {500, 500}, true);
  EXPECT_EQ(b.selection, (SelectedItem{selected::Stroke{"mine"}}));
  b.click(ToolType::Mover, {900, 900});
  EXPECT_FALSE(b.selection);
  // Where the page body found nothing to take up (a covering tape), the mark is not selected.
  b.click(ToolType::Mover, {500, 500}, false);
  EXPECT_FALSE(b.selection);
  // A private mark of someone else is not selected.
  b.pins.access.private_ids = {"secret"};
  b.click(ToolType::Mover, {200, 200}, true);
  EXPECT_FALSE(b.selection);
  // With a mark selected, a Pen click clears the selection; a Text click opens no entry.
  b.selection = SelectedItem{selected::Stroke{"mine"}};
  b.click(ToolType::Text, {700, 700});
  EXPECT_FALSE(b.tools.pins.text_entry);
  EXPECT_FALSE(b.selection);
  b.click(ToolType::Text, {700, 700});
  ASSERT_TRUE(b.tools.pins.text_entry);
  EXPECT_FLOAT_EQ(b.tools.pins.text_entry->second[0], 0.7f);
}

// The Mover's click takes up only a mark this user is shown and may move: another user's private
// mark, a mark of a blocked author, one the score filter hides, and (for a guest) another user's
// mark are left alone.
TEST(PageTools, TheMoverSelectsOnlyAMarkThisUserIsShownAndMayMove) {
  namespace ma = shared::markup_access;
  struct Case {
    const char* name;
    std::function<void(AccessContext&)> setup;
    bool selects;
  };
  const Case cases[] = {
      {"another user's mark, solo", [](AccessContext&) {}, true},
      {"another user's private mark", [](AccessContext& a) { a.private_ids = {"bo-mark"}; }, false},
      {"a blocked author", [](AccessContext& a) { a.blocked_users = {"bo"}; }, false},
      {"the score filter shows only mine", [](AccessContext& a) { a.filter.view = ma::MarkupView::Mine; }, false},
      {"a guest", [](AccessContext& a) { a.role = ma::Role::Guest; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    put(b.doc, "strokes_map", tools_test::stroke("bo-mark", "bo", {{0.5f, 0.5f}}));
    c.setup(b.pins.access);
    b.click(ToolType::Mover, {500, 500}, true);
    const std::optional<SelectedItem> want =
        c.selects ? std::optional(SelectedItem{selected::Stroke{"bo-mark"}}) : std::nullopt;
    EXPECT_EQ(b.selection, want);
  }
}

TEST(PageTools, CommentsOpenForTheirAuthorAndAFailedRecordingPinsNothing) {
  Board b;
  model::CommentData own, other;
  own.id = "own";
  own.author = "ana";
  own.text = "breathe";
  own.pos = {0.3f, 0.3f};
  other = own;
  other.id = "other";
  other.author = "bo";
  other.pos = {0.6f, 0.6f};
  put(b.doc, "comments_map", own);
  put(b.doc, "comments_map", other);
  // The author's own comment carries a sign (a 4 s dwell alarm), which its editor opens with.
  const auto sign = shared::comment_sign::CommentSignSpec::make(2, true, 4000);
  const auto sign_bytes = sign.encode();
  b.state.comment_signs["own"] = sidecar::Bytes(sign_bytes.begin(), sign_bytes.end());
  b.click(ToolType::Comment, {300, 300}, true);
  EXPECT_FALSE(b.selection) << "the general click takes up a mark with the Mover alone";
  EXPECT_EQ(b.frame.open_comment, (app::frame::OpenCommentRequest{.id = "own", .author = "ana", .text = "breathe"})) << "the click asks the frame";
  EXPECT_FALSE(b.tools.pins.comment_editing) << "the frame's epilogue opens it";
  b.open_asked_comment();
  EXPECT_EQ(b.tools.pins.comment_editing, "own");
  EXPECT_EQ(b.tools.pins.comment_buffer, "breathe");
  EXPECT_EQ(b.tools.pins.comment_sign, shared::comment_sign::CommentSignDraft::from(sign));
  EXPECT_EQ(b.tools.pins.comment_sign.kind, 2);
  b.click(ToolType::Comment, {600, 600}, true);
  EXPECT_EQ(b.tools.pins.popup, "other");
  b.click(ToolType::Pen, {300, 300});
  EXPECT_EQ(b.tools.pins.popup, "own");  // another tool opens the popup
  b.click(ToolType::None, {600, 600});
  EXPECT_EQ(b.tools.pins.popup, "other");  // and so does no tool
  // A new audio pin without a recorder: nothing pinned and nothing said.
  b.selection.reset();
  b.click(ToolType::Audio, {800, 100});
  EXPECT_FALSE(b.tools.pins.pending_audio_note);
  EXPECT_FALSE(b.tools.pins.notice);
}

// Editing a comment writes its private flag and its sign again, so the editor opens with them
// wherever they are kept: in the document for a comment read from the file or written by a peer,
// in the tools' own state for one this session wrote (a room's private comments live only there).
TEST(PageTools, ACommentOpensForEditingWithItsOwnPrivacyAndSign) {
  const auto sign = shared::comment_sign::CommentSignSpec::make(3, true, 6000);
  const auto bytes = sign.encode();
  struct Case {
    const char* name;
    bool private_in_doc, private_in_state, sign_in_doc, sign_in_state;
    ToolType tool;
    bool double_click;
  };
  const Case cases[] = {
      {"read from the file, the Mover's double click", true, false, true, false, ToolType::Mover, true},
      {"read from the file, the author's click", true, false, true, false, ToolType::Comment, false},
      {"written this session", false, true, false, true, ToolType::Mover, true},
      {"public and plain", false, false, false, false, ToolType::Mover, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Board b;
    put_comment(b, "ana", "breathe");
    {
      auto txn = b.doc.transact_mut();
      if (k.private_in_doc) txn->get_or_insert_map("private_comments_map").insert(*txn, "c1", crdt::Value(true));
      if (k.sign_in_doc)
        txn->get_or_insert_map("comment_signs_map")
            .insert(*txn, "c1", crdt::Value::bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    }
    if (k.private_in_state) b.state.private_comments.insert("c1");
    if (k.sign_in_state) b.state.comment_signs["c1"] = sidecar::Bytes(bytes.begin(), bytes.end());
    auto in = b.input();
    in.response.interact_pos = Vec2{300, 300};
    in.over_own_kind = true;
    if (k.double_click)
      in.response.double_clicked = true;
    else
      in.response.clicked = true;
    b.run(k.tool, in);
    b.open_asked_comment();
    EXPECT_EQ(b.tools.pins.comment_editing, "c1");
    EXPECT_EQ(b.tools.pins.comment_private, k.private_in_doc || k.private_in_state);
    const bool signed_ = k.sign_in_doc || k.sign_in_state;
    EXPECT_EQ(b.tools.pins.comment_sign,
              shared::comment_sign::CommentSignDraft::from(signed_ ? std::optional(sign) : std::nullopt));
  }
}

// A double click on another user's comment opens it with the Mover alone, from the Mover's own
// handler; the page tools' double click (the Text tool's too) edits texts only.
TEST(PageTools, OnlyTheMoversOwnHandlerOpensADoubleClickedComment) {
  for (const ToolType tool : {ToolType::Mover, ToolType::Text}) {
    SCOPED_TRACE(tool == ToolType::Mover ? "Mover" : "Text");
    Board b;
    put_comment(b, "bo", "slower");
    auto in = b.input();
    in.response.interact_pos = Vec2{300, 300};
    in.response.double_clicked = true;
    PageToolsApp app{tool, b.tools, b.target, false};
    page_basic_tools(app, PageGui{}, b.frame, in);
    EXPECT_FALSE(b.frame.open_comment.has_value()) << "not the page tools' block";
    MoverTarget mover{b.doc, b.state, 1, b.pins.access};
    mover.hits = &b.hits;
    mover.frame = &b.frame;
    page_mover(tool, in, mover);
    ASSERT_EQ(b.frame.open_comment.has_value(), tool == ToolType::Mover);
    if (tool == ToolType::Mover) {
      EXPECT_EQ(b.frame.open_comment->id, "c1");
      EXPECT_EQ(b.frame.open_comment->text, "slower");
    }
  }
}

TEST(PageTools, TextMarksEditByClickAndDoubleClick) {
  Board b;
  model::TextData t;
  t.id = "t";
  t.author = "ana";
  t.text = "rit.";
  t.pos = {0.4f, 0.4f};
  t.page_index = 0;
  put(b.doc, "texts_map", t);
  b.click(ToolType::Text, {405, 405}, true);
  EXPECT_EQ(b.tools.pins.text_editing, "t");
  EXPECT_EQ(b.tools.pins.text_buffer, "rit.");
  EXPECT_EQ(b.selection, (SelectedItem{selected::Text{"t"}}));
  b.tools.pins.text_editing.reset();
  auto in = b.input();
  in.response.double_clicked = true;
  in.response.interact_pos = Vec2{405, 405};
  b.run(ToolType::Mover, in);
  EXPECT_EQ(b.tools.pins.text_editing, "t");
}

// The pins' search finds the marks the instrument tools lay out too: a pedal line whose start lies
// over a text is what the Mover's double click meets, so the text beneath is not edited; with the
// line elsewhere on the page the text is.
TEST(PageTools, AMarkTheFindersFindOverATextIsWhatADoubleClickMeets) {
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over ? "a pedal line over the text" : "the text alone");
    Board b;
    model::TextData t;
    t.id = "t";
    t.author = "ana";
    t.text = "rit.";
    t.pos = {0.4f, 0.4f};
    put(b.doc, "texts_map", t);
    shared::piano_guide::PianoGuideData line;
    line.id = "g";
    line.author = "ana";
    line.kind = shared::piano_guide::PianoGuideKind::PedalLine;
    line.start = over ? std::array<float, 2>{0.405f, 0.405f} : std::array<float, 2>{0.1f, 0.9f};
    line.end = over ? std::array<float, 2>{0.6f, 0.405f} : std::array<float, 2>{0.3f, 0.9f};
    put(b.doc, "piano_guides_map", line);
    auto in = b.input();
    in.response.double_clicked = true;
    in.response.interact_pos = Vec2{405, 405};
    b.run(ToolType::Mover, in);
    EXPECT_EQ(b.tools.pins.text_editing.has_value(), !over);
  }
}

TEST(PageTools, EraserInHandDoesNothingHere) {
  Board b;
  b.click(ToolType::Eraser, {100, 100});
  b.drag(ToolType::Eraser, {100, 100}, {200, 200});
  EXPECT_TRUE(b.keys("strokes_map").empty());
}

}  // namespace
}  // namespace client::tools

namespace client::tools {
namespace {

TEST(ForgetErased, DropsEveryReferenceToTheErasedMarkOnly) {
  PinState pins;
  pins.text_editing = "t";
  pins.text_buffer = "rit.";
  pins.text_placement = PagePoint{0, {0.1f, 0.1f}};
  std::optional<SelectedItem> selection = SelectedItem{selected::Text{"t"}};
  std::optional<SelectedItem> other = SelectedItem{selected::Text{"u"}};
  std::optional<std::string> options = std::string("t"), magic = std::string("other");
  forget_erased({&pins, {&selection, &other}, {&options, &magic}, {}}, selected::Text{"t"});
  EXPECT_FALSE(pins.text_editing);
  EXPECT_TRUE(pins.text_buffer.empty());
  EXPECT_FALSE(pins.text_placement);
  EXPECT_FALSE(selection);
  EXPECT_EQ(other->id(), "u");
  EXPECT_FALSE(options);
  EXPECT_EQ(magic, "other");
}

}  // namespace
}  // namespace client::tools

namespace client::tools {
namespace {

// A tap on a tape is handed to the tape's own tap (which flashes or toggles it, for the room as
// well when a guest taps); bare paper under the tape tool places a tape instead.
TEST(PageTools, ATapOnATapeGoesToTheTapesTapAndBarePaperPlacesOne) {
  Board b;
  shared::masking_tape::MaskingTapeData t;
  t.id = "t";
  t.author = "bo";
  t.start = {0.1f, 0.1f};
  t.end = {0.3f, 0.2f};
  put(b.doc, "masks_map", t);
  int placed = 0;
  b.tools.actions.place_masking_tape = [&](uint16_t, std::optional<model::Point>, model::Point, float, float) {
    ++placed;
    return true;
  };
  std::vector<std::string> tapped;
  b.tools.actions.tap_masking_tape = [&](const std::string& id) {
    tapped.push_back(id);
    return true;
  };
  b.click(ToolType::None, {200, 150});
  EXPECT_EQ(tapped, std::vector<std::string>{"t"});
  b.click(ToolType::MaskingTape, {200, 150}, true);
  EXPECT_EQ(tapped.size(), 2u);
  EXPECT_EQ(placed, 0);
  b.click(ToolType::MaskingTape, {700, 700});
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(tapped.size(), 2u) << "bare paper is no tap on a tape";
  // A guest's tap goes the same road.
  b.pins.access.role = shared::markup_access::Role::Guest;
  b.click(ToolType::None, {200, 150});
  EXPECT_EQ(tapped.size(), 3u);
}

}  // namespace
}  // namespace client::tools
