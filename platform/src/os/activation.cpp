#include "platform/src/os/activation.hpp"

namespace platform::os {

namespace {

class LinuxActivation : public Activation {
 public:
  void activate() override {}
};

}  // namespace

std::shared_ptr<Activation> desktop_activation() { return std::make_shared<LinuxActivation>(); }

}  // namespace platform::os
