// The exact JSON writer: records in declaration order, the forms of enums, variants, newtypes and
// maps, field options, string escapes and the pretty layout.
#include "base/tests/json_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace json_test;

TEST(JsonWrite, RecordsInDeclarationOrderCompactAndPretty) {
  const TextData t{"t1", "ann", 3, {0.5f, 0.25f}, "hi", {255, 0, 0, 255}, 20.0f};
  // The reader's tests read this same sample, so a change to field order or number form shows up
  // here as well as there.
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
  // Whole floats keep their fraction, so 1 becomes 1.0. The default on `timestamp` matters only to
  // reading: an absent value is still written, as null.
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
  // An empty list stays closed as [] at any depth, while a filled one puts each element on its own
  // line, two spaces deeper.
  EXPECT_EQ(base::json::write_pretty(std::vector<std::vector<int>>{{}, {1}}), "[\n  [],\n  [\n    1\n  ]\n]");
  EXPECT_EQ(base::json::write_pretty(std::vector<int>{}), "[]");
}

TEST(JsonWrite, SerdeFormsOfEnumsVariantsNewtypesAndMaps) {
  Holder h;
  h.marks = {Cleared{}, Point{1, -2.5f}, Label{"x"}};
  // Keys are ordered as numbers and quoted only in the text: 2 comes before 10, where sorting them
  // as strings would put "10" first.
  h.by_number = {{10, "ten"}, {2, "two"}};
  h.by_label = {{Label{"b"}, 2}, {Label{"a"}, 1}};
  // Enum keys follow the order of the enumerators, so One precedes Thumb although Thumb is listed
  // first here.
  h.by_finger = {{ZorvFinger::Thumb, true}, {ZorvFinger::One, false}};
  // An unordered map has no order of its own, so the expected text has the keys sorted: z, a, m
  // come out as a, m, z. The tags are sorted likewise. Without that the same record could give
  // different texts.
  h.hashed = {{"z", 1}, {"a", 2}, {"m", 3}};
  h.tags = {"q", "b", "k"};
  h.pair = {7, "seven"};
  EXPECT_EQ(base::json::write(h), R"({"marks":["Cleared",{"Point":{"x":1.0,"y":-2.5}},{"Label":"x"}],)"
                                  R"("by_number":{"2":"two","10":"ten"},"by_label":{"a":1,"b":2},)"
                                  R"("by_finger":{"One":false,"Thumb":true},"hashed":{"a":2,"m":3,"z":1},)"
                                  R"("tags":["b","k","q"],"pair":[7,"seven"],"nothing":null,"cleared":null})");
  EXPECT_EQ(base::json::write(ZorvFinger::Three), "\"Three\"");
  EXPECT_EQ(base::json::write(Label{"only"}), "\"only\"");
  // Bytes are written as a list of numbers, never as a string.
  EXPECT_EQ(base::json::write(std::vector<uint8_t>{37, 80, 68, 70}), "[37,80,68,70]");
  EXPECT_EQ(base::json::write_pretty(Mark{Point{1, 2}}), "{\n  \"Point\": {\n    \"x\": 1.0,\n    \"y\": 2.0\n  }\n}");
}

TEST(JsonWrite, FieldOptionsRenameAndOmit) {
  // `kind` goes out under its new name `type`, and `default_` loses its trailing underscore.
  // `extra` is left out altogether when absent, where a plain optional would give null.
  Renamed r{"k", 5, std::nullopt};
  EXPECT_EQ(base::json::write(r), R"({"type":"k","default":5})");
  r.extra = 3;
  EXPECT_EQ(base::json::write(r), R"({"type":"k","default":5,"extra":3})");
  auto back = base::json::read<Renamed>(R"({"default":1,"type":"t"})");
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->kind, "t");
  EXPECT_EQ(back->default_, 1u);
  EXPECT_FALSE(back->extra.has_value());
  // The new name replaces the old one. `kind` now counts as an unknown key and is skipped, so the
  // error is about the missing `type`.
  EXPECT_EQ(read_error<Renamed>(R"({"kind":"t","default":1})"), "missing field `type`");
}

TEST(JsonWrite, StringEscapes) {
  EXPECT_EQ(base::json::quote("a\"b\\c/d"), R"("a\"b\\c/d")");
  EXPECT_EQ(base::json::quote("\b\f\n\r\t"), R"("\b\f\n\r\t")");
  EXPECT_EQ(base::json::quote(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\x7f\"");
  // The explicit length is needed: built from the literal alone, the string would end at the zero
  // byte and be empty.
  EXPECT_EQ(base::json::quote(std::string("\0", 1)), R"("\u0000")");
  EXPECT_EQ(base::json::quote("h\u00e9 \u2713 \U0001D11E"), "\"h\u00e9 \u2713 \U0001D11E\"");
  // Bytes that are not UTF-8 never make invalid JSON.
  EXPECT_EQ(base::json::quote("a\xff"
                              "b\xc3"),
            "\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\"");
}
