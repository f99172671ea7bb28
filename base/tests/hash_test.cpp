/*
 * Checks two hash families against outside references and against themselves. SipHash-1-3 is
 * compared with recorded CPython hashes and with a python3 run during the test, using keys that
 * python_keys() derives from the seed. FNV-1a is compared with fixed values. Both are also fed in
 * pieces, which must give the same result as hashing the input in one call.
 */
#include "base/src/hash.hpp"
#include "tests/support/run_tool.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads two digits per byte, so "616263" gives the bytes of "abc"; an odd last digit is ignored.
std::vector<std::uint8_t> from_hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(std::uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// CPython's hash of bytes is SipHash-1-3 as a signed 64-bit value.
std::int64_t as_python(std::uint64_t h) { return static_cast<std::int64_t>(h); }

// One input with the signed hash expected under each of two seeds.
struct PyCase {
  const char* hex;
  std::int64_t seed0;     // PYTHONHASHSEED=0: keys (0, 0)
  std::int64_t seed1234;  // PYTHONHASHSEED=1234
};

// Recorded from python3 3.11: hash(bytes.fromhex(...)).
const PyCase kPython[] = {
    {"61", 4644417185603328019, 3563918603984082970},
    {"616263", -4594863902769663758, 5538344200627557701},
    {"68656c6c6f20776f726c64", -5642461784034726774, -2018881007772816191},
    {"3132333435363738", 3785724242978802311, -5805657017212944264},
    {"31323334353637", -6684075128579576191, 7677054301888111674},
    {"000102030405060708090a0b0c0d0e0f", -8542738587087157833, 3485877879647877810},
    {"00", 7541581120933061747, -6922912892724326160},
    {"ff", 3476900567878811119, -8604684039602955358},
    {"54657373616c696e65", 3735790559215259293, -8833127969504277366},
};

// The keys CPython derives from PYTHONHASHSEED=n (n != 0): a linear congruential generator fills
// its secret, whose first two little-endian words are the SipHash keys.
std::pair<std::uint64_t, std::uint64_t> python_keys(unsigned seed) {
  std::uint8_t secret[16];
  unsigned x = seed;
  for (auto& b : secret) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. For seed 1234 the
    // first x is 266623053, and its bits 16 to 23 give 0xe4 as the first byte.
    x = x * 214013u + 2531011u;
    b = std::uint8_t((x >> 16) & 0xff);
  }
  std::uint64_t k0 = 0, k1 = 0;
  // Going from the highest index down leaves secret[0] and secret[8] in the lowest bytes, so the
  // words are little-endian on any host.
  for (int i = 7; i >= 0; --i) {
    k0 = (k0 << 8) | secret[i];
    k1 = (k1 << 8) | secret[8 + i];
  }
  return {k0, k1};
}

TEST(SipHash13, MatchesRecordedCPythonValues) {
  const auto [k0, k1] = python_keys(1234);
  for (const auto& c : kPython) {
    const auto bytes = from_hex(c.hex);
    EXPECT_EQ(as_python(base::siphash13(bytes)), c.seed0) << c.hex;
    EXPECT_EQ(as_python(base::siphash13(bytes, k0, k1)), c.seed1234) << c.hex;
  }
  // The text overload must hash the same bytes as the span overload: this is the value recorded
  // for 616263.
  EXPECT_EQ(as_python(base::siphash13(std::string_view("abc"))), -4594863902769663758);
}

TEST(SipHash13, AgreesWithPythonAtTestTime) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  // Lengths 1 to 40 cover every tail length and several whole blocks.
  std::vector<std::string> inputs;
  std::string hex;
  // Each input extends the previous one by a byte, starting 30, 3055. Length 0 is left out because
  // CPython hashes empty bytes to 0 without running SipHash.
  for (int len = 1; len <= 40; ++len) {
    // Two hex digits and the terminating NUL.
    char b[3];
    std::snprintf(b, sizeof b, "%02x", (len * 37 + 11) & 0xff);
    hex += b;
    inputs.push_back(hex);
  }
  std::vector<std::string> argv = {"python3", "-c",
                                   "import sys; [print(hash(bytes.fromhex(a))) for a in sys.argv[1:]]"};
  argv.insert(argv.end(), inputs.begin(), inputs.end());
  for (unsigned seed : {0u, 1234u}) {
    // The seed must be in the environment when Python starts, so each seed needs its own run. One
    // run prints a line per input, in argument order.
    const auto python = test_support::run_tool(argv, {.env = {"PYTHONHASHSEED=" + std::to_string(seed)}});
    ASSERT_EQ(python.status, 0) << python.err;
    const std::string& out = python.out;
    ASSERT_FALSE(out.empty());
    // Seed 0 means zero keys in CPython. It cannot go through python_keys(), whose generator would
    // produce nonzero bytes from it.
    const auto [k0, k1] = seed == 0 ? std::pair<std::uint64_t, std::uint64_t>{0, 0} : python_keys(seed);
    std::istringstream lines(out);
    for (const auto& h : inputs) {
      std::int64_t expected = 0;
      // Too few output lines stop the test here instead of comparing against a stale number.
      ASSERT_TRUE(lines >> expected);
      std::int64_t ours = as_python(base::siphash13(from_hex(h), k0, k1));
      if (ours == -1) ours = -2;  // CPython reserves -1
      EXPECT_EQ(ours, expected) << "seed " << seed << " input " << h;
    }
  }
}

TEST(SipHash13, IncrementalFeedingMatchesOneShotAtEverySplit) {
  // 41 bytes are five whole blocks of eight and one tail byte, so pieces can end inside a block,
  // on its edge or in the tail.
  std::vector<std::uint8_t> data(41);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7 + 3);
  const std::uint64_t whole = base::siphash13(data, 5, 9);
  for (std::size_t a = 0; a <= data.size(); ++a) {
    // The first cut takes every position and the second moves on by three from it. Pieces may be
    // empty, and an empty write must not change the hash.
    for (std::size_t b = a; b <= data.size(); b += 3) {
      base::SipHasher13 h(5, 9);
      std::span<const std::uint8_t> s(data);
      h.write(s.subspan(0, a));
      h.write(s.subspan(a, b - a));
      h.write(s.subspan(b));
      ASSERT_EQ(h.finish(), whole) << a << " " << b;
    }
  }
  // Byte-at-a-time too, and finish() leaves the state usable.
  base::SipHasher13 h(5, 9);
  for (std::size_t i = 0; i < 20; ++i) h.write(std::span<const std::uint8_t>(&data[i], 1));
  EXPECT_EQ(h.finish(), base::siphash13(std::span(data).subspan(0, 20), 5, 9));
  // Continuing after finish() must reach the hash of all 41 bytes, which shows that finish() did
  // not fold its padding into the running state.
  h.write(std::span(data).subspan(20));
  EXPECT_EQ(h.finish(), whole);
}

TEST(SipHash13, LengthPrefixIsEightLittleEndianBytes) {
  base::SipHasher13 a;
  a.write_u64_le(0x0102030405060708ull);
  a.write("tail");
  base::SipHasher13 b;
  // The lowest byte, 08, comes first whatever the byte order of the host.
  const std::uint8_t le[] = {8, 7, 6, 5, 4, 3, 2, 1};
  b.write(std::span<const std::uint8_t>(le));
  b.write("tail");
  EXPECT_EQ(a.finish(), b.finish());
  // Keys matter and the empty input still hashes.
  EXPECT_NE(base::siphash13(std::string_view{}), base::siphash13(std::string_view{}, 1, 0));
}

TEST(Fnv1a, KnownValues) {
  struct Case {
    std::string_view text;
    std::uint32_t h32;
    std::uint64_t h64;
  };
  const Case cases[] = {
      {"", 0x811c9dc5u, 0xcbf29ce484222325ull},
      {"a", 0xe40c292cu, 0xaf63dc4c8601ec8cull},
      {"foobar", 0xbf9cf968u, 0x85944171f73967e8ull},
      {"Ana", 0x76b5f525u, 0xf999bc199ff42b65ull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::fnv1a32(c.text), c.h32) << c.text;
    EXPECT_EQ(base::fnv1a64(c.text), c.h64) << c.text;
    // The same characters viewed as bytes, so that the text and span overloads are held to one
    // result.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(base::fnv1a32(bytes), c.h32);
    EXPECT_EQ(base::fnv1a64(bytes), c.h64);
  }
  // Bytes above 0x7f are taken unsigned.
  EXPECT_EQ(base::fnv1a32(std::string_view("\xff", 1)), (0x811c9dc5u ^ 0xffu) * 16777619u);
}

TEST(Fnv1a, IncrementalMatchesOneShot) {
  base::Fnv1a64 h;
  h.write("foo");
  // A single byte written this way must count just like one inside a string: the pieces together
  // spell "foobar".
  h.write_u8('b');
  h.write(std::string_view("ar"));
  EXPECT_EQ(h.finish(), 0x85944171f73967e8ull);
  // An FNV-1a hash is also its complete running state, so passing the hash of "foo" as the start
  // value for "bar" gives the hash of "foobar".
  EXPECT_EQ(base::fnv1a32("bar", base::fnv1a32("foo")), 0xbf9cf968u);
}

}  // namespace
