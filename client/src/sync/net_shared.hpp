#pragma once
// What the network thread's parts share: the thread's ends and settings, and what runs on the
// thread. Free of Asio's timers and coroutines, which only the thread's run uses.
#include <functional>
#include <memory>
#include <string>

#include "client/src/sync/net_thread.hpp"

namespace client::sync::net_detail {

// The thread's own copy of its settings and of its ends of the UI's channels.
struct Shared {
  std::string address;
  MessagePayload first;
  std::function<void()> repaint;
  NetTiming timing;
  NetHandle handle;
  base::Receiver<MessagePayload> out_rx;
  base::Sender<Arrival> in_tx;
  std::shared_ptr<Waker> waker;
};

inline void repaint(const Shared& s) {
  if (s.repaint) s.repaint();
}

// The thread's whole run: connects, exchanges and reconnects until the room connection ends
// (net_connection.cpp).
void run_thread(std::shared_ptr<Shared> s);

}  // namespace client::sync::net_detail
