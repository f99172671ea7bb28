// The fingerprint of a PDF's pages that a stored reading is checked against (carried_print.hpp); the
// reading is stored and read back, and pages kept, in carried_store.cpp.
#include "score_reader/src/pdf/carried_print.hpp"

#include <fmt/format.h>
#include <qpdf/Buffer.hh>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "base/src/hash.hpp"
#include "score_reader/src/pdf/qpdf_util.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/pdf/score_pdf_impl.hpp"

namespace score_reader::pdf {

namespace {

// The decimal byte values of a key's text in brackets: "[82, 111, 116, 97, 116, 101]".
std::string key_text(std::string_view key) {
  std::string out = "[";
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(static_cast<unsigned char>(key[i]));
  }
  return out + "]";
}

std::string real_text(const std::string& stored) {
  float f = std::strtof(stored.c_str(), nullptr);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  if (r.ec != std::errc()) return stored;
  std::string out(buf, r.ptr);
  if (out.size() > 2 && out.ends_with(".0")) out.resize(out.size() - 2);
  return out;
}

// Bytes of a stream for the print: decoded through its filters, as stored when a filter fails
// for another reason than the budget; nothing when it cannot be read at all.
std::optional<std::string> print_bytes(Handle stream, std::size_t limit) {
  try {
    if (!stream.isStream()) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  bool over = false;
  if (auto decoded = decode_stream(stream, limit, &over)) return decoded;
  if (over) return std::nullopt;
  try {
    auto buffer = stream.getRawStreamData();
    if (!buffer || buffer->getSize() > limit) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (...) {
    return std::nullopt;
  }
}

// The data of a stream made for the document but held apart from it, when `ref` names one.
const std::string* held_data(Handle ref, const HeldStreams* held) {
  if (!held || !ref.isIndirect()) return nullptr;
  auto it = held->find(ref.getObjectID());
  return it == held->end() || ref.getGeneration() != 0 ? nullptr : &it->second.second;
}

// The page content for the print: each stream decoded, each followed by a line feed, all within
// the budget; nothing when a content entry is not a readable stream or the budget is passed.
std::optional<std::string> print_content(Handle page, std::size_t limit, const HeldStreams* held = nullptr) {
  try {
    Handle contents = entry(page, "/Contents");
    std::vector<Handle> streams;
    if (!contents.isInitialized() || contents.isNull()) return std::string();
    if (contents.isStream()) {
      streams.push_back(contents);
    } else if (contents.isArray()) {
      int n = contents.getArrayNItems();
      for (int i = 0; i < n; ++i) {
        Handle item = contents.getArrayItem(i);
        streams.push_back(held_data(item, held) ? item : deref(item));
      }
    } else {
      return std::nullopt;
    }
    std::string all;
    for (Handle& s : streams) {
      if (all.size() >= limit) return std::nullopt;
      std::optional<std::string> part;
      if (const std::string* data = held_data(s, held)) {
        if (data->size() > limit - all.size()) return std::nullopt;
        part = *data;
      } else {
        if (!s.isStream()) return std::nullopt;
        part = print_bytes(s, limit - all.size());
      }
      if (!part) return std::nullopt;
      all += *part;
      if (all.size() >= limit) return std::nullopt;
      all.push_back('\n');
    }
    return all;
  } catch (...) {
    return std::nullopt;
  }
}

// The decoded forms and font programs of a document, which its pages share: each is decoded
// once however many pages draw with it.
using DecodedOnce = std::map<std::pair<int, int>, std::optional<std::string>>;

class PagePrinter {
 public:
  PagePrinter(base::Fnv1a64& h, DecodedOnce& decoded, const HeldStreams* held)
      : h_(h), decoded_(decoded), held_(held) {}

  // The forms a resource dictionary names (and theirs, in turn) and the programs of its fonts:
  // an edit inside any of them changes what the page shows, so it changes the print too.
  void resources(Handle res, int depth) {
    if (depth > 32) return;
    try {
      if (!res.isDictionary()) return;
      Handle xobjects = entry(res, "/XObject");
      if (xobjects.isDictionary())
        for (const std::string& name : xobjects.getKeys()) {
          Handle x = xobjects.getKey(name);
          if (!first_visit(x)) continue;
          x = deref(x);
          if (!x.isStream()) continue;
          Handle dict = x.getDict();
          Handle subtype = entry(dict, "/Subtype");
          if (!subtype.isName() || subtype.getName() != "/Form") continue;
          feed("form " + utf8_lossy(name));
          stream(x);
          resources(entry(dict, "/Resources"), depth + 1);
        }
      Handle fonts = entry(res, "/Font");
      if (fonts.isDictionary())
        for (const std::string& name : fonts.getKeys()) {
          Handle f = fonts.getKey(name);
          if (!first_visit(f)) continue;
          feed("font " + utf8_lossy(name));
          font(deref(f), depth + 1);
        }
    } catch (...) {
      feed("unread");
    }
  }

 private:
  void feed(std::string_view s) {
    h_.write(s);
    h_.write_u8('\n');
  }

  void stream(Handle s) {
    const std::optional<std::string>* bytes = nullptr;
    std::optional<std::string> own;
    try {
      if (s.isIndirect()) {
        const std::pair<int, int> id{s.getObjectID(), s.getGeneration()};
        auto it = decoded_.find(id);
        if (it == decoded_.end()) it = decoded_.emplace(id, print_bytes(s, kContentLimit)).first;
        bytes = &it->second;
      }
    } catch (...) {}
    if (!bytes) {
      own = print_bytes(s, kContentLimit);
      bytes = &own;
    }
    if (*bytes)
      feed(**bytes);
    else
      feed("unread");
  }

  // A shared object is fed once per page.
  bool first_visit(Handle h) {
    try {
      if (!h.isIndirect()) return true;
      return seen_.insert({h.getObjectID(), h.getGeneration()}).second;
    } catch (...) {
      return false;
    }
  }

  void font(Handle f, int depth) {
    if (depth > 32 || !is_dict(f)) return;
    Handle base = entry(f, "/BaseFont");
    if (base.isName()) feed(utf8_lossy(base.getName()));
    Handle widths = entry(f, "/Widths");
    if (widths.isArray()) feed(value_text(widths));
    Handle descriptor = entry(f, "/FontDescriptor");
    if (is_dict(descriptor))
      for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
        Handle program = raw_entry(descriptor, key);
        if (program.isNull() || !first_visit(program)) continue;
        feed(key);
        stream(deref(program));
      }
    Handle procs = entry(f, "/CharProcs");
    if (is_dict(procs))
      for (const std::string& name : procs.getKeys()) {
        Handle p = procs.getKey(name);
        if (!first_visit(p)) continue;
        feed("glyph " + utf8_lossy(name));
        if (const std::string* data = held_data(p, held_))
          feed(*data);
        else
          stream(deref(p));
      }
    resources(entry(f, "/Resources"), depth + 1);
    Handle descendants = entry(f, "/DescendantFonts");
    if (descendants.isArray() && descendants.getArrayNItems() > 0) {
      Handle d = descendants.getArrayItem(0);
      if (first_visit(d)) font(deref(d), depth + 1);
    }
  }

  base::Fnv1a64& h_;
  DecodedOnce& decoded_;
  const HeldStreams* held_;
  std::set<std::pair<int, int>> seen_;
};

std::string hex16(uint64_t v) { return fmt::format("{:016x}", v); }

}  // namespace

namespace {

std::string value_text_of(Handle v, bool top) {
  try {
    if (!v.isInitialized()) return "null";
    if (!top && v.isIndirect()) return fmt::format("{} {} R", v.getObjectID(), v.getGeneration());
    if (v.isNull()) return "null";
    if (v.isBool()) return v.getBoolValue() ? "true" : "false";
    if (v.isInteger()) return std::to_string(v.getIntValue());
    if (v.isReal()) return real_text(v.getRealValue());
    if (v.isName()) return "/" + utf8_lossy(std::string_view(v.getName()).substr(1));
    if (v.isString()) return "(" + utf8_lossy(v.getStringValue()) + ")";
    if (v.isArray()) {
      std::string out = "[";
      int n = v.getArrayNItems();
      for (int i = 0; i < n; ++i) {
        if (i) out += " ";
        out += value_text_of(v.getArrayItem(i), false);
      }
      return out + "]";
    }
    return v.unparse();
  } catch (...) {
    return "unread";
  }
}

}  // namespace

// The value itself is printed even when it is an object of its own; references inside it stay
// references.
std::string value_text(const QPDFObjectHandle& value) { return value_text_of(value, true); }

namespace {

std::string print_of(const std::vector<Handle>& pages, const HeldStreams* held) {
  base::Fnv1a64 h;
  DecodedOnce decoded;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    uint32_t number = static_cast<uint32_t>(i + 1);
    for (int b = 0; b < 4; ++b) h.write_u8(static_cast<uint8_t>(number >> (8 * b)));
    for (const char* key : {"MediaBox", "CropBox", "Rotate"}) {
      Handle value = inherited(pages[i], std::string("/") + key);
      // A key found nowhere is an empty handle, as is a reference to no object.
      try {
        if (!value.isInitialized()) continue;
        if (value.isIndirect()) value = deref(value);
        if (!value.isInitialized()) continue;
      } catch (...) {
        continue;
      }
      h.write(key_text(key) + "=" + value_text(value));
    }
    if (auto content = print_content(pages[i], kContentLimit, held))
      h.write(*content);
    else
      h.write("unread");
    PagePrinter printer(h, decoded, held);
    printer.resources(deref(inherited(pages[i], "/Resources")), 0);
  }
  return hex16(h.finish());
}

}  // namespace

std::string pages_print(QPDF& document) {
  std::vector<Handle> pages;
  try {
    pages = document.getAllPages();
  } catch (...) {}
  return print_of(pages, nullptr);
}

std::string pages_print(QPDF& document, const std::optional<std::vector<std::size_t>>& kept, const HeldStreams& held) {
  std::vector<Handle> pages, chosen;
  try {
    pages = document.getAllPages();
  } catch (...) {}
  if (!kept) return print_of(pages, &held);
  for (std::size_t i : *kept)
    if (i < pages.size()) chosen.push_back(pages[i]);
  return print_of(chosen, &held);
}

std::string pages_print(const ScorePdf& score) { return pages_print(*score.impl().qpdf); }

}  // namespace score_reader::pdf
