#pragma once
// Holding the settings file's writes for the length of one piece of work (the window's periodic
// save between two frames): while a hold is on, the manager's `save()` and `save_soon()` write
// nothing and only tell the hold that a write is wanted, so the work can end with one write, after
// any write handed over before it. `try_save()` always writes. A hold is the UI thread's, one at
// a time.
#include <functional>

namespace client::history {

class HistoryManager;

class SaveHold {
 public:
  // `ask(wait)`: a save was asked; `wait` when its caller expected the file written on return.
  SaveHold(const HistoryManager& manager, std::function<void(bool wait)> ask);
  ~SaveHold();  // the hold ends; what it was asked is the owner's to write (write_held)
  SaveHold(const SaveHold&) = delete;
  SaveHold& operator=(const SaveHold&) = delete;

 private:
  std::function<void(bool)> ask_;
  const HistoryManager* manager_;
  const SaveHold* outer_;
};

// The one write that held saves stand for, once the hold is over: waited for, or handed to the
// writer thread.
void write_held(HistoryManager& manager, bool wait);

}  // namespace client::history
