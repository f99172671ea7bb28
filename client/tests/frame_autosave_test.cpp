#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/src/file_bytes.hpp"
#include "client/src/app/autosave.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/history_test_support.hpp"

namespace client::document_actions::autosave {
namespace {

namespace fs = std::filesystem;
using history::testing::TempDir;

sidecar::SidecarState one_stroke(const std::string& id) {
  sidecar::SidecarState s;
  model::StrokeData stroke;
  stroke.id = id;
  stroke.author = "ada";
  stroke.points = {{0.1f, 0.2f}, {0.3f, 0.4f}};
  s.strokes[id] = stroke;
  return s;
}

std::string test_slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void add_stroke(platform::crdt::Doc& doc, const std::string& id) { sidecar::sync_to_doc(one_stroke(id), doc); }

void erase_all_strokes(platform::crdt::Doc& doc) {
  auto map = doc.get_or_insert_map("strokes_map");
  auto txn = doc.transact_mut();
  ASSERT_TRUE(txn);
  for (const std::string& key : map.keys(*txn)) map.remove(*txn, key);
  txn->commit();
}

// What Python's hash() of bytes gives under PYTHONHASHSEED=0 (SipHash-1-3 with zero keys since
// Python 3.11), as the unsigned 64-bit value of the signed result.
std::optional<std::uint64_t> python_hash_of_length_and(const std::vector<std::uint8_t>& update, const fs::path& dir) {
  const fs::path file = dir / "update.bin";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(update.data()), static_cast<std::streamsize>(update.size()));
  }
  const std::string cmd =
      "PYTHONHASHSEED=0 python3 -c \"import struct,sys; b=open(sys.argv[1],'rb').read(); "
      "print(hash(struct.pack('<Q', len(b)) + b) & 0xFFFFFFFFFFFFFFFF)\" " +
      file.string() + " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  char buf[64] = {0};
  const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  const int rc = ::pclose(p);
  if (!got || rc != 0) return std::nullopt;
  return std::stoull(buf);
}

TEST(MarksDigest, MatchesPythonsBytesHashOverLengthAndUpdate) {
  TempDir dir;
  // Python maps a hash of -1 to -2; no digest here lands there, so the two agree bit for bit.
  platform::crdt::Doc empty(1);
  platform::crdt::Doc marked(7);
  add_stroke(marked, "s1");
  add_stroke(marked, "s2");
  for (const platform::crdt::Doc* doc : {&empty, &marked}) {
    const std::vector<std::uint8_t> update = doc->encode_state_as_update_v1();
    auto reference = python_hash_of_length_and(update, dir.path());
    if (!reference) {
      GTEST_SKIP() << "python3 3.11 or later is needed for the reference";
    }
    EXPECT_EQ(app::autosave::marks_digest(*doc), *reference) << update.size() << " update bytes";
  }
  EXPECT_NE(app::autosave::marks_digest(empty), app::autosave::marks_digest(marked));
}

TEST(MarksDigest, IsUnmarkedOnlyForTheEmptyEncoding) {
  EXPECT_TRUE(app::autosave::is_unmarked(sidecar::SidecarState{}));
  EXPECT_FALSE(app::autosave::is_unmarked(one_stroke("a")));
  sidecar::SidecarState cropped;
  cropped.document_crop = geometry::DocumentCrop{0.1f, 0, 1, 1, 0};
  EXPECT_FALSE(app::autosave::is_unmarked(cropped));
}

class AutosaveTest : public ::testing::Test {
 protected:
  fs::path pdf_path() const { return dir / "score.pdf"; }
  fs::path zorv() const { return dir / "score.zorv"; }
  AutosaveInput input(bool local = true) {
    AutosaveInput in;
    in.local_document = local;
    in.path = pdf_path();
    in.pdf_bytes = &bytes;
    in.doc = &doc;
    in.marks = app::autosave::marks_tests();
    return in;
  }
  // Each outlet records what it is told.
  struct Recorded final : AutosaveOutlets {
    explicit Recorded(AutosaveTest& t) : test(t) {}
    void error_line(const std::string& l) const override { test.lines.push_back(l); }
    void toast(const std::string& t) const override { test.toasts.push_back(t); }
    void annotations_saved(const fs::path& p) const override { test.noted.push_back(p); }
    AutosaveTest& test;
  };
  Recorded outlets() { return Recorded(*this); }
  AutosaveResult run() { return autosave_annotations(state, input(), outlets()); }
  std::size_t leftovers() const {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename() != "score.zorv" && e.path().filename() != "ro") ++n;
    return n;
  }

  TempDir dir;
  base::SharedBytes bytes = std::vector<std::uint8_t>{'%', 'P', 'D', 'F', '-', '1'};
  platform::crdt::Doc doc{3};
  AutosaveState state;
  std::vector<std::string> lines, toasts;
  std::vector<fs::path> noted;
};

TEST_F(AutosaveTest, OutsideALocalDocumentNothingHappens) {
  add_stroke(doc, "s");
  struct Case {
    const char* name;
    bool local;
    bool with_bytes;
    bool with_path;
  };
  for (const Case c : {Case{"dashboard or room", false, true, true}, Case{"no bytes", true, false, true},
                       Case{"empty path", true, true, false}}) {
    AutosaveInput in = input(c.local);
    base::SharedBytes none;
    if (!c.with_bytes) in.pdf_bytes = &none;
    if (!c.with_path) in.path = fs::path();
    state.saved_marks_digest = 42;
    EXPECT_EQ(autosave_annotations(state, in, outlets()), AutosaveResult::NotLocal) << c.name;
    EXPECT_EQ(state.saved_marks_digest, 42u) << c.name;
    EXPECT_FALSE(fs::exists(zorv())) << c.name;
  }
}

TEST_F(AutosaveTest, WritesOnceWhenMarkedAndSkipsUntilTheNextChange) {
  // A new document with no marks makes no file, and the next save skips on the digest.
  EXPECT_EQ(run(), AutosaveResult::SkippedUnmarked);
  EXPECT_FALSE(fs::exists(zorv()));
  EXPECT_EQ(run(), AutosaveResult::Unchanged);

  add_stroke(doc, "s1");
  EXPECT_EQ(run(), AutosaveResult::Written);
  ASSERT_TRUE(fs::exists(zorv()));
  EXPECT_EQ(leftovers(), 0u) << "no temporary file stays beside the sidecar";
  EXPECT_EQ(noted, std::vector<fs::path>{zorv()});
  auto loaded = sidecar::load_sidecar(zorv());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->strokes.count("s1"), 1u);
  EXPECT_EQ(loaded->embedded_pdf, *bytes);
  EXPECT_EQ(loaded->pdf_path, pdf_path().string());
  const auto written = fs::last_write_time(zorv());

  EXPECT_EQ(run(), AutosaveResult::Unchanged);
  EXPECT_EQ(fs::last_write_time(zorv()), written);
  EXPECT_EQ(noted.size(), 1u);

  // Erasing every mark rewrites the sidecar empty, still carrying the PDF.
  erase_all_strokes(doc);
  EXPECT_EQ(run(), AutosaveResult::Written);
  loaded = sidecar::load_sidecar(zorv());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_TRUE(loaded->strokes.empty());
  EXPECT_EQ(loaded->embedded_pdf, *bytes);
}

TEST_F(AutosaveTest, AFailedWriteSaysSoEveryTimeToastsOnceAndRetries) {
  const fs::path blocked = dir / "ro";
  fs::create_directory(blocked);
  AutosaveInput in = input();
  in.path = blocked / "inner" / "score.pdf";  // the folder does not exist: every write fails
  add_stroke(doc, "s1");
  for (int attempt = 0; attempt < 3; ++attempt)
    EXPECT_EQ(autosave_annotations(state, in, outlets()), AutosaveResult::Failed) << attempt;
  ASSERT_EQ(lines.size(), 3u);
  // The line holds the system's own text of the error, and nothing else.
  for (const auto& l : lines) EXPECT_EQ(l, std::string(kFailureLine) + "No such file or directory\n");
  EXPECT_EQ(toasts.size(), 1u);
  EXPECT_NE(state.failure.find("score.zorv"), std::string::npos)
      << "what the dialogs tell the user still names the file: " << state.failure;
  EXPECT_FALSE(state.saved_marks_digest.has_value());
  EXPECT_TRUE(noted.empty());

  fs::create_directory(blocked / "inner");
  EXPECT_EQ(autosave_annotations(state, in, outlets()), AutosaveResult::Written);
  EXPECT_TRUE(fs::exists(blocked / "inner" / "score.zorv"));
  EXPECT_EQ(std::distance(fs::directory_iterator(blocked / "inner"), fs::directory_iterator()), 1)
      << "no temporary file stays";
  // After a success, a new failure shows the toast again.
  fs::remove_all(blocked / "inner");
  add_stroke(doc, "s2");
  EXPECT_EQ(autosave_annotations(state, in, outlets()), AutosaveResult::Failed);
  EXPECT_EQ(toasts.size(), 2u);
}

// A save goes to score.zorv through score.zorv.part: a temporary of that name that a killed save
// left beside the score is taken for one of its own and does not stay.
TEST_F(AutosaveTest, TheSidecarIsWrittenThroughItsPartFile) {
  { std::ofstream(dir / "score.zorv.part") << "left by a save that was killed"; }
  add_stroke(doc, "s1");
  EXPECT_EQ(run(), AutosaveResult::Written);
  EXPECT_TRUE(fs::exists(zorv()));
  EXPECT_FALSE(fs::exists(dir / "score.zorv.part"));
  EXPECT_EQ(leftovers(), 0u);
}

// The file holds the state's encoding byte for byte (what the streamed writer gives for the same
// state, too), and a sidecar that is a link to a file elsewhere stays a link, its file rewritten
// with its permissions kept.
TEST_F(AutosaveTest, TheFileIsTheStatesEncodingAndALinkedSidecarStaysALink) {
  add_stroke(doc, "s1");
  add_stroke(doc, "s2");
  const fs::path kept = dir / "kept";
  fs::create_directory(kept);
  { std::ofstream(kept / "real.zorv") << "an older sidecar"; }
  fs::permissions(kept / "real.zorv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(kept / "real.zorv", zorv());

  ASSERT_EQ(run(), AutosaveResult::Written);
  sidecar::SidecarState expected = sidecar::from_doc(doc);
  expected.embedded_pdf = *bytes;
  expected.pdf_path = pdf_path().string();
  const sidecar::Bytes encoded = sidecar::encode_sidecar(expected);
  EXPECT_TRUE(fs::is_symlink(zorv()));
  const std::string written = test_slurp(kept / "real.zorv");
  EXPECT_EQ(written, std::string(encoded.begin(), encoded.end()));
  EXPECT_EQ(fs::status(kept / "real.zorv").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  sidecar::SidecarState streamed = sidecar::from_doc(doc);
  streamed.embedded_pdf = *bytes;
  ASSERT_TRUE(sidecar::save_to_disk(streamed, pdf_path()));
  EXPECT_EQ(test_slurp(kept / "real.zorv"), written);
}

// The PDF's bytes are read from its file once something needs them: a file that by then gives
// nothing leaves the sidecar written before as it was, rather than one without its PDF.
TEST_F(AutosaveTest, APdfThatCanNoLongerBeReadLeavesTheSidecarAsItWas) {
  add_stroke(doc, "s1");
  ASSERT_EQ(run(), AutosaveResult::Written);
  const std::string before = test_slurp(zorv());
  std::ofstream(dir / "emptied.pdf", std::ios::binary).flush();
  bytes = base::SharedBytes::of_file(base::LateFileBytes::open(dir / "emptied.pdf"));
  add_stroke(doc, "s2");
  EXPECT_EQ(run(), AutosaveResult::Failed);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines.front().find("the PDF could not be read back from its file"), std::string::npos) << lines.front();
  EXPECT_EQ(test_slurp(zorv()), before);
}

}  // namespace
}  // namespace client::document_actions::autosave
