// The library manager's imports and its worker: files, zips and tracked folders added, the sample
// scores seeded and built in, a forScore folder and a library archive imported, a worker that
// cannot start reported, and the worker's thread ending with its controller.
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
using client::library::testing::read_sidecar;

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
    auto state = read_sidecar(sidecar);
    ASSERT_TRUE(state) << state.error;
    EXPECT_EQ(state.embedded_pdf, pdf);
    EXPECT_EQ(state.texts, 1u);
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
  auto sidecar = read_sidecar([&] {
    std::ifstream in(fs::path(added.file_path).replace_extension("zorv"), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }());
  EXPECT_TRUE(sidecar) << (sidecar ? "" : sidecar.error);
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
