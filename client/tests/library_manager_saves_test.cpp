// The library manager's saves: a large library round-tripped, saves through a temporary file, and
// setlist edits. Its other records are tested in library_manager_test.cpp.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "client/src/library/manager.hpp"
#include "client/src/library/worker.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/query.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"
#include "client/tests/library_manager_support.hpp"

using namespace client::library;
namespace lib = shared::library;
namespace fs = std::filesystem;
using client::library::testing::LibraryManagerTest;

// The whole road: a library of generated scores is searched, filed into folders, tracks a
// folder that changes on disk, and reloads equal; Python's json module reads what was written.
TEST_F(LibraryManagerTest, LargeLibraryRoundTripsAndStaysReadable) {
  auto m = open();
  auto& man = m.manifest_mut();
  for (int i = 0; i < 10000; ++i) {
    auto r = lib::ScoreRecord::new_("score_" + std::to_string(i), "/scores/piece " + std::to_string(i) + ".pdf",
                                    lib::sha256_hex(std::to_string(i)));
    r.title = (i % 7 == 0 ? "Sonata " : "Étude ") + std::to_string(i);
    r.composers = {i % 2 ? "Frédéric Chopin" : "Johann Sebastian Bach"};
    r.tags = {"tag" + std::to_string(i % 13)};
    if (i % 5 == 0) r.key_signature = "D minor";
    if (i % 3 == 0) r.virtual_folder_path = "Folder " + std::to_string(i % 4) + "/Sub";
    man.scores.push_back(std::move(r));
  }
  man.add_virtual_folder("Folder 1/Sub");
  man.scores[0].bookmarks.push_back(lib::ScoreBookmark{"bm_1_0", "Finale", 3, std::nullopt, 1});
  man.scores[0].blank_color = std::array<uint8_t, 3>{250, 248, 240};
  man.setlists.push_back(lib::SetlistRecord{"set_1_0", "Recital", std::nullopt, {}, 1, 2});
  man.setlists[0].items.push_back(lib::SetlistItem{"score_7", std::nullopt, std::string("Opening"), std::nullopt, 0});
  fs::path tracked = root / "Tracked";
  write(tracked / "One.pdf", pdf("one"));
  m.link_folder(tracked.string());
  drain(m);
  write(tracked / "Two.pdf", pdf("two"));
  fs::remove(tracked / "One.pdf");
  m.resync_all();
  fs::path filed = root / "in" / "Filed Piece.pdf";
  write(filed, pdf("filed"));
  m.add_file_async(filed.string(), std::string(" Recitals / Spring "));
  drain(m);

  // The tracked folder followed the disk: the removed file's record stays, marked missing.
  const auto& watched = m.manifest().watched_roots.at(0);
  EXPECT_EQ(watched.score_count, 1u);
  auto tracked_node = m.folder(watched.display_name);
  ASSERT_TRUE(tracked_node);
  ASSERT_EQ(tracked_node->score_ids.size(), 2u);
  EXPECT_TRUE(m.manifest().score(tracked_node->score_ids[0])->missing);   // One.pdf
  EXPECT_FALSE(m.manifest().score(tracked_node->score_ids[1])->missing);  // Two.pdf

  // The file filed into a virtual folder is found through that folder's scope.
  auto spring = m.folder("Recitals/Spring");
  ASSERT_TRUE(spring);
  auto [scope_root, scope_folder] = lib::FolderTreeEngine::filter_scope(*spring);
  lib::LibraryFilter scoped;
  scoped.root_id = scope_root;
  scoped.folder_path = scope_folder;
  auto in_spring = lib::LibraryQueryEngine::query(m.manifest().scores, scoped, {});
  ASSERT_EQ(in_spring.size(), 1u);
  EXPECT_EQ(in_spring[0]->title, "Filed Piece");
  EXPECT_EQ(m.manifest().virtual_folders.back(), "Recitals/Spring");

  lib::LibraryFilter f;
  f.search_text = "sonata d minor";
  auto hits = lib::LibraryQueryEngine::query(m.manifest().scores, f, {});
  EXPECT_EQ(hits.size(), 286u);  // multiples of 35 below 10,000
  clock += std::chrono::seconds(2);
  m.poll();
  ASSERT_FALSE(m.dirty());
  auto reread = LibraryStorage{root}.load("local_default");
  EXPECT_FALSE(reread.problem);
  EXPECT_EQ(reread.manifest, m.manifest());
  // Python's json module reads the file, finds every key in declaration order, and writes the
  // same bytes back with two-space indentation.
  const auto read = test_support::run_tool(
      {"python3", "-c",
       "import json, sys\n"
       "text = open(sys.argv[1], encoding='utf-8').read()\n"
       "d = json.loads(text)\n"
       "s = d['scores'][0]\n"
       "print(len(d['scores']), ' '.join(d), ' '.join(s), ' '.join(s['bookmarks'][0]), s['blank_color'])\n"
       "print(' '.join(d['watched_roots'][0]), ' '.join(d['libraries'][0]))\n"
       "print(' '.join(d['setlists'][0]), ' '.join(d['setlists'][0]['items'][0]))\n"
       "print(json.dumps(d, indent=2, ensure_ascii=False) == text)\n",
       manifest_file().string()});
  ASSERT_TRUE(read.ok()) << read.err;
  EXPECT_EQ(read.out,
            "10003 version user_key libraries watched_roots scores setlists virtual_folders samples_seeded "
            "id file_path root_id relative_path virtual_folder_path sha256_hash title composers arrangers genres tags "
            "rating difficulty key_signature duration_seconds page_count library_ids bookmarks notes confidence "
            "date_added last_opened blank_color file_size file_mtime missing annotated is_sample "
            "id title start_page page_count created_at [250, 248, 240]\n"
            "id root_path display_name is_recursive auto_tag_from_subfolders last_synced_at score_count "
            "id name is_default created_at\n"
            "id name library_id items created_at updated_at score_id bookmark_id custom_title notes sequence\n"
            "True\n");
}

// library.json is replaced through this process's own temporary file beside it: nothing is left
// behind, the file ends with the closing brace, and a save that cannot write its temporary
// leaves the previous file as it was.
TEST_F(LibraryManagerTest, SavesReplaceTheFileThroughATemporary) {
  auto m = open();
  m.create_library("Jazz");
  ASSERT_TRUE(m.poll().errors.empty());
  std::ifstream in(manifest_file(), std::ios::binary);
  const std::string first(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), '}');
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(manifest_file().parent_path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"library.json"});

  // A save that cannot replace the file is reported, and the next poll writes it.
  fs::remove(manifest_file());
  fs::create_directory(manifest_file());
  m.create_library("Blues");
  clock += std::chrono::seconds(2);
  auto r = m.poll();
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("library.json"), std::string::npos) << r.errors[0];
  fs::remove(manifest_file());
  clock += std::chrono::seconds(2);
  EXPECT_TRUE(m.poll().errors.empty());
  EXPECT_EQ(LibraryStorage{root}.load("local_default").manifest.libraries.size(), 3u);
  names.clear();
  for (const auto& e : fs::directory_iterator(manifest_file().parent_path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"library.json"}) << "no temporary is left behind";
}

// The application's two setlist edits: appending numbers the entry after the others; removing
// takes the first entry of that score and renumbers the rest; both stamp the setlist.
TEST_F(LibraryManagerTest, SetlistEditsAppendAndRemove) {
  auto m = open();
  std::string id = m.create_setlist("Recital");
  m.manifest_mut().setlists[0].updated_at = 0;
  for (const char* s : {"a", "b", "a", "c"}) EXPECT_TRUE(m.edit_setlist(id, append_score_edit(s)));
  EXPECT_GT(m.manifest().setlists[0].updated_at, 0u);
  EXPECT_TRUE(m.edit_setlist(id, remove_score_edit("a")));
  std::vector<std::pair<std::string, uint64_t>> items;
  for (const auto& i : m.manifest().setlists[0].items) {
    items.emplace_back(i.score_id, i.sequence);
    EXPECT_FALSE(i.bookmark_id || i.custom_title || i.notes);
  }
  EXPECT_EQ(items, (std::vector<std::pair<std::string, uint64_t>>{{"b", 0}, {"a", 1}, {"c", 2}}));
  m.manifest_mut().setlists[0].updated_at = 0;
  EXPECT_TRUE(m.edit_setlist(id, remove_score_edit("zzz")));  // no entry: only the stamp changes
  EXPECT_EQ(m.manifest().setlists[0].items.size(), 3u);
  EXPECT_GT(m.manifest().setlists[0].updated_at, 0u);
  EXPECT_FALSE(m.edit_setlist("no such setlist", append_score_edit("a")));
  m.delete_setlist(id);
  EXPECT_TRUE(m.manifest().setlists.empty());
}

namespace {

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
uint64_t status_kib(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(key + ":")) return std::stoull(line.substr(key.size() + 1));
  return 0;
}

}  // namespace

// A large library.json (about 40 MB) is read without its text or its whole parse in memory: the
// load's peak is that of the records it makes, where it was several times the file's size.
TEST_F(LibraryManagerTest, ALargeLibraryIsReadAsAStream) {
  LibraryStorage storage{root};
  uint64_t file_size = 0;
  std::size_t count = 0;
  {
    auto m = lib::UserLibraryManifest::new_("big");
    for (int i = 0; i < 40000; ++i) {
      auto r = lib::ScoreRecord::new_("score_" + std::to_string(i), "/scores/piece " + std::to_string(i) + ".pdf",
                                      lib::sha256_hex(std::to_string(i)));
      r.title = "Étude " + std::to_string(i);
      r.composers = {"Frédéric Chopin"};
      r.tags = {"tag" + std::to_string(i % 13)};
      r.notes = std::string(200, char('a' + i % 26));
      m.scores.push_back(std::move(r));
    }
    ASSERT_TRUE(storage.save(m));
    count = m.scores.size();
    file_size = fs::file_size(storage.manifest_path("big"));
  }
  ASSERT_GT(file_size, kStreamedManifestBytes);
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const uint64_t before = status_kib("VmRSS");
  auto loaded = storage.load("big");
  const uint64_t peak = status_kib("VmHWM");
  ASSERT_FALSE(loaded.problem) << *loaded.problem;
  ASSERT_EQ(loaded.manifest.scores.size(), count);
  EXPECT_EQ(loaded.manifest.scores[count - 1].notes, std::string(200, char('a' + (count - 1) % 26)));
  // Read whole, the text, its parse and the records came to about three times the file.
  const double ratio = double(peak - before) * 1024 / double(file_size);
  EXPECT_LT(ratio, 1.5) << "a file of " << file_size << " bytes; the peak grew by " << (peak - before) << " KiB";
}
