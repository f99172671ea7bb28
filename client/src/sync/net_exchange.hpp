#pragma once
// What the network thread's parts share: the thread's ends and settings, and the exchange of
// messages over one open connection.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>  // before Asio's awaitable header, which uses std::exchange without including it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

#include "client/src/sync/net_thread.hpp"

namespace client::sync::net_detail {

class Socket;

// The thread's own copy of its settings and of its ends of the UI's channels.
struct Shared {
  std::string address;
  MessagePayload first;
  std::function<void()> repaint;
  NetTiming timing;
  NetHandle handle;
  base::Receiver<MessagePayload> out_rx;
  base::Sender<MessagePayload> in_tx;
  std::shared_ptr<Waker> waker;
};

inline void repaint(const Shared& s) {
  if (s.repaint) s.repaint();
}

// Runs the reader and the writer of one open connection side by side, until either ends: what
// arrives goes to the UI, and what the UI queued (after what `unsent` kept from a failed send) goes
// out, with a ping every so often. `wake` is the writer's wait, cut short by the UI's sends.
boost::asio::awaitable<void> exchange(Socket& ws, Shared& s, boost::asio::steady_timer& wake,
                                      std::deque<MessagePayload>& unsent);

}  // namespace client::sync::net_detail
