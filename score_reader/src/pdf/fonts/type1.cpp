/*
 * Parses a Type 1 font and executes its glyph programs to get outlines. parse strips segment
 * headers, splits the data at eexec, decrypts the second part and collects subroutines and
 * charstrings from it, while the font matrix and the encoding come from the clear part. name_for
 * turns a code into a glyph name, and glyph runs the charstring stored under a name. A run keeps
 * its operands, pen position and flex points in one T1Run, which nested subroutine calls share. A
 * charstring that fails gives no outline for that glyph and leaves the font usable.
 */
#include "score_reader/src/pdf/fonts/type1.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/src/utf8.hpp"

namespace score_reader::pdf::fonts {

namespace {

constexpr int kMaxSubroutineDepth = 10;
// Counts the numbers and operators of one glyph over all its subroutine calls. The depth limit
// alone would still let subroutines that call others repeatedly multiply the work.
constexpr uint32_t kTokenBudget = 20000;
constexpr size_t kMaxStack = 48;
constexpr size_t kMaxSubrs = 65536;

bool space(uint8_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool delim(uint8_t c) {
  return space(c) || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}';
}
int hexval(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view text_of(const std::vector<uint8_t>& v) { return {reinterpret_cast<const char*>(v.data()), v.size()}; }

// A whitespace-separated signed integer within 16 bytes after a position.
std::optional<long> number_after(std::string_view s, size_t pos) {
  // The window of 16 bytes starts at pos and includes leading white space, so a number further
  // away is not picked up by mistake.
  size_t end = std::min(s.size(), pos + 16), i = pos;
  while (i < end && space(uint8_t(s[i]))) ++i;
  size_t j = i;
  if (j < end && (s[j] == '-' || s[j] == '+')) ++j;
  while (j < end && s[j] >= '0' && s[j] <= '9') ++j;
  long v = 0;
  // from_chars accepts a minus sign but no plus sign, so a plus is stepped over here.
  const char* b = s.data() + i + (i < end && s[i] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(b, s.data() + j, v);
  if (ec != std::errc() || p != s.data() + j) return std::nullopt;
  return v;
}

// One "length token separator bytes" entry at pos: the bytes, decrypted and without lenIV,
// and the position after them. Nothing when the bytes run past the end or are too short.
std::optional<std::vector<uint8_t>> binary(std::string_view s, size_t& pos, long len_iv) {
  size_t i = pos, j = pos;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  size_t len = 0;
  auto [p, ec] = std::from_chars(s.data() + i, s.data() + j, len);
  if (ec != std::errc() || j == i) return std::nullopt;
  while (j < s.size() && s[j] == ' ') ++j;
  while (j < s.size() && !space(uint8_t(s[j]))) ++j;  // RD, -| or any other token
  // Exactly one byte is skipped, since the binary data may itself begin with a byte that looks
  // like white space.
  ++j;                                                // one separator byte
  // j can be one past the end here, so it is tested first; otherwise the subtraction would wrap to
  // a huge size.
  if (j > s.size() || len > s.size() - j) return std::nullopt;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(s.data()) + j;
  pos = j + len;
  // A negative lenIV means that the bytes are not encrypted and carry no padding.
  if (len_iv < 0) return std::vector<uint8_t>(b, b + len);
  if (len < size_t(len_iv)) return std::nullopt;
  auto d = Type1::decrypt(b, len, 4330);
  // The padding goes only after decryption, because the key for each byte depends on all the bytes
  // before it.
  d.erase(d.begin(), d.begin() + len_iv);
  return d;
}

}  // namespace

// The high byte of the running 16-bit key masks each byte. Key 4330 is 0x10EA, so a first byte of
// 0x10 decrypts to 0.
std::vector<uint8_t> Type1::decrypt(const uint8_t* p, size_t n, uint16_t key) {
  std::vector<uint8_t> out(n);
  uint16_t r = key;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = p[i];
    out[i] = uint8_t(c ^ (r >> 8));
    // The key advances with the encrypted byte c, not with the decrypted one.
    r = uint16_t((c + r) * 52845u + 22719u);
  }
  return out;
}

std::optional<Type1> Type1::parse(const std::vector<uint8_t>& input) {
  if (input.empty()) return std::nullopt;
  std::vector<uint8_t> joined;
  const std::vector<uint8_t>* bytes = &input;
  // A first byte of 128 marks the segmented file form: each segment has 6 header bytes, namely the
  // marker, a type and a little-endian length. The bytes 00 01 00 00 mean 256.
  if (input[0] == 128) {
    size_t p = 0;
    while (p + 6 <= input.size() && input[p] == 128 && (input[p + 1] == 1 || input[p + 1] == 2)) {
      uint32_t len = uint32_t(input[p + 2]) | uint32_t(input[p + 3]) << 8 | uint32_t(input[p + 4]) << 16 |
                     uint32_t(input[p + 5]) << 24;
      // A segment longer than the remaining data ends the loop, and parsing goes on with the
      // segments joined so far.
      if (len > input.size() - p - 6) break;
      joined.insert(joined.end(), input.begin() + long(p + 6), input.begin() + long(p + 6 + len));
      p += 6 + len;
      if (input.size() - p < 6) break;
    }
    bytes = &joined;
  }
  if (bytes->size() < 5) return std::nullopt;
  std::string_view all = text_of(*bytes);
  size_t ee = all.find("eexec");
  if (ee == std::string_view::npos) return std::nullopt;
  std::string_view clear = all.substr(0, ee);
  size_t p = ee + 5;
  while (p < all.size() && space(uint8_t(all[p]))) ++p;
  std::vector<uint8_t> cipher;
  // The encrypted part may be raw bytes or hexadecimal text; it is taken as text when its first
  // four bytes are all hexadecimal digits.
  bool hex = all.size() - p >= 4;
  for (size_t k = 0; hex && k < 4; ++k) hex = hexval(uint8_t(all[p + k])) >= 0;
  if (hex) {
    int hi = -1;
    for (size_t k = p; k < all.size(); ++k) {
      int v = hexval(uint8_t(all[k]));
      // Line breaks and other characters between digits are skipped without losing a waiting first
      // digit. An odd digit at the end is dropped.
      if (v < 0) continue;
      if (hi < 0)
        hi = v;
      else
        cipher.push_back(uint8_t(hi << 4 | v)), hi = -1;
    }
  } else {
    cipher.assign(bytes->begin() + long(p), bytes->end());
  }
  std::vector<uint8_t> plain = decrypt(cipher.data(), cipher.size(), 55665);
  if (plain.size() <= 3) return std::nullopt;
  // The first four decrypted bytes are padding; the size test above makes sure that they exist.
  plain.erase(plain.begin(), plain.begin() + 4);
  std::string_view s = text_of(plain);

  Type1 t;
  long len_iv = 4;
  if (size_t at = s.find("/lenIV"); at != std::string_view::npos) len_iv = number_after(s, at + 6).value_or(4);
  size_t cs = s.find("/CharStrings");
  if (size_t at = s.find("/Subrs"); at != std::string_view::npos) {
    auto size = number_after(s, at + 6);
    if (size && *size >= 0) {
      // The cap stops a large declared count from forcing a large allocation. Slots that no entry
      // fills stay empty and do nothing when called.
      size_t n = std::min<size_t>(size_t(*size), kMaxSubrs);
      t.subrs_.resize(n);
      // Entries are searched only up to the charstrings when these follow. If they come first, the
      // search runs to the end of the text.
      size_t stop = cs == std::string_view::npos || cs < at ? s.size() : cs;
      for (size_t q = s.find("dup ", at); q != std::string_view::npos && q < stop; q = s.find("dup ", q)) {
        q += 4;
        size_t d = q;
        while (d < s.size() && s[d] >= '0' && s[d] <= '9') ++d;
        size_t num = 0;
        auto [pp, ec] = std::from_chars(s.data() + q, s.data() + d, num);
        // A "dup " not followed by a number and white space is no subroutine entry; the search
        // resumes just after it.
        if (ec != std::errc() || d == q || d >= s.size() || !space(uint8_t(s[d]))) continue;
        size_t e = d;
        while (e < s.size() && s[e] == ' ') ++e;
        auto body = binary(s, e, len_iv);
        if (!body) break;
        // An entry numbered past the array is dropped, but its bytes still had to be read to find
        // where the next entry starts.
        if (num < n) t.subrs_[num] = std::move(*body);
        // Going on after the body keeps binary bytes that happen to spell "dup " from being taken
        // for an entry.
        q = e;
      }
    }
  }
  if (cs == std::string_view::npos) return std::nullopt;
  // Starts past the 12 characters of "/CharStrings". Each entry looks like a name, a length, a
  // token and the bytes.
  for (size_t q = s.find('/', cs + 12); q != std::string_view::npos && q < s.size();) {
    size_t e = q + 1;
    while (e < s.size() && !delim(uint8_t(s[e]))) ++e;
    std::string name = base::utf8_lossy(s.substr(q + 1, e - q - 1));
    while (e < s.size() && s[e] == ' ') ++e;
    // A name without a length after it is some other dictionary key, so the list of glyphs is
    // over.
    if (e >= s.size() || s[e] < '0' || s[e] > '9') break;
    auto body = binary(s, e, len_iv);
    if (!body) break;
    t.charstrings_[name] = std::move(*body);
    // Searching from the end of the body skips any slash byte inside the binary data.
    q = s.find('/', e);
  }
  if (t.charstrings_.empty()) return std::nullopt;

  if (size_t fm = clear.find("/FontMatrix"); fm != std::string_view::npos) {
    size_t open = clear.find_first_of("[{", fm);
    size_t close = open == std::string_view::npos ? open : clear.find_first_of("]}", open);
    if (close != std::string_view::npos) {
      std::string inner(clear.substr(open + 1, close - open - 1));
      std::vector<float> nums;
      for (size_t i = 0; i < inner.size();) {
        while (i < inner.size() && space(uint8_t(inner[i]))) ++i;
        size_t j = i;
        while (j < inner.size() && !space(uint8_t(inner[j]))) ++j;
        if (j > i) {
          std::string tok = inner.substr(i, j - i);
          char* endp = nullptr;
          // strtof needs a terminated string, hence the copy. The test after it rejects tokens
          // that are only partly a number.
          float v = std::strtof(tok.c_str(), &endp);
          if (endp && *endp == 0) nums.push_back(v);
        }
        i = j;
      }
      // Any other count of numbers leaves matrix_ at its initial value.
      if (nums.size() == 6)
        for (int i = 0; i < 6; ++i) t.matrix_[i] = nums[i];
    }
  }

  if (size_t en = clear.find("/Encoding"); en != std::string_view::npos) {
    std::vector<std::string_view> toks;
    for (size_t i = en; i < clear.size();) {
      while (i < clear.size() && space(uint8_t(clear[i]))) ++i;
      // A name's slash begins a token of its own: FontForge writes "dup 0/grave put".
      size_t j = i + 1;
      while (j < clear.size() && !space(uint8_t(clear[j])) && clear[j] != '/') ++j;
      if (i < clear.size()) toks.push_back(clear.substr(i, j - i));
      i = j;
    }
    for (size_t i = 0; i < toks.size(); ++i) {
      // A "def" before the first entry does not end the scan, as entries may still follow. Once
      // there is one, "def" or "readonly" closes the array.
      if (toks[i] == "readonly" || (toks[i] == "def" && !t.encoding_.empty())) break;
      if (toks[i] != "dup" || i + 2 >= toks.size()) continue;
      int code = -1;
      auto [pp, ec] = std::from_chars(toks[i + 1].data(), toks[i + 1].data() + toks[i + 1].size(), code);
      if (ec != std::errc() || pp != toks[i + 1].data() + toks[i + 1].size() || code < 0 || code > 255) continue;
      if (toks[i + 2].size() < 2 || toks[i + 2][0] != '/') continue;
      // "dup 65 /A put" stores "A" for code 65. A later entry for the same code replaces the
      // earlier one.
      t.encoding_[uint8_t(code)] = std::string(toks[i + 2].substr(1));
    }
  }
  return t;
}

std::optional<std::string> Type1::name_for(uint8_t code) const {
  auto it = encoding_.find(code);
  if (it == encoding_.end()) return std::nullopt;
  return it->second;
}

namespace {

// Holds the state of one charstring run. It refers to the subroutines without copying them, so
// they must outlive it.
struct T1Run : RelativePen {
  const std::vector<std::vector<uint8_t>>& subrs;
  std::vector<float> st, ps;  // operands; values left by callothersubr for pop
  // Has a value only while a flex is being collected; an empty list means that one has started.
  std::optional<std::vector<std::pair<float, float>>> flex;
  uint32_t tokens = 0;

  enum Status { Done = 0, End = 1, Fail = 2 };

  void move_by(float dx, float dy) {
    x += dx, y += dy;
    // During a flex, moves describe curve points, so they are recorded and draw nothing. Outside
    // one, a move first closes the path still open.
    if (flex) {
      flex->push_back({x, y});
      return;
    }
    if (open) segs.push_back(seg_close());
    segs.push_back(seg_move(x, y));
    open = true;
  }
  void close() {
    if (open) segs.push_back(seg_close());
    open = false;
  }

  // The stack holds the arguments, then their count, then the routine number on top. With 5 1 3,
  // routine 3 gets the one argument 5.
  bool other_subr() {
    if (st.size() < 2) return false;
    int num = int(st.back());
    st.pop_back();
    float nf = st.back();
    st.pop_back();
    if (nf < 0 || size_t(nf) > st.size()) return false;
    size_t n = size_t(nf);
    std::vector<float> args(st.end() - long(n), st.end());
    st.resize(st.size() - n);
    switch (num) {
      case 1: flex.emplace(); break;
      case 0: {
        if (!flex || flex->size() < 7 || !open) return false;
        const auto& f = *flex;
        // The last six points form the two curves. With the usual seven, k is 1 and skips the
        // first, which is only a reference point.
        size_t k = f.size() - 6;
        segs.push_back(
            seg_curve(f[k].first, f[k].second, f[k + 1].first, f[k + 1].second, f[k + 2].first, f[k + 2].second));
        segs.push_back(seg_curve(f[k + 3].first, f[k + 3].second, f[k + 4].first, f[k + 4].second, f[k + 5].first,
                                 f[k + 5].second));
        x = f.back().first, y = f.back().second;
        flex.reset();
        ps = {y, x};  // popped x first, then y
        break;
      }
      // move_by has already recorded the point, so nothing is left to do.
      case 2: break;
      // Hint replacement: the pop that follows receives 3, so the usual call after it runs
      // subroutine 3.
      case 3: ps = {3}; break;
      default: ps.assign(args.begin(), args.end()); break;
    }
    return true;
  }

  // Runs one charstring or subroutine. Done returns to the caller, End finishes the whole glyph
  // and Fail discards it.
  Status exec(const std::vector<uint8_t>& cs, int depth) {
    if (depth > kMaxSubroutineDepth) return Fail;
    size_t p = 0, end = cs.size();
    while (p < end) {
      if (st.size() > kMaxStack || ++tokens > kTokenBudget) return Fail;
      uint8_t b0 = cs[p++];
      if (b0 >= 32) {
        if (b0 <= 246) {
          // One byte covers -107 to 107: byte 139 is 0 and byte 246 is 107.
          st.push_back(float(int(b0) - 139));
        } else if (b0 <= 250) {
          if (p >= end) return Fail;
          // Two bytes cover 108 to 1131: 247 and 0 give 108, 250 and 255 give 1131. The next
          // branch mirrors this for negative values.
          st.push_back(float((b0 - 247) * 256 + cs[p++] + 108));
        } else if (b0 <= 254) {
          if (p >= end) return Fail;
          st.push_back(float(-(b0 - 251) * 256 - cs[p++] - 108));
        } else {
          if (end - p < 4) return Fail;
          st.push_back(
              float(int32_t(uint32_t(cs[p]) << 24 | uint32_t(cs[p + 1]) << 16 | uint32_t(cs[p + 2]) << 8 | cs[p + 3])));
          p += 4;
        }
        continue;
      }
      size_t n = st.size();
      auto need = [&](size_t k) { return n >= k; };
      switch (b0) {
        // The side bearing sets the starting x; the width in st[1] is not used. No path is opened
        // yet.
        case 13:  // hsbw
          if (!need(2)) return Fail;
          x = st[0], y = 0;
          break;
        case 21:
          if (!need(2)) return Fail;
          move_by(st[0], st[1]);
          break;
        case 22:
          if (!need(1)) return Fail;
          move_by(st[0], 0);
          break;
        case 4:
          if (!need(1)) return Fail;
          move_by(0, st[0]);
          break;
        case 5:
          if (!need(2)) return Fail;
          line(st[0], st[1]);
          break;
        case 6:
          if (!need(1)) return Fail;
          line(st[0], 0);
          break;
        case 7:
          if (!need(1)) return Fail;
          line(0, st[0]);
          break;
        case 8:
          if (!need(6)) return Fail;
          curve(st[0], st[1], st[2], st[3], st[4], st[5]);
          break;
        // This curve starts vertical and ends horizontal, so the first x step and the last y step
        // are 0. Operator 31 is the opposite case.
        case 30:
          if (!need(4)) return Fail;
          curve(0, st[0], st[1], st[2], st[3], 0);
          break;
        case 31:
          if (!need(4)) return Fail;
          curve(st[0], 0, st[1], st[2], 0, st[3]);
          break;
        case 9: close(); break;
        case 14:
          close();
          st.clear();
          return End;
        // Stem hints draw nothing; their operands are simply cleared.
        case 1:
        case 3: break;
        case 10: {
          if (st.empty()) return Fail;
          double idx = std::trunc(double(st.back()));
          st.pop_back();
          if (idx < 0 || idx >= double(subrs.size())) return Fail;
          Status r = exec(subrs[size_t(idx)], depth + 1);
          // End has to pass through all the callers, because a subroutine may finish the glyph
          // itself.
          if (r != Done) return r;
          // Skips the clearing below, so values that the subroutine left on the stack reach the
          // next operator.
          continue;
        }
        case 11: return Done;
        case 12: {
          if (p >= end) return Fail;
          uint8_t e = cs[p++];
          switch (e) {
            case 0:
            case 1:
            case 2:
            case 33: break;
            case 7:  // sbw
              if (!need(4)) return Fail;
              x = st[0], y = st[1];
              break;
            // Replaces the top two values by their quotient, which is how fractions are written:
            // 75 2 div leaves 37.5.
            case 12: {
              if (!need(2)) return Fail;
              float b = st.back();
              st.pop_back();
              if (b == 0) return Fail;
              st.back() = st.back() / b;
              continue;
            }
            case 16:
              if (!other_subr()) return Fail;
              continue;
            // Moves one value left by callothersubr back to the operand stack. A flex left y and
            // x, so two pops push x and then y.
            case 17:
              if (ps.empty()) return Fail;
              st.push_back(ps.back());
              ps.pop_back();
              continue;
            default: return Fail;  // seac and the rest
          }
          break;
        }
        default: return Fail;
      }
      // Operators that reach this point use up the whole stack; those that leave a result for the
      // next one use continue instead.
      st.clear();
    }
    return Done;
  }
};

}  // namespace

std::optional<std::vector<Seg>> Type1::run(const std::vector<uint8_t>& cs,
                                           const std::vector<std::vector<uint8_t>>& subrs) {
  T1Run r{{}, subrs};
  // Running off the end without the end operator is accepted, and the path still open is then
  // closed below. After a regular end, open is already false, so it is not closed twice.
  if (r.exec(cs, 0) == T1Run::Fail) return std::nullopt;
  if (r.open) r.segs.push_back(seg_close());
  return std::move(r.segs);
}

// The segments stay in the charstring's own units, and matrix_ goes with them for the caller to
// apply.
std::optional<GlyphOutline> Type1::glyph(const std::string& name) const {
  auto it = charstrings_.find(name);
  if (it == charstrings_.end()) return std::nullopt;
  auto segs = run(it->second, subrs_);
  if (!segs) return std::nullopt;
  return GlyphOutline{std::move(*segs), matrix_};
}

}  // namespace score_reader::pdf::fonts
