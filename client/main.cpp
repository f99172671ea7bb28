// Start-up placeholder: opens the Tessaline window with an application that draws an empty frame.
#include <cstdio>
#include <memory>

#include "platform/src/shell/icon.hpp"
#include "platform/src/shell/shell.hpp"

namespace {

class EmptyApp : public platform::shell::App {
 public:
  void update(platform::shell::Frame&) override {}
  std::array<float, 4> clear_color() const override {
    return {9.0f / 255.0f, 9.0f / 255.0f, 9.0f / 255.0f, 180.0f / 255.0f};
  }
};

}  // namespace

int main() {
  platform::shell::NativeOptions options;
  options.window.inner_size = platform::shell::Vec2{800.0f, 600.0f};
  options.window.icon = platform::shell::app_icon();
  auto result = platform::shell::run(
      "Tessaline", std::move(options),
      [](platform::shell::CreationContext&) { return std::make_unique<EmptyApp>(); });
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return 0;
}
