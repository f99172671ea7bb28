#pragma once
// The one completion handler type the room connection's operations and the test room server's start
// their Asio and Beast operations with, whatever handler the caller waits with. And the buffers
// their byte streams hand to those operations, whatever buffer sequence the WebSocket reads into or
// writes from.
#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>

namespace client::sync::net_detail {

// A completion handler taking `Args...`, whatever its type, with the executor it runs on (its own,
// or the stream's when it has none). Called once; its storage is freed before the handler runs, so
// the handler may start the next operation.
template <class... Args>
class Completion {
 public:
  using executor_type = boost::asio::any_io_executor;

  template <class Handler>
  Completion(Handler&& handler, const executor_type& fallback)
      : executor_(boost::asio::get_associated_executor(handler, fallback)),
        held_(new Held<std::decay_t<Handler>>(std::forward<Handler>(handler))) {}
  Completion(Completion&& other) noexcept
      : executor_(std::move(other.executor_)), held_(std::exchange(other.held_, nullptr)) {}
  Completion& operator=(Completion&&) = delete;
  ~Completion() { delete held_; }

  executor_type get_executor() const noexcept { return executor_; }

  void operator()(Args... args) { std::exchange(held_, nullptr)->invoke(std::move(args)...); }

 private:
  struct Base {
    virtual ~Base() = default;
    // Runs the handler and frees this.
    virtual void invoke(Args... args) = 0;
  };
  template <class Handler>
  struct Held final : Base {
    template <class H>
    explicit Held(H&& h) : handler(std::forward<H>(h)) {}
    void invoke(Args... args) override {
      Handler local(std::move(handler));
      delete this;
      std::move(local)(std::move(args)...);
    }
    Handler handler;
  };

  executor_type executor_;
  Base* held_;
};

using IoCompletion = Completion<boost::system::error_code, std::size_t>;
using DoneCompletion = Completion<boost::system::error_code>;

// The first non-empty buffer of `buffers`, which one read fills (an empty one when all are).
template <class MutableBufferSequence>
boost::asio::mutable_buffer first_buffer(const MutableBufferSequence& buffers) {
  boost::asio::mutable_buffer first;
  for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers); ++it) {
    first = *it;
    if (first.size() != 0) break;
  }
  return first;
}

// The first N buffers of `buffers`, empty ones after those: what one write sends from.
template <std::size_t N, class ConstBufferSequence>
std::array<boost::asio::const_buffer, N> first_buffers(const ConstBufferSequence& buffers) {
  std::array<boost::asio::const_buffer, N> taken;
  std::size_t n = 0;
  for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers) && n < N;
       ++it)
    taken[n++] = *it;
  return taken;
}

}  // namespace client::sync::net_detail
