/*
 * Merges a frame's save requests into two flags, which the frame's end reads, clears and acts on.
 */
#include "client/src/rooms/frame_writes.hpp"

namespace client::rooms {

void FrameWriteGate::ask(bool wait) {
  dirty_ = true;
  wait_ = wait_ || wait;
}

bool FrameWriteGate::end_frame() {
  if (!dirty_) return false;
  const bool wait = wait_;
  dirty_ = false;
  wait_ = false;
  if (write_) write_(wait);
  return true;
}

}  // namespace client::rooms
