// The bridge between the sidecar state and the collaborative document: round trips, the items it
// leaves out (silently, kept in the document), the crop and score-map entries, and what writing never removes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/sidecar_test_support.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace sc = client::sidecar;
namespace crdt = platform::crdt;
using sc::Bytes;
using sc::SidecarState;

void put(crdt::Doc& doc, std::string_view map, std::string_view key, crdt::Value v) {
  auto m = doc.get_or_insert_map(map);
  auto txn = doc.transact_mut();
  ASSERT_TRUE(txn.has_value());
  m.insert(*txn, key, std::move(v));
  txn->commit();
}

SidecarState without_file(SidecarState s) {
  s.pdf_path.reset();
  s.embedded_pdf.reset();
  return s;
}

TEST(SidecarBridge, AnEmptyDocumentGivesTheEmptyState) {
  crdt::Doc doc;
  const SidecarState s = sc::from_doc(doc);
  EXPECT_TRUE(s == SidecarState{});
  EXPECT_EQ(sc::sidecar_size(s), sc::kEmptySidecarSize);
}

TEST(SidecarBridge, AStateComesBackFromAFreshDocumentEqual) {
  crdt::Doc doc;
  sc::sync_to_doc(sidecar_test::full_state(), doc);
  const SidecarState back = sc::from_doc(doc);
  EXPECT_TRUE(back == without_file(sidecar_test::full_state()));
  // The items hold exactly each record's encoding.
  auto txn = doc.transact();
  ASSERT_TRUE(txn.has_value());
  const crdt::Value* v = doc.get_map("strokes_map")->get(*txn, "zorv-s1");
  ASSERT_TRUE(v && v->is_bytes());
  const auto bytes = v->as_bytes();
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), base::encode_record(sidecar_test::full_state().strokes.at("zorv-s1")));
  EXPECT_TRUE(doc.get_map("private_comments_map")->get(*txn, "c2")->as_bool());
  EXPECT_EQ(doc.get_map("score_map_map")->get(*txn, "map")->as_string(), sidecar_test::full_state().score_map);
}

TEST(SidecarBridge, ItemsThatDoNotReadAreLeftOutAndStayInTheDocument) {
  crdt::Doc doc;
  client::model::TextData t{"own-id", "me", 1, {0.5f, 0.5f}, "x", {1, 2, 3, 4}, 10.0f};
  Bytes good = base::encode_record(t);
  Bytes longer = good;
  longer.push_back(0x77);
  Bytes cut(good.begin(), good.end() - 1);
  put(doc, "texts_map", "key", crdt::Value::bytes(good));
  put(doc, "texts_map", "longer", crdt::Value::bytes(longer));
  put(doc, "texts_map", "cut", crdt::Value::bytes(cut));
  put(doc, "texts_map", "word", crdt::Value("hello"));
  put(doc, "texts_map", "number", crdt::Value(int64_t{5}));
  put(doc, "private_comments_map", "secret", crdt::Value(false));
  put(doc, "score_map_map", "map", crdt::Value::bytes(Bytes{'{', '}'}));
  put(doc, "document_crop_map", "crop", crdt::Value::bytes(client::geometry::DocumentCrop{}.encode()));
  put(doc, "mask_states_map", "m", crdt::Value::bytes(Bytes(12, 0)));
  const SidecarState s = sc::from_doc(doc);
  ASSERT_EQ(s.texts.size(), 2u);
  EXPECT_EQ(s.texts.at("key").id, "own-id");  // stored under the item's key
  EXPECT_TRUE(s.texts.at("longer") == t);
  {
    // What was left out is still in the document as it was.
    auto txn = doc.transact();
    ASSERT_TRUE(txn.has_value());
    EXPECT_EQ(doc.get_map("texts_map")->len(*txn), 5u);
    EXPECT_EQ(doc.get_map("texts_map")->get(*txn, "word")->as_string(), "hello");
  }
  EXPECT_EQ(s.private_comments, (std::set<std::string>{"secret"}));
  EXPECT_TRUE(s.score_map.empty());
  EXPECT_FALSE(s.document_crop.has_value());  // the full, unturned page is no crop
}

TEST(SidecarBridge, ItemsWrittenBeforeTheirLastFieldStillRead) {
  crdt::Doc doc;
  std::map<std::string, Bytes> g;
  {
    std::ifstream in(sidecar_test::golden_dir() / "records.txt");
    std::string name, hex;
    while (in >> name >> hex) {
      Bytes b;
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      g[name] = b;
    }
  }
  put(doc, "violin_fingerboards_map", "fb", crdt::Value::bytes(g.at("fingerboard_v1_item")));
  put(doc, "staff_bars_map", "bar", crdt::Value::bytes(g.at("staff_bar_no_stems")));
  Bytes viola = g.at("fingerboard_v1_item");
  for (uint8_t b : {1, 0, 0, 0}) viola.push_back(b);
  put(doc, "violin_fingerboards_map", "viola", crdt::Value::bytes(viola));
  Bytes seven = g.at("fingerboard_v1_item");
  for (uint8_t b : {7, 0, 0, 0}) seven.push_back(b);
  put(doc, "violin_fingerboards_map", "seven", crdt::Value::bytes(seven));
  const SidecarState s = sc::from_doc(doc);
  using shared::violin_fingerboard::BowedInstrument;
  EXPECT_EQ(s.violin_fingerboards.at("fb").instrument, BowedInstrument::Violin);
  EXPECT_EQ(s.violin_fingerboards.at("viola").instrument, BowedInstrument::Viola);
  // An instrument this program does not know (a later version's) keeps the diagram, as a violin.
  EXPECT_EQ(s.violin_fingerboards.at("seven").instrument, BowedInstrument::Violin);
  EXPECT_EQ(s.violin_fingerboards.size(), 3u);
  ASSERT_TRUE(s.staff_bars.contains("bar"));
  EXPECT_TRUE(s.staff_bars.at("bar").stems.empty());
  EXPECT_EQ(s.staff_bars.at("bar").events.size(), 2u);
}

// A bar from a peer past an edit's bounds (500 events, 12 heads each, steps far off the staff) is
// read as written, so that the file written from the document loses none of it; the layout holds
// what it draws to the bounds on its own.
TEST(SidecarBridge, AHugeBarFromAPeerIsReadAsWrittenAndLaidOutWithinTheLimits) {
  shared::staff_bar::StaffBarData bar;
  bar.events.resize(500);
  for (auto& e : bar.events)
    for (int8_t k = 0; k < 12; ++k) e.heads.push_back({static_cast<int8_t>(100 - 10 * k)});
  bar.stems.assign(600, shared::staff_bar::Stem::Up);
  crdt::Doc doc;
  put(doc, "staff_bars_map", "big", crdt::Value::bytes(base::encode_record(bar)));
  const SidecarState s = sc::from_doc(doc);
  const auto& b = s.staff_bars.at("big");
  EXPECT_TRUE(b == bar);
  const auto laid = shared::staff_bar::layout::layout(b);
  EXPECT_EQ(laid.columns.size(), shared::staff_bar::kMaxEvents);
}

TEST(SidecarBridge, SyncingCreatesTheMapsAndRemovesNothing) {
  crdt::Doc doc;
  put(doc, "strokes_map", "other", crdt::Value::bytes(base::encode_record(client::model::StrokeData{})));
  sc::sync_to_doc(SidecarState{}, doc);
  const auto names = doc.root_names();
  EXPECT_EQ(names.size(), 33u);
  EXPECT_FALSE(doc.get_map("document_crop_map").has_value());
  EXPECT_FALSE(doc.get_map("score_map_map").has_value());
  EXPECT_EQ(sc::from_doc(doc).strokes.size(), 1u);
  // A state holding the full page as its crop writes it, and reading gives no crop.
  SidecarState full_page;
  full_page.document_crop = client::geometry::DocumentCrop{};
  sc::sync_to_doc(full_page, doc);
  {
    auto txn = doc.transact();
    ASSERT_TRUE(txn.has_value());
    EXPECT_TRUE(sc::stored_document_crop(doc, *txn).has_value());
  }
  EXPECT_FALSE(sc::from_doc(doc).document_crop.has_value());
}

TEST(SidecarBridge, OneSyncIsOneUpdateForTheRecordsAndOneEachForCropAndScoreMap) {
  crdt::Doc doc;
  int updates = 0;
  doc.observe_after_transaction([&](const crdt::ChangeSummary& c, const std::optional<std::string>&) {
    if (!c.empty()) ++updates;
  });
  sc::sync_to_doc(sidecar_test::full_state(), doc);
  EXPECT_EQ(updates, 3);
}

// The maps of marks that sit on a page, in the order a page shift rewrites them.
const std::vector<std::string> kShiftedMaps = {
    "strokes_map", "texts_map", "barres_map", "comments_map", "audios_map", "zorv_stamps_map", "lh_stamps_map",
    "string_stamps_map", "ligados_map", "accidental_stamps_map", "voice_highlights_map", "fretboard_diagrams_map",
    "notation_stamps_map", "metric_rulers_map", "violin_stamps_map", "violin_guides_map", "violin_fingerboards_map",
    "violin_harmonics_map", "piano_stamps_map", "piano_guides_map", "piano_marks_map", "piano_keyboards_map",
    "masks_map", "hairpin_guides_map", "chord_stamps_map", "staff_bars_map", "score_patches_map"};

// Pages put before the first move every mark of the 27 page maps down, in one transaction that
// writes nothing else: not the takes, signs, rhythms, beams, private comments, crop or score map.
TEST(SidecarBridge, APageShiftMovesTheMarksAndWritesNoOtherMap) {
  SidecarState state = sidecar_test::full_state();
  ASSERT_FALSE(state.texts.empty());
  ASSERT_FALSE(state.audio_takes.empty()) << "the fixture holds a take, which must not travel again";
  state.texts.begin()->second.page_index = 65534;
  crdt::Doc doc;
  sc::sync_to_doc(state, doc);
  put(doc, "strokes_map", "junk", crdt::Value::bytes(std::vector<uint8_t>{1, 2}));
  put(doc, "texts_map", "odd", crdt::Value(true));
  std::vector<crdt::ChangeSummary> seen;
  doc.observe_after_transaction([&](const crdt::ChangeSummary& c, const std::optional<std::string>&) {
    if (!c.empty()) seen.push_back(c);
  });
  sc::shift_page_indices(doc, 2);
  ASSERT_EQ(seen.size(), 1u) << "one transaction";
  const std::set<std::string> pages(kShiftedMaps.begin(), kShiftedMaps.end());
  for (const auto& [map, keys] : seen[0].maps) EXPECT_TRUE(pages.count(map)) << map << " was written";
  EXPECT_FALSE(seen[0].changed("strokes_map") && seen[0].maps.at("strokes_map").count("junk"));
  const SidecarState after = sc::from_doc(doc);
  auto moved = [](const auto& before, const auto& now) {
    for (const auto& [id, r] : before) {
      const auto at = now.find(id);
      if (at == now.end()) return ::testing::AssertionFailure() << id << " is gone";
      const unsigned want = std::min(unsigned{r.page_index} + 2, 65535u);
      if (at->second.page_index != want)
        return ::testing::AssertionFailure() << id << " on page " << at->second.page_index << ", not " << want;
    }
    return ::testing::AssertionSuccess();
  };
  EXPECT_TRUE(moved(state.strokes, after.strokes));
  EXPECT_TRUE(moved(state.texts, after.texts));
  EXPECT_EQ(after.texts.begin()->second.page_index, 65535) << "the index stops at 65535";
  EXPECT_TRUE(moved(state.masks, after.masks));
  EXPECT_TRUE(moved(state.staff_bars, after.staff_bars));
  EXPECT_TRUE(moved(state.score_patches, after.score_patches));
  EXPECT_TRUE(moved(state.piano_keyboards, after.piano_keyboards));
  EXPECT_EQ(after.audio_takes, state.audio_takes);
  {
    auto txn = doc.transact();
    ASSERT_TRUE(txn.has_value());
    const crdt::Value* junk = doc.get_map("strokes_map")->get(*txn, "junk");
    ASSERT_TRUE(junk && junk->is_bytes());
    EXPECT_EQ(junk->as_bytes().size(), 2u) << "an item that does not decode stays as it is";
    EXPECT_TRUE(doc.get_map("texts_map")->get(*txn, "odd")->as_bool());
  }
  seen.clear();
  sc::shift_page_indices(doc, 0);
  EXPECT_TRUE(seen.empty());
}

// The shift looks up and rewrites its maps in one fixed order, so that a yjs peer receives the
// moved marks in that order: the order of their clocks in the update.
TEST(SidecarBridge, APageShiftRewritesTheMapsInItsOrder) {
  const SidecarState state = sidecar_test::full_state();
  ASSERT_FALSE(state.score_patches.empty() || state.chord_stamps.empty() || state.staff_bars.empty() ||
               state.hairpin_guides.empty() || state.masks.empty());
  crdt::Doc doc;
  sc::sync_to_doc(state, doc);
  const crdt::StateVector before = doc.state_vector();
  sc::shift_page_indices(doc, 1);
  const std::vector<std::string>& order = kShiftedMaps;
  std::string hex;
  for (const auto b : doc.encode_state_as_update_v1()) hex += fmt::format("{:02x}", b);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    fmt::format("tessaline-shift-order-{}", ::getpid());
  std::filesystem::create_directories(dir);
  const std::filesystem::path update = dir / "update.hex";
  std::ofstream(update) << hex;
  const std::filesystem::path yjs = std::filesystem::path(TESSALINE_NODE_MODULES) / "yjs";
  ASSERT_TRUE(std::filesystem::exists(yjs)) << "npm yjs is not installed at " << yjs;
  ASSERT_TRUE(test_support::require_tool("node"));
  // Each map's moved entries carry clocks past the state before the shift; the maps, sorted by
  // the first such clock, come out in the order the shift wrote them.
  std::string names;
  for (const auto& m : order) names += (names.empty() ? "" : ",") + m;
  const std::string script =
      "const Y = require(process.argv[1]); const fs = require('fs'); const d = new Y.Doc();"
      "Y.applyUpdate(d, Uint8Array.from(Buffer.from(fs.readFileSync(process.argv[2], 'utf8').trim(), 'hex')));"
      "const from = Number(process.argv[3]); const seen = [];"
      "for (const name of process.argv[4].split(',')) { let first = Infinity;"
      "  for (const item of d.getMap(name)._map.values())"
      "    if (!item.deleted && item.id.clock >= from) first = Math.min(first, item.id.clock);"
      "  if (first !== Infinity) seen.push([first, name]); }"
      "seen.sort((a, b) => a[0] - b[0]); console.log(seen.map(s => s[1]).join(','));";
  const auto node = test_support::run_tool({"node", "-e", script, yjs.string(), update.string(),
                                            std::to_string(before.get(doc.client_id())), names});
  std::filesystem::remove_all(dir);
  ASSERT_EQ(node.status, 0) << node.err;
  std::string want;
  {
    auto txn = doc.transact();
    ASSERT_TRUE(txn.has_value());
    for (const auto& m : order)
      if (auto map = doc.get_map(m); map && !map->keys(*txn).empty()) want += (want.empty() ? "" : ",") + m;
  }
  EXPECT_EQ(node.out, want + "\n");
  EXPECT_NE(want.find("chord_stamps_map,staff_bars_map,score_patches_map"), std::string::npos) << want;
}

}  // namespace
