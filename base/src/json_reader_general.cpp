// The general reader of JSON texts into a tape, built on nlohmann's event parser.
#include "base/src/json_reader_general.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <istream>
#include <limits>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/src/codec.hpp"

namespace base::json::detail {

std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t pos) {
  std::size_t line = 1, col = 0;
  for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 0;
    } else {
      ++col;
    }
  }
  return {line, col};
}

namespace {

// nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error while
// parsing array - unexpected end of input; expected ']'" without the bracketed id, the position
// (given after the text instead) and the quoted token (which may be long or
// not UTF-8).
std::string syntax_error_text(std::string_view what, std::string& where) {
  std::string_view s = what;
  const std::size_t colon = s.find(": ");
  const std::size_t at = s.find(" at line ");
  if (at != std::string_view::npos && colon != std::string_view::npos && at < colon) {
    std::string pos(s.substr(at, colon - at));  // " at line 1, column 5"
    const std::size_t comma = pos.find(',');
    if (comma != std::string::npos) pos.erase(comma, 1);
    where = pos;
  }
  if (colon != std::string_view::npos) s.remove_prefix(colon + 2);
  const std::size_t last = s.find("; last read: ");
  std::string out(s.substr(0, last));
  if (last != std::string_view::npos) {
    const std::size_t after = s.find("'; ", last + 13);
    if (after != std::string_view::npos) out += s.substr(after + 1);
  }
  // Keep the sentence valid UTF-8 whatever the input held.
  std::string clean;
  for (std::size_t i = 0; i < out.size();) {
    const auto c = static_cast<unsigned char>(out[i]);
    std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + len <= out.size() && codec_detail::valid_utf8(reinterpret_cast<const uint8_t*>(out.data() + i), len)) {
      clean.append(out, i, len);
      i += len;
    } else {
      clean += '?';
      ++i;
    }
  }
  return clean;
}

class TapeBuilder {
 public:
  using json = nlohmann::json;
  TapeBuilder(Tape& t, std::string_view text, int max_depth) : main_(t), t_(&t), text_(text), max_depth_(max_depth) {}

  // From now on each element of the array under the top-level key `key` goes into a tape of its
  // own, handed to `element` once whole; the main tape keeps the array empty.
  void split(std::string_view key, const std::function<bool(Tape&)>& element) {
    split_key_ = key;
    element_ = &element;
  }

  bool null() { return scalar(Tok::null_); }
  bool boolean(bool b) { return scalar(b ? Tok::true_ : Tok::false_); }
  bool number_integer(json::number_integer_t v) {
    begin_value(false);
    Token k{};
    k.kind = Tok::i64;
    k.i = v;
    return push(k);
  }
  bool number_unsigned(json::number_unsigned_t v) {
    begin_value(false);
    Token k{};
    k.kind = Tok::u64;
    k.u = v;
    return push(k);
  }
  bool number_float(json::number_float_t v, const json::string_t&) {
    if (!std::isfinite(v)) {  // a number beyond the range of f64 is refused
      error = "number out of range";
      return false;
    }
    begin_value(false);
    Token k{};
    k.kind = Tok::f64;
    k.d = v;
    return push(k);
  }
  bool string(json::string_t& s) {
    begin_value(false);
    return text(Tok::string, s);
  }
  bool binary(json::binary_t&) { return scalar(Tok::null_); }  // never produced for JSON text
  bool key(json::string_t& s) {
    if (t_ == &main_ && main_open_.size() == 1) key_matched_ = element_ && s == split_key_;
    return text(Tok::key, s);
  }
  bool start_object(std::size_t) {
    begin_value(false);
    return open(Tok::begin_object);
  }
  bool end_object() { return close(Tok::end_object); }
  bool start_array(std::size_t) {
    begin_value(true);
    return open(Tok::begin_array);
  }
  bool end_array() {
    if (split_at_ != 0 && t_ == &main_ && main_open_.size() == split_at_) split_at_ = 0;
    return close(Tok::end_array);
  }
  bool parse_error(std::size_t position, const std::string& last_token, const nlohmann::detail::exception& ex) {
    (void)last_token;
    error_position = position;  // just after the token nlohmann stopped at
    if (complete) {
      error = "trailing characters";
      trailing = true;
    } else if (ex.id == 406) {  // nlohmann's "number overflow parsing '1e400'"
      error = "number out of range";
      where = " at line " + std::to_string(line_column(text_, position).first) + " column " +
              std::to_string(line_column(text_, position).second);
    } else {
      error = syntax_error_text(ex.what(), where);
    }
    return false;
  }

  std::string error;
  std::size_t error_position = 0;
  std::string where;  // " at line L column C" from nlohmann's message
  bool trailing = false;
  bool complete = false;  // the one value has been read

 private:
  // Before each value: an element of the split array starts a tape of its own; the split array
  // itself is the array value of the key.
  void begin_value(bool array) {
    if (t_ != &main_) return;
    if (split_at_ != 0 && main_open_.size() == split_at_) {
      element_tape_.tokens.clear();
      element_tape_.strings.clear();
      t_ = &element_tape_;
      open_ = &element_open_;
      return;
    }
    if (main_open_.size() == 1) {
      if (array && key_matched_) split_at_ = 2;
      key_matched_ = false;
    }
  }
  // After a token: a whole element is handed over and the main tape goes on.
  bool ended() {
    if (t_ == &main_) {
      if (main_open_.empty()) complete = true;
      return true;
    }
    if (!element_open_.empty()) return true;
    t_ = &main_;
    open_ = &main_open_;
    if ((*element_)(element_tape_)) return true;
    error = "an element was refused";
    return false;
  }
  bool push(const Token& k) {
    t_->tokens.push_back(k);
    return ended();
  }
  bool scalar(Tok kind) {
    Token k{};
    k.kind = kind;
    return push(k);
  }
  bool text(Tok kind, const std::string& s) {
    if (s.size() > std::numeric_limits<uint32_t>::max()) {
      error = "string too long";
      return false;
    }
    Token k{};
    k.kind = kind;
    k.a = t_->strings.size();
    k.b = static_cast<uint32_t>(s.size());
    t_->strings += s;
    if (kind == Tok::key) {
      t_->tokens.push_back(k);
      return true;
    }
    return push(k);
  }
  bool open(Tok kind) {
    if (static_cast<int>(main_open_.size() + element_open_.size()) >= max_depth_) {
      error = "recursion limit exceeded";
      return false;
    }
    open_->push_back(t_->tokens.size());
    Token k{};
    k.kind = kind;
    t_->tokens.push_back(k);
    return true;
  }
  bool close(Tok kind) {
    const std::size_t at = open_->back();
    open_->pop_back();
    t_->tokens[at].a = t_->tokens.size();
    Token k{};
    k.kind = kind;
    k.a = at;
    return push(k);
  }

  Tape& main_;
  Tape* t_;  // the tape being written: the main one, or the element's
  std::string_view text_;
  int max_depth_;
  std::vector<std::size_t> main_open_, element_open_;
  std::vector<std::size_t>* open_ = &main_open_;
  // Splitting: the key, where the elements go, whether the last top-level key was the key, and
  // the depth of the split array in the main tape while it is open (0 otherwise).
  std::string_view split_key_;
  const std::function<bool(Tape&)>* element_ = nullptr;
  bool key_matched_ = false;
  std::size_t split_at_ = 0;
  Tape element_tape_;
};

// nlohmann's parser of JSON text over the characters of a string_view, made directly: the
// library's own entry point takes the input format at run time, which JSON text never needs.
using Parser = nlohmann::detail::parser<nlohmann::json, decltype(nlohmann::detail::input_adapter(
                                                            std::string_view().begin(), std::string_view().end()))>;

}  // namespace

Result<Tape> parse_general(Tape tape, std::string_view text, int max_depth, std::size_t* number_too_large_end) {
  // The parser skips a byte order mark before the text and takes a zero byte for its end, so
  // that "[1]\0 anything" would read as [1]. A JSON text is one value with only white space
  // around it: neither is part of one.
  if (text.starts_with("\xEF\xBB\xBF"))
    return err("syntax error while parsing value - invalid literal at line 1 column 1");
  TapeBuilder b(tape, text, max_depth);
  bool ok = false;
  try {
    ok = Parser(nlohmann::detail::input_adapter(text.begin(), text.end()), nullptr, /*allow_exceptions=*/true,
                /*skip_comments=*/false)
             .sax_parse(&b, /*strict=*/true);
  } catch (const std::exception& e) {
    return err(std::string("The JSON text could not be read: ") + e.what());
  }
  if (!ok) {
    if (b.error.empty()) b.error = "the JSON text could not be read";
    if (b.trailing) {
      // The trailing token ends just before nlohmann's position; point at where it starts.
      std::size_t start = std::min(b.error_position, text.size());
      auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
      while (start > 0 && !space(text[start - 1])) --start;
      auto [line, col] = line_column(text, start);
      b.error += " at line " + std::to_string(line) + " column " + std::to_string(col + 1);
    } else {
      b.error += b.where;
    }
    if (number_too_large_end && b.error.rfind("number out of range", 0) == 0) *number_too_large_end = b.error_position;
    return err(std::move(b.error));
  }
  // Read without a fault, a text holding a zero byte ended there: the value and white space
  // came before it (inside a string a zero byte is a fault of its own).
  if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
    auto [line, col] = line_column(text, zero);
    return err("trailing characters at line " + std::to_string(line) + " column " + std::to_string(col + 1));
  }
  return tape;
}

namespace {

// A stream's bytes handed on as the parser reads them, watched for the two things the parser
// passes over (a byte order mark at the start, a zero byte taken for the end), so that a stream
// is refused where the same text whole is.
class WatchedBuf : public std::streambuf {
 public:
  explicit WatchedBuf(std::streambuf* in) : in_(in), buf_(std::size_t{1} << 16) {}
  bool starts_with_mark() const { return starts_with_mark_; }
  bool holds_zero() const { return holds_zero_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::streamsize n = in_ ? in_->sgetn(buf_.data(), static_cast<std::streamsize>(buf_.size())) : 0;
    if (n <= 0) return traits_type::eof();
    const std::size_t k = static_cast<std::size_t>(n);
    // No JSON text begins with the mark's first byte.
    if (first_) starts_with_mark_ = static_cast<unsigned char>(buf_[0]) == 0xEF;
    first_ = false;
    if (std::memchr(buf_.data(), 0, k)) holds_zero_ = true;
    setg(buf_.data(), buf_.data(), buf_.data() + k);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::streambuf* in_;
  std::vector<char> buf_;
  bool first_ = true;
  bool starts_with_mark_ = false;
  bool holds_zero_ = false;
};

}  // namespace

Result<Tape> parse_stream_split(std::istream& in, int max_depth, std::string_view split_key,
                               const std::function<bool(Tape&)>& element) {
  Tape tape;
  TapeBuilder b(tape, {}, max_depth);
  b.split(split_key, element);
  WatchedBuf watched(in.rdbuf());
  std::istream read(&watched);
  using StreamParser = nlohmann::detail::parser<nlohmann::json, nlohmann::detail::input_stream_adapter>;
  bool ok = false;
  try {
    ok = StreamParser(nlohmann::detail::input_adapter(read), nullptr, /*allow_exceptions=*/true,
                      /*skip_comments=*/false)
             .sax_parse(&b, /*strict=*/true);
  } catch (const std::exception& e) {
    return err(std::string("The JSON text could not be read: ") + e.what());
  }
  if (!ok) return err(b.error.empty() ? std::string("the JSON text could not be read") : b.error);
  if (watched.starts_with_mark()) return err("syntax error while parsing value - invalid literal at line 1 column 1");
  if (watched.holds_zero()) return err("trailing characters");
  return tape;
}

}  // namespace base::json::detail
