#pragma once
// The network thread of one room connection. It owns the WebSocket; the UI thread hands it
// messages through a sender, takes what arrived from a receiver once per frame, and watches three
// shared values. Every connection starts by sending the first message again (JoinRoom, InitRoom or
// CrashReport); messages queued while disconnected follow in order. Room connections reconnect
// with waits of 0.5 s doubling to 10 s (reset by every connection that comes up); a ping goes out
// as the exchange starts and every 30 s after.
//
// A message whose send failed is kept and sent first on the next connection, so that an edit made
// as the connection dropped is not lost. A session token travels only over wss:// or to a loopback
// host; over plain ws:// to any other host the first message goes without it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/src/channel.hpp"
#include "client/src/sync/arrival.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::sync {

using shared::room_messages::MessagePayload;

// The UI's view of the thread: all three start false or zero.
struct NetHandle {
  // True from just after the first message went out until the connection ends.
  std::shared_ptr<std::atomic<bool>> connected = std::make_shared<std::atomic<bool>>(false);
  // Set by the UI: make no further connection attempt.
  std::shared_ptr<std::atomic<bool>> shutdown = std::make_shared<std::atomic<bool>>(false);
  // Connections made so far, reconnects included.
  std::shared_ptr<std::atomic<uint64_t>> connects = std::make_shared<std::atomic<uint64_t>>(0);
};

namespace net_detail {
// Lets a sender wake the thread's writer, and the thread's owner end its run at once; the thread
// installs and removes both functions.
struct Waker {
  std::mutex mutex;
  std::function<void()> wake_fn;
  std::function<void()> stop_fn;
  std::condition_variable ended_cv;
  bool ended = false;        // the thread has left its run
  bool in_exchange = false;  // a connection is up and exchanging messages
  void wake() {
    std::lock_guard<std::mutex> lock(mutex);
    if (wake_fn) wake_fn();
  }
  void exchanging(bool up) {
    std::lock_guard<std::mutex> lock(mutex);
    in_exchange = up;
  }
};

// The thread itself, joined when this goes. The exchange under way is given a moment to end on
// its own (the UI's ends are dropped first, so it sends what is queued and closes); past it, a
// connection attempt or a wait between attempts is cut short. A connection that is up by then is
// given a while longer to send and close, so that a connection that came up late in the grace
// still delivers what was queued.
class Running {
 public:
  Running(std::thread thread, std::shared_ptr<Waker> waker, std::shared_ptr<std::atomic<bool>> shutdown)
      : thread_(std::move(thread)), waker_(std::move(waker)), shutdown_(std::move(shutdown)) {}
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running();

  // Asks for no further attempt and wakes the writer.
  void ask_to_end();
  // Waits until the thread has left its run, at most until `grace`, or until `limit` while its
  // connection is up at `grace`; then cuts what is left short.
  void cut_short_after(std::chrono::steady_clock::time_point grace, std::chrono::steady_clock::time_point limit);
  // Whether the thread has left its run (all it holds given back): joining it then waits for
  // nothing.
  bool ended() const;
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
  std::shared_ptr<Waker> waker_;
  std::shared_ptr<std::atomic<bool>> shutdown_;
};
// How long an ending exchange is given before it is cut short, and how much longer when its
// connection is up by then.
inline constexpr std::chrono::milliseconds kEndingGrace{250};
inline constexpr std::chrono::milliseconds kClosingLimit{2000};
}  // namespace net_detail

// The UI's sending end: queues a message and wakes the thread. Dropping every copy ends the
// current exchange.
class NetSender {
 public:
  NetSender() = default;
  NetSender(base::Sender<MessagePayload> tx, std::shared_ptr<net_detail::Waker> waker);
  // Defined in net_thread.cpp.
  NetSender(const NetSender&);
  NetSender(NetSender&&) noexcept;
  NetSender& operator=(const NetSender&);
  NetSender& operator=(NetSender&&) noexcept;
  ~NetSender();
  // False when the thread has ended (the message is not kept anywhere).
  bool send(MessagePayload message) const;

 private:
  base::Sender<MessagePayload> tx_;
  std::shared_ptr<net_detail::Waker> waker_;
};

struct NetTiming {
  std::chrono::milliseconds first_wait{500};
  std::chrono::milliseconds longest_wait{10000};
  std::chrono::milliseconds ping_every{30000};
};

struct NetThread {
  // First, so that it goes last: the ends below are dropped before the thread is joined.
  std::unique_ptr<net_detail::Running> running;
  NetSender tx;
  base::Receiver<Arrival> rx;
  NetHandle handle;
};

// Starts the thread, joined when `running` goes (it ends on its own when the UI drops its ends, or
// after one attempt for a first message that is not InitRoom or JoinRoom). A JoinRoom asks for
// the room's marks to be sent after the room (dm=1). `repaint` is called from the thread after
// every change the UI must see.
NetThread spawn_network_thread(std::string address, MessagePayload first, std::function<void()> repaint,
                               NetTiming timing = {});

// The thread left to end by itself: the UI's ends go at once, so its outgoing channel is closed;
// a room's exchange sends what was queued, closes and ends, and a thread between attempts makes
// at most one more (its first message is kept for it) and ends; a crash report's ends once its
// first message is out. Nobody waits for it: it is kept among the threads let go, and joined
// only once it has ended or when the program ends (end_let_go_threads).
void let_go(NetThread thread);
void let_go(std::unique_ptr<net_detail::Running> thread);
// The program ends: every thread let go that is still running is asked to end and given, all at
// once, the time its owner gives one on going (a moment, a while longer for a connection up);
// what is left is then cut short, and each is joined. No thread of ours outlives the
// application.
void end_let_go_threads();

// Whether a session token may travel to this address: wss://, or ws:// to a loopback host.
bool may_carry_token(std::string_view address);

// The parts of a ws:// or wss:// address; none when it is not one.
struct WsTarget {
  bool tls = false;
  std::string host;  // without brackets for IPv6
  std::string port;
  std::string target;  // path and query, starting with '/'
};
std::optional<WsTarget> parse_ws_address(std::string_view address);

}  // namespace client::sync
