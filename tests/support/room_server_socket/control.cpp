// The test room server: what tests ask of it, each run on the server's thread. The rooms are in
// room_server.cpp, the connections in connections.cpp. It sits in the folder only the room server
// compiles, as the support library shared by every test program takes the files directly in
// tests/support.
#include "tests/support/room_server_state.hpp"

#include <boost/asio/post.hpp>
#include <future>

namespace tests::support {

namespace asio = boost::asio;
namespace rm = shared::room_messages;

void RoomServer::Impl::run_on_thread(const std::function<void()>& job) const {
  std::promise<void> done;
  asio::post(const_cast<asio::io_context&>(ioc), [&] {
    try {
      job();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  done.get_future().get();
}

uint16_t RoomServer::port() const { return impl_->port; }
std::string RoomServer::url() const { return "ws://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

void RoomServer::inject(const std::string& room_code, const rm::MessagePayload& message, const std::string& only_user) {
  impl_->on_thread([&] {
    auto it = impl_->rooms.find(room_code);
    if (it != impl_->rooms.end())
      for (const auto& s : it->second.sessions)
        if (only_user.empty() || s->user == only_user) impl_->send_to(s, message);
    return 0;
  });
}

void RoomServer::inject_raw(const std::string& room_code, const std::vector<uint8_t>& frame) {
  impl_->on_thread([&] {
    auto it = impl_->rooms.find(room_code);
    if (it != impl_->rooms.end())
      for (const auto& s : it->second.sessions) s->send(std::make_shared<rm::Bytes>(frame));
    return 0;
  });
}

void RoomServer::set_delay(std::chrono::milliseconds delay, std::chrono::milliseconds jitter) {
  impl_->on_thread([&] {
    impl_->delay = delay;
    impl_->jitter = jitter;
    return 0;
  });
}

void RoomServer::drop_connections() {
  impl_->on_thread([&] {
    for (const auto& s : impl_->sessions) s->close();
    return 0;
  });
}

void RoomServer::refuse_next(int n) {
  impl_->on_thread([&] {
    impl_->refuse = n;
    return 0;
  });
}

std::optional<std::vector<uint8_t>> RoomServer::document(const std::string& room_code) const {
  return impl_->on_thread([&]() -> std::optional<std::vector<uint8_t>> {
    auto it = impl_->rooms.find(room_code);
    if (it == impl_->rooms.end()) return std::nullopt;
    return it->second.doc.encode_state_as_update_v1();
  });
}

std::size_t RoomServer::open_connections() const {
  return impl_->on_thread([&] { return impl_->sessions.size(); });
}

std::vector<rm::MessagePayload> RoomServer::received() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->received;
}

std::vector<std::string> RoomServer::targets() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->targets;
}

}  // namespace tests::support
