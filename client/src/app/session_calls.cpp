// The room session: a room the user means to enter turned into a running room session (the
// sign-in it waits for, the update that bars it, the network thread that joins it, the room mode,
// the history and the server's recent rooms kept in step), the failures sent to the server as
// crash reports, and the room codes this client makes up.
#include "client/src/app/session_calls.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::app {

namespace {

constexpr std::string_view kCodeAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

std::optional<std::size_t> room_code_index(std::uint32_t word) {
  // The word times the alphabet's size, in 64 bits: the high half is the index. The words whose
  // low half falls below 2^32 mod 36 are the surplus that would favour some indices, and are
  // drawn again.
  constexpr std::uint64_t kSize = kCodeAlphabet.size();
  constexpr std::uint32_t kReject = static_cast<std::uint32_t>((std::uint64_t{1} << 32) % kSize);
  const std::uint64_t wide = std::uint64_t{word} * kSize;
  if (static_cast<std::uint32_t>(wide) < kReject) return std::nullopt;
  return static_cast<std::size_t>(wide >> 32);
}

std::array<std::uint32_t, 16> chacha_block(const std::array<std::uint32_t, 8>& key, std::uint64_t counter,
                                           int rounds) {
  // The state: the four words of "expand 32-byte k", the key, the 64-bit block counter (low word
  // first) and a stream number of 0.
  std::array<std::uint32_t, 16> x = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  for (std::size_t i = 0; i < 8; ++i) x[4 + i] = key[i];
  x[12] = static_cast<std::uint32_t>(counter);
  x[13] = static_cast<std::uint32_t>(counter >> 32);
  const std::array<std::uint32_t, 16> start = x;
  const auto rotl = [](std::uint32_t v, int c) { return (v << c) | (v >> (32 - c)); };
  const auto quarter = [&](int a, int b, int c, int d) {
    x[a] += x[b], x[d] = rotl(x[d] ^ x[a], 16);
    x[c] += x[d], x[b] = rotl(x[b] ^ x[c], 12);
    x[a] += x[b], x[d] = rotl(x[d] ^ x[a], 8);
    x[c] += x[d], x[b] = rotl(x[b] ^ x[c], 7);
  };
  for (int r = 0; r < rounds; r += 2) {
    quarter(0, 4, 8, 12), quarter(1, 5, 9, 13), quarter(2, 6, 10, 14), quarter(3, 7, 11, 15);
    quarter(0, 5, 10, 15), quarter(1, 6, 11, 12), quarter(2, 7, 8, 13), quarter(3, 4, 9, 14);
  }
  for (std::size_t i = 0; i < 16; ++i) x[i] += start[i];
  return x;
}

namespace {

// Each thread's own generator of the room codes: ChaCha with 12 rounds over a key drawn from the
// system's random source, drawn again after every 64 KiB of output.
class CodeGenerator {
 public:
  std::uint32_t next() {
    if (!keyed_ || given_ >= kReseedAfter) reseed();
    if (used_ == block_.size()) {
      block_ = chacha_block(key_, counter_++, 12);
      used_ = 0;
    }
    given_ += sizeof(std::uint32_t);
    return block_[used_++];
  }

 private:
  static constexpr std::size_t kReseedAfter = 64 * 1024;

  void reseed() {
    auto* bytes = reinterpret_cast<unsigned char*>(key_.data());
    std::size_t got = 0;
    while (got < sizeof key_) {
      const ssize_t n = ::getrandom(bytes + got, sizeof key_ - got, 0);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EINTR) {
        std::fputs("the system's random source failed\n", stderr);
        std::abort();
      }
    }
    counter_ = 0;
    used_ = block_.size();
    given_ = 0;
    keyed_ = true;
  }

  std::array<std::uint32_t, 8> key_{};
  std::array<std::uint32_t, 16> block_{};
  std::uint64_t counter_ = 0;
  std::size_t used_ = 16, given_ = 0;
  bool keyed_ = false;
};

thread_local CodeGenerator t_codes;

}  // namespace

std::string generate_room_code() {
  std::string code;
  while (code.size() < 10)
    if (const auto i = room_code_index(t_codes.next())) code.push_back(kCodeAlphabet[*i]);
  return code;
}

void PdfViewerApp::begin_room(const RoomIntent& intent) {
  // Signed out: the intent waits (replacing an earlier one) while the sign-in opens; the frame
  // prologue hands it back once an account is signed in.
  if (!account::signed_in(*this)) {
    pending_room_intent = intent;
    account::open_sign_in(*this);
    return;
  }
  pending_room_intent.reset();
  if (intent.host_name)
    room_share::share_room_with_code(*this, generate_room_code(), *intent.host_name);
  else
    start_join(intent.join_code);
}

void PdfViewerApp::start_join(const std::string& code) {
  sync::RoomSession& session = *room;
  // A newer version was found: rooms wait for it (the update window opens).
  if (app::rooms::update_blocks_rooms(*this)) {
    // The status message, shown as the board's toast for its three seconds.
    toast("An update is required to join collaborative rooms.");
    return;
  }
  // A local score being left keeps its marks in its own file; the room brings its own score, so
  // leaving the room never writes the room's marks over the score's.
  if (std::holds_alternative<mode::LocalDocument>(mode)) autosave_annotations();
  document->path.reset();
  document->pdf_bytes.reset();
  sync::disconnect(session);
  if (session.watch && annotations->doc) annotations->doc->unobserve(*session.watch);
  // A room starts from its own document: marks of the local document (private ones included)
  // never reach the room.
  seed_annotations();
  rooms->private_restored_for.reset();
  rooms->joined_without_score = false;
  rooms->score_asks = 0;
  // The room's entry in the history gives its name, the zoom it was left at and the host flag: a
  // teacher coming back to a room of their own hosts it again, and a lesson begins with the join.
  bool hosted = false;
  std::optional<std::string> name;
  for (const auto& item : history->config.items)
    if (item.item_type == history::ItemType::RemoteRoom && item.id == code) {
      hosted = item.hosted;
      name = item.name;
      if (item.zoom_factor) document->zoom_factor = canvas::clamp_zoom(*item.zoom_factor);
      break;
    }
  sync::watch_local_changes(session, *annotations->doc);
  join_connection(code);
  // A hosted room's lesson starts with the join; any other has no lesson clock.
  rooms->students->room_joined(
      hosted, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count());
  mode = mode::Room{code, name, hosted};
  // The room joins the recent rooms, here and on the account.
  history->track_item_with_name(code, history::ItemType::RemoteRoom, document->zoom_factor, std::nullopt, name);
  push_recent_room(code);
}

void PdfViewerApp::push_recent_room(const std::string& code) {
  auth::AuthController* c = account::find_controller(*this);
  if (!c || !account::session_token(*this)) return;
  for (const history::HistoryItem& item : history->config.items)
    if (item.item_type == history::ItemType::RemoteRoom && item.id == code) {
      c->record_recent_room(history::RemoteRecentRoom::from_item(item), repaint);
      return;
    }
}

void PdfViewerApp::sync_recent_rooms_once() { account::sync_recent_rooms_once(*this); }

void PdfViewerApp::report_crash(const std::string& text) {
  // A run without a window under the test driver sends nothing.
  if (headless) {
    std::fprintf(stderr, "[crash-report suppressed] %s\n", text.c_str());
    return;
  }
  platform::shell::RepaintHandle wake = repaint;
  if (board)
    ::client::board::report_crash(*board, text, history ? history->config.username : std::string(), [wake] {
      if (wake) wake.request_repaint();
    });
}

}  // namespace client::app
