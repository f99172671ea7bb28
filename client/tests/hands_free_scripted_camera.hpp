#pragma once
// A camera that plays a script, for the camera thread's tests: each step moves the script's
// clock by its delay, then delivers its frame or its error. Opening and starting fail as told.
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/src/camera/camera.hpp"

namespace client::hands_free::testing {

namespace pc = platform::camera;

struct ScriptStep {
  std::chrono::milliseconds after{0};
  std::optional<pc::CameraFrame> frame;
  std::optional<std::string> error;
};

struct CameraScript {
  bool authorised = true;
  std::optional<bool> answer = true;  // the user's answer when asked; none: no answer in time
  std::optional<pc::CameraError> open_mjpeg_error, open_fastest_error, start_error;
  std::deque<ScriptStep> steps;
  // The script's clock, moved by each step's delay and by an unanswered request's wait.
  std::chrono::steady_clock::time_point now{};
  std::chrono::milliseconds asked_for{0};
  // Once the script has run out: the thread is then waiting for frames that never come.
  std::function<void()> exhausted;
  std::vector<pc::FormatRequest> opened;
  std::atomic<bool> stopped{false};
};

class ScriptedCamera final : public pc::CameraBackend {
 public:
  explicit ScriptedCamera(std::shared_ptr<CameraScript> s) : s_(std::move(s)) {}
  bool authorised() override { return s_->authorised; }
  std::optional<bool> request(std::chrono::milliseconds timeout) override {
    s_->asked_for = timeout;
    if (!s_->answer) s_->now += timeout;
    return s_->answer;
  }
  std::optional<pc::CameraError> open(std::uint32_t, pc::FormatRequest request) override {
    s_->opened.push_back(request);
    return request == pc::FormatRequest::Mjpeg640x480At30 ? s_->open_mjpeg_error : s_->open_fastest_error;
  }
  std::optional<pc::CameraError> start() override { return s_->start_error; }
  base::Result<std::optional<pc::CameraFrame>> next_frame(std::chrono::milliseconds timeout) override {
    if (s_->steps.empty()) {
      if (s_->exhausted) s_->exhausted();
      std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(2)));
      return std::optional<pc::CameraFrame>{};
    }
    ScriptStep step = std::move(s_->steps.front());
    s_->steps.pop_front();
    s_->now += step.after;
    if (step.error) return base::err(*step.error);
    return std::move(step.frame);
  }
  std::optional<pc::CameraError> stop() override {
    s_->stopped = true;
    return std::nullopt;
  }

 private:
  std::shared_ptr<CameraScript> s_;
};

}  // namespace client::hands_free::testing
