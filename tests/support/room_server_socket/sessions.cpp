// The test room server's connections, each once accepted: reading its upgrade request and what
// it sends, and closing it. Accepting them, and starting and stopping the server's thread, are in
// connections.cpp, and writing out a connection's queue of frames in queue.cpp.
#include "tests/support/room_server_connections.hpp"
#include "tests/support/room_server_session.hpp"

namespace tests::support {

namespace asio = boost::asio;
namespace rm = shared::room_messages;
using tcp = asio::ip::tcp;
using Impl = RoomServer::Impl;
using Session = Impl::Session;

Session::Session(std::unique_ptr<Link> link) : link(std::move(link)) {}
Session::~Session() = default;

namespace {

// One connection: its upgrade request, then every message it sends, until it ends.
asio::awaitable<void> serve(Impl& impl, std::shared_ptr<Session> s) {
  const std::optional<std::string> target = co_await s->link->ws.read_request();
  if (!target) co_return;
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
    const auto q = target->find('?');
    impl.targets.push_back(q == std::string::npos ? std::string() : target->substr(q + 1));
  }
  const bool deferred = target->find("dm=1") != std::string::npos;
  if (!co_await s->link->ws.accept()) co_return;
  impl.sessions.insert(s);
  bool first = true;
  while (!s->closed) {
    const auto frame = co_await s->link->ws.read();
    if (!frame) break;
    auto m = rm::decode_message(*frame);
    if (!m) continue;
    impl.handle(s, std::move(*m), deferred);
    if (first && impl.refuse > 0) {
      --impl.refuse;
      s->close();
    }
    first = false;
  }
  s->close();
  impl.leave(s);
}

}  // namespace

void serve_connection(Impl& impl, tcp::socket socket) {
  auto session = std::make_shared<Session>(std::make_unique<Session::Link>(std::move(socket)));
  spawn(impl.net->ioc.get_executor(), serve(impl, std::move(session)));
}

void Session::close() {
  if (closed) return;
  closed = true;
  link->ws.cut();
}

}  // namespace tests::support
