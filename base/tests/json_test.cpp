// The strict JSON reader and the exact JSON writer: the forms and texts the annotation,
// sidecar, library and verdict records rely on, every failure kind, the f32/f64 formatter and the pretty layout.
#include "base/src/json_codec.hpp"
#include "base/src/json_value.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace {

// The text mark record TextData: seven fields, all required.
struct TextData {
  std::string id;
  std::string author;
  uint16_t page_index;
  std::array<float, 2> pos;
  std::string text;
  std::array<uint8_t, 4> color;
  float size;
  TESSALINE_RECORD(TextData, id, author, page_index, pos, text, color, size)
  bool operator==(const TextData&) const = default;
};

// The comment record CommentData: `timestamp` optional with a default (absent).
struct CommentData {
  std::string id;
  std::string author;
  uint16_t page_index;
  std::array<float, 2> pos;
  std::string text;
  std::array<uint8_t, 4> color;
  std::optional<int64_t> timestamp;
  TESSALINE_RECORD(CommentData, id, author, page_index, pos, text, color, timestamp)
  TESSALINE_FIELD_OPTIONS(base::defaulted("timestamp"))
  bool operator==(const CommentData&) const = default;
};

enum class ZorvFinger { One, Two, Three, Four, Thumb };
TESSALINE_ENUM(ZorvFinger, One, Two, Three, Four, Thumb)

// The stamp records: `color` and `size` take defaults when missing.
struct ZorvStampData {
  std::string id;
  std::string author;
  uint16_t page_index;
  std::array<float, 2> pos;
  ZorvFinger finger;
  std::array<uint8_t, 4> color{0, 0, 0, 255};
  float size = 20.0f;
  TESSALINE_RECORD(ZorvStampData, id, author, page_index, pos, finger, color, size)
  TESSALINE_FIELD_OPTIONS(base::defaulted("color"), base::defaulted("size"))
};

// FretboardDiagramData in small: `barre` optional without a default.
struct Barre {
  uint8_t fret;
  uint8_t from;
  uint8_t to;
  TESSALINE_RECORD(Barre, fret, from, to)
};
struct Diagram {
  uint8_t num_frets;
  std::optional<std::tuple<uint8_t, uint8_t, uint8_t>> barre;
  TESSALINE_RECORD(Diagram, num_frets, barre)
};

// SidecarState in small: two leading optionals with defaults, required maps, then
// defaulted fields.
struct MiniSidecar {
  std::optional<std::string> pdf_path;
  std::optional<std::vector<uint8_t>> embedded_pdf;
  std::map<std::string, TextData> texts;
  std::map<std::string, CommentData> comments;
  std::map<std::string, ZorvStampData> lh_stamps;
  std::set<std::string> private_comments;
  std::string score_map;
  TESSALINE_RECORD(MiniSidecar, pdf_path, embedded_pdf, texts, comments, lh_stamps, private_comments, score_map)
  TESSALINE_FIELD_OPTIONS(base::defaulted("pdf_path"), base::defaulted("embedded_pdf"), base::defaulted("lh_stamps"),
                          base::defaulted("private_comments"), base::defaulted("score_map"))
};

struct Point {
  float x;
  float y;
  TESSALINE_RECORD(Point, x, y)
  bool operator==(const Point&) const = default;
};
struct Cleared {
  TESSALINE_RECORD(Cleared)
  bool operator==(const Cleared&) const = default;
};
struct Label {
  std::string value;
  TESSALINE_NEWTYPE(Label, value)
  bool operator==(const Label&) const = default;
  auto operator<=>(const Label&) const = default;
};
using Mark = std::variant<Cleared, Point, Label>;

struct Renamed {
  std::string kind;
  uint32_t default_;
  std::optional<uint8_t> extra;
  TESSALINE_RECORD(Renamed, kind, default_, extra)
  TESSALINE_FIELD_OPTIONS(base::renamed("kind", "type"), base::omitted_when_absent("extra"))
};

struct AllDefault {
  uint32_t a = 7;
  std::string b = "bee";
  TESSALINE_RECORD(AllDefault, a, b)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
};

struct FromDefaultFn {
  uint32_t a;
  TESSALINE_RECORD(FromDefaultFn, a)
  TESSALINE_FIELD_OPTIONS(base::defaulted("a"))
  static FromDefaultFn tessaline_default() { return {42}; }
};

struct Numbers {
  uint8_t u8;
  int8_t i8;
  uint16_t u16;
  int16_t i16;
  uint32_t u32;
  int32_t i32;
  uint64_t u64;
  int64_t i64;
  float f32;
  double f64;
  bool b;
  TESSALINE_RECORD(Numbers, u8, i8, u16, i16, u32, i32, u64, i64, f32, f64, b)
};

struct Holder {
  std::vector<Mark> marks;
  std::map<uint32_t, std::string> by_number;
  std::map<Label, uint8_t> by_label;
  std::map<ZorvFinger, bool> by_finger;
  std::unordered_map<std::string, int32_t> hashed;
  std::unordered_set<std::string> tags;
  std::pair<uint8_t, std::string> pair;
  std::monostate nothing;
  Cleared cleared;
  TESSALINE_RECORD(Holder, marks, by_number, by_label, by_finger, hashed, tags, pair, nothing, cleared)
};

// A custom form: each key read on its own, a bad value taking its default (as the settings reader
// treats "pulse"), and a non-object taking all the defaults; written in the default form.
struct Pulse {
  uint16_t bpm = 120;
  uint8_t beats = 4;
  TESSALINE_RECORD(Pulse, bpm, beats)
  static bool tessaline_json_read(base::json::Cursor& c, Pulse& out) {
    out = Pulse{};
    if (c.kind() != base::json::Tok::begin_object) {
      c.skip_value();
      return true;
    }
    c.next();
    bool seen_bpm = false;
    while (c.kind() == base::json::Tok::key) {
      const std::string key(c.text());
      c.next();
      if (key == "bpm") {
        if (seen_bpm) return c.duplicate_field("bpm");
        seen_bpm = true;
        if (!base::json::get(c, out.bpm)) {
          out.bpm = 120;
          c.skip_value();
        }
      } else if (key == "beats") {
        if (!base::json::get(c, out.beats)) {
          out.beats = 4;
          c.skip_value();
        }
      } else {
        c.skip_value();
      }
    }
    c.next();
    return true;
  }
};

struct Metronome {
  Pulse pulse;
  bool on;
  TESSALINE_RECORD(Metronome, pulse, on)
};

template <class T>
std::string read_error(std::string_view text) {
  auto r = base::json::read<T>(text);
  if (r.has_value()) return "(read)";
  return r.error();
}

const char* kTextObject = R"({"id":"t1","author":"ann","page_index":3,"pos":[0.5,0.25],"text":"hi",)"
                          R"("color":[255,0,0,255],"size":20.0})";

}  // namespace

// ---- the writer ----

TEST(JsonWrite, RecordsInDeclarationOrderCompactAndPretty) {
  const TextData t{"t1", "ann", 3, {0.5f, 0.25f}, "hi", {255, 0, 0, 255}, 20.0f};
  EXPECT_EQ(base::json::write(t), kTextObject);
  EXPECT_EQ(base::json::write_pretty(t),
            "{\n"
            "  \"id\": \"t1\",\n"
            "  \"author\": \"ann\",\n"
            "  \"page_index\": 3,\n"
            "  \"pos\": [\n"
            "    0.5,\n"
            "    0.25\n"
            "  ],\n"
            "  \"text\": \"hi\",\n"
            "  \"color\": [\n"
            "    255,\n"
            "    0,\n"
            "    0,\n"
            "    255\n"
            "  ],\n"
            "  \"size\": 20.0\n"
            "}");
}

TEST(JsonWrite, AbsentIsNullAndEmptyContainersAreBrackets) {
  const CommentData c{"c", "a", 0, {1, 2}, "", {0, 0, 0, 0}, std::nullopt};
  EXPECT_EQ(base::json::write(c), R"({"id":"c","author":"a","page_index":0,"pos":[1.0,2.0],"text":"",)"
                                  R"("color":[0,0,0,0],"timestamp":null})");
  MiniSidecar s{};
  EXPECT_EQ(base::json::write_pretty(s),
            "{\n"
            "  \"pdf_path\": null,\n"
            "  \"embedded_pdf\": null,\n"
            "  \"texts\": {},\n"
            "  \"comments\": {},\n"
            "  \"lh_stamps\": {},\n"
            "  \"private_comments\": [],\n"
            "  \"score_map\": \"\"\n"
            "}");
  EXPECT_EQ(base::json::write(std::vector<std::vector<int>>{{}, {1}}), "[[],[1]]");
  EXPECT_EQ(base::json::write_pretty(std::vector<std::vector<int>>{{}, {1}}), "[\n  [],\n  [\n    1\n  ]\n]");
  EXPECT_EQ(base::json::write_pretty(std::vector<int>{}), "[]");
}

TEST(JsonWrite, SerdeFormsOfEnumsVariantsNewtypesAndMaps) {
  Holder h;
  h.marks = {Cleared{}, Point{1, -2.5f}, Label{"x"}};
  h.by_number = {{10, "ten"}, {2, "two"}};
  h.by_label = {{Label{"b"}, 2}, {Label{"a"}, 1}};
  h.by_finger = {{ZorvFinger::Thumb, true}, {ZorvFinger::One, false}};
  h.hashed = {{"z", 1}, {"a", 2}, {"m", 3}};
  h.tags = {"q", "b", "k"};
  h.pair = {7, "seven"};
  EXPECT_EQ(base::json::write(h), R"({"marks":["Cleared",{"Point":{"x":1.0,"y":-2.5}},{"Label":"x"}],)"
                                  R"("by_number":{"2":"two","10":"ten"},"by_label":{"a":1,"b":2},)"
                                  R"("by_finger":{"One":false,"Thumb":true},"hashed":{"a":2,"m":3,"z":1},)"
                                  R"("tags":["b","k","q"],"pair":[7,"seven"],"nothing":null,"cleared":null})");
  EXPECT_EQ(base::json::write(ZorvFinger::Three), "\"Three\"");
  EXPECT_EQ(base::json::write(Label{"only"}), "\"only\"");
  EXPECT_EQ(base::json::write(std::vector<uint8_t>{37, 80, 68, 70}), "[37,80,68,70]");
  EXPECT_EQ(base::json::write_pretty(Mark{Point{1, 2}}), "{\n  \"Point\": {\n    \"x\": 1.0,\n    \"y\": 2.0\n  }\n}");
}

TEST(JsonWrite, FieldOptionsRenameAndOmit) {
  Renamed r{"k", 5, std::nullopt};
  EXPECT_EQ(base::json::write(r), R"({"type":"k","default":5})");
  r.extra = 3;
  EXPECT_EQ(base::json::write(r), R"({"type":"k","default":5,"extra":3})");
  auto back = base::json::read<Renamed>(R"({"default":1,"type":"t"})");
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->kind, "t");
  EXPECT_EQ(back->default_, 1u);
  EXPECT_FALSE(back->extra.has_value());
  EXPECT_EQ(read_error<Renamed>(R"({"kind":"t","default":1})"), "missing field `type`");
}

TEST(JsonWrite, StringEscapes) {
  EXPECT_EQ(base::json::quote("a\"b\\c/d"), R"("a\"b\\c/d")");
  EXPECT_EQ(base::json::quote("\b\f\n\r\t"), R"("\b\f\n\r\t")");
  EXPECT_EQ(base::json::quote(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\x7f\"");
  EXPECT_EQ(base::json::quote(std::string("\0", 1)), R"("\u0000")");
  EXPECT_EQ(base::json::quote("h\u00e9 \u2713 \U0001D11E"), "\"h\u00e9 \u2713 \U0001D11E\"");
  // Bytes that are not UTF-8 never make invalid JSON.
  EXPECT_EQ(base::json::quote("a\xff"
                              "b\xc3"),
            "\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\"");
}

// ---- floats ----

TEST(JsonFloat, F32ShortestRoundTripWithPointZero) {
  struct Row {
    float v;
    const char* text;
  };
  const Row rows[] = {
      {0.1f, "0.1"},
      {1.0f, "1.0"},
      {1e-7f, "1e-7"},
      {3.4028235e38f, "3.4028235e38"},
      {-0.0f, "-0.0"},
      {0.0f, "0.0"},
      {16777216.0f, "16777216.0"},
      {16777217.0f, "16777216.0"},  // not representable: the nearest float
      {1e-6f, "0.000001"},
      {1.5e-6f, "0.0000015"},
      {0.3f, "0.3"},
      {2.5f, "2.5"},
      {-1.5f, "-1.5"},
      {100.0f, "100.0"},
      {20.0f, "20.0"},
      {123456.79f, "123456.79"},
      {9999999.0f, "9999999.0"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e13"},
      {1.2345678e13f, "1.2345678e13"},
      {1.17549435e-38f, "1.1754944e-38"},
      {1e-45f, "1e-45"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {0.2f + 0.1f, "0.3"},
      {1.0f / 3.0f, "0.33333334"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(base::json::format_f32(r.v), r.text) << r.text;
    if (std::isfinite(r.v)) {
      const float back = std::strtof(base::json::format_f32(r.v).c_str(), nullptr);
      EXPECT_EQ(std::memcmp(&back, &r.v, 4), 0) << r.text;
    }
  }
}

TEST(JsonFloat, F64InItsOwnShortestForm) {
  struct Row {
    double v;
    const char* text;
  };
  const Row rows[] = {
      {0.1, "0.1"},
      {1.0, "1.0"},
      {-0.0, "-0.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {1234567890123456.0, "1234567890123456.0"},
      {1e16, "1e16"},
      {1.234e16, "1.234e16"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
      {2.718281828459045, "2.718281828459045"},
  };
  for (const auto& r : rows) EXPECT_EQ(base::json::format_f64(r.v), r.text) << r.text;
}

TEST(JsonFloat, RandomF32AndF64RoundTrip) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t bits = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, 4);
    if (!std::isfinite(f)) continue;
    const std::string s = base::json::format_f32(f);
    const float back = std::strtof(s.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&back, &f, 4), 0) << s;
    // And the JSON reader reads it back to the same float.
    auto r = base::json::read<float>(s);
    ASSERT_TRUE(r.has_value()) << s;
    ASSERT_EQ(std::memcmp(&*r, &f, 4), 0) << s;
  }
  for (int i = 0; i < 50000; ++i) {
    const uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, 8);
    if (!std::isfinite(d)) continue;
    const std::string s = base::json::format_f64(d);
    const double back = std::strtod(s.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&back, &d, 8), 0) << s;
  }
}

TEST(JsonFloat, ReadingRoundsToTheNearestF32) {
  EXPECT_EQ(*base::json::read<float>("0.1"), 0.1f);
  EXPECT_EQ(*base::json::read<float>("3.4028235e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(*base::json::read<float>("3.40282356e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(*base::json::read<float>("1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(*base::json::read<float>("-1e39"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(*base::json::read<float>("16777217"), 16777216.0f);
  EXPECT_EQ(*base::json::read<double>("-5"), -5.0);
}

TEST(JsonFloat, NanAndInfinityAreWrittenAsNull) {
  // A non-finite float is written as null (valid JSON), which then does
  // not read back as a number.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(base::json::write(Point{nan, -inf}), R"({"x":null,"y":null})");
  EXPECT_EQ(base::json::write(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(base::json::format_f32(nan), "NaN");
  EXPECT_EQ(base::json::format_f32(-inf), "-inf");
  EXPECT_EQ(read_error<Point>(R"({"x":null,"y":1})"), "invalid type: null, expected f32");
  EXPECT_TRUE(nlohmann::json::accept(base::json::write(Point{nan, inf})));
}

// ---- the reader: the default forms ----

TEST(JsonRead, ObjectFormInAnyOrderSkippingUnknownKeys) {
  auto t = base::json::read<TextData>(R"( {"size":1,"color":[1,2,3,4],"text":"x","extra":{"deep":[1,[2,{"a":null}]]},)"
                                      R"("pos":[1,2],"page_index":65535,"author":"b","id":"a"} )");
  ASSERT_TRUE(t.has_value()) << t.error();
  EXPECT_EQ(*t, (TextData{"a", "b", 65535, {1, 2}, "x", {1, 2, 3, 4}, 1}));
}

TEST(JsonRead, ArrayFormReadsTheSameRecord) {
  auto a = base::json::read<TextData>(R"(["t1","ann",3,[0.5,0.25],"hi",[255,0,0,255],20.0])");
  auto o = base::json::read<TextData>(kTextObject);
  ASSERT_TRUE(a.has_value() && o.has_value());
  EXPECT_EQ(*a, *o);
}

TEST(JsonRead, DefaultsOptionalsAndNulls) {
  // A missing defaulted field takes the default; an array may end before defaulted fields.
  auto s = base::json::read<ZorvStampData>(R"({"id":"s","author":"a","page_index":1,"pos":[0,0],"finger":"Thumb"})");
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(s->color, (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(s->size, 20.0f);
  auto sa = base::json::read<ZorvStampData>(R"(["s","a",1,[0,0],"One",[1,1,1,1]])");
  ASSERT_TRUE(sa.has_value()) << sa.error();
  EXPECT_EQ(sa->color, (std::array<uint8_t, 4>{1, 1, 1, 1}));
  EXPECT_EQ(sa->size, 20.0f);
  EXPECT_EQ(read_error<ZorvStampData>(R"(["s","a",1,[0,0]])"),
            "invalid length 4, expected struct ZorvStampData with 7 elements");

  auto c = base::json::read<CommentData>(R"(["c","a",1,[0,0],"t",[1,2,3,4]])");
  ASSERT_TRUE(c.has_value()) << c.error();
  EXPECT_FALSE(c->timestamp.has_value());
  auto cn = base::json::read<CommentData>(
      R"({"id":"c","author":"a","page_index":1,"pos":[0,0],"text":"t","color":[1,2,3,4],"timestamp":null})");
  ASSERT_TRUE(cn.has_value());
  EXPECT_FALSE(cn->timestamp.has_value());

  // An optional without a default: missing or null in the object form is absent, but the array
  // form must hold it (FretboardDiagramData's barre).
  auto d1 = base::json::read<Diagram>(R"({"num_frets":9})");
  ASSERT_TRUE(d1.has_value()) << d1.error();
  EXPECT_FALSE(d1->barre.has_value());
  auto d2 = base::json::read<Diagram>(R"({"num_frets":9,"barre":[2,1,6]})");
  ASSERT_TRUE(d2.has_value());
  EXPECT_EQ(*d2->barre, std::make_tuple(uint8_t{2}, uint8_t{1}, uint8_t{6}));
  EXPECT_TRUE(base::json::read<Diagram>(R"([9,null])").has_value());
  EXPECT_EQ(read_error<Diagram>(R"([9])"), "invalid length 1, expected struct Diagram with 2 elements");

  auto all = base::json::read<AllDefault>("{}");
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->a, 7u);
  EXPECT_EQ(all->b, "bee");
  auto fn = base::json::read<FromDefaultFn>("[]");
  ASSERT_TRUE(fn.has_value());
  EXPECT_EQ(fn->a, 42u);
}

TEST(JsonRead, SidecarArrayFormRules) {
  // SidecarState in small: leading optionals default, required fields must be there, the rest
  // default; a longer array fails.
  EXPECT_TRUE(base::json::read<MiniSidecar>("[null,null,{},{}]").has_value());
  EXPECT_EQ(read_error<MiniSidecar>("[null,null,{}]"), "invalid length 3, expected struct MiniSidecar with 7 elements");
  EXPECT_EQ(read_error<MiniSidecar>("[]"), "invalid length 2, expected struct MiniSidecar with 7 elements");
  EXPECT_EQ(read_error<MiniSidecar>(R"([null,null,{},{},{},[],"",1])"), "trailing characters");
  EXPECT_EQ(read_error<MiniSidecar>("{}"), "missing field `texts`");
  auto s = base::json::read<MiniSidecar>(
      R"({"texts":{},"comments":{},"embedded_pdf":[37,80,68,70],"private_comments":["c1","c1"]})");
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(*s->embedded_pdf, (std::vector<uint8_t>{'%', 'P', 'D', 'F'}));
  EXPECT_EQ(s->private_comments.size(), 1u);
  EXPECT_FALSE(s->pdf_path.has_value());
  EXPECT_EQ(read_error<MiniSidecar>(R"({"texts":{},"comments":{},"embedded_pdf":"%PDF"})"),
            "invalid type: string \"%PDF\", expected a sequence");
  EXPECT_EQ(read_error<MiniSidecar>(R"({"texts":{},"comments":{},"embedded_pdf":[256]})"),
            "invalid value: integer `256`, expected u8");
  EXPECT_EQ(read_error<MiniSidecar>(R"({"texts":{},"texts":{},"comments":{}})"), "duplicate field `texts`");
  EXPECT_EQ(read_error<MiniSidecar>("7"), "invalid type: integer `7`, expected struct MiniSidecar");
  EXPECT_EQ(read_error<MiniSidecar>("null"), "invalid type: null, expected struct MiniSidecar");
  // A repeated id inside a map of records: the later record replaces the earlier.
  auto m = base::json::read<MiniSidecar>(std::string(R"({"comments":{},"texts":{"k":)") + kTextObject +
                                         R"(,"k":["t2","b",1,[0,0],"",[0,0,0,0],1]}})");
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_EQ(m->texts.at("k").id, "t2");
}

TEST(JsonRead, EnumsVariantsAndKeys) {
  EXPECT_EQ(*base::json::read<ZorvFinger>(R"("Four")"), ZorvFinger::Four);
  EXPECT_EQ(*base::json::read<ZorvFinger>(R"({"Four":null})"), ZorvFinger::Four);
  EXPECT_EQ(read_error<ZorvFinger>(R"("Five")"),
            "unknown variant `Five`, expected one of `One`, `Two`, `Three`, `Four`, `Thumb`");
  EXPECT_EQ(read_error<ZorvFinger>(R"({"Four":1})"), "invalid type: integer `1`, expected unit variant");
  EXPECT_EQ(read_error<ZorvFinger>("3"), "expected value");

  auto marks = base::json::read<std::vector<Mark>>(
      R"(["Cleared",{"Cleared":null},{"Point":{"y":2,"x":1}},{"Point":[3,4]},{"Label":"l"}])");
  ASSERT_TRUE(marks.has_value()) << marks.error();
  ASSERT_EQ(marks->size(), 5u);
  EXPECT_EQ(std::get<Point>((*marks)[2]), (Point{1, 2}));
  EXPECT_EQ(std::get<Point>((*marks)[3]), (Point{3, 4}));
  EXPECT_EQ(std::get<Label>((*marks)[4]).value, "l");
  EXPECT_EQ(read_error<Mark>(R"("Point")"), "invalid type: unit variant, expected struct variant Point");
  EXPECT_EQ(read_error<Mark>(R"({"Circle":{}})"),
            "unknown variant `Circle`, expected one of `Cleared`, `Point`, `Label`");
  EXPECT_EQ(read_error<Mark>(R"({"Point":{"x":1}})"), "missing field `y`");
  EXPECT_EQ(read_error<Mark>(R"({"Point":[1,2],"Label":"x"})"), "expected value");
  EXPECT_EQ(read_error<Mark>(R"({"Point":5})"), "invalid type: integer `5`, expected struct variant Point");

  auto h = base::json::read<Holder>(R"({"marks":[],"by_number":{"10":"a","2":"b","10":"c"},"by_label":{"x":1},)"
                                    R"("by_finger":{"Two":true},"hashed":{"a":-1},"tags":["a","a"],"pair":[1,"p"],)"
                                    R"("nothing":null,"cleared":null})");
  ASSERT_TRUE(h.has_value()) << h.error();
  EXPECT_EQ(h->by_number.at(10), "c");  // a repeated map key: the later value wins
  EXPECT_EQ(h->by_label.at(Label{"x"}), 1);
  EXPECT_TRUE(h->by_finger.at(ZorvFinger::Two));
  EXPECT_EQ(h->tags.size(), 1u);
  EXPECT_EQ((read_error<std::map<uint32_t, int>>)(R"({"x":1})"),
            "invalid value: expected key to be a number in quotes");
  EXPECT_EQ((read_error<std::map<uint8_t, int>>)(R"({"300":1})"), "invalid value: string \"300\", expected u8");
  EXPECT_EQ((read_error<std::map<ZorvFinger, int>>)(R"({"Six":1})"),
            "unknown variant `Six`, expected one of `One`, `Two`, `Three`, `Four`, `Thumb`");
  EXPECT_EQ(read_error<Cleared>("{}"), "invalid type: map, expected unit struct Cleared");
}

TEST(JsonRead, ListsOfBools) {
  EXPECT_EQ(base::json::write(std::vector<bool>{true, false}), "[true,false]");
  auto v = base::json::read<std::vector<bool>>("[false,true,true]");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, (std::vector<bool>{false, true, true}));
}

TEST(JsonRead, RoundTripsEverythingTheWriterWrites) {
  Holder h;
  h.marks = {Cleared{}, Point{0.1f, 3.4028235e38f}, Label{"\u2713\n"}};
  h.by_number = {{0, ""}, {4294967295u, "max"}};
  h.by_label = {{Label{"k"}, 255}};
  h.by_finger = {{ZorvFinger::Thumb, false}};
  h.hashed = {{"a", std::numeric_limits<int32_t>::min()}};
  h.tags = {"x", "y"};
  h.pair = {0, "p"};
  for (bool pretty : {false, true}) {
    const std::string text = pretty ? base::json::write_pretty(h) : base::json::write(h);
    auto back = base::json::read<Holder>(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(base::json::write(*back), base::json::write(h));
  }
}

// ---- every failure kind ----

TEST(JsonFailures, EveryKindHasItsText) {
  struct Row {
    const char* what;
    std::string (*read)(std::string_view);
    std::string text;
    std::string error;
  };
  auto text_data = [](std::string_view s) { return read_error<TextData>(s); };
  auto numbers = [](std::string_view s) { return read_error<Numbers>(s); };
  auto u8 = [](std::string_view s) { return read_error<uint8_t>(s); };
  auto ints = [](std::string_view s) { return read_error<std::vector<int16_t>>(s); };
  auto pair = [](std::string_view s) { return read_error<std::pair<int, int>>(s); };
  auto arr = [](std::string_view s) { return read_error<std::array<int, 2>>(s); };
  auto str = [](std::string_view s) { return read_error<std::string>(s); };
  auto boolean = [](std::string_view s) { return read_error<bool>(s); };
  std::string deep_ok = std::string(R"({"id":)") + std::string(126, '[') + std::string(126, ']') + "}";
  std::string deep_bad = std::string(R"({"id":)") + std::string(127, '[') + std::string(127, ']') + "}";
  const std::vector<Row> rows = {
      {"a repeated key", text_data, R"({"id":"a","color":[1,2,3,4],"color":[1,2,3,4]})", "duplicate field `color`"},
      {"a missing required field", text_data,
       R"({"id":"t1","author":"ann","page_index":3,"pos":[0.5,0.25],"text":"hi","color":[255,0,0,255]})",
       "missing field `size`"},
      {"the first missing field in declaration order", text_data, R"({"size":1})", "missing field `id`"},
      {"an array one element short", text_data, R"(["t1","ann",3,[0.5,0.25],"hi",[255,0,0,255]])",
       "invalid length 6, expected struct TextData with 7 elements"},
      {"an empty array", text_data, "[]", "invalid length 0, expected struct TextData with 7 elements"},
      {"an array one element long", text_data, R"(["t1","ann",3,[0.5,0.25],"hi",[255,0,0,255],20.0,1])",
       "trailing characters"},
      {"a record given as a string", text_data, R"("x")", "invalid type: string \"x\", expected struct TextData"},
      {"a record given as true", text_data, "true", "invalid type: boolean `true`, expected struct TextData"},
      {"a field of the wrong type", text_data, R"({"id":5})", "invalid type: integer `5`, expected a string"},
      {"a nesting of 128 levels", text_data, deep_bad, "recursion limit exceeded"},
      {"a nesting of 127 levels is read (the field is skipped)", text_data, deep_ok,
       "invalid type: sequence, expected a string"},
      {"u8 above its width", u8, "256", "invalid value: integer `256`, expected u8"},
      {"u8 below zero", u8, "-1", "invalid value: integer `-1`, expected u8"},
      {"a fraction for an integer", u8, "1.5", "invalid type: floating point `1.5`, expected u8"},
      {"a whole float for an integer", u8, "1.0", "invalid type: floating point `1`, expected u8"},
      {"a string for an integer", u8, R"("1")", "invalid type: string \"1\", expected u8"},
      {"null for an integer", u8, "null", "invalid type: null, expected u8"},
      {"i16 above its width", ints, "[1,32768]", "invalid value: integer `32768`, expected i16"},
      {"i16 below its width", ints, "[-32769]", "invalid value: integer `-32769`, expected i16"},
      {"i8 out of width in a record", numbers, R"({"u8":0,"i8":-129})", "invalid value: integer `-129`, expected i8"},
      {"u16 out of width", numbers, R"({"u8":0,"i8":0,"u16":65536})", "invalid value: integer `65536`, expected u16"},
      {"u32 out of width", numbers, R"({"u8":0,"i8":0,"u16":0,"i16":0,"u32":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {"i32 out of width", numbers, R"({"u8":0,"i8":0,"u16":0,"i16":0,"u32":0,"i32":2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {"u64 below zero", numbers, R"({"u8":0,"i8":0,"u16":0,"i16":0,"u32":0,"i32":0,"u64":-1})",
       "invalid value: integer `-1`, expected u64"},
      {"i64 above its width", numbers,
       R"({"u8":0,"i8":0,"u16":0,"i16":0,"u32":0,"i32":0,"u64":0,"i64":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"an integer beyond u64 is a float", numbers,
       R"({"u8":0,"i8":0,"u16":0,"i16":0,"u32":0,"i32":0,"u64":18446744073709551616})",
       "invalid type: floating point `18446744073709552000`, expected u64"},
      {"a bool as a number", boolean, "1", "invalid type: integer `1`, expected a boolean"},
      {"a tuple too short", pair, "[1]", "invalid length 1, expected a tuple of size 2"},
      {"a tuple too long", pair, "[1,2,3]", "trailing characters"},
      {"an array too short", arr, "[1]", "invalid length 1, expected an array of length 2"},
      {"a sequence given as a map", ints, "{}", "invalid type: map, expected a sequence"},
      {"a string given as a sequence", str, "[]", "invalid type: sequence, expected a string"},
      {"a string with control escapes in the error", str, "\"a\\\"\\n\"", "(read)"},
      {"trailing characters", u8, "1 2", "trailing characters at line 1 column 3"},
      {"a trailing word", text_data, std::string(kTextObject) + "\n x", "trailing characters at line 2 column 2"},
      {"a number out of range", u8, "1e400", "number out of range at line 1 column 5"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.read(r.text), r.error) << r.what;
  }
  EXPECT_EQ(read_error<std::string>(R"(5)"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(read_error<uint8_t>(R"("a\"b")"), "invalid type: string \"a\\\"b\", expected u8");
}

TEST(JsonFailures, SyntaxErrorsAreSentencesWithAPosition) {
  const char* bad[] = {"",        "   ",   "[1,2",     "{\"a\":}",  "{\"a\" 1}",  "tru",        "[1,]",        "{,}",
                       "\"\\x\"", "\"abc", "01",       "1.",        "[1 2]",      "{\"a\":1,}", "\"\\ud800\"", "nul",
                       "-",       "+1",    "\"\xff\"", "\"a\x01\"", "[\"\xc3\"]", "{1:2}"};
  for (const char* s : bad) {
    auto r = base::json::read<std::vector<int>>(s);
    ASSERT_FALSE(r.has_value()) << s;
    EXPECT_NE(r.error().find(" at line "), std::string::npos) << s << " -> " << r.error();
    EXPECT_TRUE(nlohmann::json::accept(base::json::quote(r.error()))) << "the sentence is valid UTF-8: " << r.error();
  }
}

TEST(JsonFailures, EveryPrefixAndCorruptionGivesAnErrorValue) {
  MiniSidecar s;
  s.pdf_path = "a.pdf";
  s.embedded_pdf = std::vector<uint8_t>{1, 2, 3};
  s.texts["t"] = TextData{"t", "a", 1, {1, 2}, "x", {1, 2, 3, 4}, 5};
  s.comments["c"] = CommentData{"c", "a", 1, {1, 2}, "x", {1, 2, 3, 4}, 9};
  s.lh_stamps["z"] = ZorvStampData{"z", "a", 1, {1, 2}, ZorvFinger::Two, {}, 3};
  s.private_comments = {"p"};
  const std::string text = base::json::write_pretty(s);
  ASSERT_TRUE(base::json::read<MiniSidecar>(text).has_value());
  for (std::size_t n = 0; n < text.size(); ++n) {
    EXPECT_FALSE(base::json::read<MiniSidecar>(text.substr(0, n)).has_value()) << n;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (char c : {'"', '{', ']', '9', 'x', '\0'}) {
      std::string t = text;
      t[i] = c;
      (void)base::json::read<MiniSidecar>(t);  // a value or an error, never a crash
    }
  }
}

TEST(JsonFailures, DeepNestingDoesNotExhaustTheStack) {
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  EXPECT_EQ(read_error<std::vector<int>>(deep), "recursion limit exceeded");
  const std::string deep_obj = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "{\"a\":";
    return s;
  }();
  EXPECT_EQ(read_error<TextData>(deep_obj), "recursion limit exceeded");
}

// ---- nlohmann values ----

TEST(JsonValues, ReadValueToValueAndWriteValue) {
  const nlohmann::json v = nlohmann::json::parse(kTextObject);
  auto t = base::json::read_value<TextData>(v);
  ASSERT_TRUE(t.has_value()) << t.error();
  EXPECT_EQ(t->text, "hi");
  EXPECT_EQ(base::json::read_value<TextData>(nlohmann::json::array()).error(),
            "invalid length 0, expected struct TextData with 7 elements");
  const nlohmann::json back = base::json::to_value(*t);
  EXPECT_EQ(back.at("size").get<double>(), 20.0);
  EXPECT_EQ(base::json::write_value(nlohmann::json::parse(R"({"b":[1,2.5,"x",null,true],"a":{}})")),
            R"({"a":{},"b":[1,2.5,"x",null,true]})");
  EXPECT_EQ(base::json::write_value(nlohmann::json::parse(R"({"a":[1]})"), true), "{\n  \"a\": [\n    1\n  ]\n}");
}

// ---- the float formatter against independent shortest digits (golden/make_float_vectors.py:
// f64 from Python's repr, f32 from an exact search with fractions) ----

namespace {
// The significant digits and decimal exponent of a formatted number: "0.00015" -> ("15", -4).
std::pair<std::string, int> digits_of(std::string s) {
  if (!s.empty() && s[0] == '-') s.erase(0, 1);
  int exp = 0;
  const auto e = s.find('e');
  if (e != std::string::npos) {
    exp = std::stoi(s.substr(e + 1));
    s.resize(e);
  }
  const auto dot = s.find('.');
  const std::string ip = dot == std::string::npos ? s : s.substr(0, dot);
  const std::string fp = dot == std::string::npos ? "" : s.substr(dot + 1);
  std::string all = ip + fp;
  std::size_t lead = 0;
  while (lead < all.size() && all[lead] == '0') ++lead;
  const int exp10 = exp + static_cast<int>(ip.size()) - 1 - static_cast<int>(lead);
  std::string digits = all.substr(lead);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits.empty() ? "0" : digits, exp10};
}
}  // namespace

TEST(JsonFloat, DigitsAgreeWithAnIndependentShortestSearch) {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) + "/base/tests/golden/float_vectors.txt");
  std::string kind, bits, digits;
  int exp = 0, f32s = 0, f64s = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    ls >> kind >> bits >> digits >> exp;
    const uint64_t b = std::stoull(bits, nullptr, 16);
    std::string text;
    if (kind == "f32") {
      const uint32_t b32 = static_cast<uint32_t>(b);
      float f;
      std::memcpy(&f, &b32, 4);
      text = base::json::format_f32(f);
      ++f32s;
    } else {
      double d;
      std::memcpy(&d, &b, 8);
      text = base::json::format_f64(d);
      ++f64s;
    }
    const auto got = digits_of(text);
    ASSERT_EQ(got.first, digits) << line << " -> " << text;
    ASSERT_EQ(got.second, exp) << line << " -> " << text;
  }
  EXPECT_GE(f32s, 3000);
  EXPECT_GE(f64s, 3000);
}

TEST(JsonCustom, ATypeMayReadItsOwnForm) {
  auto m = base::json::read<Metronome>(R"({"pulse":{"bpm":"fast","beats":3,"x":[1]},"on":true})");
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_EQ(m->pulse.bpm, 120);
  EXPECT_EQ(m->pulse.beats, 3);
  EXPECT_TRUE(m->on);
  auto n = base::json::read<Metronome>(R"({"pulse":7,"on":false})");
  ASSERT_TRUE(n.has_value()) << n.error();
  EXPECT_EQ(n->pulse.beats, 4);
  EXPECT_EQ(read_error<Metronome>(R"({"pulse":{"bpm":1,"bpm":2},"on":true})"), "duplicate field `bpm`");
  // The default writer still applies (no custom writer declared).
  EXPECT_EQ(base::json::write(*m), R"({"pulse":{"bpm":120,"beats":3},"on":true})");
}

namespace {

// Every field defaulted but one; one key read by the record's own hook, leniently.
struct Settings {
  std::string name;
  uint8_t level = 3;
  std::map<std::string, int> counts;
  TESSALINE_RECORD(Settings, name, level, counts)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted(), base::required("name"), base::hooked("level"))
  static Settings tessaline_default() { return {"", 9, {}}; }
  static bool tessaline_json_field(base::json::Cursor& c, Settings& out, std::string_view key) {
    EXPECT_EQ(key, "level");
    base::json::read_or<uint8_t>(c, out.level, 1);
    return true;
  }
};

}  // namespace

TEST(JsonOptions, RequiredKeysHookedKeysAndReadingOptions) {
  auto s = base::json::read<Settings>(R"({"name":"a"})");
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(s->level, 9);  // the missing key takes the record's default
  EXPECT_EQ(read_error<Settings>(R"({"level":2})"), "missing field `name`");
  EXPECT_EQ(base::json::read<Settings>(R"({"name":"a","level":"high"})")->level, 1);  // the hook's fallback
  EXPECT_EQ(base::json::read<Settings>(R"(["a",[7]])")->level, 1);
  EXPECT_EQ(read_error<Settings>(R"({"name":"a","level":2,"level":3})"), "duplicate field `level`");

  const std::string repeated = R"({"name":"a","counts":{"k":1,"k":2}})";
  EXPECT_EQ(base::json::read<Settings>(repeated)->counts.at("k"), 2);
  auto strict = base::json::read<Settings>(repeated, {.repeated_map_key_fails = true});
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error(), "duplicate key `k`");

  // The object and depth - 1 arrays inside it.
  const auto nested = [](int depth) {
    return R"({"name":"a","x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  EXPECT_TRUE(base::json::read<Settings>(nested(127)).has_value());
  EXPECT_EQ(base::json::read<Settings>(nested(128)).error().rfind("recursion limit exceeded", 0), 0u);
  EXPECT_TRUE(base::json::read<Settings>(nested(128), {.max_depth = 128}).has_value());
  EXPECT_FALSE(base::json::read<Settings>(nested(129), {.max_depth = 128}).has_value());
}

TEST(JsonRead, FromBytes) {
  const std::string text = R"({"x":1,"y":2})";
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  auto p = base::json::read<Point>(std::span<const uint8_t>(bytes));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->y, 2.0f);
  auto q = base::json::read<Point>(bytes);
  ASSERT_TRUE(q.has_value());
}

namespace {

struct KeyBinding {
  char32_t key;
  std::map<char32_t, std::string> actions;
  TESSALINE_RECORD(KeyBinding, key, actions)
  bool operator==(const KeyBinding&) const = default;
};

TEST(JsonChar, WrittenAndReadAsOneCharacterStrings) {
  const KeyBinding b{U'\u00e9', {{U'a', "next"}, {U'\U0001D11E', "clef"}}};
  const std::string text = base::json::write(b);
  EXPECT_EQ(text, "{\"key\":\"\u00e9\",\"actions\":{\"a\":\"next\",\"\U0001D11E\":\"clef\"}}");
  auto back = base::json::read<KeyBinding>(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, b);
}

TEST(JsonChar, RefusesAnythingButOneCharacter) {
  struct Case {
    const char* text;
    const char* error_part;
  };
  const Case cases[] = {
      {R"({"key":"ab","actions":{}})", "expected a character"},
      {R"({"key":"","actions":{}})", "expected a character"},
      {R"({"key":97,"actions":{}})", "invalid type"},
      {R"({"key":"a","actions":{"xy":"next"}})", "expected a character"},
  };
  for (const auto& c : cases) {
    auto r = base::json::read<KeyBinding>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(r.error().find(c.error_part), std::string::npos) << c.text << " -> " << r.error();
  }
}

}  // namespace
