#pragma once
// Locks shared with real-time audio callbacks. A holder that fails (its scope is left by an
// exception) marks the mutex poisoned; `lock_or_recover` takes the lock all the same and hands
// over the value as the failed holder left it, so the callbacks keep running. The first recovery
// in the process writes one line to standard error; later ones are silent.
//
//   shared::safety::Mutex<std::vector<float>> samples;
//   auto g = samples.lock_or_recover();
//   g->push_back(0.5f);
#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace shared::safety {

// The line written at the first recovery in the process.
inline constexpr const char* kRecoveryLine = "Recovering from a poisoned lock; a thread panicked while holding it";

// Whether the recovery line has been written: one flag for the whole process, shared by every
// lock and value type, false at start and never set back.
extern std::atomic<bool> POISON_REPORTED;

namespace detail {
// Sets `POISON_REPORTED`; the call that sets it first writes the line.
void note_recovery();
}  // namespace detail

template <class T>
class Mutex;
template <class T>
class MutexGuard;

// The lock extension of the mutex, for a mutex over any value type: its one operation.
template <class T>
struct LockExt {
  // Blocks until the lock is held and returns its guard; never fails, poisoned or not.
  MutexGuard<T> lock_or_recover();
};

// Access to the guarded value while the lock is held; releases the lock when it goes out of
// scope. A guard released while its thread unwinds from an exception poisons the mutex, unless
// the thread was already unwinding when the guard was taken: such a guard never poisons.
template <class T>
class [[nodiscard]] MutexGuard {
 public:
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;
  MutexGuard(MutexGuard&& other) noexcept
      : mutex_(std::exchange(other.mutex_, nullptr)), taken_while_unwinding_(other.taken_while_unwinding_) {}
  MutexGuard& operator=(MutexGuard&&) = delete;
  ~MutexGuard() {
    if (!mutex_) return;
    if (!taken_while_unwinding_ && std::uncaught_exceptions() > 0) {
      mutex_->poisoned_.store(true, std::memory_order_release);
    }
    mutex_->mutex_.unlock();
  }

  T& get() { return mutex_->value_; }
  const T& get() const { return mutex_->value_; }
  T& operator*() { return get(); }
  const T& operator*() const { return get(); }
  T* operator->() { return &get(); }
  const T* operator->() const { return &get(); }

 private:
  friend struct LockExt<T>;
  explicit MutexGuard(Mutex<T>& m) : mutex_(&m), taken_while_unwinding_(std::uncaught_exceptions() > 0) {}
  Mutex<T>* mutex_;
  bool taken_while_unwinding_;
};

// A mutex around one value, with a poisoned mark that, once set, stays set. It is locked only
// through its extension's `lock_or_recover`.
template <class T>
class Mutex : public LockExt<T> {
 public:
  Mutex() = default;
  explicit Mutex(T value) : value_(std::move(value)) {}
  template <class... Args>
  explicit Mutex(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

 private:
  friend class MutexGuard<T>;
  friend struct LockExt<T>;
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

template <class T>
MutexGuard<T> LockExt<T>::lock_or_recover() {
  Mutex<T>& m = static_cast<Mutex<T>&>(*this);
  m.mutex_.lock();
  // The guard notes whether this thread is already unwinding.
  MutexGuard<T> guard(m);
  if (m.poisoned_.load(std::memory_order_acquire)) detail::note_recovery();
  return guard;
}

}  // namespace shared::safety
