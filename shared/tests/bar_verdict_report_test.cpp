// The bar verdict report: what a report is built from, the rules it must pass before it is sent
// (each rule's sentence, in its order), its JSON text key by key (checked against Python's json
// reader too), the remembered key and the size of the bar's picture.
#include "shared/src/bar_verdict/report.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace shared::bar_verdict {
namespace {

// Already in lower case with hyphens, the form hyphenated_uuid writes, so the tests below can use
// it both as input and as the expected output.
constexpr const char* kUuid = "0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b";
// The parentheses matter: they give 64 copies of 'a', which meets the rule of 64 lowercase hex
// characters, while braces would make a string of two characters.
const std::string kSha(64, 'a');

// The one good input the tests start from. It is returned by value, so a test can spoil a single
// field of its own copy without touching the others. Staff 1 and bar 3 must match the numbers
// built() passes to build_report, or no report comes back.
ReportPassage passage() {
  ReportPassage p;
  p.page = 2;
  p.rect = {0.1f, 0.2f, 0.9f, 0.5f};
  p.playable = true;
  p.has_unreadable = true;
  p.instrument = 0;
  ReportBar b;
  b.staff = 1;
  b.bar = 3;
  b.x0 = 0.25f;
  b.x1 = 0.5f;
  b.staff_top = 0.3f;
  b.staff_bottom = 0.35f;
  b.culprit_x = 0.4f;
  b.reason = "tab_disagrees";
  b.fill = "partial_notes";
  b.detected = {{60, "C4", "0/1", "1/4", 0, 0.3f, 0.32f}};
  b.detected_label = "C4";
  p.unreadable.push_back(b);
  return p;
}
// The page count of 4 makes page indexes 0 to 3 valid, so the passage's page 2 passes and an index
// of 4 is refused below.
ReportScore score() { return {kSha, 4, "LilyPond 2.24", {"Emmentaler-20"}}; }
VerdictContext context() { return {kUuid, "desktop", "0.1.87"}; }

// With the default choice this gives a thumbs up with no issues, the valid report that the rule
// table edits.
BarVerdictReport built(VerdictChoice choice = {}) {
  auto r = build_report(score(), passage(), 1, 3, choice, context());
  // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in void
  // functions. After a failure the caller gets an empty report instead of reading an empty result.
  EXPECT_TRUE(r);
  return r ? *r : BarVerdictReport{};
}

TEST(BarVerdictReport, IsBuiltFromTheBarOfAPlayablePassageWithDoubts) {
  // The issues go in out of order and with a repeat; the report must hold each once, with
  // wrong_pitch before other. The last field, true, makes it a thumbs down.
  const BarVerdictReport r = built({{VerdictIssue::other, VerdictIssue::wrong_pitch, VerdictIssue::other}, "", true});
  EXPECT_EQ(r.verdict, Verdict::down);
  EXPECT_EQ(r.issues, (std::vector<VerdictIssue>{VerdictIssue::wrong_pitch, VerdictIssue::other}));
  EXPECT_EQ(r.page_index, 2u);
  EXPECT_EQ(r.staff, 1u);
  // The comparison is exact, so the staff's top must arrive unchanged, with no rounding on the
  // way.
  EXPECT_EQ(r.bar_top, 0.3f);
  EXPECT_EQ(r.fallback, "partial_notes");
  EXPECT_EQ(r.instrument, "classical_guitar");
  EXPECT_EQ(r.note_format, "scientific");
  // The reader's version is not the client's: the context carries 0.1.87, while this one comes
  // from neither the passage nor the context.
  EXPECT_EQ(r.reader_version, "0.1.0");
  // Building leaves the picture empty; it is set on the finished report afterwards, as the JSON
  // test does.
  EXPECT_FALSE(r.crop_png_b64);
  EXPECT_TRUE(validate(r));
  // A thumbs up drops whatever was ticked, and passes.
  const BarVerdictReport up = built({{VerdictIssue::wrong_pitch}, "", false});
  EXPECT_TRUE(up.issues.empty());
  EXPECT_TRUE(validate(up));

  // No report: another bar, a bar without a fill, a passage that cannot play or has no doubts.
  EXPECT_FALSE(build_report(score(), passage(), 0, 3, {}, context()));
  // Each refusal starts again from a fresh passage, so the one changed field is the only possible
  // cause.
  ReportPassage p = passage();
  p.unreadable[0].fill.reset();
  EXPECT_FALSE(build_report(score(), p, 1, 3, {}, context()));
  p = passage();
  p.playable = false;
  EXPECT_FALSE(build_report(score(), p, 1, 3, {}, context()));
  p = passage();
  p.has_unreadable = false;
  EXPECT_FALSE(build_report(score(), p, 1, 3, {}, context()));
}

TEST(BarVerdictReport, TheNoteIsCleanedTrimmedAndCut) {
  // The tab inside the text is dropped, not turned into a blank, while the line break between b
  // and c stays; blanks and breaks at both ends go.
  EXPECT_EQ(built({{}, " \n a\tb\nc \n", false}).note, "ab\nc");
  EXPECT_EQ(built({{}, std::string(600, 'n'), false}).note, std::string(500, 'n'));
  // Characters, not bytes: 600 two-byte letters keep 500.
  std::string e;
  for (int i = 0; i < 600; ++i) e += "é";
  // 500 letters of two bytes each make 1000 bytes, so the cut falls between characters and never
  // inside one.
  EXPECT_EQ(built({{}, e, false}).note.size(), 1000u);
}

TEST(BarVerdictReport, EachRuleFailsWithItsSentence) {
  using Edit = void (*)(BarVerdictReport&);
  // Each row makes one edit to a valid report. Several rows sit on a limit: 273072 characters of
  // picture pass and 273073 fail. The selection's right edge may be 5.0 but not infinite, while
  // culprit_x may not exceed 1.0. A bar whose top equals its bottom has no height and is refused.
  const struct {
    // A plain function pointer is enough because the lambdas capture nothing.
    Edit edit;
    const char* message;  // nullptr: passes
  } cases[] = {
      {[](BarVerdictReport& r) { r.reporter_id = "0190A3C4-5B6D-7E8F-9A0B-1C2D3E4F5A6B"; }, nullptr},
      {[](BarVerdictReport& r) { r.reporter_id = "0190a3c45b6d7e8f9a0b1c2d3e4f5a6b"; }, "reporter_id must be a UUID"},
      {[](BarVerdictReport& r) { r.reporter_id = "0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6g"; }, "reporter_id must be a UUID"},
      {[](BarVerdictReport& r) { r.verdict = Verdict::down; }, "a thumbs down names at least one issue"},
      {[](BarVerdictReport& r) { r.issues = {VerdictIssue::other}; }, "a thumbs up names no issue"},
      {[](BarVerdictReport& r) {
         // The verdict must be down here, or the rule that a thumbs up names no issue would answer
         // before the one on duplicates.
         r.verdict = Verdict::down;
         r.issues = {VerdictIssue::other, VerdictIssue::other};
       },
       "an issue is named twice"},
      {[](BarVerdictReport& r) { r.note = "a\tb"; }, "the note is too long or has control characters"},
      {[](BarVerdictReport& r) { r.note = "a\nb"; }, nullptr},
      {[](BarVerdictReport& r) { r.pdf_sha256 = std::string(64, 'A'); }, "pdf_sha256 must be 64 lowercase hex characters"},
      {[](BarVerdictReport& r) { r.page_index = 4; }, "the page or bar is out of range"},
      {[](BarVerdictReport& r) { r.bar = 0; }, "the page or bar is out of range"},
      {[](BarVerdictReport& r) { r.staff = 99; }, nullptr},
      {[](BarVerdictReport& r) { r.pdf_fonts = std::vector<std::string>(65, "F"); }, "the producer or fonts are too long"},
      {[](BarVerdictReport& r) { r.pdf_producer = std::string(256, 'p'); }, "the producer or fonts are too long"},
      {[](BarVerdictReport& r) { r.bar_top = r.bar_bottom; }, "the bar's box is not on the page"},
      {[](BarVerdictReport& r) { r.culprit_x = 1.0f; }, nullptr},
      {[](BarVerdictReport& r) { r.culprit_x = 1.5f; }, "the bar's box is not on the page"},
      {[](BarVerdictReport& r) { r.selection_rect[2] = 5.0f; }, nullptr},
      {[](BarVerdictReport& r) { r.selection_rect[2] = std::numeric_limits<float>::infinity(); },
       "the bar's box is not on the page"},
      {[](BarVerdictReport& r) { r.reason = "smudge"; }, "unknown reason or fallback"},
      {[](BarVerdictReport& r) { r.fallback = "silence"; }, "unknown reason or fallback"},
      {[](BarVerdictReport& r) { r.detected[0].name = std::string(17, 'C'); }, "too many detected notes, or one is malformed"},
      {[](BarVerdictReport& r) { r.client_platform = "linux"; }, "unknown client platform"},
      {[](BarVerdictReport& r) { r.reader_version.clear(); }, "a version, instrument or format is missing or too long"},
      {[](BarVerdictReport& r) { r.crop_png_b64 = std::string(273072, 'A'); }, nullptr},
      {[](BarVerdictReport& r) { r.crop_png_b64 = std::string(273073, 'A'); }, "the picture is too large"},
  };
  for (const auto& c : cases) {
    // Built anew for every row, so edits do not add up.
    BarVerdictReport r = built();
    c.edit(r);
    const auto v = validate(r);
    if (!c.message) {
      // The streamed text is evaluated only when the check fails, so error() is not read from a
      // successful result.
      EXPECT_TRUE(v) << v.error();
    } else {
      // ASSERT, because the next line reads error(), which exists only on failure. It ends the
      // whole test, so later rows do not run.
      ASSERT_FALSE(v) << c.message;
      EXPECT_EQ(v.error(), c.message);
    }
  }
}

TEST(BarVerdictReport, JsonHasEveryKeyInOrderAndThePictureOnlyWhenThere) {
  BarVerdictReport r = built({{VerdictIssue::missing_notes}, "x", true});
  // Cleared to show that a missing culprit_x is still written, as null, whereas a missing picture
  // leaves its key out altogether.
  r.culprit_x.reset();
  const std::string json = report_json(r);
  EXPECT_EQ(json.find(' '), json.find("LilyPond 2.24") + 8);  // compact: the producer's blank only
  EXPECT_EQ(json.rfind("crop_png_b64"), std::string::npos);
  EXPECT_NE(json.find("\"culprit_x\":null,"), std::string::npos);
  // The floats must be written as short decimals: 0.3f widened to a double would print as
  // 0.30000001192..., and Python's comparisons with 0.1 or 0.9 below would fail too.
  EXPECT_NE(json.find("\"detected\":[{\"midi\":60,\"name\":\"C4\",\"onset\":\"0/1\",\"dur\":\"1/4\",\"voice\":0,\"x\":0.3,"
                      "\"y\":0.32}]"),
            std::string::npos);
  r.crop_png_b64 = "iVBORw0=";
  const std::string with = report_json(r);
  // The expected tail is 27 characters long and includes the closing brace, so this also proves
  // that the picture is the last key.
  EXPECT_EQ(with.substr(with.size() - 27), ",\"crop_png_b64\":\"iVBORw0=\"}");

  // Python's own reader sees the keys in this order, with these values.
  const std::string path = ::testing::TempDir() + "verdict_report.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Python opens it.
  std::ofstream(path) << with;
  // The script uses only single quotes, since the shell command wraps it in double quotes.
  // Python's dict keeps the order of the file, so list(d) checks the order of the keys.
  const std::string script =
      "import json,sys; d=json.load(open(sys.argv[1])); "
      "assert list(d)==['reporter_id','verdict','issues','note','pdf_sha256','page_count','pdf_producer','pdf_fonts',"
      "'page_index','staff','bar','bar_x0','bar_x1','bar_top','bar_bottom','culprit_x','selection_rect','reason',"
      "'fallback','detected','detected_label','instrument','note_format','reader_version','client_platform',"
      "'client_version','crop_png_b64'], list(d); "
      "assert d['verdict']=='down' and d['issues']==['missing_notes'] and d['culprit_x'] is None; "
      "assert d['selection_rect']==[0.1,0.2,0.9,0.5] and d['bar_x1']==0.5 and d['page_count']==4";
  const std::string command = "python3 -c \"" + script + "\" " + path;
  // Skipping comes after the checks made in C++, so those still count on a machine without
  // python3.
  if (std::system("python3 -c 'import json' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not here";
  // A failed assert makes Python exit with a non-zero status, which fails this check.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(BarVerdictReport, KeysPicturesAndShortTexts) {
  // The reader's version is appended without being passed in, so a verdict remembered under one
  // version is not found under another.
  EXPECT_EQ(verdict_key_for("ab", 3, 0, 12), "ab|3|0|12|0.1.0");
  // The longer side becomes 512 and the other follows: a box 0.5 wide and 0.25 high on a square
  // page gives 512 by 256.
  EXPECT_EQ(crop_size({0.0f, 0.0f, 0.5f, 0.25f}, 1.0f), (std::pair<std::uint32_t, std::uint32_t>{512, 256}));
  // A box without height still gets one pixel, so no side is ever zero here.
  EXPECT_EQ(crop_size({0.0f, 0.3f, 0.5f, 0.3f}, 1.0f), (std::pair<std::uint32_t, std::uint32_t>{512, 1}));
  // The last argument scales width against height: 0.1 * 0.75 / 0.3 = 0.25, and a quarter of 512
  // is 128.
  EXPECT_EQ(crop_size({0.0f, 0.0f, 0.1f, 0.3f}, 0.75f), (std::pair<std::uint32_t, std::uint32_t>{128, 512}));
  EXPECT_TRUE(short_text("ab", 2));
  EXPECT_FALSE(short_text("abc", 2));
  // Two characters fit the limit of 5, so the refusal comes from the control character U+0085 and
  // not from the length.
  EXPECT_FALSE(short_text("a\u0085", 5));
  EXPECT_EQ(clean_note("a\u007Fb\u0085c\nd"), "abc\nd");
  EXPECT_TRUE(parses_as_uuid(kUuid));
  EXPECT_TRUE(parses_as_uuid("{0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b}"));
  EXPECT_TRUE(parses_as_uuid("urn:uuid:0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b"));
  // Wider than the rule on reports: plain hex parses here, yet validate refuses it as a
  // reporter_id.
  EXPECT_TRUE(parses_as_uuid("0190a3c45b6d7e8f9a0b1c2d3e4f5a6b"));
  EXPECT_FALSE(parses_as_uuid(""));
  EXPECT_FALSE(parses_as_uuid("0190a3c4-5b6d-7e8f-9a0b"));
}

// A reporter id kept in another text form of a UUID is written hyphenated in lower case, so
// that the reports it signs pass their first rule instead of all being refused.
TEST(BarVerdictReport, AReporterIdInAnotherUuidFormIsWrittenAsAReportCarriesIt) {
  struct Row {
    const char* what;
    const char* kept;
    std::optional<std::string> written;
  };
  const Row rows[] = {
      {"already so", kUuid, kUuid},
      {"upper case", "0190A3C4-5B6D-7E8F-9A0B-1C2D3E4F5A6B", kUuid},
      {"plain hex", "0190a3c45b6d7e8f9a0b1c2d3e4f5a6b", kUuid},
      {"braced", "{0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b}", kUuid},
      {"a URN name", "urn:uuid:0190A3C4-5B6D-7E8F-9A0B-1C2D3E4F5A6B", kUuid},
      {"not a UUID", "0190a3c4-5b6d-7e8f-9a0b", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(hyphenated_uuid(row.kept), row.written) << row.what;
    // Rows without a UUID stop here, since there is no written id to dereference.
    if (!row.written) continue;
    // The report signed with the written id passes the rule on reporter ids.
    BarVerdictReport r;
    r.reporter_id = *row.written;
    const auto v = validate(r);
    // The rest of this report is empty and may break later rules, so only the sentence on reporter
    // ids counts as a failure. error() is read only when v holds no success.
    EXPECT_TRUE(v || v.error() != "reporter_id must be a UUID") << row.what;
  }
}

// The verdict just stored is never the one let go: past the limit the smallest other key goes.
TEST(BarVerdictReport, TheVerdictJustStoredStaysWhenTheMemoryIsFull) {
  struct Row {
    const char* what;
    std::string key;
    // In ascending order, because the keys are collected by walking a std::map.
    std::vector<std::string> left;
  };
  const Row rows[] = {
      {"a key below every other", "a", {"a", "m", "z"}},
      {"a key in the middle", "n", {"m", "n", "z"}},
      {"a key already stored", "k", {"k", "m", "z"}},
  };
  for (const Row& row : rows) {
    std::map<std::string, Verdict> kept{{"k", Verdict::up}, {"m", Verdict::up}, {"z", Verdict::down}};
    // With room for 3, storing "a" makes four keys; "a" is the smallest but was just stored, so
    // "k" goes. Storing "k" again adds no key, so nothing goes and only its verdict changes from
    // up to down.
    remember_verdict(kept, row.key, Verdict::down, 3);
    std::vector<std::string> keys;
    for (const auto& [k, v] : kept) keys.push_back(k);
    EXPECT_EQ(keys, row.left) << row.what;
    EXPECT_EQ(kept.at(row.key), Verdict::down) << row.what;
  }
  std::map<std::string, Verdict> one;
  remember_verdict(one, "x", Verdict::up, 0);
  EXPECT_TRUE(one.count("x")) << "even with no room at all the new verdict is kept";
}

// The session's token goes only where the account server lives.
TEST(BarVerdictReport, ACredentialGoesOnlyToTheSameOrigin) {
  struct Row {
    const char* what;
    const char* a;
    const char* b;
    bool same;
  };
  // Scheme, host and port must all match; the path is ignored, the host's case does not matter and
  // a missing port means the scheme's own, 443 for https. Text before an @ is user information, so
  // the host is what follows it.
  const Row rows[] = {
      {"the same server", "https://api.example.com/v1", "https://api.example.com", true},
      {"the scheme's own port written out", "https://API.example.com:443/x", "https://api.example.com/y", true},
      {"another host", "https://evil.example.net/v1", "https://api.example.com", false},
      {"a host that only starts alike", "https://api.example.com.evil.net", "https://api.example.com", false},
      {"a name before the host", "https://api.example.com@evil.net/", "https://api.example.com", false},
      {"another port", "http://127.0.0.1:8081", "http://127.0.0.1:8080", false},
      {"another scheme", "http://api.example.com", "https://api.example.com", false},
      {"not a URL", "api.example.com", "https://api.example.com", false},
  };
  for (const Row& row : rows) EXPECT_EQ(same_origin(row.a, row.b), row.same) << row.what;
}

}  // namespace
}  // namespace shared::bar_verdict
