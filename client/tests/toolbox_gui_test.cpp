#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "client/src/ui/toolbar/toolbox_gui.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/tests/blend_count.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui_internal.h"

namespace client::ui::toolbar {
namespace {

using theme::testing::Harness;

ImVec2 centre(ui::chrome::Rect r) { return {r.center().x, r.center().y}; }

struct Strip {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  StripState state;
  HandsFree hands_free;
  ListenerHub hub;
  ToolboxFrame last;
  ui::chrome::Rect area{{10, 3}, {1270, 23}};
  std::vector<ToolboxFrame> frames;
  // What the application's menus context says of the rehearsal timeline.
  bool timeline_past = false;

  explicit Strip(float width = 1280) : h(AppTheme::SonataGold, {width, 800}) { area.max.x = width - 10; }
  void frame() {
    h.frame([&] {
      ui::chrome::begin_frame(gui);
      StripInput in;
      in.state = &state;
      in.hands_free_paused = hands_free.paused();
      in.hub = hub.snapshot();
      in.menus.menu.mode = ui::chrome::AppMode::LocalDocument;
      in.menus.menu.document_open = true;
      in.menus.menu.timeline_past = timeline_past;
      last = show_toolbox_content(gui, in, area, AppTheme::SonataGold);
      frames.push_back(last);
    });
  }
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  // A playable score's playback menu opened with its key, and the frames after it.
  void open_play_menu() {
    state.loaded_pdf_path = "/scores/a.pdf";
    state.reading_playable = 1;
    settle();
    click("score_play_menu");
    settle();
  }
  // One frame whose report is applied to the strip's state.
  std::function<void()> applied(ToolboxCalls calls = unavailable_calls()) {
    return [this, calls] {
      ui::chrome::begin_frame(gui);
      StripInput in;
      in.state = &state;
      in.calls = &calls;
      in.hands_free_paused = hands_free.paused();
      in.hub = hub.snapshot();
      in.menus.menu.mode = ui::chrome::AppMode::LocalDocument;
      last = show_toolbox_content(gui, in, area, AppTheme::SonataGold);
      frames.push_back(last);
      apply_strip_report(state, last.strip, hands_free, hub, calls, 1.0);
    };
  }
  // Clicks the centre of a recorded rectangle and applies every report of the click's frames.
  void click(std::string_view name, ToolboxCalls calls = unavailable_calls()) {
    const auto r = ui::chrome::rect_of(gui, name);
    ASSERT_TRUE(r) << name;
    frames.clear();
    h.click(centre(*r), applied(calls));
  }
};

TEST(ToolboxGui, KeysSitRightToLeftAndTheTitleBetween) {
  Strip s;
  s.state.pdf_path = "/scores/Bach Cello Suite.pdf";
  s.settle();
  const auto close = ui::chrome::rect_of(s.gui, "close_document");
  const auto prefs = ui::chrome::rect_of(s.gui, "preferences");
  const auto zin = ui::chrome::rect_of(s.gui, "zoom_in");
  const auto zout = ui::chrome::rect_of(s.gui, "zoom_out");
  ASSERT_TRUE(close && prefs && zin && zout);
  EXPECT_FLOAT_EQ(close->max.x, 1270);
  EXPECT_FLOAT_EQ(close->width(), 24);
  EXPECT_FLOAT_EQ(prefs->max.x, close->min.x - 4);
  EXPECT_LT(zout->max.x, zin->min.x);
  EXPECT_NEAR(close->center().y, 13, 0.5);
  // No playback, no eye or ear, no badge.
  EXPECT_FALSE(ui::chrome::rect_of(s.gui, "score_play"));
  EXPECT_FALSE(ui::chrome::rect_of(s.gui, "hands_free_eye"));
  EXPECT_FALSE(ui::chrome::rect_of(s.gui, "acoustic_ear"));
  EXPECT_EQ(s.last.strip.title, "Bach Cello Suite");
  EXPECT_GT(s.last.strip.menu_right, 10 + 100);  // seven menu titles
  EXPECT_FLOAT_EQ(s.last.strip.cluster_left, zout->min.x);
}

// The title is the room's name inside a named room, else the file's stem, painted in display
// order: a right-to-left name reads from its right end.
TEST(ToolboxGui, TheTitleIsPaintedInDisplayOrder) {
  struct Case {
    std::optional<std::string> room_code, room_name, pdf_path;
    std::string shown;
  };
  const Case cases[] = {
      {"R1", "\u05E9\u05DC\u05D5\u05DD", "/scores/a.pdf", "\u05DD\u05D5\u05DC\u05E9"},
      {std::nullopt, std::nullopt, "/scores/\u05E9\u05D9\u05E8.pdf", "\u05E8\u05D9\u05E9"},
      {"R1", std::nullopt, "/scores/Etude.pdf", "Etude"},
  };
  for (const Case& c : cases) {
    Strip s;
    s.state.room_code = c.room_code;
    s.state.room_name = c.room_name;
    s.state.pdf_path = c.pdf_path;
    s.settle();
    EXPECT_EQ(s.last.strip.title, c.shown) << c.shown;
  }
}

TEST(ToolboxGui, ToolsMenuIsLeftOutWhileThePastIsShown) {
  Strip s;
  s.settle();
  const float with_tools = s.last.strip.menu_right;
  s.timeline_past = true;
  s.settle();
  EXPECT_LT(s.last.strip.menu_right, with_tools - 20);
}

TEST(ToolboxGui, ZoomKeysChangeTheZoom) {
  Strip s;
  s.state.zoom = 4.5f;
  s.settle();
  s.click("zoom_in");
  EXPECT_FLOAT_EQ(s.state.zoom, 5.0f);
  s.state.zoom = 0.3f;
  s.click("zoom_out");
  EXPECT_FLOAT_EQ(s.state.zoom, 0.25f);
}

TEST(ToolboxGui, PlayIsShownButDisabledWhileThePagesAreRead) {
  Strip s;
  s.state.reading_job_running = true;
  s.settle();
  ASSERT_TRUE(ui::chrome::rect_of(s.gui, "score_play"));
  EXPECT_FALSE(ui::chrome::rect_of(s.gui, "score_play_menu")) << "no options before a playable reading";
  int toggled = 0;
  ToolboxCalls calls = unavailable_calls();
  calls.toggle_score_playback = [&]() -> base::Result<void> {
    ++toggled;
    return base::ok();
  };
  s.click("score_play", calls);
  EXPECT_EQ(toggled, 0);
  s.state.reading_job_running = false;
  s.state.loaded_pdf_path = "/scores/a.pdf";
  s.state.reading_playable = 1;
  s.settle();
  s.click("score_play", calls);
  EXPECT_EQ(toggled, 1);
  s.state.player_exists = true;
  s.settle();
  EXPECT_FALSE(ui::chrome::rect_of(s.gui, "score_play"));
  EXPECT_TRUE(ui::chrome::rect_of(s.gui, "score_pause"));
}

// While the notes under a masking tape play, the options key is offered without a playable
// reading (the play key is not), and its menu opens.
TEST(ToolboxGui, ThePlaybackOptionsKeyIsOfferedWhileHiddenBarsPlay) {
  Strip s;
  s.state.hidden_bars_playing = true;
  s.settle();
  EXPECT_FALSE(ui::chrome::rect_of(s.gui, "score_play"));
  ASSERT_TRUE(ui::chrome::rect_of(s.gui, "score_play_menu"));
  s.click("score_play_menu");
  EXPECT_TRUE(s.state.playback_menu_open);
  s.frame();
  EXPECT_TRUE(s.last.repaint) << "the pop-up shows";
  // The tape stops: the key goes and the menu closes.
  s.state.hidden_bars_playing = false;
  s.frame();
  EXPECT_FALSE(ui::chrome::rect_of(s.gui, "score_play_menu"));
  EXPECT_FALSE(s.state.playback_menu_open);
  EXPECT_FALSE(s.last.repaint);
}

TEST(ToolboxGui, PlaybackMenuOpensAndANarrowWindowClosesIt) {
  Strip s;
  s.state.loaded_pdf_path = "/scores/a.pdf";
  s.state.reading_playable = 1;
  s.settle();
  s.click("score_play_menu");
  EXPECT_TRUE(s.state.playback_menu_open);
  s.frame();
  EXPECT_TRUE(s.last.repaint);
  ASSERT_TRUE(ImGui::FindWindowByName("score_play_menu"));
  // The strip narrows to less than the playback keys need: they go, and the menu closes.
  const float field = ui::chrome::rect_of(s.gui, "strip_zoom")->width();
  s.area.max.x = s.last.strip.menu_right + 4 * 24 + field + 7 + 5 * 4 + 58;  // 58 points free
  s.frame();
  EXPECT_FALSE(s.last.strip.playback_shown);
  EXPECT_FALSE(s.last.strip.play_menu_shown);
  EXPECT_FALSE(s.state.playback_menu_open);
}

// The pop-up stands in the theme's modal frame: its rounding and its 1-point outline, drawn on the
// pop-up's own list with its shadow.
TEST(ToolboxGui, ThePlaybackMenuStandsInTheModalFrame) {
  Strip s;
  s.open_play_menu();
  ASSERT_TRUE(s.state.playback_menu_open);
  const theme::WindowFrame frame = theme::modal_frame_for(AppTheme::SonataGold);
  ImGuiWindow* popup = ImGui::FindWindowByName("score_play_menu");
  ASSERT_TRUE(popup);
  EXPECT_FLOAT_EQ(popup->WindowRounding, frame.rounding);
  EXPECT_FLOAT_EQ(popup->WindowBorderSize, frame.outline.width);
  // rgba(75, 40, 7, 60) adds light: drawn with its stored bytes on the premultiplied blend, not as
  // the toolkit's window border, which takes unmultiplied colours and would clamp it.
  const theme::Color32 o = frame.outline.color;
  const auto on_popup = [&](ImVec2 p) {
    return p.x >= popup->Pos.x - 1 && p.y >= popup->Pos.y - 1 && p.x <= popup->Pos.x + popup->Size.x + 1 &&
           p.y <= popup->Pos.y + popup->Size.y + 1;
  };
  const auto edge = ::client::testing::count_by_blend(ImGui::GetDrawData(), IM_COL32(o.r, o.g, o.b, o.a), on_popup);
  EXPECT_GT(edge.premultiplied, 0) << "the frame's outline, not the windows' border colour";
  const auto clamped = ::client::testing::count_by_blend(ImGui::GetDrawData(), theme::to_toolkit(o), on_popup);
  EXPECT_EQ(clamped.plain + clamped.premultiplied, 0);
}

// The pop-up's rows stand 10 points inside its frame, 180 points across, with the usual spacing
// and 4 points after the title, 6 after the checkbox and 6 after the tempo row between them.
TEST(ToolboxGui, ThePlaybackMenusRowsStandTheirGapsApart) {
  Strip s;
  s.state.audition_bpm = 120;
  s.open_play_menu();
  ASSERT_TRUE(s.state.playback_menu_open);
  // The title's and the checkbox's heights as the theme draws them, and the usual spacing.
  float title_h = 0, box_h = 0, spacing = 0;
  s.h.frame([&] {
    const theme::Tokens t = theme::tokens();
    theme::label({"Playback", 15, t.text_strong, theme::serif_font(15).family});
    title_h = ImGui::GetItemRectSize().y;
    bool on = true;
    theme::fancy_checkbox(on, {"Play doubtful bars", 13.5f, t.text, theme::serif_font(13.5f).family});
    box_h = ImGui::GetItemRectSize().y;
    spacing = ImGui::GetStyle().ItemSpacing.y;
  });
  s.settle();
  ImGuiWindow* popup = ImGui::FindWindowByName("score_play_menu");
  ASSERT_TRUE(popup);
  const auto up = ui::chrome::rect_of(s.gui, "score_tempo_up");
  const auto jump = ui::chrome::rect_of(s.gui, "score_jump_start");
  ASSERT_TRUE(up && jump);
  const theme::Family serif = theme::serif_font(13.5f).family;
  const float text_h =
      std::max(theme::measure_text("Tempo", 13.5f, serif).y, theme::measure_text("120 BPM", 13.5f, serif).y);
  const float row_h = std::max(20.0f, text_h);
  const float row_top = popup->Pos.y + 10 + title_h + spacing + 4 + box_h + spacing + 6;
  EXPECT_FLOAT_EQ(popup->Size.x, 200);
  EXPECT_FLOAT_EQ(jump->width(), 180);
  EXPECT_FLOAT_EQ(jump->min.x, popup->Pos.x + 10);
  EXPECT_NEAR(up->min.y, row_top + (row_h - 20) / 2, 0.01f);
  EXPECT_NEAR(jump->min.y, row_top + row_h + spacing + 6, 0.01f);
  EXPECT_NEAR(popup->Pos.y + popup->Size.y, jump->max.y + 10, 0.01f);
}

// A click of any button below the pop-up, on the board, closes it and changes nothing.
TEST(ToolboxGui, AClickOutsideThePlaybackMenuClosesIt) {
  for (const int button : {ImGuiMouseButton_Left, ImGuiMouseButton_Right, ImGuiMouseButton_Middle}) {
    SCOPED_TRACE(button);
    Strip s;
    s.open_play_menu();
    ASSERT_TRUE(s.state.playback_menu_open);
    std::vector<uint16_t> tempos;
    ToolboxCalls calls = unavailable_calls();
    calls.set_score_tempo = [&](uint16_t t) { tempos.push_back(t); };
    ImGuiWindow* popup = ImGui::FindWindowByName("score_play_menu");
    ASSERT_TRUE(popup);
    const auto frame = [&] {
      ui::chrome::begin_frame(s.gui);
      StripInput in;
      in.state = &s.state;
      in.calls = &calls;
      s.last = show_toolbox_content(s.gui, in, s.area, AppTheme::SonataGold);
      apply_strip_report(s.state, s.last.strip, s.hands_free, s.hub, calls, 1.0);
    };
    s.h.move({popup->Pos.x + 4, popup->Pos.y + popup->Size.y + 200});
    ImGui::GetIO().MouseDown[button] = true;
    s.h.frame(frame);
    ImGui::GetIO().MouseDown[button] = false;
    s.h.frame(frame);
    EXPECT_FALSE(s.state.playback_menu_open);
    EXPECT_TRUE(tempos.empty());
  }
}

// The pop-up hangs 4 points below the menu key and ends at its right edge; its checkbox hands the
// unticked setting to the score playback, and a tick that matches the setting hands nothing.
TEST(ToolboxGui, ThePlaybackMenuStandsBelowItsKeyAndForwardsTheDoubtfulBars) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored);
    Strip s;
    s.state.play_doubtful_bars = stored;
    s.open_play_menu();
    ASSERT_TRUE(s.state.playback_menu_open);
    ImGuiWindow* popup = ImGui::FindWindowByName("score_play_menu");
    const auto key = ui::chrome::rect_of(s.gui, "score_play_menu");
    ASSERT_TRUE(popup && key);
    EXPECT_FLOAT_EQ(key->width(), 24);
    // The toolkit stands windows on whole points.
    EXPECT_NEAR(popup->Pos.x, key->max.x - 200, 0.5);
    EXPECT_NEAR(popup->Pos.x + popup->Size.x, key->max.x, 0.5);
    EXPECT_NEAR(popup->Pos.y, key->max.y + 4, 0.5);
    std::vector<bool> doubtful;
    int other = 0;
    ToolboxCalls calls = unavailable_calls();
    calls.set_play_doubtful_bars = [&](bool on) { doubtful.push_back(on); };
    calls.set_score_tempo = [&](uint16_t) { ++other; };
    calls.jump_score_to_beginning = [&] { ++other; };
    // The checkbox's box, the first thing on the row under the title.
    float title_h = 0, spacing = 0;
    s.h.frame([&] {
      theme::label({"Playback", 15, theme::tokens().text_strong, theme::serif_font(15).family});
      title_h = ImGui::GetItemRectSize().y;
      spacing = ImGui::GetStyle().ItemSpacing.y;
    });
    const ImVec2 box(popup->Pos.x + 10 + 6, popup->Pos.y + 10 + title_h + spacing + 4 + 8);
    // The pointer comes to rest on the box, then clicks it.
    s.h.move(box);
    s.h.frame(s.applied(calls));
    s.h.click(box, s.applied(calls));
    EXPECT_EQ(doubtful, std::vector<bool>{!stored});
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(s.state.playback_menu_open) << "a click inside keeps the menu open";
    // The setting took the change: the next frames hand nothing more.
    s.state.play_doubtful_bars = !stored;
    for (int i = 0; i < 3; ++i) s.h.frame(s.applied(calls));
    EXPECT_EQ(doubtful.size(), 1u);
  }
}

TEST(ToolboxGui, ThePlaybackMenuKeepsTheTempoInBoundsAndJumpsWithoutClosing) {
  Strip s;
  s.state.audition_bpm = 240;
  s.open_play_menu();
  ASSERT_TRUE(s.state.playback_menu_open);
  std::vector<uint16_t> tempos;
  int jumps = 0;
  std::vector<bool> doubtful;
  ToolboxCalls calls = unavailable_calls();
  calls.set_score_tempo = [&](uint16_t t) { tempos.push_back(t); };
  calls.jump_score_to_beginning = [&] { ++jumps; };
  calls.set_play_doubtful_bars = [&](bool on) { doubtful.push_back(on); };
  s.click("score_tempo_up", calls);  // at 240 "+" is disabled
  EXPECT_TRUE(tempos.empty());
  s.click("score_tempo_down", calls);
  EXPECT_EQ(tempos, (std::vector<uint16_t>{235}));
  s.state.audition_bpm = 30;
  s.settle();
  tempos.clear();
  s.click("score_tempo_down", calls);  // at 30 "−" is disabled
  EXPECT_TRUE(tempos.empty());
  s.click("score_tempo_up", calls);
  EXPECT_EQ(tempos, (std::vector<uint16_t>{35}));
  s.click("score_jump_start", calls);
  EXPECT_EQ(jumps, 1);
  EXPECT_TRUE(s.state.playback_menu_open) << "a jump keeps the menu open";
  EXPECT_TRUE(doubtful.empty());
  // The menu key again closes it.
  s.click("score_play_menu", calls);
  EXPECT_FALSE(s.state.playback_menu_open);
}

// The tempo keys carry the signs themselves as glyphs (not painted icons), enabled inside 30..240.
TEST(ToolboxGui, TheTempoKeysAreGlyphKeysEnabledInsideTheirRange) {
  struct Case {
    uint16_t bpm;
    bool down, up;
  };
  for (const Case& c : {Case{30, false, true}, Case{35, true, true}, Case{235, true, true}, Case{240, true, false}}) {
    const TempoKeys k = tempo_keys(c.bpm);
    EXPECT_EQ(k.down.face.glyph, "\u2212") << c.bpm;
    EXPECT_EQ(k.up.face.glyph, "+") << c.bpm;
    EXPECT_EQ(k.down.face.icon, nullptr) << c.bpm;
    EXPECT_EQ(k.up.face.icon, nullptr) << c.bpm;
    EXPECT_EQ(k.down.name, "score_tempo_down");
    EXPECT_EQ(k.up.name, "score_tempo_up");
    EXPECT_EQ(k.down.title, "Slower");
    EXPECT_EQ(k.up.title, "Faster");
    EXPECT_FLOAT_EQ(k.down.size, 20);
    EXPECT_FLOAT_EQ(k.up.size, 20);
    EXPECT_EQ(k.down.enabled, c.down) << c.bpm;
    EXPECT_EQ(k.up.enabled, c.up) << c.bpm;
  }
}

// The jump row in each theme: at rest its icon in the accent colour and its text in the secondary
// text colour over nothing; hovered, the rounded fill with its outline, and the text in the text
// colour.
TEST(ToolboxGui, TheJumpRowTakesItsThemesColours) {
  struct Case {
    AppTheme theme;
    std::uint32_t hover, outline, accent, text, secondary;
  } cases[] = {
      {AppTheme::DarkRosewood, 0x201B17, 0x5A4A38, 0xD2A05C, 0xF2DDB8, 0xEDE4D6},
      {AppTheme::IvoryWhite, 0xEAEAED, 0xD2D2D7, 0x56565A, 0x121214, 0x1C1C1F},
      {AppTheme::SonataGold, 0xEFE6D8, 0xD8C8B0, 0x945517, 0x1C150D, 0x271F17},
      {AppTheme::Spruce, 0xEFE6D8, 0xD8C8B0, 0x945517, 0x1C150D, 0x271F17},
      {AppTheme::Nocturn, 0xE8F0F8, 0xCCDAEA, 0x1C69C4, 0x0E1A2A, 0x142234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.theme));
    Harness h(c.theme);
    ImGuiContext* gui = ImGui::GetCurrentContext();
    const ui::chrome::Rect area{{100, 100}, {280, 126}};
    auto draw = [&] {
      ui::chrome::begin_frame(gui);
      (void)jump_start_row(gui, area);
    };
    // The vertices in a colour on the row, of the row's own window (the tooltip's left out).
    auto count = [&](std::uint32_t rgb) {
      const ImU32 want = theme::to_toolkit(theme::rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
      int n = 0;
      for (const ImDrawVert& v : ImGui::FindWindowByName("harness")->DrawList->VtxBuffer)
        n += v.col == want && v.pos.x >= area.min.x - 1 && v.pos.x <= area.max.x + 1 && v.pos.y >= area.min.y - 1 &&
             v.pos.y <= area.min.y + 27;
      return n;
    };
    h.move({600, 600});
    h.frame(draw);
    h.frame(draw);
    EXPECT_GT(count(c.accent), 0) << "the bar and the triangle";
    EXPECT_GT(count(c.secondary), 0);
    EXPECT_EQ(count(c.text), 0);
    EXPECT_EQ(count(c.hover), 0) << "nothing behind the row at rest";
    EXPECT_EQ(count(c.outline), 0);
    h.move({150, 113});
    h.frame(draw);
    h.frame(draw);
    EXPECT_GT(count(c.hover), 0);
    EXPECT_GT(count(c.outline), 0);
    EXPECT_GT(count(c.accent), 0);
    EXPECT_GT(count(c.text), 0);
    EXPECT_EQ(count(c.secondary), 0);
  }
}

TEST(ToolboxGui, EyeAndEarFollowTheirSettings) {
  Strip s;
  s.state.hands_free_enabled = true;
  s.state.acoustic_enabled = true;
  s.settle();
  EXPECT_TRUE(ui::chrome::rect_of(s.gui, "hands_free_eye"));
  EXPECT_FALSE(ui::chrome::rect_of(s.gui, "acoustic_ear"));  // a document without pages
  s.state.page_count = 3;
  s.settle();
  // The strip's text buttons are of its control height, their glyphs of its 14-point button text.
  for (const char* name : {"hands_free_eye", "acoustic_ear"}) {
    const auto r = ui::chrome::rect_of(s.gui, name);
    ASSERT_TRUE(r) << name;
    EXPECT_FLOAT_EQ(r->max.y - r->min.y, 22) << name;
  }
  s.click("hands_free_eye");
  EXPECT_TRUE(s.hands_free.paused());
  s.click("acoustic_ear");
  EXPECT_TRUE(s.hub.paused());
  s.state.reading_present = s.state.reading_is_examined = true;
  s.state.followable = Followable::No;
  s.settle();
  s.click("acoustic_ear");
  EXPECT_TRUE(s.hub.paused());  // the struck red ear takes no click
}

// The zoom field is 20 points high, centred on the strip's middle line, its text centred in it;
// a double click types the percentage, kept within 20..500 (the zoom is that percentage over 100),
// and a drag moves it 5 per point.
TEST(ToolboxGui, TheZoomFieldIsTwentyPointsHighAndTakesTypedAndDraggedPercentages) {
  struct Case {
    const char* typed;
    float zoom;
  } cases[] = {{"900", 5.0f}, {"15", 0.2f}, {"133", 1.33f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Strip s;
    s.state.zoom = 1.0f;
    s.settle();
    const auto field = ui::chrome::rect_of(s.gui, "strip_zoom");
    ASSERT_TRUE(field);
    EXPECT_FLOAT_EQ(field->height(), 20);
    EXPECT_FLOAT_EQ(field->center().y, s.area.center().y);
    s.h.click(centre(*field), s.applied());
    s.h.click(centre(*field), s.applied());
    s.h.frame(s.applied());
    for (const char* k = c.typed; *k; ++k) {
      ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(*k));
      s.h.frame(s.applied());
    }
    s.h.tap(ImGuiKey_Enter, s.applied());
    EXPECT_FLOAT_EQ(s.state.zoom, c.zoom);
  }
  Strip s;
  s.state.zoom = 1.0f;
  s.settle();
  const auto field = ui::chrome::rect_of(s.gui, "strip_zoom");
  ASSERT_TRUE(field);
  s.h.move(centre(*field));
  s.h.press(true);
  s.h.frame(s.applied());
  for (int i = 1; i <= 4; ++i) {
    s.h.move({centre(*field).x + 4.0f * float(i), centre(*field).y});
    s.h.frame(s.applied());
  }
  s.h.press(false);
  s.h.frame(s.applied());
  // Sixteen points to the right: 80 percent more.
  EXPECT_FLOAT_EQ(s.state.zoom, 1.8f);
}

// The strip's panel across the window: the body's row 26 points high from the top of the content
// (3 points down, inside the 10-point margins), so the controls are centred 16 points below the
// window's top, and the panel holds the row with its margins, 32 points; the window the toolkit
// lays out is that tall too, so nothing of the row is cut and the board starts where it ends.
TEST(ToolboxGui, TheStripsRowIsTwentySixPointsHighFromTheContentsTop) {
  Harness h(AppTheme::SonataGold, {1280, 800});
  std::optional<theme::Rect> row, strip;
  float window_height = 0;
  h.frame([&] {
    strip = ui::toolbar::render_toolbox(false, [&](const theme::Rect& r) {
      row = r;
      window_height = ImGui::GetWindowHeight();
    });
  });
  ASSERT_TRUE(strip && row);
  EXPECT_FLOAT_EQ(strip->height(), 32);
  EXPECT_FLOAT_EQ(window_height, 32);
  EXPECT_FLOAT_EQ(row->max.y + 3, strip->max.y) << "the row ends 3 points above the panel's lower edge";
  EXPECT_FLOAT_EQ(row->min.x, 10);
  EXPECT_FLOAT_EQ(row->max.x, 1270);
  EXPECT_FLOAT_EQ(row->min.y, 3);
  EXPECT_FLOAT_EQ(row->height(), 26);
  EXPECT_FLOAT_EQ(row->center().y, 16);
  row.reset();
  h.frame([&] { EXPECT_FALSE(ui::toolbar::render_toolbox(true, [&](const theme::Rect& r) { row = r; })); });
  EXPECT_FALSE(row) << "full screen draws no strip";
}

// A strip following a presenter, with the user's own zoom span and the presenter's.
void follow(Strip& s, float own, float presenter) {
  s.state.presenter_active = true;
  s.state.own_zoom_span = own;
  s.state.presenter_zoom_span = presenter;
  s.settle();
}

TEST(ToolboxGui, BadgeShowsWhileFollowingAndMatches) {
  Strip s;
  follow(s, 1.0f, 1.02f);
  ASSERT_TRUE(ui::chrome::rect_of(s.gui, "zoom_badge"));
  s.click("zoom_badge");
  EXPECT_FLOAT_EQ(*s.state.own_zoom_span, 1.02f);
}

// Within 1 %, or without a presenter's span that is a positive normal number, the badge reads
// plain "Your zoom" and takes no click: the follower's own span stays.
TEST(ToolboxGui, APlainBadgeTakesNoClick) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), tiny = std::numeric_limits<float>::denorm_min();
  for (const float presenter : {1.005f, 0.0f, -1.0f, nan, tiny}) {
    Strip s;
    follow(s, 1.0f, presenter);
    ASSERT_TRUE(ui::chrome::rect_of(s.gui, "zoom_badge")) << presenter;
    s.click("zoom_badge");
    EXPECT_FLOAT_EQ(*s.state.own_zoom_span, 1.0f) << presenter;
  }
}

TEST(ToolboxGui, CloseInTheStripEndsAGuestLesson) {
  Strip s;
  s.state.room_code = "ABC";
  s.state.guest_lesson_room = "ABC";
  s.settle();
  int ended = 0, closed = 0;
  ToolboxCalls calls = unavailable_calls();
  calls.end_guest_lesson = [&] { ++ended; };
  calls.close_to_dashboard = [&] { ++closed; };
  s.click("close_document", calls);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(closed, 0);
}

}  // namespace
}  // namespace client::ui::toolbar
