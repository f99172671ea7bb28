// The options bar's choices through the running application: a change made in a tool's row or a
// selection's customizing row restyles the mark it names, becomes the tool's armed style and is
// in the settings file at the next start; a change of tool closes what the last tool held open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/board/board_state.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/ui/rails.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/chrome/key.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/notation_palette/notation_palette.hpp"
#include "client/src/notation_tools/ruler_playback.hpp"
#include "client/src/ui/toolbar/dispatch.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "client/tests/app_blank_score_base.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/record_write_support.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using frame_testing::click_in_frames;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using instrument_testing::set_current_tool;
using tools::ToolType;

constexpr tools::Rgba kInkBlue{0x1c, 0x42, 0x96, 255};
using ui::toolbar::Rgba8;

sh::Harness& styles_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppBarStylesTest : public frame_testing::BlankScoreBase {
 protected:
  // The rows' cases lay their marks out at 100 %.
  AppBarStylesTest() : BlankScoreBase(styles_harness(), 2) { remembered_zoom = 1.0f; }

  void pick(ToolType tool) {
    set_current_tool(*app, tool);
    h.run_frames_until_idle(*app, 4);
  }

  // The Staff tool in hand, armed in 3/4, with its row's time field opened through "Custom…";
  // whether the field is open.
  bool open_staff_time_field() {
    pick(ToolType::Staff);
    app->tool_styles->staff_armed.time = shared::staff_bar::TimeSig{3, 4};
    if (!click_control("3/4 \u23f7") || !click_control("Custom\u2026")) return false;
    const bool open = app->board->tools->instruments->staff_time_open;
    h.run_frames_until_idle(*app, 4);
    return open;
  }

  // Scrolls until the head of page 1 is on screen below the foot of page 0; a point near that foot.
  sh::Vec2 scroll_to_the_foot_of_page_0() {
    for (int i = 0; i < 30 && on_page(*app, 1, 0.5f, 0.05f).y > 500; ++i) {
      h.scroll({0, -1});
      h.run_frames_until_idle(*app, 4);
    }
    return on_page(*app, 0, 0.3f, 0.97f);
  }

  // Draws one ruler with the ruler tool and starts its click track; false when either failed.
  bool play_a_new_ruler() {
    pick(ToolType::MetricRuler);
    const sh::Vec2 at = on_page(*app, 0, 0.2f, 0.4f);
    drag_in_frames(h, *app, at, {at.x + 120, at.y}, 10);
    if (instrument_testing::stored_count(*app, instrument_testing::Stored::MetricRulers) != 1u) return false;
    h.run_frames_until_idle(*app, 4);
    return toggle_clicks();
  }

  // The click track started or stopped through the application's member; whether it runs after.
  bool toggle_clicks() {
    app->toggle_metric_ruler_playback();
    return app->board->tools->instruments->ruler_playback.running();
  }

  // Clicks the options bar's control drawn last (or first) under `label`; false when none was
  // drawn.
  bool click_control(std::string_view label, bool first = false) {
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    std::optional<sh::Vec2> at;
    const ui::toolbar::TracedItem* item = ui::toolbar::traced(label);
    if (first)
      for (const ui::toolbar::TracedItem& t : ui::toolbar::trace())
        if (t.label == label) {
          item = &t;
          break;
        }
    if (item) at = sh::Vec2{(item->rect.min.x + item->rect.max.x) / 2, (item->rect.min.y + item->rect.max.y) / 2};
    ui::toolbar::set_trace(false);
    if (!at) return false;
    click_in_frames(h, *app, *at);
    return true;
  }
  bool drawn(std::string_view label) {
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const bool found = ui::toolbar::traced(label) != nullptr;
    ui::toolbar::set_trace(false);
    return found;
  }

  sidecar::SidecarState records() const { return sidecar::from_doc(*app->annotations->doc); }

  // A staff bar "staff-1" of the user "ann", who is the user here.
  shared::staff_bar::StaffBarData users_staff_bar() {
    app->history->config.username = "ann";
    shared::staff_bar::StaffBarData bar;
    bar.id = "staff-1";
    bar.author = "ann";
    bar.pos = {0.3f, 0.6f};
    return bar;
  }

  // The settings file as the next start reads it.
  history::HistoryConfig settings_file() {
    EXPECT_TRUE(app->history->flush_saves());
    std::ifstream in(settings.path() / "history.json");
    std::stringstream text;
    text << in.rdbuf();
    auto config = history::read_history_json(text.str());
    EXPECT_TRUE(config);
    return config ? *config : history::HistoryConfig{};
  }

  // Quits and starts the program again on the same score and settings.
  void restart() {
    h.close(*app);
    holder.reset();
    holder = h.create([&](sh::CreationContext& ctx) {
      return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, {(docs / "score.pdf").string()}, services));
    });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->audio_output_mode = 1;
    ASSERT_TRUE(run_until_pages(h, *app));
    h.run_frame(*app);
  }

  std::string draw_stroke(float v) {
    const std::size_t before = records().strokes.size();
    drag_in_frames(h, *app, on_page(*app, 0, 0.2f, v), on_page(*app, 0, 0.6f, v), 8);
    EXPECT_EQ(records().strokes.size(), before + 1);
    const auto& last = app->board->tools->page.ink.last_placed;
    return last ? *last : std::string();
  }
  tools::Rgba stroke_colour(const std::string& id) const {
    const auto strokes = records().strokes;
    const auto it = strokes.find(id);
    return it == strokes.end() ? tools::Rgba{} : canvas::view_frame::load(it->second).color;
  }
};

// A stroke drawn with the pen (or the highlighter) is recoloured in "Customizing Stroke": that
// stroke changes, the next one is drawn in the new colour, and the colour is the tool's after a
// restart.
TEST_F(AppBarStylesTest, ARecolouredStrokeArmsItsToolAcrossARestart) {
  struct Case {
    ToolType tool;
    tools::Rgba tools::ToolStyles::*armed;
    tools::Rgba history::HistoryConfig::*key;
  };
  for (const Case& c : {Case{ToolType::Pen, &tools::ToolStyles::pen_color, &history::HistoryConfig::last_pen_color},
                        Case{ToolType::Highlighter, &tools::ToolStyles::highlighter_color,
                             &history::HistoryConfig::last_highlighter_color}}) {
    SCOPED_TRACE(std::string(tools::tool_name(c.tool)));
    pick(c.tool);
    const std::string first = draw_stroke(0.3f);
    ASSERT_FALSE(first.empty());
    ASSERT_NE(stroke_colour(first), kInkBlue);
    ASSERT_TRUE(drawn("Customizing Stroke")) << "the stroke just drawn is the pen's selection";
    ASSERT_TRUE(click_control("swatch1c4296"));
    const tools::Rgba alpha_kept{kInkBlue[0], kInkBlue[1], kInkBlue[2], stroke_colour(first)[3]};
    EXPECT_EQ(stroke_colour(first), alpha_kept);
    EXPECT_EQ((*app->tool_styles).*c.armed, alpha_kept);
    const std::string second = draw_stroke(0.5f);
    EXPECT_EQ(stroke_colour(second), alpha_kept) << "the next stroke takes the new colour";
    EXPECT_EQ(settings_file().*c.key, alpha_kept);
    restart();
    EXPECT_EQ((*app->tool_styles).*c.armed, alpha_kept);
  }
}

// The Text tool's row arms the next text mark and writes nothing to the settings: a colour
// picked there is the tool's for this run only.
TEST_F(AppBarStylesTest, TheTextRowArmsTheNextTextWithoutSavingIt) {
  pick(ToolType::Text);
  ASSERT_TRUE(drawn("T Text Tool"));
  // The settings as the next save writes them.
  const history::HistoryConfig before = app->history->config;
  ASSERT_NE(before.last_text_color, kInkBlue);
  ASSERT_TRUE(click_control("swatch1c4296"));
  EXPECT_EQ(app->tool_styles->text_color, kInkBlue) << "the next text takes it";
  EXPECT_EQ(app->history->config.last_text_color, before.last_text_color);
  EXPECT_EQ(app->history->config.last_text_size, before.last_text_size);
}

// Every tool's row begins the same distance after its badge and separator; the notation row too,
// though it closes its recent symbols up to 2 points apart.
TEST_F(AppBarStylesTest, TheNotationRowBeginsWhereEveryRowBegins) {
  auto gap = [&](ToolType tool, std::string_view badge, std::string_view first) {
    pick(tool);
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const ui::toolbar::TracedItem* b = ui::toolbar::traced(badge);
    const ui::toolbar::TracedItem* c = ui::toolbar::traced(first);
    const float g = b && c ? c->rect.min.x - b->rect.max.x : -1;
    ui::toolbar::set_trace(false);
    return g;
  };
  const float text = gap(ToolType::Text, "T Text Tool", "Color");
  ASSERT_GT(text, 0);
  EXPECT_FLOAT_EQ(gap(ToolType::NotationStamp, "\U0001d110 Notation Tool", "Recent"), text);
}

// Every tool's row stays inside the window: a control or hint that would pass the right edge
// starts a new line of the row (the harness's window is 800 points wide).
TEST_F(AppBarStylesTest, EveryToolsRowStaysInsideTheWindow) {
  for (int t = 1; t < model::kToolCount; ++t) {
    const auto tool = static_cast<ToolType>(t);
    SCOPED_TRACE(tools::tool_name(tool));
    pick(tool);
    // A control first drawn now is placed by its width in the next frame; the pill takes its
    // size in the one after.
    h.run_frame(*app);
    h.run_frame(*app);
    const auto pill = instrument_testing::island_rect(*app, "settings_pill");
    if (!pill) continue;
    ImGui::SetCurrentContext(h.imgui());
    EXPECT_LE(pill->max.x, ImGui::GetIO().DisplaySize.x);
  }
}

// The staff row shows a selected bar's own clef, time and colour and offers to play it; with no
// bar selected it shows what the tool is armed with and has no Play key.
TEST_F(AppBarStylesTest, TheStaffRowShowsTheSelectedBarsOwnValues) {
  namespace sb = shared::staff_bar;
  sb::StaffBarData bar = users_staff_bar();
  bar.clef = sb::Clef::Bass;
  bar.time = sb::TimeSig{5, 4};
  bar.color = {0xC4, 0x28, 0x28, 255};
  ASSERT_TRUE(record_testing::write_staff_bar(*app, bar));
  pick(ToolType::Staff);
  auto row = [&] {
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    std::vector<ui::toolbar::TracedItem> items = ui::toolbar::trace();
    ui::toolbar::set_trace(false);
    return items;
  };
  auto has = [](const std::vector<ui::toolbar::TracedItem>& items, std::string_view label, bool selected) {
    return std::any_of(items.begin(), items.end(),
                       [&](const auto& i) { return i.label == label && i.selected == selected; });
  };
  auto armed = row();
  EXPECT_TRUE(has(armed, "Treble \u23f7", false)) << "the armed clef";
  EXPECT_FALSE(has(armed, "\u25b6 Play", false)) << "no bar given, no Play";
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::StaffBar{"staff-1"}});
  auto given = row();
  EXPECT_TRUE(has(given, "Bass \u23f7", false));
  EXPECT_TRUE(has(given, "5/4 \u23f7", false));
  EXPECT_TRUE(has(given, "swatchc42828", true)) << "the bar's own colour";
  EXPECT_TRUE(has(given, "\u25b6 Play", false));
}

// The staff bars' operations on the application object, as the staff row and the Delete key reach
// them: a time signature that is not valid is refused and leaves the armed note and the bar as
// they were, none clears the bar's; a selected bar takes the time even when another is focused;
// the picked note moves within its bar only; deleting a picked head of a chord leaves the other.
TEST_F(AppBarStylesTest, TheStaffBarsOperationsAreTheApplicationsOwn) {
  namespace sb = shared::staff_bar;
  namespace se = sb::staff_edit;
  namespace ts = tools::staff;
  sb::StaffBarData bar = users_staff_bar();
  bar.time = sb::TimeSig{3, 4};
  ASSERT_TRUE(record_testing::write_staff_bar(*app, bar));
  sb::StaffBarData focused = users_staff_bar();
  focused.id = "staff-2";
  focused.pos = {0.3f, 0.2f};
  ASSERT_TRUE(record_testing::write_staff_bar(*app, focused));
  pick(ToolType::Staff);
  ts::StaffState& staff = app->board->tools->instruments->staff;
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::StaffBar{"staff-1"}});
  staff.focused = "staff-2";
  ASSERT_TRUE(app->stored_staff("staff-1"));
  EXPECT_FALSE(app->stored_staff("staff-gone"));

  const auto armed_time = app->tool_styles->staff_armed.time;
  EXPECT_FALSE(app->set_staff_time(sb::TimeSig{5, 6})) << "6 is no denominator";
  EXPECT_EQ(app->tool_styles->staff_armed.time, armed_time);
  EXPECT_EQ(app->stored_staff("staff-1")->time, (sb::TimeSig{3, 4}));
  EXPECT_TRUE(app->set_staff_time(sb::TimeSig{6, 8}));
  EXPECT_EQ(app->stored_staff("staff-1")->time, (sb::TimeSig{6, 8})) << "the selected bar, not the focused one";
  EXPECT_FALSE(app->stored_staff("staff-2")->time.has_value());
  EXPECT_EQ(app->tool_styles->staff_armed.time, (sb::TimeSig{6, 8})) << "armed too";
  EXPECT_TRUE(app->set_staff_time(std::nullopt));
  EXPECT_FALSE(app->stored_staff("staff-1")->time.has_value()) << "none clears the bar's time";

  // Three events: a two-head chord, a one-head note, a rest.
  const sb::StaffEvent chord{shared::metronome::NoteValue::Quarter, false, {sb::StaffHead{0}, sb::StaffHead{2}}};
  const sb::StaffEvent note{shared::metronome::NoteValue::Quarter, false, {sb::StaffHead{4}}};
  const sb::StaffEvent rest{shared::metronome::NoteValue::Quarter, false, {}};
  ASSERT_TRUE(app->update_staff("staff-1", se::InsertEvent{chord, 0}));
  ASSERT_TRUE(app->update_staff("staff-1", se::InsertEvent{note, 1}));
  ASSERT_TRUE(app->update_staff("staff-1", se::InsertEvent{rest, 2}));
  EXPECT_FALSE(app->update_staff("staff-gone", se::InsertEvent{rest, 0})) << "no bar, no edit";

  struct Shift {
    std::size_t from;
    int delta;
    bool moved;
  };
  for (const Shift& c : {Shift{0, -1, false}, Shift{2, +1, false}, Shift{1, +1, true}, Shift{2, -1, true}}) {
    SCOPED_TRACE(::testing::Message() << c.from << " by " << c.delta);
    staff.pick = ts::StaffPick{ts::PickKind::Event, 0, "staff-1", c.from};
    const auto before = app->stored_staff("staff-1")->events;
    EXPECT_EQ(app->shift_staff_note(c.delta), c.moved);
    const auto after = app->stored_staff("staff-1")->events;
    if (c.moved) {
      const auto to = static_cast<std::size_t>(static_cast<long>(c.from) + c.delta);
      EXPECT_EQ(after[to], before[c.from]);
      EXPECT_EQ(staff.pick->event, to) << "the pick follows the note";
    } else {
      EXPECT_EQ(after, before);
    }
  }
  // Back in order: chord, note, rest.
  ASSERT_EQ(app->stored_staff("staff-1")->events, (std::vector<sb::StaffEvent>{chord, note, rest}));

  staff.pick = ts::StaffPick{ts::PickKind::Head, 1, "staff-1", 0};
  ASSERT_TRUE(app->staff_note());
  EXPECT_EQ(app->staff_note()->first.head, 1u);
  EXPECT_TRUE(app->delete_staff_note());
  EXPECT_EQ(app->stored_staff("staff-1")->events.front().heads, (std::vector<sb::StaffHead>{sb::StaffHead{0}}))
      << "only the picked head of the chord went";
  EXPECT_FALSE(app->staff_note()) << "the pick is dropped";
  staff.pick = ts::StaffPick{ts::PickKind::Head, 0, "staff-1", 0};
  EXPECT_TRUE(app->delete_staff_note());
  EXPECT_EQ(app->stored_staff("staff-1")->events, (std::vector<sb::StaffEvent>{note, rest}))
      << "the head of a one-head event takes the event with it";
  EXPECT_FALSE(app->delete_staff_note()) << "nothing picked";
  instrument_testing::clear_selection(*app);
}

// What each staff drag would leave, at zoom 2 (a 600 × 800 view is a 300 × 400-point page): a new
// bar as placing would make it from the grab to the pointer; the bar moved by the pointer's offset
// in page fractions; the length grip adding the offset's x to the length; the size grip making
// the staff space a quarter of the grip's height above the origin (3..16) and scaling the length
// with it.
TEST_F(AppBarStylesTest, EachStaffDragGripLeavesItsOwnBar) {
  namespace sb = shared::staff_bar;
  namespace ts = tools::staff;
  pick(ToolType::Staff);
  ts::StaffState& staff = app->board->tools->instruments->staff;
  sb::StaffBarData bar = users_staff_bar();
  bar.length = 150;
  bar.space = 8;
  app->write_staff(bar);
  const float W = 300, H = 400;
  const sb::Vec2 grab{bar.pos[0] * W, bar.pos[1] * H};
  const sb::Vec2 size_grip = sb::layout::layout(bar).grips[2];
  const auto drag_to = [&](std::optional<sb::StaffBarData> held, ts::StaffDragKind kind, float dx, float dy) {
    staff.drag = ts::StaffDrag{held ? std::optional<std::string>(held->id) : std::nullopt, held, kind, grab, 1};
    auto out = app->staff_drag_result((grab[0] + dx) / W, (grab[1] + dy) / H, 600.0f, 800.0f, 2.0f);
    app->cancel_staff_drag();
    return out;
  };

  const auto drawn = drag_to(std::nullopt, ts::StaffDragKind::Move, 120, 30);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->id, "preview");
  EXPECT_EQ(drawn->page_index, 1);
  EXPECT_EQ(drawn->author, "ann");
  EXPECT_FLOAT_EQ(drawn->length, 120);

  const auto moved = drag_to(bar, ts::StaffDragKind::Move, 30, -40);
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->pos[0], bar.pos[0] + 30 / W, 1e-5f);
  EXPECT_NEAR(moved->pos[1], bar.pos[1] - 40 / H, 1e-5f);
  EXPECT_FLOAT_EQ(moved->length, bar.length);

  const auto longer = drag_to(bar, ts::StaffDragKind::Length, 40, 25);
  ASSERT_TRUE(longer);
  EXPECT_FLOAT_EQ(longer->length, 190);
  EXPECT_FLOAT_EQ(longer->space, 8);
  EXPECT_EQ(longer->pos, bar.pos);

  struct {
    float dy, space;
  } sizes[] = {{-16, std::clamp(-0.25f * (size_grip[1] - 16), 3.0f, 16.0f)}, {-400, 16}, {400, 3}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.dy);
    const auto scaled = drag_to(bar, ts::StaffDragKind::Size, 5, s.dy);
    ASSERT_TRUE(scaled);
    EXPECT_FLOAT_EQ(scaled->space, s.space);
    EXPECT_NEAR(scaled->length, bar.length * s.space / bar.space, 1e-3f);
  }
}

// Placing, focusing and writing a bar, a drag's result, the pointer's glyph and the stop on the
// application object: a click's bar is stored, focused, selected and remembered as the last
// placed; a moved bar's result follows the pointer; the glyph of an armed dotted quarter rest is
// U+E4E5 and shows only with the staff tool over a staff.
TEST_F(AppBarStylesTest, TheStaffToolsPlacingDragAndGlyphAreTheApplicationsOwn) {
  namespace sb = shared::staff_bar;
  namespace ts = tools::staff;
  app->history->config.username = "ann";
  pick(ToolType::Staff);
  ts::StaffState& staff = app->board->tools->instruments->staff;
  const std::string id = app->place_staff(0, std::nullopt, 100.0f, 200.0f, 600.0f, 800.0f);
  EXPECT_EQ(id.rfind("staff-", 0), 0u) << id;
  ASSERT_TRUE(app->stored_staff(id));
  EXPECT_EQ(staff.focused, id);
  EXPECT_EQ(staff.last_placed, id);
  ASSERT_TRUE(instrument_testing::selection(*app));
  EXPECT_EQ(instrument_testing::selection(*app)->id(), id) << "the new bar is selected";

  sb::StaffBarData bar = *app->stored_staff(id);
  bar.clef = sb::Clef::Bass;
  app->write_staff(bar);
  EXPECT_EQ(app->stored_staff(id)->clef, sb::Clef::Bass);
  sb::StaffBarData other = users_staff_bar();
  other.id = "staff-other";
  app->write_staff(other);
  staff.pick = ts::StaffPick{ts::PickKind::Event, 0, id, 0};
  app->focus_staff("staff-other");
  EXPECT_EQ(staff.focused, "staff-other");
  EXPECT_EQ(instrument_testing::selection(*app)->id(), "staff-other");
  EXPECT_FALSE(staff.pick) << "another bar in focus drops the pick";

  EXPECT_FALSE(app->staff_drag_result(0.5f, 0.5f, 600.0f, 800.0f, 1.0f)) << "no drag";
  staff.drag = ts::StaffDrag{id, bar, ts::StaffDragKind::Move, {bar.pos[0] * 600.0f, bar.pos[1] * 800.0f}, 0};
  const auto moved = app->staff_drag_result(bar.pos[0] + 0.1f, bar.pos[1], 600.0f, 800.0f, 1.0f);
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->pos[0], bar.pos[0] + 0.1f, 1e-4f);
  EXPECT_NEAR(moved->pos[1], bar.pos[1], 1e-4f);
  staff.preview = moved;
  app->cancel_staff_drag();
  EXPECT_FALSE(staff.drag);
  EXPECT_FALSE(staff.preview);

  app->tool_styles->staff_armed.value = shared::metronome::NoteValue::Quarter;
  app->tool_styles->staff_armed.dotted = true;
  app->tool_styles->staff_armed.rest = true;
  EXPECT_EQ(app->staff_cursor_glyph(true), std::optional<std::string_view>("\uE4E5")) << "the dot is not shown";
  EXPECT_FALSE(app->staff_cursor_glyph(false)) << "off a staff";
  staff.note_entry = true;
  EXPECT_EQ(app->staff_cursor_glyph(false), std::optional<std::string_view>("\uE4E5"))
      << "off a staff too once a value was picked in the row";
  staff.put_down();
  EXPECT_FALSE(staff.note_entry) << "until the tool is put down";
  EXPECT_FALSE(app->staff_cursor_glyph(false));
  pick(ToolType::Pen);
  EXPECT_FALSE(app->staff_cursor_glyph(true)) << "only with the staff tool in hand";
  pick(ToolType::Staff);
  app->stop_staff();
  EXPECT_FALSE(staff.player);
  EXPECT_FALSE(staff.playing);
  app->tool_styles->staff_armed = sb::StaffArmed{};
  pick(ToolType::Pen);
  EXPECT_FALSE(app->staff_cursor_glyph(true)) << "another tool in hand";
}

// Every pick in the staff row is written to the settings, even one that leaves the armed state as
// it was; "Custom…" starts from the time the row shows, the armed one while a bar is only in focus.
TEST_F(AppBarStylesTest, TheStaffRowSavesEveryPickAndStartsCustomTimeFromTheShownTime) {
  namespace sb = shared::staff_bar;
  sb::StaffBarData bar = users_staff_bar();
  bar.time = sb::TimeSig{5, 4};
  ASSERT_TRUE(record_testing::write_staff_bar(*app, bar));
  pick(ToolType::Staff);
  instrument_testing::clear_selection(*app);
  InstrumentTools& it = *app->board->tools->instruments;
  it.staff.focused = "staff-1";
  app->tool_styles->staff_armed.value = shared::metronome::NoteValue::Quarter;
  app->tool_styles->staff_armed.time = sb::TimeSig{3, 4};
  app->history->config.last_staff_armed.clef = sb::Clef::Alto;
  ASSERT_NE(app->history->config.last_staff_armed, app->tool_styles->staff_armed);
  ASSERT_TRUE(click_control("\u2669")) << "the armed value, already selected";
  EXPECT_EQ(app->history->config.last_staff_armed, app->tool_styles->staff_armed) << "written again";
  EXPECT_EQ(settings_file().last_staff_armed, app->tool_styles->staff_armed) << "and saved";

  ASSERT_TRUE(click_control("3/4 \u23f7")) << "the armed time, though a 5/4 bar is in focus";
  ASSERT_TRUE(click_control("Custom\u2026"));
  EXPECT_TRUE(it.staff_time_open);
  EXPECT_EQ(it.staff_time_text, "3/4");
}

// Escape closes the staff row's open time field and nothing else: the Staff tool stays in hand,
// and the field is not open again when the row comes back.
TEST_F(AppBarStylesTest, EscapeClosesTheStaffTimeFieldAndKeepsTheTool) {
  InstrumentTools& it = *app->board->tools->instruments;
  ASSERT_TRUE(open_staff_time_field());
  h.tap_key(sh::Key::Escape);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_FALSE(it.staff_time_open) << "the field closed";
  EXPECT_EQ(instrument_testing::current_tool(*app), ToolType::Staff) << "the tool stays";
}

// The staff row's cards share one floating layer with the row's lists: the time list opened while
// the time field is open lies above the field, frame after frame, and not under it.
TEST_F(AppBarStylesTest, TheTimeListOpenedAfterTheStaffTimeFieldLiesAboveIt) {
  InstrumentTools& it = *app->board->tools->instruments;
  ASSERT_TRUE(open_staff_time_field());
  ASSERT_TRUE(click_control("3/4 \u23f7")) << "the time list again, the field still open";
  ASSERT_TRUE(drawn("No time")) << "the list is open";
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ImGui::SetCurrentContext(h.imgui());
  const ImGuiContext& g = *GImGui;
  int field = -1, list = -1;
  for (int i = 0; i < g.Windows.Size; ++i) {
    const ImGuiWindow& w = *g.Windows[i];
    if (w.LastFrameActive != ImGui::GetFrameCount()) continue;
    const std::string_view name = w.Name;
    if (name == "##staff_time_field") field = i;
    if (name.rfind("##segment_list_", 0) == 0) list = i;
  }
  ASSERT_GE(field, 0) << "the time field is drawn";
  ASSERT_GE(list, 0) << "the time list is drawn";
  EXPECT_GT(list, field) << "the list opened last is drawn over the field";
  EXPECT_TRUE(it.staff_time_open);
}

// A selected string stamp, string guide or pedal line shows its own colour in its row, not the
// colour the tool is armed with.
TEST_F(AppBarStylesTest, AnInstrumentRowShowsTheSelectedMarksOwnColour) {
  using instrument_testing::Stored;
  struct Case {
    ToolType tool;
    bool drag;
    Stored stored;
    tools::SelKind kind;
    tools::Rgba tools::ToolStyles::*armed;
    const char* badge;  // a violin row's badge, lit while it customizes; the mark's look made the tool's
  };
  const tools::Rgba red{0xC4, 0x28, 0x28, 255}, green{0x1B, 0x8A, 0x3A, 255};
  float v = 0.3f;
  for (const Case& c : {Case{ToolType::BowStamp, false, Stored::ViolinStamps, tools::SelKind::ViolinStamp,
                             &tools::ToolStyles::zorv_color, "\U0001d1aa Bow"},
                        Case{ToolType::ShiftGuide, true, Stored::ViolinGuides, tools::SelKind::ViolinGuide,
                             &tools::ToolStyles::violin_guide_color, "\u2197 Shift Guide"},
                        Case{ToolType::PianoPedalLine, true, Stored::PianoGuides, tools::SelKind::PianoGuide,
                             &tools::ToolStyles::piano_guide_color, nullptr}}) {
    SCOPED_TRACE(std::string(tools::tool_name(c.tool)));
    pick(c.tool);
    (*app->tool_styles).*c.armed = red;
    const sh::Vec2 at = on_page(*app, 0, 0.3f, v);
    v += 0.15f;
    if (c.drag)
      drag_in_frames(h, *app, at, {at.x + 80, at.y}, 10);
    else
      click_in_frames(h, *app, at);
    const auto ids = instrument_testing::stored_ids(*app, c.stored);
    ASSERT_EQ(ids.size(), 1u);
    (*app->tool_styles).*c.armed = green;
    instrument_testing::select(*app, tools::selection_of(c.kind, ids[0]));
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const ui::toolbar::TracedItem* own = ui::toolbar::traced("swatchc42828");
    const ui::toolbar::TracedItem* armed = ui::toolbar::traced("swatch1b8a3a");
    EXPECT_TRUE(own && own->selected) << "the mark's own colour";
    EXPECT_FALSE(armed && armed->selected);
    if (c.badge) {
      const ui::toolbar::TracedItem* badge = ui::toolbar::traced(c.badge);
      EXPECT_TRUE(badge && badge->selected) << "marked as customizing";
      EXPECT_EQ((*app->tool_styles).*c.armed, red) << "the mark's colour became the tool's";
    }
    ui::toolbar::set_trace(false);
    instrument_testing::clear_selection(*app);
  }
}

// With nothing selected, the guide row restyles the guide its tool placed last (the tool's own
// memory of it, whatever the other tools remember), writing the whole style, colour and width to
// the settings; a shift line takes the whole armed style, the bow ruler's fields too.
TEST_F(AppBarStylesTest, TheGuideRowRestylesTheGuideItsToolPlacedLast) {
  namespace vg = shared::violin_guide;
  instrument_testing::clear_selection(*app);
  pick(ToolType::ShiftGuide);
  const sh::Vec2 at = on_page(*app, 0, 0.2f, 0.85f);
  drag_in_frames(h, *app, at, {at.x + 90, at.y - 20}, 10);
  const auto ids = instrument_testing::stored_ids(*app, instrument_testing::Stored::ViolinGuides);
  ASSERT_EQ(ids.size(), 1u);
  InstrumentTools& it = *app->board->tools->instruments;
  ASSERT_EQ(it.violin_guides.last_placed, std::optional<std::string>(ids[0]));
  it.last_placed.reset();
  app->tool_styles->violin_guide_style.division = vg::BowDivisionPreset::Point;
  app->tool_styles->violin_guide_width = 4.0f;
  ASSERT_TRUE(click_control("swatchc42828")) << "the Red swatch";
  const vg::ViolinGuideData g = records().violin_guides.at(ids[0]);
  const tools::Rgba red{0xC4, 0x28, 0x28, 255};
  EXPECT_EQ(g.color, red);
  EXPECT_FLOAT_EQ(g.width, 4.0f);
  EXPECT_EQ(g.style, app->tool_styles->violin_guide_style);
  EXPECT_EQ(g.style.division, vg::BowDivisionPreset::Point);
  EXPECT_EQ(g.kind, vg::ViolinGuideKind::Shift) << "kind and points unchanged";
  const history::HistoryConfig& c = app->history->config;
  EXPECT_EQ(c.last_violin_guide_color, red);
  EXPECT_FLOAT_EQ(c.last_violin_guide_width, 4.0f);
  EXPECT_EQ(c.last_violin_guide_style, g.style);
}

// With only the tool in hand the bow stamp row marks the symbol the tool will place, even where
// the stamp laid last carries another; a selected stamp marks its own.
// The fingerboard row over a dropped diagram, selected once its grid has closed: a preset picked
// gives the diagram that preset's dots and is the tool's next preset; the instrument the diagram
// already has, picked, writes nothing to the document yet is stored as the next instrument;
// another instrument changes the diagram's instrument and nothing else.
TEST_F(AppBarStylesTest, TheFingerboardRowGivesTheSelectedDiagramItsPresetAndInstrument) {
  namespace vf = shared::violin_fingerboard;
  pick(ToolType::ViolinFingerboardDiagram);
  instrument_testing::clear_selection(*app);
  click_in_frames(h, *app, on_page(*app, 0, 0.4f, 0.5f));
  ASSERT_TRUE(app->board->tools->instruments->fingerboard.editor.has_value()) << "the grid opens on the drop";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(app->board->tools->instruments->fingerboard.editor.has_value());
  ASSERT_EQ(records().violin_fingerboards.size(), 1u);
  const vf::ViolinFingerboardData dropped = records().violin_fingerboards.begin()->second;
  ASSERT_EQ(dropped.instrument, vf::BowedInstrument::Violin);
  const auto selected = instrument_testing::selection(*app);
  ASSERT_TRUE(selected.has_value());
  ASSERT_EQ(selected->id(), dropped.id) << "the committed diagram is the one selected";
  history::HistoryConfig& c = app->history->config;
  ASSERT_EQ(c.last_violin_fingerboard_preset, vf::FingerboardPreset::FirstHigh2);

  ASSERT_TRUE(click_control("Preset: 1st Hi 2 \u23f7"));
  ASSERT_TRUE(click_control("3rd Pos"));
  const vf::ViolinFingerboardData third = records().violin_fingerboards.at(dropped.id);
  EXPECT_EQ(third, dropped.with_preset(vf::FingerboardPreset::Third).sanitized());
  EXPECT_NE(third.string_dots, dropped.string_dots);
  EXPECT_EQ(app->tool_styles->violin_fingerboard_preset, vf::FingerboardPreset::Third);
  EXPECT_EQ(settings_file().last_violin_fingerboard_preset, vf::FingerboardPreset::Third);

  c.last_violin_fingerboard_instrument = vf::BowedInstrument::Cello;
  const std::vector<std::uint8_t> before = app->annotations->doc->encode_state_vector();
  ASSERT_TRUE(click_control("Violin \u23f7"));
  ASSERT_TRUE(click_control("Violin (G D A E)"));
  EXPECT_EQ(app->annotations->doc->encode_state_vector(), before) << "the diagram is a violin's already";
  EXPECT_EQ(settings_file().last_violin_fingerboard_instrument, vf::BowedInstrument::Violin);

  ASSERT_TRUE(click_control("Violin \u23f7"));
  ASSERT_TRUE(click_control("Viola (C G D A)"));
  vf::ViolinFingerboardData viola = third;
  viola.instrument = vf::BowedInstrument::Viola;
  EXPECT_EQ(records().violin_fingerboards.at(dropped.id), viola);
  EXPECT_EQ(settings_file().last_violin_fingerboard_instrument, vf::BowedInstrument::Viola);
  EXPECT_EQ(settings_file().last_violin_fingerboard_preset, vf::FingerboardPreset::Third) << "left as it was";
}

TEST_F(AppBarStylesTest, TheBowStampRowMarksTheToolsSymbolUnlessAStampIsSelected) {
  namespace vs = shared::violin_stamp;
  pick(ToolType::BowStamp);
  InstrumentTools& it = *app->board->tools->instruments;
  it.dials.violin.symbol[0] = vs::ViolinSymbol::DownBow;
  click_in_frames(h, *app, on_page(*app, 0, 0.5f, 0.8f));
  const auto ids = instrument_testing::stored_ids(*app, instrument_testing::Stored::ViolinStamps);
  ASSERT_EQ(ids.size(), 1u);
  ASSERT_EQ(records().violin_stamps.at(ids[0]).symbol, vs::ViolinSymbol::DownBow);
  // The tool now places another symbol than the stamp laid last shows.
  it.dials.violin.symbol[0] = vs::ViolinSymbol::Retake;
  instrument_testing::clear_selection(*app);
  struct Case {
    bool select;
    vs::ViolinSymbol marked, unmarked;
  };
  for (const Case& c : {Case{false, vs::ViolinSymbol::Retake, vs::ViolinSymbol::DownBow},
                        Case{true, vs::ViolinSymbol::DownBow, vs::ViolinSymbol::Retake}}) {
    SCOPED_TRACE(c.select ? "selected" : "tool only");
    if (c.select) instrument_testing::select(*app, tools::SelectedItem{tools::selected::ViolinStamp{ids[0]}});
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const ui::toolbar::TracedItem* marked = ui::toolbar::traced(vs::chip_label(c.marked));
    const ui::toolbar::TracedItem* unmarked = ui::toolbar::traced(vs::chip_label(c.unmarked));
    ASSERT_TRUE(marked && unmarked);
    EXPECT_TRUE(marked->selected);
    EXPECT_FALSE(unmarked->selected);
    ui::toolbar::set_trace(false);
  }
  instrument_testing::clear_selection(*app);
}

// A click without a drag lays a pedal line or a bow division ruler a fifth of the page wide, level
// with the click; with the Shift Guide tool it lays nothing (a shift line needs a drag).
TEST_F(AppBarStylesTest, AClickLaysALevelGuideAFifthOfThePageWide) {
  struct Case {
    ToolType tool;
    float v;
    bool laid;
  };
  for (const Case& c : {Case{ToolType::PianoPedalLine, 0.3f, true}, Case{ToolType::BowDivisionRuler, 0.45f, true},
                        Case{ToolType::ShiftGuide, 0.6f, false}}) {
    SCOPED_TRACE(std::string(tools::tool_name(c.tool)));
    const auto before = records();
    pick(c.tool);
    click_in_frames(h, *app, on_page(*app, 0, 0.3f, c.v));
    const auto after = records();
    const bool piano = c.tool == ToolType::PianoPedalLine;
    const std::size_t added = piano ? after.piano_guides.size() - before.piano_guides.size()
                                    : after.violin_guides.size() - before.violin_guides.size();
    ASSERT_EQ(added, c.laid ? 1u : 0u);
    if (!c.laid) continue;
    std::array<float, 2> start{}, end{};
    for (const auto& [id, g] : after.piano_guides)
      if (piano && !before.piano_guides.count(id)) start = g.start, end = g.end;
    for (const auto& [id, g] : after.violin_guides)
      if (!piano && !before.violin_guides.count(id)) start = g.start, end = g.end;
    EXPECT_NEAR(end[0] - start[0], 0.2f, 0.01f);
    EXPECT_FLOAT_EQ(end[1], start[1]) << "level";
  }
}

// A click with the Pen leaves a one-point dot, but not while the rehearsal timeline is open.
TEST_F(AppBarStylesTest, APenClickLeavesADotOnlyWhileTheTimelineIsClosed) {
  pick(ToolType::Pen);
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "timeline open" : "timeline closed");
    if (app->ticks->timeline.open != open) app->toggle_rehearsal_timeline();
    h.run_frames_until_idle(*app, 4);
    ASSERT_EQ(app->chrome->timeline_open, open);
    const std::size_t before = records().strokes.size();
    click_in_frames(h, *app, on_page(*app, 0, 0.4f, open ? 0.5f : 0.6f));
    EXPECT_EQ(records().strokes.size(), before + (open ? 0u : 1u));
  }
}

// "Straight Line" in the stroke's row is the pen's own switch: it stays on for the next strokes.
TEST_F(AppBarStylesTest, StraightLineInTheStrokesRowSticks) {
  pick(ToolType::Pen);
  ASSERT_FALSE(draw_stroke(0.3f).empty());
  ASSERT_TRUE(click_control("Straight Line"));
  EXPECT_TRUE(app->board->tools->page.ink.straight_pen);
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(app->board->tools->page.ink.straight_pen) << "the next frame keeps it";
  EXPECT_FALSE(app->board->tools->page.ink.straight_highlighter);
}

// A fingering stamp just placed takes a colour chosen in its tool's row; the right-hand row's
// colour reaches all three families' keys, the left-hand row's only its own, and the next start
// arms the stamps with the right-hand keys' colour.
TEST_F(AppBarStylesTest, AFingeringStampJustPlacedTakesItsRowsColour) {
  struct Case {
    ToolType tool;
    bool zorv_key, lh_key, string_key;
  };
  for (const Case& c : {Case{ToolType::LhStamp, false, true, false}, Case{ToolType::ZorvStamp, true, true, true}}) {
    SCOPED_TRACE(std::string(tools::tool_name(c.tool)));
    pick(c.tool);
    const auto before = records();
    const sh::Vec2 at = on_page(*app, 0, c.tool == ToolType::LhStamp ? 0.3f : 0.6f, 0.7f);
    if (c.tool == ToolType::LhStamp)
      drag_in_frames(h, *app, at, {at.x, at.y + 30}, 6);
    else
      drag_in_frames(h, *app, at, {at.x + 30, at.y}, 6);
    const auto& placed = app->board->tools->instruments->last_placed;
    ASSERT_TRUE(placed.has_value());
    // The left-hand stamp is changed in its tool's own row; the right-hand one is selected, and
    // changed in its customizing row.
    if (c.tool == ToolType::LhStamp)
      ASSERT_TRUE(drawn("\U0001f3b8 LH Fingering Tool"));
    else
      instrument_testing::select(*app, *placed);
    ASSERT_TRUE(click_control("swatch1c4296"));
    const auto after = records();
    const tools::Rgba colour = c.tool == ToolType::LhStamp
                                   ? canvas::view_frame::load(after.lh_stamps.at(placed->id())).color
                                   : canvas::view_frame::load(after.zorv_stamps.at(placed->id())).color;
    EXPECT_EQ(colour, kInkBlue);
    const tools::StampPair armed = tools::stamp_pair(*app->tool_styles);
    EXPECT_EQ(*armed.color, kInkBlue);
    const history::HistoryConfig file = settings_file();
    EXPECT_EQ(file.last_zorv_color == kInkBlue, c.zorv_key);
    EXPECT_EQ(file.last_lh_color == kInkBlue, c.lh_key);
    EXPECT_EQ(file.last_string_color == kInkBlue, c.string_key);
  }
  restart();
  EXPECT_EQ(*tools::stamp_pair(*app->tool_styles).color, kInkBlue);
}

// The stamp tools share one armed colour and size: a colour chosen in the left-hand row is the
// one the string, right-hand and piano stamps show and place next, though the left-hand row
// writes only its own keys of the settings.
TEST_F(AppBarStylesTest, AColourChosenInOneStampRowIsEveryStampToolsColour) {
  pick(ToolType::LhStamp);
  ASSERT_TRUE(drawn("\U0001f3b8 LH Fingering Tool"));
  ASSERT_TRUE(click_control("swatch1c4296"));
  struct Case {
    ToolType tool;
    const char* badge;
  };
  float v = 0.3f;
  for (const Case& c : {Case{ToolType::StringStamp, "\U0001f3b8 String Stamp Tool"},
                        Case{ToolType::ZorvStamp, "\U0001f3b8 ZORV Stamp Tool"}}) {
    SCOPED_TRACE(std::string(tools::tool_name(c.tool)));
    pick(c.tool);
    ASSERT_TRUE(drawn(c.badge));
    EXPECT_EQ(*tools::stamp_pair(*app->tool_styles).color, kInkBlue) << "the row shows the shared colour";
    app->board->tools->selection.reset();
    for (int i = 0; i < 30; ++i) h.run_frame(*app);
    // A secondary click stamps an X at once.
    h.click(on_page(*app, 0, 0.5f, v), sh::MouseButton::Secondary);
    v += 0.15f;
    h.run_frames_until_idle(*app, 6);
    const auto& placed = app->board->tools->instruments->last_placed;
    ASSERT_TRUE(placed.has_value());
    const auto after = records();
    const tools::Rgba colour = c.tool == ToolType::StringStamp
                                   ? canvas::view_frame::load(after.string_stamps.at(placed->id())).color
                                   : canvas::view_frame::load(after.zorv_stamps.at(placed->id())).color;
    EXPECT_EQ(colour, kInkBlue);
  }
  const history::HistoryConfig file = settings_file();
  EXPECT_EQ(file.last_lh_color, kInkBlue);
  EXPECT_NE(file.last_zorv_color, kInkBlue);
  EXPECT_NE(file.last_string_color, kInkBlue);
}

// A colour chosen in the violin stamp, piano stamp or piano mark row recolours the mark its tool
// placed last and is the colour of every stamp tool from then on: all three families' keys hold
// it, and the right-hand guitar stamp row shows it.
TEST_F(AppBarStylesTest, AnInstrumentStampRowsColourReachesTheMarkPlacedLastAndTheGuitarStamps) {
  struct Case {
    ToolType tool;
    std::function<tools::Rgba(const std::string&)> colour;
  };
  const std::vector<Case> cases = {
      {ToolType::BowStamp,
       [&](const std::string& id) { return tools::Rgba(instrument_testing::stored_violin_stamps(*app).at(id).color); }},
      {ToolType::PianoPedalStamp,
       [&](const std::string& id) { return tools::Rgba(instrument_testing::stored_piano_stamps(*app).at(id).color); }},
      {ToolType::PianoTouchStamp,
       [&](const std::string& id) { return tools::Rgba(instrument_testing::stored_piano_marks(*app).at(id).color); }},
  };
  float v = 0.3f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(tools::tool_name(c.tool)));
    pick(ToolType::ZorvStamp);
    tools::set_stamp_style(*app->tool_styles, {0, 0, 0, 255}, 20.0f);
    pick(c.tool);
    click_in_frames(h, *app, on_page(*app, 0, 0.5f, v));
    v += 0.2f;
    instrument_testing::clear_selection(*app);
    const auto placed = app->board->tools->instruments->last_placed;
    ASSERT_TRUE(placed.has_value());
    ASSERT_NE(c.colour(placed->id()), kInkBlue);
    ASSERT_TRUE(click_control("swatch1c4296"));
    EXPECT_EQ(c.colour(placed->id()), kInkBlue) << "the mark placed last takes the colour";
    const history::HistoryConfig file = settings_file();
    EXPECT_EQ(file.last_zorv_color, kInkBlue);
    EXPECT_EQ(file.last_lh_color, kInkBlue);
    EXPECT_EQ(file.last_string_color, kInkBlue);
    pick(ToolType::ZorvStamp);
    ASSERT_TRUE(drawn("\U0001f3b8 ZORV Stamp Tool"));
    EXPECT_EQ(*tools::stamp_pair(*app->tool_styles).color, kInkBlue);
  }
}

// With tape A selected and tape B laid last, the row customizes A: its badge says so, it shows A's
// look, and a new look restyles A, leaving B as it was; the look is the tool's from then on.
TEST_F(AppBarStylesTest, TheTapeRowRestylesTheSelectedTapeNotTheLastLaid) {
  namespace mt = shared::masking_tape;
  pick(ToolType::MaskingTape);
  ASSERT_TRUE(drawn("Masking Tape"));
  for (float v : {0.3f, 0.6f}) {
    const sh::Vec2 at = on_page(*app, 0, 0.2f, v);
    drag_in_frames(h, *app, at, {at.x + 80, at.y + 12}, 10);
  }
  const auto ids = instrument_testing::stored_ids(*app, instrument_testing::Stored::Masks);
  ASSERT_EQ(ids.size(), 2u);
  const auto& last = app->board->tools->instruments->last_tape;
  ASSERT_TRUE(last.has_value());
  const std::string laid_last = *last;
  const std::string selected = ids[0] == laid_last ? ids[1] : ids[0];
  ASSERT_EQ(records().masks.at(selected).style, mt::TapeStyle::Ivory);
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::MaskingTape{selected}});
  ASSERT_TRUE(drawn("Customizing Masking Tape"));
  ASSERT_TRUE(click_control("Ivory \u23f7"));
  ASSERT_TRUE(click_control("Graphite"));
  EXPECT_EQ(records().masks.at(selected).style, mt::TapeStyle::Graphite);
  EXPECT_EQ(records().masks.at(laid_last).style, mt::TapeStyle::Ivory);
  EXPECT_EQ(app->tool_styles->mask_style, mt::TapeStyle::Graphite);
  EXPECT_EQ(settings_file().last_mask_style, mt::TapeStyle::Graphite);
}

// The row restyles the tape laid last while its tool stays in hand; once another tool was taken,
// that tape is let go: a later change arms the tool and the settings and leaves the tape alone.
TEST_F(AppBarStylesTest, TheTapeLaidLastIsLetGoWhenTheToolChanges) {
  namespace mt = shared::masking_tape;
  pick(ToolType::MaskingTape);
  const sh::Vec2 at = on_page(*app, 0, 0.2f, 0.4f);
  drag_in_frames(h, *app, at, {at.x + 80, at.y + 12}, 10);
  const auto ids = instrument_testing::stored_ids(*app, instrument_testing::Stored::Masks);
  ASSERT_EQ(ids.size(), 1u);
  const std::string tape = ids[0];
  ASSERT_TRUE(click_control("Ivory \u23f7"));
  ASSERT_TRUE(click_control("Graphite"));
  ASSERT_EQ(records().masks.at(tape).style, mt::TapeStyle::Graphite) << "the tape just laid takes the change";
  pick(ToolType::Pen);
  pick(ToolType::MaskingTape);
  EXPECT_FALSE(app->board->tools->instruments->last_tape.has_value());
  ASSERT_TRUE(click_control("Graphite \u23f7"));
  ASSERT_TRUE(click_control("White"));
  EXPECT_EQ(records().masks.at(tape).style, mt::TapeStyle::Graphite);
  EXPECT_EQ(app->tool_styles->mask_style, mt::TapeStyle::White);
  EXPECT_EQ(settings_file().last_mask_style, mt::TapeStyle::White);
}

// The page pill's page-view key shows the layout on screen: lit (its outline in the lit colour)
// while the user's own view shows facing pages, unlit while it shows one page.
TEST_F(AppBarStylesTest, ThePageViewKeyShowsTheLayoutOnScreen) {
  auto lit = [&] {
    h.run_frames_until_idle(*app, 4);
    h.run_frame(*app);
    const auto key = ui::chrome::rect_of(ImGui::GetCurrentContext(), "page_view");
    EXPECT_TRUE(key.has_value());
    if (!key) return false;
    const uint32_t outline = theme::to_toolkit(ui::chrome::key_colors(theme::active_theme(h.imgui())).lit_outline) & 0x00FFFFFF;
    for (ImGuiWindow* w : h.imgui()->Windows) {
      if (!w->Active || std::string_view(w->Name) != "page_pill") continue;
      for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        if ((v.col & 0x00FFFFFF) == outline && v.pos.x >= key->min.x - 1 && v.pos.x <= key->max.x + 1 &&
            v.pos.y >= key->min.y - 1 && v.pos.y <= key->max.y + 1)
          return true;
    }
    return false;
  };
  app->board->page_view.own_page_view_mode = canvas::PageViewMode::TwoPage;
  EXPECT_TRUE(lit()) << "facing pages";
  app->board->page_view.own_page_view_mode = canvas::PageViewMode::Single;
  EXPECT_FALSE(lit()) << "one page";
}

// The metric ruler's row arms the next ruler: a beat more and a new colour stay the tool's after
// a restart.
TEST_F(AppBarStylesTest, TheMetricRulersArmingSurvivesARestart) {
  pick(ToolType::MetricRuler);
  instrument_testing::clear_selection(*app);
  const auto beats = app->tool_styles->metric_ruler_config.num_beats;
  ASSERT_TRUE(click_control("+", true)) << "More beats";
  EXPECT_EQ(app->tool_styles->metric_ruler_config.num_beats, beats + 1);
  const Rgba8 shown = {app->tool_styles->metric_ruler_color[0], app->tool_styles->metric_ruler_color[1],
                       app->tool_styles->metric_ruler_color[2], 255};
  char swatch[16];
  std::snprintf(swatch, sizeof swatch, "swatch%02x%02x%02x", shown.r, shown.g, shown.b);
  ASSERT_TRUE(click_control(swatch)) << "the colour popup's swatch";
  ASSERT_TRUE(click_control("swatch1c4296"));
  EXPECT_EQ(app->tool_styles->metric_ruler_color, kInkBlue);
  const history::HistoryConfig file = settings_file();
  EXPECT_EQ(file.last_metric_ruler_config.num_beats, beats + 1);
  EXPECT_EQ(file.last_metric_ruler_color, kInkBlue);
  restart();
  EXPECT_EQ(app->tool_styles->metric_ruler_config.num_beats, beats + 1);
  EXPECT_EQ(app->tool_styles->metric_ruler_color, kInkBlue);
}

// The rail-mix key moves the click track on, both rails → top → bottom → both, for the ruler in
// hand and for a selected ruler with a custom rhythm; the click track plays the mix the key shows.
TEST_F(AppBarStylesTest, TheRailMixKeyMovesTheClickTrackOn) {
  using shared::ruler_audio::RailMix;
  notation_tools::RulerArming& arming = app->board->tools->instruments->ruler_arming;
  pick(ToolType::MetricRuler);
  instrument_testing::clear_selection(*app);
  EXPECT_FALSE(drawn("T+B")) << "one rail: no mix to choose";
  app->tool_styles->metric_ruler_config.polyrhythm = shared::metric_ruler::PolyrhythmRatio{3, 2};
  h.run_frames_until_idle(*app, 4);
  struct Step {
    const char* shown;
    RailMix after;
  };
  for (const Step& s : {Step{"T+B", RailMix::TopOnly}, Step{"T", RailMix::BottomOnly}, Step{"B", RailMix::BothRails}}) {
    ASSERT_TRUE(click_control(s.shown)) << s.shown;
    EXPECT_EQ(arming.mix, s.after) << "after " << s.shown;
  }
  ASSERT_TRUE(click_control("T+B"));
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(drawn("T")) << "the row shows the mix it set";
  EXPECT_FALSE(drawn("T+B"));

  // A selected ruler whose rhythm is the custom one has two rails too.
  app->tool_styles->metric_ruler_config.polyrhythm.reset();
  arming.custom = true;
  const sh::Vec2 at = on_page(*app, 0, 0.2f, 0.4f);
  drag_in_frames(h, *app, at, {at.x + 120, at.y}, 10);
  const auto rulers = records().metric_rulers;
  ASSERT_EQ(rulers.size(), 1u);
  ASSERT_EQ(records().metric_ruler_rhythms.count(rulers.begin()->first), 1u) << "placed with a custom rhythm";
  arming.mix = RailMix::BothRails;
  pick(ToolType::Mover);
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::MetricRuler{rulers.begin()->first}});
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(click_control("T+B")) << "the selected ruler's row";
  EXPECT_EQ(arming.mix, RailMix::TopOnly);
}

// The click track starts on the application's audio output mode: the synthetic device plays it;
// any value but the system's device and the synthetic one is no device, whose text follows the
// warning sign in the toast, and no click track is left.
TEST_F(AppBarStylesTest, TheClickTrackStartsOnTheApplicationsAudioOutputMode) {
  pick(ToolType::MetricRuler);
  instrument_testing::clear_selection(*app);
  h.run_frames_until_idle(*app, 4);
  struct Case {
    std::uint8_t mode;
    bool plays;
  };
  for (const Case c : {Case{1, true}, Case{2, false}, Case{255, false}}) {
    app->audio_output_mode = c.mode;
    const std::size_t toasts = app->board->toasts.size();
    EXPECT_EQ(toggle_clicks(), c.plays) << int(c.mode);
    if (c.plays) {
      EXPECT_EQ(app->board->toasts.size(), toasts) << int(c.mode);
      EXPECT_FALSE(toggle_clicks()) << "stopped again";
      continue;
    }
    ASSERT_EQ(app->board->toasts.size(), toasts + 1) << int(c.mode);
    EXPECT_EQ(app->board->toasts.back(),
              "\u26A0\uFE0F No audio output device found. Check your system sound settings.");
    EXPECT_FALSE(app->board->tools->instruments->ruler_playback.playing_ruler) << int(c.mode);
  }
}

// Taking up another tool closes what the last one held: the keyboard diagram's editor is
// committed (its edit reaches the document), and the mark placed last and the notation tool's
// held mark are let go.
TEST_F(AppBarStylesTest, AChangeOfToolClosesWhatTheLastToolHeld) {
  pick(ToolType::PianoKeyboardDiagram);
  click_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.3f));
  const auto boards = instrument_testing::stored_piano_keyboards(*app);
  ASSERT_EQ(boards.size(), 1u);
  shared::piano_keyboard::PianoKeyboardData edited = boards.begin()->second;
  ASSERT_GE(edited.keys.size(), 2u) << "the armed preset's dots";
  edited.keys.pop_back();
  InstrumentTools& it = *app->board->tools->instruments;
  it.dials.keyboard.editor = instrument_tools::PianoKeyboardEditor{edited.id, edited};
  it.last_placed = tools::SelectedItem{tools::selected::PianoKeyboard{edited.id}};
  it.notation_armed = 3;
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(it.dials.keyboard.editor.has_value()) << "open while its tool is in hand";
  ASSERT_TRUE(it.last_placed.has_value());
  ASSERT_EQ(it.notation_armed, 3);
  pick(ToolType::Pen);
  EXPECT_FALSE(it.dials.keyboard.editor.has_value());
  EXPECT_EQ(instrument_testing::stored_piano_keyboards(*app).at(edited.id).keys.size(), edited.keys.size());
  EXPECT_FALSE(it.last_placed.has_value());
  EXPECT_EQ(it.notation_armed, 255);
}

// A change of tool lets go of the guide laid last (its row restyles it no more), but not of the
// ruler laid last: that ruler stays the one the rhythm editor and the click track work on until
// another ruler is laid, so a beat more after Pen and back still reaches it.
TEST_F(AppBarStylesTest, AChangeOfToolLetsGoOfTheGuideLaidLastButNotOfTheRuler) {
  InstrumentTools& it = *app->board->tools->instruments;
  pick(ToolType::PianoPedalLine);
  instrument_testing::clear_selection(*app);
  const sh::Vec2 at = on_page(*app, 0, 0.2f, 0.3f);
  drag_in_frames(h, *app, at, {at.x + 120, at.y}, 10);
  ASSERT_EQ(instrument_testing::stored_count(*app, instrument_testing::Stored::PianoGuides), 1u);
  ASSERT_TRUE(it.piano_guides.last_placed.has_value());
  pick(ToolType::Pen);
  pick(ToolType::PianoPedalLine);
  EXPECT_FALSE(it.piano_guides.last_placed.has_value());

  pick(ToolType::MetricRuler);
  const sh::Vec2 from = on_page(*app, 0, 0.2f, 0.5f);
  drag_in_frames(h, *app, from, {from.x + 120, from.y}, 10);
  const auto rulers = records().metric_rulers;
  ASSERT_EQ(rulers.size(), 1u);
  const std::string ruler = rulers.begin()->first;
  const auto beats = rulers.begin()->second.config.num_beats;
  pick(ToolType::Pen);
  pick(ToolType::MetricRuler);
  instrument_testing::clear_selection(*app);
  EXPECT_EQ(it.last_ruler, std::optional<std::string>(ruler));
  ASSERT_TRUE(click_control("+", true)) << "More beats";
  EXPECT_EQ(records().metric_rulers.at(ruler).config.num_beats, beats + 1);
}

// With the foot of page 0 and the head of page 1 on screen, a drag let go over the other page
// lays nothing, whichever drag tool is in hand; the same drag within page 0 lays one mark.
TEST_F(AppBarStylesTest, ADragLetGoOverAnotherPageLaysNothing) {
  using instrument_testing::Stored;
  const sh::Vec2 from = scroll_to_the_foot_of_page_0();
  ASSERT_LT(on_page(*app, 1, 0.6f, 0.05f).y, ImGui::GetIO().DisplaySize.y - 20) << "the head of page 1 is on screen";
  ASSERT_GT(from.y, 60) << "the foot of page 0 is on screen";
  struct Case {
    ToolType tool;
    std::function<std::size_t()> count;
  };
  auto stored = [&](Stored kind) { return [this, kind] { return instrument_testing::stored_count(*app, kind); }; };
  const Case cases[] = {
      {ToolType::Ligado, stored(Stored::Ligados)},
      {ToolType::MaskingTape, stored(Stored::Masks)},
      {ToolType::MetricRuler, stored(Stored::MetricRulers)},
      {ToolType::HairpinGuide, stored(Stored::HairpinGuides)},
      {ToolType::ShiftGuide, stored(Stored::ViolinGuides)},
      {ToolType::PianoPedalLine, stored(Stored::PianoGuides)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tools::tool_name(c.tool));
    pick(c.tool);
    instrument_testing::clear_selection(*app);
    const std::size_t before = c.count();
    drag_in_frames(h, *app, from, on_page(*app, 1, 0.6f, 0.05f), 12);
    h.run_frames_until_idle(*app, 4);
    EXPECT_EQ(c.count(), before) << "let go over page 1";
    instrument_testing::clear_selection(*app);
    drag_in_frames(h, *app, from, on_page(*app, 0, 0.6f, 0.9f), 12);
    h.run_frames_until_idle(*app, 4);
    EXPECT_EQ(c.count(), before + 1) << "let go over page 0";
    instrument_testing::clear_selection(*app);
  }
}

// A rubber band dragged past its page's right edge and let go beside the page is laid on that
// page with its end held at the edge; let go on the page, its end is where it was let go. The
// barre's band opens its dial with that end; the ruler, the barre and the tape strip keep the
// press's height.
TEST_F(AppBarStylesTest, ABandDraggedPastItsPageEndsAtThePagesEdge) {
  using End = std::optional<std::pair<std::uint16_t, model::Point>>;
  struct Case {
    ToolType tool;
    bool level;                      // the end keeps the press's height
    std::function<End()> newest;     // the page and end of the band the drag laid
  };
  std::set<std::string> seen;
  // The one record of a table that was not there before the drag.
  auto fresh = [&seen](const auto& table, auto end_of) -> End {
    End out;
    for (const auto& [id, rec] : table)
      if (seen.insert(id).second) out = std::pair{rec.page_index, end_of(rec)};
    return out;
  };
  const Case cases[] = {
      {ToolType::Ligado, false,
       [&] { return fresh(records().ligados, [](const model::LigadoData& l) { return l.end; }); }},
      {ToolType::MaskingTape, true,  // a strip lies level through its press: its right end and middle
       [&] {
         return fresh(records().masks, [](const shared::masking_tape::MaskingTapeData& t) {
           return model::Point{std::max(t.start[0], t.end[0]), (t.start[1] + t.end[1]) / 2};
         });
       }},
      {ToolType::MetricRuler, true,
       [&] {
         return fresh(records().metric_rulers, [](const shared::metric_ruler::MetricRulerData& r) { return r.end; });
       }},
      {ToolType::Barre, true,
       [&]() -> End {
         auto& dial = overlays::frame_state(*app).barre_dial;
         if (!dial) return std::nullopt;
         End out = std::pair{dial->page, model::Point{dial->end_x, dial->anchor.y}};
         h.tap_key(sh::Key::Escape);  // closes the dial and puts the tool down
         h.run_frames_until_idle(*app, 4);
         pick(ToolType::Barre);
         return out;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tools::tool_name(c.tool));
    pick(c.tool);
    instrument_testing::clear_selection(*app);
    c.newest();  // what the table holds already
    ASSERT_LT(on_page(*app, 0, 1.06f, 0.5f).x, ImGui::GetIO().DisplaySize.x - 10)
        << "the margin right of the page is on screen";
    // Each drag starts at its own height, off the bands laid before.
    struct Drag {
      float from_y, to_x, end_x;
    };
    for (const Drag& d : {Drag{0.3f, 1.06f, 1.0f}, Drag{0.6f, 0.8f, 0.8f}}) {
      drag_in_frames(h, *app, on_page(*app, 0, 0.5f, d.from_y), on_page(*app, 0, d.to_x, d.from_y + 0.05f), 12);
      h.run_frames_until_idle(*app, 4);
      const End end = c.newest();
      ASSERT_TRUE(end) << "a band was laid";
      EXPECT_EQ(end->first, 0);
      EXPECT_NEAR(end->second[0], d.end_x, 0.01f);
      EXPECT_NEAR(end->second[1], c.level ? d.from_y : d.from_y + 0.05f, 0.01f);
      instrument_testing::clear_selection(*app);
    }
  }
}

// A voice trace belongs to the page it began on: let go over the next page, it is still laid on
// its own page, its last points along that page's foot (the pointer past the page is held to it).
TEST_F(AppBarStylesTest, AVoiceTraceLetGoOverAnotherPageIsLaidOnItsOwnPage) {
  const sh::Vec2 from = scroll_to_the_foot_of_page_0();
  ASSERT_LT(on_page(*app, 1, 0.6f, 0.05f).y, ImGui::GetIO().DisplaySize.y - 20) << "the head of page 1 is on screen";
  ASSERT_GT(from.y, 60) << "the foot of page 0 is on screen";
  pick(ToolType::VoiceHighlighter);
  instrument_testing::clear_selection(*app);
  const std::size_t before = records().voice_highlights.size();
  drag_in_frames(h, *app, from, on_page(*app, 1, 0.6f, 0.05f), 12);
  h.run_frames_until_idle(*app, 4);
  ASSERT_EQ(records().voice_highlights.size(), before + 1) << "let go over page 1";
  float lowest = 0;
  for (const auto& [id, v] : records().voice_highlights) {
    EXPECT_EQ(v.page_index, 0) << id;
    for (const auto& p : v.points) lowest = std::max(lowest, p[1]);
  }
  EXPECT_FLOAT_EQ(lowest, 1.0f) << "the trace ran on to page 0's foot and no further";
}

// While the ruler's click track plays, the window keeps drawing: each frame asks for the next
// within 16 ms, so the clicks stay in step with the ruler shown.
TEST_F(AppBarStylesTest, ThePlayingRulerAsksForItsNextFrame) {
  ASSERT_TRUE(play_a_new_ruler());
  for (int i = 0; i < 3; ++i) {
    const sh::FrameResult r = h.run_frame(*app);
    ASSERT_TRUE(app->board->tools->instruments->ruler_playback.running());
    ASSERT_TRUE(r.repaint_requested || r.repaint_after.has_value()) << "frame " << i;
    if (!r.repaint_requested) {
      EXPECT_LE(*r.repaint_after, std::chrono::milliseconds(16)) << "frame " << i;
    }
  }
  EXPECT_FALSE(toggle_clicks()) << "stopped";
}

// A screen that takes the window (a picture being converted) hides the board, but the ruler's
// click track is still looked after in each of its frames: once neither the ruler tool nor a ruler
// is in hand, the clicks stop there as they do with the board shown.
TEST_F(AppBarStylesTest, TheRulerClickTrackIsLookedAfterWhileAScreenTakesTheWindow) {
  ASSERT_TRUE(play_a_new_ruler());
  h.run_frame(*app);
  ASSERT_TRUE(app->board->tools->instruments->ruler_playback.running());
  app->documents->picture.converting = true;
  set_current_tool(*app, ToolType::Pen);
  instrument_testing::clear_selection(*app);
  app->board->drawn = {};
  h.run_frame(*app);
  EXPECT_TRUE(app->board->drawn.page_rects.empty()) << "the board is not drawn under the screen";
  EXPECT_FALSE(app->board->tools->instruments->ruler_playback.running()) << "the clicks stopped under the screen";
  app->documents->picture.converting = false;
}

// The click track's ruler shows where it plays: a green line across it in the window, gone once
// the clicks stop. The rhythm editor of a ruler with a custom rhythm stands where the board
// painted that ruler, its two ends inside.
TEST_F(AppBarStylesTest, ThePlayingRulerShowsItsPlayheadAndItsEditorStandsWhereItWasPainted) {
  pick(ToolType::MetricRuler);
  app->board->tools->instruments->ruler_arming.custom = true;
  const sh::Vec2 at = on_page(*app, 0, 0.2f, 0.4f);
  drag_in_frames(h, *app, at, {at.x + 120, at.y}, 10);
  ASSERT_EQ(instrument_testing::stored_count(*app, instrument_testing::Stored::MetricRulers), 1u);
  h.run_frames_until_idle(*app, 4);
  h.run_frame(*app);
  const std::optional<theme::Rect> anchor = canvas::rhythm_anchor(h.imgui());
  ASSERT_TRUE(anchor.has_value()) << "the editor's ruler was painted";
  EXPECT_TRUE(anchor->contains({at.x + 2, at.y}) && anchor->contains({at.x + 118, at.y}))
      << anchor->min.x << "," << anchor->min.y << " " << anchor->max.x << "," << anchor->max.y;
  const ImU32 green = theme::to_toolkit(theme::rgba(43, 162, 86, 230));
  auto playhead_drawn = [&] {
    h.run_frame(*app);
    for (ImGuiWindow* w : h.imgui()->Windows) {
      if (!w->Active) continue;
      for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        if (v.col == green && v.pos.x >= at.x - 1 && v.pos.x <= at.x + 121) return true;
    }
    return false;
  };
  EXPECT_FALSE(playhead_drawn()) << "no clicks, no playhead";
  ASSERT_TRUE(toggle_clicks());
  EXPECT_TRUE(playhead_drawn());
  EXPECT_FALSE(toggle_clicks()) << "stopped";
  EXPECT_FALSE(playhead_drawn());
}

// Marks the document holds from the file or from a room peer, which this session's tools never
// wrote: selected with the Mover, each shows its own customizing row, in its own colour where the
// row offers colours.
TEST_F(AppBarStylesTest, AMarkOnlyTheDocumentHoldsShowsItsOwnRowWhenSelected) {
  using K = tools::SelKind;
  namespace it = instrument_testing;
  const std::array<std::uint8_t, 4> red{0xC4, 0x28, 0x28, 255};
  const std::string me = app->local_participant_name();
  model::StrokeData stroke;
  stroke.color = red;
  model::TextData text;
  text.text = "dolce";
  text.color = red;
  model::LigadoData ligado;
  ligado.color = red;
  model::FretboardDiagramData diagram;
  diagram.color = red;
  model::ZorvStampData zorv;
  zorv.color = red;
  shared::notation_stamp::NotationStampData notation;
  notation.symbol = shared::notation_stamp::NotationSymbol::Fermata;
  notation.color = red;
  shared::metric_ruler::MetricRulerData ruler;
  ruler.end = {0.5f, 0};
  model::AudioData voice;
  shared::violin_stamp::ViolinStampData bow;
  bow.symbol = shared::violin_stamp::ViolinSymbol::DownBow;
  struct Case {
    K kind;
    std::string id;
    std::function<void(const std::string&)> write;
    std::string label;
    bool coloured;
  };
  const auto from_elsewhere = [&](auto& r) {
    return [&r, &me, this](const std::string& id) {
      r.id = id;
      r.author = me;
      it::write_from_elsewhere(*app, r);
    };
  };
  const Case cases[] = {
      {K::Stroke, "stroke-elsewhere", from_elsewhere(stroke), "Customizing Stroke", true},
      {K::Text, "text-elsewhere", from_elsewhere(text), "Customizing Text", true},
      {K::Ligado, "ligado-elsewhere", from_elsewhere(ligado), "\u2312 Customizing Ligado", true},
      {K::FretboardDiagram, "diagram-elsewhere", from_elsewhere(diagram), "Customizing Fretboard", true},
      {K::ZorvStamp, "zorv-elsewhere", from_elsewhere(zorv), ui::toolbar::zorv_badge(uint8_t(zorv.finger)), true},
      {K::NotationStamp, "notation-elsewhere", from_elsewhere(notation),
       notation_palette::selected_badge(notation.symbol), true},
      {K::MetricRuler, "ruler-elsewhere", from_elsewhere(ruler), "\u2669 Customizing Metric Ruler", false},
      {K::Audio, "voice-elsewhere", from_elsewhere(voice), "\u25b6 Play Voice Note", false},
      {K::ViolinStamp, "violin-elsewhere",
       [&](const std::string& id) {
         bow.id = id;
         bow.author = me;
         it::write_violin_stamp(*app, bow);
       },
       "\U0001d1aa Bow", false},
  };
  pick(ToolType::Mover);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    c.write(c.id);
    h.run_frames_until_idle(*app, 4);
    it::select(*app, tools::selection_of(c.kind, c.id));
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    EXPECT_NE(ui::toolbar::traced(c.label), nullptr) << "the row of the selected mark";
    if (c.coloured) {
      const ui::toolbar::TracedItem* own = ui::toolbar::traced("swatchc42828");
      EXPECT_TRUE(own && own->selected) << "the mark's own colour";
    }
    ui::toolbar::set_trace(false);
    it::clear_selection(*app);
  }
}

// A selected text or stamp restyled in its customizing row: a new colour becomes the tool's
// colour and leaves the tool's size alone, a new size the tool's size and leaves its colour; the
// settings keys take the record's whole look either way.
TEST_F(AppBarStylesTest, ACustomizingRowArmsOnlyWhatChangedAndSavesTheRecordsLook) {
  namespace it = instrument_testing;
  using HC = history::HistoryConfig;
  const tools::Rgba red{0xC4, 0x28, 0x28, 255}, grey{0x3A, 0x3A, 0x3C, 255};
  const std::string me = app->local_participant_name();
  struct Case {
    tools::SelKind kind;
    std::string slider;
    float lowest;
    std::vector<tools::Rgba HC::*> colour_keys;
    std::vector<float HC::*> size_keys;
  };
  const Case cases[] = {
      {tools::SelKind::Text, "Font Size", 8, {&HC::last_text_color}, {&HC::last_text_size}},
      {tools::SelKind::ZorvStamp,
       "Size",
       10,
       {&HC::last_zorv_color, &HC::last_lh_color, &HC::last_string_color},
       {&HC::last_zorv_size, &HC::last_lh_size, &HC::last_string_size}},
  };
  pick(ToolType::Mover);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    const bool text = c.kind == tools::SelKind::Text;
    const std::string id = text ? "text-look" : "zorv-look";
    if (text) {
      model::TextData r;
      r.id = id;
      r.author = me;
      r.text = "dolce";
      r.color = red;
      r.size = 40;
      it::write_from_elsewhere(*app, r);
    } else {
      model::ZorvStampData r;
      r.id = id;
      r.author = me;
      r.color = red;
      r.size = 40;
      it::write_from_elsewhere(*app, r);
    }
    h.run_frames_until_idle(*app, 4);
    const tools::StampPair pair = tools::stamp_pair(*app->tool_styles);
    tools::Rgba& armed_colour = text ? app->tool_styles->text_color : *pair.color;
    float& armed_size = text ? app->tool_styles->text_size : *pair.size;
    auto record = [&] {
      const auto r = records();
      return text ? std::pair{canvas::view_frame::load(r.texts.at(id)).color, r.texts.at(id).size}
                  : std::pair{canvas::view_frame::load(r.zorv_stamps.at(id)).color, r.zorv_stamps.at(id).size};
    };
    auto keys_hold = [&](tools::Rgba colour, float size) {
      const HC file = settings_file();
      for (auto k : c.colour_keys) EXPECT_EQ(file.*k, colour);
      for (auto k : c.size_keys) EXPECT_EQ(file.*k, size);
    };
    armed_colour = grey;
    armed_size = 60;
    it::select(*app, tools::selection_of(c.kind, id));
    h.run_frames_until_idle(*app, 4);

    ASSERT_TRUE(click_control("swatch1c4296"));
    EXPECT_EQ(record(), std::pair(kInkBlue, 40.0f));
    EXPECT_EQ(armed_colour, kInkBlue);
    EXPECT_EQ(armed_size, 60.0f) << "a colour change leaves the tool's size";
    keys_hold(kInkBlue, 40.0f);

    armed_colour = grey;
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const ui::toolbar::TracedItem* slider = ui::toolbar::traced(c.slider);
    ASSERT_NE(slider, nullptr);
    const sh::Vec2 left{slider->rect.min.x + 2, (slider->rect.min.y + slider->rect.max.y) / 2};
    ui::toolbar::set_trace(false);
    click_in_frames(h, *app, left);  // the track's left end: the lowest size
    EXPECT_EQ(record(), std::pair(kInkBlue, c.lowest));
    EXPECT_EQ(armed_size, c.lowest);
    EXPECT_EQ(armed_colour, grey) << "a size change leaves the tool's colour";
    keys_hold(kInkBlue, c.lowest);
    it::clear_selection(*app);
  }
}

// A ruler the document holds from the file or from a room peer: selected, its click track plays
// its own metre and rhythm, its rhythm editor opens beside it and writes its edits, and a change
// of the armed ruler restyles it.
TEST_F(AppBarStylesTest, ARulerOnlyTheDocumentHoldsPlaysEditsAndRestyles) {
  namespace mr = shared::metric_ruler;
  namespace ra = shared::ruler_audio;
  namespace it = instrument_testing;
  pick(ToolType::Mover);
  mr::MetricRulerData ruler;
  ruler.id = "ruler-from-the-file";
  ruler.author = app->local_participant_name();
  ruler.start = {0.2f, 0.4f};
  ruler.end = {0.6f, 0.4f};
  ruler.config.num_beats = 7;
  mr::CustomRhythm rhythm;
  rhythm.notes = {mr::RhythmNote{}, mr::RhythmNote{}};
  it::write_from_elsewhere(*app, ruler);
  it::write_rhythm_from_elsewhere(*app, ruler.id, rhythm);
  h.run_frames_until_idle(*app, 4);
  it::select(*app, tools::SelectedItem{tools::selected::MetricRuler{ruler.id}});
  h.run_frames_until_idle(*app, 4);
  notation_tools::RulerContext c = instrument_steps::ruler_context(instrument_calls::deps(*app));
  ASSERT_NE(c.armed.config.num_beats, ruler.config.num_beats) << "the armed ruler differs from the file's";

  const ra::AudioTimeline own =
      ra::apply_rail_mix(ra::calculate_custom_audio_timeline(ruler.config, rhythm, c.armed.tempo), c.armed.mix);
  const ra::AudioTimeline armed = ra::apply_rail_mix(ra::calculate_audio_timeline(c.armed.config, c.armed.tempo), c.armed.mix);
  ASSERT_NE(own, armed);
  EXPECT_EQ(app->metric_ruler_playback_timeline(), own) << "the click track plays the ruler's own rhythm";

  EXPECT_TRUE(drawn("Done")) << "the rhythm editor stands beside the selected ruler";
  ASSERT_TRUE(app->edit_metric_ruler_rhythm(mr::Rail::Top, notation_tools::rhythm_edit::Place{mr::RhythmNote{}}));
  const auto edited = it::stored_rhythm(*app, ruler.id);
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->notes.size(), 3u) << "the edit joins the ruler's own rhythm";

  const std::array<std::uint8_t, 4> blue{0x1c, 0x42, 0x96, 255};
  app->tool_styles->metric_ruler_color = blue;
  ASSERT_TRUE(app->apply_metric_ruler_arming());
  const auto rulers = it::stored_rulers(*app);
  ASSERT_EQ(rulers.size(), 1u);
  EXPECT_EQ(rulers.at(ruler.id).color, blue) << "the armed look restyles the ruler";
  EXPECT_EQ(rulers.at(ruler.id).start, ruler.start) << "where it lies stays";
}

// The ruler's operations on the application object, as the page tool, the options row and the
// rhythm editor reach them: a click places a ruler 0.2 of the page wide (stopping at the right
// edge), with an empty rhythm and no polyrhythm while the custom switch is on; the editor closed
// for it stays closed until the arming is applied with the switch on; edits that do not fit are
// refused; the switch turned off takes the rhythm away; the click track plays the target ruler.
TEST_F(AppBarStylesTest, TheRulersOperationsAreTheApplicationsOwn) {
  namespace it = instrument_testing;
  namespace re = notation_tools::rhythm_edit;
  namespace mr = shared::metric_ruler;
  namespace ra = shared::ruler_audio;
  pick(ToolType::MetricRuler);
  app->board->tools->instruments->ruler_arming.custom = true;
  app->tool_styles->metric_ruler_config.polyrhythm = mr::PolyrhythmRatio{3, 2};
  app->place_metric_ruler(0, std::nullopt, {0.9f, 0.4f}, 600.0f);
  const auto rulers = it::stored_rulers(*app);
  ASSERT_EQ(rulers.size(), 1u);
  const mr::MetricRulerData placed = rulers.begin()->second;
  EXPECT_EQ(placed.start, (mr::RulerPoint{0.9f, 0.4f}));
  EXPECT_EQ(placed.end, (mr::RulerPoint{1.0f, 0.4f})) << "0.2 wide, stopped at the edge";
  EXPECT_FALSE(placed.config.polyrhythm.has_value()) << "a custom rhythm has no polyrhythm";
  ASSERT_TRUE(it::stored_rhythm(*app, placed.id));
  EXPECT_TRUE(it::stored_rhythm(*app, placed.id)->notes.empty());

  const auto target = app->metric_ruler_rhythm_editor_target();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->first, placed.id) << "the ruler placed last is the editor's";
  ASSERT_TRUE(app->metric_ruler_rhythm_target_config());
  EXPECT_EQ(std::get<2>(*app->metric_ruler_rhythm_target_config()), placed.config);
  app->close_metric_ruler_rhythm_editor();
  EXPECT_FALSE(app->metric_ruler_rhythm_editor_target()) << "closed for this ruler";
  EXPECT_TRUE(app->metric_ruler_rhythm_target()) << "the ruler still has its rhythm";
  EXPECT_TRUE(app->apply_metric_ruler_arming());
  EXPECT_TRUE(app->metric_ruler_rhythm_editor_target()) << "the arming with the switch on opens it again";

  struct Edit {
    const char* what;
    notation_tools::RhythmEdit edit;
    bool changed;
    std::size_t notes;
  };
  const Edit edits[] = {
      {"removing from an empty rail", re::RemoveLast{}, false, 0},
      {"a quarter note", re::Place{mr::RhythmNote{}}, true, 1},
      {"another", re::Place{mr::RhythmNote{}}, true, 2},
      {"the last one removed", re::RemoveLast{}, true, 1},
      {"the rail cleared", re::Clear{}, true, 0},
      {"clearing an empty rail", re::Clear{}, false, 0},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    EXPECT_EQ(app->edit_metric_ruler_rhythm(mr::Rail::Top, e.edit), e.changed);
    ASSERT_TRUE(it::stored_rhythm(*app, placed.id));
    EXPECT_EQ(it::stored_rhythm(*app, placed.id)->notes.size(), e.notes);
  }

  app->board->tools->instruments->ruler_arming.custom = false;
  EXPECT_TRUE(app->apply_metric_ruler_arming());
  EXPECT_FALSE(it::stored_rhythm(*app, placed.id)) << "the switch off takes the rhythm away";
  EXPECT_FALSE(app->metric_ruler_rhythm_target());
  const auto plain = app->board->tools->instruments->ruler_arming;
  EXPECT_EQ(app->metric_ruler_playback_timeline(),
            ra::apply_rail_mix(ra::calculate_audio_timeline(it::stored_rulers(*app).at(placed.id).config, plain.tempo),
                               plain.mix))
      << "the target ruler's beat grid";
  app->tool_styles->metric_ruler_config.polyrhythm.reset();
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The metric ruler's row stands its controls 6 points apart like every basic row, not at the
// options bar's 8: "Color" to its swatch, "Beats" to its "−".
TEST_F(AppBarStylesTest, TheMetricRulerRowSpacesItsControlsSixApart) {
  pick(ToolType::MetricRuler);
  instrument_testing::clear_selection(*app);
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  const std::vector<ui::toolbar::TracedItem> items = ui::toolbar::trace();
  ui::toolbar::set_trace(false);
  for (const char* caption : {"Color", "Beats"}) {
    std::size_t at = items.size();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].label == caption) at = i;
    ASSERT_LT(at + 1, items.size()) << caption;
    EXPECT_FLOAT_EQ(items[at + 1].rect.min.x - items[at].rect.max.x, 6.0f) << caption << " to " << items[at + 1].label;
  }
}

// A chord-diagram tuning held as the explicit standard list shows "Standard" marked; a click on
// it stores the standard tuning as no list, and the settings with it.
TEST_F(AppBarStylesTest, StandardClickedOverAnExplicitStandardListStoresNoList) {
  pick(ToolType::FretboardDiagram);
  instrument_testing::clear_selection(*app);
  app->tool_styles->fretboard_tuning = {"E", "B", "G", "D", "A", "E"};
  app->history->config.last_fretboard_tuning = app->tool_styles->fretboard_tuning;
  app->history->save();
  ASSERT_FALSE(settings_file().last_fretboard_tuning.empty());
  ASSERT_TRUE(drawn("Standard"));
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  ASSERT_TRUE(ui::toolbar::traced("Standard") && ui::toolbar::traced("Standard")->selected);
  ui::toolbar::set_trace(false);
  ASSERT_TRUE(click_control("Standard"));
  EXPECT_TRUE(app->tool_styles->fretboard_tuning.empty());
  EXPECT_TRUE(settings_file().last_fretboard_tuning.empty());
}

// A settings write that fails is dropped without a word, whichever road the change came by (a
// tool's options row, the View menu's tool rails): no toast or status line, the change stays in
// memory, and the next save that can write puts it in the file.
TEST_F(AppBarStylesTest, AFailedSettingsSaveIsNeitherShownNorLost) {
  struct Case {
    std::string name;
    std::function<void()> change;
    std::function<bool(const history::HistoryConfig&)> holds;
  };
  const std::vector<Case> cases = {
      {"the pen ink in the magic pen's row",
       [&] {
         pick(ToolType::MagicPen);
         ASSERT_TRUE(click_control("swatch1c4296"));
       },
       [](const history::HistoryConfig& c) { return c.last_pen_color == kInkBlue; }},
      {"the music tools' rail from the View menu",
       [&] {
         app->commands->push(commands::Command::ToggleSecondaryToolbar, std::uint8_t{1});
         h.run_frames_until_idle(*app, 4);
         EXPECT_TRUE(app->rails->shown[1]);
       },
       [](const history::HistoryConfig& c) { return c.show_music_toolbar; }},
  };
  const std::filesystem::path writable = app->history->path;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->history->path = settings.path() / "no-such-folder" / "history.json";
    const std::size_t toasts = app->board->toasts.size();
    c.change();
    h.run_frames_until_idle(*app, 4);
    for (std::size_t i = toasts; i < app->board->toasts.size(); ++i) ADD_FAILURE() << app->board->toasts[i];
    EXPECT_TRUE(c.holds(app->history->config)) << "the record in memory keeps the change";
    EXPECT_FALSE(std::filesystem::exists(app->history->path));
    EXPECT_FALSE(c.holds(settings_file())) << "the file could not take it";
    app->history->path = writable;
    app->history->save();
    EXPECT_TRUE(c.holds(settings_file())) << "the next save writes it";
  }
}

}  // namespace
}  // namespace client::app
