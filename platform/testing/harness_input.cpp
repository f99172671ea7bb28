// The scripted input of the headless harness: pointer, keys, text and files pushed into the frame
// driver as a window would deliver them, the helpers that run frames until that input is used up,
// and the lookup of a frame's widgets by label. Only tests and benchmarks script input and look
// widgets up, so these live outside the program's library.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/src/shell/harness.hpp"

namespace platform::shell {

const DrawnItem* FrameResult::find(std::string_view label) const {
  for (const auto& item : items) {
    if (item.label == label) return &item;
  }
  for (const auto& item : items) {
    if (item.full_label == label) return &item;
  }
  return nullptr;
}

bool Harness::frame_due() { return driver_->frame_due(now()); }

Duration Harness::wait_time() { return driver_->wait_time(now()); }

RepaintHandle Harness::repaint_handle() const { return RepaintHandle(signal_); }

FrameResult Harness::run_frames_until_idle(App& app, int max_frames) {
  FrameResult last = run_frame(app);
  for (int i = 1; i < max_frames && driver_->has_input(); ++i) last = run_frame(app);
  return last;
}

void Harness::close(App& app) {
  meet(app);
  save(app);
  app.on_exit();
}

void Harness::push(Event event) { driver_->push(std::move(event)); }

void Harness::move_pointer(Vec2 pos) {
  last_pointer_ = pos;
  push(PointerMoved{pos});
}

void Harness::press(MouseButton button, Modifiers mods) { push(PointerButtonEvent{last_pointer_, button, true, mods}); }

void Harness::release(MouseButton button, Modifiers mods) {
  push(PointerButtonEvent{last_pointer_, button, false, mods});
}

void Harness::click(Vec2 pos, MouseButton button, Modifiers mods) {
  move_pointer(pos);
  press(button, mods);
  release(button, mods);
}

bool Harness::click_item(std::string_view label, MouseButton button) {
  FrameResult last;
  last.items = last_items_;
  const DrawnItem* item = last.find(label);
  if (!item) return false;
  click({(item->rect.min_x + item->rect.max_x) / 2, (item->rect.min_y + item->rect.max_y) / 2}, button);
  return true;
}

void Harness::drag(Vec2 from, Vec2 to, MouseButton button) {
  move_pointer(from);
  press(button);
  // A few steps between, as a real pointer moves.
  for (int i = 1; i <= 4; ++i) {
    float t = static_cast<float>(i) / 4.0f;
    move_pointer({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  release(button);
}

void Harness::scroll(Vec2 delta, Modifiers mods) { push(ScrollEvent{delta, mods}); }

void Harness::key(Key k, bool pressed, Modifiers mods) { push(KeyEvent{k, pressed, false, mods}); }

void Harness::tap_key(Key k, Modifiers mods) {
  key(k, true, mods);
  key(k, false, mods);
}

void Harness::text(std::string t) { push(TextEvent{std::move(t)}); }

void Harness::ime_commit(std::string t) {
  push(ImeStarted{});
  push(ImePreedit{t});
  push(ImeCommitted{std::move(t)});
}

void Harness::drop_file(std::filesystem::path path) { push(FileDropped{std::move(path)}); }

void Harness::focus(bool focused) { push(FocusChanged{focused}); }

Vec2 Harness::pointer() const { return driver_->input_state().pointer; }

}  // namespace platform::shell
