// The test room server's thread: running the test thread's jobs on it, and the timers of delayed
// relays. Apart from the connections (sessions.cpp), which parse the WebSocket connection too.
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <future>

#include "tests/support/room_server_network.hpp"

namespace tests::support {

namespace asio = boost::asio;
namespace rm = shared::room_messages;
using Impl = RoomServer::Impl;
using Session = Impl::Session;

void Impl::run_on_thread(const std::function<void()>& job) const {
  std::promise<void> done;
  asio::post(net->ioc, [&] {
    try {
      job();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  done.get_future().get();
}

void Impl::send_after(const std::shared_ptr<Session>& s, std::shared_ptr<rm::Bytes> bytes,
                      std::chrono::milliseconds wait) {
  auto timer = std::make_shared<asio::steady_timer>(net->ioc, wait);
  timer->async_wait([timer, s, bytes](boost::system::error_code) { s->send(bytes); });
}

}  // namespace tests::support
