/*
 * Manages the memory behind a tagged value. Strings and byte buffers are copied to the heap, lists
 * and records are boxed there, and no two values share storage. The kind tells which union member
 * is live, so copying, releasing, comparing and printing all switch on it, and go down through
 * nested lists and records. A copy is deep, while a move hands over the pointer and leaves a null
 * value behind.
 */
#include "platform/src/crdt/value.hpp"

#include <bit>
#include <cstring>

#include <fmt/format.h>

namespace platform::crdt {

namespace {
uint8_t* copy_buf(const uint8_t* p, size_t n) {
  // Empty content is a null pointer with no allocation. Readers test `size_` before using the
  // pointer, and delete[] accepts null.
  if (n == 0) return nullptr;
  auto* b = new uint8_t[n];
  std::memcpy(b, p, n);
  return b;
}
// The accessors return references, so a value of another kind needs an empty list that outlives
// the call.
const ValueList& empty_list() {
  static const ValueList l;
  return l;
}
const ValueFields& empty_fields() {
  static const ValueFields f;
  return f;
}
}  // namespace

Value::Value(std::string_view s) : kind_(Kind::String), size_(static_cast<uint32_t>(s.size())) {
  u_.buf = copy_buf(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

Value Value::bytes(std::span<const uint8_t> b) {
  Value v;
  v.kind_ = Kind::Bytes;
  v.size_ = static_cast<uint32_t>(b.size());
  v.u_.buf = copy_buf(b.data(), b.size());
  return v;
}

void Value::append_text(std::string_view s) {
  if (kind_ != Kind::String || s.empty()) return;
  const size_t have = room_ ? size_t{1} << room_ : size_;
  const size_t n = size_ + s.size();
  if (n > have) {
    // The smallest power of two that holds n bytes. Appending 1 byte to a fresh 5-byte string
    // gives n = 6, bit_width(5) = 3 and a buffer of 8; the next two single bytes fit in place, and
    // the ninth moves to 16.
    const auto room = static_cast<uint8_t>(std::bit_width(n - 1));
    auto* b = new uint8_t[size_t{1} << room];
    if (size_) std::memcpy(b, u_.buf, size_);
    delete[] u_.buf;
    u_.buf = b;
    room_ = room;
  }
  std::memcpy(u_.buf + size_, s.data(), s.size());
  size_ = static_cast<uint32_t>(n);
}

Value::Value(ValueList list) : kind_(Kind::Array) { u_.list = new ValueList(std::move(list)); }
Value::Value(ValueFields fields) : kind_(Kind::Object) { u_.fields = new ValueFields(std::move(fields)); }

// `room_` stays 0 here because copy_buf allocates exactly `size_` bytes, whatever spare room the
// source had. A copied `room_` would make append_text write past the end.
Value::Value(const Value& o) : kind_(o.kind_), size_(o.size_) {
  switch (kind_) {
    case Kind::String:
    case Kind::Bytes: u_.buf = copy_buf(o.u_.buf, o.size_); break;
    case Kind::Array: u_.list = new ValueList(*o.u_.list); break;
    case Kind::Object: u_.fields = new ValueFields(*o.u_.fields); break;
    default: u_ = o.u_;
  }
}

Value& Value::operator=(const Value& o) {
  if (this != &o) {
    // The copy is made before the old content is released, so a failed allocation leaves this
    // value as it was, and `o` may sit inside this value's own list.
    Value tmp(o);
    *this = std::move(tmp);
  }
  return *this;
}

Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    release();
    kind_ = o.kind_;
    room_ = o.room_;
    size_ = o.size_;
    u_ = o.u_;
    o.kind_ = Kind::Null;
    o.room_ = 0;
    o.size_ = 0;
    o.u_.i = 0;
  }
  return *this;
}

void Value::release() {
  switch (kind_) {
    case Kind::String:
    case Kind::Bytes: delete[] u_.buf; break;
    case Kind::Array: delete u_.list; break;
    case Kind::Object: delete u_.fields; break;
    default: break;
  }
  kind_ = Kind::Null;
  room_ = 0;
  u_.i = 0;
  size_ = 0;
}

std::string_view Value::as_string() const {
  if (kind_ != Kind::String || size_ == 0) return {};
  return {reinterpret_cast<const char*>(u_.buf), size_};
}

std::span<const uint8_t> Value::as_bytes() const {
  if (kind_ != Kind::Bytes || size_ == 0) return {};
  return {u_.buf, size_};
}

const ValueList& Value::as_list() const { return kind_ == Kind::Array ? *u_.list : empty_list(); }
const ValueFields& Value::as_fields() const { return kind_ == Kind::Object ? *u_.fields : empty_fields(); }

bool Value::operator==(const Value& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Undefined:
    case Kind::Null: return true;
    case Kind::Bool: return u_.b == o.u_.b;
    case Kind::Int: return u_.i == o.u_.i;
    // NaN equals NaN here, unlike in plain floating-point comparison, so a value holding one still
    // equals its copy. The kinds were matched above: Int 1 and Float 1.0 differ.
    case Kind::Float: return u_.f == o.u_.f || (u_.f != u_.f && o.u_.f != o.u_.f);
    case Kind::String:
    case Kind::Bytes: return size_ == o.size_ && (size_ == 0 || std::memcmp(u_.buf, o.u_.buf, size_) == 0);
    case Kind::Array: return *u_.list == *o.u_.list;
    // Fields are compared in sequence, so the same fields in another order are unequal.
    case Kind::Object: return *u_.fields == *o.u_.fields;
  }
  return false;
}

std::string Value::debug_text() const {
  switch (kind_) {
    case Kind::Undefined: return "undefined";
    case Kind::Null: return "null";
    case Kind::Bool: return u_.b ? "true" : "false";
    case Kind::Int: return fmt::format("{}", u_.i);
    case Kind::Float: return fmt::format("{}", u_.f);
    case Kind::String: return fmt::format("\"{}\"", as_string());
    case Kind::Bytes: {
      std::string s = "bytes(";
      for (uint8_t b : as_bytes()) s += fmt::format("{:02x}", b);
      return s + ")";
    }
    case Kind::Array: {
      std::string s = "[";
      for (size_t i = 0; i < u_.list->size(); ++i) {
        if (i) s += ',';
        s += (*u_.list)[i].debug_text();
      }
      return s + "]";
    }
    case Kind::Object: {
      std::string s = "{";
      for (size_t i = 0; i < u_.fields->size(); ++i)
        s += fmt::format("{}\"{}\":{}", i ? "," : "", (*u_.fields)[i].first, (*u_.fields)[i].second.debug_text());
      return s + "}";
    }
  }
  return {};
}

}  // namespace platform::crdt
