// What the scripted run reads of the other device's marks: a document built by npm yjs (the peer's
// own library) holding records in our encoding, entries that are not records, and the counts,
// missing kinds and presenter requests the driver asks about.
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "client/src/test_driver/snapshots.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "tests/support/hex.hpp"
#include "tests/support/run_tool.hpp"

namespace client::test_driver {
namespace {

namespace fs = std::filesystem;

using test_support::hex;
using test_support::unhex;

// The points are fixed filler; the tests tell strokes apart by id, author and colour alone.
model::StrokeData stroke(std::string id, std::string author, model::Color c) {
  model::StrokeData s;
  s.id = std::move(id);
  s.author = std::move(author);
  s.points = {{0.1f, 0.1f}, {0.2f, 0.2f}};
  s.color = c;
  return s;
}

// Works for any record type with an id and an author, and leaves its other fields at their
// defaults.
template <class R>
R by(std::string id, std::string author) {
  R r;
  r.id = std::move(id);
  r.author = std::move(author);
  return r;
}

TEST(TestDriverSnapshot, TheMarksOfADocumentYjsBuiltAreReadAndCounted) {
  // The full path is handed to node for its require call, so finding the library does not depend
  // on the working folder.
  const fs::path yjs = fs::path(TESSALINE_NODE_MODULES) / "yjs";
  ASSERT_TRUE(fs::exists(yjs / "package.json")) << "npm yjs is not installed (run scripts/install-deps)";
  ASSERT_TRUE(test_support::require_tool("node"));
  namespace vf = canvas::view_frame;
  // Two comments carry the expected text and the third differs only in the case of one letter, so
  // it must not be the one picked.
  model::CommentData c1 = by<model::CommentData>("c1", "iOSClient"), c2 = by<model::CommentData>("c2", "iOSClient"),
                     lower = by<model::CommentData>("c3", "iOSClient");
  c1.text = c2.text = "iOS Comment";
  lower.text = "iOS comment";
  // map name, key, hex value ("s:" for a string entry instead of bytes)
  const std::vector<std::array<std::string, 3>> entries = {
      {"strokes_map", "a", hex(vf::encode(stroke("a", "iOSClient", {0, 122, 255, 128})))},
      {"strokes_map", "b", hex(vf::encode(stroke("b", "iOSClient", {0, 122, 254, 255})))},
      {"strokes_map", "c", hex(vf::encode(stroke("c", "DesktopTestHost", {0, 122, 255, 255})))},
      {"strokes_map", "d", "s:not a record"},
      {"strokes_map", "e", "0102"},
      {"comments_map", "c1", hex(vf::encode(c1))},
      {"comments_map", "c2", hex(vf::encode(c2))},
      {"comments_map", "c3", hex(vf::encode(lower))},
      {"lh_stamps_map", "l", hex(vf::encode(by<model::LhStampData>("l", "iOSClient")))},
      {"fretboard_diagrams_map", "f", hex(vf::encode(by<model::FretboardDiagramData>("f", "iOSClient")))},
      {"fretboard_diagrams_map", "g", hex(vf::encode(by<model::FretboardDiagramData>("g", "iOSClient")))},
  };
  // One entry per line, its three parts split by spaces. The script keeps only the first three
  // pieces, so "s:not a record" arrives as the string "not", which is still a string entry and
  // serves the same purpose.
  std::string input;
  for (const auto& e : entries) input += e[0] + " " + e[1] + " " + e[2] + "\n";
  // Under node -e the first extra argument is process.argv[1], here the library's path, and file 0
  // is standard input. The update comes back as hex so that its raw bytes never pass through the
  // captured text output.
  const std::string script =
      "const Y = require(process.argv[1]); const d = new Y.Doc();\n"
      "const lines = require('fs').readFileSync(0, 'utf8').split('\\n').filter(Boolean);\n"
      "d.transact(() => { for (const l of lines) { const [m, k, v] = l.split(' ');\n"
      "  d.getMap(m).set(k, v.startsWith('s:') ? v.slice(2) : Uint8Array.from(Buffer.from(v, 'hex'))); } });\n"
      "process.stdout.write(Buffer.from(Y.encodeStateAsUpdate(d)).toString('hex'));\n";
  test_support::ToolOptions o;
  o.input = input;
  const auto node = test_support::run_tool({"node", "-e", script, yjs.string()}, o);
  ASSERT_EQ(node.status, 0) << node.err;
  platform::crdt::Doc doc(7);
  {
    // The write must be finished before the snapshot is taken, as a snapshot made while one is
    // open comes back empty; the enclosing block ends it.
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn);
    ASSERT_TRUE(txn->apply_update_v1(unhex(node.out)));
  }
  const DocSnapshot s = DocSnapshot::of(doc);
  // Of the five entries a, b and c decode; d is a string and e is two bytes that form no stroke.
  // Neither one spoils the reading of the rest.
  EXPECT_EQ(s.strokes.size(), 3u) << "the string entry and the bytes that are no stroke are skipped";
  // Stroke a counts although its alpha is 128, b fails by one step of blue (254), and c has the
  // right colour but another author.
  EXPECT_EQ(ios_strokes(s, "iOSClient"), 1u) << "only (0, 122, 255) by the peer, whatever its alpha";
  const auto a = ios_annotations(s, "iOSClient");
  ASSERT_TRUE(a.comment_id);
  // Both comments match and the map promises no order, so either id is a right answer.
  EXPECT_TRUE(*a.comment_id == "c1" || *a.comment_id == "c2");
  EXPECT_EQ(a.lh_stamps, 1u);
  EXPECT_EQ(a.ligados, 0u);
  EXPECT_EQ(a.fretboards, 2u);
  // Only the kind with nothing found is listed; one mark of a kind is enough to leave it out.
  EXPECT_EQ(debug_list(a.missing()), R"(["ligado"])");
  EXPECT_EQ(ios_annotations(s, "someone").debug(),
            "IosAnnotations { comment_id: None, lh_stamps: 0, ligados: 0, fretboards: 0 }");
  // With no marks by this author, all four kinds are named, in this fixed order.
  EXPECT_EQ(debug_list(ios_annotations(s, "someone").missing()),
            R"(["comment", "left-hand stamp", "ligado", "fretboard diagram"])");
}

TEST(TestDriverSnapshot, AnEmptyDocumentAndAnOpenWriteGiveNothing) {
  platform::crdt::Doc doc(3);
  const auto empty = DocSnapshot::of(doc);
  // Maps that were never created read as empty lists.
  EXPECT_TRUE(empty.strokes.empty() && empty.comments.empty() && empty.lh_stamps.empty() && empty.ligados.empty() &&
              empty.fretboards.empty());
  auto map = doc.get_or_insert_map("strokes_map");
  {
    auto txn = doc.transact_mut();
    map.insert(*txn, "a",
               platform::crdt::Value::bytes(canvas::view_frame::encode(stroke("a", "x", {0, 122, 255, 255}))));
  }
  // The document now holds one valid, finished stroke, so the empty result below comes from the
  // open write and not from a lack of data.
  auto open = doc.transact_mut();
  EXPECT_TRUE(DocSnapshot::of(doc).strokes.empty()) << "no read while a write is open";
}

TEST(TestDriverSnapshot, ARequestIsFoundByItsIdOrItsName) {
  // The peer's name appears twice: as an id in the second request and as a display name in the
  // third.
  const std::deque<PresenterRequest> queue = {{"u1", "Ann"}, {"iOSClient", "someone"}, {"u3", "iOSClient"}};
  // The second request is the answer, returned whole with its own name, although the third would
  // match by name.
  EXPECT_EQ(pending_request_from(queue, "iOSClient"), PresenterRequest("iOSClient", "someone"));
  EXPECT_EQ(pending_request_from(queue, "Ann"), PresenterRequest("u1", "Ann"));
  // With no id to match, the name alone is enough.
  EXPECT_EQ(pending_request_from({{"u3", "iOSClient"}}, "iOSClient"), PresenterRequest("u3", "iOSClient"));
  EXPECT_EQ(pending_request_from(queue, "Bob"), std::nullopt);
}

}  // namespace
}  // namespace client::test_driver
