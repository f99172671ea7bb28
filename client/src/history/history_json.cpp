// The text form of history.json: a pretty writer that walks the field lists, and a reader that is
// strict about syntax and types, tolerant of missing and unknown keys, and lenient for six keys.
// Every template here is instantiated in this file only.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/src/history/history_config.hpp"

namespace client::history {

namespace {

using json = nlohmann::json;

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_set : std::false_type {};
template <class T, class C, class A>
struct is_set<std::set<T, C, A>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class V, class C, class A>
struct is_map<std::map<std::string, V, C, A>> : std::true_type {};
template <class T>
struct is_array : std::false_type {};
template <class T, std::size_t N>
struct is_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};

template <class T>
constexpr bool is_unit_record() {
  if constexpr (base::Record<T>) return base::field_count<T>() == 0;
  else return false;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// ---------------------------------------------------------------------------------------------
// Writer

// Shortest text that reads back to the same 32-bit float, laid out as plain decimals with ".0"
// for whole numbers, and in exponent form only for very large or very small magnitudes.
void write_float(std::string& out, float v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  if (v == 0.0f) {
    out += std::signbit(v) ? "-0.0" : "0.0";
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  bool negative = false;
  if (!sci.empty() && sci[0] == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  auto epos = sci.find('e');
  std::string mantissa(sci.substr(0, epos));
  int exp10 = std::stoi(std::string(sci.substr(epos + 1)));
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  const int length = static_cast<int>(digits.size());
  const int kk = exp10 + 1;  // position of the decimal point relative to the digits
  if (negative) out += '-';
  if (length <= kk && kk <= 13) {
    out += digits;
    out.append(static_cast<std::size_t>(kk - length), '0');
    out += ".0";
  } else if (0 < kk && kk <= 13) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (-6 < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
}

void write_string(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) out += fmt::format("\\u{:04x}", c);
        else out += ch;
    }
  }
  out += '"';
}

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  template <class T>
  void value(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      out_ += v ? "true" : "false";
    } else if constexpr (std::is_same_v<T, char32_t>) {
      std::string s;
      append_utf8(s, v);
      write_string(out_, s);
    } else if constexpr (std::is_integral_v<T>) {
      out_ += std::to_string(v);
    } else if constexpr (std::is_same_v<T, float>) {
      write_float(out_, v);
    } else if constexpr (std::is_same_v<T, std::string>) {
      write_string(out_, v);
    } else if constexpr (base::NamedEnum<T>) {
      write_string(out_, base::enum_names<T>()[static_cast<std::size_t>(v)]);
    } else if constexpr (is_optional<T>::value) {
      if (v) value(*v);
      else out_ += "null";
    } else if constexpr (is_vector<T>::value || is_set<T>::value || is_array<T>::value) {
      begin('[');
      for (const auto& e : v) {
        item();
        value(e);
      }
      end(']');
    } else if constexpr (is_pair<T>::value) {
      begin('[');
      item();
      value(v.first);
      item();
      value(v.second);
      end(']');
    } else if constexpr (is_map<T>::value) {
      begin('{');
      for (const auto& [k, e] : v) {
        item();
        write_string(out_, k);
        out_ += ": ";
        value(e);
      }
      end('}');
    } else if constexpr (is_variant<T>::value) {
      std::visit([&](const auto& alt) { variant_alt(alt); }, v);
    } else if constexpr (base::Record<T>) {
      if constexpr (base::is_newtype<T>()) {
        base::for_each_field(v, [&](std::string_view, const auto& m) { value(m); });
      } else {
        begin('{');
        base::for_each_field(v, [&](std::string_view name, const auto& m) {
          item();
          write_string(out_, name);
          out_ += ": ";
          value(m);
        });
        end('}');
      }
    } else {
      static_assert(sizeof(T) == 0, "no JSON form for this type");
    }
  }

 private:
  template <class A>
  void variant_alt(const A& alt) {
    if constexpr (is_unit_record<A>()) {
      write_string(out_, base::record_name<A>());
    } else {
      begin('{');
      item();
      write_string(out_, base::record_name<A>());
      out_ += ": ";
      value(alt);
      end('}');
    }
  }

  // Containers: "[]" / "{}" when empty, otherwise one element per line.
  void begin(char open) {
    stack_.push_back(0);
    out_ += open;
  }
  void item() {
    if (stack_.back()++ > 0) out_ += ',';
    out_ += '\n';
    out_.append(2 * stack_.size(), ' ');
  }
  void end(char close) {
    bool any = stack_.back() > 0;
    stack_.pop_back();
    if (any) {
      out_ += '\n';
      out_.append(2 * stack_.size(), ' ');
    }
    out_ += close;
  }

  std::string& out_;
  std::vector<int> stack_;
};

// ---------------------------------------------------------------------------------------------
// Replacing non-finite floats

template <class T>
void make_finite(T& v, const T& fallback);

template <class T>
void make_finite_default(T& v) {
  make_finite(v, T{});
}

template <class T>
void make_finite(T& v, const T& fallback) {
  if constexpr (std::is_same_v<T, float>) {
    if (!std::isfinite(v)) v = std::isfinite(fallback) ? fallback : 0.0f;
  } else if constexpr (is_optional<T>::value) {
    using E = typename T::value_type;
    if constexpr (std::is_same_v<E, float>) {
      if (v && !std::isfinite(*v)) v.reset();
    } else {
      if (v) {
        if (fallback) make_finite(*v, *fallback);
        else make_finite_default(*v);
      }
    }
  } else if constexpr (is_vector<T>::value) {
    for (auto& e : v) make_finite_default(e);
  } else if constexpr (is_array<T>::value) {
    for (std::size_t i = 0; i < v.size(); ++i) make_finite(v[i], fallback[i]);
  } else if constexpr (is_map<T>::value) {
    for (auto& [k, e] : v) make_finite_default(e);
  } else if constexpr (is_variant<T>::value) {
    std::visit([](auto& alt) { make_finite_default(alt); }, v);
  } else if constexpr (base::Record<T>) {
    std::vector<const void*> defaults;
    base::for_each_field(fallback, [&](std::string_view, const auto& m) { defaults.push_back(&m); });
    std::size_t i = 0;
    base::for_each_field(v, [&](std::string_view, auto& m) {
      using M = std::remove_cvref_t<decltype(m)>;
      make_finite(m, *static_cast<const M*>(defaults[i++]));
    });
  }
  // Sets hold strings or enums; pairs and scalars of other kinds have no floats.
}

// ---------------------------------------------------------------------------------------------
// Reader: parsing

// Objects that repeated a key carry this member, listing the repeated keys, so that the typed
// reader can refuse them where the key matters (a known field, a map entry) and ignore them in
// values that are skipped or read leniently.
constexpr const char* kRepeated = "\x01repeated-keys";
constexpr std::size_t kMaxDepth = 128;

class DomBuilder : public nlohmann::json_sax<json> {
 public:
  json root;
  std::string error;

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool v) override { return put(json(v)); }
  bool number_integer(number_integer_t v) override { return put(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(json(v)); }
  bool string(string_t& v) override { return put(json(std::move(v))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    json& obj = *stack_.back();
    if (obj.contains(k)) {
      json& rep = obj[kRepeated];
      if (rep.is_null()) rep = json::array();
      rep.push_back(k);
    }
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error.empty()) error = fmt::format("The settings text is not valid JSON (byte {}): {}", position, ex.what());
    return false;
  }

 private:
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  json* place(json v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    // A repeated key keeps its first value; the repetition itself is recorded.
    if (parent.contains(key_)) {
      scratch_.push_back(std::move(v));
      return &scratch_.back();
    }
    json& slot = parent[key_];
    slot = std::move(v);
    return &slot;
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }
  bool open(json v) {
    if (stack_.size() >= kMaxDepth) return fail("The settings text nests deeper than 128 levels.");
    stack_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::vector<json*> stack_;
  std::string key_;
  std::deque<json> scratch_;
};

base::Result<json> parse_text(std::string_view text) {
  // Only white space may stand before the value; the JSON library would skip a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return base::err("The settings text begins with a byte-order mark.");
  DomBuilder builder;
  bool ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
  if (!ok) {
    if (builder.error.empty()) builder.error = "The settings text is not valid JSON.";
    return base::err(builder.error);
  }
  return std::move(builder.root);
}

bool repeated(const json& obj, std::string_view key) {
  auto it = obj.find(kRepeated);
  if (it == obj.end()) return false;
  for (const auto& k : *it)
    if (k.get_ref<const std::string&>() == key) return true;
  return false;
}

bool is_marker(const std::string& key) { return key == kRepeated; }

// ---------------------------------------------------------------------------------------------
// Reader: how each record treats missing keys


// Whether a key must be present: the record's own field options say which keys take their
// defaults; the settings record itself requires only the user name and the item list.
template <class T>
bool field_required(std::string_view name) {
  if constexpr (std::is_same_v<T, HistoryConfig>) {
    return name == "username" || name == "items";
  } else {
    for (const auto& info : base::field_infos<T>())
      if (info.wire_name == name) return !info.defaulted;
    return false;
  }
}

// The record whose values missing keys take.
template <class T>
T missing_values() {
  if constexpr (std::is_same_v<T, HistoryConfig>) {
    HistoryConfig c;
    // An older file that lacks these keys predates the migrations and the instrument picker.
    c.hosted_migrated = false;
    c.tip_ledger_migrated = false;
    c.instrument_onboarding_seen = true;
    return c;
  } else {
    return T{};
  }
}

// ---------------------------------------------------------------------------------------------
// Reader: values

using R = base::Result<void>;

std::string kind_of(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a value";
  }
}

R wrong(const json& v, std::string_view expected) {
  return base::err(fmt::format("Expected {}, found {}.", expected, kind_of(v)));
}

R in(std::string_view where, R r) {
  if (r) return r;
  return base::err(fmt::format("{}: {}", where, r.error()));
}

template <class T>
R read(const json& v, T& out);

template <class T>
R read_record(const json& v, T& out);

template <class A>
bool variant_name_is(std::string_view name) {
  return base::record_name<A>() == name;
}

template <class V, std::size_t I = 0>
R read_variant_alt(std::string_view name, const json* payload, V& out) {
  if constexpr (I == std::variant_size_v<V>) {
    return base::err(fmt::format("Unknown variant \"{}\".", name));
  } else {
    using A = std::variant_alternative_t<I, V>;
    if (base::record_name<A>() != name) return read_variant_alt<V, I + 1>(name, payload, out);
    A alt{};
    if constexpr (is_unit_record<A>()) {
      if (payload && !payload->is_null()) return wrong(*payload, "null for a variant without a value");
    } else {
      if (!payload) return base::err(fmt::format("The variant \"{}\" needs a value.", name));
      TESSALINE_TRY_VOID(read(*payload, alt));
    }
    out = std::move(alt);
    return base::ok();
  }
}

template <class E>
R read_enum_name(std::string_view name, E& out) {
  const auto names = base::enum_names<E>();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      out = static_cast<E>(i);
      return base::ok();
    }
  }
  return base::err(fmt::format("Unknown variant \"{}\".", name));
}

// The single member of a one-key object (ignoring the repetition marker).
const std::pair<const std::string*, const json*> single_member(const json& v) {
  const std::string* key = nullptr;
  const json* val = nullptr;
  int n = 0;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (is_marker(it.key())) continue;
    ++n;
    key = &it.key();
    val = &it.value();
  }
  if (n != 1) return {nullptr, nullptr};
  return {key, val};
}

template <class T>
R read_unsigned(const json& v, T& out) {
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n <= std::numeric_limits<T>::max()) {
      out = static_cast<T>(n);
      return base::ok();
    }
    return base::err(fmt::format("The integer {} is out of range (at most {}).", n,
                                 static_cast<std::uint64_t>(std::numeric_limits<T>::max())));
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n == 0) {  // "-0"
      out = 0;
      return base::ok();
    }
    return base::err(fmt::format("The integer {} is negative.", n));
  }
  return wrong(v, "a non-negative integer");
}

template <class T>
R read(const json& v, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) return wrong(v, "a boolean");
    out = v.get<bool>();
    return base::ok();
  } else if constexpr (std::is_same_v<T, char32_t>) {
    if (!v.is_string()) return wrong(v, "a one-character string");
    const auto& s = v.get_ref<const std::string&>();
    // One code point, given as valid UTF-8.
    auto c0 = static_cast<unsigned char>(s.empty() ? 0 : s[0]);
    std::size_t len = c0 < 0x80 ? 1 : (c0 >> 5) == 6 ? 2 : (c0 >> 4) == 14 ? 3 : (c0 >> 3) == 30 ? 4 : 0;
    if (s.empty() || len == 0 || s.size() != len) return base::err("Expected a string of one character.");
    char32_t c = len == 1 ? c0 : len == 2 ? (c0 & 0x1F) : len == 3 ? (c0 & 0x0F) : (c0 & 0x07);
    for (std::size_t i = 1; i < len; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    out = c;
    return base::ok();
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    return read_unsigned(v, out);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
      out = v.get<std::int64_t>();
      return base::ok();
    }
    if (v.is_number_unsigned()) {
      auto n = v.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return base::err(fmt::format("The integer {} is out of range.", n));
      out = static_cast<std::int64_t>(n);
      return base::ok();
    }
    return wrong(v, "an integer");
  } else if constexpr (std::is_same_v<T, float>) {
    if (!v.is_number()) return wrong(v, "a number");
    out = static_cast<float>(v.get<double>());
    return base::ok();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) return wrong(v, "a string");
    out = v.get<std::string>();
    return base::ok();
  } else if constexpr (std::is_same_v<T, theme::AppTheme>) {
    if (!v.is_string()) return wrong(v, "a theme name");
    auto t = theme::parse_app_theme(v.get_ref<const std::string&>());
    if (!t) return base::err(t.error());
    out = *t;
    return base::ok();
  } else if constexpr (base::NamedEnum<T>) {
    if (v.is_string()) return read_enum_name(v.get_ref<const std::string&>(), out);
    if (v.is_object()) {
      auto [k, payload] = single_member(v);
      if (!k) return base::err("Expected an object with exactly one key naming a variant.");
      if (!payload->is_null()) return wrong(*payload, "null for a variant without a value");
      return read_enum_name(*k, out);
    }
    return wrong(v, "a variant name");
  } else if constexpr (is_optional<T>::value) {
    if (v.is_null()) {
      out.reset();
      return base::ok();
    }
    typename T::value_type inner{};
    TESSALINE_TRY_VOID(read(v, inner));
    out = std::move(inner);
    return base::ok();
  } else if constexpr (is_vector<T>::value) {
    if (!v.is_array()) return wrong(v, "an array");
    T result;
    result.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      typename T::value_type e{};
      TESSALINE_TRY_VOID(in(fmt::format("element {}", i), read(v[i], e)));
      result.push_back(std::move(e));
    }
    out = std::move(result);
    return base::ok();
  } else if constexpr (is_set<T>::value) {
    if (!v.is_array()) return wrong(v, "an array");
    T result;
    for (std::size_t i = 0; i < v.size(); ++i) {
      typename T::value_type e{};
      TESSALINE_TRY_VOID(in(fmt::format("element {}", i), read(v[i], e)));
      result.insert(std::move(e));
    }
    out = std::move(result);
    return base::ok();
  } else if constexpr (is_array<T>::value) {
    if (!v.is_array()) return wrong(v, "an array");
    if (v.size() != out.size())
      return base::err(fmt::format("Expected an array of {} elements, found {}.", out.size(), v.size()));
    T result{};
    for (std::size_t i = 0; i < result.size(); ++i)
      TESSALINE_TRY_VOID(in(fmt::format("element {}", i), read(v[i], result[i])));
    out = result;
    return base::ok();
  } else if constexpr (is_pair<T>::value) {
    if (!v.is_array()) return wrong(v, "an array of two elements");
    if (v.size() != 2) return base::err(fmt::format("Expected an array of 2 elements, found {}.", v.size()));
    T result{};
    TESSALINE_TRY_VOID(in("element 0", read(v[0], result.first)));
    TESSALINE_TRY_VOID(in("element 1", read(v[1], result.second)));
    out = std::move(result);
    return base::ok();
  } else if constexpr (is_map<T>::value) {
    if (!v.is_object()) return wrong(v, "an object");
    if (auto it = v.find(kRepeated); it != v.end())
      return base::err(fmt::format("Duplicate key \"{}\".", (*it)[0].template get<std::string>()));
    T result;
    for (auto it = v.begin(); it != v.end(); ++it) {
      typename T::mapped_type e{};
      TESSALINE_TRY_VOID(in(fmt::format("key \"{}\"", it.key()), read(it.value(), e)));
      result.emplace(it.key(), std::move(e));
    }
    out = std::move(result);
    return base::ok();
  } else if constexpr (is_variant<T>::value) {
    if (v.is_string()) return read_variant_alt(v.get_ref<const std::string&>(), nullptr, out);
    if (v.is_object()) {
      auto [k, payload] = single_member(v);
      if (!k) return base::err("Expected an object with exactly one key naming a variant.");
      return read_variant_alt(*k, payload, out);
    }
    return wrong(v, "a variant");
  } else if constexpr (base::Record<T>) {
    if constexpr (base::is_newtype<T>()) {
      R r = base::ok();
      base::for_each_field(out, [&](std::string_view, auto& m) { r = read(v, m); });
      return r;
    } else {
      return read_record(v, out);
    }
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type");
  }
}

// Lenient readers: a bad value gives a fallback instead of a rejection.
template <class E>
E lenient_unit_enum(const json& v, E fallback) {
  E out = fallback;
  if (v.is_string()) {
    if (read_enum_name(v.get_ref<const std::string&>(), out)) return out;
  } else if (v.is_object()) {
    auto [k, payload] = single_member(v);
    if (k && payload->is_null() && read_enum_name(*k, out)) return out;
  }
  return fallback;
}

shared::instrument_profile::InstrumentProfile lenient_profile(const json& v) {
  using shared::instrument_profile::Instrument;
  shared::instrument_profile::InstrumentProfile out;
  if (!v.is_array()) return out;
  for (const auto& e : v)
    if (!e.is_string()) return {};
  for (const auto& e : v) {
    Instrument i{};
    if (read_enum_name(e.get_ref<const std::string&>(), i)) out.insert(i);
  }
  return out;
}

// Keys read by their own rules instead of the strict ones; false when `name` is not one of them.
template <class T>
bool read_lenient_field(T& out, std::string_view name, const json& v) {
  if constexpr (std::is_same_v<T, HistoryConfig>) {
    if (name == "markup_arrival_flash_style") {
      out.markup_arrival_flash_style = lenient_unit_enum(v, sync::MarkupArrivalFlashStyle::vibrant);
    } else if (name == "export_format") {
      out.export_format = lenient_unit_enum(v, score_reader::musicxml::ExportFormat::Mxl);
    } else if (name == "hands_free") {
      hands_free::HandsFreePrefs p;
      if (!read(v, p)) p = {};
      out.hands_free = p;
    } else if (name == "instrument_profile") {
      out.instrument_profile = lenient_profile(v);
    } else if (name == "pedal") {
      shared::pedal::PedalConfig p;
      out.pedal = read(v, p) ? p.normalized() : shared::pedal::PedalConfig::desktop_default();
    } else if (name == "acoustic_turn") {
      acoustic_turn::AcousticTurnPrefs p;
      if (read(v, p)) {
        if (p.count_in_bpm < 30) p.count_in_bpm = 30;
        if (p.count_in_bpm > 240) p.count_in_bpm = 240;
      } else {
        p = {};
      }
      p.config = p.config.sanitized();
      out.acoustic_turn = p;
    } else {
      return false;
    }
    return true;
  } else if constexpr (std::is_same_v<T, shared::metronome::MetronomeConfig>) {
    if (name != "pulse") return false;
    // Pulse training is read key by key: a bad key takes its default, a pulse that is not an
    // object takes all three.
    shared::metronome_pulse::PulseStrengtheningConfig p;
    if (v.is_object()) {
      if (auto it = v.find("gap_pattern"); it != v.end() && !read(*it, p.gap_pattern)) p.gap_pattern = {};
      if (auto it = v.find("sparse_anchor"); it != v.end() && !read(*it, p.sparse_anchor)) p.sparse_anchor = {};
      if (auto it = v.find("mute_glow_in_silence"); it != v.end() && !read(*it, p.mute_glow_in_silence))
        p.mute_glow_in_silence = false;
    }
    out.pulse = p;
    return true;
  } else {
    (void)out;
    (void)name;
    (void)v;
    return false;
  }
}

template <class M>
constexpr bool optional_member() {
  return is_optional<M>::value;
}

template <class T>
R read_record(const json& v, T& out) {
  const T missing = missing_values<T>();
  T result = missing;
  const std::string_view record = base::record_name<T>();
  if (v.is_object()) {
    R r = base::ok();
    base::for_each_field(result, [&](std::string_view name, auto& m) {
      if (!r) return;
      using M = std::remove_cvref_t<decltype(m)>;
      auto it = v.find(std::string(name));
      if (it == v.end()) {
        if (!optional_member<M>() && field_required<T>(name))
          r = base::err(fmt::format("Missing key \"{}\" of {}.", name, record));
        return;
      }
      if (repeated(v, name)) {
        r = base::err(fmt::format("Duplicate key \"{}\" in {}.", name, record));
        return;
      }
      if (read_lenient_field(result, name, *it)) return;
      r = in(fmt::format("\"{}\"", name), read(*it, m));
    });
    TESSALINE_TRY_VOID(r);
  } else if (v.is_array()) {
    const std::size_t count = base::field_count<T>();
    if (v.size() > count)
      return base::err(fmt::format("{} given as an array of {} elements; it has {} fields.", record, v.size(), count));
    R r = base::ok();
    std::size_t i = 0;
    base::for_each_field(result, [&](std::string_view name, auto& m) {
      using M = std::remove_cvref_t<decltype(m)>;
      const std::size_t index = i++;
      if (!r) return;
      if (index >= v.size()) {
        if (!optional_member<M>() && field_required<T>(name))
          r = base::err(fmt::format("{} given as an array that is too short: \"{}\" is missing.", record, name));
        return;
      }
      if (read_lenient_field(result, name, v[index])) return;
      r = in(fmt::format("\"{}\"", name), read(v[index], m));
    });
    TESSALINE_TRY_VOID(r);
  } else {
    return wrong(v, fmt::format("an object or an array for {}", record));
  }
  out = std::move(result);
  return base::ok();
}

}  // namespace

std::vector<std::string> default_magic_pen_tool_ids() { return {"eraser", "text", "comment", "audio", "mover"}; }

std::string write_history_json(const HistoryConfig& config) {
  std::string out;
  out.reserve(128);
  Writer w(out);
  w.value(config);
  return out;
}

HistoryConfig finite_copy(const HistoryConfig& config) {
  HistoryConfig out = config;
  make_finite(out, HistoryConfig{});
  return out;
}

base::Result<HistoryConfig> read_history_json(std::string_view text) {
  auto doc = TESSALINE_TRY(parse_text(text));
  if (!doc.is_object() && !doc.is_array())
    return base::err(fmt::format("The settings text holds {}, not an object.", kind_of(doc)));
  HistoryConfig config;
  TESSALINE_TRY_VOID(read(doc, config));
  return config;
}

static_assert(base::field_count<HistoryConfig>() == 126);

}  // namespace client::history
