#pragma once
// This stands in for the macOS open-documents hook: `install` is what receives documents and
// links from outside once the window runs.
// One window per settings file. The first start listens on a local socket; a second start that
// is given files or links hands them to the running window over that socket (into the same
// queues the command line and the link handler feed) and ends. Only connections from the same
// user are accepted.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"

namespace client::os_open::macos {

// "<runtime dir>/tessaline/open-<hash of the settings path>.sock"; the runtime dir is
// $XDG_RUNTIME_DIR, or /tmp/tessaline-<uid> when that is unset.
std::filesystem::path socket_path_for(const std::filesystem::path& settings_path, const history::EnvLookup& env);

// What a second start sends: absolute file paths and link texts, in the order of its arguments,
// which is the order the window takes them in.
struct Handover {
  std::vector<HandedArg> asked;
  bool empty() const { return asked.empty(); }
};

// Sends the hand-over to a running window. false when no window listens there (no folder, no
// socket, or a stale one) or when the window did not take it (it was closing); an error when one
// listens but the hand-over failed, and when the socket's folder or the listening window is not
// this user's own (nothing is sent then). The window answers with one byte once it is done with
// the hand-over: "1" taken, "0" given back.
base::Result<bool> hand_over(const std::filesystem::path& socket, const Handover& handover);

// How long one connection may take to send its hand-over (a connection that never ends its
// hand-over is cut off there, and what arrived of it is taken).
struct ListenOptions {
  std::chrono::milliseconds read_deadline{2000};
  // false: the socket listens at once (a second start's hand-over waits in its backlog) but is
  // served only from Listener::serve, so that a program's start can stay on one thread until
  // its window is up.
  bool serve_at_once = true;
  // When set, a hand-over is answered as taken only once the window's frames took what it
  // queued; what no frame took within this time (a window that is closing takes nothing more) is
  // taken back out of the queues and the start that handed it over opens it itself. Unset, what
  // is queued counts as taken.
  std::optional<std::chrono::milliseconds> taken_within;
};

// Accepts hand-overs on `socket` on a thread of its own until destroyed (which stops and joins it): in the hand-over's
// order, each file is pushed to the queue and each link offered to it as a join link, with a line on standard error; then
// the queue is asked to bring the window to the front.
class Listener {
 public:
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Hand-overs taken so far (for tests).
  int received() const;
  // Starts serving, when the listener was made with serve_at_once false; nothing otherwise.
  void serve();

  struct State;

 private:
  friend base::Result<std::unique_ptr<Listener>> install(const std::filesystem::path& socket,
                                                        ListenOptions options);
  explicit Listener(std::shared_ptr<State> state, std::filesystem::path path, std::thread thread)
      : state_(std::move(state)), path_(std::move(path)), thread_(std::move(thread)) {}
  std::shared_ptr<State> state_;
  std::filesystem::path path_;
  std::thread thread_;  // joined by the destructor, once told to stop; none until serving
};

// Creates the socket's folder (private to the user), replaces a stale socket and listens.
base::Result<std::unique_ptr<Listener>> install(const std::filesystem::path& socket, ListenOptions options = {});

// Encoding of one hand-over on the wire: "F<path>\0" per file, "L<link>\0" per link, in its order.
std::string encode(const Handover& handover);
Handover decode(std::string_view bytes);

}  // namespace client::os_open::macos
