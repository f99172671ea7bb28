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
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/query.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"

using namespace client::library;
namespace lib = shared::library;
namespace fs = std::filesystem;

namespace {

class LibraryManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("libmgr_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    services.now = [this] { return clock; };
  }
  void TearDown() override { fs::remove_all(root); }

  LibraryManager open() { return LibraryManager::open(root, std::nullopt, std::nullopt, services); }

  // Polls until the worker has answered every job (bounded: a stuck worker fails the test).
  PollReport drain(LibraryManager& m) {
    PollReport all;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      auto r = m.poll();
      all.added.insert(all.added.end(), r.added.begin(), r.added.end());
      all.resynced.insert(all.resynced.end(), r.resynced.begin(), r.resynced.end());
      all.errors.insert(all.errors.end(), r.errors.begin(), r.errors.end());
      all.duplicates += r.duplicates;
      all.forscore.insert(all.forscore.end(), r.forscore.begin(), r.forscore.end());
      if (m.in_flight() == 0) break;
      std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(m.in_flight(), 0u) << "the library worker did not answer";
    return all;
  }

  void write(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  std::string pdf(const std::string& tag) { return "%PDF-1.4\n<< /Type /Page >>\n% " + tag + "\n"; }
  fs::path manifest_file() { return root / "libraries" / "local_default" / "library.json"; }

  fs::path root;
  ManagerServices services;
  std::chrono::steady_clock::time_point clock{};
};

}  // namespace

TEST_F(LibraryManagerTest, MissingFileIsANewLibraryDamagedOneIsKeptAndReported) {
  auto m = open();
  EXPECT_EQ(m.manifest().user_key, "local_default");
  EXPECT_TRUE(m.poll().is_empty());
  EXPECT_FALSE(fs::exists(manifest_file()));

  write(manifest_file(), "{ not json");
  auto damaged = open();
  auto report = damaged.poll();
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("could not be read"), std::string::npos) << report.errors[0];
  // A fresh library.json is written beside the kept file.
  EXPECT_EQ(LibraryStorage{root}.load("local_default").manifest, lib::UserLibraryManifest::new_("local_default"));
  int kept = 0;
  for (const auto& e : fs::directory_iterator(manifest_file().parent_path()))
    kept += e.path().filename().string().starts_with("library.json.unreadable-");
  EXPECT_EQ(kept, 1);

  // Not UTF-8: also kept aside, never replaced by the empty library's next save.
  write(manifest_file(), std::string("{\"version\":1,\"user_key\":\"\xFF\"}"));
  auto not_text = open();
  EXPECT_EQ(not_text.poll().errors.size(), 1u);
  not_text.create_library("Jazz");
  clock += std::chrono::seconds(2);
  EXPECT_TRUE(not_text.poll().errors.empty());
  ASSERT_TRUE(fs::exists(manifest_file()));
  kept = 0;
  for (const auto& e : fs::directory_iterator(manifest_file().parent_path()))
    kept += e.path().filename().string().starts_with("library.json.unreadable-");
  EXPECT_EQ(kept, 2);

  // When the damaged file cannot even be moved aside, nothing is ever written over it.
  fs::path dir = manifest_file().parent_path();
  write(manifest_file(), "{ damaged again");
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  pid_t child = fork();
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    auto stuck = LibraryManager::open(root, std::nullopt, std::nullopt, services);
    bool reported = stuck.poll().errors.size() == 1;
    stuck.create_library("Anything");
    stuck.poll();
    _exit(reported ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(manifest_file());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ damaged again");
}

TEST_F(LibraryManagerTest, WritesWithinASecondOfAChange) {
  auto m = open();
  m.create_library("Jazz");
  m.poll();  // first save happens at once
  ASSERT_TRUE(fs::exists(manifest_file()));
  m.create_setlist("  ");
  clock += std::chrono::milliseconds(400);
  m.poll();
  auto reread = LibraryStorage{root}.load("local_default").manifest;
  EXPECT_TRUE(reread.setlists.empty());  // not yet written
  clock += std::chrono::milliseconds(700);
  m.poll();
  reread = LibraryStorage{root}.load("local_default").manifest;
  ASSERT_EQ(reread.setlists.size(), 1u);
  EXPECT_EQ(reread.setlists[0].name, "New Setlist");
  EXPECT_EQ(reread.libraries.back().id, "lib_jazz");
  EXPECT_EQ(m.create_library("jazz"), "lib_jazz_2");
  EXPECT_EQ(m.create_library("Default"), "lib_default");
  EXPECT_EQ(m.create_library("!!!"), "lib_");
  EXPECT_FALSE(m.create_library("   "));
}

TEST_F(LibraryManagerTest, AddsFilesZipFoldersAndTrackedFolders) {
  auto m = open();
  fs::path a = root / "in" / "Chopin - Nocturne in C minor.pdf";
  write(a, pdf("a"));
  m.add_file_async(a.string(), std::nullopt);
  m.add_file_async((root / "in" / "missing.pdf").string(), std::nullopt);
  auto r = drain(m);
  ASSERT_EQ(r.added.size(), 1u);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("missing.pdf: "), std::string::npos);
  const auto* s = m.manifest().score(r.added[0]);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->key_signature, "C minor");
  EXPECT_EQ(s->composers, std::vector<std::string>{"Frédéric Chopin"});
  write(root / "in" / "copy.pdf", pdf("a"));
  m.add_file_async((root / "in" / "copy.pdf").string(), std::nullopt);
  EXPECT_EQ(drain(m).duplicates, 1u);

  // A ZIP whose name tries to climb out of the imports folder stays inside it.
  fs::path zip = root / "in" / "...zip";
  const auto made = test_support::run_tool({"python3", "-c",
                                            "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                            "z.writestr('Etudes/No1.pdf', '%PDF-1.4 etude one')\nz.close()\n",
                                            zip.string()});
  ASSERT_TRUE(made.ok()) << made.err;
  m.import_zip_async(zip.string());
  r = drain(m);
  ASSERT_EQ(r.added.size(), 1u) << (r.errors.empty() ? "" : r.errors[0]);
  const auto* etude = m.manifest().score(r.added[0]);
  EXPECT_TRUE(etude->file_path.starts_with((root / "libraries" / "local_default" / "imports" / "Import").string()))
      << etude->file_path;
  EXPECT_EQ(etude->virtual_folder_path, "Etudes");
  EXPECT_EQ(import_folder_name("/x/../../evil.zip"), "evil");
  EXPECT_EQ(import_folder_name("/x/...zip"), "Import");

  fs::path tracked = root / "Tracked";
  write(tracked / "Sonatas" / "Op2.pdf", pdf("op2"));
  std::string rid = m.link_folder(tracked.string());
  r = drain(m);
  EXPECT_EQ(r.resynced, std::vector<std::string>{rid});
  EXPECT_EQ(m.manifest().watched_roots[0].score_count, 1u);
  EXPECT_TRUE(m.manifest().watched_roots[0].last_synced_at);
  // A scan whose folder was unlinked before the answer came is dropped without error.
  m.resync(rid);
  lib::unlink_root(m.manifest_mut(), rid);
  r = drain(m);
  EXPECT_TRUE(r.resynced.empty());
  EXPECT_TRUE(r.errors.empty());
}

TEST_F(LibraryManagerTest, InspectorEditsMergeOnlyWhatTheUserChanged) {
  auto m = open();
  lib::ScoreRecord r = lib::ScoreRecord::new_("s", "/a/Score.pdf", std::string(64, 'e'));
  m.manifest_mut().scores.push_back(r);
  lib::ScoreRecord base = r, edited = r;
  edited.title = "New title";
  edited.rating = 9;
  // Meanwhile the score was opened and confirmed in the background.
  m.manifest_mut().scores[0].last_opened = 77;
  m.manifest_mut().scores[0].confidence = lib::MetadataConfidence::UserVerified;
  EXPECT_TRUE(m.replace_score(edited, &base));
  const auto& stored = m.manifest().scores[0];
  EXPECT_EQ(stored.title, "New title");
  EXPECT_EQ(stored.rating, 5);
  EXPECT_EQ(stored.last_opened, 77u);
  EXPECT_EQ(stored.confidence, lib::MetadataConfidence::UserVerified);
  edited.id = "unknown";
  EXPECT_FALSE(m.replace_score(edited));

  // A sidecar saved next to a PDF whose extension is in capitals marks it annotated.
  m.manifest_mut().scores[0].file_path = "/a/Score.PDF";
  m.note_annotations_saved("/a/Score.zorv");
  EXPECT_TRUE(m.manifest().scores[0].annotated);
}

TEST_F(LibraryManagerTest, SwitchingUsersSavesAndLoadsTheirOwnFolders) {
  auto m = open();
  m.create_library("Mine");
  EXPECT_FALSE(m.switch_user(std::nullopt));
  EXPECT_TRUE(m.switch_user(std::string("Ana@Example.com")));
  EXPECT_EQ(m.manifest().user_key, lib::user_key(std::string("ana@example.com"), std::nullopt));
  EXPECT_EQ(m.manifest().libraries.size(), 1u);
  auto back = LibraryStorage{root}.load("local_default").manifest;
  EXPECT_EQ(back.libraries.size(), 2u);  // the old user's change was saved before the switch
}

// A failed save is reported and the library stays dirty, so the change is written later.
TEST_F(LibraryManagerTest, FailedSaveIsReportedAndRetried) {
  auto m = open();
  write(root / "libraries", "a file where the folder should be");
  m.create_library("Jazz");
  auto r = m.poll();
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_TRUE(r.errors[0].starts_with("saving the library: ")) << r.errors[0];
  EXPECT_TRUE(m.dirty());
  fs::remove(root / "libraries");
  clock += std::chrono::seconds(2);
  EXPECT_TRUE(m.poll().errors.empty());
  EXPECT_FALSE(m.dirty());
}

TEST_F(LibraryManagerTest, SampleSeeding) {
  EmbeddedSample a{"gymnopedie_no1.pdf", "Gymnopédie No. 1", "Erik Satie", "D major", "credit", "Piano", 2, {}, {}};
  std::string pa = pdf("sample a");
  a.pdf.assign(pa.begin(), pa.end());
  a.sidecar = {1, 2, 3};
  EmbeddedSample b = a;
  b.file_name = "capricho_arabe.pdf";
  b.instrument = "Guitar";
  std::string pb = pdf("sample b");
  b.pdf.assign(pb.begin(), pb.end());
  services.samples = std::vector<EmbeddedSample>{a, b};
  auto m = open();
  ASSERT_TRUE(m.seed_samples_if_new());
  ASSERT_EQ(m.manifest().scores.size(), 2u);
  const auto& s = m.manifest().scores[0];
  EXPECT_EQ(s.id, "score_" + lib::sha256_hex(std::string_view(pa)).substr(0, 16));
  EXPECT_EQ(s.tags, (std::vector<std::string>{"Sample", "Piano"}));
  EXPECT_TRUE(s.annotated && s.is_sample);
  EXPECT_EQ(s.confidence, lib::MetadataConfidence::UserVerified);
  EXPECT_TRUE(fs::exists(root / "libraries" / "local_default" / "samples" / "gymnopedie_no1.zorv"));
  EXPECT_TRUE(m.manifest().samples_seeded);
  EXPECT_FALSE(m.dirty());

  // Deleted samples come back only through a reset, which adds just what is missing.
  m.manifest_mut().remove_score(s.id);
  ASSERT_TRUE(m.seed_samples_if_new());
  EXPECT_EQ(m.manifest().scores.size(), 1u);
  auto paths = m.reset_sample_scores();
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->size(), 2u);
  EXPECT_EQ(m.manifest().scores.size(), 2u);

  lib::UserLibraryManifest empty = lib::UserLibraryManifest::new_("k");
  EXPECT_EQ(seed_sample_scores(empty, {}), 0u);
  EXPECT_TRUE(empty.samples_seeded);
}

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

// A save that fails at a change of user loses nothing: the old library is reported, kept dirty
// in memory, written once the disk takes it again, and comes back as it was when that user returns.
TEST_F(LibraryManagerTest, FailedSaveAtAChangeOfUserKeepsTheOldLibrary) {
  auto m = open();
  m.create_library("Jazz");
  write(root / "libraries", "a file where the folder should be");
  ASSERT_TRUE(m.switch_user(std::string("ana@example.com")));
  auto r = m.poll();
  ASSERT_FALSE(r.errors.empty());
  EXPECT_TRUE(r.errors[0].starts_with("saving the library: ")) << r.errors[0];
  EXPECT_EQ(m.manifest().libraries.size(), 1u);

  // Back to the first user before the disk is fixed: the unsaved change is still there.
  ASSERT_TRUE(m.switch_user(std::nullopt));
  EXPECT_EQ(m.manifest().libraries.size(), 2u);
  EXPECT_TRUE(m.dirty());

  // Away again, then the disk is fixed: a later poll writes the kept library.
  ASSERT_TRUE(m.switch_user(std::string("ana@example.com")));
  EXPECT_FALSE(m.poll().errors.empty());  // the disk still refuses
  fs::remove(root / "libraries");
  clock += std::chrono::seconds(2);
  auto later = m.poll();
  EXPECT_TRUE(later.errors.empty()) << later.errors[0];
  auto back = LibraryStorage{root}.load("local_default");
  EXPECT_FALSE(back.problem);
  EXPECT_EQ(back.manifest.libraries.size(), 2u);
}

// The built-in samples: three engraved PDFs with the page counts pdfinfo finds, each with a
// sidecar that carries the same PDF and one marking, seeded as three sample records.
TEST_F(LibraryManagerTest, BuiltInSamples) {
  auto table = sample_table();
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].bundle_key, "gymnopedie_no1");
  EXPECT_EQ(table[1].bundle_key, "capricho_arabe");
  EXPECT_EQ(table[2].tags(), (std::vector<std::string>{"Sample", "Strings"}));
  for (const auto& spec : table) {
    auto [pdf, sidecar] = sample_files(spec.bundle_key);
    fs::path file = root / spec.file_name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    const auto info = test_support::run_tool({"pdfinfo", file.string()});
    ASSERT_TRUE(info.ok()) << "pdfinfo is needed (run scripts/install-deps): " << info.err;
    EXPECT_NE(info.out.find("Pages:           " + std::to_string(spec.page_count) + "\n"), std::string::npos)
        << spec.bundle_key << "\n"
        << info.out;
    auto state = client::sidecar::decode_sidecar(sidecar);
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(state->embedded_pdf, pdf);
    EXPECT_EQ(state->texts.size(), 1u);
  }
  EXPECT_DEATH(sample_files("no_such_sample"), "no built-in sample");

  // LilyPond wrote the samples' document information; the inference reads it as a user's file
  // would be read, and the catalogue then knows the Bach work by its number.
  struct Expected {
    const char* title;
    const char* composer;
    std::optional<std::string> key;
  };
  const Expected expected[] = {{"Gymnopédie No. 1", "Erik Satie", std::nullopt},
                               {"Capricho Árabe", "Francisco Tárrega", std::nullopt},
                               {"Preludio from Partita No. 3, BWV 1006", "Johann Sebastian Bach", "E major"}};
  for (size_t i = 0; i < table.size(); ++i) {
    auto pdf = sample_files(table[i].bundle_key).first;
    auto c = lib::sniff_score(table[i].file_name, std::span<const uint8_t>(pdf));
    EXPECT_EQ(c.title, expected[i].title);
    EXPECT_EQ(c.composers, std::vector<std::string>{expected[i].composer});
    EXPECT_EQ(c.confidence, lib::MetadataConfidence::High);
    if (expected[i].key) {
      EXPECT_EQ(c.key_signature, expected[i].key);
    }
  }

  auto m = open();
  ASSERT_TRUE(m.seed_samples_if_new());
  ASSERT_EQ(m.manifest().scores.size(), 3u);
  std::vector<std::string> titles, instruments;
  for (const auto& s : m.manifest().scores) {
    titles.push_back(s.title);
    instruments.push_back(s.tags.at(1));
    EXPECT_TRUE(fs::exists(fs::path(s.file_path).replace_extension("zorv")));
    auto digest = lib::sha256_file(s.file_path);
    ASSERT_TRUE(digest) << digest.error();
    EXPECT_EQ(*digest, s.sha256_hash);
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Gymnopédie No. 1", "Capricho Árabe", "Preludio from Partita No. 3, BWV 1006"}));
  EXPECT_EQ(instruments, (std::vector<std::string>{"Piano", "Guitar", "Strings"}));
  EXPECT_EQ(m.manifest().scores[1].page_count, 4u);
}

// A forScore folder is inspected on the worker into its own fresh staging folder, its PDFs are
// written and merged by poll, and the library saves and reloads with them; a bad source is a
// sentence; the staging folder of a source is stable and cleaned.
TEST_F(LibraryManagerTest, ForscoreFolderIsInspectedThenImportedAndSaved) {
  auto m = open();
  std::string source = (root / "My Scores").string();
  fs::path staging = m.forscore_staging_dir(source);
  EXPECT_EQ(staging, root / "libraries" / "local_default" / "imports" / ".staging" /
                         (lib::sha256_hex(std::string_view(source)).substr(0, 8) + "-My Scores"));
  EXPECT_EQ(m.forscore_staging_dir("/x/Etude.pdf.pdf").filename().string().substr(9), "Etude");
  write(root / "My Scores" / "a.pdf", pdf("a"));
  write(root / "My Scores" / "b.pdf", pdf("b"));
  write(root / "My Scores" / "index.csv", "Title,Composer,Reference\nAria,Bach,a.pdf\n");
  write(staging / "left.pdf", pdf("left over"));
  m.inspect_forscore_async(source);
  EXPECT_FALSE(fs::exists(staging / "left.pdf"));
  m.inspect_forscore_async((root / "nothing.txt").string());
  auto r = drain(m);
  ASSERT_EQ(r.forscore.size(), 2u);
  ASSERT_TRUE(r.forscore[0].collection) << r.forscore[0].error;
  EXPECT_EQ(r.forscore[1].kind, ForscoreEvent::Kind::Inspected);
  EXPECT_FALSE(r.forscore[1].error.empty());
  auto collection = *r.forscore[0].collection;
  ASSERT_EQ(collection.items.size(), 1u) << "only the indexed PDF";
  EXPECT_EQ(collection.items[0].metadata.title, "Aria");

  client::archives::ForscoreImportOptions options;
  options.create_setlist = true;
  m.import_forscore_async(collection, options);
  r = drain(m);
  ASSERT_EQ(r.forscore.size(), 1u);
  ASSERT_TRUE(r.forscore[0].imported) << r.forscore[0].error;
  EXPECT_EQ(r.forscore[0].imported->name, "My Scores");
  ASSERT_EQ(r.added.size(), 1u);
  const auto& score = m.manifest().scores.back();
  EXPECT_EQ(score.title, "Aria");
  EXPECT_EQ(score.composers, (std::vector<std::string>{"Bach"}));
  EXPECT_EQ(fs::path(score.file_path), root / "libraries" / "local_default" / "imports" / "forscore" / "a.pdf");
  EXPECT_TRUE(fs::exists(score.file_path));
  EXPECT_FALSE(m.dirty()) << "saved in the poll that merged the import";
  auto again = open();
  EXPECT_EQ(again.manifest(), m.manifest());
  EXPECT_EQ(again.manifest().setlists.back().name, "My Scores");

  write(staging / "again.pdf", pdf("again"));
  m.discard_forscore(source);
  EXPECT_FALSE(fs::exists(staging));
}

// One user's library, with a sample score's real sidecar, travels through an archive into another
// user's library: exported on the worker, previewed, staged and merged by poll, saved and
// reloaded equal; a second import finds everything already there.
TEST_F(LibraryManagerTest, LibraryArchiveCarriesScoresAndAnnotationsToAnotherUser) {
  auto m = open();
  auto [sample_pdf, sample_sidecar] = sample_files("gymnopedie_no1");
  fs::path score = root / "music" / "Gymnopedie.pdf";
  write(score, std::string(sample_pdf.begin(), sample_pdf.end()));
  write(fs::path(score).replace_extension("zorv"), std::string(sample_sidecar.begin(), sample_sidecar.end()));
  write(root / "music" / "Etude.pdf", pdf("etude"));
  m.add_file_async(score.string(), "Piano/Satie");
  m.add_file_async((root / "music" / "Etude.pdf").string(), std::nullopt);
  ASSERT_EQ(drain(m).added.size(), 2u);
  std::string set = m.create_setlist("Recital");
  for (const auto& s : m.manifest().scores) m.edit_setlist(set, append_score_edit(s.id));

  fs::path archive = root / "Library.tspak";
  m.export_tspak_async(archive.string(), true);
  auto events = [&](LibraryManager& lm) {
    std::vector<TspakEvent> out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (out.empty() && std::chrono::steady_clock::now() < deadline) {
      out = lm.poll().tspak;
      if (out.empty()) std::this_thread::yield();
    }
    EXPECT_EQ(out.size(), 1u) << "the library worker did not answer";
    return out.empty() ? TspakEvent{} : out[0];
  };
  auto exported = events(m);
  ASSERT_TRUE(exported.exported) << exported.error;
  EXPECT_EQ(exported.exported->score_count, 2u);
  EXPECT_EQ(exported.exported->annotation_count, 1u);
  EXPECT_TRUE(fs::exists(archive));

  auto other = LibraryManager::open(root, std::string("other@example.com"), std::nullopt, services);
  other.inspect_tspak_async(archive.string());
  auto preview = events(other);
  ASSERT_TRUE(preview.preview) << preview.error;
  EXPECT_EQ(preview.preview->score_count, 2u);
  EXPECT_EQ(preview.preview->new_scores, 2u);
  EXPECT_EQ(preview.preview->sample_titles.size(), 2u);

  other.import_tspak_async(archive.string(), client::archives::ConflictPolicy::KeepMine);
  auto imported = events(other);
  ASSERT_TRUE(imported.imported) << imported.error;
  EXPECT_EQ(imported.imported->added_ids.size(), 2u);
  EXPECT_EQ(imported.imported->annotations_written, 1u);
  const auto& added = *other.manifest().score(imported.imported->added_ids[0]);
  EXPECT_EQ(fs::path(added.file_path).parent_path(),
            root / "libraries" / other.manifest().user_key / "imports" / "tspak");
  EXPECT_EQ(lib::sha256_file(added.file_path).value(), lib::sha256_hex(std::span<const uint8_t>(sample_pdf)));
  EXPECT_TRUE(added.annotated);
  EXPECT_EQ(added.virtual_folder_path, "Piano/Satie");
  auto sidecar = client::sidecar::decode_sidecar([&] {
    std::ifstream in(fs::path(added.file_path).replace_extension("zorv"), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }());
  EXPECT_TRUE(sidecar) << (sidecar ? "" : sidecar.error());
  ASSERT_EQ(other.manifest().setlists.size(), 1u);
  EXPECT_EQ(other.manifest().setlists[0].items.size(), 2u);
  clock += std::chrono::seconds(2);
  other.poll();
  EXPECT_EQ(LibraryStorage{root}.load(other.manifest().user_key).manifest, other.manifest());

  other.inspect_tspak_async(archive.string());
  auto second = events(other);
  ASSERT_TRUE(second.preview) << second.error;
  EXPECT_EQ(second.preview->already_in_library, 2u);
  other.import_tspak_async(archive.string(), client::archives::ConflictPolicy::KeepMine);
  auto again = events(other);
  ASSERT_TRUE(again.imported);
  EXPECT_TRUE(again.imported->added_ids.empty());
  EXPECT_EQ(again.imported->matched, 2u);

  other.import_tspak_async((root / "absent.tspak").string(), client::archives::ConflictPolicy::KeepMine);
  EXPECT_FALSE(events(other).error.empty());
  m.export_tspak_async((root / "no" / "such" / "folder" / "x.tspak").string(), false);
  auto failed = events(m);
  EXPECT_TRUE(failed.error.starts_with((root / "no" / "such" / "folder" / "x.tspak").string() + ": ")) << failed.error;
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

// When the system refuses the worker thread, the job's failure is a sentence in the next poll and
// the program goes on. The child gives up root and is allowed no new threads at all.
TEST_F(LibraryManagerTest, AWorkerThatCannotStartIsReportedNotFatal) {
  fs::path a = root / "A.pdf";
  write(a, pdf("a"));
  fs::permissions(root, fs::perms::all);
  pid_t child = fork();
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(4);
    auto m = LibraryManager::open(root, std::nullopt, std::nullopt, services);
    m.add_file_async(a.string(), std::nullopt);
    auto r = m.poll();
    bool reported = r.errors.size() == 1 && r.added.empty() && m.in_flight() == 0;
    _exit(reported ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child stopped instead of reporting";
  EXPECT_EQ(WEXITSTATUS(status), 0);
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

// The threads of this process that carry `name` (what the kernel shows in /proc/self/task).
std::size_t threads_named(const std::string& name) {
  std::size_t n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++n;
  }
  return n;
}

}  // namespace

// The library's worker does not outlive its controller: once the controller goes, with a job
// still queued, the thread has finished (a worker left running would still be inside a job while
// the program tears itself down at exit).
TEST(LibraryWorkerThread, EndsWithItsController) {
  const std::size_t before = threads_named("library-worker");
  {
    auto c = client::library::SyncController::spawn({});
    ASSERT_TRUE(c) << c.error();
    ASSERT_TRUE(test_support::eventually([&] { return threads_named("library-worker") == before + 1; }))
        << "the worker names itself when it starts";
    const auto folder = std::filesystem::temp_directory_path() / ("library_worker_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    client::library::ResyncJob job;
    job.root.id = "root";
    job.root.root_path = folder.string();
    c->submit(job);
    // moved into another controller and back: the one thread stays until the last goes
    auto moved = std::move(*c);
    *c = std::move(moved);
    std::filesystem::remove_all(folder);
  }
  // Joined, the thread has ended; the kernel drops it from /proc/self/task a moment after the
  // join returns, so its entry may still be listed for that moment.
  EXPECT_TRUE(test_support::eventually([&] { return threads_named("library-worker") == before; },
                                       std::chrono::milliseconds(50)))
      << threads_named("library-worker") << " workers left, " << before << " before";
}
