#pragma once
// The invitation stream's thread: one connection after another, with a jittered, growing delay
// after failures, until its stop flag is set or the service rejects the session or the stream.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>

#include "client/src/api/rooms.hpp"

namespace client::auth {

enum class WatchExit { Stopped, Unauthorized, NotOffered };

// Runs connections through `connect` until the watch ends; `sleep` waits out each back-off.
WatchExit run_invitation_watch(const std::atomic<bool>& stop, const std::function<api::StreamEnd()>& connect,
                               const std::function<void(std::chrono::milliseconds)>& sleep, std::mt19937_64& rng);

}  // namespace client::auth
