// Records and nlohmann::json values: a parsed value walked into the reader's tape, and written by
// the record writer's layout. Their parser is in json_value_parse.cpp.
#include "base/src/json_value.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/src/json_reader.hpp"
#include "base/src/json_writer.hpp"

namespace base::json {

namespace detail {

namespace {

// Walks v depth first, so a container's contents lie between its begin and end tokens. A scalar
// adds exactly one token, a container one for each end plus those of its contents. Parsed from
// {"a":[1]}, the tape is begin_object, key, begin_array, u64, end_array, end_object; the object's
// begin token then holds 5 and the array's holds 4.
void tape_value(Tape& t, const nlohmann::json& v) {
  using V = nlohmann::json::value_t;
  Token k{};
  k.kind = Tok::null_;
  switch (v.type()) {
    case V::null:
    case V::discarded:
    // JSON text has no form for these two, so they share the null token already set in k.
    case V::binary: t.tokens.push_back(k); return;
    case V::boolean:
      k.kind = v.get<bool>() ? Tok::true_ : Tok::false_;
      t.tokens.push_back(k);
      return;
    case V::number_integer:
      k.kind = Tok::i64;
      k.i = v.get<int64_t>();
      t.tokens.push_back(k);
      return;
    case V::number_unsigned:
      k.kind = Tok::u64;
      k.u = v.get<uint64_t>();
      t.tokens.push_back(k);
      return;
    case V::number_float:
      k.kind = Tok::f64;
      k.d = v.get<double>();
      t.tokens.push_back(k);
      return;
    case V::string: {
      const auto& s = v.get_ref<const std::string&>();
      k.kind = Tok::string;
      // The offset is taken before the append, so it marks where this string starts. The
      // characters are copied and in_text stays false, so the token does not refer into v.
      k.a = t.strings.size();
      k.b = static_cast<uint32_t>(s.size());
      t.strings += s;
      t.tokens.push_back(k);
      return;
    }
    case V::array:
    case V::object: {
      const bool obj = v.is_object();
      // An index and not a reference, because the pushes below can move the token vector's
      // storage.
      const std::size_t at = t.tokens.size();
      k.kind = obj ? Tok::begin_object : Tok::begin_array;
      t.tokens.push_back(k);
      if (obj) {
        for (auto it = v.begin(); it != v.end(); ++it) {
          Token key{};
          key.kind = Tok::key;
          key.a = t.strings.size();
          key.b = static_cast<uint32_t>(it.key().size());
          t.strings += it.key();
          t.tokens.push_back(key);
          tape_value(t, it.value());
        }
      } else {
        for (const auto& e : v) tape_value(t, e);
      }
      // The end token is pushed next, so the present size is its index. It could not be known
      // before the contents were walked.
      t.tokens[at].a = t.tokens.size();
      Token end{};
      end.kind = obj ? Tok::end_object : Tok::end_array;
      end.a = at;
      t.tokens.push_back(end);
      return;
    }
  }
}

// Makes the same walk as tape_value but sends each value straight to the Writer, with the same
// kinds written as null. The Writer puts in commas, colons and line breaks, and needs `first` to
// be true for the first item of each container only.
void put_value(Writer& w, const nlohmann::json& v) {
  using V = nlohmann::json::value_t;
  switch (v.type()) {
    case V::null:
    case V::discarded:
    case V::binary: w.null(); return;
    case V::boolean: w.boolean(v.get<bool>()); return;
    case V::number_integer: w.i64(v.get<int64_t>()); return;
    case V::number_unsigned: w.u64(v.get<uint64_t>()); return;
    case V::number_float: w.f64(v.get<double>()); return;
    case V::string: w.string(v.get_ref<const std::string&>()); return;
    case V::array: {
      w.begin_array();
      bool first = true;
      for (const auto& e : v) {
        w.array_value(first);
        first = false;
        put_value(w, e);
      }
      w.end_array();
      return;
    }
    case V::object: {
      w.begin_object();
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        w.key(it.key(), first);
        first = false;
        put_value(w, it.value());
      }
      w.end_object();
      return;
    }
  }
}
}  // namespace

// Every string is copied into the tape, so its `text` view stays empty and the tape may outlive v.
Tape tape_of(const nlohmann::json& v) {
  Tape t;
  tape_value(t, v);
  return t;
}

}  // namespace detail

std::string dump_value(const nlohmann::json& v, int indent, bool replace_invalid_utf8) {
  return v.dump(indent, ' ', false,
                replace_invalid_utf8 ? nlohmann::json::error_handler_t::replace : nlohmann::json::error_handler_t::strict);
}

// Unlike a strict dump_value, this does not throw on invalid UTF-8: the Writer puts U+FFFD for a
// bad byte.
std::string write_value(const nlohmann::json& v, bool pretty) {
  detail::Writer w(pretty);
  detail::put_value(w, v);
  // A member of a local object is not moved implicitly on return, so without the move the whole
  // text would be copied.
  return std::move(w.out);
}

}  // namespace base::json
