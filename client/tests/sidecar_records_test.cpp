// The mark records: bytes against the independent Python writer
// (client/tests/golden/make_sidecar_vectors.py), the readers' failures, their JSON forms with the
// defaults each record names, and the chord diagram editor's barre rule.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "base/src/json.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sidecar/state_tables.hpp"

// The records' binary codecs and JSON readers are those the client library makes once.
CLIENT_SIDECAR_BINARY_CODECS_ELSEWHERE()
CLIENT_SIDECAR_JSON_READERS_ELSEWHERE()

namespace {

using Bytes = std::vector<uint8_t>;
namespace model = client::model;

std::map<std::string, Bytes> golden() {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) + "/client/tests/golden/sidecar/records.txt");
  std::map<std::string, Bytes> out;
  std::string name, hex;
  while (in >> name >> hex) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      b.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    out[name] = b;
  }
  return out;
}

TEST(SidecarRecords, BytesMatchTheIndependentWriter) {
  const auto g = golden();
  ASSERT_FALSE(g.empty());
  model::TextData text{"ab", "c", 3, {0.5f, 0.25f}, "hi", {255, 0, 0, 255}, 12.0f};
  EXPECT_EQ(base::encode_record(text), g.at("text_47"));
  EXPECT_EQ(base::encode_record(text).size(), 47u);
  model::ZorvStampData zorv{"a", "b", 3, {0.5f, 0.25f}, model::ZorvFinger::M, {0, 0, 0, 255}, 20.0f};
  EXPECT_EQ(base::encode_record(zorv), g.at("zorv_40"));
  shared::notation_stamp::NotationStampData notation{
      "a", "b", 3, {0.5f, 0.25f}, shared::notation_stamp::NotationSymbol::Loco};
  EXPECT_EQ(base::encode_record(notation), g.at("notation_40"));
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
  EXPECT_EQ(client::sidecar::encode_sidecar(with_path), g.at("a_pdf_state_288"));
  shared::piano_keyboard::PianoKeyboardData keyboard;
  keyboard.id = "a";
  keyboard.author = "b";
  keyboard.keys = {{0, 1}, {4, 3}, {7, 5}};
  EXPECT_EQ(base::encode_record(keyboard), g.at("keyboard_59"));
}

TEST(SidecarRecords, EncodedSizesFollowTheirFormulas) {
  model::StrokeData s;
  EXPECT_EQ(base::encoded_size(s), 8 + 8 + 2 + 8 + 4 + 4u);
  model::FretboardDiagramData fb;
  const auto plain = base::encoded_size(fb);
  fb.barre = model::Triple{2, 1, 6};
  const Bytes with = base::encode_record(fb);
  EXPECT_EQ(with.size(), plain + 3);
  model::CommentData c;
  EXPECT_EQ(base::encoded_size(c), 39u);
  c.timestamp = 5;
  EXPECT_EQ(base::encoded_size(c), 47u);
  EXPECT_EQ(base::encoded_size(model::AudioData{}), 34u);
  shared::piano_keyboard::PianoMarkData mark;
  EXPECT_EQ(base::encoded_size(mark), 42u);
  mark.mark = shared::piano_keyboard::Harmony{};
  EXPECT_EQ(base::encoded_size(mark), 47u);
  std::get<1>(mark.mark).mark.figure = shared::piano_keyboard::Figure::FourTwo;
  EXPECT_EQ(base::encoded_size(mark), 51u);
  EXPECT_EQ(base::encoded_size(shared::piano_guide::PianoGuideData{}), 64u);
  EXPECT_EQ(base::encoded_size(shared::piano_stamp::PianoStampData{}), 43u);
  shared::violin_guide::ViolinGuideStyle style;
  EXPECT_EQ(base::encoded_size(style), 18u);
  style.start_finger.reset();
  style.end_finger.reset();
  EXPECT_EQ(base::encoded_size(style), 16u);
  EXPECT_EQ(base::encoded_size(shared::violin_fingerboard::ViolinFingerboardData{}), 79u);
  EXPECT_EQ(base::encoded_size(shared::violin_fingerboard::ViolinFingerboardDataV1{}), 75u);
  EXPECT_EQ(base::encoded_size(shared::violin_harmonic::ViolinHarmonicData{}), 40u);
  EXPECT_EQ(base::encoded_size(shared::hairpin_guide::HairpinGuideData{}), 51u);
  shared::masking_tape::MaskingTapeData tape;
  EXPECT_EQ(base::encoded_size(tape), 51u);
  tape.flash_ms = 1000;
  EXPECT_EQ(base::encoded_size(tape), 55u);
  EXPECT_EQ(base::encoded_size(shared::staff_bar::StaffBarData{}), 8 + 8 + 2 + 8 + 4 + 4 + 4 + 1 + 8 + 4 + 8u);
  EXPECT_EQ(base::encoded_size(std::optional<client::canvas::DocumentCrop>(client::canvas::DocumentCrop{})), 19u);
}

TEST(SidecarRecords, ReadersRefuseOutOfRangeSymbolsAndBytes) {
  model::LhStampData lh{"a", "b", 0, {0, 0}, model::LhFinger::F0};
  Bytes b = base::encode_record(lh);
  auto ok = base::decode_strict<model::LhStampData>(b);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(model::label(ok->finger), "0");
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
  b.resize(b.size() - 2);
  EXPECT_FALSE(base::decode_lenient<model::LhStampData>(b).has_value());
}

template <class T>
base::Result<T> json(std::string_view text) {
  return base::json::read<T>(text);
}

TEST(SidecarRecords, JsonFormsTakeOnlyTheDefaultsTheirRecordsName) {
  auto stamp =
      json<model::ZorvStampData>(R"({"id":"a","author":"b","page_index":1,"pos":[0.5,0.5],"finger":"I","x":{"y":[]}})");
  ASSERT_TRUE(stamp.has_value()) << stamp.error();
  EXPECT_EQ(stamp->color, (model::Color{0, 0, 0, 255}));
  EXPECT_EQ(stamp->size, 20.0f);
  auto arr = json<model::StringStampData>(R"(["a","b",1,[0.5,0.5],"S3"])");
  ASSERT_TRUE(arr.has_value());
  EXPECT_EQ(arr->size, 20.0f);
  auto comment = json<model::CommentData>(
      R"({"id":"a","author":"b","page_index":1,"pos":[0,0],"text":"t","color":[1,2,3,4],"timestamp":null})");
  ASSERT_TRUE(comment.has_value());
  EXPECT_FALSE(comment->timestamp.has_value());
  EXPECT_NE(base::json::write_pretty(*comment).find("\"timestamp\": null"), std::string::npos);
  const std::vector<std::pair<std::string, std::string>> failing = {
      {R"({"id":"a","author":"b","page_index":1,"pos":[0,0],"text":"t","timestamp":1})", "missing field `color`"},
      {R"({"id":"a","author":"b","page_index":1,"pos":[0,0],"pos":[0,0],"text":"t","color":[1,2,3,4]})",
       "duplicate field `pos`"},
  };
  for (const auto& [text, error] : failing) {
    auto r = json<model::CommentData>(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_NE(r.error().find(error), std::string::npos) << r.error();
  }
  auto audio = json<model::AudioData>(R"({"id":"a","author":"b","page_index":1,"pos":[0,0]})");
  ASSERT_FALSE(audio.has_value());
  EXPECT_NE(audio.error().find("missing field `wav_bytes`"), std::string::npos);
  auto number = json<model::ZorvStampData>(R"({"id":"a","author":"b","page_index":1,"pos":[0,0],"finger":2})");
  EXPECT_FALSE(number.has_value());
  auto lower = json<model::ZorvStampData>(R"({"id":"a","author":"b","page_index":1,"pos":[0,0],"finger":"p"})");
  ASSERT_FALSE(lower.has_value());
  EXPECT_NE(lower.error().find("unknown variant `p`"), std::string::npos);
  auto text_no_size =
      json<model::TextData>(R"({"id":"a","author":"b","page_index":1,"pos":[0,0],"text":"t","color":[1,2,3,4]})");
  ASSERT_FALSE(text_no_size.has_value());
  EXPECT_NE(text_no_size.error().find("missing field `size`"), std::string::npos);
  auto short_array = json<model::TextData>(R"(["a","b",1,[0,0],"t",[1,2,3,4]])");
  ASSERT_FALSE(short_array.has_value());
  EXPECT_NE(short_array.error().find("struct TextData with 7 elements"), std::string::npos);
  // A chord diagram's barre may be left out or null; its array form must hold all twelve.
  const std::string fb =
      R"("id":"a","author":"b","page_index":1,"pos":[0,0],"starting_fret":1,"num_frets":9,"dots":[],"open_mute":[0,0,0,0,0,0],"tuning":[],"size":1,"color":[1,2,3,4])";
  auto no_barre = json<model::FretboardDiagramData>("{" + fb + "}");
  ASSERT_TRUE(no_barre.has_value());
  EXPECT_FALSE(no_barre->barre.has_value());
  EXPECT_EQ(no_barre->num_frets, 9);
  auto barre = json<model::FretboardDiagramData>("{" + fb + R"(,"barre":[2,1,6]})");
  ASSERT_TRUE(barre.has_value());
  EXPECT_EQ(barre->barre, (model::Triple{2, 1, 6}));
  EXPECT_FALSE(json<model::FretboardDiagramData>(R"({"open_mute":[0,0,0,0,0]})").has_value());
  EXPECT_FALSE(json<model::FretboardDiagramData>(R"(["a","b",1,[0,0],1,4,[],[0,0,0,0,0,0],null,[],1])").has_value());
  EXPECT_TRUE(
      json<model::FretboardDiagramData>(R"(["a","b",1,[0,0],1,4,[],[0,0,0,0,0,0],null,[],1,[1,2,3,4]])").has_value());
}

TEST(SidecarRecords, InstrumentRecordsReadTheirJsonDefaults) {
  using namespace shared;
  auto mark = json<piano_keyboard::PianoMarkData>(
      R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"mark":{"Harmony":{"numeral":"V7"}}})");
  ASSERT_TRUE(mark.has_value()) << mark.error();
  const auto& h = std::get<piano_keyboard::Harmony>(mark->mark).mark;
  EXPECT_EQ(h.numeral, piano_keyboard::Numeral::V7);
  EXPECT_FALSE(h.figure.has_value());
  EXPECT_EQ(h.voice, piano_keyboard::VoiceBalance::None);
  EXPECT_EQ(mark->size, 20.0f);
  EXPECT_TRUE(json<piano_keyboard::PianoMarkData>(
                  R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"mark":{"Touch":"Cantabile"}})")
                  .has_value());
  EXPECT_FALSE(
      json<piano_keyboard::PianoMarkData>(R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"mark":"Touch"})")
          .has_value());
  auto pstamp =
      json<piano_stamp::PianoStampData>(R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"symbol":"Finger3"})");
  ASSERT_TRUE(pstamp.has_value());
  EXPECT_EQ(pstamp->hand, piano_stamp::HandPrefix::None);
  EXPECT_FALSE(pstamp->editorial);
  auto style = json<violin_guide::ViolinGuideStyle>(R"({"start_finger":null})");
  ASSERT_TRUE(style.has_value());
  EXPECT_FALSE(style->start_finger.has_value());
  EXPECT_EQ(style->end_finger, 1);
  auto board = json<violin_fingerboard::ViolinFingerboardData>(R"(["a","b",0,[0,0],[[],[],[],[]],[],1,1.0,[1,2,3,4]])");
  ASSERT_TRUE(board.has_value());
  EXPECT_EQ(board->instrument, violin_fingerboard::BowedInstrument::Violin);
  auto harmonic = json<violin_harmonic::ViolinHarmonicData>(
      R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"harmonic_type":"Natural","touch_interval":"Fifth","show_sounding_pitch":true,"color":[1,2,3,4]})");
  ASSERT_TRUE(harmonic.has_value());
  EXPECT_FALSE(harmonic->stopped_pitch.has_value());
  auto chord = json<chord_symbol::ChordStampData>(
      R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"chord":{"root":["C","Sharp"],"kind":"Minor","alterations":[]},"color":[1,2,3,4],"size":14})");
  ASSERT_TRUE(chord.has_value()) << chord.error();
  EXPECT_EQ(chord->style, chord_symbol::NotationStyle::Standard);
  EXPECT_FALSE(
      json<chord_symbol::ChordStampData>(
          R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"chord":{"root":["C","Sharp"],"kind":"Minor","alterations":[]},"color":[1,2,3,4]})")
          .has_value());
  auto bar = json<staff_bar::StaffBarData>(
      R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"length":100,"space":6,"clef":"Bass","events":[{"value":"Half","heads":[{"step":3}]}],"color":[1,2,3,4],"zz":7})");
  ASSERT_TRUE(bar.has_value()) << bar.error();
  EXPECT_TRUE(bar->stems.empty());
  EXPECT_FALSE(bar->time.has_value());
  EXPECT_EQ(bar->events[0].heads[0].accidental, staff_bar::StaffAccidental::None);
  auto patch = json<score_patch::ScorePatch>(
      R"({"patch_id":"p","page_index":0,"bar_number":1,"bounding_box":[0,0,1,1],"operation":{"InsertNote":{"midi":61,"onset":[1,4],"dur":[1,8]}},"glyph_type":{"FingeringDigit":3},"pitch_offset_semitones":0,"staff_space":0,"staff_top":0,"glyph_origin":[0,0],"redraw":[]})");
  ASSERT_TRUE(patch.has_value()) << patch.error();
  EXPECT_FALSE(patch->mask || patch->head_center || patch->measure_index);
  EXPECT_EQ(std::get<score_patch::InsertNote>(patch->operation).onset, (score_patch::Fraction{1, 4}));
  EXPECT_FALSE(
      json<score_patch::ScorePatch>(
          R"({"patch_id":"p","page_index":0,"bar_number":1,"bounding_box":[0,0,1,1],"operation":"WhiteoutErase","glyph_type":"Slur","pitch_offset_semitones":0,"staff_space":0,"glyph_origin":[0,0],"redraw":[]})")
          .has_value());
}

TEST(SidecarRecords, TheBarreDragSetsMovesAndRemovesTheBarre) {
  model::FretboardEditor ed;
  ed.diagram.dots = {{3, 0, 1}, {2, 1, 2}, {5, 0, 0}};
  EXPECT_TRUE(ed.drag_barre(0, 4, 2));
  EXPECT_EQ(ed.diagram.barre, (model::Triple{0, 2, 4}));
  EXPECT_EQ(ed.diagram.dots, (std::vector<model::Triple>{{2, 1, 2}, {5, 0, 0}}));
  EXPECT_TRUE(ed.drag_barre(0, 2, 4));
  EXPECT_FALSE(ed.diagram.barre.has_value());
  EXPECT_EQ(ed.diagram.dots.size(), 2u);
  EXPECT_FALSE(ed.drag_barre(1, 3, 3));
  EXPECT_FALSE(ed.drag_barre(model::kOpenMuteRow, 1, 6));
  EXPECT_TRUE(ed.drag_barre(1, 0, 1));
  EXPECT_EQ(ed.diagram.barre, (model::Triple{1, 1, 1}));
  EXPECT_TRUE(ed.drag_barre(1, 7, 9));
  EXPECT_EQ(ed.diagram.barre, (model::Triple{1, 6, 6}));
}

TEST(SidecarRecords, RecordsMapTheirPointsAndNothingElse) {
  client::canvas::Rotation quarter{1};
  shared::piano_guide::PianoGuideData g;
  g.start = {0.25f, 0.5f};
  g.end = {0.75f, 0.5f};
  g.notches = {0.5f};
  client::canvas::to_view(g, quarter);
  EXPECT_EQ(g.start, (std::array<float, 2>{0.5f, 0.25f}));
  EXPECT_EQ(g.end, (std::array<float, 2>{0.5f, 0.75f}));
  EXPECT_EQ(g.notches, (std::vector<float>{0.5f}));
  client::canvas::to_canonical(g, quarter);
  EXPECT_EQ(g.start, (std::array<float, 2>{0.25f, 0.5f}));
  model::StrokeData s;
  s.points = {{0.1f, 0.2f}, {0.3f, 0.4f}};
  s.thickness = 7;
  client::canvas::to_view(s, client::canvas::Rotation{2});
  EXPECT_FLOAT_EQ(s.points[1][0], 0.7f);
  EXPECT_FLOAT_EQ(s.points[1][1], 0.6f);
  EXPECT_EQ(s.thickness, 7.0f);
}

}  // namespace
