#pragma once
// The loader's channel: an unbounded queue whose send fails once the receiving end is gone, and
// whose receive never blocks. Kept behind these few names so that the module switches to the
// shared base channel by changing the definitions below only.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace client::pdf {

namespace channel_detail {
template <class T>
struct Shared {
  std::mutex m;
  std::deque<T> queue;
  bool receiver_alive = true;
  int senders = 1;
};
}  // namespace channel_detail

template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<channel_detail::Shared<T>> s) : s_(std::move(s)) {}
  Sender(const Sender& o) : s_(o.s_) {
    std::lock_guard l(s_->m);
    ++s_->senders;
  }
  Sender(Sender&& o) noexcept = default;
  Sender& operator=(Sender&&) noexcept = default;
  Sender& operator=(const Sender&) = delete;
  ~Sender() {
    if (!s_) return;
    std::lock_guard l(s_->m);
    --s_->senders;
  }
  // False (and the value dropped) when nobody receives any more.
  bool send(T value) const {
    std::lock_guard l(s_->m);
    if (!s_->receiver_alive) return false;
    s_->queue.push_back(std::move(value));
    return true;
  }

 private:
  std::shared_ptr<channel_detail::Shared<T>> s_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> s) : s_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& o) noexcept {
    close();
    s_ = std::move(o.s_);
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // The next message, or nothing when the queue is empty right now.
  std::optional<T> try_recv() {
    std::lock_guard l(s_->m);
    if (s_->queue.empty()) return std::nullopt;
    T v = std::move(s_->queue.front());
    s_->queue.pop_front();
    return v;
  }
  // True when every sender is gone (nothing more can arrive once the queue is drained).
  bool disconnected() const {
    std::lock_guard l(s_->m);
    return s_->senders == 0;
  }

 private:
  void close() {
    if (!s_) return;
    std::lock_guard l(s_->m);
    s_->receiver_alive = false;
    s_->queue.clear();
  }
  std::shared_ptr<channel_detail::Shared<T>> s_;
};

template <class T>
struct Channel {
  Sender<T> sender;
  Receiver<T> receiver;
};

template <class T>
Channel<T> make_channel() {
  auto s = std::make_shared<channel_detail::Shared<T>>();
  return Channel<T>{Sender<T>(s), Receiver<T>(s)};
}

}  // namespace client::pdf
