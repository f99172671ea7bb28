// The network thread's run: its own Asio context and the writer's wake timer, with the connection
// loop (net_connection.cpp) spawned on them until the room connection ends.
#include "client/src/sync/net_connection.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <mutex>

namespace client::sync {

namespace asio = boost::asio;

void net_detail::run_thread(std::shared_ptr<Shared> s) {
  asio::io_context ioc(1);
  asio::steady_timer wake(ioc);
  {
    std::lock_guard<std::mutex> lock(s->waker->mutex);
    s->waker->wake_fn = [ex = ioc.get_executor(), t = &wake] { asio::post(ex, [t] { t->cancel(); }); };
    s->waker->stop_fn = [&ioc] { ioc.stop(); };
  }
  asio::co_spawn(ioc, connection_loop(*s, wake), asio::detached);
  ioc.run();
  {
    std::lock_guard<std::mutex> lock(s->waker->mutex);
    s->waker->wake_fn = nullptr;
    s->waker->stop_fn = nullptr;
    s->waker->ended = true;
  }
  s->waker->ended_cv.notify_all();
}

}  // namespace client::sync
