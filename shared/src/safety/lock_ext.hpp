#pragma once
// Locks shared with real-time audio callbacks. A holder that fails (its scope is left by an
// exception) marks the mutex poisoned; `lock_or_recover` takes the lock all the same and hands
// over the value as the failed holder left it, so the callbacks keep running. The first recovery
// in the process writes one line to standard error; later ones are silent.
//
//   shared::safety::Mutex<std::vector<float>> samples;
//   auto g = samples.lock_or_recover();     // or LockExt::lock_or_recover(samples)
//   g->push_back(0.5f);
#include <atomic>
#include <cstddef>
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

// Access to the guarded value while the lock is held; releases the lock when it goes out of
// scope. A guard released while its thread unwinds from an exception that began after the guard
// was taken poisons the mutex.
template <class T>
class [[nodiscard]] MutexGuard {
 public:
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;
  MutexGuard(MutexGuard&& other) noexcept
      : mutex_(std::exchange(other.mutex_, nullptr)), unwinding_at_entry_(other.unwinding_at_entry_) {}
  MutexGuard& operator=(MutexGuard&&) = delete;
  ~MutexGuard() {
    if (!mutex_) return;
    if (std::uncaught_exceptions() > unwinding_at_entry_) {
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
  friend class Mutex<T>;
  explicit MutexGuard(Mutex<T>& m) : mutex_(&m), unwinding_at_entry_(std::uncaught_exceptions()) {}
  Mutex<T>* mutex_;
  int unwinding_at_entry_;
};

// A mutex around one value, with a poisoned mark that, once set, stays set.
template <class T>
class Mutex {
 public:
  Mutex() = default;
  explicit Mutex(T value) : value_(std::move(value)) {}
  template <class... Args>
  explicit Mutex(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Blocks until the lock is held and returns its guard; never fails, poisoned or not.
  MutexGuard<T> lock_or_recover() {
    if (!mutex_.try_lock()) {
      waiting_.fetch_add(1, std::memory_order_relaxed);
      mutex_.lock();
      waiting_.fetch_sub(1, std::memory_order_relaxed);
    }
    MutexGuard<T> guard(*this);
    if (poisoned_.load(std::memory_order_acquire)) detail::note_recovery();
    return guard;
  }

  bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

  // How many threads are waiting for the lock right now (for tests and diagnostics).
  std::size_t waiting() const { return waiting_.load(std::memory_order_relaxed); }

 private:
  friend class MutexGuard<T>;
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  std::atomic<std::size_t> waiting_{0};
  T value_{};
};

// The lock extension: one operation over mutexes of any value type.
struct LockExt {
  template <class T>
  static MutexGuard<T> lock_or_recover(Mutex<T>& m) {
    return m.lock_or_recover();
  }
};

template <class T>
MutexGuard<T> lock_or_recover(Mutex<T>& m) {
  return m.lock_or_recover();
}

}  // namespace shared::safety
