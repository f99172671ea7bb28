#pragma once
// How far the page as shown is turned from the stored page, per thread. The board drawing sets it
// for the span of one frame's drawing and puts the earlier value back afterwards; the record codec
// reads it to turn marks between the two frames.
#include <cstdint>

#include "client/src/geometry/geometry.hpp"

namespace client::canvas::view_frame {

// The current thread's view turn (0 on every thread until set).
geometry::Rotation turn();
void set_turn(geometry::Rotation r);

// Sets the turn for a scope and restores the earlier value when it ends.
class TurnScope {
 public:
  explicit TurnScope(geometry::Rotation r) : saved_(turn()) { set_turn(r); }
  ~TurnScope() { set_turn(saved_); }
  TurnScope(const TurnScope&) = delete;
  TurnScope& operator=(const TurnScope&) = delete;

 private:
  geometry::Rotation saved_;
};

}  // namespace client::canvas::view_frame
