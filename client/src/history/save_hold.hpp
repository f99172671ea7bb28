#pragma once
// Holding the settings file's writes for the length of one piece of work (the window's periodic
// save between two frames): while a hold is on, the manager's `save()` writes nothing and only
// tells the hold that a write is wanted, so the work can end with one write. `try_save()` always
// writes. A hold is the UI thread's, one at a time.
#include <functional>

namespace client::history {

class HistoryManager;

class SaveHold {
 public:
  // `ask()`: a save was asked.
  SaveHold(const HistoryManager& manager, std::function<void()> ask);
  ~SaveHold();  // the hold ends; what it was asked is the owner's to write (write_held)
  SaveHold(const SaveHold&) = delete;
  SaveHold& operator=(const SaveHold&) = delete;

 private:
  std::function<void()> ask_;
  const HistoryManager* manager_;
  const SaveHold* outer_;
};

// The one write that held saves stand for, once the hold is over.
void write_held(HistoryManager& manager);

}  // namespace client::history
