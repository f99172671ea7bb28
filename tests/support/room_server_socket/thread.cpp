// The test room server's thread: running the test thread's jobs on it, and the timers of delayed
// relays. The connections are in sessions.cpp, the rooms, which hand it their work, in
// room_server.cpp.
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <future>

#include "tests/support/room_server_network.hpp"

namespace tests::support {

namespace asio = boost::asio;

void run_on(RoomServerNetwork& net, const std::function<void()>& job) {
  std::promise<void> done;
  asio::post(net.ioc, [&] {
    try {
      job();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  done.get_future().get();
}

void run_after(RoomServerNetwork& net, std::chrono::milliseconds wait, std::function<void()> then) {
  auto timer = std::make_shared<asio::steady_timer>(net.ioc, wait);
  timer->async_wait([timer, then = std::move(then)](boost::system::error_code) { then(); });
}

}  // namespace tests::support
