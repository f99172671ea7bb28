// The content interpreter's resources: fonts, decoded streams, forms and images, marked content
// left unshown (interpreter.hpp); interpreter.cpp runs the content and paints its paths.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/paint.hpp"
#include "score_reader/src/pdf/producer_rules.hpp"
#include "score_reader/src/pdf/support.hpp"

namespace score_reader::pdf {

// A font dictionary that is not an object of its own has no key to be shared by, so it is read
// anew on each call, as is every font when there is no document cache.
std::shared_ptr<const fonts::FontInfo> Interpreter::read_font(Handle font_dict) {
  auto ref = font_cache ? ref_of(font_dict) : std::nullopt;
  if (!ref) return std::make_shared<const fonts::FontInfo>(fonts::font_info(font_dict));
  auto it = font_cache->find(*ref);
  if (it == font_cache->end())
    it = font_cache->emplace(*ref, std::make_shared<const fonts::FontInfo>(fonts::font_info(font_dict))).first;
  return it->second;
}

// Only the front dictionary, the innermost, decides the identity. A form without resources of its
// own runs with its caller's list and so gets the caller's number. Entries must not be removed or
// reordered, since the font keys hold their positions.
int Interpreter::resource_identity(const Resources& resources) {
  if (resources.empty()) return -1;
  for (std::size_t i = 0; i < seen_resources.size(); ++i) {
    try {
      // A comparison that throws counts as no match, and the search goes on.
      if (seen_resources[i].isSameObjectAs(resources.front())) return int(i);
    } catch (...) {}
  }
  seen_resources.push_back(resources.front());
  return int(seen_resources.size() - 1);
}

// Answers for a single optional-content group or for a membership dictionary (`/OCMD`), which
// combines several groups by a policy. Anything that is not a dictionary, or fails to read, counts
// as shown.
bool Interpreter::not_shown(Handle prop) const {
  try {
    if (!prop.isDictionary()) return false;
    auto off = [&](Handle g) {
      auto r = ref_of(g);
      return r && std::find(off_groups.begin(), off_groups.end(), *r) != off_groups.end();
    };
    Handle type = entry(prop, "/Type");
    if (type.isName() && type.getName() == "/OCMD") {
      Handle ocgs = entry(prop, "/OCGs");
      std::vector<bool> flags;
      if (ocgs.isArray()) {
        flags = hidden_flags(ocgs, off_groups);
      } else if (!ocgs.isNull()) {
        flags.push_back(off(ocgs));
      }
      // Without groups there is nothing to hide by; the policies below would otherwise judge an
      // empty list.
      if (flags.empty()) return false;
      Handle p = entry(prop, "/P");
      std::string policy = p.isName() ? p.getName() : "/AnyOn";
      // A true flag means the group is off. With one group off and one on, the flags are {true,
      // false}: `/AnyOn` and `/AnyOff` show the content, `/AllOn` and `/AllOff` hide it.
      bool any_on = std::find(flags.begin(), flags.end(), false) != flags.end();
      bool all_on = std::find(flags.begin(), flags.end(), true) == flags.end();
      bool any_off = !all_on, all_off = !any_on;
      if (policy == "/AllOn") return !all_on;
      if (policy == "/AnyOff") return !any_off;
      if (policy == "/AllOff") return !all_off;
      return !any_on;
    }
    return off(prop);
  } catch (...) {
    return false;
  }
}

namespace {
// Decoded within the limit, or the raw bytes when decoding fails.
std::optional<std::string> stream_bytes(Handle stream) {
  if (auto d = decode_stream(stream, kContentLimit)) return d;
  try {
    auto raw = stream.getRawStreamData();
    if (raw->getSize() > kContentLimit) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
  } catch (...) {
    return std::nullopt;
  }
}
}  // namespace

// Looks in the page's own map first, then in the document's, and decodes only when both miss. The
// result may be null, so callers must test it.
std::shared_ptr<const std::string> Interpreter::decoded(Handle stream) {
  QPDFObjGen id = stream.getObjGen();
  std::pair<int, int> key{id.getObj(), id.getGen()};
  if (auto it = decoded_streams.find(key); it != decoded_streams.end()) return it->second;
  std::shared_ptr<const std::string> bytes;
  bool kept = false;
  const auto ref = stream_cache ? ref_of(stream) : std::nullopt;
  if (ref) {
    if (auto it = stream_cache->streams.find(*ref); it != stream_cache->streams.end()) {
      bytes = it->second;
      kept = true;
    }
  }
  if (!kept) {
    if (auto d = stream_bytes(stream)) bytes = std::make_shared<const std::string>(std::move(*d));
    const std::size_t size = bytes ? bytes->size() : 0;
    // The room left is computed with `min` so that the unsigned subtraction cannot wrap. With a
    // bound of 16 MiB and 15 MiB used, a stream of up to 1 MiB is still kept.
    if (ref && size <= stream_cache->bound - std::min(stream_cache->bound, stream_cache->bytes)) {
      stream_cache->streams.emplace(*ref, bytes);
      stream_cache->bytes += size;
    }
  }
  // Decoding is work of the page too, even when another page decoded the stream already: every
  // 256 bytes decoded count as one operation.
  if (bytes) operations += bytes->size() / 256;
  // A null result is stored as well, so a stream that cannot be read is tried once per page. Later
  // uses return at the top and are not charged for decoding again.
  decoded_streams.emplace(key, bytes);
  return bytes;
}

void Interpreter::xobject(const Resources& resources, const std::string& name, const Matrix& ctm, int depth) {
  if (hidden || over_budget()) return;
  try {
    Handle x = get(resources, "/XObject", name);
    if (!x.isStream()) return;
    Handle dict = x.getDict();
    if (dict.hasKey("/OC") && not_shown(dict.getKey("/OC"))) return;
    Handle subtype = entry(dict, "/Subtype");
    if (!subtype.isName()) return;
    if (subtype.getName() == "/Image") {
      // Only a one-by-one mask can be a dot: its dictionary is checked before any decoding.
      bool dot = false;
      // Tries both values the single sample could have. If neither makes a dot, the dictionary is
      // not a one-by-one mask and the image is never decoded. The explicit length is needed
      // because "\0" alone would make an empty view.
      if (one_dot_mask(dict, std::string_view("\0", 1)) || one_dot_mask(dict, "\x80")) {
        auto data = decoded(x);
        dot = data && one_dot_mask(dict, *data);
      }
      if (dot) {
        this->dot(ctm, std::nullopt);
      } else {
        ++prims.image_count;
      }
      return;
    }
    // Forms may be called from depths 0 to 7, so the deepest runs at 8. This also ends a form that
    // draws itself.
    if (subtype.getName() != "/Form" || depth > kMaxFormDepth - 1) return;
    Matrix m;
    if (auto fm = entry(dict, "/Matrix"); fm.isArray()) {
      std::vector<float> v = numbers_of(fm);
      if (v.size() == 6) m = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    Resources inner;
    Handle own = entry(dict, "/Resources");
    // The form's own dictionary goes in front, where `resource_identity` looks, and the caller's
    // follow it.
    if (own.isDictionary()) inner.push_back(own);
    inner.insert(inner.end(), resources.begin(), resources.end());
    // The first use on a page pays twice: 2560 bytes cost 10 operations in `decoded` and 10 more
    // for the reading below. Later uses pay only the second 10.
    auto content = decoded(x);
    if (!content) return;
    // So is reading the form's bytes again on every use, whatever operators they hold.
    operations += content->size() / 256;
    if (over_budget()) return;
    run(*content, inner, mul(m, ctm), depth + 1);
    // The form may end inside a hidden sequence it never closed. The caller was not hidden, or the
    // check at the top would have returned, so false is its former value.
    hidden = false;
  } catch (...) {}
}

namespace {
// Inline images may use the abbreviated keys; the short one wins when both are present.
const Obj* pick(const Obj& d, const char* short_key, const char* long_key) {
  const Obj* v = d.get(short_key);
  return v ? v : d.get(long_key);
}
}  // namespace

bool one_dot_mask(const Obj& d, std::string_view samples) {
  const Obj* im = pick(d, "IM", "ImageMask");
  if (!im || im->kind != Obj::Kind::Bool || !im->boolean) return false;
  bool inverted = false;
  if (const Obj* dec = pick(d, "D", "Decode"); dec && dec->kind == Obj::Kind::Array && !dec->items.empty())
    inverted = dec->items[0].num() > 0.5f;
  const Obj* w = pick(d, "W", "Width");
  const Obj* h = pick(d, "H", "Height");
  if (!w || w->kind != Obj::Kind::Int || w->integer != 1) return false;
  if (!h || h->kind != Obj::Kind::Int || h->integer != 1) return false;
  if (samples.empty()) return false;
  bool bit = (static_cast<unsigned char>(samples[0]) & 0x80) != 0;
  // A 0 sample paints by default, and a `Decode` starting with 1 reverses that. For the byte 0x80
  // the bit is 1, so it is a dot only when inverted.
  return bit == inverted;
}

// The same test as above for a dictionary read by QPDF; an access that throws makes the answer
// false.
bool one_dot_mask(Handle dict, std::string_view samples) {
  try {
    auto get_key = [&](const char* s, const char* l) { return dict.hasKey(s) ? dict.getKey(s) : entry(dict, l); };
    Handle im = get_key("/IM", "/ImageMask");
    if (!im.isBool() || !im.getBoolValue()) return false;
    bool inverted = false;
    Handle dec = get_key("/D", "/Decode");
    if (dec.isArray() && dec.getArrayNItems() > 0) inverted = num(dec.getArrayItem(0)) > 0.5f;
    Handle w = get_key("/W", "/Width"), h = get_key("/H", "/Height");
    if (!w.isInteger() || w.getIntValue() != 1 || !h.isInteger() || h.getIntValue() != 1) return false;
    if (samples.empty()) return false;
    bool bit = (static_cast<unsigned char>(samples[0]) & 0x80) != 0;
    return bit == inverted;
  } catch (...) {
    return false;
  }
}

}  // namespace score_reader::pdf
