// The instrument and notation tools driven through the frame: each gesture stores its mark and
// paints it, the rulers' click track, the chords' player and the passage audition's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "client/src/api/identity.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/roster_api.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/instrument_steps/instrument_step_audition.hpp"
#include "client/src/markup_menu/markup_menu.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/tests/app_instrument_fixture.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "pdf_test_support.hpp"
#include "tests/support/run_tool.hpp"
#include "client/tests/app_magic_pen_support.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/tests/app_room_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "client/src/tools/chords.hpp"
#include "shared/src/chord_symbol/room.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::all_pages_arrived;
using frame_testing::click_in_frames;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using tools::ToolType;
using namespace instrument_testing;
using namespace std::chrono_literals;

sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppInstrumentTest : public InstrumentApp {
 protected:
  AppInstrumentTest() : InstrumentApp(shared_harness(), 2) {}

  // A violin stamp of this user's, size 20, on the first page, written as the file or a peer
  // would bring it.
  void write_my_violin_stamp(const std::string& id, std::array<float, 2> pos, shared::violin_stamp::ViolinSymbol symbol) {
    shared::violin_stamp::ViolinStampData stamp;
    stamp.id = id;
    stamp.author = app->local_participant_name();
    stamp.pos = pos;
    stamp.symbol = symbol;
    stamp.size = 20;
    write_violin_stamp(*app, stamp);
  }

  // The Chords tool in hand and one chord stamp placed in the middle of the first page: its id.
  std::string place_chord() {
    pick(ToolType::Chords);
    h.click(on_page(*app, 0, 0.5f, 0.5f));
    h.run_frames_until_idle(*app, 6);
    const auto chords = stored_ids(*app, Stored::ChordStamps);
    EXPECT_EQ(chords.size(), 1u);
    return chords.empty() ? std::string() : chords.front();
  }

  // The primary button pressed at the pointer and dragged to `to` in eight frames, still held.
  void press_and_drag(sh::Vec2 from, sh::Vec2 to) {
    h.press();
    h.run_frame(*app);
    for (int i = 1; i <= 8; ++i) {
      const float t = static_cast<float>(i) / 8;
      h.move_pointer({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      h.run_frame(*app);
    }
  }
};

// DragThenDial: a drag, then a press and release on the centre of the dial it opens.
enum class Gesture { Click, DialRight, DialDown, Drag, DragThenDial };

struct MarkCase {
  const char* name;
  ToolType tool;
  Gesture gesture;
  // The records the gesture adds one to.
  Stored stored;
  // The stored mark's anchor must lie near the press point (the page fraction).
  bool anchored;
};

TEST_F(AppInstrumentTest, EachToolsGestureStoresItsMarkOnThePageAndPaintsIt) {
  const std::vector<MarkCase> cases = {
      {"hairpin", ToolType::HairpinGuide, Gesture::Drag, Stored::HairpinGuides, false},
      {"masking tape", ToolType::MaskingTape, Gesture::Drag, Stored::Masks, false},
      {"metric ruler", ToolType::MetricRuler, Gesture::Drag, Stored::MetricRulers, false},
      {"right-hand fingering", ToolType::ZorvStamp, Gesture::DialRight, Stored::ZorvStamps, true},
      {"left-hand fingering", ToolType::LhStamp, Gesture::DialDown, Stored::LhStamps, true},
      {"string number", ToolType::StringStamp, Gesture::DialRight, Stored::StringStamps, true},
      {"piano fingering", ToolType::PianoFingeringStamp, Gesture::DialRight, Stored::PianoStamps, false},
      {"bow stamp", ToolType::BowStamp, Gesture::Click, Stored::ViolinStamps, false},
      {"keyboard diagram", ToolType::PianoKeyboardDiagram, Gesture::Click, Stored::PianoKeyboards, false},
      {"harmonic", ToolType::ViolinHarmonic, Gesture::Click, Stored::ViolinHarmonics, false},
      {"chord symbol", ToolType::Chords, Gesture::Click, Stored::ChordStamps, false},
      {"staff bar", ToolType::Staff, Gesture::Click, Stored::StaffBars, false},
      {"shift line", ToolType::ShiftGuide, Gesture::Drag, Stored::ViolinGuides, false},
      {"bow ruler", ToolType::BowDivisionRuler, Gesture::Click, Stored::ViolinGuides, false},
      {"pedal line", ToolType::PianoPedalLine, Gesture::Drag, Stored::PianoGuides, false},
      {"finger substitution", ToolType::PianoSubstitutionGuide, Gesture::DragThenDial, Stored::PianoGuides, false},
      {"hand distribution", ToolType::HandDistributionGuide, Gesture::DragThenDial, Stored::PianoGuides, false},
      {"pen stroke", ToolType::Pen, Gesture::Drag, Stored::Strokes, false},
  };
  // Signed in under one roster name, with a user name in the settings changed since: every new
  // mark is written with the settings' name, the one the access rules take for this user's.
  rooms_start_support::sign_in_as(*app, {"", "ada@example.com", "ada.roster"});
  h.run_frames_until_idle(*app, 4);
  app->history->config.username = "Ada at the stand";
  ASSERT_EQ(app->local_participant_name(), "ada.roster");
  // Twelve rows down the page, the rest in a column further left between them, all below the
  // options bar across the board's top (its rows reach 114 points down the window, and the page
  // starts at 26). The shift line comes straight after the staff bar: its first drag once took
  // the staff tool's click.
  std::size_t row = 0;
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const float u = row < 12 ? 0.3f : 0.08f;
    const float v = (row < 12 ? 0.33f : 0.355f) + static_cast<float>(row % 12) * 0.05f;
    ++row;
    clear_selection(*app);
    pick(c.tool);
    const std::size_t before = stored_count(*app, c.stored);
    const std::size_t shapes_before = marks_shapes(*app);
    const sh::Vec2 at = on_page(*app, 0, u, v);
    for (const char* island : {"settings_pill", "tip_pill"}) {
      const auto r = island_rect(*app, island);
      ASSERT_FALSE(r && r->contains({at.x, at.y}))
          << "the press at (" << at.x << ", " << at.y << ") lands on the " << island << " from (" << r->min.x << ", "
          << r->min.y << ") to (" << r->max.x << ", " << r->max.y << ")";
    }
    switch (c.gesture) {
      case Gesture::Click:
        h.click(at);
        h.run_frames_until_idle(*app, 6);
        break;
      case Gesture::DialRight: drag_in_frames(h, *app, at, {at.x + 30, at.y}, 6); break;
      case Gesture::DialDown: drag_in_frames(h, *app, at, {at.x, at.y + 30}, 6); break;
      case Gesture::Drag: drag_in_frames(h, *app, at, {at.x + 80, at.y + 12}, 10); break;
      case Gesture::DragThenDial:
        drag_in_frames(h, *app, at, {at.x + 80, at.y + 12}, 10);
        EXPECT_EQ(stored_count(*app, c.stored), before) << "the guide waits for its dial";
        click_in_frames(h, *app, {at.x + 80, at.y + 12});
        break;
    }
    EXPECT_EQ(stored_count(*app, c.stored), before + 1);
    EXPECT_EQ(stored_authors(*app, c.stored), std::set<std::string>{"Ada at the stand"});
    if (c.anchored) {
      const auto pos = stored_first_pos(*app, c.stored);
      ASSERT_TRUE(pos.has_value());
      EXPECT_NEAR((*pos)[0], u, 0.02f);
      EXPECT_NEAR((*pos)[1], v, 0.02f);
    }
    h.run_frame(*app);
    EXPECT_GT(marks_shapes(*app), shapes_before) << "the new mark is painted";
  }
}

// The access rules take the settings' user name for this user's own marks, not the account's
// roster name when the two differ: a guest in a room moves only their own marks, and the View
// menu's "only mine" and "only others'" split the marks by that name.
TEST_F(AppInstrumentTest, TheAccessRulesTakeTheSettingsUserNameForThisUsersOwnMarks) {
  rooms_start_support::sign_in_as(*app, {"", "ada@example.com", "ada.roster"});
  h.run_frames_until_idle(*app, 4);
  app->history->config.username = "Ada at the stand";
  ASSERT_EQ(app->local_participant_name(), "ada.roster");
  const std::string id = "stroke-0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
  struct Case {
    const char* author;
    bool own;
  };
  const Case cases[] = {{"Ada at the stand", true}, {"ada.roster", false}, {"Ada at the stand ", false}};
  const auto was = app->mode;
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.author);
    EXPECT_EQ(app->move_filter()(id, c.author), c.own) << "a guest moves their own marks alone";
    app->chrome->score_filter.view = shared::markup_access::MarkupView::Mine;
    EXPECT_EQ(app->shows_markup(id, c.author), c.own);
    app->chrome->score_filter.view = shared::markup_access::MarkupView::Others;
    EXPECT_EQ(app->shows_markup(id, c.author), !c.own);
    app->chrome->score_filter.view = shared::markup_access::MarkupView::All;
  }
  app->mode = was;
}

// A guest in a lesson who never set a name in the settings writes marks under the name they joined
// with, and those marks are their own: with no name at all no one could move or erase them.
TEST_F(AppInstrumentTest, AGuestWithNoUserNameWritesMarksUnderTheNameTheyJoinedWith) {
  ASSERT_TRUE(app->rooms->students);
  app->rooms->students->guest = ::client::rooms::GuestJoin{"Kim", "LESSON0001", "slug", "guest-token", "Ms Ada"};
  for (const char* blank : {"", " \t "}) {
    SCOPED_TRACE(testing::Message() << "user name \"" << blank << "\"");
    app->history->config.username = blank;
    clear_selection(*app);
    pick(ToolType::MaskingTape);
    const std::size_t before = stored_count(*app, Stored::Masks);
    const sh::Vec2 at = on_page(*app, 0, 0.3f, 0.4f + 0.1f * static_cast<float>(before));
    drag_in_frames(h, *app, at, {at.x + 80, at.y + 12}, 10);
    ASSERT_EQ(stored_count(*app, Stored::Masks), before + 1);
    EXPECT_EQ(stored_authors(*app, Stored::Masks), std::set<std::string>{"Kim"});
    app->chrome->score_filter.view = shared::markup_access::MarkupView::Mine;
    EXPECT_TRUE(app->shows_markup(stored_ids(*app, Stored::Masks).front(), "Kim"));
    app->chrome->score_filter.view = shared::markup_access::MarkupView::All;
  }
  app->rooms->students->guest.reset();
}

TEST_F(AppInstrumentTest, SpacePlaysAndStopsTheLaidRulersClickTrack) {
  pick(ToolType::MetricRuler);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.5f), on_page(*app, 0, 0.7f, 0.5f), 10);
  ASSERT_EQ(stored_count(*app, Stored::MetricRulers), 1u);
  const std::string id = stored_ids(*app, Stored::MetricRulers).front();
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(ruler_playing(*app));
  EXPECT_EQ(playing_ruler(*app), id);
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(ruler_playing(*app));
  // The metronome's start silences the click track.
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(ruler_playing(*app));
  start_metronome(*app);
  EXPECT_FALSE(ruler_playing(*app));
  toggle_metronome(*app);
  // Leaving the ruler tool stops a running click track.
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(ruler_playing(*app));
  pick(ToolType::Pen);
  EXPECT_FALSE(ruler_playing(*app));
}

// On a page shown turned, a ruler dragged out level on the page as shown is stored on the unturned
// page and lies level where it was laid; one laid on the unturned page lies along that page's
// width as the page turns. Either way the Mover takes up its start, its end and its body where
// the page shows them, and a drag moves it whole, still level and as long as it was.
TEST_F(AppInstrumentTest, OnATurnedPageTheMoverTakesUpAndMovesARulerWhereItIsShown) {
  namespace mr = shared::metric_ruler;
  using tools::SelKind;
  struct Case {
    std::uint16_t degrees;
    bool laid_unturned;  // written on the unturned page, else laid by its tool on the page shown
    float row;           // the ruler's height where it is level
  };
  const Case cases[] = {{0, false, 0.3f},  {90, false, 0.35f}, {180, false, 0.45f}, {270, false, 0.55f},
                        {90, true, 0.65f}, {180, true, 0.25f}, {270, true, 0.75f}};
  int n = 0;
  for (const Case c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << (c.laid_unturned ? "°, laid unturned" : "°, laid as shown"));
    documents_test::turn_pages(*app, c.degrees);
    h.run_frames_until_idle(*app, 6);
    const geometry::Rotation turn = geometry::Rotation::from_degrees(c.degrees);
    // The ruler's frame: the page as shown, or the unturned page.
    const geometry::Rotation own = c.laid_unturned ? turn : geometry::Rotation{};
    const auto shown = [&](float x, float y) {
      const geometry::NormPoint v = own.to_view_point(x, y);
      return on_page(*app, 0, v.x, v.y);
    };
    const auto in_own_frame = [&](const mr::MetricRulerData& stored) {
      mr::MetricRulerData r = stored;
      geometry::to_view(r, turn);
      geometry::to_canonical(r, own);
      return r;
    };
    clear_selection(*app);
    const auto before = stored_rulers(*app);
    if (c.laid_unturned) {
      mr::MetricRulerData r;
      r.id = "ruler-" + std::to_string(n++);
      r.author = app->local_participant_name();
      r.start = {0.2f, c.row};
      r.end = {0.6f, c.row};
      write_from_elsewhere(*app, r);
      h.run_frames_until_idle(*app, 6);
    } else {
      pick(ToolType::MetricRuler);
      drag_in_frames(h, *app, shown(0.2f, c.row), shown(0.6f, c.row), 10);
    }
    const auto rulers = stored_rulers(*app);
    ASSERT_EQ(rulers.size(), before.size() + 1);
    std::string id;
    for (const auto& [key, r] : rulers)
      if (!before.contains(key)) id = key;
    const mr::MetricRulerData laid = in_own_frame(rulers.at(id));
    EXPECT_NEAR(laid.start[0], 0.2f, 0.01f);
    EXPECT_NEAR(laid.start[1], c.row, 0.01f);
    EXPECT_GT(laid.end[0] - laid.start[0], 0.3f);
    EXPECT_NEAR(laid.end[1], laid.start[1], 1e-5f) << "level where it was laid";
    // Painted where it lies: its ink reaches near its far end as the page shows it.
    h.run_frames_until_idle(*app, 4);
    const auto& ink = laid.color;
    ASSERT_EQ(ink[3], 255);
    const sh::Vec2 far = shown(laid.start[0] + 0.9f * (laid.end[0] - laid.start[0]), laid.start[1]);
    EXPECT_GT(theme::testing::vertices_in(theme::rgb(ink[0], ink[1], ink[2]), {far.x - 15, far.y - 15},
                                          {far.x + 15, far.y + 15}),
              0);

    pick(ToolType::Mover);
    struct Grip {
      const char* name;
      float x;  // along the ruler
      SelKind kind;
    };
    const float mid = (laid.start[0] + laid.end[0]) / 2;
    for (const Grip g : {Grip{"start", laid.start[0], SelKind::MetricRulerStart},
                         Grip{"end", laid.end[0], SelKind::MetricRulerEnd}, Grip{"body", mid, SelKind::MetricRuler}}) {
      SCOPED_TRACE(g.name);
      clear_selection(*app);
      h.advance(std::chrono::seconds(1));
      click_in_frames(h, *app, shown(g.x, laid.start[1]));
      ASSERT_TRUE(selection(*app).has_value());
      EXPECT_EQ(selection(*app)->id(), id);
      EXPECT_EQ(selection(*app)->kind(), g.kind);
    }
    // The first step of a drag goes to the toolkit's drag threshold.
    clear_selection(*app);
    h.advance(std::chrono::seconds(1));
    drag_in_frames(h, *app, shown(mid, laid.start[1]), shown(mid + 0.1f, laid.start[1] + 0.05f), 10);
    const mr::MetricRulerData moved = in_own_frame(stored_rulers(*app).at(id));
    EXPECT_NEAR(moved.start[0], laid.start[0] + 0.1f, 0.015f);
    EXPECT_NEAR(moved.end[0] - moved.start[0], laid.end[0] - laid.start[0], 1e-4f) << "as long as it was";
    EXPECT_NEAR(moved.start[1], laid.start[1] + 0.05f, 0.015f);
    EXPECT_NEAR(moved.end[1], moved.start[1], 1e-5f) << "still level";
    // The next case's ruler is looked for alone: the Delete key removes the one the drag holds.
    ASSERT_TRUE(selection(*app).has_value());
    ASSERT_EQ(selection(*app)->id(), id);
    h.tap_key(sh::Key::Delete);
    h.run_frames_until_idle(*app, 6);
    ASSERT_EQ(stored_rulers(*app).size(), before.size());
  }
}

// A ruler laid by its tool on a page shown turned a quarter is exported as the board shows it:
// the exported page, turned as the document turns it, carries the ruler level at the height it
// was laid, from where it was laid to where it ended.
TEST_F(AppInstrumentTest, ARulerLaidOnATurnedPageIsExportedAsItIsShown) {
  ASSERT_TRUE(test_support::require_tool("mutool"));
  const fs::path dir = docs / "turned-export";
  fs::create_directories(dir);
  for (const std::uint16_t degrees : {std::uint16_t{90}, std::uint16_t{270}}) {
    SCOPED_TRACE(testing::Message() << degrees << "°");
    documents_test::turn_pages(*app, degrees);
    h.run_frames_until_idle(*app, 6);
    const auto before = stored_rulers(*app);
    pick(ToolType::MetricRuler);
    drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.6f, 0.3f), 10);
    ASSERT_EQ(stored_rulers(*app).size(), before.size() + 1);
    pick(ToolType::Mover);
    const fs::path out = dir / ("turned-" + std::to_string(degrees) + ".pdf");
    documents_test::answer_save_dialog(*app, out);
    ui::chrome::MenuRow row;
    row.action = ui::chrome::MenuAction::ExportPdf;
    app->menus->picked = row;
    h.run_frames_until_idle(*app, 4);
    ASSERT_TRUE(fs::exists(out));
    const fs::path shown = dir / "shown.ppm";
    const auto drawn = test_support::run_tool({"mutool", "draw", "-q", "-r", "72", "-R", std::to_string(degrees), "-c",
                                               "rgb", "-o", shown.string(), out.string(), "1"});
    ASSERT_TRUE(drawn.ok()) << drawn.err;
    const auto img = pdf_test::read_pnm(shown);
    ASSERT_TRUE(img);
    ASSERT_GT(img->width, img->height) << "the page as shown lies across";
    // The box of everything drawn on the blank page, away from its colour (a corner's): the
    // ruler alone.
    const std::uint8_t* paper = &img->rgb[0];
    std::uint32_t x0 = img->width, x1 = 0, y0 = img->height, y1 = 0;
    for (std::uint32_t y = 0; y < img->height; ++y)
      for (std::uint32_t x = 0; x < img->width; ++x) {
        const std::uint8_t* p = &img->rgb[(std::size_t{y} * img->width + x) * 3];
        if (std::abs(p[0] - paper[0]) + std::abs(p[1] - paper[1]) + std::abs(p[2] - paper[2]) < 48) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    ASSERT_LE(x0, x1) << "the ruler is on the exported page";
    EXPECT_NEAR(x0, 0.2 * img->width, 8) << "from where it was laid";
    EXPECT_GT(x1, 0.55 * img->width) << "to where it ended";
    EXPECT_LT(x1, 0.65 * img->width);
    EXPECT_LT(y1 - y0, x1 - x0) << "level across the page as shown";
    EXPECT_LE(y0, 0.3 * img->height + 2) << "at the height it was laid";
    EXPECT_GE(y1, 0.3 * img->height - 2);
    // The next case's ruler is looked for alone: the Mover takes it up by its start and Delete
    // removes it.
    clear_selection(*app);
    h.advance(std::chrono::seconds(1));
    click_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f));
    ASSERT_TRUE(selection(*app).has_value());
    h.tap_key(sh::Key::Delete);
    h.run_frames_until_idle(*app, 6);
    ASSERT_EQ(stored_rulers(*app).size(), before.size());
  }
}

// A ruler selected with the Mover shows its own row; that row's play control starts the ruler's
// click track and, showing the stop sign while it plays, stops it again.
TEST_F(AppInstrumentTest, TheSelectedRulersPlayControlPlaysAndStopsItsClickTrack) {
  pick(ToolType::MetricRuler);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.5f), on_page(*app, 0, 0.7f, 0.5f), 10);
  ASSERT_EQ(stored_count(*app, Stored::MetricRulers), 1u);
  const std::string id = stored_ids(*app, Stored::MetricRulers).front();
  pick(ToolType::Mover);
  click_in_frames(h, *app, on_page(*app, 0, 0.45f, 0.5f));
  ASSERT_TRUE(selection(*app).has_value());
  ASSERT_EQ(selection(*app)->id(), id);
  // Where the bar drew the control of this label in a frame of its own.
  const auto control = [&](std::string_view label) -> std::optional<sh::Vec2> {
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const ui::toolbar::TracedItem* item = ui::toolbar::traced(label);
    std::optional<sh::Vec2> at;
    if (item) at = sh::Vec2{item->rect.center().x, item->rect.center().y};
    ui::toolbar::set_trace(false);
    return at;
  };
  const auto play = control("\u25b6");
  ASSERT_TRUE(play.has_value()) << "the selected ruler's row offers to play it";
  click_in_frames(h, *app, *play);
  ASSERT_TRUE(ruler_playing(*app));
  EXPECT_EQ(playing_ruler(*app), id);
  EXPECT_EQ(selection(*app)->id(), id) << "the click on the row keeps the ruler selected";
  const auto stop = control("\u25a0");
  ASSERT_TRUE(stop.has_value()) << "while it plays the control shows the stop sign";
  click_in_frames(h, *app, *stop);
  EXPECT_FALSE(ruler_playing(*app));
}

// The passage audition's box is drawn while it is dragged out and once it is selected, and only
// while the audition tool is in hand.
TEST_F(AppInstrumentTest, ThePassageBeingAuditionedIsDrawnWhileDraggedAndOnceSelected) {
  pick(ToolType::PassageAudition);
  h.run_frame(*app);
  const std::size_t bare = marks_shapes(*app);
  const sh::Vec2 from = on_page(*app, 0, 0.3f, 0.4f), to = on_page(*app, 0, 0.7f, 0.55f);
  h.move_pointer(from);
  h.run_frame(*app);
  h.press();
  h.run_frame(*app);
  for (int i = 1; i <= 6; ++i) {
    const float k = static_cast<float>(i) / 6;
    h.move_pointer({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
    h.run_frame(*app);
  }
  EXPECT_GT(marks_shapes(*app), bare + 4) << "the dashed box being dragged out";
  h.release();
  h.run_frame(*app);
  h.run_frames_until_idle(*app, 4);
  h.run_frame(*app);
  const auto selection = audition_selection(*app);
  ASSERT_TRUE(selection.has_value());
  EXPECT_NEAR(selection->second[0], 0.3f, 0.01f);
  EXPECT_NEAR(selection->second[3], 0.55f, 0.01f);
  // The score is read in the background from the moment the box is drawn, and a frame takes the
  // reading after the canvas is drawn: if it is not in after this frame, the frame drew without it.
  if (!score_read(*app)) {
    // Without a reading: the solid neutral outline, the label's pill and its text, no play badge.
    EXPECT_EQ(marks_shapes(*app), bare + 3);
  } else {
    h.run_frame(*app);
    EXPECT_GT(marks_shapes(*app), bare + 3) << "the reading's play badge too";
  }
  pick(ToolType::Mover);
  h.run_frame(*app);
  EXPECT_EQ(marks_shapes(*app), bare) << "drawn only while the audition tool is in hand";
}

TEST_F(AppInstrumentTest, TheChordsRowsPlaySoundsTheStampAndStopsIt) {
  const std::string id = place_chord();
  ASSERT_FALSE(id.empty());
  // The chords row's calls over the tools' views of the real application.
  const client::instrument_steps::Deps tools = client::app::instrument_calls::deps(*app);
  EXPECT_FALSE(client::instrument_steps::chord_sounding(tools, id));
  ASSERT_TRUE(client::instrument_steps::play_chord_stamp(tools, id));
  ASSERT_TRUE(chord_player_running(*app));
  EXPECT_TRUE(client::instrument_steps::chord_sounding(tools, id));
  EXPECT_FALSE(chord_player_muted(*app));
  EXPECT_FALSE(client::instrument_steps::play_chord_stamp(tools, id)) << "a second Play stops it";
  EXPECT_FALSE(chord_player_running(*app));
  EXPECT_FALSE(client::instrument_steps::play_chord_stamp(tools, "chord-gone"));
}

// Play in a room: the chord goes to the room from any participant, host or guest, while the
// connection is up and the audience holds the room, and "Room" keeps this device silent, sent or
// not. Outside a room the audience left at "Room" neither sends nor silences the chord.
TEST_F(AppInstrumentTest, TheChordsRowsPlaySendsToAConnectedRoomAndRoomAloneStaysSilentHere) {
  const std::string id = place_chord();
  ASSERT_FALSE(id.empty());
  const client::instrument_steps::Deps tools = client::app::instrument_calls::deps(*app);
  client::app::room_testing::HostedRoom room(*app, "ROOM42");
  app->room->link->net = client::sync::NetHandle{};
  struct Case {
    bool hosts, connected;
    std::uint8_t audience;  // Just me 0, Room 1, Both 2
    bool sent, muted;
  };
  const Case cases[] = {
      {true, true, 0, false, false}, {true, true, 1, true, true},    {true, true, 2, true, false},
      {false, true, 1, true, true},   {false, true, 2, true, false},  {false, true, 0, false, false},
      {true, false, 1, false, true},  {false, false, 2, false, false}, {false, false, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.hosts ? "host" : "guest") << (c.connected ? ", up" : ", down")
                                      << ", audience " << int(c.audience));
    app->mode = mode::Room{"ROOM42", std::nullopt, c.hosts};
    app->room->link->net->connected->store(c.connected);
    set_chord_audience(*app, c.audience);
    if (client::instrument_steps::chord_sounding(tools, id)) client::instrument_steps::play_chord_stamp(tools, id);
    while (room.rx.try_recv()) {
    }
    ASSERT_TRUE(client::instrument_steps::play_chord_stamp(tools, id));
    int sent = 0;
    while (auto m = room.rx.try_recv())
      if (const auto* a = std::get_if<shared::room_messages::ChordAudition>(&*m)) {
        ++sent;
        EXPECT_EQ(a->room_code, "ROOM42");
        const auto heard = shared::chord_symbol::room::RoomChordAudition::from_json(a->chord_json);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->chord_id, id);
      }
    EXPECT_EQ(sent, c.sent ? 1 : 0);
    EXPECT_EQ(chord_player_muted(*app), c.muted);
  }
  app->mode = mode::LocalDocument{};
  set_chord_audience(*app, 1);
  if (client::instrument_steps::chord_sounding(tools, id)) client::instrument_steps::play_chord_stamp(tools, id);
  while (room.rx.try_recv()) {
  }
  ASSERT_TRUE(client::instrument_steps::play_chord_stamp(tools, id));
  EXPECT_FALSE(room.rx.try_recv()) << "nothing goes to a room the user is not in";
  EXPECT_FALSE(chord_player_muted(*app)) << "outside a room the chord sounds here";
}

// A chord played to the room by any participant sounds on a guest's device; the host's device,
// and the sender's own, play none.
TEST_F(AppInstrumentTest, ARoomChordFromAnyParticipantSoundsOnAGuestsDevice) {
  auto [tx, rx] = base::channel<client::sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  app->history->config.username = "ana";
  const std::string me = app->local_participant_name();
  ASSERT_EQ(me, "ana");
  // The room's host is known here: "teacher".
  history::HistoryItem listed;
  listed.id = "ROOM42";
  listed.item_type = history::ItemType::RemoteRoom;
  listed.owner_name = "teacher";
  app->history->config.items.push_back(listed);
  struct Case {
    const char* sender;
    bool hosts;
    bool plays;
  };
  const Case cases[] = {{"pupil", false, true}, {"teacher", false, true}, {"pupil", true, false}, {nullptr, false, false}};
  for (const Case& c : cases) {
    const std::string sender = c.sender ? c.sender : me;
    SCOPED_TRACE(sender + (c.hosts ? " to the host" : " to a guest"));
    app->mode = mode::Room{"ROOM42", std::nullopt, c.hosts};
    h.run_frame(*app);
    stop_chord(*app);
    shared::chord_symbol::room::RoomChordAudition a;
    a.sender = sender;
    a.midis = {60, 64, 67};
    a.label = "C";
    ASSERT_TRUE(tx.send(shared::room_messages::MessagePayload{
        shared::room_messages::ChordAudition{"ROOM42", sender, a.to_json()}}));
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
    EXPECT_EQ(chord_player_running(*app), c.plays);
  }
}

// A chord goes to the room under the settings' user name, whatever name this client goes by there
// (an account's roster name, a lesson guest's student name), and a chord that comes back under
// that name is this user's own and does not sound on their device; one under the room name, where
// the two differ, is another participant's and sounds.
TEST_F(AppInstrumentTest, AChordGoesToTheRoomUnderTheSettingsUserNameAndIsKnownAsOwnByIt) {
  const std::string id = place_chord();
  ASSERT_FALSE(id.empty());
  const client::instrument_steps::Deps tools = client::app::instrument_calls::deps(*app);
  client::app::room_testing::HostedRoom room(*app, "ROOM42");
  app->room->link->net = client::sync::NetHandle{};
  app->room->link->net->connected->store(true);
  auto [tx, rx] = base::channel<client::sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  const std::string user = rooms_start_support::kRoomUser;
  for (const rooms_start_support::RoomIdentity& c : rooms_start_support::kRoomIdentities) {
    SCOPED_TRACE(c.who);
    rooms_start_support::take_identity(*app, c, "ROOM42", [&] { h.run_frames_until_idle(*app, 4); });
    ASSERT_EQ(app->local_participant_name(), c.room_name);

    app->mode = mode::Room{"ROOM42", std::nullopt, true};
    set_chord_audience(*app, 2);
    if (client::instrument_steps::chord_sounding(tools, id)) client::instrument_steps::play_chord_stamp(tools, id);
    while (room.rx.try_recv()) {
    }
    ASSERT_TRUE(client::instrument_steps::play_chord_stamp(tools, id));
    std::vector<shared::room_messages::ChordAudition> sent;
    while (auto m = room.rx.try_recv())
      if (const auto* a = std::get_if<shared::room_messages::ChordAudition>(&*m)) sent.push_back(*a);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sender, user);
    const auto body = shared::chord_symbol::room::RoomChordAudition::from_json(sent[0].chord_json);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->sender, user);

    // Heard as a guest of the room.
    app->mode = mode::Room{"ROOM42", std::nullopt, false};
    for (const std::string& sender : {user, std::string(c.room_name)}) {
      SCOPED_TRACE("from " + sender);
      h.run_frame(*app);
      stop_chord(*app);
      shared::chord_symbol::room::RoomChordAudition a = *body;
      a.sender = sender;
      ASSERT_TRUE(tx.send(shared::room_messages::MessagePayload{
          shared::room_messages::ChordAudition{"ROOM42", sender, a.to_json()}}));
      for (int i = 0; i < 3; ++i) h.run_frame(*app);
      EXPECT_EQ(chord_player_running(*app), sender != user);
    }
  }
  app->rooms->students->guest.reset();
}

// While the rehearsal timeline is open a click with the Chords tool places nothing.
TEST_F(AppInstrumentTest, TheChordsToolPlacesNothingWhileTheTimelineIsOpen) {
  pick(ToolType::Chords);
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "timeline open" : "timeline closed");
    if (app->ticks->timeline.open != open) app->toggle_rehearsal_timeline();
    h.run_frames_until_idle(*app, 4);
    h.click(on_page(*app, 0, 0.5f, 0.5f));
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(stored_ids(*app, Stored::ChordStamps).size(), open ? 0u : 1u);
  }
}

TEST_F(AppInstrumentTest, AChordOverTheHostsSharedAuditionPausesItAndTellsTheRoom) {
  pick(ToolType::Chords);
  h.click(on_page(*app, 0, 0.5f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  const auto chords = stored_ids(*app, Stored::ChordStamps);
  ASSERT_EQ(chords.size(), 1u);
  const client::instrument_steps::Deps tools = client::app::instrument_calls::deps(*app);
  client::app::room_testing::HostedRoom room(*app, "ROOM42");
  // The host's passage audition, playing and shared with the room.
  auto& a = client::instrument_steps::instrument_audition::audition_state(tools);
  a.passage = shared::audition::AuditionPassage{};
  shared::score_audio::ScoreNote long_note;
  long_note.dur_num = 16;  // longer than the test
  a.passage->notes = {long_note};
  a.audience = shared::audition_room::AuditionAudience::Room;
  auto player = client::audio::ScorePlayer::start_at(1, a.passage->notes, 60, 0, 0.0f, 0.0f);
  ASSERT_TRUE(player);
  a.player = std::move(*player);
  while (room.rx.try_recv()) {
  }
  ASSERT_TRUE(client::instrument_steps::play_chord_stamp(tools, chords.front()));
  EXPECT_TRUE(a.player->is_paused());
  EXPECT_EQ(room.auditions_stopped(), 1) << "the room is told the audition stopped";
  // A second chord finds the audition paused already: nothing more is sent about it.
  client::instrument_steps::play_chord_stamp(tools, chords.front());
  client::instrument_steps::play_chord_stamp(tools, chords.front());
  while (auto m = room.rx.try_recv()) EXPECT_FALSE(std::holds_alternative<shared::room_messages::AuditionState>(*m));
}

// Opening a chord symbol in the editor, by a click of the Chords tool on it or by the Mover's
// double click, arms its chord, style, colour and size: the row shows them and the next symbol
// placed takes them.
TEST_F(AppInstrumentTest, AChordSymbolOpenedInTheEditorArmsItsLookForTheNext) {
  namespace cs = shared::chord_symbol;
  struct Route {
    const char* name;
    bool mover;
    float v;
  } routes[] = {{"a Chords click on it", false, 0.3f}, {"the Mover's double click on it", true, 0.6f}};
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    tools::ToolStyles& s = *app->tool_styles;
    pick(ToolType::Chords);
    s.chord = cs::Chord{};
    s.chord_style = cs::NotationStyle::Symbolic;
    s.chord_color = {200, 30, 30, 255};
    s.chord_size = 30.0f;
    h.click(on_page(*app, 0, 0.3f, r.v));
    h.run_frames_until_idle(*app, 6);
    std::map<std::string, cs::ChordStampData> placed = sidecar::from_doc(*app->annotations->doc).chord_stamps;
    const auto first = std::find_if(placed.begin(), placed.end(), [&](const auto& e) { return e.second.size == 30.0f; });
    ASSERT_NE(first, placed.end());
    const cs::ChordStampData opened = first->second;
    // Another look armed meanwhile, nothing selected.
    clear_selection(*app);
    s.chord_style = cs::NotationStyle::Standard;
    s.chord_color = {20, 20, 200, 255};
    s.chord_size = 14.0f;
    const sh::Vec2 on = on_page(*app, 0, opened.pos[0], opened.pos[1]);
    if (r.mover) {
      pick(ToolType::Mover);
      for (int i = 0; i < 30; ++i) h.run_frame(*app);
      h.click(on);
      h.run_frame(*app);
      h.click(on);
      h.run_frames_until_idle(*app, 6);
    } else {
      h.click(on);
      h.run_frames_until_idle(*app, 6);
    }
    EXPECT_EQ(sidecar::from_doc(*app->annotations->doc).chord_stamps.size(), placed.size()) << "nothing placed";
    EXPECT_TRUE(app->board->tools->instruments->chords.editor_open);
    EXPECT_EQ(app->board->tools->instruments->chords.edited, opened.id);
    EXPECT_EQ(s.chord_style, opened.style);
    EXPECT_EQ(s.chord_color, opened.color);
    EXPECT_EQ(s.chord_size, opened.size);
    // The builder closed, the next symbol, on clear paper, takes the opened one's look.
    app->board->tools->instruments->chords.editor_open = false;
    app->board->tools->instruments->chords.edited.reset();
    pick(ToolType::Chords);
    clear_selection(*app);
    h.run_frames_until_idle(*app, 4);
    h.click(on_page(*app, 0, 0.7f, r.v + 0.15f));
    h.run_frames_until_idle(*app, 6);
    const auto after = sidecar::from_doc(*app->annotations->doc).chord_stamps;
    ASSERT_EQ(after.size(), placed.size() + 1);
    for (const auto& [id, stamp] : after) {
      if (placed.count(id)) continue;
      EXPECT_EQ(stamp.style, opened.style);
      EXPECT_EQ(stamp.color, opened.color);
      EXPECT_EQ(stamp.size, opened.size);
    }
    clear_selection(*app);
  }
}

struct MoveCase {
  const char* name;
  ToolType placer;
  Stored stored;
  float grab_du;  // where on the mark it is grabbed, right of its anchor (page fraction)
};

TEST_F(AppInstrumentTest, TheMoverClicksAChordSymbolOrAStaffBarAndDragsIt) {
  const MoveCase cases[] = {
      {"chord symbol", ToolType::Chords, Stored::ChordStamps, 0.0f},
      {"staff bar", ToolType::Staff, Stored::StaffBars, 0.02f},
  };
  float v = 0.4f;
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_selection(*app);
    pick(c.placer);
    h.click(on_page(*app, 0, 0.3f, v));
    h.run_frames_until_idle(*app, 6);
    v += 0.25f;
    ASSERT_EQ(stored_count(*app, c.stored), 1u);
    const auto before = stored_first_pos(*app, c.stored);
    ASSERT_TRUE(before);
    clear_selection(*app);
    pick(ToolType::Mover);
    const sh::Vec2 grab = on_page(*app, 0, (*before)[0] + c.grab_du, (*before)[1]);
    h.click(grab);
    h.run_frames_until_idle(*app, 6);
    drag_in_frames(h, *app, grab, {grab.x + 60, grab.y + 30}, 10);
    const auto after = stored_first_pos(*app, c.stored);
    ASSERT_TRUE(after);
    const sh::Vec2 moved = on_page(*app, 0, (*after)[0] + c.grab_du, (*after)[1]);
    EXPECT_NEAR(moved.x - grab.x, 60.0f, 6.0f) << "the mark follows the pointer";
    EXPECT_NEAR(moved.y - grab.y, 30.0f, 6.0f);
  }
}

// A stamp is taken by the Mover inside its glyph's ink only: the narrow "i" of a right-hand
// fingering (its ink about a point either side of its centre at size 20) stays put when the drag
// starts 5 points to its right, where a box half the stamp's size wide would still have held it,
// and follows a drag that starts on it.
TEST_F(AppInstrumentTest, TheMoverTakesANarrowStampOnlyOnItsInk) {
  pick(ToolType::ZorvStamp);
  const sh::Vec2 at = on_page(*app, 0, 0.3f, 0.5f);
  drag_in_frames(h, *app, at, {at.x + 30, at.y}, 6);
  const auto stamps = stored_zorv_stamps(*app);
  ASSERT_EQ(stamps.size(), 1u);
  ASSERT_EQ(stamps.begin()->second.finger, model::ZorvFinger::I);
  ASSERT_FLOAT_EQ(stamps.begin()->second.size, 20.0f);
  const auto pos = *stored_first_pos(*app, Stored::ZorvStamps);
  clear_selection(*app);
  pick(ToolType::Mover);
  const float five_points = 5.0f / 300.0f;  // of the 300-point page's width
  const sh::Vec2 beside = on_page(*app, 0, pos[0] + five_points, pos[1]);
  h.click(beside);
  h.run_frames_until_idle(*app, 6);
  drag_in_frames(h, *app, beside, {beside.x + 60, beside.y + 30}, 10);
  EXPECT_EQ(*stored_first_pos(*app, Stored::ZorvStamps), pos) << "a press beside the ink takes nothing";
  clear_selection(*app);
  const sh::Vec2 on = on_page(*app, 0, pos[0], pos[1]);
  h.click(on);
  h.run_frames_until_idle(*app, 6);
  drag_in_frames(h, *app, on, {on.x + 60, on.y + 30}, 10);
  const auto moved = *stored_first_pos(*app, Stored::ZorvStamps);
  const sh::Vec2 now = on_page(*app, 0, moved[0], moved[1]);
  EXPECT_NEAR(now.x - on.x, 60.0f, 6.0f) << "a press on the ink takes the stamp";
  EXPECT_NEAR(now.y - on.y, 30.0f, 6.0f);
}

TEST_F(AppInstrumentTest, AShiftLineDrawnStraightAfterAStaffBarIsStored) {
  for (const Gesture first : {Gesture::Click, Gesture::Drag}) {
    SCOPED_TRACE(first == Gesture::Click ? "after a staff bar placed by a click" : "after one drawn by a drag");
    pick(ToolType::Staff);
    const std::size_t bars = stored_count(*app, Stored::StaffBars);
    const sh::Vec2 at = on_page(*app, 0, 0.2f, 0.4f + 0.25f * static_cast<float>(bars));
    if (first == Gesture::Click) {
      h.click(at);
      h.run_frames_until_idle(*app, 6);
    } else {
      drag_in_frames(h, *app, at, {at.x + 120, at.y}, 8);
    }
    ASSERT_EQ(stored_count(*app, Stored::StaffBars), bars + 1);
    clear_selection(*app);
    pick(ToolType::ShiftGuide);
    const std::size_t guides = stored_count(*app, Stored::ViolinGuides);
    // Each round draws on fresh paper: a drag that starts on a line laid before takes it up.
    const float y = first == Gesture::Click ? 0.8f : 0.9f;
    drag_in_frames(h, *app, on_page(*app, 0, 0.15f, y), on_page(*app, 0, 0.6f, y - 0.05f), 10);
    EXPECT_EQ(stored_count(*app, Stored::ViolinGuides), guides + 1) << "the first drag stores its line";
    drag_in_frames(h, *app, on_page(*app, 0, 0.15f, y + 0.05f), on_page(*app, 0, 0.6f, y + 0.02f), 10);
    EXPECT_EQ(stored_count(*app, Stored::ViolinGuides), guides + 2) << "and so does the next";
  }
}

// While a string guide is drawn the page shows the guide the release will place, in the tool's
// look: the shapes the drag adds are those the stored guide paints once the button is let go.
TEST_F(AppInstrumentTest, AStringGuideBeingDrawnShowsUntilItIsPlaced) {
  for (const ToolType tool : {ToolType::ShiftGuide, ToolType::BowDivisionRuler}) {
    SCOPED_TRACE(tools::tool_name(tool));
    clear_selection(*app);
    pick(tool);
    const float v = tool == ToolType::ShiftGuide ? 0.45f : 0.65f;
    const sh::Vec2 from = on_page(*app, 0, 0.2f, v), to = on_page(*app, 0, 0.6f, v + 0.04f);
    h.move_pointer(from);
    h.run_frames_until_idle(*app, 4);
    const std::size_t idle = marks_shapes(*app);
    const std::size_t guides = stored_count(*app, Stored::ViolinGuides);
    press_and_drag(from, to);
    const std::size_t drawing = marks_shapes(*app);
    EXPECT_EQ(stored_count(*app, Stored::ViolinGuides), guides) << "nothing is stored while the drag goes on";
    EXPECT_GE(drawing, idle + 3) << "the guide being drawn is painted under the pointer";
    h.release();
    h.run_frames_until_idle(*app, 8);
    ASSERT_EQ(stored_count(*app, Stored::ViolinGuides), guides + 1);
    clear_selection(*app);
    h.move_pointer(on_page(*app, 0, 0.9f, 0.95f));
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(marks_shapes(*app), drawing) << "the stored guide paints what its preview painted";
  }
}

// Each mark dragged out with the button down shows under the pointer in its tool's look, on the
// page of the press, and is gone once the button is let go: then the stored mark paints in its
// place (the barre after its dial, the voice mark smoothed into the highlighter's ink).
TEST_F(AppInstrumentTest, EachMarkBeingDraggedOutShowsUntilItIsLetGo) {
  struct Case {
    const char* name;
    ToolType tool;
    std::optional<Stored> stored;  // none: the voice mark, counted by its ink
    bool same_as_stored;           // the stored mark paints exactly what the preview painted
  };
  const std::vector<Case> cases = {
      {"barre", ToolType::Barre, Stored::Barres, false},
      {"slur", ToolType::Ligado, Stored::Ligados, true},
      {"metric ruler", ToolType::MetricRuler, Stored::MetricRulers, false},
      {"pedal line", ToolType::PianoPedalLine, Stored::PianoGuides, true},
      {"hairpin", ToolType::HairpinGuide, Stored::HairpinGuides, true},
      {"masking tape", ToolType::MaskingTape, Stored::Masks, true},
      {"voice mark", ToolType::VoiceHighlighter, std::nullopt, false},
      {"staff bar", ToolType::Staff, Stored::StaffBars, false},
  };
  float v = 0.3f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_selection(*app);
    pick(c.tool);
    const sh::Vec2 from = on_page(*app, 0, 0.25f, v), to = on_page(*app, 0, 0.55f, v + 0.03f);
    v += 0.08f;
    h.move_pointer(from);
    h.run_frames_until_idle(*app, 4);
    const std::size_t idle = marks_shapes(*app), idle_ink = highlighter_shapes(*app);
    const std::size_t stored = c.stored ? stored_count(*app, *c.stored) : 0;
    press_and_drag(from, to);
    const std::size_t drawing = marks_shapes(*app), drawing_ink = highlighter_shapes(*app);
    if (c.stored) {
      EXPECT_EQ(stored_count(*app, *c.stored), stored) << "nothing is stored while the drag goes on";
      EXPECT_GT(drawing, idle) << "the mark being dragged out is painted under the pointer";
    } else {
      EXPECT_GT(drawing_ink, idle_ink) << "the voice being traced is in the highlighter's ink";
    }
    h.release();
    h.run_frames_until_idle(*app, 8);
    if (c.tool == ToolType::Barre) {
      EXPECT_EQ(marks_shapes(*app), idle) << "with the button up the dial waits and no preview is left";
      ASSERT_TRUE(barre_dial(*app));
      click_in_frames(h, *app, {from.x + 80 * std::sin(0.41887903f * 3), from.y - 80 * std::cos(0.41887903f * 3)});
    }
    if (c.stored) {
      ASSERT_EQ(stored_count(*app, *c.stored), stored + 1);
    }
    clear_selection(*app);
    h.move_pointer(on_page(*app, 0, 0.9f, 0.95f));
    h.run_frames_until_idle(*app, 6);
    if (c.same_as_stored) {
      EXPECT_EQ(marks_shapes(*app), drawing) << "the stored mark paints what its preview painted";
    } else if (c.stored) {
      EXPECT_GT(marks_shapes(*app), idle) << "the stored mark is painted";
    } else {
      EXPECT_GT(highlighter_shapes(*app), idle_ink) << "the stored voice mark is painted";
    }
  }
}

// A slur takes the tool's armed letter size and articulation, both while it is dragged out and
// once stored: the preview and the stored slur paint the same letter.
TEST_F(AppInstrumentTest, ADraggedSlurCarriesTheToolsArticulationAndLetterSize) {
  app->tool_styles->ligado_articulation = "H";
  app->tool_styles->ligado_text_size = 18;
  clear_selection(*app);
  pick(ToolType::Ligado);
  const sh::Vec2 from = on_page(*app, 0, 0.25f, 0.5f), to = on_page(*app, 0, 0.55f, 0.53f);
  h.move_pointer(from);
  h.run_frames_until_idle(*app, 4);
  const std::size_t idle = marks_shapes(*app);
  press_and_drag(from, to);
  const std::size_t drawing = marks_shapes(*app);
  EXPECT_GE(drawing, idle + 2) << "the curve and its letter";
  h.release();
  h.run_frames_until_idle(*app, 8);
  const auto slurs = stored_ligados(*app);
  ASSERT_EQ(slurs.size(), 1u);
  EXPECT_EQ(slurs.begin()->second.articulation, "H");
  EXPECT_FLOAT_EQ(slurs.begin()->second.text_size, 18.0f);
  clear_selection(*app);
  h.move_pointer(on_page(*app, 0, 0.9f, 0.95f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(marks_shapes(*app), drawing) << "the stored slur paints what its preview painted";
}

// A slur placed by the application stores the slur tool's letter size as the tool holds it, the
// ends of the row's range and a size read from the settings alike.
TEST_F(AppInstrumentTest, APlacedSlurStoresTheToolsLetterSizeAsItIs) {
  for (const float size : {8.0f, 40.0f, 13.5f, 0.0f}) {
    app->tool_styles->ligado_text_size = size;
    const std::string id = app->place_ligado_returning_id(0, std::nullopt, {0.3f, 0.4f}, 612, 792);
    const auto slurs = stored_ligados(*app);
    ASSERT_TRUE(slurs.count(id)) << size;
    EXPECT_FLOAT_EQ(slurs.at(id).text_size, size);
  }
}

// Below full size a drag shorter than the toolkit's drag threshold still spans more than 6 page
// points: the guide ends where it was let go, a shift line is placed and a bow ruler gets the
// dragged length rather than the default of a click.
TEST_F(AppInstrumentTest, AShortDragBelowFullSizeEndsTheStringGuideAtThePointer) {
  app->document->zoom_factor = 0.5f;
  h.run_frames_until_idle(*app, 8);
  const float scale = frame_testing::drawn_page_rect(*app, 0).width() / 300.0f;  // screen points per page point
  const float drag = 5;  // under the toolkit's 6-point threshold
  ASSERT_LT(drag, ImGui::GetIO().MouseDragThreshold);
  ASSERT_GE(drag / scale, 7.0f) << "the drag spans more than 6 page points at this zoom";
  for (const ToolType tool : {ToolType::ShiftGuide, ToolType::BowDivisionRuler}) {
    SCOPED_TRACE(tools::tool_name(tool));
    clear_selection(*app);
    pick(tool);
    const float v = tool == ToolType::ShiftGuide ? 0.3f : 0.5f;
    const auto before = stored_violin_guides(*app);
    drag_in_frames(h, *app, on_page(*app, 0, 0.3f, v), on_page(*app, 0, 0.3f + drag / scale / 300.0f, v), 2);
    h.run_frames_until_idle(*app, 4);
    const auto after = stored_violin_guides(*app);
    ASSERT_EQ(after.size(), before.size() + 1) << "the guide is placed";
    for (const auto& [id, g] : after) {
      if (before.count(id)) continue;
      const float length = std::hypot((g.end[0] - g.start[0]) * 300.0f, (g.end[1] - g.start[1]) * 400.0f);
      EXPECT_NEAR(length, drag / scale, 1.0f) << "the guide ends at the pointer, not at a click's default";
    }
  }
}

// A hairpin is laid only once it spans 6 page points, whatever the zoom: at 200% a drag past the
// toolkit's threshold but under 6 page points lays nothing (its preview drew nothing either), a
// longer one lays a guide named as a hairpin guide, ending where it was let go.
TEST_F(AppInstrumentTest, AHairpinIsLaidOnlyOnceItSpansSixPagePoints) {
  app->document->zoom_factor = 2.0f;
  h.run_frames_until_idle(*app, 8);
  const float scale = frame_testing::drawn_page_rect(*app, 0).width() / 300.0f;  // screen points per page point
  ASSERT_GT(scale, 1.5f);
  struct Case {
    float points;  // the drag's length in page points
    bool laid;
  };
  const Case cases[] = {{5.0f, false}, {8.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    ASSERT_GT(c.points * scale, ImGui::GetIO().MouseDragThreshold) << "a drag, not a click";
    clear_selection(*app);
    pick(ToolType::HairpinGuide);
    const auto before = stored_hairpin_guides(*app);
    drag_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.3f), on_page(*app, 0, 0.3f + c.points / 300.0f, 0.3f), 4);
    h.run_frames_until_idle(*app, 4);
    const auto after = stored_hairpin_guides(*app);
    ASSERT_EQ(after.size(), before.size() + (c.laid ? 1 : 0));
    for (const auto& [id, g] : after) {
      if (before.count(id)) continue;
      EXPECT_EQ(id.rfind("hairpin-guide-", 0), 0u) << id;
      EXPECT_NEAR((g.end[0] - g.start[0]) * 300.0f, c.points, 0.5f);
    }
  }
}

// Escape while a hairpin is being dragged out cancels it: the release lays nothing, where the
// same drag without the key lays one. An Escape that keeps the tool in hand (the first after the
// share window, which only lowers its guard) cancels the drag all the same.
TEST_F(AppInstrumentTest, EscapeDuringAHairpinDragCancelsIt) {
  struct Case {
    const char* name;
    bool escape;
    bool guarded;
    std::size_t laid;
  };
  const Case cases[] = {{"escape", true, false, 0},
                        {"escape lowering the share window's guard", true, true, 0},
                        {"no escape", false, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_selection(*app);
    pick(ToolType::HairpinGuide);
    if (c.guarded) {
      app::room_share::trigger_share_room(*app);
      h.run_frame(*app);
      app::room_share::close_window(*app);
      h.run_frame(*app);
    }
    const auto before = stored_hairpin_guides(*app).size();
    const sh::Vec2 from = on_page(*app, 0, 0.3f, 0.4f), to = on_page(*app, 0, 0.6f, 0.42f);
    h.move_pointer(from);
    h.run_frames_until_idle(*app, 4);
    press_and_drag(from, to);
    if (c.escape) {
      h.tap_key(sh::Key::Escape);
      h.run_frame(*app);
    }
    if (c.guarded) {
      EXPECT_EQ(app->chrome->current_tool, ToolType::HairpinGuide) << "the tool stays in hand";
    }
    h.release();
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(stored_hairpin_guides(*app).size(), before + c.laid);
  }
}

// A bowing or pedal mark the document holds from the file (or from a peer), which the tools never
// wrote in this session: a click with its tool flips it in the running program.
TEST_F(AppInstrumentTest, AClickFlipsABowingOrPedalMarkReadFromTheFile) {
  namespace vs = shared::violin_stamp;
  namespace ps = shared::piano_stamp;
  const std::string me = app->local_participant_name();
  vs::ViolinStampData bow;
  bow.id = "violin-from-the-file";
  bow.pos = {0.4f, 0.5f};
  write_my_violin_stamp(bow.id, bow.pos, vs::ViolinSymbol::DownBow);
  ps::PianoStampData pedal;
  pedal.id = "piano-from-the-file";
  pedal.author = me;
  pedal.pos = {0.6f, 0.6f};
  pedal.symbol = ps::PianoSymbol::UnaCorda;
  pedal.size = 20;
  write_piano_stamp(*app, pedal);
  h.run_frames_until_idle(*app, 4);

  const auto click_with = [this](ToolType tool, std::array<float, 2> at) {
    clear_selection(*app);
    pick(tool);
    h.click(on_page(*app, 0, at[0], at[1]));
    h.run_frames_until_idle(*app, 6);
  };
  click_with(ToolType::BowStamp, bow.pos);
  const auto bows = stored_violin_stamps(*app);
  ASSERT_EQ(bows.size(), 1u) << "the click flips the stamp and places no second one";
  EXPECT_EQ(bows.at(bow.id).symbol, vs::ViolinSymbol::UpBow);

  click_with(ToolType::PianoPedalStamp, pedal.pos);
  const auto pedals = stored_piano_stamps(*app);
  ASSERT_EQ(pedals.size(), 1u) << "the click flips the mark and places no second one";
  EXPECT_EQ(pedals.at(pedal.id).symbol, ps::PianoSymbol::TreCorde);
}

// The Mover picks a bowing stamp under the pointer by the stamps' hit test and drags it with the
// stamps' own move step: the stored stamp follows the drag, on its page.
TEST_F(AppInstrumentTest, TheMoverDragsAViolinStampItFindsUnderThePointer) {
  namespace vs = shared::violin_stamp;
  const std::string id = "violin-to-move";
  write_my_violin_stamp(id, {0.4f, 0.5f}, vs::ViolinSymbol::UpBow);
  h.run_frames_until_idle(*app, 4);
  clear_selection(*app);
  pick(ToolType::Mover);
  const sh::Vec2 from = on_page(*app, 0, 0.4f, 0.5f), to = on_page(*app, 0, 0.6f, 0.6f);
  h.move_pointer(from);
  h.run_frames_until_idle(*app, 4);
  press_and_drag(from, to);
  h.release();
  h.run_frames_until_idle(*app, 8);
  const auto after = stored_violin_stamps(*app);
  ASSERT_EQ(after.size(), 1u);
  const vs::ViolinStampData& moved = after.at(id);
  EXPECT_EQ(moved.page_index, 0u);
  EXPECT_NEAR(moved.pos[0], 0.6f, 0.02f);
  EXPECT_NEAR(moved.pos[1], 0.6f, 0.02f);
  EXPECT_EQ(moved.symbol, vs::ViolinSymbol::UpBow);
}

// A double click of the bowing stamp as a hand gives it: each press and its release fall in frames
// of their own, the second press held for two frames. The first click places or flips, the
// second press and its release finish the double click once.
TEST_F(AppInstrumentTest, ADoubleClickOfTheBowStampActsOnceWhenItsReleasesComeFramesLater) {
  namespace vs = shared::violin_stamp;
  struct Case {
    const char* name;
    std::optional<vs::ViolinSymbol> existing;  // the stamp under the pointer, if any
    std::array<float, 2> at;
    vs::ViolinSymbol left;
  };
  const Case cases[] = {
      {"a down-bow is flipped once", vs::ViolinSymbol::DownBow, {0.25f, 0.3f}, vs::ViolinSymbol::UpBow},
      {"an up-bow is flipped once", vs::ViolinSymbol::UpBow, {0.6f, 0.3f}, vs::ViolinSymbol::DownBow},
      {"a retake stays", vs::ViolinSymbol::Retake, {0.25f, 0.7f}, vs::ViolinSymbol::Retake},
      {"bare paper gets one up-bow", std::nullopt, {0.6f, 0.7f}, vs::ViolinSymbol::UpBow},
  };
  pick(ToolType::BowStamp);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string id;
    if (c.existing) {
      id = "violin-case-" + std::to_string(++n);
      write_my_violin_stamp(id, c.at, *c.existing);
    }
    const auto before = stored_violin_stamps(*app);
    clear_selection(*app);
    // Apart from the case before, so these two clicks are not the end of a triple click.
    for (int i = 0; i < 30; ++i) h.run_frame(*app);
    h.move_pointer(on_page(*app, 0, c.at[0], c.at[1]));
    h.run_frame(*app);
    h.press();
    h.run_frame(*app);
    h.release();
    h.run_frame(*app);
    h.press();
    h.run_frame(*app);
    h.run_frame(*app);
    h.release();
    h.run_frame(*app);
    h.run_frames_until_idle(*app, 6);

    const auto after = stored_violin_stamps(*app);
    if (c.existing) {
      EXPECT_EQ(after.size(), before.size()) << "no stamp is added";
      EXPECT_EQ(after.at(id).symbol, c.left);
    } else {
      ASSERT_EQ(after.size(), before.size() + 1) << "one stamp, not two";
      for (const auto& [key, stamp] : after) {
        if (!before.count(key)) {
          EXPECT_EQ(stamp.symbol, c.left);
        }
      }
    }
  }
}

// A pedal line the document holds from the file (or from a peer), which the tools never wrote in
// this session: a click on it with the pedal line tool adds a half-pedal notch there, and a click
// on the notch takes it off again; no second line is laid.
// A pedal line across the first page's middle, from 0.1 to 0.5 of its width, written into the
// document as one read from the file (the tools never wrote it in this session).
shared::piano_guide::PianoGuideData pedal_line_from_the_file(PdfViewerApp& app, const std::string& id) {
  namespace pg = shared::piano_guide;
  pg::PianoGuideData line;
  line.id = id;
  line.author = app.local_participant_name();
  line.kind = pg::PianoGuideKind::PedalLine;
  line.start = {0.1f, 0.5f};
  line.end = {0.5f, 0.5f};
  write_piano_guide(app, line);
  return line;
}

TEST_F(AppInstrumentTest, AClickNotchesAPedalLineReadFromTheFile) {
  const auto line = pedal_line_from_the_file(*app, "pedal-from-the-file");
  h.run_frames_until_idle(*app, 4);

  clear_selection(*app);
  pick(ToolType::PianoPedalLine);
  h.click(on_page(*app, 0, 0.3f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  auto guides = stored_piano_guides(*app);
  ASSERT_EQ(guides.size(), 1u) << "the click notches the line and lays no second one";
  ASSERT_EQ(guides.at(line.id).notches.size(), 1u);
  EXPECT_NEAR(guides.at(line.id).notches[0], 0.5f, 0.02f) << "halfway along";

  clear_selection(*app);
  h.click(on_page(*app, 0, 0.3f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  guides = stored_piano_guides(*app);
  ASSERT_EQ(guides.size(), 1u);
  EXPECT_TRUE(guides.at(line.id).notches.empty()) << "a click on the notch takes it off";
}

// A secondary click on a mark whose shape its instrument's tool lays out (a pedal line here)
// opens the markup menu over that mark, as over a stroke: the menu's search looks for every kind.
TEST_F(AppInstrumentTest, ASecondaryClickOnAPedalLineOpensTheMarkupMenuOverIt) {
  const auto line = pedal_line_from_the_file(*app, "pedal-for-the-menu");
  h.run_frames_until_idle(*app, 4);
  clear_selection(*app);

  h.click(on_page(*app, 0, 0.3f, 0.5f), sh::MouseButton::Secondary);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(app->markup_menu->request) << "the pedal line under the click opens the menu";
  EXPECT_EQ(app->markup_menu->request->item.id(), line.id);
}

// The chords tool's operations are the application's own: a symbol placed at the click (no
// reading of the score: no staff to lift it onto), read back, and armed again with the chord it
// has (the document untouched, the settings still saved) or another one (the symbol rewritten
// with it, nothing else changed); a value that is no stored record reads as nothing; a room
// peer's audition, given by its sender and JSON text, plays unless it is one's own or unreadable.
TEST_F(AppInstrumentTest, TheChordsToolsOperationsAreTheApplicationsOwn) {
  namespace cs = shared::chord_symbol;
  app->audio_output_mode = 1;
  app->tool_styles->chord = app->tool_styles->chord.cleaned();
  pick(ToolType::Chords);
  h.run_frames_until_idle(*app, 3);
  const auto id = app->chords_click(0, 0.4f, 0.6f, 500, 1000, 2);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->rfind("chord-", 0), 0u) << *id;
  const auto placed = app->stored_chord(*id);
  ASSERT_TRUE(placed);
  EXPECT_NEAR(placed->pos[0], 0.4f, 1e-5f);
  EXPECT_NEAR(placed->pos[1], 0.6f, 1e-5f);
  EXPECT_EQ(placed->author, app->local_user());
  EXPECT_EQ(placed->size, app->tool_styles->chord_size);
  ASSERT_TRUE(app->board->tools->selection);
  EXPECT_EQ(app->board->tools->selection->kind(), tools::SelKind::ChordStamp);
  EXPECT_EQ(app->board->tools->instruments->chords.last_placed, id);
  EXPECT_FALSE(app->stored_chord("chord-none"));

  const auto state = [&] { return app->annotations->doc->encode_state_vector(); };
  const auto before = state();
  EXPECT_TRUE(app->set_armed_chord(placed->chord));
  EXPECT_EQ(state(), before) << "the same chord writes nothing";
  EXPECT_EQ(app->history->config.last_chord, placed->chord) << "but the settings keep it";
  cs::Chord seventh = placed->chord;
  seventh.kind = cs::ChordKind::Dominant7;
  EXPECT_TRUE(app->set_armed_chord(seventh));
  cs::ChordStampData rewritten = *app->stored_chord(*id);
  EXPECT_EQ(rewritten.chord, seventh.cleaned());
  EXPECT_EQ(app->history->config.last_chord, seventh.cleaned());
  rewritten.chord = placed->chord;
  EXPECT_EQ(rewritten, *placed) << "only the chord changes";

  {
    platform::crdt::Doc& doc = *app->annotations->doc;
    auto map = doc.get_or_insert_map("chord_stamps_map");
    auto txn = doc.transact_mut();
    map.insert(*txn, "chord-text", platform::crdt::Value(std::int64_t{7}));
  }
  EXPECT_FALSE(app->stored_chord("chord-text")) << "only a byte buffer holds a symbol";
  EXPECT_FALSE(tools::chords::decode(platform::crdt::Value(std::int64_t{7})));

  cs::room::RoomChordAudition heard;
  heard.sender = "peer";
  heard.chord_id = *id;
  heard.midis = {60, 64, 67};
  heard.label = "C";
  struct Case {
    const char* name;
    std::string sender, json;
    bool plays;
  } cases[] = {
      {"a peer's", "peer", heard.to_json(), true},
      {"unreadable", "peer", "{not json", false},
      {"one's own", app->local_user(), [&] {
         cs::room::RoomChordAudition own = heard;
         own.sender = app->local_user();
         return own.to_json();
       }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stop_chord(*app);
    EXPECT_EQ(app->ingest_chord_audition(c.sender, c.json), c.plays);
    EXPECT_EQ(chord_player_running(*app), c.plays);
  }
}

}  // namespace
}  // namespace client::app
