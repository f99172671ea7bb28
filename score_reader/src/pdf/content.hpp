#pragma once
// A content-stream lexer: operators with their operand objects, in order, as the PDF standard
// writes them. It never fails as a whole: malformed bytes are skipped, and an unterminated array
// or dictionary ends where the input ends. Nesting of operand arrays and dictionaries is capped.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace score_reader::pdf {

struct Obj {
  enum class Kind : uint8_t { Null, Bool, Int, Real, Name, String, Array, Dict, InlineImage };
  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;              // Name (without '/'), String, InlineImage data
  std::vector<Obj> items;         // Array
  std::vector<std::string> keys;  // Dict, InlineImage dictionary: keys ...
  std::vector<Obj> values;        // ... and their values, in order

  // Written out so that a new operand is built member by member: with the implicit constructor,
  // `emplace_back()` first clears every byte of the object.
  Obj() {}

  bool is_number() const { return kind == Kind::Int || kind == Kind::Real; }
  // An integer converted, a real as it is, anything else 0.
  float num() const {
    return kind == Kind::Int ? static_cast<float>(integer) : kind == Kind::Real ? static_cast<float>(real) : 0.0f;
  }
  const Obj* get(std::string_view key) const;
  void put(std::string key, Obj value) {
    keys.push_back(std::move(key));
    values.push_back(std::move(value));
  }
};

struct Operation {
  std::string op;
  std::vector<Obj> operands;
};

// Walks a content stream one operation at a time.
class ContentLexer {
 public:
  explicit ContentLexer(std::string_view data) : s_(data) {}
  // The next operation; false at the end of the input.
  bool next(Operation& out);

 private:
  bool read_object(Obj& out, int depth);
  void skip_space();
  bool read_inline_image(Operation& out);
  std::string_view s_;
  std::size_t i_ = 0;
};

// Deepest nesting of operand arrays and dictionaries that is read.
inline constexpr int kMaxOperandDepth = 32;
// Most operands kept for one operator; further ones are dropped.
inline constexpr std::size_t kMaxOperands = 4096;

}  // namespace score_reader::pdf
