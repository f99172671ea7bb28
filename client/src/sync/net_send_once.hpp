#pragma once
// One message to a WebSocket server on a connection of its own, outside any room connection: the
// crash reports use it.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace client::sync {

// On the calling thread: connects to the ws:// or wss:// address (TLS with the system's
// authorities), sends `bytes` in one binary frame, then a close frame with neither code nor reason,
// and drops the connection; every outcome is ignored. Whatever is still under way when `deadline`
// has passed is cut off.
void send_one_message(const std::string& address, const std::vector<uint8_t>& bytes,
                      std::chrono::milliseconds deadline);

}  // namespace client::sync
