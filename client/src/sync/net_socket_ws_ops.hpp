#pragma once
// The WebSocket of the room connection as plain operations, each taking a completion handler of one
// type; the Socket awaits them (net_socket_ws.cpp, which defines both).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "client/src/sync/net_transport.hpp"

namespace client::sync::net_detail {

// Beast's WebSocket stream over a Transport, with the buffer frames are read into.
struct WsStream;
struct WsStreamFree {
  void operator()(WsStream* ws) const;
};
using WsStreamPtr = std::unique_ptr<WsStream, WsStreamFree>;

WsStreamPtr make_ws_stream(Transport transport);
// Shuts the connection down at once; operations under way end with an error.
void ws_cut(WsStream& ws);

// Lifts the connect time limit, sets the exchange's options (binary frames, messages up to 256 MiB,
// the client's suggested timeouts and keep-alive pings) and makes the upgrade, the HTTP handshake.
void ws_upgrade(WsStream& ws, const std::string& host_header, const std::string& target, DoneCompletion done);
// Empties the buffer and reads one message into it.
void ws_read(WsStream& ws, IoCompletion done);
// Whether a read ended because the message was larger than a room's messages may be.
bool ws_too_big(const boost::system::error_code& ec);
// The message last read, valid until the next read; `binary` is set to whether it came in binary
// frames.
std::span<const uint8_t> ws_message(WsStream& ws, bool& binary);
void ws_write(WsStream& ws, std::span<const uint8_t> bytes, IoCompletion done);
void ws_ping(WsStream& ws, DoneCompletion done);
// The closing handshake: tells the peer the connection ends and reads until its answer.
// With `with_code` false the close frame carries neither status code nor reason.
void ws_close(WsStream& ws, DoneCompletion done, bool with_code = true);

}  // namespace client::sync::net_detail
