// The library manager's tests' fixture.
#include "client/tests/library_manager_support.hpp"

#include <unistd.h>

#include <fstream>
#include <thread>

#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::library::testing {

namespace fs = std::filesystem;

// Gives each test its own directory tree, named by process id and test name and wiped before and
// after, and a manager opened on it. Jobs are answered through later polls, so a test queues work,
// then calls drain before it checks the manifest.
void LibraryManagerTest::SetUp() {
  root = fs::path(::testing::TempDir()) / ("libmgr_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(root);
  fs::create_directories(root);
  // Reads the clock field at each call, so a test that adds two seconds to it moves time for a
  // manager already open.
  services.now = [this] { return clock; };
}

void LibraryManagerTest::TearDown() { fs::remove_all(root); }

LibraryManager LibraryManagerTest::open() { return LibraryManager::open(root, std::nullopt, std::nullopt, services); }

PollReport LibraryManagerTest::drain(LibraryManager& m) {
  PollReport all;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    auto r = m.poll();
    all.added.insert(all.added.end(), r.added.begin(), r.added.end());
    all.resynced.insert(all.resynced.end(), r.resynced.begin(), r.resynced.end());
    all.errors.insert(all.errors.end(), r.errors.begin(), r.errors.end());
    all.duplicates += r.duplicates;
    all.forscore.insert(all.forscore.end(), r.forscore.begin(), r.forscore.end());
    // Tested after the merge, so the answer that brings the count to zero is kept.
    if (m.in_flight() == 0) break;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < deadline);
  // Also reached when the 30 seconds run out; the caller still gets what was collected.
  EXPECT_EQ(m.in_flight(), 0u) << "the library worker did not answer";
  return all;
}

void LibraryManagerTest::write(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// The tag alters the bytes and so the hash: pdf("a") written under two names counts as a
// duplicate.
std::string LibraryManagerTest::pdf(const std::string& tag) { return "%PDF-1.4\n<< /Type /Page >>\n% " + tag + "\n"; }

fs::path LibraryManagerTest::manifest_file() { return root / "libraries" / "local_default" / "library.json"; }

SidecarSummary read_sidecar(std::span<const std::uint8_t> bytes) {
  SidecarSummary out;
  auto state = client::sidecar::decode_sidecar(bytes);
  if (!state) {
    out.error = state.error();
    return out;
  }
  out.decoded = true;
  out.embedded_pdf = std::move(state->embedded_pdf);
  out.texts = state->texts.size();
  return out;
}

}  // namespace client::library::testing
