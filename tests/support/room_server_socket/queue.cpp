// The test room server's connections: writing out a connection's queue of frames, one at a time,
// from a coroutine of its own. Apart from reading what the connection sends (sessions.cpp).
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "tests/support/room_server_session.hpp"

namespace tests::support {

namespace asio = boost::asio;
namespace rm = shared::room_messages;
using Session = RoomServer::Impl::Session;

namespace {

// Writes the queue out one frame at a time, until it is empty or the connection failed.
asio::awaitable<void> write_queue(std::shared_ptr<Session> self) {
  while (!self->queue.empty() && !self->closed) {
    const std::shared_ptr<rm::Bytes> bytes = self->queue.front();
    if (!co_await self->link->ws.write(*bytes)) {
      self->writing = false;
      self->close();
      co_return;
    }
    self->queue.pop_front();
  }
  self->writing = false;
}

}  // namespace

void Session::send(std::shared_ptr<rm::Bytes> bytes) {
  if (closed) return;
  queue.push_back(std::move(bytes));
  if (!writing) {
    writing = true;
    spawn(link->executor, write_queue(shared_from_this()));
  }
}

void spawn(const asio::any_io_executor& executor, asio::awaitable<void> coroutine) {
  asio::co_spawn(executor, std::move(coroutine), asio::detached);
}

}  // namespace tests::support
