// Sidecar files beside their PDF: the JSON form, saving next to the PDF, and loading a file as
// decoding its bytes does, against the fixtures of client/tests/golden/make_sidecar_vectors.py.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/sidecar_test_support.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"

namespace {

namespace fs = std::filesystem;
using client::sidecar::Bytes;
using client::sidecar::SidecarState;
using sidecar_test::full_state;
using sidecar_test::golden_dir;
using sidecar_test::read_file;
using sidecar_test::with_block;
namespace sc = client::sidecar;

// ---- the JSON form ----

base::Result<SidecarState> json(std::string_view text) {
  return sc::decode_shapes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), false);
}

TEST(SidecarJson, FormsAndFailures) {
  const std::string six = R"("strokes":{},"texts":{},"barres":{},"comments":{},"audios":{},"zorv_stamps":{})";
  auto ok = json("{" + six + "}");
  ASSERT_TRUE(ok.has_value()) << ok.error();
  EXPECT_TRUE(*ok == SidecarState{});
  struct Case {
    std::string text;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"{}", false},
      {"{" + six + R"(,"strokes":{}})", false},
      {"{" + six + R"(,"other":{"x":[1,{"y":null}]}})", true},
      {"{" + six + R"(,"embedded_pdf":"%PDF"})", false},
      {"{" + six + R"(,"embedded_pdf":[256]})", false},
      {"{" + six + R"(,"document_crop":null})", true},
      {"{" + six + R"(,"score_map":null})", false},
      {"[null, null, {}, {}, {}, {}, {}, {}]", true},
      {"[null, null, {}, {}, {}, {}, {}]", false},
      {"{" + six + "}  \n", true},
      {"{" + six + "} {}", false},
      // Nothing but white space around the value: no byte order mark, no zero byte after it.
      {"{" + six + "}" + std::string("\0 not JSON", 10), false},
      {"{" + six + "}" + std::string(1, '\0'), false},
      {"\xEF\xBB\xBF{" + six + "}", false},
      {" \t\r\n{" + six + "}", true},
      {"\"text\"", false},
      // A key the form does not know is skipped whatever it holds, however deeply nested.
      {"{" + six + R"(,"other":)" + std::string(200, '[') + std::string(200, ']') + "}", true},
      {"{" + six + R"(,"other":)" + std::string(5000, '[') + std::string(5000, ']') + "}", true},
  };
  for (const auto& c : cases) EXPECT_EQ(json(c.text).has_value(), c.reads) << c.text;
  std::string thirty_eight = "[null, null";
  for (int i = 2; i < 38; ++i) thirty_eight += i == 24 ? ", null" : i == 27 ? ", []" : i == 28 ? ", \"\"" : ", {}";
  thirty_eight += "]";
  EXPECT_FALSE(json(thirty_eight).has_value());
  auto pdf = json("{" + six + R"(,"embedded_pdf":[37,80,68,70],"private_comments":["c1","c1"]})");
  ASSERT_TRUE(pdf.has_value());
  EXPECT_EQ(*pdf->embedded_pdf, (Bytes{'%', 'P', 'D', 'F'}));
  EXPECT_EQ(pdf->private_comments.size(), 1u);
  // The JSON form is never a binary layout: the strict pass refuses it.
  EXPECT_FALSE(sc::decode_shapes(read_file(golden_dir() / "state.json"), true).has_value());
  auto full = sc::decode_sidecar(read_file(golden_dir() / "state.json"));
  ASSERT_TRUE(full.has_value());
  EXPECT_TRUE(*full == full_state());
}

// Every one of the 37 keys given twice fails and is named; the required keys are asked for in
// field order; the array form names its expected length; other values name the record.
TEST(SidecarJson, ErrorsNameTheKeyTheIndexAndTheRecord) {
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"pdf_path", "null"}, {"embedded_pdf", "null"}, {"strokes", "{}"}, {"texts", "{}"}, {"barres", "{}"},
      {"comments", "{}"}, {"audios", "{}"}, {"zorv_stamps", "{}"}, {"lh_stamps", "{}"}, {"string_stamps", "{}"},
      {"ligados", "{}"}, {"accidental_stamps", "{}"}, {"voice_highlights", "{}"}, {"fretboard_diagrams", "{}"},
      {"notation_stamps", "{}"}, {"metric_rulers", "{}"}, {"violin_stamps", "{}"}, {"violin_guides", "{}"},
      {"violin_fingerboards", "{}"}, {"violin_harmonics", "{}"}, {"piano_stamps", "{}"}, {"piano_guides", "{}"},
      {"piano_marks", "{}"}, {"piano_keyboards", "{}"}, {"document_crop", "null"}, {"masks", "{}"},
      {"metric_ruler_rhythms", "{}"}, {"private_comments", "[]"}, {"score_map", "\"\""},
      {"metric_ruler_beams", "{}"}, {"comment_signs", "{}"}, {"audio_takes", "{}"}, {"audio_take_notes", "{}"},
      {"hairpin_guides", "{}"}, {"score_patches", "{}"}, {"chord_stamps", "{}"}, {"staff_bars", "{}"}};
  ASSERT_EQ(fields.size(), 37u);
  auto read = [](const std::string& text) { return base::json::read<SidecarState>(text); };
  std::string all, array;
  for (const auto& [key, value] : fields) {
    all += (all.empty() ? "\"" : ",\"") + key + "\":" + value;
    array += (array.empty() ? "" : ",") + value;
  }
  ASSERT_TRUE(read("{" + all + "}").has_value());
  ASSERT_TRUE(read("[" + array + "]").has_value());
  for (const auto& [key, value] : fields) {
    auto twice = read("{" + all + ",\"" + key + "\":" + value + "}");
    ASSERT_FALSE(twice.has_value()) << key;
    EXPECT_EQ(twice.error(), "duplicate field `" + key + "`");
  }
  // Each required key left out is the one named; with none of them, the first.
  for (std::size_t k = 2; k < 8; ++k) {
    std::string without_one;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (i != k) without_one += (without_one.empty() ? "\"" : ",\"") + fields[i].first + "\":" + fields[i].second;
    EXPECT_EQ(read("{" + without_one + "}").error(), "missing field `" + fields[k].first + "`");
  }
  EXPECT_EQ(read("{}").error(), "missing field `strokes`");
  EXPECT_EQ(read("[]").error(), "invalid length 2, expected struct SidecarState with 37 elements");
  EXPECT_EQ(read("[null,null,{},{},{},{},{}]").error(), "invalid length 7, expected struct SidecarState with 37 elements");
  EXPECT_FALSE(read("[" + array + ",{}]").has_value());
  EXPECT_EQ(read("12").error(), "invalid type: integer `12`, expected struct SidecarState");
  EXPECT_EQ(read("null").error(), "invalid type: null, expected struct SidecarState");
  // Null only where the form allows it.
  for (const char* key : {"strokes", "lh_stamps", "private_comments", "score_map", "staff_bars"}) {
    std::string text;
    for (const auto& [k, v] : fields) text += (text.empty() ? "\"" : ",\"") + k + "\":" + (k == key ? "null" : v);
    EXPECT_FALSE(read("{" + text + "}").has_value()) << key;
  }
  // A record id given twice in one table: the later record stands.
  auto later = read("{" + all + R"(,"comment_signs":{"a":[1,2],"a":[3]}})");
  EXPECT_FALSE(later.has_value()) << "comment_signs is then itself given twice";
  std::string signs;
  for (const auto& [k, v] : fields) signs += (signs.empty() ? "\"" : ",\"") + k + "\":" + (k == "comment_signs" ? R"({"a":[1,2],"a":[3]})" : v);
  auto replaced = read("{" + signs + "}");
  ASSERT_TRUE(replaced.has_value()) << replaced.error();
  EXPECT_EQ(replaced->comment_signs.at("a"), (Bytes{3}));
}

// ---- saving ----

class SidecarSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tessaline-sidecar-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SidecarSave, NamesTheFileAfterThePdf) {
  EXPECT_EQ(sc::sidecar_path("/scores/Etude.pdf"), fs::path("/scores/Etude.zorv"));
  EXPECT_EQ(sc::sidecar_path("Etude"), fs::path("Etude.zorv"));
  EXPECT_EQ(sc::sidecar_path("a.b.pdf"), fs::path("a.b.zorv"));
  EXPECT_EQ(sc::sidecar_path("/x/.pdf"), fs::path("/x/.pdf.zorv"));
}

TEST_F(SidecarSave, WritesTheStateBesideThePdfAndKeepsThePath) {
  SidecarState s = full_state();
  const fs::path pdf = dir_ / "Etude.pdf";
  auto r = sc::save_to_disk(s, pdf);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*s.pdf_path, pdf.string());
  const Bytes written = read_file(dir_ / "Etude.zorv");
  EXPECT_EQ(written, sc::encode_sidecar(s));
  // Saving again replaces it, and leaves no temporary file behind.
  s.strokes.clear();
  ASSERT_TRUE(sc::save_to_disk(s, pdf).has_value());
  EXPECT_EQ(read_file(dir_ / "Etude.zorv"), sc::encode_sidecar(s));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SidecarSave, AFailedSaveIsReportedAndStillRecordsThePath) {
  SidecarState s;
  const fs::path pdf = dir_ / "missing" / "Etude.pdf";
  auto r = sc::save_to_disk(s, pdf);
  EXPECT_FALSE(r.has_value());
  EXPECT_FALSE(r.has_value() ? false : r.error().empty());
  EXPECT_EQ(*s.pdf_path, pdf.string());
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(SidecarSave, APathThatIsNotUtf8IsRecordedWithReplacements) {
  SidecarState s;
  const fs::path pdf = dir_ / std::string("caf\xe9.pdf");
  ASSERT_TRUE(sc::save_to_disk(s, pdf).has_value());
  EXPECT_EQ(s.pdf_path->substr(s.pdf_path->size() - 10), "caf\xef\xbf\xbd.pdf");
  EXPECT_TRUE(fs::exists(dir_ / std::string("caf\xe9.zorv")));
}

TEST(SidecarPdfLink, OnlyAPdfIsFollowed) {
  EXPECT_TRUE(sc::looks_like_pdf(Bytes{'%', 'P', 'D', 'F', '-', '1'}));
  EXPECT_FALSE(sc::looks_like_pdf(Bytes{'%', 'P', 'D', 'F'}));
  EXPECT_FALSE(sc::looks_like_pdf(Bytes{'#', '!', '/', 'b'}));
}

}  // namespace

namespace {

// A staff bar read from a sidecar is what was written: a time signature the layout cannot use,
// the stems of its events, and events and heads past the bounds of an edit all stay as stored,
// so that writing the file again loses none of them.
TEST(SidecarLoad, AStaffBarIsReadAsWritten) {
  namespace sb = shared::staff_bar;
  SidecarState s;
  sb::StaffBarData bar;
  bar.id = "b";
  bar.time = sb::TimeSig{4, 3};
  sb::StaffEvent note;
  note.heads = {sb::StaffHead{4, sb::StaffAccidental::None}};
  bar.events = {note};
  bar.stems = {sb::Stem::Auto};
  sb::StaffBarData wide = bar;
  wide.id = "w";
  wide.events.assign(70, note);
  wide.events[3].heads = {sb::StaffHead{20, sb::StaffAccidental::None}, sb::StaffHead{-9, sb::StaffAccidental::Flat},
                          sb::StaffHead{3, sb::StaffAccidental::None}, sb::StaffHead{3, sb::StaffAccidental::Sharp}};
  s.staff_bars = {{"b", bar}, {"w", wide}};
  const auto read = sc::decode_sidecar(base::encode_record(s));
  ASSERT_TRUE(read.has_value()) << read.error();
  const sb::StaffBarData& got = read->staff_bars.at("b");
  EXPECT_EQ(got.time, (std::optional<sb::TimeSig>(sb::TimeSig{4, 3})));
  EXPECT_EQ(got.stems, (std::vector<sb::Stem>{sb::Stem::Auto}));
  EXPECT_TRUE(read->staff_bars.at("w") == wide);
}

TEST(SidecarLoad, ReadingAFileGivesWhatDecodingItsBytesGives) {
  for (unsigned n = 0; n <= 27; ++n) {
    const fs::path p = golden_dir() / fmt::format("v{}.zorv", n);
    auto loaded = sc::load_sidecar(p);
    ASSERT_TRUE(loaded.has_value()) << n << ": " << loaded.error();
    EXPECT_TRUE(*loaded == *sc::decode_sidecar(read_file(p))) << n;
  }
  auto current = sc::load_sidecar(golden_dir() / "current.zorv");
  ASSERT_TRUE(current.has_value());
  EXPECT_TRUE(*current == full_state());
  EXPECT_FALSE(sc::load_sidecar(golden_dir() / "missing.zorv").has_value());
}

// A sidecar read for the PDF being opened from its own file leaves the PDF it carries unread: the
// same marks in every layout, and an empty PDF standing for one the file carries.
TEST(SidecarLoad, APdfLeftUnreadLeavesTheMarksAsTheyAre) {
  std::vector<fs::path> files;
  for (unsigned n = 0; n <= 27; ++n) files.push_back(golden_dir() / fmt::format("v{}.zorv", n));
  files.push_back(golden_dir() / "current.zorv");
  int carrying = 0;
  for (const fs::path& p : files) {
    auto whole = sc::load_sidecar(p);
    auto lean = sc::load_sidecar(p, sc::EmbeddedPdf::LeftUnread);
    ASSERT_TRUE(whole.has_value() && lean.has_value()) << p;
    EXPECT_EQ(lean->embedded_pdf.has_value(), whole->embedded_pdf.has_value()) << p;
    if (lean->embedded_pdf) {
      EXPECT_TRUE(lean->embedded_pdf->empty()) << p;
    }
    carrying += whole->embedded_pdf && !whole->embedded_pdf->empty();
    whole->embedded_pdf = lean->embedded_pdf;
    EXPECT_TRUE(*whole == *lean) << p;
  }
  EXPECT_GT(carrying, 0) << "some of the files carry a PDF";
}

TEST_F(SidecarSave, AnOldFileWhoseFirstMapLooksLikeAPdfStillLoads) {
  // A V0 sidecar (no PDF field) with one stroke: its count's first byte is the tag of a PDF.
  SidecarState s;
  s.strokes["k"] = client::model::StrokeData{"k", "a", 1, {{0.5f, 0.5f}}, {1, 2, 3, 4}, 2};
  Bytes v0;
  const auto append = [&v0](const Bytes& b) { v0.insert(v0.end(), b.begin(), b.end()); };
  append(base::encode_record(s.pdf_path));
  append(base::encode_record(s.strokes));
  for (int i = 0; i < 4; ++i) append(base::encode_record(s.texts));  // four more empty maps
  const fs::path p = dir_ / "old.zorv";
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(v0.data()), static_cast<std::streamsize>(v0.size()));
  auto loaded = sc::load_sidecar(p);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_TRUE(*loaded == s);
  // And a file with a PDF and an authorship-log block loads through the slow road.
  SidecarState with_pdf = full_state();
  const Bytes file = sc::encode_sidecar(with_pdf);
  const Bytes logged = with_block(file, *sc::prefix_len(file), {Bytes{1}});
  std::ofstream(dir_ / "logged.zorv", std::ios::binary)
      .write(reinterpret_cast<const char*>(logged.data()), static_cast<std::streamsize>(logged.size()));
  auto l = sc::load_sidecar(dir_ / "logged.zorv");
  ASSERT_TRUE(l.has_value());
  EXPECT_TRUE(*l == with_pdf);
  // A path length that wraps past the end of memory is no path.
  Bytes wrap = {1, 0xfb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 1, 4, 0, 0, 0, 0, 0, 0, 0};
  wrap.resize(400, 0);
  std::ofstream(dir_ / "wrap.zorv", std::ios::binary)
      .write(reinterpret_cast<const char*>(wrap.data()), static_cast<std::streamsize>(wrap.size()));
  EXPECT_EQ(sc::load_sidecar(dir_ / "wrap.zorv").has_value(), sc::decode_sidecar(wrap).has_value());
}

}  // namespace
