// The mark records: bytes against the independent Python writer
// (client/tests/golden/make_sidecar_vectors.py), the readers' failures, and the chord diagram
// editor's barre rule. Their JSON forms are tested in sidecar_records_json_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sidecar/state_tables.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"

// The records' binary codecs are those the client library makes once.
CLIENT_SIDECAR_BINARY_CODECS_ELSEWHERE()

namespace {

using Bytes = std::vector<uint8_t>;
namespace model = client::model;

// Checks the mark records in their binary form: exact bytes, encoded sizes and the enumeration
// indexes that read, and then the barre drag and the turning of points between page and view.
// golden() loads pairs of a name and hex digits from a file in the source tree, and the byte test
// looks each one up with at(), which throws on an unknown name. A file that does not open gives an
// empty map, not an error, so the caller must check for that. Other tests patch encoded bytes at
// offsets counted by hand, which hold only while the field order and the one-letter id and author
// stay as they are.
std::map<std::string, Bytes> golden() {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) + "/client/tests/golden/sidecar/records.txt");
  std::map<std::string, Bytes> out;
  std::string name, hex;
  // Name and digits are split on whitespace, so neither may hold a space, and a vector with no
  // bytes cannot be written in this format.
  while (in >> name >> hex) {
    Bytes b;
    // Two digits make one byte, "ff" giving 255. The bound i + 1 < size leaves out an unpaired
    // last digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      b.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    out[name] = b;
  }
  return out;
}

TEST(SidecarRecords, BytesMatchTheIndependentWriter) {
  const auto g = golden();
  // Stops here when the file was not found or is empty. Otherwise the first at() below would
  // throw, and the cause would be harder to see.
  ASSERT_FALSE(g.empty());
  // The 47 bytes are 8+2 for the id, 8+1 for the author, 2 for the page, 8 for the position, 8+2
  // for the text, 4 for the colour and 4 for the size. Each string carries an 8-byte length.
  model::TextData text{"ab", "c", 3, {0.5f, 0.25f}, "hi", {255, 0, 0, 255}, 12.0f};
  EXPECT_EQ(base::encode_record(text), g.at("text_47"));
  EXPECT_EQ(base::encode_record(text).size(), 47u);
  model::ZorvStampData zorv{"a", "b", 3, {0.5f, 0.25f}, model::ZorvFinger::M, {0, 0, 0, 255}, 20.0f};
  EXPECT_EQ(base::encode_record(zorv), g.at("zorv_40"));
  shared::notation_stamp::NotationStampData notation{
      "a", "b", 3, {0.5f, 0.25f}, shared::notation_stamp::NotationSymbol::Loco};
  EXPECT_EQ(base::encode_record(notation), g.at("notation_40"));
  // The fields not set here are encoded with the defaults of their type, so a changed default
  // breaks the match with the stored bytes just as a changed layout does.
  shared::chord_symbol::ChordStampData chord;
  chord.id = "a";
  chord.author = "b";
  chord.page_index = 3;
  chord.pos = {0.5f, 0.25f};
  EXPECT_EQ(base::encode_record(chord), g.at("chord_62"));
  shared::score_patch::ScorePatch patch;
  patch.operation = shared::score_patch::WhiteoutErase{};
  patch.glyph_type = shared::score_patch::Slur{};
  EXPECT_EQ(base::encode_record(patch), g.at("patch_70"));
  EXPECT_EQ(client::sidecar::encode_sidecar({}), g.at("empty_state_275"));
  client::sidecar::SidecarState with_path;
  with_path.pdf_path = "a.pdf";
  // By the vectors' names this is 13 bytes more than the empty state: an 8-byte length and the 5
  // characters of "a.pdf".
  EXPECT_EQ(client::sidecar::encode_sidecar(with_path), g.at("a_pdf_state_288"));
  shared::piano_keyboard::PianoKeyboardData keyboard;
  keyboard.id = "a";
  keyboard.author = "b";
  // Each dot takes 2 bytes, its key and its finger. The same record with no dots is 53 bytes, as
  // the index test below asserts, and three dots make it 59.
  keyboard.keys = {{0, 1}, {4, 3}, {7, 5}};
  EXPECT_EQ(base::encode_record(keyboard), g.at("keyboard_59"));
}

TEST(SidecarRecords, EncodedSizesFollowTheirFormulas) {
  model::StrokeData s;
  // In order: two empty strings' lengths, the page, the length of an empty point list, the colour
  // and the thickness.
  EXPECT_EQ(base::encoded_size(s), 8 + 8 + 2 + 8 + 4 + 4u);
  model::FretboardDiagramData fb;
  const auto plain = base::encoded_size(fb);
  fb.barre = model::Triple{2, 1, 6};
  const Bytes with = base::encode_record(fb);
  // An absent barre already costs its tag byte, so a present one adds only its three one-byte
  // numbers.
  EXPECT_EQ(with.size(), plain + 3);
  model::CommentData c;
  // Three empty strings at 8 bytes each, the page 2, the position 8, the colour 4 and one tag byte
  // for the absent time make 39. Setting the time adds its 8 bytes.
  EXPECT_EQ(base::encoded_size(c), 39u);
  c.timestamp = 5;
  EXPECT_EQ(base::encoded_size(c), 47u);
  EXPECT_EQ(base::encoded_size(model::AudioData{}), 34u);
  shared::piano_keyboard::PianoMarkData mark;
  EXPECT_EQ(base::encoded_size(mark), 42u);
  mark.mark = shared::piano_keyboard::Harmony{};
  // A harmony is 5 bytes longer than a touch: its numeral and voice take 4 each and the absent
  // figure's tag 1, against the touch's single 4-byte index. A figure adds its own 4-byte index.
  EXPECT_EQ(base::encoded_size(mark), 47u);
  std::get<1>(mark.mark).mark.figure = shared::piano_keyboard::Figure::FourTwo;
  EXPECT_EQ(base::encoded_size(mark), 51u);
  EXPECT_EQ(base::encoded_size(shared::piano_guide::PianoGuideData{}), 64u);
  EXPECT_EQ(base::encoded_size(shared::piano_stamp::PianoStampData{}), 43u);
  shared::violin_guide::ViolinGuideStyle style;
  EXPECT_EQ(base::encoded_size(style), 18u);
  style.start_finger.reset();
  style.end_finger.reset();
  // Both fingers are set by default. Clearing them saves one byte each, while their tags stay.
  EXPECT_EQ(base::encoded_size(style), 16u);
  EXPECT_EQ(base::encoded_size(shared::violin_fingerboard::ViolinFingerboardData{}), 79u);
  EXPECT_EQ(base::encoded_size(shared::violin_fingerboard::ViolinFingerboardDataV1{}), 75u);
  EXPECT_EQ(base::encoded_size(shared::violin_harmonic::ViolinHarmonicData{}), 40u);
  EXPECT_EQ(base::encoded_size(shared::hairpin_guide::HairpinGuideData{}), 51u);
  shared::masking_tape::MaskingTapeData tape;
  EXPECT_EQ(base::encoded_size(tape), 51u);
  tape.flash_ms = 1000;
  // The tag of the absent flash time is already in the 51, so setting it adds only a 4-byte
  // number.
  EXPECT_EQ(base::encoded_size(tape), 55u);
  EXPECT_EQ(base::encoded_size(shared::staff_bar::StaffBarData{}), 8 + 8 + 2 + 8 + 4 + 4 + 4 + 1 + 8 + 4 + 8u);
  EXPECT_EQ(base::encoded_size(std::optional<client::geometry::DocumentCrop>(client::geometry::DocumentCrop{})), 19u);
}

TEST(SidecarRecords, ReadersRefuseOutOfRangeSymbolsAndBytes) {
  model::LhStampData lh{"a", "b", 0, {0, 0}, model::LhFinger::F0};
  Bytes b = base::encode_record(lh);
  auto ok = base::decode_strict<model::LhStampData>(b);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(model::label(ok->finger), "0");
  // The offset skips the id and author with their lengths, the page and the position, and so lands
  // on byte 28, the low byte of the index. The other three are zero, so this one byte sets the
  // whole value. Six symbols have indexes 0 to 5, which makes 6 the first one refused.
  b[8 + 1 + 8 + 1 + 2 + 8] = 6;  // the symbol index
  auto bad = base::decode_strict<model::LhStampData>(b);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "invalid value: integer `6`, expected variant index 0 <= i < 6");
  EXPECT_EQ(model::label(model::ZorvFinger::P), "p");
  EXPECT_EQ(model::label(model::StringNumber::X), "X");
  EXPECT_EQ(model::label(model::Accidental::Flat), "\u266d");
  // A record followed by more bytes: the lenient reader takes it, the strict one does not.
  b[8 + 1 + 8 + 1 + 2 + 8] = 4;
  b.push_back(0);
  EXPECT_TRUE(base::decode_lenient<model::LhStampData>(b).has_value());
  EXPECT_FALSE(base::decode_strict<model::LhStampData>(b).has_value());
  // Takes off the appended zero and also the record's own last byte. A record cut short fails the
  // lenient reader too: it forgives surplus bytes, not absent ones.
  b.resize(b.size() - 2);
  EXPECT_FALSE(base::decode_lenient<model::LhStampData>(b).has_value());
}

TEST(SidecarRecords, PianoRecordsReadEachEnumerationIndexAndNoOther) {
  namespace pk = shared::piano_keyboard;
  // Overwrites four bytes in little-endian order. The buffer is taken by value, so the encoded
  // record stays intact for the next index. The caller must keep at + 3 inside the buffer.
  auto put_u32 = [](Bytes b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  // With a one-byte id and author, the mark's variant index is at byte 28 and its payload at 32;
  // the diagram's octaves at 28, its dot count at 29, labels at 37 and hand at 41.
  pk::PianoMarkData touch{"a", "b", 0, {0, 0}, pk::Touch{pk::TouchMark::ArmDrop}};
  pk::PianoMarkData bare{"a", "b", 0, {0, 0}, pk::Harmony{{pk::Numeral::I, std::nullopt, pk::VoiceBalance::None}}};
  pk::PianoMarkData figured{
      "a", "b", 0, {0, 0}, pk::Harmony{{pk::Numeral::I, pk::Figure::FourTwo, pk::VoiceBalance::None}}};
  pk::PianoKeyboardData board;
  board.id = "a";
  board.author = "b";
  const Bytes t = base::encode_record(touch), h = base::encode_record(bare), f = base::encode_record(figured);
  const Bytes k = base::encode_record(board);
  // The sizes are pinned first, because the offsets below are only right for this layout. A change
  // of layout stops the test here, before it patches unrelated bytes.
  ASSERT_EQ(t.size(), 44u);
  ASSERT_EQ(h.size(), 49u);
  ASSERT_EQ(f.size(), 53u);
  ASSERT_EQ(k.size(), 53u);
  EXPECT_EQ(h[36], 0) << "no figure: the tag byte 0 and no index";
  EXPECT_EQ(Bytes(f.begin() + 36, f.begin() + 41), (Bytes{1, 5, 0, 0, 0})) << "FourTwo: the tag 1, then 5";
  struct Case {
    const char* what;
    // A reference, not a copy: the loop tells the diagram from the marks by comparing addresses
    // with `k`.
    const Bytes& record;
    std::size_t at;
    std::uint32_t last;  // the highest index that reads
  };
  // The voice sits at byte 37 in `h`, where an absent figure leaves only its tag at 36. In `f` the
  // figure's index takes byte 37, so the two rows share an offset but need different records.
  const Case cases[] = {
      {"PianoMark", t, 28, 0},  // index 1 would read the touch payload as a harmony's numeral
      {"TouchMark", t, 32, 3}, {"Numeral", h, 32, 7},   {"VoiceBalance", h, 37, 4},
      {"Figure", f, 37, 6},    {"KeyLabels", k, 37, 1}, {"KeyboardHand", k, 41, 1},
  };
  for (const auto& c : cases) {
    const bool keyboard = &c.record == &k;
    // True only when the strict and the lenient reader both take the patched record.
    auto reads = [&](std::uint32_t v) {
      const Bytes b = put_u32(c.record, c.at, v);
      return keyboard ? base::decode_strict<pk::PianoKeyboardData>(b).has_value() &&
                            base::decode_lenient<pk::PianoKeyboardData>(b).has_value()
                      : base::decode_strict<pk::PianoMarkData>(b).has_value() &&
                            base::decode_lenient<pk::PianoMarkData>(b).has_value();
    };
    EXPECT_TRUE(reads(c.last)) << c.what;
    EXPECT_FALSE(reads(c.last + 1)) << c.what;
    // Index 1 does name a harmony and fails here only because of the touch bytes behind it, so 2
    // is tried as well, to see an index refused for itself.
    if (c.at == 28) {
      EXPECT_FALSE(reads(2)) << c.what;
    }
  }
  // What is stored is read as stored: no clamping of octaves or dots on the way in.
  board.octaves = 7;
  // Finger 9 and two dots on key 3 must come back unchanged. The whole record is compared, so
  // dropping or merging a dot would fail.
  board.keys = {{40, 9}, {3, 1}, {3, 2}};
  auto back = base::decode_strict<pk::PianoKeyboardData>(base::encode_record(board));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, board);
}

TEST(SidecarRecords, TheBarreDragSetsMovesAndRemovesTheBarre) {
  model::FretboardEditor ed;
  ed.diagram.dots = {{3, 0, 1}, {2, 1, 2}, {5, 0, 0}};
  // The columns come in as 4 then 2 and are stored in rising order as row 0, columns 2 to 4. The
  // dot at 3 in row 0 lies under the barre and is removed. The one at 5 in that row is outside it,
  // and the one at 2 is in another row.
  EXPECT_TRUE(ed.drag_barre(0, 4, 2));
  EXPECT_EQ(ed.diagram.barre, (model::Triple{0, 2, 4}));
  EXPECT_EQ(ed.diagram.dots, (std::vector<model::Triple>{{2, 1, 2}, {5, 0, 0}}));
  // Dragging over the same row and span again takes the barre away, whichever end the drag starts
  // from. The dot removed earlier does not come back.
  EXPECT_TRUE(ed.drag_barre(0, 2, 4));
  EXPECT_FALSE(ed.diagram.barre.has_value());
  EXPECT_EQ(ed.diagram.dots.size(), 2u);
  // A drag that stays in one column sets nothing, and neither does one in the open and mute row.
  EXPECT_FALSE(ed.drag_barre(1, 3, 3));
  EXPECT_FALSE(ed.drag_barre(model::kOpenMuteRow, 1, 6));
  // The ends are compared before they are clamped to 1 to 6. Columns 0 and 1 differ, so the drag
  // counts and gives 1 to 1, and in the same way 7 and 9 give 6 to 6.
  EXPECT_TRUE(ed.drag_barre(1, 0, 1));
  EXPECT_EQ(ed.diagram.barre, (model::Triple{1, 1, 1}));
  EXPECT_TRUE(ed.drag_barre(1, 7, 9));
  EXPECT_EQ(ed.diagram.barre, (model::Triple{1, 6, 6}));
}

TEST(SidecarRecords, RecordsMapTheirPointsAndNothingElse) {
  client::geometry::Rotation quarter{1};
  shared::piano_guide::PianoGuideData g;
  g.start = {0.25f, 0.5f};
  g.end = {0.75f, 0.5f};
  g.notches = {0.5f};
  client::geometry::to_view(g, quarter);
  // A quarter turn sends (0.25, 0.5) to (1 - 0.5, 0.25). These values are exact in binary, so
  // plain equality holds in both directions.
  EXPECT_EQ(g.start, (std::array<float, 2>{0.5f, 0.25f}));
  EXPECT_EQ(g.end, (std::array<float, 2>{0.5f, 0.75f}));
  EXPECT_EQ(g.notches, (std::vector<float>{0.5f}));
  client::geometry::to_canonical(g, quarter);
  EXPECT_EQ(g.start, (std::array<float, 2>{0.25f, 0.5f}));
  model::StrokeData s;
  s.points = {{0.1f, 0.2f}, {0.3f, 0.4f}};
  s.thickness = 7;
  // A half turn sends (x, y) to (1 - x, 1 - y), so (0.3, 0.4) becomes (0.7, 0.6). These are not
  // exact in binary, hence the float comparison.
  client::canvas::view_frame::turn_to_view(s, client::geometry::Rotation{2});
  EXPECT_FLOAT_EQ(s.points[1][0], 0.7f);
  EXPECT_FLOAT_EQ(s.points[1][1], 0.6f);
  EXPECT_EQ(s.thickness, 7.0f);
}

// The annotation model's records keep no point interface of their own; their storage turns each
// of their point fields, every one of them, and nothing else. A quarter turn takes (x, y) to
// (1 - y, x) on the way to the view, and back on the way to the page.
static_assert(!client::geometry::MapPoints<model::StrokeData> && !client::geometry::MapPoints<model::TextData> &&
              !client::geometry::MapPoints<model::CommentData> && !client::geometry::MapPoints<model::ZorvStampData>);
// The contrast: a guide line does have the point interface, and to_view and to_canonical take it
// directly.
static_assert(client::geometry::MapPoints<shared::piano_guide::PianoGuideData>);

TEST(SidecarRecords, TheAnnotationModelsRecordsAreTurnedFieldByField) {
  namespace vf = client::canvas::view_frame;
  using P = std::array<float, 2>;
  const client::geometry::Rotation quarter{1};
  const P a{0.1f, 0.2f}, b{0.6f, 0.3f};
  // Worked by hand from the rule: a = (0.1, 0.2) gives (1 - 0.2, 0.1), and b = (0.6, 0.3) gives (1
  // - 0.3, 0.6).
  const P a_view{0.8f, 0.1f}, b_view{0.7f, 0.6f};
  const auto near = [](const P& got, const P& want) {
    return std::abs(got[0] - want[0]) < 1e-6f && std::abs(got[1] - want[1]) < 1e-6f;
  };
  // Each kind with its points before the turn and after it, and what stays.
  const auto both_ways = [&](auto record, auto points, const std::vector<P>& want_view) {
    const auto kept = record;
    vf::turn_to_view(record, quarter);
    const std::vector<P> got = points(record);
    EXPECT_EQ(got.size(), want_view.size());
    // The loop stops at the shorter list, so a wrong number of points is reported by the size
    // check above and does not lead to a read past the end.
    for (std::size_t i = 0; i < got.size() && i < want_view.size(); ++i) EXPECT_TRUE(near(got[i], want_view[i])) << i;
    vf::turn_to_canonical(record, quarter);
    const std::vector<P> back = points(record), before = points(kept);
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_TRUE(near(back[i], before[i])) << i;
  };
  model::StrokeData stroke;
  stroke.points = {a, b};
  stroke.thickness = 4;
  both_ways(stroke, [](const model::StrokeData& r) { return r.points; }, {a_view, b_view});
  model::VoiceHighlightData voice;
  voice.points = {b, a};
  both_ways(voice, [](const model::VoiceHighlightData& r) { return r.points; }, {b_view, a_view});
  model::BarreData barre;
  barre.start = a, barre.end = b;
  both_ways(barre, [](const model::BarreData& r) { return std::vector<P>{r.start, r.end}; }, {a_view, b_view});
  model::LigadoData slur;
  slur.start = b, slur.end = a, slur.bow = 0.25f;
  both_ways(slur, [](const model::LigadoData& r) { return std::vector<P>{r.start, r.end}; }, {b_view, a_view});
  // The kinds with one point, `pos`.
  const auto one_point = [&](auto record, const P& at, const P& want) {
    record.pos = at;
    both_ways(record, [](const auto& r) { return std::vector<P>{r.pos}; }, {want});
  };
  one_point(model::TextData{}, a, a_view);
  one_point(model::FretboardDiagramData{}, b, b_view);
  one_point(model::CommentData{}, a, a_view);
  one_point(model::AudioData{}, b, b_view);
  one_point(model::ZorvStampData{}, a, a_view);
  one_point(model::LhStampData{}, b, b_view);
  one_point(model::StringStampData{}, a, a_view);
  one_point(model::AccidentalStampData{}, b, b_view);

  // What is not a point stays: a slur's bend and a stroke's thickness.
  vf::turn_to_view(slur, quarter);
  EXPECT_EQ(slur.bow, 0.25f);
  vf::turn_to_view(stroke, quarter);
  EXPECT_EQ(stroke.thickness, 4.0f);

  // The storage's own road: a text written under a quarter turn is stored on the page's frame,
  // and read back into the view.
  {
    // Everything in this block runs under the turn. encode takes the view's (0.8, 0.1) to the
    // page's (0.1, 0.2), which decode_canonical returns as stored, while decode turns it back to
    // the view.
    vf::TurnScope turned(quarter);
    model::TextData shown;
    shown.pos = a_view;
    const auto stored = vf::decode_canonical<model::TextData>(vf::encode(shown));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(near(stored->pos, a));
    const auto read = vf::decode<model::TextData>(vf::encode(shown));
    ASSERT_TRUE(read);
    EXPECT_TRUE(near(read->pos, a_view));
  }
}

}  // namespace
