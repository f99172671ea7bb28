#pragma once
// The application objects of the whole-room tests (app_rooms_test.cpp, app_rooms_lesson_test.cpp):
// each a program of its own on its own settings, joined to the room server on loopback, and what
// the tests read from what the server took in. The participants' steps are compiled once, in
// app_rooms_support.cpp, so that each test file parses only the states its own checks read.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/src/result.hpp"
#include "platform/src/shell/app.hpp"

namespace client::app {
class PdfViewerApp;
}
namespace client::chrome {
struct ParticipantToast;
}
namespace platform::shell {
class Harness;
}
namespace tests::support {
class RoomServer;
}

namespace tests::app_rooms {

struct TempDir {
  std::filesystem::path path;
  TempDir();
  ~TempDir();
};

platform::shell::Harness& harness();

struct Participant {
  std::shared_ptr<TempDir> settings;
  std::unique_ptr<platform::shell::App> holder;
  client::app::PdfViewerApp* app = nullptr;

  // A new program on its own settings, or on those another left behind.
  Participant(const std::string& name, const support::RoomServer& server, std::shared_ptr<TempDir> kept = nullptr);
  void frame();
  void comment(const std::string& id, const std::string& text, bool is_private);
  // What this participant's page shows: comment id → private.
  std::map<std::string, bool> shown();
  // Signed in as the account with this session token (the account service itself is not reached).
  void signed_in_with(const std::string& token);
  bool holds(const std::string& id);
  // The board's toasts, oldest first.
  const std::vector<std::string>& toasts() const;
  // A board call for the next frame, as a shortcut or a menu asks for it.
  void defer(const std::string& call);
  // The toast telling who joined or left the room, if one shows.
  const client::chrome::ParticipantToast* participant_toast() const;
  std::uint64_t connects() const;
};

template <class Fn>
bool frames_until(std::vector<Participant*> ps, Fn done) {
  using namespace std::chrono_literals;
  for (int i = 0; i < 3000; ++i) {
    for (Participant* p : ps) p->frame();
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

bool contains(const std::vector<std::uint8_t>& bytes, std::string_view text);

// Every document byte the server took in: first states, updates, resyncs, and its own copy.
std::vector<std::vector<std::uint8_t>> everything_sent(const support::RoomServer& server, const std::string& room);

std::size_t count_holding(const std::vector<std::vector<std::uint8_t>>& sent, std::string_view text);

std::filesystem::path copy_score(const TempDir& dir);

// The marks kept beside a score, as the ids of its comments and of those of them marked private.
struct KeptMarks {
  std::set<std::string> comments, private_comments;
};
base::Result<KeptMarks> kept_marks(const std::filesystem::path& pdf);

}  // namespace tests::app_rooms
