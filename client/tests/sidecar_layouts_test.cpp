// Sidecar files of every layout: fixtures written by an independent Python writer
// (client/tests/golden/make_sidecar_vectors.py) with one record of every kind, read back field by
// field; the trial order and its passes; the authorship-log block; and the archive conversions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include <fmt/format.h>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sidecar/state_tables.hpp"
#include "client/tests/sidecar_test_support.hpp"

// The records' binary writers are the module's (encode_record of one stroke below).
CLIENT_SIDECAR_BINARY_CODECS_ELSEWHERE()

namespace {

namespace fs = std::filesystem;
using client::sidecar::Bytes;
using client::sidecar::SidecarState;
using sidecar_test::full_state;
using sidecar_test::golden_dir;
using sidecar_test::read_file;
using sidecar_test::with_block;
namespace sc = client::sidecar;

Bytes zeros(std::size_t n) { return Bytes(n, 0); }

// The fixture of past layout Vn.
Bytes layout_fixture(unsigned n) { return read_file(golden_dir() / fmt::format("v{}.zorv", n)); }

TEST(SidecarLayouts, EveryPastLayoutFixtureOpensWithEachOfItsFields) {
  const auto layouts = sc::sidecar_layouts();
  ASSERT_EQ(layouts.size(), 29u);
  for (unsigned n = 0; n <= 27; ++n) {
    SCOPED_TRACE(fmt::format("layout V{}", n));
    const sc::SidecarLayout& layout = layouts[28 - n];
    ASSERT_EQ(layout.name, fmt::format("SidecarStateV{}", n));
    const Bytes bytes = layout_fixture(n);
    ASSERT_FALSE(bytes.empty());
    // Taken as its own layout by the strict pass, and by no newer one.
    auto own = sc::zorv_layout::read(layout, bytes, true);
    ASSERT_TRUE(own.has_value()) << own.error();
    for (unsigned newer = n + 1; newer <= 28; ++newer)
      EXPECT_FALSE(sc::zorv_layout::read(layouts[28 - newer], bytes, true).has_value()) << newer;
    auto decoded = sc::decode_sidecar(bytes);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    const SidecarState want = sidecar_test::expected_for_layout(n, layout);
    EXPECT_TRUE(*decoded == want);
    // Upgraded and written again, it reads as the current layout with the same content.
    const Bytes again = sc::encode_sidecar(*decoded);
    auto reread = base::decode_strict<SidecarState>(again);
    ASSERT_TRUE(reread.has_value());
    EXPECT_TRUE(*reread == want);
  }
}

TEST(SidecarLayouts, FingerboardsKeepTheirInstrumentFromV26OnAndBecomeViolinsBefore) {
  using shared::violin_fingerboard::BowedInstrument;
  for (auto [n, instrument] : {std::pair{25u, BowedInstrument::Violin},
                               {26u, BowedInstrument::Viola},
                               {27u, BowedInstrument::Viola},
                               {12u, BowedInstrument::Violin}}) {
    auto s = sc::decode_sidecar(layout_fixture(n));
    ASSERT_TRUE(s.has_value());
    ASSERT_EQ(s->violin_fingerboards.size(), 1u);
    const auto& fb = s->violin_fingerboards.at("fingerboard-key");
    EXPECT_EQ(fb.id, "fingerboard-18");  // the key and the record's own id stay as stored
    EXPECT_EQ(fb.instrument, instrument) << n;
    EXPECT_EQ(fb.position_window, 3);
  }
}

TEST(SidecarLayouts, TheCurrentLayoutSavesAndReopensByteForByte) {
  const Bytes bytes = read_file(golden_dir() / "current.zorv");
  auto s = sc::decode_sidecar(bytes);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_TRUE(*s == full_state());
  EXPECT_EQ(sc::encode_sidecar(*s), bytes);
  EXPECT_EQ(sc::sidecar_size(*s), bytes.size());
  // Every kind is there, so the fixture covers every record.
  const int filled = sidecar_test::filled_fields(*s);
  EXPECT_EQ(filled, 37);
}

TEST(SidecarLayouts, EmptyAndZeroFilledInputsFollowTheTrialOrder) {
  // The empty state: 275 zero bytes.
  EXPECT_EQ(sc::encode_sidecar(SidecarState{}), zeros(275));
  EXPECT_TRUE(sc::decode_shapes(zeros(275), true).has_value());
  // With an empty block after the prefix (or 8 zeros more): only the second strict pass takes it.
  EXPECT_FALSE(sc::decode_shapes(zeros(283), true).has_value());
  EXPECT_EQ(sc::prefix_len(zeros(275)), 74u);
  auto s283 = sc::decode_sidecar(zeros(283));
  ASSERT_TRUE(s283.has_value());
  EXPECT_TRUE(*s283 == SidecarState{});
  // One stray byte: both strict passes fail, the lenient pass drops it.
  Bytes b276 = zeros(275);
  b276.push_back(1);
  EXPECT_FALSE(sc::decode_shapes(b276, true).has_value());
  auto s276 = sc::decode_sidecar(b276);
  ASSERT_TRUE(s276.has_value());
  EXPECT_TRUE(*s276 == SidecarState{});
  // 41 zeros are a V0 sidecar, 42 a V1 one.
  EXPECT_TRUE(sc::decode_sidecar(zeros(41)).has_value());
  EXPECT_TRUE(sc::zorv_layout::read(sc::sidecar_layouts()[28], zeros(41), true).has_value());
  EXPECT_FALSE(sc::zorv_layout::read(sc::sidecar_layouts()[28], zeros(42), true).has_value());
  EXPECT_TRUE(sc::zorv_layout::read(sc::sidecar_layouts()[27], zeros(42), true).has_value());
  // Nothing, or too little, is the current layout's error.
  auto empty = sc::decode_sidecar(Bytes{});
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), "The data ended before the value was complete.");
  EXPECT_FALSE(sc::decode_sidecar(zeros(40)).has_value());
  // A tag of 2 in the path fails every layout.
  Bytes bad = zeros(275);
  bad[0] = 2;
  EXPECT_FALSE(sc::decode_sidecar(bad).has_value());
}

TEST(SidecarLayouts, ACutFileOpensAsTheNewestLayoutBeforeTheDamage) {
  Bytes bytes = read_file(golden_dir() / "current.zorv");
  bytes.resize(bytes.size() - 3);  // inside staff_bars
  auto s = sc::decode_sidecar(bytes);
  ASSERT_TRUE(s.has_value());
  EXPECT_TRUE(s->staff_bars.empty());
  EXPECT_EQ(s->chord_stamps.size(), 1u);
  EXPECT_TRUE(s->embedded_pdf.has_value());
}

TEST(SidecarLayouts, AnAuthorshipLogBlockAfterTheLigadosIsRemoved) {
  const Bytes file = read_file(golden_dir() / "current.zorv");
  auto p = sc::prefix_len(file);
  ASSERT_TRUE(p.has_value());
  const Bytes logged = with_block(file, *p, {Bytes{1, 2, 3}, Bytes{}, Bytes(20, 0xEE)});
  EXPECT_EQ(sc::prefix_len(logged), p);
  EXPECT_EQ(sc::without_authorship_log(logged, *p), file);
  auto s = sc::decode_sidecar(logged);
  ASSERT_TRUE(s.has_value());
  EXPECT_TRUE(*s == full_state());
  // The same in a past layout.
  const Bytes v10 = layout_fixture(10);
  auto s10 = sc::decode_sidecar(with_block(v10, *sc::prefix_len(v10), {Bytes{7}}));
  ASSERT_TRUE(s10.has_value());
  EXPECT_EQ(s10->violin_stamps.size(), 1u);
  EXPECT_TRUE(s10->violin_guides.empty());
}

TEST(SidecarLayouts, ABlockThatRunsPastTheEndRemovesNothing) {
  const Bytes file = zeros(275);
  Bytes tail_short = zeros(74);
  for (uint8_t b : {1, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0}) tail_short.push_back(b);
  EXPECT_FALSE(sc::without_authorship_log(tail_short, 74).has_value());
  EXPECT_FALSE(sc::without_authorship_log(zeros(80), 74).has_value());  // fewer than 8 count bytes
  EXPECT_FALSE(sc::without_authorship_log(file, 300).has_value());
  EXPECT_EQ(sc::without_authorship_log(zeros(74), 74), zeros(74));  // the prefix is the whole input
  // A lying prefix measure counts consumed bytes: a repeated id in the prefix still finds the block.
  Bytes entry = base::encode_record(std::string("s"));
  const Bytes record = base::encode_record(client::model::StrokeData{});
  entry.insert(entry.end(), record.begin(), record.end());
  Bytes dup = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0};  // no path, no PDF, two strokes under one id
  dup.insert(dup.end(), entry.begin(), entry.end());
  dup.insert(dup.end(), entry.begin(), entry.end());
  dup.resize(dup.size() + 275 - 10, 0);
  auto p = sc::prefix_len(dup);
  ASSERT_TRUE(p.has_value());
  auto logged = with_block(dup, *p, {Bytes{9, 9}});
  auto s = sc::decode_sidecar(logged);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->strokes.size(), 1u);
  EXPECT_EQ(sc::without_authorship_log(logged, *p), dup);
}

TEST(SidecarLayouts, ArchiveImportGivesPortableBytesThatNameNoLocalFile) {
  const Bytes file = read_file(golden_dir() / "current.zorv");
  const auto p = *sc::prefix_len(file);
  // A desktop archive's file as it is, an android one's with its block: the same state, without
  // the path of the machine the archive came from.
  const std::pair<sc::ZorvLayout, Bytes> given[] = {{sc::ZorvLayout::DesktopIos, file},
                                                    {sc::ZorvLayout::Android, with_block(file, p, {Bytes{4, 5}})}};
  for (const auto& [layout, in] : given) {
    auto out = sc::transcode(in, layout);
    ASSERT_TRUE(out.has_value());
    auto s = base::decode_strict<SidecarState>(*out);
    ASSERT_TRUE(s.has_value());
    EXPECT_FALSE(s->pdf_path.has_value());
    SidecarState want = full_state();
    want.pdf_path.reset();
    EXPECT_TRUE(*s == want);
    EXPECT_EQ(out->size(), file.size() - 8 - full_state().pdf_path->size());  // no block, no path
  }
  EXPECT_FALSE(sc::transcode(Bytes{0x7b}, sc::ZorvLayout::DesktopIos).has_value());
  EXPECT_EQ(sc::parse_zorv_layout("android"), sc::ZorvLayout::Android);
  EXPECT_EQ(sc::parse_zorv_layout("desktop-ios"), sc::ZorvLayout::DesktopIos);
  EXPECT_FALSE(sc::parse_zorv_layout("ios").has_value());
}

// An archive's file that names no PDF is stored in its own layout (here a past one), not encoded
// again. An "android" archive's file always loses the 8-byte count and the entries after its
// prefix, taken as its authorship-log block; where they do not walk within the file it is refused.
TEST(SidecarLayouts, AnAndroidArchivesFileLosesWhatFollowsItsPrefixAsItsBlock) {
  const Bytes v20 = layout_fixture(20);
  ASSERT_EQ(v20[0], 1);  // the fixture names its PDF: a 1, an 8-byte length, the path
  std::uint64_t named = 0;
  for (int i = 8; i >= 1; --i) named = (named << 8) | v20[static_cast<std::size_t>(i)];
  Bytes pathless{0};
  pathless.insert(pathless.end(), v20.begin() + static_cast<std::ptrdiff_t>(9 + named), v20.end());
  ASSERT_TRUE(sc::zorv_layout::read(sc::sidecar_layouts()[28 - 20], pathless, true).has_value());
  const auto p = *sc::prefix_len(pathless);
  // A block whose one entry claims more bytes than the file holds.
  Bytes runs_past(pathless.begin(), pathless.begin() + static_cast<std::ptrdiff_t>(p));
  for (std::uint8_t b : {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) runs_past.push_back(b);
  runs_past.insert(runs_past.end(), pathless.begin() + static_cast<std::ptrdiff_t>(p), pathless.end());
  // A file with no block and four accidental stamps: their count taken for the block's, the walk
  // passes the first stamp's key, id and author and then reads its page and place as a length
  // beyond the file, though the file itself reads as a sidecar.
  SidecarState four;
  for (const char* id : {"s1", "s2", "s3", "s4"}) {
    client::model::AccidentalStampData a;
    a.id = id;
    a.author = "me";
    a.page_index = 3;
    a.pos = {0.5f, 0.25f};
    four.accidental_stamps[id] = a;
  }
  const Bytes no_block = sc::encode_sidecar(four);
  ASSERT_TRUE(sc::decode_sidecar(no_block).has_value());
  ASSERT_FALSE(sc::without_authorship_log(no_block, *sc::prefix_len(no_block)).has_value());
  // The empty state's accidental stamps' count (0) is an empty block: 267 bytes are left, which
  // read as the layout before the current one and not as the current one.
  ASSERT_FALSE(sc::zorv_layout::read(sc::sidecar_layouts()[0], zeros(267), true).has_value());
  ASSERT_TRUE(sc::zorv_layout::read(sc::sidecar_layouts()[1], zeros(267), true).has_value());
  struct Case {
    const char* what;
    Bytes in;
    sc::ZorvLayout layout;
    std::optional<Bytes> want;
  };
  const Case cases[] = {
      {"a block of two entries", with_block(pathless, p, {Bytes{4, 5}, Bytes{6}}), sc::ZorvLayout::Android, pathless},
      {"an empty block", with_block(pathless, p, {}), sc::ZorvLayout::Android, pathless},
      {"the empty state", zeros(275), sc::ZorvLayout::Android, zeros(267)},
      {"a block running past the end", runs_past, sc::ZorvLayout::Android, std::nullopt},
      {"no block, the next fields not walking as one", no_block, sc::ZorvLayout::Android, std::nullopt},
      {"the same from a desktop archive", no_block, sc::ZorvLayout::DesktopIos, no_block},
      {"a desktop archive's file", pathless, sc::ZorvLayout::DesktopIos, pathless},
      {"a desktop archive's file with a block, kept whole", with_block(pathless, p, {Bytes{7}}),
       sc::ZorvLayout::DesktopIos, with_block(pathless, p, {Bytes{7}})},
      {"no sidecar", Bytes{0x7b}, sc::ZorvLayout::Android, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sc::transcode(c.in, c.layout), c.want) << c.what;
}

TEST(SidecarLayouts, ArchiveExportDropsThePathAndThePdf) {
  auto v3 = sc::portable_sidecar_bytes(layout_fixture(3));
  ASSERT_TRUE(v3.has_value());
  auto s = base::decode_strict<SidecarState>(*v3);
  ASSERT_TRUE(s.has_value());
  EXPECT_FALSE(s->pdf_path || s->embedded_pdf);
  EXPECT_EQ(s->string_stamps.size(), 1u);
  SidecarState only_pdf;
  only_pdf.pdf_path = "/a.pdf";
  only_pdf.embedded_pdf = Bytes{'%', 'P', 'D', 'F'};
  EXPECT_EQ(sc::portable_sidecar_bytes(sc::encode_sidecar(only_pdf)), zeros(275));
  EXPECT_FALSE(sc::portable_sidecar_bytes(Bytes{2}).has_value());
}

}  // namespace
