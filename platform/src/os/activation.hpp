#pragma once
// Bringing the application to the front, behind an interface so that tests can record the asks.
#include <memory>

namespace platform::os {

class Activation {
 public:
  virtual ~Activation() = default;
  // Makes the application a regular one and brings it to the front.
  virtual void activate() = 0;
  // Whether the system needs the start-up step at all: a short thread that brings the application
  // to the front 300 ms after the launch.
  virtual bool wanted_at_start() const { return true; }
};

// The desktop's: nothing to do on Linux, where there is no activation policy and window managers
// do not let a program take the focus on its own (the window opens in front), so the start-up
// step is not wanted.
std::shared_ptr<Activation> desktop_activation();

}  // namespace platform::os
