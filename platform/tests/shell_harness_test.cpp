#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>

#include "platform/src/shell/harness.hpp"
#include "platform/src/shell/layers.hpp"
#include "platform/src/shell/pass_through.hpp"

namespace platform::shell {
namespace {

using namespace std::chrono_literals;

// An application whose frame is a function, recording what the shell did to it.
struct ScriptedApp : App {
  std::function<void(Frame&)> draw = [](Frame&) {};
  std::function<void(RawInput&)> hook = [](RawInput&) {};
  std::vector<std::string> calls;
  Duration interval = 30s;
  bool persist = true;

  void update(Frame& f) override {
    calls.push_back("update");
    draw(f);
  }
  void save(Storage& s) override {
    calls.push_back("save");
    s.set("saved", "yes");
  }
  void on_exit() override { calls.push_back("exit"); }
  Duration auto_save_interval() const override { return interval; }
  bool persist_gui_memory() const override { return persist; }
  void raw_input_hook(ImGuiContext*, RawInput& in) override { hook(in); }
};

// A frame of one text field, which takes the keyboard when it first appears.
std::function<void(Frame&)> focused_field(char* buf, size_t size) {
  return [buf, size](Frame&) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("Edit", nullptr, ImGuiWindowFlags_NoTitleBar);
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##t", buf, size);
    ImGui::End();
  };
}

TEST(ShellHarness, DrawsWidgetsAndReportsDrawData) {
  Harness h;
  ScriptedApp app;
  app.draw = [](Frame&) {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("Panel");
    ImGui::TextUnformatted("Hello, Tessaline");
    ImGui::Button("Open");
    ImGui::End();
  };
  FrameResult empty_frame;
  {
    ScriptedApp blank;
    Harness h2;
    empty_frame = h2.run_frame(blank);
  }
  FrameResult r = h.run_frames_until_idle(app);
  r = h.run_frame(app);  // windows auto-fit on their second frame
  EXPECT_EQ(empty_frame.vertices, 0);
  EXPECT_GE(r.draw_lists, 1);
  EXPECT_GT(r.vertices, 100);  // the text alone is dozens of glyph quads
  EXPECT_GT(r.indices, r.vertices);
  EXPECT_GE(r.commands, 1);
  EXPECT_EQ(r.callbacks, 0);
}

// Runs frames while the loop would, at most `cap`; how many ran.
int run_while_due(Harness& h, App& app, int cap = 10) {
  int n = 0;
  while (h.frame_due() && n < cap) {
    h.run_frame(app);
    ++n;
  }
  return n;
}

TEST(ShellHarness, InputGetsSettleFramesOnlyWhileTheWindowChanges) {
  Harness h;
  ScriptedApp app;
  bool menu = false;
  app.draw = [&](Frame&) {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize);
    if (ImGui::Button("Menu")) menu = true;
    ImGui::End();
    if (menu) {
      ImGui::SetNextWindowPos(ImVec2(200, 10));
      ImGui::Begin("Items", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
      ImGui::Button("An item that sizes the window");
      ImGui::End();
    }
  };
  run_while_due(h, app);
  ASSERT_FALSE(h.frame_due());

  // A move over empty room changes nothing: one frame.
  h.move_pointer({600, 500});
  EXPECT_EQ(run_while_due(h, app), 1);
  // Onto the button: the frame shows it hovered, the next shows the same and ends the run.
  const FrameResult shown = h.run_frame(app);
  const DrawnItem* button = shown.find("Menu");
  ASSERT_NE(button, nullptr);
  h.move_pointer({(button->rect.min_x + button->rect.max_x) / 2, (button->rect.min_y + button->rect.max_y) / 2});
  EXPECT_EQ(run_while_due(h, app), 2);

  // A window that measures itself before it shows is given the frames it needs: when the loop
  // stops, another frame would draw the same.
  ASSERT_TRUE(h.click_item("Menu"));
  run_while_due(h, app);
  ASSERT_TRUE(menu);
  EXPECT_FALSE(h.frame_due());
  const FrameResult settled = h.run_frame(app);
  const FrameResult again = h.run_frame(app);
  EXPECT_NE(settled.find("An item that sizes the window"), nullptr);
  EXPECT_EQ(settled.vertices, again.vertices);
  EXPECT_EQ(settled.commands, again.commands);
}

TEST(ShellHarness, TitleAndRepaintRequestsAreReported) {
  Harness h;
  ScriptedApp app;
  app.draw = [](Frame& f) {
    f.set_title("first");
    f.set_title("Tessaline — score.pdf");
    f.request_repaint_after(250ms);
    f.request_repaint_after(1s);  // the earlier deadline wins
  };
  FrameResult r = h.run_frame(app);
  EXPECT_EQ(r.title, std::optional<std::string>("Tessaline — score.pdf"));
  ASSERT_TRUE(r.repaint_after.has_value());
  EXPECT_EQ(*r.repaint_after, Duration(250ms));
  EXPECT_FALSE(r.repaint_requested);

  app.draw = [](Frame& f) { f.request_repaint(); };
  r = h.run_frame(app);
  EXPECT_FALSE(r.title.has_value());
  EXPECT_TRUE(r.repaint_requested);
  EXPECT_FALSE(r.repaint_after.has_value());
}

TEST(ShellHarness, RepaintAfterWakesTheLoopOnlyWhenDue) {
  Harness h;
  ScriptedApp app;
  // Let the start-up frames run out: then nothing is due until the first save.
  while (h.frame_due()) h.run_frame(app);
  EXPECT_GT(h.wait_time(), Duration(29s));

  app.draw = [](Frame& f) { f.request_repaint_after(100ms); };
  h.run_frame(app);
  app.draw = [](Frame&) {};
  EXPECT_FALSE(h.frame_due());
  EXPECT_EQ(h.wait_time(), Duration(100ms));
  h.advance(99ms);
  EXPECT_FALSE(h.frame_due());
  h.advance(1ms);
  EXPECT_TRUE(h.frame_due());
  EXPECT_EQ(h.wait_time(), Duration::zero());
  // The frame answers the deadline; nothing asked again, so the loop sleeps until the save.
  h.run_frame(app);
  EXPECT_FALSE(h.frame_due());
  EXPECT_GT(h.wait_time(), Duration(1s));
}

TEST(ShellHarness, RepaintHandleFromAnotherThreadWakesTheLoop) {
  Harness h;
  ScriptedApp app;
  RepaintHandle handle;
  app.draw = [&](Frame& f) { handle = f.repaint_handle(); };
  h.run_frame(app);
  app.draw = [](Frame&) {};
  while (h.frame_due()) h.run_frame(app);
  std::thread worker([handle] { handle.request_repaint(); });
  worker.join();
  EXPECT_TRUE(h.frame_due());
  h.run_frame(app);
  EXPECT_FALSE(h.frame_due());
  std::thread later([handle] { handle.request_repaint_after(2s); });
  later.join();
  EXPECT_FALSE(h.frame_due());
  h.advance(2s);
  EXPECT_TRUE(h.frame_due());
}

TEST(ShellHarness, SavesEveryIntervalAndOnceAtClose) {
  Harness h;
  ScriptedApp app;
  app.interval = 30s;
  FrameResult r = h.run_frame(app);
  EXPECT_FALSE(r.saved_before);  // not at start
  h.advance(29s);
  EXPECT_FALSE(h.run_frame(app).saved_before);
  h.advance(1s);
  EXPECT_TRUE(h.run_frame(app).saved_before);
  EXPECT_EQ(h.saves(), 1);
  h.advance(15s);
  EXPECT_FALSE(h.run_frame(app).saved_before);
  h.advance(15s);
  EXPECT_TRUE(h.run_frame(app).saved_before);
  EXPECT_EQ(h.saves(), 2);
  // The loop wakes for a save even when nothing asks for frames.
  while (h.frame_due()) h.run_frame(app);
  EXPECT_LE(h.wait_time(), Duration(30s));

  app.calls.clear();
  h.close(app);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"save", "exit"}));
  EXPECT_EQ(h.saves(), 3);
  EXPECT_EQ(h.storage().get("saved"), std::optional<std::string>("yes"));
}

TEST(ShellHarness, GuiMemoryIsKeptOnlyWhenTheAppAsks) {
  for (bool persist : {true, false}) {
    Harness h;
    ScriptedApp app;
    app.persist = persist;
    app.draw = [](Frame&) {
      ImGui::Begin("Remembered window");
      ImGui::End();
    };
    h.run_frame(app);
    h.close(app);
    EXPECT_EQ(h.gui_memory().has_value(), persist);
    if (persist) {
      EXPECT_NE(h.gui_memory()->find("[Window][Remembered window]"), std::string::npos);
    }
  }
}

TEST(ShellHarness, ClickPressesAButtonAcrossTwoFrames) {
  Harness h;
  ScriptedApp app;
  int clicks = 0;
  ImVec2 button_min, button_max;
  app.draw = [&](Frame&) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Buttons", nullptr, ImGuiWindowFlags_NoTitleBar);
    if (ImGui::Button("Press me", ImVec2(120, 40))) ++clicks;
    button_min = ImGui::GetItemRectMin();
    button_max = ImGui::GetItemRectMax();
    ImGui::End();
  };
  h.run_frame(app);
  h.run_frame(app);
  Vec2 centre{(button_min.x + button_max.x) / 2, (button_min.y + button_max.y) / 2};
  h.click(centre);
  FrameResult first = h.run_frame(app);
  EXPECT_TRUE(first.input_left_over);  // the release waits for the next frame
  EXPECT_EQ(clicks, 0);
  FrameResult second = h.run_frame(app);
  EXPECT_FALSE(second.input_left_over);
  EXPECT_EQ(clicks, 1);

  // A click beside the button does nothing.
  h.click({centre.x + 200, centre.y});
  h.run_frames_until_idle(app);
  EXPECT_EQ(clicks, 1);
}

TEST(ShellHarness, DragMovesASlider) {
  Harness h;
  ScriptedApp app;
  float value = 0.0f;
  ImVec2 min, max;
  app.draw = [&](Frame&) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 100));
    ImGui::Begin("Slider", nullptr, ImGuiWindowFlags_NoTitleBar);
    ImGui::SetNextItemWidth(300);
    ImGui::SliderFloat("##v", &value, 0.0f, 100.0f);
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
    ImGui::End();
  };
  h.run_frame(app);
  h.run_frame(app);
  float y = (min.y + max.y) / 2;
  h.drag({min.x + 2, y}, {max.x - 2, y});
  h.run_frames_until_idle(app);
  EXPECT_GT(value, 95.0f);
}

TEST(ShellHarness, TypedTextAndImeCommitReachATextField) {
  Harness h;
  ScriptedApp app;
  char buf[64] = "";
  app.draw = focused_field(buf, sizeof buf);
  h.run_frame(app);
  h.run_frame(app);
  FrameResult r = h.run_frame(app);
  EXPECT_TRUE(r.wants_text_input);
  h.text("Bach ");
  h.run_frames_until_idle(app);
  h.ime_commit("変奏曲");
  h.run_frames_until_idle(app);
  h.tap_key(Key::Backspace);
  h.run_frames_until_idle(app);
  h.run_frame(app);
  EXPECT_EQ(std::string(buf), "Bach 変奏");
}

TEST(ShellHarness, CharactersTypedFasterThanFramesAllReachTheFieldInTheFrameTheyArrive) {
  Harness h;
  ScriptedApp app;
  char buf[64] = "";
  app.draw = focused_field(buf, sizeof buf);
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  const std::string typed = "moderato e cantabile poco a poco cresc. ";
  ASSERT_EQ(typed.size(), 40u);
  for (char c : typed) {
    const Key k = c >= 'a' && c <= 'z' ? static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'))
                  : c == '.'           ? Key::Period
                                       : Key::Space;
    h.key(k, true);
    h.text(std::string(1, c));
    h.key(k, false);
  }
  h.run_frame(app);
  EXPECT_EQ(std::string(buf), typed);
}

TEST(ShellHarness, APressOnTheEmptyPartOfAnOverlayReachesTheWindowBeneath) {
  struct Case {
    const char* name;
    bool passes;  // the overlay lets the pointer through its empty parts
    Vec2 at;      // where the click lands; (0, 0): on the overlay's button
    int page, button;
  } cases[] = {
      {"empty part of a pass-through overlay", true, {70, 60}, 1, 0},
      {"button of a pass-through overlay", true, {0, 0}, 0, 1},
      {"empty part of an ordinary overlay", false, {70, 60}, 0, 0},
      {"page beside the overlay", true, {300, 250}, 1, 0},
  };
  for (const auto& c : cases) {
    Harness h;
    ScriptedApp app;
    int page = 0, button = 0;
    app.draw = [&](Frame&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 300));
      ImGui::Begin("Board", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
      ImGui::InvisibleButton("##page", ImVec2(380, 280));
      if (ImGui::IsItemActivated()) ++page;
      ImGui::End();
      ImGui::SetNextWindowPos(ImVec2(50, 50));
      ImGui::Begin("Pill", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
      if (c.passes) pass_pointer_through_empty_parts();
      ImGui::Dummy(ImVec2(120, 20));
      if (ImGui::Button("Another tip")) ++button;
      ImGui::End();
    };
    for (int i = 0; i < 3; ++i) h.run_frame(app);
    if (c.at == Vec2{0, 0})
      ASSERT_TRUE(h.click_item("Another tip")) << c.name;
    else
      h.click(c.at);
    h.run_frames_until_idle(app);
    h.run_frame(app);
    EXPECT_EQ(page, c.page) << c.name;
    EXPECT_EQ(button, c.button) << c.name;
  }
}

TEST(ShellHarness, RawInputHookFiltersBeforeTheGuiSeesEvents) {
  Harness h;
  ScriptedApp app;
  char buf[64] = "";
  std::vector<size_t> batch_sizes;
  app.hook = [&](RawInput& in) {
    batch_sizes.push_back(in.events.size());
    std::erase_if(in.events, [](const Event& e) {
      auto* t = std::get_if<TextEvent>(&e);
      return t && t->text == "x";
    });
  };
  app.draw = focused_field(buf, sizeof buf);
  h.run_frame(app);
  h.run_frame(app);
  batch_sizes.clear();
  h.text("a");
  h.text("x");
  h.text("b");
  h.run_frames_until_idle(app);
  EXPECT_EQ(std::string(buf), "ab");
  ASSERT_FALSE(batch_sizes.empty());
  EXPECT_EQ(batch_sizes.front(), 3u);  // the hook sees one frame's batch at once
}

TEST(ShellHarness, HookSeesEachEventOnceEvenWhenInputSpreadsOverFrames) {
  Harness h;
  ScriptedApp app;
  int presses_seen = 0;
  app.hook = [&](RawInput& in) {
    for (auto& e : in.events) {
      if (auto* k = std::get_if<KeyEvent>(&e); k && k->pressed) ++presses_seen;
    }
  };
  h.tap_key(Key::S);
  h.tap_key(Key::S);
  int pressed_frames = 0;
  app.draw = [&](Frame&) { pressed_frames += key_pressed(Key::S, false) ? 1 : 0; };
  h.run_frames_until_idle(app);
  EXPECT_EQ(presses_seen, 2);
  EXPECT_EQ(pressed_frames, 2);  // two taps in one batch are two presses, in two frames
}

TEST(ShellHarness, DroppedFilesReachTheFrameOnce) {
  Harness h;
  ScriptedApp app;
  std::vector<std::string> seen;
  app.draw = [&](Frame& f) {
    for (const auto& d : f.dropped_files()) seen.push_back(d.path ? d.path->string() : "");
  };
  h.drop_file("/tmp/a.pdf");
  h.drop_file("/tmp/b.pdf");
  FrameResult r = h.run_frame(app);
  EXPECT_EQ(r.dropped.size(), 2u);
  h.run_frame(app);
  EXPECT_EQ(seen, (std::vector<std::string>{"/tmp/a.pdf", "/tmp/b.pdf"}));
}

TEST(ShellHarness, CreatorGetsTheContextOnce) {
  Harness h;
  int created = 0;
  ImGuiContext* seen = nullptr;
  bool had_gpu = true;
  auto app = h.create([&](CreationContext& cc) -> std::unique_ptr<App> {
    ++created;
    seen = cc.imgui;
    had_gpu = cc.gpu.has_value();
    EXPECT_TRUE(static_cast<bool>(cc.repaint));
    return std::make_unique<ScriptedApp>();
  });
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(seen, h.imgui());
  EXPECT_FALSE(had_gpu);
  h.run_frame(*app);
}

}  // namespace
}  // namespace platform::shell

namespace platform::shell {
namespace {

struct CountingPaint : PaintCallback {
  int painted = 0;
  void paint(GpuResources&, const PaintInfo&) override { ++painted; }
};

TEST(ShellHarness, PaintCallbacksAreReportedInDrawOrderAndNotRunHeadless) {
  Harness h;
  auto first = std::make_shared<CountingPaint>();
  auto second = std::make_shared<CountingPaint>();
  FrameResult r = h.run_ui([&](Frame&) {
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    add_paint_callback(fg, {0, 0, 10, 10}, first);
    fg->AddRectFilled(ImVec2(0, 0), ImVec2(5, 5), IM_COL32(255, 0, 0, 255));
    add_paint_callback(fg, {10, 10, 20, 20}, second);
  });
  ASSERT_EQ(r.paint_callbacks.size(), 2u);
  EXPECT_EQ(r.paint_callbacks[0], first);
  EXPECT_EQ(r.paint_callbacks[1], second);
  EXPECT_EQ(r.callbacks, 2);
  EXPECT_EQ(first->painted, 0);
  // The shell holds callbacks only as long as it may still draw them.
  r = {};
  h.run_ui([](Frame&) {});
  h.run_ui([](Frame&) {});
  EXPECT_EQ(first.use_count(), 1);
}

// A frame that would draw what the window shows already is not drawn: a move over empty room, a
// frame asked for with nothing new, or new pixels of a texture nothing shows; a hovered button,
// texture pixels replaced under the names shown, or a paint callback (whose drawing the shell
// cannot see) are drawn.
TEST(ShellHarness, OnlyFramesThatShowSomethingNewAreDrawn) {
  Harness h;
  bool paint = false;
  ImTextureID shown_texture{};
  auto draw = [&](Frame&) {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Button("Menu");
    shown_texture = ImGui::GetWindowDrawList()->_CmdHeader.TextureId;
    ImGui::End();
    if (paint) add_paint_callback(ImGui::GetForegroundDrawList(), {0, 0, 10, 10}, std::make_shared<CountingPaint>());
  };
  EXPECT_TRUE(h.run_ui(draw).drawn);
  for (int i = 0; i < 3; ++i) h.run_ui(draw);  // the panel has measured itself
  EXPECT_FALSE(h.run_ui(draw).drawn);
  h.move_pointer({600, 500});
  EXPECT_FALSE(h.run_ui(draw).drawn);
  const auto shown = h.run_ui(draw);
  const DrawnItem* button = shown.find("Menu");
  ASSERT_NE(button, nullptr);
  h.move_pointer({(button->rect.min_x + button->rect.max_x) / 2, (button->rect.min_y + button->rect.max_y) / 2});
  EXPECT_TRUE(h.run_ui(draw).drawn);  // hovered
  EXPECT_FALSE(h.run_ui(draw).drawn);
  note_texture_pixels_changed();
  EXPECT_TRUE(h.run_ui(draw).drawn);
  EXPECT_FALSE(h.run_ui(draw).drawn);
  // A texture that no list shows changes (a page image arrives for a page out of view): there is
  // nothing new to draw. One the panel shows is drawn again.
  note_texture_pixels_changed(reinterpret_cast<ImTextureID>(std::intptr_t{987654}));
  EXPECT_FALSE(h.run_ui(draw).drawn);
  note_texture_pixels_changed(shown_texture);
  EXPECT_TRUE(h.run_ui(draw).drawn);
  EXPECT_FALSE(h.run_ui(draw).drawn);
  paint = true;
  EXPECT_TRUE(h.run_ui(draw).drawn);
  EXPECT_TRUE(h.run_ui(draw).drawn);
}

// A frame that changes a part of the window is drawn there alone: a small square moved damages
// where it was and where it is now, within a pixel, and nothing of the rest; a change of texture
// or of a clip rectangle, or most of the window changed, draws the whole window.
TEST(ShellHarness, AFrameThatChangesAPartDrawsThatPart) {
  Harness h;
  float x = 100;
  ImTextureID texture = ImGui::GetIO().Fonts->TexID;
  bool wide = false;
  auto draw = [&](Frame&) {
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    bg->AddRectFilled(ImVec2(0, 0), ImVec2(400, 300), IM_COL32(200, 200, 200, 255));
    bg->AddRectFilled(ImVec2(x, 50), ImVec2(x + 10, 60), IM_COL32(255, 0, 0, 255));
    bg->AddRectFilled(ImVec2(20, 200), ImVec2(wide ? 780 : 40, wide ? 590 : 290), IM_COL32(0, 0, 255, 255));
    bg->AddImage(texture, ImVec2(300, 20), ImVec2(310, 30));
  };
  const FrameResult first = h.run_ui(draw);
  ASSERT_TRUE(first.drawn);
  EXPECT_FALSE(first.damage) << "the first frame draws the whole window";
  EXPECT_FALSE(h.run_ui(draw).drawn);
  x = 130;
  const FrameResult moved = h.run_ui(draw);
  ASSERT_TRUE(moved.drawn);
  ASSERT_TRUE(moved.damage);
  EXPECT_GE(moved.damage->min_x, 98);
  EXPECT_LE(moved.damage->min_x, 100);
  EXPECT_GE(moved.damage->max_x, 140);
  EXPECT_LE(moved.damage->max_x, 142);
  EXPECT_GE(moved.damage->min_y, 48);
  EXPECT_LE(moved.damage->min_y, 50);
  EXPECT_GE(moved.damage->max_y, 60);
  EXPECT_LE(moved.damage->max_y, 62);
  EXPECT_FALSE(h.run_ui(draw).drawn);
  wide = true;  // most of the window
  const FrameResult grown = h.run_ui(draw);
  EXPECT_TRUE(grown.drawn);
  EXPECT_FALSE(grown.damage);
  texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(99));
  const FrameResult retextured = h.run_ui(draw);
  EXPECT_TRUE(retextured.drawn);
  EXPECT_FALSE(retextured.damage);
}

// A window faded as one sheet draws the same shapes at every opacity: the opacity alone changes
// what the frame shows, so a new one is drawn and the same one is not.
TEST(ShellHarness, AFadedWindowsOpacityIsPartOfWhatTheFrameShows) {
  Harness h;
  float fade = 0.5f;
  auto draw = [&](Frame&) {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("Pill", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize);
    fade_list(*ImGui::GetWindowDrawList(), fade);
    ImGui::Button("Page 3");
    ImGui::End();
  };
  EXPECT_TRUE(h.run_ui(draw).drawn);
  for (int i = 0; i < 3; ++i) h.run_ui(draw);  // the window has measured itself
  EXPECT_FALSE(h.run_ui(draw).drawn);
  fade = 0.6f;
  const FrameResult faded = h.run_ui(draw);
  EXPECT_TRUE(faded.drawn);
  EXPECT_FALSE(h.run_ui(draw).drawn);
  fade = 1.0f;  // at rest: no mark, the shapes as they are
  EXPECT_TRUE(h.run_ui(draw).drawn);
  EXPECT_FALSE(h.run_ui(draw).drawn);
}

TEST(ShellHarness, RunUiReturnsWhatTheDrawReturned) {
  Harness h;
  auto draw = [](Frame&) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("W", nullptr, ImGuiWindowFlags_NoTitleBar);
    bool clicked = ImGui::Button("Go", ImVec2(100, 30));
    ImGui::End();
    return clicked;
  };
  EXPECT_FALSE(h.run_ui(draw).second);
  h.run_ui(draw);
  h.click({30, 20});
  EXPECT_FALSE(h.run_ui(draw).second);     // pressed
  auto [frame, clicked] = h.run_ui(draw);  // released over the button
  EXPECT_TRUE(clicked);
  EXPECT_GT(frame.vertices, 0);
}

TEST(ShellHarness, WindowCommandsAreReported) {
  Harness h;
  FrameResult r = h.run_ui([](Frame& f) {
    EXPECT_FALSE(f.fullscreen());
    f.set_fullscreen(true);
    EXPECT_TRUE(f.fullscreen());
  });
  EXPECT_EQ(r.fullscreen_requested, std::optional<bool>(true));
  EXPECT_FALSE(r.close_requested);
  r = h.run_ui([](Frame& f) {
    EXPECT_TRUE(f.fullscreen());  // the window is now full screen
    f.close_window();
  });
  EXPECT_TRUE(r.close_requested);
  EXPECT_FALSE(r.fullscreen_requested.has_value());
}

TEST(ShellHarness, AFontRebuildBetweenFramesIsPickedUp) {
  Harness h;
  h.run_ui([](Frame&) { ImGui::TextUnformatted("before"); });
  FontDefinitions defs = FontDefinitions::defaults();
  std::swap(defs.families[0], defs.families[1]);  // monospace first: a new default font
  ASSERT_TRUE(build_fonts(*ImGui::GetIO().Fonts, defs, 20.0f).has_value());
  float width = 0;
  h.run_ui([&](Frame&) { width = ImGui::CalcTextSize("iiii").x; });
  ImFont* mono = family_font(*ImGui::GetIO().Fonts, kMonospace);
  ASSERT_NE(mono, nullptr);
  EXPECT_FLOAT_EQ(width, 4 * mono->FindGlyph(U'i')->AdvanceX);
}

}  // namespace
}  // namespace platform::shell

#include "platform/src/shell/gui_memory.hpp"

namespace platform::shell {
namespace {

TEST(ShellGuiMemory, ValuesOutliveTheRunWithTheGuiMemory) {
  std::string saved;
  {
    Harness h;
    ScriptedApp app;
    app.draw = [](Frame&) {
      set_gui_memory_value("theme", "Spruce");
      set_gui_memory_value("note", "two\nlines \\ and [brackets]=x");
      set_gui_memory_value("bad=key", "ignored");
      ImGui::Begin("Library");
      ImGui::End();
    };
    h.run_frame(app);
    EXPECT_EQ(gui_memory_value("theme"), std::optional<std::string>("Spruce"));
    h.close(app);
    ASSERT_TRUE(h.gui_memory().has_value());
    saved = *h.gui_memory();
  }
  HarnessOptions options;
  options.gui_memory = saved;
  Harness h(options);
  std::optional<std::string> theme_at_creation;
  auto app = h.create([&](CreationContext&) -> std::unique_ptr<App> {
    // What the app kept is there before its first frame, to build itself with.
    theme_at_creation = gui_memory_value("theme");
    return std::make_unique<ScriptedApp>();
  });
  EXPECT_EQ(theme_at_creation, std::optional<std::string>("Spruce"));
  EXPECT_EQ(gui_memory_value("note"), std::optional<std::string>("two\nlines \\ and [brackets]=x"));
  EXPECT_FALSE(gui_memory_value("bad=key").has_value());
  // ImGui's own window memory came back too.
  h.close(*app);
  EXPECT_NE(h.gui_memory()->find("[Window][Library]"), std::string::npos);

  remove_gui_memory_value("theme");
  EXPECT_FALSE(gui_memory_value("theme").has_value());
}

TEST(ShellGuiMemory, DamagedMemoryLinesAreSkipped) {
  HarnessOptions options;
  options.gui_memory =
      "[Tessaline][Memory]\nno equals sign\n=empty key\ntheme=Sonata\n\n"
      "[Tessaline][Other]\ntheme=Wrong\n";
  Harness h(options);
  ImGui::SetCurrentContext(h.imgui());
  EXPECT_EQ(gui_memory_value("theme"), std::optional<std::string>("Sonata"));
}

TEST(ShellGuiMemory, AContextWithoutTheMemoryHasNoValues) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* bare = ImGui::CreateContext();
  ImGui::SetCurrentContext(bare);
  set_gui_memory_value("theme", "x");
  EXPECT_FALSE(gui_memory_value("theme").has_value());
  ImGui::DestroyContext(bare);
  ImGui::SetCurrentContext(previous);
}

TEST(ShellHarness, FocusRequestIsReported) {
  Harness h;
  EXPECT_FALSE(h.run_ui([](Frame&) {}).focus_requested);
  EXPECT_TRUE(h.run_ui([](Frame& f) { f.focus_window(); }).focus_requested);
}

}  // namespace
}  // namespace platform::shell

namespace platform::shell {
namespace {

TEST(ShellHarness, WidgetsAreFoundByLabelAndClicked) {
  Harness h;
  bool flag = false;
  int opened = 0;
  auto draw = [&](Frame&) {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("Tools");
    ImGui::Checkbox("Snap to staff##snap", &flag);
    if (ImGui::Button("Open score…")) ++opened;
    ImGui::Button("##hidden", ImVec2(20, 20));
    ImGui::End();
  };
  h.run_ui(draw);
  FrameResult r = h.run_ui(draw);
  const DrawnItem* check = r.find("Snap to staff");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->full_label, "Snap to staff##snap");
  EXPECT_TRUE(check->checkable);
  EXPECT_FALSE(check->checked);
  const DrawnItem* open = r.find("Open score…");
  ASSERT_NE(open, nullptr);
  EXPECT_GT(open->rect.min_y, check->rect.min_y);  // laid out below the checkbox
  EXPECT_GT(open->rect.max_x - open->rect.min_x, 20.0f);
  EXPECT_NE(r.find("##hidden"), nullptr);  // found by its full label
  EXPECT_EQ(r.find("Missing"), nullptr);

  ASSERT_TRUE(h.click_item("Snap to staff"));
  h.run_ui(draw);
  h.run_ui(draw);
  EXPECT_TRUE(flag);
  EXPECT_TRUE(h.run_ui(draw).find("Snap to staff")->checked);
  ASSERT_TRUE(h.click_item("Open score…"));
  h.run_ui(draw);
  h.run_ui(draw);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(h.click_item("Missing"));
}

}  // namespace
}  // namespace platform::shell

namespace platform::shell {
namespace {

// The window's sizes are taken from what the toolkit's platform layer read: the framebuffer's
// pixels come back whole from the scale it kept as their quotient over the window's points, for
// every width and height a screen has and the scales of ordinary and dense displays.
TEST(ShellWindowSizes, FramebufferPixelsComeBackWholeFromTheToolkitsScale) {
  ImGuiContext* gui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  int wrong = 0;
  for (int points = 1; points <= 4096; ++points)
    for (const auto& [num, den] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{5, 4}, std::pair{3, 2}, std::pair{7, 4}}) {
      const int pixels = points * num / den;
      io.DisplaySize = ImVec2(static_cast<float>(points), static_cast<float>(points + 7));
      const int tall = (points + 7) * num / den;
      io.DisplayFramebufferScale = ImVec2(float(pixels) / float(points), float(tall) / float(points + 7));
      const WindowSizes s = window_sizes(io);
      wrong += s.width != points || s.height != points + 7 || s.framebuffer_width != pixels ||
               s.framebuffer_height != tall;
    }
  EXPECT_EQ(wrong, 0);
  // A window shown as an icon has no size; the scale left from its last frame gives no pixels.
  io.DisplaySize = ImVec2(0, 0);
  io.DisplayFramebufferScale = ImVec2(2, 2);
  const WindowSizes icon = window_sizes(io);
  EXPECT_EQ(icon.width, 0);
  EXPECT_EQ(icon.framebuffer_width, 0);
  EXPECT_EQ(icon.framebuffer_height, 0);
  ImGui::DestroyContext(gui);
}

}  // namespace
}  // namespace platform::shell
