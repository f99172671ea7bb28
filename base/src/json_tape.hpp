#pragma once
// The tape a JSON text is parsed into: its events in order, strings kept apart.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base::json::detail {

enum class Tok : uint8_t {
  null_,
  true_,
  false_,
  i64,
  u64,
  f64,
  string,
  key,
  begin_object,
  end_object,
  begin_array,
  end_array
};

// 16 bytes: a JSON text gives about one token for every 2 to 4 bytes of text.
struct Token {
  // i64 / u64 / f64: the number; string / key: the offset in Tape::strings (length in `b`);
  // begin_*: the index of the matching end token; end_*: the index of the begin token.
  union {
    int64_t i;
    uint64_t u;
    double d;
    uint64_t a;
  };
  uint32_t b;
  Tok kind;
  // string / key: the characters lie in Tape::text (the parsed text itself) rather than in
  // Tape::strings, for a string without escapes read from a text that outlives the tape.
  bool in_text = false;
};
static_assert(sizeof(Token) == 16);

// The events of one JSON text, in order.
struct Tape {
  std::vector<Token> tokens;
  std::string strings;
  std::string_view text;  // set only when tokens refer into it
};

}  // namespace base::json::detail
