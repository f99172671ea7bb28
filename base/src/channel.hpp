#pragma once
// Channels between threads: many senders, one receiver.
//
//   auto [tx, rx] = base::channel<Result>();        // unbounded: send never blocks
//   auto [tx, rx] = base::slot_channel<Result>();   // one slot: send waits while it is full
//
// A Sender is copyable (each copy is one more producer); the Receiver is move-only. When the
// receiver is gone, send fails and hands nothing over. When every sender is gone and the queue is
// empty, the receiver sees Disconnected. Messages queued before the last sender went are still
// delivered, in order.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace base {

enum class RecvStatus { Value, Empty, Timeout, Disconnected };

// What a non-blocking or timed receive gives: a value, or why there is none.
template <class T>
class Received {
 public:
  Received(RecvStatus status) : status_(status) {}
  Received(T value) : status_(RecvStatus::Value), value_(std::move(value)) {}

  RecvStatus status() const { return status_; }
  bool has_value() const { return status_ == RecvStatus::Value; }
  explicit operator bool() const { return has_value(); }
  bool is_empty() const { return status_ == RecvStatus::Empty; }
  bool is_timeout() const { return status_ == RecvStatus::Timeout; }
  bool is_disconnected() const { return status_ == RecvStatus::Disconnected; }

  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  const T& value() const& { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  RecvStatus status_;
  std::optional<T> value_;
};

namespace channel_detail {

template <class T>
struct State {
  explicit State(std::size_t cap) : capacity(cap) {}
  std::mutex mutex;
  std::condition_variable readable;  // a value arrived or the last sender left
  std::condition_variable writable;  // room in the slot, or the receiver left
  std::deque<T> queue;
  std::size_t capacity;  // 0: unbounded
  std::size_t senders = 1;
  std::size_t senders_waiting = 0;  // sends blocked on a full slot
  bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  // A sender connected to nothing: every send fails.
  Sender() = default;
  Sender(const Sender& other) : state_(other.state_) { attach(); }
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      detach();
      state_ = other.state_;
      attach();
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      detach();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { detach(); }

  // Queues the value; false when the receiver is gone (the value is dropped). On a one-slot
  // channel this waits while the slot is full.
  bool send(T value) const {
    if (!state_) return false;
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (state_->capacity != 0) {
      ++state_->senders_waiting;
      state_->writable.wait(lock, [&] { return !state_->receiver_alive || state_->queue.size() < state_->capacity; });
      --state_->senders_waiting;
    }
    if (!state_->receiver_alive) return false;
    state_->queue.push_back(std::move(value));
    lock.unlock();
    state_->readable.notify_one();
    return true;
  }

  // Whether the receiving end still exists.
  bool connected() const {
    if (!state_) return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->receiver_alive;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t capacity);

  explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}

  void attach() {
    if (!state_) return;
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->senders;
  }
  void detach() {
    if (!state_) return;
    bool last;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->readable.notify_all();
    state_.reset();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
class Receiver {
 public:
  // A receiver connected to nothing: it is always disconnected.
  Receiver() = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { close(); }

  // Waits for the next value; nothing once every sender is gone and the queue is empty.
  std::optional<T> recv() {
    if (!state_) return std::nullopt;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->readable.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (state_->queue.empty()) return std::nullopt;
    return take(lock);
  }

  // The next value if one is queued, else Empty or Disconnected; never waits.
  Received<T> try_recv() {
    if (!state_) return RecvStatus::Disconnected;
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (state_->queue.empty()) {
      return state_->senders == 0 ? RecvStatus::Disconnected : RecvStatus::Empty;
    }
    return take(lock);
  }

  // How many sends are waiting for room in the slot right now (a test's view of back-pressure:
  // it lets a test see a sender blocked without guessing how long blocking takes).
  std::size_t senders_waiting() const {
    if (!state_) return 0;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->senders_waiting;
  }

  // How many queued values satisfy `pred` right now (a test's view of what has arrived and not
  // been taken: it lets a test wait for the values themselves instead of a fixed time). `pred`
  // runs under the channel's lock and must not use the channel.
  template <class Pred>
  std::size_t queued_matching(Pred&& pred) const {
    if (!state_) return 0;
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::size_t n = 0;
    for (const T& v : state_->queue) n += pred(v) ? 1 : 0;
    return n;
  }

  // Waits at most `timeout` for the next value; Timeout or Disconnected otherwise.
  template <class Rep, class Period>
  Received<T> recv_timeout(std::chrono::duration<Rep, Period> timeout) {
    if (!state_) return RecvStatus::Disconnected;
    if (timeout >= std::chrono::hours(24 * 365)) {  // "forever": avoid overflowing the deadline
      auto v = recv();
      if (v) return Received<T>(std::move(*v));
      return RecvStatus::Disconnected;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::ceil<std::chrono::steady_clock::duration>(timeout);
    std::unique_lock<std::mutex> lock(state_->mutex);
    const bool ready =
        state_->readable.wait_until(lock, deadline, [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (!state_->queue.empty()) return take(lock);
    return ready ? RecvStatus::Disconnected : RecvStatus::Timeout;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t capacity);

  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}

  T take(std::unique_lock<std::mutex>& lock) {
    T value = std::move(state_->queue.front());
    state_->queue.pop_front();
    const bool bounded = state_->capacity != 0;
    lock.unlock();
    if (bounded) state_->writable.notify_one();
    return value;
  }

  void close() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->queue);  // destroyed outside the lock
    }
    state_->writable.notify_all();
    state_.reset();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
  auto state = std::make_shared<channel_detail::State<T>>(capacity);
  return {Sender<T>(state), Receiver<T>(state)};
}

// Unbounded: send never waits.
template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  return make_channel<T>(0);
}

// One slot: send waits while a value is already waiting to be received.
template <class T>
std::pair<Sender<T>, Receiver<T>> slot_channel() {
  return make_channel<T>(1);
}

}  // namespace base
