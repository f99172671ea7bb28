// The library manager's imports and its worker: files, zips and tracked folders added, the sample
// scores seeded and built in, a worker that cannot start reported, and the worker's thread ending
// with its controller. The archive imports are in library_manager_archive_imports_test.cpp.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
                                            "z.writestr('Etudes/No1.pdf', '%PDF-1.4 etude one')\n"
                                            "z.writestr('../../Up.pdf', '%PDF-1.4 up')\n"
                                            "i = zipfile.ZipInfo('Link.pdf'); i.external_attr = 0o120777 << 16\n"
                                            "z.writestr(i, '/etc/passwd')\nz.close()\n",
                                            zip.string()});
  ASSERT_TRUE(made.ok()) << made.err;
  m.import_zip_async(zip.string());
  r = drain(m);
  ASSERT_EQ(r.added.size(), 1u) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(r.errors, std::vector<std::string>{"2 entries were left out: their names lead outside the folder."});
  const auto* etude = m.manifest().score(r.added[0]);
  EXPECT_TRUE(etude->file_path.starts_with((root / "libraries" / "local_default" / "imports" / "Import").string()))
      << etude->file_path;
  EXPECT_EQ(etude->virtual_folder_path, "Etudes");
  // One entry name longer than a file takes: it is shortened and said, and the rest is imported.
  const std::string too_long = std::string(300, 'L') + ".pdf";
  fs::path long_zip = root / "in" / "Long.zip";
  const auto made_long = test_support::run_tool({"python3", "-c",
                                                 "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                                 "z.writestr('ok.pdf', '%PDF-1.4 ok')\n"
                                                 "z.writestr(sys.argv[2], '%PDF-1.4 long')\nz.close()\n",
                                                 long_zip.string(), too_long});
  ASSERT_TRUE(made_long.ok()) << made_long.err;
  m.import_zip_async(long_zip.string());
  r = drain(m);
  EXPECT_EQ(r.errors,
            std::vector<std::string>{too_long + " was imported under a shorter name: its name is too long for a file."});
  ASSERT_EQ(r.added.size(), 2u);
  std::vector<std::string> names;
  for (const auto& id : r.added) names.push_back(fs::path(m.manifest().score(id)->file_path).filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{std::string(251, 'L') + ".pdf", "ok.pdf"}));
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

// A job that throws ends with a sentence in its own kind of answer, and the worker goes on to
// the next job: an exception used to end the worker's thread, and the program with it.
TEST(LibraryWorkerThread, AJobThatThrowsFailsAndTheWorkerGoesOn) {
  const auto folder = std::filesystem::temp_directory_path() / ("library_worker_throw_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "scan.pdf", std::ios::binary) << "%PDF-1.4\n<< /Type /Page >>\n%%EOF\n";
  lib::FirstPageText throwing = [](std::span<const uint8_t>) -> std::optional<std::string> {
    throw std::runtime_error("the page text reader broke.");
  };
  auto c = client::library::SyncController::spawn({}, throwing);
  ASSERT_TRUE(c) << c.error();
  client::library::ResyncJob job;
  job.root.id = "root";
  job.root.root_path = folder.string();
  job.all_roots = {job.root};
  c->submit(job);
  c->submit(client::library::AddFileJob{(folder / "missing.pdf").string(), std::nullopt});
  std::vector<client::library::JobResult> answers;
  ASSERT_TRUE(test_support::eventually([&] {
    while (auto r = c->try_take()) answers.push_back(std::move(*r));
    return answers.size() == 2;
  }));
  std::filesystem::remove_all(folder);
  auto* resynced = std::get_if<client::library::Resynced>(&answers[0]);
  ASSERT_NE(resynced, nullptr);
  EXPECT_EQ(resynced->root_id, "root");
  ASSERT_FALSE(resynced->result);
  EXPECT_EQ(resynced->result.error(),
            "The work on " + folder.string() + " stopped on an unexpected error: the page text reader broke.");
  auto* added = std::get_if<client::library::FileAdded>(&answers[1]);
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->record);
}
