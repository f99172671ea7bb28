/*
 * Hands out a stateless Activation whose activate ignores every ask and whose start-up answer
 * overrides the interface's true.
 */
#include "platform/src/os/activation.hpp"

namespace platform::os {

namespace {

class LinuxActivation : public Activation {
 public:
  void activate() override {}
  bool wanted_at_start() const override { return false; }
};

}  // namespace

std::shared_ptr<Activation> desktop_activation() { return std::make_shared<LinuxActivation>(); }

}  // namespace platform::os
