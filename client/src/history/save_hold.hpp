#pragma once
// Watching the saves of one piece of work without writing them: while a hold is on, the manager's
// `save()` writes nothing and only tells the hold that a write was asked. The program saves every
// change at once and holds nothing; tests use a hold to count the saves a step asks for.
// `try_save()` always writes. A hold is the UI thread's, one at a time.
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
