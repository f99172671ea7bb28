/*
 * Reads PDF data through qpdf, turning damage into an empty value, and writes a changed document
 * either whole or as an update behind its original bytes. Stream reading runs from page_content to
 * decode_stream, which tries inflate_plain first and hands what that declines to qpdf's pipeline
 * under a byte limit. For an update, additions_for decides whether the file can be extended and
 * finds the first free object number, made_object and made_stream record new objects in that
 * Additions, and appended_document turns the record into bytes. The QPDF, the Additions and the
 * original bytes must belong together through all these steps.
 */
#include "score_reader/src/pdf/qpdf_util.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>
#include <zlib.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace score_reader::pdf {

namespace {

// Thrown out of LimitPipeline::write to unwind a decoder that would otherwise go on producing
// bytes nobody keeps.
struct LimitExceeded : std::runtime_error {
  LimitExceeded() : std::runtime_error("decoded stream exceeds its limit") {}
};

// Collects decoded bytes and stops the decoder once the limit is passed.
class LimitPipeline : public Pipeline {
 public:
  // This is the last stage, so it has no next pipeline. It writes through a reference, so the
  // string must outlive it; decode_stream declares the string first for that reason.
  LimitPipeline(std::string& out, std::size_t limit) : Pipeline("limit", nullptr), out_(out), limit_(limit) {}
  void write(unsigned char const* data, std::size_t len) override {
    // Subtracting the smaller of the two keeps the unsigned difference from wrapping. With a limit
    // of 100 and 90 bytes held, 10 more are taken and 11 are refused before anything is appended,
    // so the string stays within the limit.
    if (len > limit_ - std::min(limit_, out_.size())) {
      // Set before the throw, so decode_stream can tell the limit from damage whether the
      // exception reaches it or is caught on the way and turned into a failed result.
      over = true;
      throw LimitExceeded();
    }
    out_.append(reinterpret_cast<const char*>(data), len);
  }
  void finish() override {}
  bool over = false;

 private:
  std::string& out_;
  std::size_t limit_;
};

// Over is a final answer, while NotHere tells decode_stream to start again with qpdf's decoder and
// an emptied string.
enum class Inflated { Done, Over, NotHere };

// A stream of an unencrypted document whose one filter is /FlateDecode without parameters,
// inflated straight into `out`. The data must inflate cleanly and end where the stream ends; any
// other stream (and any damage) is left to qpdf's decoder, which gives the same bytes for a clean
// stream and repairs the others its own way. A stream without filters is its bytes as stored.
Inflated inflate_plain(Handle stream, std::size_t limit, std::string& out) {
  // Keys are asked for only when present (a null value counts as absent): qpdf makes a described
  // null object for every absent key it is asked for, which costs more than the rest of a small
  // stream's reading.
  Handle dict = stream.getDict();
  bool stored = !dict.hasKey("/Filter");
  Handle filter;
  if (!stored) {
    filter = dict.getKey("/Filter");
    // A filter may be written as a name or as an array of one name, and both take the short way.
    // An empty or longer array stays an array and so fails the name test below.
    if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
    stored = filter.isNull();
  }
  if (!stored && (!filter.isName() || filter.getName() != "/FlateDecode")) return Inflated::NotHere;
  // Parameters can ask for a predictor to be undone after inflating, which this function does not
  // do, and /F puts the data in another file.
  if (dict.hasKey("/DecodeParms") || dict.hasKey("/F")) return Inflated::NotHere;
  QPDF* owner = stream.getOwningQPDF();
  if (!owner || owner->isEncrypted()) return Inflated::NotHere;
  auto raw = stream.getRawStreamData();
  if (stored) {
    if (raw->getSize() > limit) return Inflated::Over;
    out.assign(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
    return Inflated::Done;
  }
  // One inflater per thread, reset for each stream: its state and window are made once.
  struct Inflater {
    z_stream z{};
    bool ready = false;
    ~Inflater() {
      if (ready) inflateEnd(&z);
    }
  };
  thread_local Inflater inflater;
  if (!inflater.ready) {
    if (inflateInit(&inflater.z) != Z_OK) return Inflated::NotHere;
    inflater.ready = true;
  } else if (inflateReset(&inflater.z) != Z_OK) {
    return Inflated::NotHere;
  }
  z_stream& z = inflater.z;
  // zlib counts its input in uInt, so a larger size would be cut short by the cast below.
  if (raw->getSize() > std::numeric_limits<uInt>::max()) return Inflated::NotHere;
  z.next_in = raw->getBuffer();
  z.avail_in = static_cast<uInt>(raw->getSize());
  out.clear();
  std::size_t have = 0;
  int rc = Z_OK;
  // Each round inflates into the free end of `out`. `have` counts the bytes really produced, while
  // out.size() is only the room made so far.
  while (rc == Z_OK) {
    if (have == out.size()) {
      if (have > limit) break;
      // The room may reach one byte past the limit, and that extra byte is how a stream that is
      // too long shows itself. For 1000 stored bytes and a large limit the sizes run 4000, 12000,
      // 28000. The minimum of 256 can exceed a small limit, which is why `have` is compared again
      // after the loop.
      out.resize(std::max<std::size_t>(256, std::min(limit + 1, out.size() * 2 + raw->getSize() * 4)));
    }
    z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    // The cap keeps the room within uInt. When it applies, the next round goes on in the same
    // buffer, because `have` has not reached out.size() yet.
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - have, 1u << 30));
    const uInt before = z.avail_out;
    rc = inflate(&z, Z_NO_FLUSH);
    have += before - z.avail_out;
    // Z_BUF_ERROR with room left means the input ended too early; that code stays in rc, ends the
    // loop and makes the result unclean.
    if (rc == Z_BUF_ERROR && z.avail_out == 0) rc = Z_OK;  // only the room ran out
  }
  // Bytes left over after the end of the zlib data count as unclean too, so such a stream goes to
  // qpdf.
  const bool clean = rc == Z_STREAM_END && z.avail_in == 0;
  // The inflater outlives this call but `raw` does not, so the pointer into its buffer is dropped.
  z.next_in = nullptr;
  z.avail_in = 0;
  // Tested before `clean`, because a stream stopped at the limit has not reached its end and would
  // otherwise be decoded a second time by qpdf.
  if (have > limit) return Inflated::Over;
  if (!clean) return Inflated::NotHere;
  out.resize(have);
  return Inflated::Done;
}

}  // namespace

// The handle comes back as it was, still indirect if it was a reference; the isNull call is what
// makes qpdf read the object, so damage shows up here and not at a later use.
Handle deref(Handle h) {
  try {
    if (h.isIndirect()) {
      // Resolve by reading the object (qpdf resolves lazily); a missing object reads as null.
      if (h.isNull()) return Handle();
    }
    return h;
  } catch (...) {
    return Handle();
  }
}

Handle entry(Handle dict, const std::string& key) {
  try {
    if (!dict.isDictionary() || !dict.hasKey(key)) return Handle();
    return dict.getKey(key);
  } catch (...) {
    return Handle();
  }
}

// One lookup serves both names: the handle from getKey still knows that it is a reference, so
// ref_of works on it, while qpdf's type tests and accessors look through to the object.
Handle raw_entry(Handle dict, const std::string& key) { return entry(dict, key); }

// The type test resolves a reference, which can parse the object for the first time and throw. An
// object that cannot be read therefore counts as not being of the type, here and in the two tests
// below.
bool is_dict(Handle h) {
  try {
    return h.isDictionary();
  } catch (...) {
    return false;
  }
}
bool is_array(Handle h) {
  try {
    return h.isArray();
  } catch (...) {
    return false;
  }
}
bool is_number(Handle h) {
  try {
    return h.isInteger() || h.isReal();
  } catch (...) {
    return false;
  }
}

float num(Handle h) {
  try {
    if (h.isInteger()) return static_cast<float>(h.getIntValue());
    if (h.isReal()) return static_cast<float>(h.getNumericValue());
  } catch (...) {}
  return 0.0f;
}

// Works on the handle alone and does not need the object to exist. A direct value has no number,
// hence the empty result.
std::optional<ObjRef> ref_of(Handle h) {
  try {
    if (!h.isIndirect()) return std::nullopt;
    QPDFObjGen og = h.getObjGen();
    return ObjRef{static_cast<uint32_t>(og.getObj()), static_cast<uint16_t>(og.getGen())};
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> decode_stream(Handle stream, std::size_t limit, bool* over) {
  std::string out;
  LimitPipeline pipe(out, limit);
  if (over) *over = false;
  try {
    if (!stream.isStream()) return std::nullopt;
    switch (inflate_plain(stream, limit, out)) {
      case Inflated::Done: return out;
      case Inflated::Over:
        if (over) *over = true;
        return std::nullopt;
      case Inflated::NotHere: out.clear(); break;
    }
    // Warnings are suppressed and no retry is announced. A false result or a passed limit discards
    // whatever was collected, so callers do not see part of a stream.
    bool ok = stream.pipeStreamData(&pipe, 0, qpdf_dl_generalized, true, false);
    if (over) *over = pipe.over;
    if (!ok || pipe.over) return std::nullopt;
  } catch (...) {
    if (over) *over = pipe.over;
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> page_content(Handle page, std::size_t limit) {
  try {
    // A page without /Contents gives an empty string, which is a valid blank page; an entry of
    // another type falls through to the empty optional that marks failure.
    Handle contents = entry(page, "/Contents");
    if (contents.isStream()) return decode_stream(contents, limit);
    if (contents.isArray()) {
      std::string all;
      int n = contents.getArrayNItems();
      for (int i = 0; i < n; ++i) {
        Handle s = contents.getArrayItem(i);
        if (!s.isStream()) continue;
        // Each stream gets what is left of the common limit. With a limit of 100, a first stream
        // of 60 bytes and its newline leave 39 for the second.
        auto part = decode_stream(s, limit - std::min(limit, all.size()));
        if (!part) return std::nullopt;
        all += *part;
        // The newline needs a byte as well, so a page whose joined streams fill the limit exactly
        // is refused.
        if (all.size() >= limit) return std::nullopt;
        all.push_back('\n');
      }
      return all;
    }
    if (contents.isNull()) return std::string();
  } catch (...) {}
  return std::nullopt;
}

Handle inherited(Handle page, const std::string& key) {
  Handle node = page;
  // The bound ends the walk when damaged /Parent links form a loop. A null value counts as absent
  // in hasKey, so the search then goes on to the parent.
  for (int i = 0; i < 32; ++i) {
    try {
      if (!node.isDictionary()) return Handle();
      if (node.hasKey(key)) return node.getKey(key);
      if (!node.hasKey("/Parent")) return Handle();
      Handle parent = node.getKey("/Parent");
      // A parent has to be a reference to a dictionary; a node embedded directly ends the search.
      if (!parent.isIndirect() || !parent.isDictionary()) return Handle();
      node = parent;
    } catch (...) {
      return Handle();
    }
  }
  return Handle();
}

std::vector<float> numbers_of(Handle array) {
  std::vector<float> out;
  try {
    if (!array.isArray()) return out;
    int n = array.getArrayNItems();
    for (int i = 0; i < n; ++i) {
      Handle item = array.getArrayItem(i);
      if (item.isIndirect()) continue;  // references inside the array are not followed
      if (item.isInteger() || item.isReal()) out.push_back(num(item));
    }
  } catch (...) {}
  return out;
}

std::optional<std::array<float, 4>> rect_of(Handle h) {
  std::vector<float> v = numbers_of(h);
  if (v.size() != 4) return std::nullopt;
  // The corners may be given in either order: 612 792 0 0 becomes 0, 0, 612, 792.
  return std::array<float, 4>{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

std::vector<ObjRef> listed_references(Handle array) {
  std::vector<ObjRef> out;
  try {
    if (!array.isArray()) return out;
    int n = array.getArrayNItems();
    for (int i = 0; i < n; ++i)
      if (auto r = ref_of(array.getArrayItem(i))) out.push_back(*r);
  } catch (...) {}
  return out;
}

// Ancestors' dictionaries are collected even when the page has its own, so that get can fall back
// on them for a name the page's dictionary lacks. Step bound and parent test are those of
// inherited.
Resources page_resources(Handle page) {
  Resources out;
  Handle node = page;
  for (int i = 0; i < 32; ++i) {
    try {
      if (!node.isDictionary()) break;
      if (node.hasKey("/Resources")) {
        Handle r = node.getKey("/Resources");
        if (r.isDictionary()) out.push_back(r);
      }
      if (!node.hasKey("/Parent")) break;
      Handle parent = node.getKey("/Parent");
      if (!parent.isIndirect() || !parent.isDictionary()) break;
      node = parent;
    } catch (...) {
      break;
    }
  }
  return out;
}

Handle get(const Resources& resources, const std::string& category, const std::string& name) {
  for (const Handle& r : resources) {
    try {
      Handle cat = entry(r, category);
      // A dictionary without the category, or with something else in its place, does not end the
      // search; the next one outward is tried.
      if (!cat.isDictionary()) continue;
      if (cat.hasKey(name)) return cat.getKey(name);
    } catch (...) {}
  }
  return Handle();
}

std::optional<std::string> text_string(Handle h) {
  try {
    if (!h.isString()) return std::nullopt;
    return h.getUTF8Value();
  } catch (...) {
    return std::nullopt;
  }
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
    // impossible lead. Reading it into an unsigned char matters, since shifting a negative char
    // would not match these patterns.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool valid = len > 0 && i + len <= s.size();
    uint32_t cp = 0;
    if (valid) {
      cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
      for (int k = 1; k < len; ++k) {
        unsigned char d = s[i + k];
        if ((d & 0xC0) != 0x80) {
          valid = false;
          break;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (d & 0x3F);
      }
      // Well-formed bits can still be invalid: a value that fits a shorter form, a surrogate, or
      // one above 10FFFF. C0 80 decodes to 0, below the 0x80 that two bytes must reach.
      if (valid && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                    cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
        valid = false;
    }
    if (valid) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Moving on by one byte lets a valid character right after a broken lead byte survive. It
      // also means C0 80 yields two replacement characters.
      ++i;
    }
  }
  return out;
}

ShownPage shown_page_of(Handle page) {
  // Used when there is no readable /MediaBox: 612 by 792 points, US Letter.
  std::array<float, 4> box{0, 0, 612, 792};
  if (auto m = rect_of(deref(inherited(page, "/MediaBox")))) box = *m;
  if (auto c = rect_of(deref(inherited(page, "/CropBox")))) {
    // A crop box that is one unit or less in either direction would leave no usable page, so the
    // media box stays in force.
    if ((*c)[2] - (*c)[0] > 1.0f && (*c)[3] - (*c)[1] > 1.0f) box = *c;
  }
  int q = 0;
  Handle rot = inherited(page, "/Rotate");
  try {
    long long v = 0;
    bool have = false;
    if (rot.isInteger()) {
      v = rot.getIntValue();
      have = true;
    } else if (rot.isReal()) {
      double d = rot.getNumericValue();
      // Outside this range, or for NaN and infinity, llround has no dependable result; the page
      // then stays unrotated.
      if (std::isfinite(d) && std::fabs(d) < 1e15) {
        v = static_cast<long long>(std::llround(d));
        have = true;
      }
    }
    // The remainder is brought into 0 to 359 first, as C++ keeps the sign: -90 gives 270 and so 3
    // quarter turns, 450 gives 1. An angle such as 45 leaves q at 0.
    if (have && v % 90 == 0) q = static_cast<int>((((v % 360) + 360) % 360) / 90);
  } catch (...) {}
  return shown_of_box(box[0], box[1], box[2], box[3], q);
}

std::unique_ptr<QPDF> parsed_document(std::span<const uint8_t> pdf, std::string* error) {
  auto q = std::make_unique<QPDF>();
  try {
    // This stops the printing of warnings, not their recording, so additions_for can still ask
    // anyWarnings whether the file was repaired. Listing the pages inside the try makes a broken
    // page tree fail here, not in later code.
    q->setSuppressWarnings(true);
    q->processMemoryFile("score.pdf", reinterpret_cast<const char*>(pdf.data()), pdf.size(), "");
    (void)q->getAllPages();
  } catch (const std::exception& e) {
    *error = e.what();
    return nullptr;
  }
  return q;
}

std::optional<std::vector<uint8_t>> written_document(QPDF& q, std::string* error) {
  try {
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setStreamDataMode(qpdf_s_preserve);
    w.write();
    // getBuffer hands over ownership and is valid only after write, so the bytes are copied into
    // the vector before the buffer is freed.
    std::unique_ptr<Buffer> b(w.getBuffer());
    return std::vector<uint8_t>(b->getBuffer(), b->getBuffer() + b->getSize());
  } catch (const std::exception& e) {
    *error = e.what();
    return std::nullopt;
  }
}

}  // namespace score_reader::pdf

namespace score_reader::pdf {

namespace {

// Where the file's last cross-reference section starts, when it is a table (not a stream).
std::optional<long long> last_xref_table(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Offsets in the file count from its first byte, so the header has to stand there for them to be
  // used unchanged.
  if (!text.starts_with("%PDF-")) return std::nullopt;
  const std::size_t tail = text.size() > 1024 ? text.size() - 1024 : 0;
  // The last startxref is the one in force after earlier updates, and it must lie in the final
  // 1024 bytes.
  const std::size_t at = text.rfind("startxref");
  if (at == std::string_view::npos || at < tail) return std::nullopt;
  std::size_t i = at + 9;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n' || text[i] == '\t')) ++i;
  long long offset = 0;
  const auto r = std::from_chars(text.data() + i, text.data() + text.size(), offset);
  // The sign is tested before the cast to an unsigned type, and the table must begin ahead of the
  // startxref that names it.
  if (r.ec != std::errc() || offset <= 0 || static_cast<std::size_t>(offset) >= at) return std::nullopt;
  // A cross-reference stream begins with an object number instead of this word, which is how the
  // two kinds are told apart.
  if (!text.substr(static_cast<std::size_t>(offset)).starts_with("xref")) return std::nullopt;
  return offset;
}

}  // namespace

std::optional<Additions> additions_for(QPDF& q, std::span<const uint8_t> original) {
  try {
    if (q.isEncrypted() || q.isLinearized() || q.anyWarnings()) return std::nullopt;
    if (!last_xref_table(original)) return std::nullopt;
    Handle trailer = q.getTrailer();
    if (!trailer.isDictionary() || trailer.hasKey("/XRefStm") || trailer.hasKey("/Encrypt")) return std::nullopt;
    Additions a;
    Handle size = trailer.getKey("/Size");
    // A size outside this range is ignored, and numbering then rests on the table read below.
    if (size.isInteger() && size.getIntValue() > 0 && size.getIntValue() < (1 << 23))
      a.next = static_cast<int>(size.getIntValue());
    // /Size may be too low. If it says 10 but the table lists object 12, the next number becomes
    // 13, so a new object does not replace one of the file's.
    for (const auto& [og, entry] : q.getXRefTable()) a.next = std::max(a.next, og.getObj() + 1);
    return a;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Handle made_object(QPDF& q, Additions* additions, Handle direct) {
  if (!additions) return q.makeIndirectObject(direct);
  const int n = additions->next++;
  q.replaceObject(QPDFObjGen(n, 0), direct);
  additions->made.push_back(n);
  return q.getObject(n, 0);
}

// With additions, `dict` must be a direct dictionary: appended_document writes it with unparse,
// which gives just a reference for an indirect one. /Length is also set in the caller's dictionary
// on that path.
Handle made_stream(QPDF& q, Additions* additions, std::string data, Handle dict) {
  if (!additions) {
    Handle stream = Handle::newStream(&q, data);
    Handle own = stream.getDict();
    for (const std::string& key : dict.getKeys()) own.replaceKey(key, dict.getKey(key));
    own.replaceKey("/Length", Handle::newInteger(static_cast<long long>(data.size())));
    return stream;
  }
  // The document holds the stream's dictionary in its place (a null would read as an entry absent).
  dict.replaceKey("/Length", Handle::newInteger(static_cast<long long>(data.size())));
  // The document gets a copy, so replacing an entry through the returned handle does not alter the
  // dictionary that will be written.
  Handle made = made_object(q, additions, dict.shallowCopy());
  additions->streams.emplace(made.getObjectID(), std::pair{dict, std::move(data)});
  return made;
}

std::vector<uint8_t> appended_document(QPDF& q, const Additions& additions, std::span<const uint8_t> original) {
  // Dereferenced without a test: call this only after additions_for has accepted these same bytes.
  const long long previous = *last_xref_table(original);
  Handle trailer = q.getTrailer();
  // What may have changed: the objects made since the file was read, and the few kinds of
  // object that drawing into pages and storing a reading change in place.
  std::map<QPDFObjGen, Handle> changed;
  auto dictionary = [&](Handle h) {
    // A direct dictionary is written as part of the object that holds it, so only indirect ones
    // are collected. The map keeps one copy of a dictionary that several pages share.
    if (h.isIndirect() && h.isDictionary()) changed.emplace(h.getObjGen(), h);
  };
  dictionary(q.getRoot());
  for (Handle page : q.getAllPages()) {
    dictionary(page);
    Handle resources = page.getKey("/Resources");
    dictionary(resources);
    if (resources.isDictionary())
      for (const std::string& key : resources.getKeys()) dictionary(resources.getKey(key));
    // Remembers the nodes already climbed for this page, so a looping /Parent chain ends.
    std::set<QPDFObjGen> up;
    for (Handle node = page.getKey("/Parent"); node.isIndirect() && node.isDictionary() && up.insert(node.getObjGen()).second;
         node = node.getKey("/Parent")) {
      dictionary(node);
      Handle inherited = node.getKey("/Resources");
      dictionary(inherited);
      if (inherited.isDictionary())
        for (const std::string& key : inherited.getKeys()) dictionary(inherited.getKey(key));
    }
  }
  std::map<QPDFObjGen, std::string> bodies;
  // Later steps overwrite earlier ones: an object that was collected as changed and also emptied
  // is written as null.
  for (auto& [og, h] : changed) bodies[og] = h.unparseResolved();
  for (QPDFObjGen og : additions.emptied) bodies[og] = "null";
  for (int n : additions.made) {
    if (auto s = additions.streams.find(n); s != additions.streams.end()) {
      std::string body = Handle(s->second.first).unparse();
      body += "\nstream\n";
      body += s->second.second;
      // The newline before endstream lies outside /Length, which counts the data alone.
      body += "\nendstream";
      bodies[QPDFObjGen(n, 0)] = std::move(body);
    } else {
      bodies[QPDFObjGen(n, 0)] = q.getObject(n, 0).unparseResolved();
    }
  }
  std::string out;
  // Puts the first new object on its own line. The offsets below include this byte because they
  // are taken from out.size().
  if (!original.empty() && original.back() != '\n' && original.back() != '\r') out += "\n";
  const std::size_t base = original.size();
  std::vector<std::pair<QPDFObjGen, std::size_t>> offsets;
  for (const auto& [og, body] : bodies) {
    offsets.emplace_back(og, base + out.size());
    fmt::format_to(std::back_inserter(out), "{} {} obj\n", og.getObj(), og.getGen());
    out += body;
    out += "\nendobj\n";
  }
  int size = trailer.getKey("/Size").isInteger() ? static_cast<int>(trailer.getKey("/Size").getIntValue()) : 0;
  size = std::max(size, additions.next);
  for (const auto& [og, at] : offsets) size = std::max(size, og.getObj() + 1);
  const std::size_t table = base + out.size();
  out += "xref\n";
  // Consecutive numbers share a subsection: objects 3, 4, 5 and 9 give the headers "3 3" and "9
  // 1". This relies on the map having sorted the bodies by object number.
  for (std::size_t i = 0; i < offsets.size();) {
    std::size_t j = i + 1;
    while (j < offsets.size() && offsets[j].first.getObj() == offsets[j - 1].first.getObj() + 1) ++j;
    fmt::format_to(std::back_inserter(out), "{} {}\n", offsets[i].first.getObj(), j - i);
    // The space before the newline brings an entry to exactly 20 bytes, the fixed width the format
    // requires.
    for (; i < j; ++i)
      fmt::format_to(std::back_inserter(out), "{:010d} {:05d} n \n", offsets[i].second, offsets[i].first.getGen());
  }
  // Built afresh so that entries of the old trailer that describe its own section, such as its
  // /Prev, are not carried along.
  Handle next = Handle::newDictionary();
  for (const char* key : {"/Root", "/Info", "/ID"})
    if (trailer.hasKey(key)) next.replaceKey(key, trailer.getKey(key));
  next.replaceKey("/Size", Handle::newInteger(size));
  // Readers look in the new table first and follow this offset for objects it does not list, so
  // untouched ones are still found in the original part.
  next.replaceKey("/Prev", Handle::newInteger(previous));
  out += "trailer\n" + next.unparse() + "\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  std::vector<uint8_t> file;
  file.reserve(original.size() + out.size());
  file.insert(file.end(), original.begin(), original.end());
  file.insert(file.end(), out.begin(), out.end());
  return file;
}

}  // namespace score_reader::pdf
