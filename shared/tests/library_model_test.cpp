/*
 * Checks the library's data model from small text rules up to whole manifests: cleaning titles,
 * making user keys and score ids, hashing files, reading and writing the JSON, and editing
 * setlists and folders. The helpers build JSON by joining strings, so a test can add, drop or
 * spoil one entry and see whether the reader accepts the result. Written text is read back or
 * compared key by key, since key order and explicit nulls are part of the format. Setlists are
 * checked through a short text that shows item order and numbering together.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "shared/src/library/identity.hpp"
#include "shared/src/library/manifest.hpp"
#include "shared/src/library/manifest_stream.hpp"
#include "shared/src/library/text_clean.hpp"
#include "tests/support/run_tool.hpp"

using namespace shared::library;

namespace {

// A record object holding only the 17 required keys.
std::string required_record(const std::string& extra = "") {
  // The extra text goes in after the last key, so it must begin with a comma or be empty. Keys
  // given there come after the required ones, and a key that is already present appears twice.
  return R"({"id":"score_1","file_path":"/m/a.pdf","sha256_hash":"","title":"A","composers":[],"arrangers":[],)"
         R"("genres":[],"tags":[],"rating":0,"difficulty":0,"page_count":3,"library_ids":["default"],)"
         R"("bookmarks":[],"notes":"","confidence":"Uncertain","date_added":5,"last_opened":0)" +
         extra + "}";
}

// The argument is the inside of the scores array: records joined by commas, or nothing for an
// empty list. It is not checked, so a test can put in a value of the wrong type.
std::string manifest_with(const std::string& scores) {
  return R"({"version":1,"user_key":"local_default","libraries":[],"watched_roots":[],"scores":[)" + scores +
         R"(],"setlists":[]})";
}

// The items all start with sequence 0, so the numbers 0 to 3 appear only after a method has
// renumbered them.
SetlistRecord four_items() {
  SetlistRecord s;
  for (const char* id : {"A", "B", "C", "D"}) s.items.push_back(SetlistItem{id, {}, {}, {}, 0});
  return s;
}

// Writes each id followed by its stored sequence, so "B0C1A2D3" shows both the order of the items
// and that the numbers match their positions.
std::string order(const SetlistRecord& s) {
  std::string out;
  for (const auto& it : s.items) out += it.score_id + std::to_string(it.sequence);
  return out;
}

}  // namespace

TEST(LibraryText, CleansTitlesAndSlugs) {
  struct Case {
    std::string in, out;
  };
  // Only the last extension is removed, so the dots in "Op.10.No.3" stay. Underscores turn into
  // spaces, and loose dashes, commas and spaces are trimmed from the ends but kept in the middle.
  for (const Case& c : std::initializer_list<Case>{{"/s/Etude_-_No_3.pdf", "Etude - No 3"},
                                                   {"__Etude__.pdf", "Etude"},
                                                   {"/s/Minuet -,.pdf", "Minuet"},
                                                   {"/s/Op.10.No.3.pdf", "Op.10.No.3"},
                                                   {"/s/plain", "plain"},
                                                   {"/", ""}})
    EXPECT_EQ(sanitized_stem(c.in), c.out) << c.in;
  // A byte that is not valid UTF-8 becomes the replacement character EF BF BD, so the title can
  // still be stored as JSON text.
  EXPECT_EQ(sanitized_stem("bad\xFF_name.pdf"), "bad\xEF\xBF\xBD name");
  // E2 80 93 is the en dash; it is trimmed like a hyphen, and text made up of nothing else becomes
  // empty.
  EXPECT_EQ(tidy("  \xE2\x80\x93 Nocturne,  "), "Nocturne");
  EXPECT_EQ(tidy(" - -- \xE2\x80\x93 "), "");
  EXPECT_EQ(tidy("Suite \t in\n  D"), "Suite in D");
  // A run of spaces and punctuation becomes one hyphen, with none left at either end, so two
  // spellings of the same tag give the same slug. Lower-casing goes beyond ASCII: É becomes é.
  for (const Case& c : std::initializer_list<Case>{{"  #Jazz   Standards! ", "jazz-standards"},
                                                   {"jazz  standards!", "jazz-standards"},
                                                   {"###", ""},
                                                   {"\xC3\x89t\xC3\xA9 2", "\xC3\xA9t\xC3\xA9-2"},
                                                   {"--a--b--", "a-b"},
                                                   {"\xE0\xA4\x95\xE0\xA4\xBF", "\xE0\xA4\x95\xE0\xA4\xBF"}})
    EXPECT_EQ(slug(c.in), c.out) << c.in;  // the last: a Devanagari vowel sign is Alphabetic
}

TEST(LibraryIdentity, KeysKindsAndIds) {
  // The address is trimmed and put in lower case before hashing, so different typings of it give
  // one key, and it takes precedence over the profile name.
  std::string k = user_key(std::string("  Ana@Example.COM "), std::nullopt);
  EXPECT_EQ(k, user_key(std::string("ana@example.com"), std::string("x")));
  EXPECT_EQ(k, sha256_hex(std::string_view("ana@example.com")));
  // A blank address counts as none, and the profile name is used. Spaces, punctuation and the é
  // below are dropped from it; if the name is blank as well, the key is "local_default".
  EXPECT_EQ(user_key(std::string("   "), std::string("My Studio!")), "profile_MyStudio");
  EXPECT_EQ(user_key(std::nullopt, std::string("Caf\xC3\xA9")), "profile_Caf");
  EXPECT_EQ(user_key(std::nullopt, std::string("   ")), "local_default");
  EXPECT_EQ(user_key(std::nullopt, std::nullopt), "local_default");

  EXPECT_TRUE(is_score_file("/a/Score.PDF"));
  // The last extension decides, so an annotation file is not taken for a score although its name
  // contains ".pdf".
  EXPECT_FALSE(is_score_file("/a/Score.pdf.zorv"));
  EXPECT_TRUE(is_annotation_file("/a/Score.pdf.zorv"));
  EXPECT_FALSE(is_library_file("/a/README"));
  EXPECT_TRUE(is_library_file("/a/x.pdf"));
  EXPECT_TRUE(is_library_file("/a/x.ZORV"));
  // The literal is split because d and f are hexadecimal digits and would otherwise be read as
  // part of the \xFF escape.
  EXPECT_FALSE(
      is_score_file("/a/x.p\xFF"
                    "df"));

  auto m = UserLibraryManifest::new_("k");
  // The id is "score_" and the first 16 digits of the digest. If it is taken, a suffix is tried
  // from _2 upwards; with the plain id and _2 both in use, the result is _3.
  std::string digest(64, 'a');
  EXPECT_EQ(unique_id(m, digest), "score_aaaaaaaaaaaaaaaa");
  m.scores.push_back(ScoreRecord::new_("score_aaaaaaaaaaaaaaaa", "/x.pdf", digest));
  m.scores.push_back(ScoreRecord::new_("score_aaaaaaaaaaaaaaaa_2", "/y.pdf", digest));
  EXPECT_EQ(unique_id(m, digest), "score_aaaaaaaaaaaaaaaa_3");
  // Without a digest the id is made from the number of records: two from above and three here give
  // score_5.
  for (int i = 0; i < 3; ++i) m.scores.push_back(ScoreRecord::new_("s" + std::to_string(i), "/z.pdf", ""));
  EXPECT_EQ(unique_id(m, ""), "score_5");
  m.scores.push_back(ScoreRecord::new_("score_5", "/z.pdf", ""));
  EXPECT_EQ(unique_id(m, ""), "score_6");  // six records now
  // Back to five records, but now the first one already has the id score_5, so the suffix rule
  // applies to counted ids as well.
  m.scores.pop_back();
  m.scores[0].id = "score_5";
  EXPECT_EQ(unique_id(m, ""), "score_5_2");
  EXPECT_TRUE(is_digest_text(sha256_hex(std::string_view(""))));
  // The length is right at 64, so it is the G, not a hexadecimal digit, that makes this fail.
  EXPECT_FALSE(is_digest_text(std::string(63, 'a') + "G"));
}

// Digests against sha256sum, for an empty file and one larger than the 64 KiB read buffer.
TEST(LibraryIdentity, FileDigestMatchesSha256sum) {
  std::string dir = ::testing::TempDir();
  for (size_t size : {size_t(0), size_t(200000)}) {
    std::string path = dir + "digest_" + std::to_string(size);
    {
      // The inner block closes the stream, so all the bytes are on disk before either program
      // hashes the file.
      std::ofstream f(path, std::ios::binary);
      // The shift term changes the pattern every 512 bytes, so neighbouring 64 KiB blocks differ
      // and reading one twice would change the digest. At 200000 bytes the file fills three such
      // blocks and leaves 3392 bytes over.
      for (size_t i = 0; i < size; ++i) f.put(char(i * 7 + (i >> 9)));
    }
    auto ours = sha256_file(path);
    ASSERT_TRUE(ours) << ours.error();
    const auto sum = test_support::run_tool({"sha256sum", path});
    ASSERT_TRUE(sum.ok()) << sum.err;
    // sha256sum prints the file name after the 64 digits, so only the digits are compared.
    EXPECT_EQ(*ours, sum.out.substr(0, 64)) << size;
  }
  auto missing = sha256_file(dir + "no such file");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("No such file"), std::string::npos);
}

TEST(LibraryRecords, NewFileNameEqualityAndRemoval) {
  // The title comes from the path, and the record joins the "default" library. The added date
  // stays 0: setting it is left to the caller.
  auto r = ScoreRecord::new_("", "/scores/Etude_-_No_3.pdf", "");
  EXPECT_EQ(r.title, "Etude - No 3");
  EXPECT_EQ(r.library_ids, std::vector<std::string>{"default"});
  EXPECT_EQ(r.confidence, MetadataConfidence::Uncertain);
  EXPECT_EQ(r.date_added, 0u);
  EXPECT_EQ(r.file_name(), "Etude_-_No_3.pdf");
  EXPECT_EQ(ScoreRecord::new_("", "/", "").file_name(), "");
  auto same = r;
  // Paths are compared by their parts, so the doubled slash makes no difference, while a change in
  // confidence below does.
  same.file_path = "/scores//Etude_-_No_3.pdf";
  EXPECT_EQ(same, r);
  same.confidence = MetadataConfidence::High;
  EXPECT_NE(same, r);

  std::vector<ScoreRecord> list;
  for (const char* id : {"a", "x", "b", "x", "c"}) list.push_back(ScoreRecord::new_(id, "/p.pdf", ""));
  // Takes out both records with this id, not just the first, and keeps the rest in order.
  remove_by_id(list, "x");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id + list[1].id + list[2].id, "abc");
}

TEST(LibraryRecords, JsonReadingRules) {
  struct Case {
    std::string record;
    std::string error;  // empty: reads
  };
  // Null is accepted for an optional field such as root_id but not for a plain boolean. The
  // confidence case has that key twice: the replace spoils the first, and its unknown value is
  // reported before the repeat is reached. Its 24 characters are the length of the old key and
  // value. Unknown keys are passed over.
  const Case cases[] = {
      {required_record(), ""},
      {required_record(R"(,"root_id":null)"), ""},
      {required_record(R"(,"missing":null)"), "invalid type: null, expected a boolean"},
      {required_record(R"(,"confidence":"High")")
           .replace(required_record().find("\"confidence\":\"Uncertain\""), 24, "\"confidence\":\"high\""),
       "unknown variant `high`, expected one of `High`, `Inferred`, `Uncertain`, `UserVerified`"},
      {required_record(R"(,"something_later":{"a":[1,2]})"), ""},
      {required_record(R"(,"blank_color":[1,2])"), "invalid length 2, expected an array of length 3"},
      {R"({"id":"x"})", "missing field `file_path`"},
  };
  for (const auto& c : cases) {
    auto m = read_manifest_text(manifest_with(c.record));
    if (c.error.empty()) {
      EXPECT_TRUE(m) << c.record << "\n" << (m ? "" : m.error());
    } else {
      ASSERT_FALSE(m) << c.record;
      // Looks for the words inside the message, so any text the reader puts around them does not
      // matter.
      EXPECT_NE(m.error().find(c.error), std::string::npos) << m.error();
    }
  }
  auto m = read_manifest_text(manifest_with(required_record(R"(,"something_later":1)")));
  ASSERT_TRUE(m);
  const auto& s = m->scores[0];
  // Fields left out of the text get their defaults: zero, false or no value.
  EXPECT_EQ(s.file_size, 0u);
  EXPECT_FALSE(s.missing || s.annotated || s.is_sample);
  EXPECT_FALSE(s.root_id || s.blank_color || s.duration_seconds);
  auto text = write_manifest(*m, false);
  ASSERT_TRUE(text);
  // A key the reader does not know is not carried along, so reading and writing a manifest drops
  // it.
  EXPECT_EQ(text->find("something_later"), std::string::npos);
  // Optional fields are written out even when unset, null included, and in this fixed order at the
  // end of the record.
  EXPECT_NE(text->find(R"("blank_color":null,"file_size":0,"file_mtime":0,"missing":false,"annotated":false,)"
                       R"("is_sample":false})"),
            std::string::npos)
      << *text;

  // The rating has to fit an unsigned byte: 256 is one too many and -1 is below zero. The 10 in
  // the replace is the length of the old key and value.
  for (int rating : {7, 256, -1}) {
    std::string rec = required_record();
    rec.replace(rec.find("\"rating\":0"), 10, "\"rating\":" + std::to_string(rating));
    auto r = read_manifest_text(manifest_with(rec));
    EXPECT_EQ(bool(r), rating == 7) << rating;
  }
}

TEST(LibraryRecords, PositionalForm) {
  // A record may also be an array with its values in field order. These are 23 of the 28 fields,
  // up to blank_color; the last five may be left out. The closing bracket is added by each use.
  std::string values23 =
      R"(["score_1","/a.pdf",null,null,null,"","T",[],[],[],[],0,0,null,null,1,[],[],"","High",0,0,null)";
  auto m = read_manifest_text(manifest_with(values23 + "]"));
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->scores[0].confidence, MetadataConfidence::High);
  // Cuts off the final null, the place of blank_color. In the form with keys that field may be
  // absent, but here even an unset one must hold its place, so 22 values are refused.
  std::string values22 = values23.substr(0, values23.rfind(','));
  auto short_one = read_manifest_text(manifest_with(values22 + "]"));
  ASSERT_FALSE(short_one);
  EXPECT_NE(short_one.error().find("struct ScoreRecord with 28 elements"), std::string::npos) << short_one.error();
  // Six more values make 29, one beyond the record's 28 fields.
  auto long_one = read_manifest_text(manifest_with(values23 + ",0,0,false,false,false,1]"));
  EXPECT_FALSE(long_one);
}

// The reader over a stream takes exactly the texts the reader over the whole text takes, with the
// same records; it words no fault of its own (the caller reads the text whole for that).
TEST(LibraryManifest, TheStreamReaderTakesWhatTheTextReaderTakes) {
  const std::string values23 =
      R"(["score_1","/a.pdf",null,null,null,"","T",[],[],[],[],0,0,null,null,1,[],[],"","High",0,0,null])";
  const std::string head = R"({"version":1,"user_key":"k","libraries":[],"watched_roots":[],)";
  // The accepted texts vary what a streaming reader could trip over: scores placed before the
  // other keys, an unknown key that holds a "scores" of its own, and records given as arrays. The
  // last string states its length of 11 because the zero byte would otherwise end it.
  const std::string texts[] = {
      manifest_with(required_record()),
      manifest_with(required_record() + "," + required_record(R"(,"blank_color":[1,2,3],"missing":true)")),
      manifest_with(""),
      manifest_with(values23),
      manifest_with(required_record(R"(,"something_later":{"scores":[1,2]})")),
      R"({"scores":[)" + required_record() + R"(],"version":1,"user_key":"k","libraries":[],"watched_roots":[],)"
          R"("setlists":[]})",
      head + R"("setlists":[{"id":"s","name":"N","library_id":null,"items":[],"created_at":1,"updated_at":2}],)"
             R"("scores":[],"virtual_folders":["a/b"],"samples_seeded":true})",
      // refused, each for its own reason
      manifest_with(required_record(R"(,"missing":null)")),
      manifest_with(required_record(R"(,"blank_color":[1,2])")),
      manifest_with(R"({"id":"x"})"),
      manifest_with("1"),
      manifest_with(values23.substr(0, values23.rfind(',')) + "]"),
      head + R"("scores":5,"setlists":[]})",
      head + R"("scores":[],"scores":[)" + required_record() + R"(],"setlists":[]})",
      R"({"version":1,"libraries":[],"watched_roots":[],"scores":[],"setlists":[]})",
      manifest_with(required_record()) + " x",
      manifest_with(required_record()).substr(0, 200),
      manifest_with(required_record(R"(,"notes_later":")" + std::string("\xff\xfe") + R"(")")),
      manifest_with(required_record(R"(,"deep":)" + std::string(200, '[') + std::string(200, ']'))),
      "",
      // a byte order mark before the text, a zero byte after it (with or without more behind it)
      "\xEF\xBB\xBF" + manifest_with(required_record()),
      manifest_with(required_record()) + std::string(1, '\0'),
      manifest_with(required_record()) + std::string("\n\0 and more", 11),
  };
  for (const auto& text : texts) {
    auto whole = read_manifest_text(text);
    std::istringstream in(text);
    auto streamed = read_manifest_stream(in);
    // The loop asks only that both readers agree, first on accepting the text and then on the
    // content. Which texts are accepted is decided by the text reader, not listed here.
    ASSERT_EQ(bool(streamed), bool(whole)) << text << "\n" << (whole ? "" : whole.error());
    if (whole) {
      EXPECT_EQ(*streamed, *whole) << text;
    }
  }
}

TEST(LibraryManifest, DocumentRules) {
  auto fresh = UserLibraryManifest::new_("anyone");
  ASSERT_EQ(fresh.libraries.size(), 1u);
  // The first library has the id "default", the same one a new record is filed under, so new
  // scores belong to a library that exists.
  EXPECT_EQ(fresh.libraries[0], (LibraryDefinition{"default", "All Scores", true, 0}));
  EXPECT_FALSE(fresh.samples_seeded);

  // These six keys are the required ones. The version number is kept as read, not checked or
  // raised, and the two later fields are written with their defaults.
  auto six = read_manifest_text(R"({"version":7,"user_key":"k","libraries":[],"watched_roots":[],"scores":[],)"
                                R"("setlists":[],"from_later":true})");
  ASSERT_TRUE(six) << six.error();
  EXPECT_EQ(six->version, 7u);
  auto back = write_manifest(*six, false);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, R"({"version":7,"user_key":"k","libraries":[],"watched_roots":[],"scores":[],"setlists":[],)"
                   R"("virtual_folders":[],"samples_seeded":false})");

  EXPECT_FALSE(read_manifest_text(R"({"version":1,"libraries":[],"watched_roots":[],"scores":[],"setlists":[]})"));
  std::string twice = R"({"version":1,"user_key":"k","libraries":[],"watched_roots":[],"scores":[],)"
                      R"("scores":[)" +
                      required_record() + R"(],"setlists":[]})";
  auto strict = read_manifest_text(twice);
  ASSERT_FALSE(strict);
  EXPECT_NE(strict.error().find("duplicate field `scores`"), std::string::npos);
  // The same text read by way of a parsed document is accepted, and the later of the two entries
  // wins: the first list is empty, the second holds the one score.
  auto parsed = read_manifest_parsed(twice);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->scores.size(), 1u);

  auto roots = [](const std::string& root) {
    return read_manifest_text(R"({"version":1,"user_key":"k","libraries":[],"watched_roots":[)" + root +
                              R"(],"scores":[],"setlists":[]})");
  };
  EXPECT_TRUE(roots(R"({"id":"r","root_path":"/m","display_name":"M","is_recursive":true,)"
                    R"("auto_tag_from_subfolders":false,"score_count":2})"));
  EXPECT_TRUE(roots(R"({"id":"r","root_path":"/m","display_name":"M","is_recursive":true,)"
                    R"("auto_tag_from_subfolders":false,"last_synced_at":null,"score_count":2})"));
  // last_synced_at may be null or absent, but score_count has to be there.
  EXPECT_FALSE(roots(R"({"id":"r","root_path":"/m","display_name":"M","is_recursive":true,)"
                     R"("auto_tag_from_subfolders":false})"));

  auto bad_path = fresh;
  // JSON text must be valid UTF-8, so a path with a stray byte makes the whole write fail with an
  // error; the byte is not replaced as it is in a title.
  bad_path.scores.push_back(ScoreRecord::new_("s", "/bad\xFF.pdf", ""));
  auto w = write_manifest(bad_path, true);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), "path contains invalid UTF-8 characters");
}

TEST(LibraryManifest, PrettyAndCompactReadBackEqual) {
  auto m = UserLibraryManifest::new_("k");
  auto r = ScoreRecord::new_("score_1", "/m/Bach.pdf", std::string(64, 'b'));
  r.bookmarks.push_back(ScoreBookmark{"bm_1_0", "Prelude", 0, 2, 10});
  r.blank_color = std::array<uint8_t, 3>{1, 2, 3};
  r.duration_seconds = 95;
  m.scores.push_back(r);
  m.setlists.push_back(
      SetlistRecord{"sl", "Gig", std::nullopt, {SetlistItem{"score_1", "bm_1_0", "Opener", {}, 0}}, 1, 2});
  // The spaces and the final slash are there on purpose: the tidied folder must survive the round
  // trip too.
  m.add_virtual_folder("Baroque / Suites/");
  for (bool pretty : {true, false}) {
    auto text = write_manifest(m, pretty);
    ASSERT_TRUE(text);
    auto again = read_manifest_text(*text);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, m);
    // None of the values contains a line end, so a newline in the output can only come from the
    // pretty layout.
    EXPECT_EQ(text->find('\n') != std::string::npos, pretty);
  }
}

TEST(LibraryManifest, RemoveScoreAndVirtualFolders) {
  auto m = UserLibraryManifest::new_("k");
  for (const char* id : {"a", "b"}) m.scores.push_back(ScoreRecord::new_(id, "/p.pdf", ""));
  SetlistRecord s1, s2;
  for (const char* id : {"a", "b", "a"}) s1.items.push_back(SetlistItem{id, {}, {}, {}, 9});
  // The two adjacent entries for "a" show that removal does not skip the item right after one it
  // took out.
  for (const char* id : {"b", "a", "a"}) s2.items.push_back(SetlistItem{id, {}, {}, {}, 9});
  m.setlists = {s1, s2};
  EXPECT_FALSE(m.remove_score("zzz"));
  EXPECT_EQ(order(m.setlists[0]), "a0b1a2");  // renumbered even though nothing went
  EXPECT_TRUE(m.remove_score("a"));
  EXPECT_EQ(order(m.setlists[0]), "b0");
  EXPECT_EQ(order(m.setlists[1]), "b0");
  EXPECT_EQ(m.scores.size(), 1u);

  // Missing parents are created first, each before its child. The result tells whether anything
  // was added, so a repeat gives false.
  EXPECT_TRUE(m.add_virtual_folder("a/b/c"));
  EXPECT_EQ(m.virtual_folders, (std::vector<std::string>{"a", "a/b", "a/b/c"}));
  EXPECT_FALSE(m.add_virtual_folder("a/b/c"));
  // Folder names are case-sensitive: "a/B" is new although "a/b" exists.
  EXPECT_TRUE(m.add_virtual_folder("a/B"));
  EXPECT_EQ(m.virtual_folders.back(), "a/B");
  EXPECT_FALSE(m.add_virtual_folder(""));
  // Empty and blank parts are dropped. Here nothing is left, so nothing is added, while "//x//"
  // below comes down to "x".
  EXPECT_FALSE(m.add_virtual_folder(" / // "));
  EXPECT_TRUE(m.add_virtual_folder("//x//"));
  EXPECT_EQ(m.virtual_folders.back(), "x");
}

TEST(LibrarySetlists, MovesRemovalsAndDurations) {
  auto s = four_items();
  // The target is the position after the item has been taken out: A leaves B C D and goes in at
  // index 2, behind C.
  s.move_item(0, 2);
  EXPECT_EQ(order(s), "B0C1A2D3");
  s = four_items();
  s.move_item(3, 0);
  EXPECT_EQ(order(s), "D0A1B2C3");
  s = four_items();
  for (auto& it : s.items) it.sequence = 7;
  s.move_item(1, 4);  // target equal to the count: nothing at all
  EXPECT_EQ(order(s), "A7B7C7D7");
  // Moving an item onto itself changes no order but still renumbers, which turns the sevens into 0
  // to 3.
  s.move_item(1, 1);
  EXPECT_EQ(order(s), "A0B1C2D3");
  s.remove_item(9);
  EXPECT_EQ(order(s), "A0B1C2D3");
  SetlistRecord gaps;
  for (uint64_t seq : {4, 9, 12}) gaps.items.push_back(SetlistItem{"x", {}, {}, {}, seq});
  // Removal also closes gaps that were there before: 4, 9 and 12 lose the middle one and become 0
  // and 1.
  gaps.remove_item(1);
  EXPECT_EQ(order(gaps), "x0x1");

  std::vector<ScoreRecord> scores = {ScoreRecord::new_("A", "/a.pdf", ""), ScoreRecord::new_("B", "/b.pdf", "")};
  scores[0].duration_seconds = 180;
  SetlistRecord three;
  for (const char* id : {"A", "B", "gone"}) three.items.push_back(SetlistItem{id, {}, {}, {}, 0});
  // The pair is the known seconds and the number of items without a duration. A gives 180; B has
  // none set and "gone" is not in the list, so two are unknown.
  EXPECT_EQ(three.cumulative_duration(scores), (std::pair<uint32_t, size_t>{180, 2}));
  EXPECT_EQ(three.cumulative_duration({}), (std::pair<uint32_t, size_t>{0, 3}));
  // Together with the 180 from A this is 170 over the 32-bit limit. The sum must stop at the
  // maximum; wrapping round would give 169 seconds.
  scores[1].duration_seconds = UINT32_MAX - 10;
  EXPECT_EQ(three.cumulative_duration(scores).first, UINT32_MAX);
  EXPECT_EQ(SetlistRecord{}.cumulative_duration(scores), (std::pair<uint32_t, size_t>{0, 0}));

  // The setlist has no library_id, and its item has only the two fields an item needs. Writing it
  // back spells out the others as null.
  auto m = read_manifest_text(R"({"version":1,"user_key":"k","libraries":[],"watched_roots":[],"scores":[],)"
                              R"("setlists":[{"id":"s","name":"n","items":[{"score_id":"A","sequence":0}],)"
                              R"("created_at":0,"updated_at":0}]})");
  ASSERT_TRUE(m) << m.error();
  auto w = write_manifest(*m, false);
  ASSERT_TRUE(w);
  EXPECT_NE(w->find(R"({"id":"s","name":"n","library_id":null,"items":[{"score_id":"A","bookmark_id":null,)"
                    R"("custom_title":null,"notes":null,"sequence":0}])"),
            std::string::npos)
      << *w;
}
