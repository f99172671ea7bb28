// The client's own mark records' JSON forms, with the defaults each record names; the instrument
// and notation tools' records in sidecar_records_tools_json_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/src/json_codec.hpp"
#include "base/src/json.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sidecar/state_tables.hpp"

// The records' JSON readers are those the client library makes once.
CLIENT_SIDECAR_JSON_READERS_ELSEWHERE()

namespace {

namespace model = client::model;

// Feeds short JSON texts to the client's record readers and checks either the fields that come out
// or the wording of the error. Each text goes through json<T>, a thin wrapper over
// base::json::read, and error_of<T> folds the outcome into one string so that a table of function
// pointers can run several record types through one loop. The tests share no state. Many errors
// are compared word for word, so a message reworded in the codec, or a field added to a record,
// shows up here.
template <class T>
base::Result<T> json(std::string_view text) {
  return base::json::read<T>(text);
}

TEST(SidecarRecords, JsonFormsTakeOnlyTheDefaultsTheirRecordsName) {
  // The key "x" belongs to no field and is skipped together with its nested value. The colour and
  // size are absent, so they take opaque black and 20.
  auto stamp =
      json<model::ZorvStampData>(R"({"id":"a","author":"b","page_index":1,"pos":[0.5,0.5],"finger":"I","x":{"y":[]}})");
  ASSERT_TRUE(stamp.has_value()) << stamp.error();
  EXPECT_EQ(stamp->color, (model::Color{0, 0, 0, 255}));
  EXPECT_EQ(stamp->size, 20.0f);
  // The array form has the same defaults: it may stop after the symbol, because only the colour
  // and size follow it.
  auto arr = json<model::StringStampData>(R"(["a","b",1,[0.5,0.5],"S3"])");
  ASSERT_TRUE(arr.has_value());
  EXPECT_EQ(arr->size, 20.0f);
  // A null time reads as no time, and writing the record back keeps the key with null instead of
  // dropping it.
  auto comment = json<model::CommentData>(
      R"({"id":"a","author":"b","page_index":1,"pos":[0,0],"text":"t","color":[1,2,3,4],"timestamp":null})");
  ASSERT_TRUE(comment.has_value());
  EXPECT_FALSE(comment->timestamp.has_value());
  EXPECT_NE(base::json::write_pretty(*comment).find("\"timestamp\": null"), std::string::npos);
  // The time is the one optional value of a comment: an array may stop before it, not before the
  // colour, and the audio note's array must hold its recording.
  auto six = json<model::CommentData>(R"(["a","b",1,[0.5,0.25],"t",[1,2,3,4]])");
  ASSERT_TRUE(six.has_value()) << six.error();
  EXPECT_FALSE(six->timestamp.has_value());
  EXPECT_EQ(six->color, (model::Color{1, 2, 3, 4}));
  auto seven = json<model::CommentData>(R"(["a","b",1,[0.5,0.25],"t",[1,2,3,4],7])");
  ASSERT_TRUE(seven.has_value()) << seven.error();
  EXPECT_EQ(seven->timestamp, std::optional<std::int64_t>(7));
  auto five = json<model::CommentData>(R"(["a","b",1,[0.5,0.25],"t"])");
  ASSERT_FALSE(five.has_value());
  EXPECT_EQ(five.error(), "invalid length 5, expected struct CommentData with 7 elements");
  // Four values of five: the recording has no default, so the array may not stop before it.
  auto audio_short = json<model::AudioData>(R"(["a","b",1,[0,0]])");
  ASSERT_FALSE(audio_short.has_value());
  EXPECT_EQ(audio_short.error(), "invalid length 4, expected struct AudioData with 5 elements");
  // Eight values, one more than the record has. The null in the time's place is valid and still
  // counts as the seventh value, so the 1 after it fails the record.
  EXPECT_FALSE(json<model::CommentData>(R"(["a","b",1,[0,0],"t",[1,2,3,4],null,1])").has_value());
  // The second text gives the same position twice: a repeated key fails even when both values
  // agree.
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
  // Names match by case. The lowercase p is what label() gives for ZorvFinger::P, and a label is
  // not accepted in place of the stored name.
  auto lower = json<model::ZorvStampData>(R"({"id":"a","author":"b","page_index":1,"pos":[0,0],"finger":"p"})");
  ASSERT_FALSE(lower.has_value());
  EXPECT_NE(lower.error().find("unknown variant `p`"), std::string::npos);
  // Unlike the stamps above, a text has no default size, in the object form or in the array form.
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
  // The shared body has no braces, so each case can append its own barre before closing the
  // object.
  auto no_barre = json<model::FretboardDiagramData>("{" + fb + "}");
  ASSERT_TRUE(no_barre.has_value());
  EXPECT_FALSE(no_barre->barre.has_value());
  EXPECT_EQ(no_barre->num_frets, 9);
  auto barre = json<model::FretboardDiagramData>("{" + fb + R"(,"barre":[2,1,6]})");
  ASSERT_TRUE(barre.has_value());
  EXPECT_EQ(barre->barre, (model::Triple{2, 1, 6}));
  EXPECT_FALSE(json<model::FretboardDiagramData>(R"({"open_mute":[0,0,0,0,0]})").has_value());
  // Eleven values, with the colour absent. The null barre holds the ninth place and must be
  // written in an array, though an object may leave its key out.
  EXPECT_FALSE(json<model::FretboardDiagramData>(R"(["a","b",1,[0,0],1,4,[],[0,0,0,0,0,0],null,[],1])").has_value());
  EXPECT_TRUE(
      json<model::FretboardDiagramData>(R"(["a","b",1,[0,0],1,4,[],[0,0,0,0,0,0],null,[],1,[1,2,3,4]])").has_value());
}

// Gives every record type a function of one signature, so that its address can stand in a table. A
// record that reads gives "(read)", and a row that expects success compares with that.
template <class T>
std::string error_of(std::string_view text) {
  auto r = json<T>(text);
  return r.has_value() ? std::string("(read)") : r.error();
}

// The drawn marks' array forms hold exactly their fields: one too few or one too many fails with the
// invalid length that names the array form.
TEST(SidecarRecords, MarkArrayFormsOfTheWrongLengthNameTheirForm) {
  struct Row {
    std::string values;  // every field, in declared order
    std::string (*read)(std::string_view);
    std::string_view form;
    // The number of values in `values`. The lengths expected in the errors are worked out from it,
    // so the two must change together.
    std::size_t count;
  };
  const std::vector<Row> rows = {
      {R"("a","b",1,[[0,0]],[1,2,3,4],2)", &error_of<model::StrokeData>,
       "struct StrokeData with 6 elements", 6},
      {R"("a","b",1,[0,0],"t",[1,2,3,4],12)", &error_of<model::TextData>,
       "struct TextData with 7 elements", 7},
      {R"("a","b",1,[0,0],[1,1],"II",[1,2,3,4],2)",
       &error_of<model::BarreData>, "struct BarreData with 8 elements",
       8},
      {R"("a","b",1,[0,0],[1,1],0.1,"H",[1,2,3,4],2,12)",
       &error_of<model::LigadoData>,
       "struct LigadoData with 10 elements", 10},
      {R"("a","b",1,[[0,0]],2,10,[1,2,3,4])",
       &error_of<model::VoiceHighlightData>,
       "struct VoiceHighlightData with 7 elements", 7},
      {R"("a","b",1,[0,0],1,4,[],[0,0,0,0,0,0],null,[],60,[1,2,3,4])",
       &error_of<model::FretboardDiagramData>,
       "struct FretboardDiagramData with 12 elements", 12},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.read("[" + r.values + "]"), "(read)") << r.form;
    // Cuts the last value off at the comma before it. When the row ends in ']' the last value is
    // the colour array, whose inner commas must not be taken for the cut, so ",[" is searched for:
    // "2,10,[1,2,3,4]" becomes "2,10", while "[1,2,3,4],12" loses only the 12. A new row must end
    // in a plain value or in a flat array.
    const std::string shorter = r.values.substr(0, r.values.rfind(r.values.back() == ']' ? ",[" : ","));
    EXPECT_EQ(r.read("[" + shorter + "]"), fmt::format("invalid length {}, expected {}", r.count - 1, r.form));
    EXPECT_EQ(r.read("[" + r.values + ",7]"), fmt::format("invalid length {}, expected {}", r.count + 1, r.form));
    // The reported length is the full count, not the first surplus place: a stroke of 6 values
    // with 2 more gives 8. The second extra is an array, so nested values must be passed over as
    // one element each.
    EXPECT_EQ(r.read("[" + r.values + ",7,[8]]"), fmt::format("invalid length {}, expected {}", r.count + 2, r.form));
  }
}

// A field's value of the wrong kind, out of its range or of the wrong count fails the record, and
// names what was expected; a record that is neither object nor array names the record. A symbol
// may also be an object whose one key is its name.
TEST(SidecarRecords, RecordsRefuseValuesTheirFieldsCannotHold) {
  // The page index and the colour are left out, because each case appends its own. In the same way
  // `diagram` leaves out only "open_mute".
  const std::string text = R"("id":"a","author":"b","pos":[0.5,0.25],"text":"t","size":12)";
  const std::string diagram =
      R"("id":"a","author":"b","page_index":1,"pos":[0,0],"starting_fret":1,"num_frets":4,"dots":[],"tuning":[],"size":1,"color":[1,2,3,4])";
  // The numbers lie one past what the field holds: 256 for u8 and 65536 for u16. The last row
  // differs from the drawn marks: an eighth value after a string stamp's seven is reported as
  // trailing characters, not as an invalid length.
  const struct {
    std::string (*read)(std::string_view);
    std::string json;
    std::string error;  // "(read)" when the record reads
  } cases[] = {
      {&error_of<model::TextData>, "{" + text + R"(,"page_index":3,"color":[255,0,0,255]})", "(read)"},
      {&error_of<model::TextData>, "{" + text + R"(,"page_index":3,"color":[255,0,0]})",
       "invalid length 3, expected an array of length 4"},
      {&error_of<model::TextData>, "{" + text + R"(,"page_index":3,"color":[255,0,0,256]})",
       "invalid value: integer `256`, expected u8"},
      {&error_of<model::TextData>, "{" + text + R"(,"page_index":65536,"color":[255,0,0,255]})",
       "invalid value: integer `65536`, expected u16"},
      {&error_of<model::TextData>, "{" + text + R"(,"page_index":"3","color":[255,0,0,255]})",
       "invalid type: string \"3\", expected u16"},
      {&error_of<model::TextData>, R"("a text")", "invalid type: string \"a text\", expected struct TextData"},
      {&error_of<model::FretboardDiagramData>, "{" + diagram + R"(,"open_mute":[0,0,0,0,0,0]})", "(read)"},
      {&error_of<model::FretboardDiagramData>, "{" + diagram + R"(,"open_mute":[0,0,0,0,0]})",
       "invalid length 5, expected an array of length 6"},
      {&error_of<model::ZorvStampData>, R"({"id":"a","author":"b","page_index":1,"pos":[0,0],"finger":{"M":null}})",
       "(read)"},
      {&error_of<model::AccidentalStampData>, R"(17)", "invalid type: integer `17`, expected struct AccidentalStampData"},
      {&error_of<model::StringStampData>, R"(["a","b",1,[0,0],"S3",[0,0,0,255],20,1])",
       "trailing characters"},
  };
  for (const auto& c : cases) {
    const std::string got = c.read(c.json);
    // The expected text only has to occur in the error, so whatever the reader puts around it is
    // not fixed by this table.
    EXPECT_NE(got.find(c.error), std::string::npos) << c.json << "\n  gave: " << got;
  }
}

}  // namespace
