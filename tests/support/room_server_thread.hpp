#pragma once
// Handing work to the test room server's thread (room_server_socket/thread.cpp), for the files that
// do so without running on its Asio context themselves (room_server.cpp): it declares the thread's
// state only.
#include <chrono>
#include <functional>

namespace tests::support {

// The server's thread and its Asio context (room_server_network.hpp).
struct RoomServerNetwork;

// Runs `job` on the server's thread and waits for it; what it throws is thrown here.
void run_on(RoomServerNetwork& net, const std::function<void()>& job);
// Runs `then` on the server's thread once `wait` has passed.
void run_after(RoomServerNetwork& net, std::chrono::milliseconds wait, std::function<void()> then);

}  // namespace tests::support
