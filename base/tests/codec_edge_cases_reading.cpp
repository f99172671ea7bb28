// The rows of the codec's edge case table about reading (the table is run in codec_test.cpp).
#include "base/tests/codec_edge_cases.hpp"

#include "base/tests/codec_test_support.hpp"

namespace codec_test {

// Builds rows that each pair a sentence with a closure, which makes its bytes, decodes them and
// checks the value or the failure. The closures capture nothing from this function, so they can
// run after it has returned, when codec_test.cpp moves them into its own table. A failed ASSERT
// leaves only its own closure, so later rows still run. The allocation counter g_alloc is shared
// state, and the row that measures it resets it first.
std::vector<EdgeCase> reading_edge_cases() {
  return {
      {"a record followed by extra bytes decodes leniently and fails strictly",
       [] {
         Bytes b = base::encode_record(Point{1, 2});
         b.push_back(0xAA);
         auto lenient = base::decode_lenient<Point>(b);
         ASSERT_TRUE(lenient.has_value());
         EXPECT_EQ(*lenient, (Point{1, 2}));
         base::DecodeFailure kind{};
         // Both readers get the same bytes: the lenient one stops after the point and ignores
         // 0xAA, while the strict one counts it as the 1 byte left over.
         auto strict = base::decode_strict<Point>(b, &kind);
         ASSERT_FALSE(strict.has_value());
         EXPECT_EQ(kind, base::DecodeFailure::trailing_bytes);
         EXPECT_EQ(strict.error(), "The data has 1 byte left over after the value.");
       }},
      {"a record cut one byte short fails in both readers",
       [] {
         const TextData t{"t", 1, {1, 2}, "x", {1, 2, 3, 4}, 5, 6};
         Bytes b = base::encode_record(t);
         // The missing byte belongs to the last field, so the fields before it read normally.
         // Leniency covers extra bytes, not missing ones.
         b.pop_back();
         EXPECT_EQ(failure_of<TextData>(b, false), base::DecodeFailure::end_of_input);
         EXPECT_EQ(failure_of<TextData>(b, true), base::DecodeFailure::end_of_input);
         EXPECT_EQ(base::decode_lenient<TextData>(b).error(), "The data ended before the value was complete.");
       }},
      {"an optional tag byte of 0x02 fails",
       [] { EXPECT_EQ(failure_of<std::optional<uint8_t>>(hex("02 05")), base::DecodeFailure::bad_option_tag); }},
      {"a bool byte of 0x02 fails", [] { EXPECT_EQ(failure_of<bool>(hex("02")), base::DecodeFailure::bad_bool); }},
      {"a map whose count says 2^40 entries but whose input ends after three bytes fails with "
       "end of input, having reserved no more than 1 MiB",
       [] {
         // The count is eight bytes, so the input is 11 bytes long and claims 2^40 entries.
         Bytes b = base::encode_record(uint64_t{1} << 40);
         b.insert(b.end(), {1, 2, 3});
         for (int kind = 0; kind < 2; ++kind) {
           // Reset on each pass, so that the peak and live figures belong to one map type alone.
           g_alloc = {};
           base::DecodeFailure f{};
           bool ok = kind == 0 ? base::decode_lenient<CountedUMap>(b, &f).has_value()
                               : base::decode_lenient<CountedMap>(b, &f).has_value();
           EXPECT_FALSE(ok);
           EXPECT_EQ(f, base::DecodeFailure::end_of_input);
           EXPECT_LE(g_alloc.peak, kMiB);
           // Nothing may stay allocated once the failed decode has dropped its partly built map.
           EXPECT_EQ(g_alloc.live, 0u);
         }
       }},
      {"an enumeration index equal to the number of variants fails",
       [] {
         base::DecodeFailure f{};
         auto r = base::decode_strict<Finger>(hex("05 00 00 00"), &f);
         ASSERT_FALSE(r.has_value());
         EXPECT_EQ(f, base::DecodeFailure::bad_variant_index);
         EXPECT_EQ(r.error(), "invalid value: integer `5`, expected variant index 0 <= i < 5");
         // The last valid index, 4, must still read: together with the 5 above it pins the bound
         // from both sides.
         EXPECT_TRUE(base::decode_strict<Finger>(hex("04 00 00 00")).has_value());
       }},
      {"a map encoded with a key twice decodes to one entry holding the second value",
       [] {
         // The count is of entries written, not of distinct keys: 2 here, though the decoded map
         // has size 1. Both entries must be consumed, or the strict reader would find bytes left
         // over.
         Bytes b = base::encode_record(uint64_t{2});
         for (auto [k, v] : {std::pair{"k", 1u}, std::pair{"k", 2u}}) {
           const Bytes kb = base::encode_record(std::string(k));
           const Bytes vb = base::encode_record(uint32_t{v});
           append(b, kb);
           append(b, vb);
         }
         auto m = base::decode_strict<std::map<std::string, uint32_t>>(b);
         ASSERT_TRUE(m.has_value());
         EXPECT_EQ(*m, (std::map<std::string, uint32_t>{{"k", 2}}));
         auto u = base::decode_strict<std::unordered_map<std::string, uint32_t>>(b);
         ASSERT_TRUE(u.has_value());
         EXPECT_EQ(u->size(), 1u);
         EXPECT_EQ(u->at("k"), 2u);
       }},
      {"two encodings of the same map with different entry orders decode to equal maps",
       [] {
         auto entry = [](uint32_t k, const std::string& v) {
           Bytes b = base::encode_record(k);
           const Bytes vb = base::encode_record(v);
           append(b, vb);
           return b;
         };
         Bytes one = base::encode_record(uint64_t{2});
         // Copied while it holds only the count, so the two encodings differ in nothing but the
         // order of their entries.
         Bytes two = one;
         const Bytes a = entry(1, "a"), c = entry(2, "c");
         append(one, a);
         append(one, c);
         append(two, c);
         append(two, a);
         // Without this the row could pass on two identical inputs and prove nothing about order.
         ASSERT_NE(one, two);
         using M = std::unordered_map<uint32_t, std::string>;
         auto m1 = base::decode_strict<M>(one), m2 = base::decode_strict<M>(two);
         ASSERT_TRUE(m1.has_value() && m2.has_value());
         EXPECT_EQ(*m1, *m2);
         // Written again, either gives one of the two orders, at the same length.
         const Bytes again = base::encode_record(*m1);
         // A hash table's iteration order is unspecified, so neither order can be demanded; with
         // two entries these are the only two possible.
         EXPECT_TRUE(again == one || again == two);
       }},
  };
}

}  // namespace codec_test
