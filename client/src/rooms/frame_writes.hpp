#pragma once
// Writing the settings file from the frame at most once per frame, however many saves its steps
// ask for (a viewport message, a presence list or a remote update arriving many times a frame).
#include <functional>
#include <utility>

namespace client::rooms {

class FrameWriteGate {
 public:
  // `write(wait)` writes the file: waited for when any change of the frame expected its write to
  // be done on return, else handed off the frame.
  explicit FrameWriteGate(std::function<void(bool wait)> write) : write_(std::move(write)) {}
  // A save asked for: the frame ends with a write.
  void ask(bool wait);
  // At the end of the frame: one write when anything was asked. Gives whether it wrote.
  bool end_frame();
  bool pending() const { return dirty_; }

 private:
  std::function<void(bool wait)> write_;
  bool dirty_ = false;
  bool wait_ = false;
};

}  // namespace client::rooms
