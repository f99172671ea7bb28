#include <gtest/gtest.h>
#include <fmt/format.h>
#include <cmath>
#include <optional>


#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/paint.hpp"
#include "client/src/ui/chrome/rail_gui.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui_internal.h"
#include "platform/src/shell/cursors.hpp"

namespace client::ui::chrome {
namespace {

using theme::testing::Harness;

Key tool_key(std::string_view tool, bool selected = false, bool enabled = true) {
  const RailFace& f = rail_face(tool);
  return Key{
      f.face, tool_key_name(tool), std::string(f.label), std::string(f.key_letter), std::string(f.hint), 36, selected,
      enabled};
}

ImVec2 centre(Rect r) { return {r.center().x, r.center().y}; }

// The picker's plus is the accent at 40 % while the row is not hovered: a premultiplied colour
// whose every channel is scaled, not the accent's full channels under a lower alpha.
TEST(ChromeGui, PickerRowPlusIsTheAccentAtItsOpacity) {
  Harness h(AppTheme::DarkRosewood);
  ImGuiContext* gui = ImGui::GetCurrentContext();
  const std::vector<std::pair<tools::ToolType, bool>> offered = {{tools::ToolType::Text, false}};
  auto body = [&] {
    begin_frame(gui);
    show_favorites_picker(gui, {100, 100}, 300, offered, AppTheme::DarkRosewood);
  };
  h.move({1000, 700});
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto row = rect_of(gui, "favorites:pick:Text");
  ASSERT_TRUE(row);
  const ImVec2 mark{row->max.x - 17, row->center().y};
  const theme::Color32 faded = theme::premultiply_bytes(0xD2, 0xA0, 0x5C, 102);
  EXPECT_GT(theme::testing::vertices_in(faded, {mark.x - 6, mark.y - 6}, {mark.x + 6, mark.y + 6}), 0);
}

TEST(ChromeGui, RailIslandRecordsItsKeysAndCoversTheBoard) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  std::vector<KeyResult> results;
  auto body = [&] {
    begin_frame(gui);
    results.clear();
    show_island(gui, "tool_rail", Pivot::LeftCenter, {12, 400}, 1, AppTheme::SonataGold, [&] {
      for (auto t : {"MagicPen", "Pen", "Highlighter"})
        results.push_back(Key::show(tool_key(t, t == std::string("Pen")), gui));
      results.push_back(Key::show(tool_key("Text", false, false), gui));
    });
  };
  for (int i = 0; i < 3; ++i) h.frame(body);  // the island takes its size from the frames before
  const auto rail = rect_of(gui, "tool_rail");
  ASSERT_TRUE(rail);
  EXPECT_FLOAT_EQ(rail->min.x, 12);
  EXPECT_NEAR(rail->center().y, 400, 0.5);
  EXPECT_NEAR(rail->width(), 36 + 2 * kIslandPadding, 0.5);
  EXPECT_NEAR(rail->height(), 4 * 36 + 3 * 2 + 2 * kIslandPadding, 0.5);
  const auto pen = rect_of(gui, "tool:Pen");
  ASSERT_TRUE(pen);
  EXPECT_TRUE(covers(gui, pen->center()));
  EXPECT_FALSE(covers(gui, {600, 400}));
  EXPECT_FALSE(covers(gui, {rail->max.x + 1, rail->center().y}));

  // A click on the pencil's key reports once; the disabled key never does.
  int pen_clicks = 0, text_clicks = 0;
  auto count = [&] {
    body();
    pen_clicks += results[1].clicked;
    text_clicks += results[3].clicked;
  };
  h.click(centre(*pen), count);
  h.click(centre(*rect_of(gui, "tool:Text")), count);
  EXPECT_EQ(pen_clicks, 1);
  EXPECT_EQ(text_clicks, 0);
}

// An island is kept inside the screen (1280 × 800 here): one placed past an edge is moved back
// inside, whole (the toolkit holds a wider one to the screen's width). A bare island too.
TEST(ChromeGui, IslandsAreKeptInsideTheScreen) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  const struct {
    const char* name;
    Pivot pivot;
    Vec2 at;
    Vec2 content;
    std::optional<Vec2> top_left;  // expected, when fixed
  } cases[] = {
      {"below", Pivot::LeftTop, {100, 760}, {120, 200}, Vec2{100, 800 - 200 - 2 * kIslandPadding}},
      {"right", Pivot::LeftCenter, {1240, 300}, {120, 40}, Vec2{1280 - 120 - 2 * kIslandPadding, 300 - 20 - kIslandPadding}},
      {"above_left", Pivot::RightBottom, {50, 30}, {120, 60}, Vec2{0, 0}},
      {"inside", Pivot::Center, {640, 400}, {100, 100}, Vec2{640 - 50 - kIslandPadding, 400 - 50 - kIslandPadding}},
      {"too_wide", Pivot::CenterTop, {640, 100}, {1500, 40}, std::nullopt},
  };
  auto body = [&] {
    begin_frame(gui);
    for (const auto& c : cases)
      show_island(gui, c.name, c.pivot, c.at, 1, AppTheme::SonataGold,
                  [&] { ImGui::Dummy(ImVec2(c.content.x, c.content.y)); });
    bare_at_faded(gui, "bare", Pivot::LeftTop, {1250, 790}, 1, [] { ImGui::Dummy(ImVec2(80, 30)); });
  };
  for (int i = 0; i < 3; ++i) h.frame(body);  // the islands take their sizes from the frames before
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = rect_of(gui, c.name);
    ASSERT_TRUE(r);
    EXPECT_GE(r->min.x, 0);
    EXPECT_GE(r->min.y, 0);
    EXPECT_LE(r->max.x, 1280);
    EXPECT_LE(r->max.y, 800);
    if (c.top_left) {
      EXPECT_NEAR(r->min.x, c.top_left->x, 0.5);
      EXPECT_NEAR(r->min.y, c.top_left->y, 0.5);
    }
  }
  const auto bare = rect_of(gui, "bare");
  ASSERT_TRUE(bare);
  EXPECT_NEAR(bare->max.x, 1280, 0.5);
  EXPECT_NEAR(bare->max.y, 800, 0.5);
}

// Every island form hands back what its content returned, and records its rectangle for rect_of:
// the card (the content and its 4-point margins) of a framed island, the content's own of a bare one.
TEST(ChromeGui, IslandsReturnTheirContentsValueAndRecordTheirRectangle) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  int framed = 0, at = 0, faded = 0, bare = 0;
  std::optional<Rect> content;
  auto body = [&] {
    begin_frame(gui);
    framed = show_island(gui, "framed", Pivot::LeftTop, {100, 100}, 1, AppTheme::SonataGold, [&] {
      ImGui::Dummy(ImVec2(60, 20));
      content = Rect{{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                     {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
      return 7;
    });
    at = island_at(gui, "at", Pivot::LeftTop, [] { ImGui::Dummy(ImVec2(10, 10)); return 8; }, 300, 100,
                   AppTheme::SonataGold);
    faded = island_at_faded(gui, "faded", Pivot::LeftTop, [] { ImGui::Dummy(ImVec2(10, 10)); return 9; }, 500,
                            100, 0.5f, AppTheme::SonataGold);
    bare = bare_at_faded(gui, "bare", Pivot::LeftTop, {700, 100}, 1, [] { ImGui::Dummy(ImVec2(30, 12)); return 10; });
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  EXPECT_EQ(framed, 7);
  EXPECT_EQ(at, 8);
  EXPECT_EQ(faded, 9);
  EXPECT_EQ(bare, 10);
  const auto card = rect_of(gui, "framed");
  ASSERT_TRUE(card && content);
  EXPECT_NEAR(card->min.x, content->min.x - kIslandPadding, 0.5);
  EXPECT_NEAR(card->max.x, content->max.x + kIslandPadding, 0.5);
  EXPECT_NEAR(card->min.y, content->min.y - kIslandPadding, 0.5);
  const auto plain = rect_of(gui, "bare");
  ASSERT_TRUE(plain);
  EXPECT_NEAR(plain->width(), 30, 0.5);
  EXPECT_NEAR(plain->height(), 12, 0.5);
  EXPECT_TRUE(covers(gui, {plain->min.x, plain->min.y})) << "the bare island is among the islands";
}

// A framed island's window is its card, and the card's shadow falls below it: the shadow is
// painted where the window's own clipping would cut it, so it shows under the card and not only
// in the cut of its rounded corners.
TEST(ChromeGui, AnIslandsShadowShowsBelowItsCard) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  auto body = [&] {
    begin_frame(gui);
    show_island(gui, "shadowed", Pivot::LeftTop, {100, 100}, 1, AppTheme::SonataGold, [] {
      ImGui::Dummy(ImVec2(60, 20));
      return 0;
    });
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto card = rect_of(gui, "shadowed");
  ASSERT_TRUE(card);
  const ImGuiWindow* w = ImGui::FindWindowByName("shadowed");
  ASSERT_NE(w, nullptr);
  const ImDrawList& dl = *w->DrawList;
  float lowest_shown = card->max.y;
  for (const ImDrawCmd& cmd : dl.CmdBuffer) {
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
      const ImVec2 p = dl.VtxBuffer[dl.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset].pos;
      if (p.y <= cmd.ClipRect.w && p.x >= cmd.ClipRect.x && p.x <= cmd.ClipRect.z) lowest_shown = std::max(lowest_shown, p.y);
    }
  }
  EXPECT_GT(lowest_shown, card->max.y + 6) << "the shadow, 6 points down and blurred, shows below the card";
}

// Islands lie under ordinary windows: one first shown while a window is open stays under it, and
// a click on the island's own part does not lift it over the window. Where both lie, the window
// takes the pointer.
TEST(ChromeGui, IslandsStayUnderOrdinaryWindows) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  bool island_shown = false;
  auto body = [&] {
    begin_frame(gui);
    ImGui::SetNextWindowPos({100, 100});
    ImGui::SetNextWindowSize({300, 200});
    ImGui::Begin("Notes", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::End();
    if (island_shown)
      show_island(gui, "late", Pivot::LeftTop, {350, 250}, 1, AppTheme::SonataGold,
                  [] { ImGui::Dummy(ImVec2(100, 100)); });
  };
  const auto hovered_at = [&](ImVec2 p) {
    h.move(p);
    h.frame(body);
    h.frame(body);
    return std::string(GImGui->HoveredWindow ? GImGui->HoveredWindow->Name : "");
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  island_shown = true;
  for (int i = 0; i < 3; ++i) h.frame(body);
  EXPECT_EQ(hovered_at({430, 330}), "late");
  EXPECT_EQ(hovered_at({375, 275}), "Notes");
  h.click({430, 330}, body);
  EXPECT_EQ(hovered_at({375, 275}), "Notes");
}

// An index of n marks a second apart.
RehearsalTimelineIndex marks_a_second_apart(std::size_t n) {
  std::vector<shared::rehearsal_timeline::TimelineEntry> marks(n);
  for (std::size_t i = 0; i < n; ++i) {
    marks[i].kind = "Text";
    marks[i].at_ms = 1000 * (i + 1);
  }
  return RehearsalTimelineIndex::make(std::move(marks));
}

TEST(ChromeGui, TimelineBarActsOnItsKeysAndSlider) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  // Three marks at the live present.
  const RehearsalTimelineIndex index = marks_a_second_apart(3);
  TimelineBarInput in{Rect{{0, 20}, {1280, 800}}, &index, std::nullopt, false, 0};
  TimelineBarAction last;
  auto body = [&] {
    begin_frame(gui);
    const auto a = render_timeline_bar(gui, in, AppTheme::Nocturn);
    if (a.kind != TimelineBarAction::Kind::None) last = a;
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto bar = rect_of(gui, "timeline_bar");
  ASSERT_TRUE(bar);
  EXPECT_NEAR(bar->center().x, 640, 0.5);
  EXPECT_NEAR(bar->max.y, 788, 0.5);
  const auto slider = rect_of(gui, "timeline_slider");
  ASSERT_TRUE(slider);
  EXPECT_FLOAT_EQ(slider->width(), 220);
  // A 7-point divider, with 2 points each side, parts the slider from the keys and from the chip.
  EXPECT_NEAR(slider->min.x - rect_of(gui, "timeline_present")->max.x, 2 + kPillDividerWidth + 2, 0.01);
  EXPECT_NEAR(rect_of(gui, "timeline_speed")->min.x - slider->max.x, 2 + kPillDividerWidth + 2, 0.01);
  h.click({slider->min.x + 2, slider->center().y}, body);
  EXPECT_EQ(last.kind, TimelineBarAction::Kind::Scrub);
  EXPECT_EQ(last.count, 0u);
  last = {};
  h.click(centre(*rect_of(gui, "timeline_present")), body);  // disabled at the live present
  EXPECT_EQ(last.kind, TimelineBarAction::Kind::None);
  h.click(centre(*rect_of(gui, "timeline_back")), body);
  EXPECT_EQ(last.kind, TimelineBarAction::Kind::Back);
  h.click(centre(*rect_of(gui, "timeline_speed")), body);
  EXPECT_EQ(last.kind, TimelineBarAction::Kind::Speed);
  h.click(centre(*rect_of(gui, "timeline_close")), body);
  EXPECT_EQ(last.kind, TimelineBarAction::Kind::Close);
}

// A drag on the slider picks the count under the pointer while the pointer is known; when the
// pointer leaves the window mid-drag (its position is then unknown) the slider picks nothing,
// and picks again once the pointer is back.
TEST(ChromeGui, TheTimelineSliderPicksNothingWhileThePointerIsUnknown) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  const RehearsalTimelineIndex index = marks_a_second_apart(4);
  TimelineBarInput in{Rect{{0, 20}, {1280, 800}}, &index, std::nullopt, false, 0};
  std::vector<TimelineBarAction> acts;
  auto body = [&] {
    begin_frame(gui);
    acts.push_back(render_timeline_bar(gui, in, AppTheme::SonataGold));
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto slider = rect_of(gui, "timeline_slider");
  ASSERT_TRUE(slider);
  const float y = slider->center().y, g = slider->min.x + 8, span = slider->width() - 16;
  h.move({g + span * 0.75f, y});
  h.press(true);
  acts.clear();
  h.frame(body);
  ASSERT_EQ(acts.back().kind, TimelineBarAction::Kind::Scrub);
  EXPECT_EQ(acts.back().count, 3u);
  h.move({-3.0e38f, -3.0e38f});  // the window's pointer gone, the button still down
  acts.clear();
  h.frame(body);
  h.frame(body);
  for (const auto& a : acts) EXPECT_EQ(a.kind, TimelineBarAction::Kind::None);
  h.move({g + span * 0.5f, y});
  acts.clear();
  h.frame(body);
  ASSERT_EQ(acts.back().kind, TimelineBarAction::Kind::Scrub);
  EXPECT_EQ(acts.back().count, 2u);
  h.press(false);
  h.frame(body);
}

// The toast is one 16-point line from its top-left corner at the window's centre, 100 points up,
// whenever it fits there; a line that would run past the right edge moves left only as far as it
// must to end 8 points inside, and one wider than the window starts 8 points from its left and
// wraps inside it: a message cut by the window's edge cannot be read.
TEST(ChromeGui, TheToastStandsFromTheCentreAndEndsInsideTheWindow) {
  const std::string short_one = "Saved.";
  const std::string sentence =
      "Could not open Sonata in E minor for violin and piano.pdf: the file is damaged or incomplete, so none of its "
      "pages can be shown. Try downloading it again.";
  const float line = [&] {
    Harness measuring;
    return std::ceil(theme::measure_text(sentence, 16).x);  // whole points: windows stand on whole points
  }();
  enum class Where { Centre, MovedLeft, Wrapped };
  struct Case {
    const std::string* message;
    float width;
    Where where;
  } cases[] = {
      {&short_one, 400, Where::Centre},   {&short_one, 1600, Where::Centre}, {&sentence, 4 * line, Where::Centre},
      {&sentence, line + 200, Where::MovedLeft}, {&sentence, 800, Where::Wrapped}, {&sentence, 400, Where::Wrapped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} at {}", c.message->size(), c.width));
    Harness h(AppTheme::SonataGold, {c.width, 700});
    for (int i = 0; i < 3; ++i) h.frame([&] { toast::show(ImGui::GetCurrentContext(), *c.message); });
    ImGuiWindow* w = ImGui::FindWindowByName("##generic_toast");
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->Pos.y, 700 / 2 - 100);
    switch (c.where) {
      case Where::Centre:
        EXPECT_FLOAT_EQ(w->Pos.x, c.width / 2);
        EXPECT_LT(w->Size.y, 40) << "one line only";
        break;
      case Where::MovedLeft:
        EXPECT_LT(w->Pos.x, c.width / 2);
        EXPECT_NEAR(w->Pos.x + w->Size.x, c.width - 8, 1.0) << "ends 8 points inside the right edge";
        EXPECT_LT(w->Size.y, 40) << "still one line";
        break;
      case Where::Wrapped:
        EXPECT_FLOAT_EQ(w->Pos.x, 8);
        EXPECT_LE(w->Pos.x + w->Size.x, c.width - 8 + 1) << "inside the window";
        EXPECT_GT(w->Size.y, 40) << "wrapped onto more lines";
        break;
    }
  }
}

// The hands-free pill is laid out as the program's buttons are: its two runs at 12 points with
// the buttons' padding, 10 points each side and 8 above and below.
TEST(ChromeGui, TheHandsFreePillIsPaddedAsAButton) {
  struct Case {
    bool paused;
    const char* mark;
    const char* label;
  } cases[] = {{false, "\u26AB ", "\U0001F441 Auto-Scroll: ON"}, {true, "\u25CB ", "\U0001F441 Auto-Scroll: PAUSED"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Harness h(AppTheme::SonataGold);
    // Laid at the area's corner wherever the layout cursor stood before.
    const Rect area{{100, 100}, {400, 160}};
    theme::Response pill;
    const auto body = [&] {
      ImGui::SetCursorScreenPos({10, 10});
      pill = hands_free::pill(area, c.paused);
    };
    for (int i = 0; i < 2; ++i) h.frame(body);
    const Vec2 mark = theme::measure_text(c.mark, 12), label = theme::measure_text(c.label, 12);
    EXPECT_NEAR(pill.rect.min.x, 100, 0.01);
    EXPECT_NEAR(pill.rect.min.y, 100, 0.01);
    EXPECT_NEAR(pill.rect.width(), mark.x + label.x + 20, 0.01);
    EXPECT_NEAR(pill.rect.height(), std::max(mark.y, label.y) + 16, 0.01);
    EXPECT_FALSE(pill.clicked);
    // A click on it is its result's click, for the caller to pause or resume.
    const ImVec2 inside(pill.rect.center().x, pill.rect.center().y);
    bool clicked = false;
    h.click(inside, [&] {
      body();
      clicked = clicked || pill.clicked;
    });
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(pill.hovered);
  }
}

// In DarkRosewood an unlit key's glyph is the accent edge while the pointer is on it and the
// accent again in the very frame the pointer leaves, while the hover fill still fades out.
TEST(ChromeGui, AKeysInkFollowsThePointerNotTheFade) {
  Harness h(AppTheme::DarkRosewood);
  ImGuiContext* gui = ImGui::GetCurrentContext();
  auto body = [&] {
    begin_frame(gui);
    ImGui::SetCursorScreenPos({100, 100});
    Key::show(tool_key("LhStamp"), gui);
  };
  // Whether a vertex of the key's glyph "1" is drawn in `rgb`, fully opaque.
  auto glyph_in = [&](uint32_t rgb) {
    ImGuiWindow* w = ImGui::FindWindowByName("harness");
    if (!w) return false;
    const uint32_t want = theme::to_toolkit(theme::hex(rgb));
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
      if (v.col == want && v.pos.x > 108 && v.pos.x < 128 && v.pos.y > 108 && v.pos.y < 128) return true;
    return false;
  };
  h.move({118, 118});
  for (int i = 0; i < 20; ++i) h.frame(body);
  EXPECT_TRUE(glyph_in(0xE8B665)) << "hovered: the accent edge";
  h.move({400, 400});
  h.frame(body);
  EXPECT_FALSE(glyph_in(0xE8B665)) << "the pointer has left";
  EXPECT_TRUE(glyph_in(0xD2A05C)) << "the accent again";
}

TEST(ChromePaint, KeyShapesForLitHoveredAndDisabledKeys) {
  const Rect r{{0, 0}, {36, 36}};
  auto has = [](const theme::Shapes& s, auto pred) { return std::any_of(s.begin(), s.end(), pred); };
  const auto lit = key_shapes(tool_key("LhStamp", true), r, false, 0, false, AppTheme::DarkRosewood);
  EXPECT_TRUE(has(lit, [](auto& s) { return std::holds_alternative<theme::ShadowShape>(s); }));
  const auto text =
      std::find_if(lit.begin(), lit.end(), [](auto& s) { return std::holds_alternative<theme::TextShape>(s); });
  ASSERT_NE(text, lit.end());
  EXPECT_FLOAT_EQ(std::get<theme::TextShape>(*text).size, 16.2f);
  EXPECT_EQ(std::get<theme::TextShape>(*text).color, kDarkInk);
  EXPECT_EQ(std::get<theme::TextShape>(*text).text, "1");
  const auto rest = key_shapes(tool_key("LhStamp"), r, false, 0, false, AppTheme::SonataGold);
  EXPECT_EQ(rest.size(), 1u);  // the face alone
  const auto off = key_shapes(tool_key("LhStamp", false, false), r, false, 1, true, AppTheme::SonataGold);
  EXPECT_EQ(off.size(), 1u);  // a disabled key does not light on hover
  EXPECT_EQ(std::get<theme::TextShape>(off[0]).color, theme::rgb(0x7D, 0x6D, 0x5C));
  const auto slider = slider_shapes(Rect::from_size({0, 0}, kSliderSize), 80, 10, false, AppTheme::SonataGold);
  EXPECT_EQ(
      std::count_if(slider.begin(), slider.end(), [](auto& s) { return std::holds_alternative<theme::LineShape>(s); }),
      2 + 81);
  EXPECT_EQ(grip_shapes(Rect{{0, 0}, {36, 8}}, 0, AppTheme::Spruce).size(), 6u);
}

// The keys' glows are colours given unmultiplied at an alpha (#FFC978 in DarkRosewood, the accent
// edge elsewhere): each is that colour premultiplied as the theme stores it, not its bytes scaled
// by the alpha (which paints the glow darker than its colour).
TEST(ChromePaint, KeyGlowsAreTheirColourAtTheirAlpha) {
  const Rect r{{0, 0}, {36, 36}};
  const auto glow_of = [](const theme::Shapes& s) -> std::optional<theme::Color32> {
    for (const auto& shape : s)
      if (const auto* g = std::get_if<theme::ShadowShape>(&shape)) return g->color;
    return std::nullopt;
  };
  struct Case {
    const char* what;
    theme::Shapes shapes;
    theme::Color32 glow;
  };
  const Case cases[] = {
      {"lit key, DarkRosewood, at rest: alpha 70 × 0.5",
       key_shapes(tool_key("LhStamp", true), r, false, 0, false, AppTheme::DarkRosewood),
       theme::from_unmultiplied(0xFF, 0xC9, 0x78, 35)},
      {"lit key, SonataGold, hovered: alpha 50",
       key_shapes(tool_key("LhStamp", true), r, false, 1, true, AppTheme::SonataGold),
       theme::from_unmultiplied(0xBA, 0x77, 0x28, 50)},
      {"favourites add key, DarkRosewood, w 1: alpha 70",
       add_key_shapes(r, 0, 1, false, kFavoritesAddGlow, AppTheme::DarkRosewood),
       theme::from_unmultiplied(0xFF, 0xC9, 0x78, 70)},
      {"favourites add key, SonataGold, w 0: alpha 27.5, rounded",
       add_key_shapes(r, 0, 0, false, kFavoritesAddGlow, AppTheme::SonataGold),
       theme::from_unmultiplied(0xBA, 0x77, 0x28, 28)},
      {"notation add key, Nocturn, w 0: alpha 25",
       add_key_shapes(r, 0, 0, false, kNotationAddGlow, AppTheme::Nocturn),
       theme::from_unmultiplied(0x2D, 0x82, 0xE6, 25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto glow = glow_of(c.shapes);
    ASSERT_TRUE(glow);
    EXPECT_EQ(*glow, c.glow);
  }
}

}  // namespace
}  // namespace client::ui::chrome

#include "client/src/ui/chrome/rail_gui.hpp"

namespace client::ui::chrome {
namespace {

using tools::ToolType;

TEST(ChromeGui, ToolRailKeysHubsAndFlyout) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  RailInput in;
  in.free_area = Rect{{0, 20}, {1280, 800}};
  in.screen = Rect{{0, 0}, {1280, 800}};
  in.rail = 0;  // guitar
  in.profile = {shared::instrument_profile::Instrument::Guitar};
  in.current = ToolType::Pen;
  RailPositions positions;
  in.positions = &positions;
  RailOutput out;
  std::optional<ToolType> picked;
  std::optional<std::size_t> open;
  auto body = [&] {
    begin_frame(gui);
    in.open_flyout = open;
    out = show_tool_rail(gui, in, AppTheme::Spruce);
    // The keys' toggles decide what is drawn; the press and the pick decide what stays open.
    FlyoutInput fi;
    fi.stored = open;
    fi.hub_count = 3;
    fi.toggles = out.toggles;
    fi.hub_rects = out.hub_rects;
    const auto shown = flyout_after(fi);
    picked.reset();
    if (shown) {
      const RailHub hub = *shown < 3 ? rail_hubs(0, false, false, in.profile)[*shown] : erase_and_fix_hub();
      picked = show_flyout(gui, hub, flyout_anchor(rect_of(gui, "tool_rail"), out.hub_rects[*shown]), in.current,
                           AppTheme::Spruce);
    }
    fi.picked = picked.has_value();
    fi.flyout_rect = rect_of(gui, "rail_flyout");
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
      fi.pressed_at = Vec2{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
    open = flyout_after(fi);
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  ASSERT_TRUE(rect_of(gui, "hub:2"));
  EXPECT_FALSE(rect_of(gui, "hub:3"));
  EXPECT_EQ(rect_of(gui, "hub:0"), out.hub_rects[0]);
  ASSERT_TRUE(rect_of(gui, "tool:Eraser"));  // the "Erase & Fix" key is named by its remembered tool
  ASSERT_TRUE(rect_of(gui, "toolbox_hub:more"));
  EXPECT_EQ(out.key_size, 36);

  std::optional<ToolType> chosen;
  auto watch = [&] {
    body();
    if (out.chosen) chosen = out.chosen;
  };
  h.click(centre(*rect_of(gui, "tool:Highlighter")), watch);
  EXPECT_EQ(chosen, ToolType::Highlighter);
  chosen.reset();
  h.click(centre(*rect_of(gui, "tool:Pen")), watch);  // the current tool again: put away
  EXPECT_EQ(chosen, ToolType::None);

  // The corner opens the hub's flyout; a row picks its tool.
  h.click(centre(*rect_of(gui, "hub:0:more")), body);
  EXPECT_EQ(open, 0u);
  h.frame(body);
  ASSERT_TRUE(rect_of(gui, "rail_flyout"));
  EXPECT_NEAR(rect_of(gui, "rail_flyout")->min.x, rect_of(gui, "tool_rail")->max.x + 6, 0.5);
  std::optional<ToolType> got;
  auto pick = [&] {
    body();
    if (picked) got = picked;
  };
  h.click(centre(*rect_of(gui, "flyout:Chords")), pick);
  EXPECT_EQ(got, ToolType::Chords);
  EXPECT_EQ(open, std::nullopt);  // a pick closes it
  h.click(centre(*rect_of(gui, "hub:0:more")), body);
  EXPECT_EQ(open, 0u);
  h.frame(body);
  const Rect fly = *rect_of(gui, "rail_flyout");
  h.click({fly.min.x + 150, fly.min.y + 6}, body);  // a press inside, beside the caption, keeps it
  EXPECT_EQ(open, 0u);
  // A press outside closes it.
  h.click({900, 300}, body);
  h.frame(body);
  EXPECT_EQ(open, std::nullopt);
  EXPECT_FALSE(rect_of(gui, "rail_flyout"));
}

TEST(ChromeGui, RailGripDragsAndDocks) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  RailPositions positions;
  RailInput in;
  in.free_area = Rect{{0, 20}, {1280, 800}};
  in.screen = Rect{{0, 0}, {1280, 800}};
  in.positions = &positions;
  bool stopped = false, dbl = false;
  auto body = [&] {
    begin_frame(gui);
    const auto before = rect_of(gui, "tool_rail");
    RailOutput out = show_tool_rail(gui, in, AppTheme::IvoryWhite);
    in.last_size = out.rail.max - out.rail.min;
    if (out.grip.drag) rail_grip_drag(positions, "main", out.rail.min, *out.grip.drag);
    stopped |= out.grip.drag_stopped && rail_grip_stopped(positions, "main");
    if (out.grip.double_clicked) dbl |= rail_grip_double_click(positions, "main");
    (void)before;
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const Rect grip = *rect_of(gui, "tool_rail:grip");
  const Rect rail = *rect_of(gui, "tool_rail");
  h.move(centre(grip));
  h.frame(body);
  h.press(true);
  h.frame(body);
  for (int i = 1; i <= 10; ++i) {
    h.move({centre(grip).x + 30.0f * i, centre(grip).y + 10.0f * i});
    h.frame(body);
  }
  h.press(false);
  h.frame(body);
  ASSERT_TRUE(positions.contains("main"));
  EXPECT_TRUE(stopped);
  EXPECT_NEAR(positions["main"][0], rail.min.x + 300, 1.5);
  EXPECT_NEAR(positions["main"][1], rail.min.y + 100, 1.5);
  h.frame(body);
  EXPECT_NEAR(rect_of(gui, "tool_rail")->min.x, rail.min.x + 300, 1.5);  // drawn where it was dropped
}

// A plain click on the grip is neither a drag nor a drag's end, the second click of a double click
// reports the double click, and the pointer shows the open hand over the grip and the closed
// hand while it is dragged.
TEST(ChromeGui, GripReportsClicksDragsAndItsHands) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  GripReport rep;
  auto body = [&] {
    begin_frame(gui);
    ImGui::SetCursorScreenPos({100, 100});
    rep = grip(gui, "g", kRailGripTitle, kRailGripText, 36, 8, AppTheme::SonataGold);
  };
  h.frame(body);
  h.move({118, 104});
  h.frame(body);
  EXPECT_EQ(ImGui::GetMouseCursor(), platform::shell::kCursorGrab);
  bool any_stop = false, any_drag = false;
  auto watch = [&] {
    body();
    any_stop |= rep.drag_stopped;
    any_drag |= rep.drag.has_value();
  };
  h.click({118, 104}, watch);
  EXPECT_FALSE(any_stop) << "a click is no drag";
  EXPECT_FALSE(any_drag);
  EXPECT_FALSE(rep.double_clicked);
  h.press(true);
  h.frame(body);
  EXPECT_FALSE(rep.double_clicked) << "the second press alone is not yet a click";
  h.press(false);
  h.frame(body);
  EXPECT_TRUE(rep.double_clicked) << "the second click completes a double click";
  EXPECT_FALSE(rep.drag_stopped);
  h.frame(body);
  EXPECT_FALSE(rep.double_clicked) << "reported in the frame of that click only";
  for (int i = 0; i < 30; ++i) h.frame(body);  // past the double-click time

  h.press(true);
  h.frame(body);
  EXPECT_EQ(ImGui::GetMouseCursor(), platform::shell::kCursorGrab) << "a press held still is not yet a drag";
  h.move({200, 300});  // off the grip: the drag goes on
  h.frame(body);
  ASSERT_TRUE(rep.drag);
  EXPECT_FLOAT_EQ(rep.drag->x, 82);
  EXPECT_FLOAT_EQ(rep.drag->y, 196);
  EXPECT_EQ(ImGui::GetMouseCursor(), platform::shell::kCursorGrabbing);
  h.frame(body);
  ASSERT_TRUE(rep.drag) << "still dragged while the pointer stands still";
  EXPECT_FLOAT_EQ(rep.drag->x, 0);
  EXPECT_FLOAT_EQ(rep.drag->y, 0);
  EXPECT_FALSE(rep.drag_stopped);
  h.move({205, 296});
  h.frame(body);
  ASSERT_TRUE(rep.drag);
  EXPECT_FLOAT_EQ(rep.drag->x, 5) << "this frame's movement only";
  EXPECT_FLOAT_EQ(rep.drag->y, -4);
  h.press(false);
  h.frame(body);
  EXPECT_TRUE(rep.drag_stopped);
  EXPECT_FALSE(rep.drag) << "the drag ended";
  EXPECT_FALSE(rep.double_clicked);
}

}  // namespace
}  // namespace client::ui::chrome
