#pragma once
// The values a document map holds: the kinds of the Yjs `Any` type. A byte buffer is its own
// kind, never confused with a list of numbers. Kept to 16 bytes so that a map of many small
// records stays compact. Numbers travel as a JavaScript peer writes its one number type: a
// whole number that fits 31 bits as an integer, anything else as a 32-bit float when that is
// exact, else as a 64-bit float. So an integer beyond 2^53 arrives rounded to the nearest
// double, and a whole number read from a float comes back as `Int`.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::crdt {

class Value;
using ValueList = std::vector<Value>;
using ValueFields = std::vector<std::pair<std::string, Value>>;  // in insertion order

class Value {
 public:
  enum class Kind : uint8_t { Undefined, Null, Bool, Int, Float, String, Bytes, Array, Object };

  Value() : kind_(Kind::Null) { u_.i = 0; }
  static Value undefined() {
    Value v;
    v.kind_ = Kind::Undefined;
    return v;
  }
  static Value null() { return Value(); }
  Value(bool b) : kind_(Kind::Bool) {
    u_.i = 0;
    u_.b = b;
  }
  Value(int v) : Value(static_cast<int64_t>(v)) {}
  Value(int64_t v) : kind_(Kind::Int) { u_.i = v; }
  Value(double v) : kind_(Kind::Float) { u_.f = v; }
  // A 64-bit integer as a peer wrote it in its own 8-byte form; written back in that form, so
  // that re-encoding what a peer sent gives its bytes again.
  static Value big_int(int64_t v) {
    Value x(v);
    x.size_ = 1;
    return x;
  }
  Value(std::string_view s);
  Value(const char* s) : Value(std::string_view(s)) {}
  Value(const std::string& s) : Value(std::string_view(s)) {}
  static Value bytes(std::span<const uint8_t> b);
  Value(ValueList list);
  Value(ValueFields fields);

  Value(const Value& o);
  Value(Value&& o) noexcept : kind_(o.kind_), room_(o.room_), size_(o.size_), u_(o.u_) {
    o.kind_ = Kind::Null;
    o.room_ = 0;
    o.u_.i = 0;
    o.size_ = 0;
  }
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept;
  // Only strings, buffers, lists and records own memory; a whole state destroys many thousands
  // of values that own none.
  ~Value() {
    if (kind_ >= Kind::String) release();
  }

  Kind kind() const { return kind_; }
  bool is_bytes() const { return kind_ == Kind::Bytes; }
  bool is_string() const { return kind_ == Kind::String; }
  bool is_big_int() const { return kind_ == Kind::Int && size_ == 1; }
  bool as_bool() const { return kind_ == Kind::Bool && u_.b; }
  int64_t as_int() const { return kind_ == Kind::Int ? u_.i : 0; }
  double as_float() const { return kind_ == Kind::Float ? u_.f : kind_ == Kind::Int ? static_cast<double>(u_.i) : 0.0; }
  // Empty unless the value is of that kind.
  std::string_view as_string() const;
  std::span<const uint8_t> as_bytes() const;
  const ValueList& as_list() const;
  const ValueFields& as_fields() const;

  // Adds `s` to the end of a string. The buffer grows by doubling, so that a text typed a
  // character at a time and joined into one run is not copied whole for every character.
  void append_text(std::string_view s);

  bool operator==(const Value& o) const;
  // A JSON-like text for diagnostics and tests; bytes show as "bytes(hex)".
  std::string debug_text() const;

 private:
  void release();
  Kind kind_;
  // A string's buffer holds 2^room_ bytes once it has grown by appending; exactly `size_` when 0.
  uint8_t room_ = 0;
  uint32_t size_ = 0;  // bytes of a string or buffer; 1 for an integer in the 8-byte form
  union {
    bool b;
    int64_t i;
    double f;
    uint8_t* buf;
    ValueList* list;
    ValueFields* fields;
  } u_;
};

}  // namespace platform::crdt
