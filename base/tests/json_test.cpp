// The strict JSON reader: records in object and array form, defaults, optionals and nulls, the
// sidecar's array-form rules, lists of bools and reading from bytes.
#include "base/tests/json_test_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

using namespace json_test;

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

TEST(JsonRead, KeysInAnyOrderAndRepeatsAfterAWrap) {
  // The fields' lookup starts after the last key found; keys in another order read the same, and
  // a key repeated once the lookup has wrapped round is still refused.
  const auto in_order = base::json::read<TextData>(kTextObject);
  ASSERT_TRUE(in_order.has_value()) << in_order.error();
  const auto reversed = base::json::read<TextData>(
      R"({"size":20.0,"color":[255,0,0,255],"text":"hi","pos":[0.5,0.25],"page_index":3,"author":"ann","id":"t1"})");
  ASSERT_TRUE(reversed.has_value()) << reversed.error();
  EXPECT_EQ(*reversed, *in_order);
  EXPECT_EQ(read_error<TextData>(R"({"text":"a","size":1,"id":"x","text":"b"})"), "duplicate field `text`");
  EXPECT_EQ(read_error<TextData>(R"({"size":1,"id":"x","size":2})"), "duplicate field `size`");
}

TEST(JsonRead, NestedListsAndEscapedStrings) {
  // Lists sized from the text before they are read, nested, with strings plain and escaped.
  const auto v = base::json::read<std::vector<std::vector<std::string>>>(
      R"([[],["a","b\"c",""],[["x"]]])");
  EXPECT_FALSE(v.has_value());
  const auto w = base::json::read<std::vector<std::vector<std::string>>>(R"([[],["a","b\"c","","\u00e9"],["z"]])");
  ASSERT_TRUE(w.has_value()) << w.error();
  EXPECT_EQ(*w, (std::vector<std::vector<std::string>>{{}, {"a", "b\"c", "", "\u00e9"}, {"z"}}));
}

TEST(JsonRead, ListsOfBools) {
  EXPECT_EQ(base::json::write(std::vector<bool>{true, false}), "[true,false]");
  auto v = base::json::read<std::vector<bool>>("[false,true,true]");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, (std::vector<bool>{false, true, true}));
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

