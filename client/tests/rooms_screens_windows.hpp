#pragma once
// The windows the rooms_screens program draws, one picture each: their states, made up for the
// pictures, and how each draws itself. Kept out of the program's own file (the window, the
// pictures read back and compared, the QR code read with zbarimg).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rooms_screens {

constexpr int kWidth = 960, kHeight = 640;

// One window of the set: what it is called (its picture's name), and how it draws.
struct Screen {
  std::string name;
  std::function<void()> draw;
};

// The windows' states and the screens that draw them, in the order of the pictures.
class Windows {
 public:
  Windows();
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;
  const std::vector<Screen>& screens() const { return screens_; }

 private:
  struct States;
  std::unique_ptr<States> states_;
  std::vector<Screen> screens_;
};

}  // namespace rooms_screens
