#include "platform/src/shell/frame_driver.hpp"

#include <imgui.h>

#include "platform/src/shell/paint_callback.hpp"

namespace platform::shell {

FrameDriver::FrameDriver(ImGuiContext* imgui, std::shared_ptr<RepaintSignal> signal, Instant start,
                         Duration autosave_interval)
    : imgui_(imgui), signal_(std::move(signal)), start_(start), scheduler_(start, autosave_interval) {}

void FrameDriver::push(Event event) {
  arrived_.push_back(std::move(event));
  scheduler_.input_arrived();
}

void FrameDriver::absorb_signal() { scheduler_.absorb(signal_->take()); }

bool FrameDriver::frame_due(Instant now) {
  absorb_signal();
  return scheduler_.frame_due(now);
}

Duration FrameDriver::wait_time(Instant now) {
  absorb_signal();
  return scheduler_.wait_time(now);
}

FrameOutcome FrameDriver::run_frame(App& app, Instant now, Vec2 screen_size, float pixels_per_point) {
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  // Requests made before this frame are answered by it.
  absorb_signal();
  scheduler_.frame_started(now);

  RawInput raw;
  raw.events = std::move(arrived_);
  arrived_.clear();
  raw.screen_size = screen_size;
  raw.pixels_per_point = pixels_per_point;
  raw.time = std::chrono::duration<double>(now - start_).count();
  raw.focused = input_.focused;
  app.raw_input_hook(imgui_, raw);
  for (auto& e : raw.events) pending_.push_back(std::move(e));

  dropped_.clear();
  FrameOutcome out;
  out.input_left_over = apply_events(io, input_, pending_, dropped_, text_field_has_keys());

  FrameRequests requests;
  requests.is_fullscreen = fullscreen_;
  begin_paint_frame(imgui_);
  ImGui::NewFrame();
  {
    Frame frame(imgui_, signal_, start_, now, dropped_, requests);
    app.update(frame);
  }
  ImGui::Render();

  absorb_signal();
  if (out.input_left_over) scheduler_.input_arrived();
  out.title = std::move(requests.title);
  out.close = requests.close;
  out.focus = requests.focus;
  out.fullscreen = requests.fullscreen;
  out.draw_data = ImGui::GetDrawData();
  return out;
}

}  // namespace platform::shell
