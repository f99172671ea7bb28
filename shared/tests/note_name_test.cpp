// Note names: the reading table of typed pitches, sharp and key-flat names, and the loose reading
// of the format setting; MIDI numbers checked against the usual octave numbering (C4 = 60, Bb5 =
// 82, as music software names them).
#include <gtest/gtest.h>

#include "base/src/json.hpp"
#include "base/src/json_codec.hpp"
#include "shared/src/note_name/note_name.hpp"

namespace {

using namespace shared::note_name;

TEST(NoteNames, ParsePitchTable) {
  struct Case {
    const char* text;
    int reference;
    std::optional<std::pair<std::int32_t, std::uint8_t>> want;
  };
  using P = std::pair<std::int32_t, std::uint8_t>;
  const Case cases[] = {
      {"C4", 60, P{28, 60}},
      {"c4", 0, P{28, 60}},
      {"  do4  ", 0, P{28, 60}},
      {"\u00a0C4\u202f", 0, P{28, 60}},
      {"\u3000bb\u2009", 60, P{27, 58}},
      {"Do4", 0, P{28, 60}},
      {"C\u266f4", 0, P{28, 61}},
      {"c#4", 0, P{28, 61}},
      {"Bb5", 0, P{41, 82}},
      {"B5", 0, P{41, 83}},
      {"bb", 60, P{27, 58}},
      {"Cb4", 0, P{28, 59}},
      {"B#3", 0, P{27, 60}},
      {"e", 60, P{30, 64}},
      {"f#", 60, P{24, 54}},
      {"g", 60, P{25, 55}},
      {"c-1", 0, P{-7, 0}},
      {"g9", 0, P{67, 127}},
      {"a9", 0, std::nullopt},
      {"x4", 0, std::nullopt},
      {"c 4", 0, std::nullopt},
      {"c4b", 0, std::nullopt},
      {"c+", 0, std::nullopt},
      {"Fa#2", 0, P{17, 42}},
      {"fab", 64, P{31, 64}},
      {"sol", 60, P{25, 55}},
      {"so", 60, std::nullopt},
      {"C\u266e4", 0, P{28, 60}},
      {"c+4", 0, P{28, 60}},
      {"", 60, std::nullopt},
      {"c99999999999", 0, std::nullopt},
      {"c##b5", 0, P{35, 73}},
      {"c0000004", 0, P{28, 60}},     // leading zeros are still a whole number
      {"c-0000001", 0, P{-7, 0}},
      {"c000000000000000000004", 0, P{28, 60}},
      {"c1000000000000000", 0, std::nullopt},
  };
  // Any run of accidentals counts: C with 1200 sharps in octave -96 sounds as MIDI 60, written C-96.
  EXPECT_EQ(parse_pitch("c" + std::string(1200, '#') + "-96", 0), (P{-672, 60}));
  for (const auto& c : cases) EXPECT_EQ(parse_pitch(c.text, static_cast<std::uint8_t>(c.reference)), c.want) << c.text;
}

TEST(NoteNames, SharpNames) {
  EXPECT_EQ(format_midi_pitch(61, false, true), "C#4");
  EXPECT_EQ(format_midi_pitch(61, true, true), "Do#4");
  EXPECT_EQ(format_midi_pitch(61, false, false), "C#");
  EXPECT_EQ(format_midi_pitch(0, false, true), "C-1");
  EXPECT_EQ(format_midi_pitch(127, true, true), "Sol9");
  EXPECT_EQ(format_midi_pitch(82, false, true), "A#5");
  // Every name read back gives its own MIDI number.
  for (int m = 0; m < 128; ++m)
    for (bool sol : {false, true}) {
      const auto back = parse_pitch(format_midi_pitch(static_cast<std::uint8_t>(m), sol, true), 0);
      ASSERT_TRUE(back) << m;
      EXPECT_EQ(back->second, m);
    }
}

TEST(NoteNames, KeyFlats) {
  KeyAlterations b_flat = {0, 0, 0, 0, 0, 0, -1};
  KeyAlterations c_flat = {-1, -1, -1, -1, -1, -1, -1};
  KeyAlterations sharps = {1, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(format_midi_pitch_in_key(70, false, true, b_flat), "Bb4");
  EXPECT_EQ(format_midi_pitch_in_key(70, true, true, b_flat), "Sib4");
  EXPECT_EQ(format_midi_pitch_in_key(71, false, true, c_flat), "Cb5");
  EXPECT_EQ(format_midi_pitch_in_key(61, false, true, sharps), "C#4");
  EXPECT_EQ(format_midi_pitch_in_key(62, false, true, b_flat), "D4");
  EXPECT_EQ(format_midi_pitch_in_key(70, false, false, std::nullopt), "A#");
  KeyAlterations double_flat = {0, 0, 0, 0, 0, 0, -2};
  EXPECT_EQ(format_midi_pitch_in_key(69, false, true, double_flat), "Bbb4");
  // An alteration is a full integer: one past a byte's range still names with flats.
  KeyAlterations far_flat{};
  far_flat[6] = -130;
  EXPECT_EQ(format_midi_pitch_in_key(61, false, true, far_flat), "B" + std::string(130, 'b') + "14");
  EXPECT_EQ(key_alterations(std::array<std::int8_t, 7>{0, 0, 0, 0, 0, 0, -1}), b_flat);
  EXPECT_EQ(key_alterations(std::nullopt), std::nullopt);
}

TEST(NoteNames, LooseFormatReading) {
  const std::pair<const char*, NoteNameFormat> cases[] = {
      {"  Solf\u00e8ge ", NoteNameFormat::Solfege}, {"SOLF\u00c8GE", NoteNameFormat::Solfege},
      {"SOLFEGE", NoteNameFormat::Solfege},          {"do re mi", NoteNameFormat::Solfege},
      {"DO_RE_MI", NoteNameFormat::Solfege},         {"\tdoremi\n", NoteNameFormat::Solfege},
      {"SOLFEGGIO", NoteNameFormat::Scientific},     {"do-re-mi", NoteNameFormat::Scientific},
      {"abcd", NoteNameFormat::Scientific},          {"", NoteNameFormat::Scientific},
      {"\u00a0solfege\u3000", NoteNameFormat::Solfege}, {"\u2003do re mi\u2028", NoteNameFormat::Solfege},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(from_str_loose(text), want) << text;
}

// The format is stored as its name, and read from the name or from an object whose one key is the
// name and whose value is null; any other name is refused.
TEST(NoteNames, FormatStoredForm) {
  static_assert(sizeof(NoteNameFormat) == 1, "the format is kept in one byte");
  EXPECT_EQ(base::json::write(NoteNameFormat::Solfege), "\"Solfege\"");
  EXPECT_EQ(base::json::write(NoteNameFormat::Scientific), "\"Scientific\"");
  const std::pair<const char*, NoteNameFormat> read_cases[] = {
      {"\"Solfege\"", NoteNameFormat::Solfege},
      {"\"Scientific\"", NoteNameFormat::Scientific},
      {"{\"Solfege\": null}", NoteNameFormat::Solfege},
      {"{\"Scientific\":null}", NoteNameFormat::Scientific},
  };
  for (const auto& [text, want] : read_cases) {
    const auto got = base::json::read<NoteNameFormat>(text);
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_EQ(*got, want) << text;
  }
  for (const char* bad : {"\"Letters\"", "\"solfege\"", "{\"Solfege\": 1}", "1"})
    EXPECT_FALSE(base::json::read<NoteNameFormat>(bad).has_value()) << bad;
}

}  // namespace
