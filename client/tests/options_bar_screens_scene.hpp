#pragma once
// The scene of the options bar window pictures (options_bar_screens.cc), compiled in
// options_bar_screens_scene.cc apart from the window program that shows it.
#include <memory>

namespace options_bar_screens {

inline constexpr int kWidth = 960, kHeight = 600;

// The bar of the staff tool with its time field open, and the chord builder, over a window of
// kWidth × kHeight; what they keep between frames lives in the scene.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  void draw();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace options_bar_screens
