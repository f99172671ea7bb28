// libFuzzer entry over the room connection's WebSocket framing as a server's bytes reach it: the
// client's upgrade is answered as a server answers it, and the input follows as the frames the
// server sends (data, fragments, control frames, a close). Whatever the bytes, reading messages
// until the connection ends must not crash, hang or buffer a message larger than a room's
// messages may be; what a read gives is a whole message.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket/detail/hybi13.hpp>

#include "client/src/sync/net_socket_ws_ops.hpp"
#include "client/src/sync/net_transport.hpp"
#include "shared/src/room_messages/frame_limit.hpp"

namespace {

namespace nd = client::sync::net_detail;
namespace asio = boost::asio;

// The server's side of the connection: takes the client's upgrade, answers it, then gives the
// input a few bytes at a time (as a network does) and then the end of the stream.
class ServerBytes final : public nd::TransportStream {
 public:
  ServerBytes(asio::any_io_executor ex, std::string_view input) : ex_(std::move(ex)), input_(input) {}

  void read_some(asio::mutable_buffer buffer, nd::IoCompletion done) override {
    std::size_t n = 0;
    boost::system::error_code ec;
    if (!answer_.empty()) {
      n = std::min(buffer.size(), answer_.size());
      std::memcpy(buffer.data(), answer_.data(), n);
      answer_.erase(0, n);
    } else if (!input_.empty() && !cut_) {
      // Pieces of varying length, so that frames arrive split across reads.
      const std::size_t piece = 1 + static_cast<unsigned char>(input_[0]) % 61;
      n = std::min({buffer.size(), input_.size(), piece});
      std::memcpy(buffer.data(), input_.data(), n);
      input_.remove_prefix(n);
    } else {
      ec = asio::error::eof;
    }
    asio::post(ex_, [done = std::move(done), ec, n]() mutable { done(ec, n); });
  }
  void write_some(const nd::WriteBuffers& buffers, nd::IoCompletion done) override {
    std::size_t n = 0;
    for (const asio::const_buffer& b : buffers) {
      if (!upgraded_) request_.append(static_cast<const char*>(b.data()), b.size());
      n += b.size();
    }
    if (!upgraded_ && request_.find("\r\n\r\n") != std::string::npos) answer_upgrade();
    asio::post(ex_, [done = std::move(done), n]() mutable { done({}, n); });
  }
  void teardown(boost::beast::role_type, nd::DoneCompletion done) override {
    asio::post(ex_, [done = std::move(done)]() mutable { done({}); });
  }
  void lift_time_limit() override {}
  void cut() override { cut_ = true; }
  void close_socket() override { cut_ = true; }

 private:
  void answer_upgrade() {
    upgraded_ = true;
    const std::string_view marker = "Sec-WebSocket-Key: ";
    const auto at = request_.find(marker);
    if (at == std::string::npos) std::abort();
    const auto end = request_.find("\r\n", at);
    boost::beast::websocket::detail::sec_ws_accept_type accept;
    const std::size_t key = at + marker.size();
    boost::beast::websocket::detail::make_sec_ws_accept(accept,
                                                        boost::beast::string_view(request_.data() + key, end - key));
    answer_ = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
              std::string(accept.data(), accept.size()) + "\r\n\r\n";
  }

  asio::any_io_executor ex_;
  std::string_view input_;
  std::string request_, answer_;
  bool upgraded_ = false;
  bool cut_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  asio::io_context io;
  auto ws = nd::make_ws_stream(
      nd::Transport(io.get_executor(), std::make_unique<ServerBytes>(io.get_executor(),
                                                                    std::string_view(reinterpret_cast<const char*>(data), size))));
  bool upgraded = false;
  int messages = 0;
  std::function<void()> read_next = [&] {
    nd::ws_read(*ws, nd::IoCompletion(
                         [&](boost::system::error_code ec, std::size_t) {
                           if (ec) return;
                           bool binary = false;
                           if (nd::ws_message(*ws, binary).size() > shared::room_messages::kMaxMessageBytes) std::abort();
                           if (++messages < 10000) read_next();
                         },
                         io.get_executor()));
  };
  nd::ws_upgrade(*ws, "rooms.example.test", "/ws/room", nd::DoneCompletion(
                                                              [&](boost::system::error_code ec) {
                                                                if (ec) std::abort();  // the answer is a good one
                                                                upgraded = true;
                                                                read_next();
                                                              },
                                                              io.get_executor()));
  io.run();
  if (!upgraded) std::abort();
  return 0;
}
