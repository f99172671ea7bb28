#pragma once
// A dialog program that answers only when a test says so: `ask` waits, on the dialog's thread,
// for the next answer handed in by `answer` (five seconds at most), so that a test sees what the
// program does while the user still has the dialog open.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/ui/chrome/launch.hpp"

namespace client::dialog_testing {

class HeldLauncher : public ui::chrome::Launcher {
 public:
  using Answer = base::Result<std::optional<std::string>>;

  bool start(const std::vector<std::string>&) override { return true; }
  std::optional<std::string> run(const std::vector<std::string>&) override { return std::nullopt; }
  Answer ask(const std::vector<std::string>& argv) override {
    std::unique_lock<std::mutex> hold(lock_);
    asked_.push_back(argv);
    changed_.notify_all();
    // A program that waits for the dialog on the frame's thread would wait here for good: after
    // a while the dialog gives up, which such a test sees as the file never chosen.
    if (!changed_.wait_for(hold, std::chrono::seconds(5), [&] { return !answers_.empty(); }))
      return base::err(std::string("nobody answered the dialog"));
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    return a;
  }
  // A dialog still open when the dialogs go is closed, as the system's launcher ends it.
  void stop_asking() override { answer(std::optional<std::string>()); }
  void answer(Answer a) {
    std::lock_guard<std::mutex> hold(lock_);
    answers_.push_back(std::move(a));
    changed_.notify_all();
  }
  // Waits until the dialog program has been started `n` times in all.
  bool started(std::size_t n) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::seconds(30), [&] { return asked_.size() >= n; });
  }
  std::vector<std::vector<std::string>> asked() {
    std::lock_guard<std::mutex> hold(lock_);
    return asked_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::vector<std::string>> asked_;
  std::deque<Answer> answers_;
};

}  // namespace client::dialog_testing
