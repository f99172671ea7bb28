// The annotation bridge against the reference peer (npm yjs under node): yjs reads the ids, byte
// buffers, private flags, crop and score map the bridge writes, and the bridge reads a document
// that yjs wrote.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/corrections/stored_fixes.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/sidecar_test_support.hpp"
#include "platform/tests/support/crdt_contents.hpp"

// POSIX leaves it to the program to declare this variable. peer() reads it to hand the child
// process a copy of the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace sc = client::sidecar;
namespace crdt = platform::crdt;

// Walks PATH from left to right and gives the first entry holding a "node" this process may
// execute, as a shell would pick it. With PATH unset it tries /usr/bin and then /bin. An empty
// entry, as in "/a::/b", is skipped.
std::optional<fs::path> find_node() {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    fs::path p = fs::path(dir) / "node";
    if (!dir.empty() && ::access(p.c_str(), X_OK) == 0) return p;
  }
  return std::nullopt;
}

// Two lower-case digits for each byte, high half first: 0xAF gives 10 and 15, so "af". An empty
// span gives an empty string.
std::string hex(std::span<const uint8_t> b) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (uint8_t c : b) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

class SidecarInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    node_ = find_node();
    ASSERT_TRUE(node_) << "node is not installed (run scripts/install-deps)";
    ASSERT_TRUE(fs::exists(fs::path(TESSALINE_NODE_MODULES) / "yjs" / "package.json"))
        << "npm yjs is not installed (run scripts/install-deps)";
    // A random suffix keeps test runs that share the temporary directory out of each other's
    // files.
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("tessaline-sidecar-interop-" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // TearDown also runs when an assertion ended SetUp early; dir_ is still empty then and there
    // is nothing to remove.
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs peer.js under node with a command and the exchange directory, and waits for it to end.
  // True means that it started and exited with status 0. node_ is dereferenced unchecked, so this
  // relies on the assertion in SetUp.
  bool peer(const std::string& command) {
    const std::string script = std::string(TESSALINE_SOURCE_DIR) + "/tests/sidecar_interop/peer.js";
    std::vector<std::string> args = {node_->string(), script, command, dir_.string()};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must be complete before this loop and
    // outlive the spawn: a later push_back could move the strings. The same holds for env and
    // envp.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("TESSALINE_NODE_MODULES=", 0) != 0) env.emplace_back(*e);
    // An inherited value was dropped in the loop above, so the child sees exactly one entry of
    // this name.
    env.push_back(std::string("TESSALINE_NODE_MODULES=") + TESSALINE_NODE_MODULES);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    // argv[0] is the full path from find_node(), which matters because posix_spawn, unlike
    // posix_spawnp, does not search PATH.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    // A child ended by a signal has no exit status, so it counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::optional<fs::path> node_;
  fs::path dir_;
};

TEST_F(SidecarInterop, YjsReadsWhatTheBridgeWrote) {
  crdt::Doc doc(7);
  sc::sync_to_doc(sidecar_test::full_state(), doc);
  const auto update = doc.encode_state_as_update_v1();
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // peer opens the file.
  std::ofstream(dir_ / "ours.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(update.data()), static_cast<std::streamsize>(update.size()));
  ASSERT_TRUE(peer("read"));
  std::ifstream in(dir_ / "dump.txt");
  const std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(theirs, crdt::testing::contents(doc));
  // The equality above would also hold if both sides lacked an entry, so these searches pin down
  // that each one is really there.
  EXPECT_NE(theirs.find("private_comments_map/c2=true;"), std::string::npos);
  EXPECT_NE(theirs.find("document_crop_map/crop=bytes("), std::string::npos);
  EXPECT_NE(theirs.find("score_map_map/map=\"{"), std::string::npos);
  EXPECT_NE(theirs.find("strokes_map/zorv-s1=bytes(" +
                        hex(base::encode_record(sidecar_test::full_state().strokes.at("zorv-s1"))) + ")"),
            std::string::npos);
}

TEST_F(SidecarInterop, TheBridgeReadsADocumentYjsWrote) {
  // The items of the full state as a peer would hold them.
  crdt::Doc ours;
  sc::sync_to_doc(sidecar_test::full_state(), ours);
  // One item per line as four words: root name, key, kind, value. Bytes and text go as hex, so a
  // space or line break inside a value cannot split the line.
  std::ofstream items(dir_ / "items.txt");
  {
    auto txn = ours.transact();
    ASSERT_TRUE(txn.has_value());
    for (const auto& name : ours.root_names()) {
      auto m = ours.get_map(name);
      m->for_each(*txn, [&](std::string_view key, const crdt::Value& v) {
        const std::string k(key);
        if (v.is_bytes())
          items << name << ' ' << k << " bytes " << hex(v.as_bytes()) << '\n';
        else if (v.is_string()) {
          // The span below points into s, so the text needs a name that lives through the
          // statement.
          const auto s = v.as_string();
          items << name << ' ' << k << " text " << hex(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()))
                << '\n';
        } else if (v.as_bool())
          items << name << ' ' << k << " true -\n";
      });
    }
  }
  // Closing flushes the lines; the peer would otherwise read a file that may be cut short.
  items.close();
  ASSERT_TRUE(peer("write"));
  std::ifstream in(dir_ / "yjs.bin", std::ios::binary);
  const std::vector<uint8_t> update((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  crdt::Doc doc(8);
  {
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn.has_value());
    ASSERT_TRUE(txn->apply_update_v1(update).has_value());
    txn->commit();
  }
  // The number, the text and the nested map the peer added are left out of the state.
  const sc::SidecarState s = sc::from_doc(doc);
  sc::SidecarState want = sidecar_test::full_state();
  // The state read from the document is expected without these two, so they are cleared before the
  // comparison.
  want.pdf_path.reset();
  want.embedded_pdf.reset();
  EXPECT_TRUE(s == want);
  auto txn = doc.transact();
  ASSERT_TRUE(txn.has_value());
  // The peer's additions did arrive: they are counted in the document's maps although the state
  // omits them. With 3 strokes wanted, the map must hold 4 entries.
  EXPECT_EQ(doc.get_map("strokes_map")->len(*txn), want.strokes.size() + 1);
  EXPECT_EQ(doc.get_map("texts_map")->len(*txn), want.texts.size() + 2);
}

// The bar fixer's stored fixes against the reference peer: yjs finds each fix as a byte buffer
// under its id in "score_patches_map", and the fixes a peer writes there read back in id order,
// a value of another kind skipped.
TEST_F(SidecarInterop, TheFixersStoredFixesTravelBothWaysWithYjs) {
  namespace sp = shared::score_patch;
  // Equal arguments give equal patches, so the tests below can rebuild an expected fix, or its
  // encoded bytes, instead of keeping it.
  const auto fix = [](const std::string& id, std::uint64_t bar) {
    sp::ScorePatch p;
    p.patch_id = id;
    p.page_index = 1;
    p.bar_number = bar;
    p.operation = sp::ReplaceAccidental{};
    p.glyph_type = sp::Sharp{};
    p.staff_space = 0.01f;
    p.head_center = std::array<float, 2>{0.25f, 0.5f};
    return p;
  };
  crdt::Doc ours(9);
  client::corrections::store_fix(ours, fix("patch-b", 3));
  client::corrections::store_fix(ours, fix("patch-a", 2));
  const auto update = ours.encode_state_as_update_v1();
  std::ofstream(dir_ / "ours.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(update.data()), static_cast<std::streamsize>(update.size()));
  ASSERT_TRUE(peer("read"));
  std::ifstream in(dir_ / "dump.txt");
  const std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(theirs.find("score_patches_map/patch-a=bytes(" + hex(base::encode_record(fix("patch-a", 2))) + ");"),
            std::string::npos);
  EXPECT_NE(theirs.find("score_patches_map/patch-b=bytes(" + hex(base::encode_record(fix("patch-b", 3))) + ");"),
            std::string::npos);

  {
    std::ofstream items(dir_ / "items.txt");
    // patch-z is written ahead of patch-c, so finding patch-c first below shows that the order
    // comes from the ids. The text under patch-0 would sort before both if it were not skipped.
    items << "score_patches_map patch-z bytes " << hex(base::encode_record(fix("patch-z", 9))) << '\n';
    items << "score_patches_map patch-c bytes " << hex(base::encode_record(fix("patch-c", 4))) << '\n';
    const std::string word = "not a fix";
    items << "score_patches_map patch-0 text "
          << hex(std::span(reinterpret_cast<const uint8_t*>(word.data()), word.size())) << '\n';
  }
  ASSERT_TRUE(peer("write"));
  std::ifstream yjs(dir_ / "yjs.bin", std::ios::binary);
  const std::vector<uint8_t> theirs_update((std::istreambuf_iterator<char>(yjs)), std::istreambuf_iterator<char>());
  crdt::Doc doc(10);
  {
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn.has_value());
    ASSERT_TRUE(txn->apply_update_v1(theirs_update).has_value());
    txn->commit();
  }
  const auto read = client::corrections::stored_fixes(doc);
  // Fatal on a mismatch, because the lines below index the result.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], fix("patch-c", 4));
  EXPECT_EQ(read[1], fix("patch-z", 9));
}

}  // namespace
