// The binary record codec's three writers (vector, size, stream) agreeing. Every supported type
// round trip, sorted hash sets and prefix reading are in codec_round_trip_test.cpp.
#include "base/tests/codec_test_support.hpp"

using namespace codec_test;

// ---- the three writers ----

namespace {
// A stream buffer that accepts `limit` bytes, then fails every write.
class FailingBuf : public std::streambuf {
 public:
  explicit FailingBuf(std::size_t limit) : limit_(limit) {}
  std::string written;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    // The min keeps the unsigned subtraction from wrapping. With a limit of 1000 and 900 bytes
    // written, room is 100, so a write of 300 keeps its first 100 bytes.
    const std::size_t room = limit_ - std::min(limit_, written.size());
    const std::size_t take = std::min<std::size_t>(room, static_cast<std::size_t>(n));
    written.append(s, take);
    ++calls;
    // A count below n is how a stream buffer reports a short write; ostream::write then sets
    // badbit.
    return static_cast<std::streamsize>(take);
  }
  int_type overflow(int_type c) override {
    // No put area is set up, so a character sent alone through sputc arrives here, and eof reports
    // that it was refused.
    if (written.size() >= limit_ || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    written += traits_type::to_char_type(c);
    return c;
  }

 public:
  int calls = 0;

 private:
  std::size_t limit_;
};
}  // namespace

TEST(CodecWriters, SizeAndStreamAgreeWithTheVector) {
  std::map<std::string, TextData> texts;
  // The entries differ in length on purpose: text grows from 0 to 199 characters, and the
  // timestamp is absent for even i and present for odd i. A size computed from one typical entry
  // would not match.
  for (int i = 0; i < 200; ++i)
    texts["id" + std::to_string(i)] = TextData{"id" + std::to_string(i),
                                               static_cast<uint16_t>(i),
                                               {1.0f * i, 2},
                                               std::string(i, 'x'),
                                               {1, 2, 3, 4},
                                               20,
                                               i % 2 ? std::optional<int64_t>(i) : std::nullopt};
  const Bytes v = base::encode_record(texts);
  EXPECT_EQ(base::encoded_size(texts), v.size());
  std::ostringstream os;
  ASSERT_TRUE(base::encode_into(texts, os).has_value());
  EXPECT_EQ(os.str(), std::string(v.begin(), v.end()));
  // A value with a large byte string goes to the stream too.
  std::pair<std::string, Bytes> big{"pdf", Bytes(100000, 7)};
  std::ostringstream os2;
  ASSERT_TRUE(base::encode_into(big, os2).has_value());
  const Bytes vb = base::encode_record(big);
  EXPECT_EQ(os2.str(), std::string(vb.begin(), vb.end()));
}

TEST(CodecWriters, TheFirstFailedWriteStopsAndIsReturned) {
  std::pair<std::string, Bytes> value{"head", Bytes(200000, 9)};
  const Bytes full = base::encode_record(value);
  // The payload alone is 200000 bytes, so a limit of 1000 is certain to be hit partway through the
  // encoding.
  FailingBuf buf(1000);
  std::ostream os(&buf);
  auto r = base::encode_into(value, os);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("Could not write the data"), std::string::npos) << r.error();
  // What was written before the failure stays, and is a prefix of the encoding.
  EXPECT_EQ(buf.written.size(), 1000u);
  EXPECT_EQ(buf.written, std::string(full.begin(), full.begin() + 1000));
  const int calls = buf.calls;
  EXPECT_LE(calls, 2) << "no writes after the first failure";
}

TEST(CodecWriters, EncodeRecordAllocatesOnce) {
  // encode_record sizes first: the vector's capacity is exactly the size.
  std::vector<TextData> v(50, TextData{"abc", 1, {1, 2}, "hello", {1, 2, 3, 4}, 20, 5});
  const Bytes b = base::encode_record(v);
  // Growing the vector step by step would normally leave spare capacity. Here each element takes
  // 51 bytes (35 fixed, 3 for "abc", 5 for "hello", 8 for the timestamp), so the whole is 8 + 50 *
  // 51 = 2558.
  EXPECT_EQ(b.capacity(), b.size());
  EXPECT_EQ(b.size(), base::encoded_size(v));
}

TEST(CodecWriters, EncodeAppendAddsAfterExistingBytes) {
  // The marker byte would be lost if the writer cleared or overwrote its output; the result is
  // 0xAA followed by the eight bytes of the Point.
  Bytes out{0xAA};
  base::encode_append(Point{1, 2}, out);
  Bytes want{0xAA};
  const Bytes p = base::encode_record(Point{1, 2});
  append(want, p);
  EXPECT_EQ(out, want);
}

TEST(CodecWriters, HashTablesAreWrittenInTheirOwnOrder) {
  std::unordered_set<std::string> s;
  // 101 is prime and does not divide 7919, so the 100 keys are distinct but come in scattered
  // order: k0, k41, k82, k22 and so on.
  for (int i = 0; i < 100; ++i) s.insert("k" + std::to_string(i * 7919 % 101));
  std::unordered_map<uint32_t, std::string> m;
  // The product wraps modulo 2^32. The multiplier is odd, so different i still give different
  // keys.
  for (uint32_t i = 0; i < 50; ++i) m[i * 2654435761u] = std::to_string(i);
  // The count, then each element as the table iterates over it: nothing sorts them.
  Bytes set_bytes = base::encode_record(uint64_t{s.size()});
  // This must walk the same object that is encoded below: an equal set with another insertion
  // history may iterate in another order.
  for (const auto& e : s) append(set_bytes, base::encode_record(e));
  Bytes map_bytes = base::encode_record(uint64_t{m.size()});
  for (const auto& [k, v] : m) {
    append(map_bytes, base::encode_record(k));
    append(map_bytes, base::encode_record(v));
  }
  EXPECT_EQ(base::encode_record(s), set_bytes);
  EXPECT_EQ(base::encode_record(m), map_bytes);
  std::ostringstream os;
  ASSERT_TRUE(base::encode_into(m, os).has_value());
  EXPECT_EQ(os.str(), std::string(map_bytes.begin(), map_bytes.end()));
  EXPECT_EQ(base::encoded_size(s), set_bytes.size());
  EXPECT_EQ(base::decode_strict<std::unordered_set<std::string>>(set_bytes).value(), s);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments. Equality of hash tables ignores order, so the decoded table may iterate
  // differently.
  EXPECT_EQ((base::decode_strict<std::unordered_map<uint32_t, std::string>>(map_bytes).value()), m);
}

TEST(CodecWriters, FixedSizesAreKnownAtCompileTime) {
  using base::codec_detail::fixed_size;
  using base::codec_detail::kVariable;
  using base::codec_detail::min_size;
  static_assert(fixed_size<Point>() == 8);
  static_assert(fixed_size<Unit>() == 0);
  static_assert(fixed_size<std::array<Point, 3>>() == 24);
  // 1 + 4 + 8: an enum takes four bytes, and the encoding has none of the padding that sizeof
  // would include.
  static_assert(fixed_size<std::tuple<uint8_t, Finger, double>>() == 13);
  static_assert(fixed_size<TextData>() == kVariable);
  // In field order: the count of id, page_index, two floats in pos, the count of text, four color
  // bytes, size, and one byte telling that timestamp is absent. That makes 35 bytes with both
  // strings empty.
  static_assert(min_size<TextData>() == 8 + 2 + 8 + 8 + 4 + 4 + 1);
  static_assert(min_size<Shape>() == 4);
  // An eight-byte count, then ten Points of eight bytes each.
  EXPECT_EQ(base::encoded_size(std::vector<Point>(10)), 8u + 80u);
}
