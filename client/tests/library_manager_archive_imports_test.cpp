// The library manager's archive imports through its worker: a forScore folder and a library
// archive imported.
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
#include "client/src/modal_router/update_about.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/query.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"
#include "client/tests/library_manager_support.hpp"
#include "client/tests/sidecar_test_support.hpp"
#include "client/src/model/stamps.hpp"

using namespace client::library;
namespace lib = shared::library;
namespace fs = std::filesystem;
using client::library::testing::LibraryManagerTest;
using client::library::testing::read_sidecar;

// A forScore folder is inspected on the worker into its own fresh staging folder, its PDFs are
// written and merged by poll, and the library saves and reloads with them; a bad source is a
// sentence; the staging folder of a source is stable and cleaned.
TEST_F(LibraryManagerTest, ForscoreFolderIsInspectedThenImportedAndSaved) {
  auto m = open();
  std::string source = (root / "My Scores").string();
  // The staging folder's name is the first 8 hex digits of the SHA-256 of the whole source path, a
  // dash, and the source's own name. The same source gets the same folder again, while two sources
  // both called "My Scores" in different places do not share one.
  fs::path staging = m.forscore_staging_dir(source);
  EXPECT_EQ(staging, root / "libraries" / "local_default" / "imports" / ".staging" /
                         (lib::sha256_hex(std::string_view(source)).substr(0, 8) + "-My Scores"));
  // substr(9) skips the 8 digits and the dash. What is left shows that both .pdf endings are
  // dropped, not just the last.
  EXPECT_EQ(m.forscore_staging_dir("/x/Etude.pdf.pdf").filename().string().substr(9), "Etude");
  write(root / "My Scores" / "a.pdf", pdf("a"));
  write(root / "My Scores" / "b.pdf", pdf("b"));
  write(root / "My Scores" / "index.csv", "Title,Composer,Reference\nAria,Bach,a.pdf\n");
  write(staging / "left.pdf", pdf("left over"));
  m.inspect_forscore_async(source);
  // Checked without waiting for the worker: the old staging folder is emptied before the call
  // returns, so leftovers cannot mix with what the inspection unpacks.
  EXPECT_FALSE(fs::exists(staging / "left.pdf"));
  // A second job behind the first. Its failure comes back as an event of its own, in the order
  // asked, and does not disturb the first result.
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
  write(staging / "unpacked.pdf", pdf("unpacked"));
  m.import_forscore_async(collection, options, source);
  r = drain(m);
  EXPECT_FALSE(fs::exists(staging)) << "the staging job removes what the inspection unpacked";
  ASSERT_EQ(r.forscore.size(), 1u);
  ASSERT_TRUE(r.forscore[0].imported) << r.forscore[0].error;
  EXPECT_EQ(r.forscore[0].imported->name, "My Scores");
  ASSERT_EQ(r.added.size(), 1u);
  // The import appends, so the new score is the last one. Its title and composer come from the
  // index row, and its PDF now lives in the library's own imports folder, not in the source.
  const auto& score = m.manifest().scores.back();
  EXPECT_EQ(score.title, "Aria");
  EXPECT_EQ(score.composers, (std::vector<std::string>{"Bach"}));
  EXPECT_EQ(fs::path(score.file_path), root / "libraries" / "local_default" / "imports" / "forscore" / "a.pdf");
  EXPECT_TRUE(fs::exists(score.file_path));
  EXPECT_FALSE(m.dirty()) << "saved in the poll that merged the import";
  // A second manager on the same root reads what is on disk, so equality shows that the whole
  // manifest was saved, along with the setlist that create_setlist asked for, named after the
  // source folder.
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
  // The annotations lie beside the PDF under the same name with the extension zorv. Only this
  // score has them, so the export counts 2 scores and 1 annotation file.
  write(fs::path(score).replace_extension("zorv"), std::string(sample_sidecar.begin(), sample_sidecar.end()));
  write(root / "music" / "Etude.pdf", pdf("etude"));
  m.add_file_async(score.string(), "Piano/Satie");
  m.add_file_async((root / "music" / "Etude.pdf").string(), std::nullopt);
  // Added scores reach the manifest through poll, so they must be drained before the setlist can
  // be filled from it.
  ASSERT_EQ(drain(m).added.size(), 2u);
  std::string set = m.create_setlist("Recital");
  for (const auto& s : m.manifest().scores) m.edit_setlist(set, append_score_edit(s.id));

  fs::path archive = root / "Library.tspak";
  m.export_tspak_async(archive.string(), true);
  // Polls until the worker has answered one request, for about 30 seconds at most. Polling also
  // merges a finished import, so the manifest is up to date once this returns. Each request is
  // waited for before the next, hence exactly one event. On a timeout an empty event comes back,
  // and the caller's check fails instead of reading past an empty vector.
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

  // The same root with another user: the two libraries lie in separate folders named by user key,
  // so this one starts without the scores.
  auto other = LibraryManager::open(root, std::string("other@example.com"), std::nullopt, services);
  other.inspect_tspak_async(archive.string());
  auto preview = events(other);
  ASSERT_TRUE(preview.preview) << preview.error;
  EXPECT_EQ(preview.preview->score_count, 2u);
  EXPECT_EQ(preview.preview->new_scores, 2u);
  EXPECT_EQ(preview.preview->sample_titles.size(), 2u);
  EXPECT_EQ(preview.preview->app_version, std::string(client::modal_router::kInstalledVersion));

  other.import_tspak_async(archive.string(), client::archives::ConflictPolicy::KeepMine);
  auto imported = events(other);
  ASSERT_TRUE(imported.imported) << imported.error;
  EXPECT_EQ(imported.imported->added_ids.size(), 2u);
  EXPECT_EQ(imported.imported->annotations_written, 1u);
  // The first id added is the Gymnopedie, which went first into the library exported; the checks
  // on digest, folder and annotation below rely on that order.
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
  // Unlike the forScore import above, the save here is looked for only after the clock has moved
  // on two seconds and poll has run again. The storage is then read directly, past the manager.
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
  // KeepMine on a library that has everything: both scores are matched, none is added, and the
  // sidecar present stays as it is.
  EXPECT_EQ(again.imported->matched, 2u);
  EXPECT_EQ(again.imported->annotations_kept, 1u);
  // Taking the archive's: every matched record and the setlist are replaced, the sidecar too.
  other.import_tspak_async(archive.string(), client::archives::ConflictPolicy::TakeArchive);
  auto taken = events(other);
  ASSERT_TRUE(taken.imported) << taken.error;
  EXPECT_TRUE(taken.imported->added_ids.empty());
  EXPECT_EQ(taken.imported->matched, 2u);
  EXPECT_EQ(taken.imported->updated, 2u);
  EXPECT_EQ(taken.imported->setlists_updated, 1u);
  EXPECT_EQ(taken.imported->annotations_written, 1u);

  // Failures arrive as events with a sentence in error. An export that cannot be written puts the
  // destination path first, so the message says which file it is about.
  other.import_tspak_async((root / "absent.tspak").string(), client::archives::ConflictPolicy::KeepMine);
  EXPECT_FALSE(events(other).error.empty());
  m.export_tspak_async((root / "no" / "such" / "folder" / "x.tspak").string(), false);
  auto failed = events(m);
  EXPECT_TRUE(failed.error.starts_with((root / "no" / "such" / "folder" / "x.tspak").string() + ": ")) << failed.error;
}

// An archive made by the Android client: its header says "android" and each annotation file
// carries an authorship-log block after its first eleven fields. Imported through the worker,
// the score's sidecar is stored without the block; an annotation file whose block does not walk
// within it is refused and no sidecar is written for it.
TEST_F(LibraryManagerTest, AnAndroidLibraryArchiveIsStoredWithoutItsAuthorshipLog) {
  namespace sc = client::sidecar;
  auto m = open();
  auto [sample_pdf, sample_sidecar] = sample_files("gymnopedie_no1");
  fs::path score = root / "music" / "Gymnopedie.pdf";
  write(score, std::string(sample_pdf.begin(), sample_pdf.end()));
  write(fs::path(score).replace_extension("zorv"), std::string(sample_sidecar.begin(), sample_sidecar.end()));
  m.add_file_async(score.string(), std::nullopt);
  ASSERT_EQ(drain(m).added.size(), 1u);
  const fs::path exported = root / "Desktop.tspak";
  m.export_tspak_async(exported.string(), true);
  auto events = [&](LibraryManager& lm) {
    std::vector<TspakEvent> out;
    // EXPECT and not ASSERT, as an ASSERT can only be used in a function that returns nothing.
    EXPECT_TRUE(test_support::eventually([&] {
      for (auto& e : lm.poll().tspak) out.push_back(std::move(e));
      return !out.empty();
    })) << "the library worker did not answer";
    return out.empty() ? TspakEvent{} : out[0];
  };
  ASSERT_TRUE(events(m).exported);

  const auto portable = sc::portable_sidecar_bytes(sample_sidecar);
  ASSERT_TRUE(portable.has_value());
  const auto prefix = sc::prefix_len(*portable);
  ASSERT_TRUE(prefix.has_value());
  const sc::Bytes logged = sidecar_test::with_block(*portable, *prefix, {sc::Bytes{1, 2, 3}, sc::Bytes(40, 0xAB)});
  // Without this the comparison at the end could pass with no block ever removed.
  ASSERT_NE(logged, *portable);
  // A file that reads as a sidecar but carries no block: what follows its prefix (four accidental
  // stamps) does not walk as one, so an Android archive's copy of it is refused.
  sc::SidecarState four;
  for (const char* id : {"s1", "s2", "s3", "s4"}) {
    client::model::AccidentalStampData a;
    a.id = id;
    a.author = "me";
    a.pos = {0.5f, 0.25f};
    four.accidental_stamps[id] = a;
  }
  const sc::Bytes broken = sc::encode_sidecar(four);
  // It must decode as an ordinary sidecar, so that the refusal later comes from the block check
  // and not from damaged data.
  ASSERT_TRUE(sc::decode_sidecar(broken).has_value());

  // The exported archive rewritten as the Android client writes it: its header's layout and its
  // annotation files.
  const auto android_copy = [&](const fs::path& out, const sc::Bytes& annotations) {
    // The script copies each entry, passing the original entry's info to writestr so its name and
    // compression carry over. Only the header's annotation_layout and the bodies of the annotation
    // files change.
    static constexpr const char* kScript = R"(
import json, sys, zipfile
src, dst, data = sys.argv[1], sys.argv[2], bytes.fromhex(sys.stdin.read().strip())
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, 'w') as zout:
    for info in zin.infolist():
        body = zin.read(info.filename)
        if info.filename == 'tspak.json':
            header = json.loads(body)
            header['annotation_layout'] = 'android'
            body = json.dumps(header).encode()
        elif info.filename.endswith('.zorv') and info.filename.startswith('annotations/'):
            body = data
        zout.writestr(info, body)
)";
    test_support::ToolOptions options;
    // The bytes go through standard input as hex, two digits each with the high one first: 0xAB
    // becomes "ab". Raw zero bytes could not be passed as an argument.
    for (std::uint8_t b : annotations) {
      static constexpr char kDigits[] = "0123456789abcdef";
      options.input += kDigits[b >> 4];
      options.input += kDigits[b & 15];
    }
    const auto r = test_support::run_tool({"python3", "-c", kScript, exported.string(), out.string()}, options);
    ASSERT_EQ(r.status, 0) << r.err;
  };
  const fs::path good = root / "Android.tspak", bad = root / "AndroidBroken.tspak";
  android_copy(good, logged);
  android_copy(bad, broken);

  auto other = LibraryManager::open(root, std::string("other@example.com"), std::nullopt, services);
  // The broken copy goes first, into a library without the score. Refusing an annotation file does
  // not refuse its PDF: one score is added, with annotations_failed at 1 and no sidecar beside it.
  other.import_tspak_async(bad.string(), client::archives::ConflictPolicy::KeepMine);
  auto refused = events(other);
  ASSERT_TRUE(refused.imported) << refused.error;
  EXPECT_EQ(refused.imported->annotations_written, 0u);
  EXPECT_EQ(refused.imported->annotations_failed, 1u);
  ASSERT_EQ(refused.imported->added_ids.size(), 1u);
  const fs::path refused_pdf = other.manifest().score(refused.imported->added_ids[0])->file_path;
  EXPECT_FALSE(fs::exists(fs::path(refused_pdf).replace_extension("zorv")));

  // This copy holds the same PDF, so it matches the score already there, and its sidecar lands
  // beside the file found above; that is why the path is used again.
  other.import_tspak_async(good.string(), client::archives::ConflictPolicy::TakeArchive);
  auto imported = events(other);
  ASSERT_TRUE(imported.imported) << imported.error;
  EXPECT_EQ(imported.imported->annotations_written, 1u);
  EXPECT_EQ(imported.imported->annotations_failed, 0u);
  std::ifstream in(fs::path(refused_pdf).replace_extension("zorv"), std::ios::binary);
  // The extra parentheses keep this from being read as the declaration of a function.
  const sc::Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The stored bytes equal the portable ones from before the block was put in: the block is cut
  // out, and the prefix and the rest stay unchanged.
  EXPECT_EQ(stored, *portable);
  EXPECT_TRUE(read_sidecar(stored));
}
