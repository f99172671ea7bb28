#include "client/src/os_open/macos/handover.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "base/src/diag.hpp"
#include "base/src/hash.hpp"
#include "client/src/os_open/os_open.hpp"

namespace client::os_open::macos {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxHandoverBytes = 1 << 20;
// The window's answer to a hand-over.
constexpr char kTaken = '1', kGivenBack = '0';

base::Result<sockaddr_un> address_of(const fs::path& socket) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string s = socket.string();
  if (s.size() >= sizeof(addr.sun_path)) return base::err(fmt::format("The socket path {} is too long.", s));
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return addr;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The folder must be a folder (not a link to one), ours and closed to others: otherwise another
// user could stand in for the running window or read what is handed over. Nothing is changed
// here; `exists` is false when there is nothing at that path.
base::Result<void> check_private_folder(const fs::path& dir, bool& exists) {
  struct stat st {};
  exists = ::lstat(dir.c_str(), &st) == 0;
  if (!exists) return base::ok();
  if (!S_ISDIR(st.st_mode)) return base::err(fmt::format("{} is not a folder.", dir.string()));
  if (st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return base::err(fmt::format("{} is not private to this user.", dir.string()));
  return base::ok();
}

// Creates the folder private to the user, or makes one of ours private; refuses anything else.
base::Result<void> private_folder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir.parent_path(), ec);
  ::mkdir(dir.c_str(), 0700);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return base::err(fmt::format("{} is not a folder.", dir.string()));
  if (st.st_uid != ::getuid()) return base::err(fmt::format("{} is not private to this user.", dir.string()));
  if ((st.st_mode & 077) != 0) ::chmod(dir.c_str(), 0700);
  bool exists = false;
  return check_private_folder(dir, exists);
}

}  // namespace

struct Listener::State {
  int fd = -1;
  int wake_pipe[2] = {-1, -1};
  std::atomic<int> received{0};
  ListenOptions options;
  ~State() {
    for (int f : {fd, wake_pipe[0], wake_pipe[1]})
      if (f >= 0) ::close(f);
  }
};

fs::path socket_path_for(const fs::path& settings_path, const history::EnvLookup& env) {
  std::error_code ec;
  fs::path absolute = fs::absolute(settings_path, ec);
  if (ec) absolute = settings_path;
  fs::path runtime;
  if (auto xdg = env("XDG_RUNTIME_DIR"); xdg && !xdg->empty())
    runtime = fs::path(*xdg) / "tessaline";
  else
    runtime = fs::path(fmt::format("/tmp/tessaline-{}", static_cast<unsigned>(::getuid())));
  return runtime / fmt::format("open-{:016x}.sock", base::fnv1a64(absolute.lexically_normal().string()));
}

std::string encode(const Handover& handover) {
  std::string out;
  for (const HandedArg& a : handover.asked) {
    out += a.kind == HandedArg::Kind::Link ? 'L' : 'F';
    out += a.text;
    out += '\0';
  }
  return out;
}

Handover decode(std::string_view bytes) {
  Handover h;
  while (!bytes.empty()) {
    auto end = bytes.find('\0');
    if (end == std::string_view::npos) break;  // a cut-off record is dropped
    std::string_view rec = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (rec.size() < 2) continue;
    if (rec[0] == 'F')
      h.asked.push_back({HandedArg::Kind::File, std::string(rec.substr(1))});
    else if (rec[0] == 'L')
      h.asked.push_back({HandedArg::Kind::Link, std::string(rec.substr(1))});
  }
  return h;
}

base::Result<bool> hand_over(const fs::path& socket, const Handover& handover) {
  auto addr = TESSALINE_TRY(address_of(socket));
  // The folder is checked as it is before listening: a socket in a folder someone else made is
  // not our window's.
  bool folder_exists = false;
  if (auto checked = check_private_folder(socket.parent_path(), folder_exists); !checked)
    return base::err(fmt::format("Nothing was handed over: {}", checked.error()));
  if (!folder_exists) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return base::err(fmt::format("Could not create a socket: {}.", std::strerror(errno)));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    int e = errno;
    ::close(fd);
    if (e == ENOENT || e == ECONNREFUSED) return false;
    return base::err(fmt::format("Could not reach the running window: {}.", std::strerror(e)));
  }
  ucred peer{};
  socklen_t peer_len = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_len) != 0 || peer.uid != ::getuid()) {
    ::close(fd);
    return base::err("Nothing was handed over: the window listening there belongs to another user.");
  }
  bool ok = write_all(fd, encode(handover));
  ::shutdown(fd, SHUT_WR);
  // Wait for the window's answer and for it to close its end, so that everything was read before
  // this start ends. A window that closed without saying it took the hand-over (it was ending)
  // took nothing: this start opens the documents itself.
  bool taken = false;
  char c;
  for (ssize_t n; (n = ::recv(fd, &c, 1, 0)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    taken = c == kTaken;
  }
  ::close(fd);
  if (!ok) return base::err("Could not hand the documents to the running window.");
  return taken;
}

namespace {

// Reads one connection's bytes until its end, the byte bound, or the deadline: a client that
// sends slowly or never ends its hand-over cannot hold up the second starts behind it.
std::string read_handover(int conn, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  std::string bytes;
  char buf[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      base::diag_err("os_open", "a hand-over took too long; what arrived of it is used");
      break;
    }
    pollfd p{conn, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline check above ends the wait
    ssize_t n = ::recv(conn, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (bytes.size() > kMaxHandoverBytes) break;
  }
  return bytes;
}

void serve(const std::shared_ptr<Listener::State>& state) {
  for (;;) {
    pollfd fds[2] = {{state->fd, POLLIN, 0}, {state->wake_pipe[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int conn = ::accept4(state->fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) continue;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
      base::diag_err("os_open", "refused a hand-over from another user");
      ::close(conn);
      continue;
    }
    Handover h = decode(read_handover(conn, state->options.read_deadline));
    // Files and links in the order they were asked for, as the desktop hands them over.
    Batch batch;
    for (const HandedArg& a : h.asked) {
      if (a.kind == HandedArg::Kind::File) {
        base::diag_err("os_open", "Finder asked to open " + base::log_escaped(a.text));
        push(a.text, &batch);
      } else if (push_join_link(a.text, &batch)) {
        // A link that is no join link is dropped without a word.
        base::diag_err("os_open", "asked to open join link " + base::log_escaped(a.text));
      }
    }
    // Whatever the batch held, a folder or nothing at all included: the window comes forward.
    ask_front();
    bool taken = true;
    if (const auto within = state->options.taken_within) {
      const auto until = std::chrono::steady_clock::now() + *within;
      // (cut short when the listener is told to stop: the window is ending)
      for (pollfd stop{state->wake_pipe[0], POLLIN, 0};
           waiting(batch) && std::chrono::steady_clock::now() < until && ::poll(&stop, 1, 5) == 0;) {
      }
      // What is still there when the time is up no frame will take: it goes back.
      if (withdraw(batch)) {
        taken = false;
        base::diag_err("os_open", "the window took no hand-over in time; the other start opens it");
      }
    }
    state->received.fetch_add(1);
    const char answer = taken ? kTaken : kGivenBack;
    (void)write_all(conn, std::string_view(&answer, 1));
    // Closed only now, so that the other start ends once everything is queued.
    ::close(conn);
  }
}

}  // namespace

base::Result<std::unique_ptr<Listener>> install(const fs::path& socket, ListenOptions options) {
  TESSALINE_TRY_VOID(private_folder(socket.parent_path()));
  auto addr = TESSALINE_TRY(address_of(socket));
  // A socket file that nobody answers on is left from a run that ended; replace it.
  std::error_code ec;
  if (fs::exists(socket, ec)) {
    auto alive = hand_over(socket, Handover{});
    if (alive && *alive) return base::err("Another window already listens on this settings file.");
    ::unlink(socket.c_str());
  }
  auto state = std::make_shared<Listener::State>();
  state->options = options;
  state->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (state->fd < 0) return base::err(fmt::format("Could not create a socket: {}.", std::strerror(errno)));
  if (::bind(state->fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(state->fd, 8) != 0) {
    int e = errno;
    return base::err(fmt::format("Could not listen on {}: {}.", socket.string(), std::strerror(e)));
  }
  ::chmod(socket.c_str(), 0600);
  if (::pipe2(state->wake_pipe, O_CLOEXEC) != 0) {
    return base::err("Could not create a pipe.");
  }
  auto listener = std::unique_ptr<Listener>(new Listener(state, socket, std::thread()));
  if (options.serve_at_once) listener->serve();
  return listener;
}

Listener::~Listener() {
  // Stop the thread and wait for it; it owns a reference to the state and closes nothing itself.
  char c = 1;
  (void)!::write(state_->wake_pipe[1], &c, 1);
  if (thread_.joinable()) thread_.join();
  ::unlink(path_.c_str());
}

void Listener::serve() {
  if (!thread_.joinable()) thread_ = std::thread([state = state_] { macos::serve(state); });
}

int Listener::received() const { return state_->received.load(); }

}  // namespace client::os_open::macos
