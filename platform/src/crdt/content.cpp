// Item content: counting text as the peers do, and cutting and joining the content of
// neighbouring structs when an item is split or merged.
#include <algorithm>
#include <cassert>

#include "platform/src/crdt/store.hpp"

namespace platform::crdt::detail {

// Counts at lead bytes only: one unit per character, or two for a four-byte character, which
// UTF-16 writes as a surrogate pair. A letter and one such character give 3.
uint32_t utf16_length(std::string_view s) {
  uint32_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<uint8_t>(s[i]);
    if ((c & 0xC0) != 0x80) n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

// Returns the byte offset after the given number of UTF-16 units. If the cut falls inside a
// surrogate pair, mid is set, char_start is where that character begins and the result is where it
// ends. For a lone four-byte character and units 1, that is 0 and 4. Otherwise char_start is left
// untouched.
size_t utf8_cut(std::string_view s, uint32_t units, bool& mid, size_t& char_start) {
  uint32_t n = 0;
  size_t i = 0;
  mid = false;
  while (i < s.size() && n < units) {
    auto c = static_cast<uint8_t>(s[i]);
    size_t w = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t u = w == 4 ? 2 : 1;
    if (n + u > units) {
      mid = true;
      char_start = i;
      return std::min(i + w, s.size());
    }
    n += u;
    i += w;
    while (i < s.size() && (static_cast<uint8_t>(s[i]) & 0xC0) == 0x80 && w == 1) ++i;  // stray continuation bytes
  }
  return std::min(i, s.size());
}

// diff counts list elements for Any and Json but UTF-16 units for String. Item lengths are not
// touched here; split_item sets them.
void splice_content(CKind kind, Value& lvalue, std::unique_ptr<Extra>& lextra, uint32_t diff, Value& rvalue,
                    std::unique_ptr<Extra>& rextra) {
  switch (kind) {
    case CKind::Deleted: break;
    case CKind::Any: {
      std::vector<Value> all;
      if (lextra)
        all = std::move(lextra->anys);
      else
        all.push_back(std::move(lvalue));
      std::vector<Value> right(std::make_move_iterator(all.begin() + diff), std::make_move_iterator(all.end()));
      all.resize(diff);
      // A single value lives in the item itself and only longer runs in extra, so a side left with
      // one value goes back to the inline form.
      if (all.size() == 1) {
        lvalue = std::move(all[0]);
        lextra.reset();
      } else {
        if (!lextra) lextra = std::make_unique<Extra>();
        lextra->anys = std::move(all);
      }
      if (right.size() == 1)
        rvalue = std::move(right[0]);
      else {
        rextra = std::make_unique<Extra>();
        rextra->anys = std::move(right);
      }
      break;
    }
    case CKind::Json: {
      rextra = std::make_unique<Extra>();
      auto& s = lextra->strs;
      rextra->strs.assign(std::make_move_iterator(s.begin() + diff), std::make_move_iterator(s.end()));
      s.resize(diff);
      break;
    }
    case CKind::String: {
      std::string text(lvalue.as_string());
      bool mid = false;
      size_t cs = 0;
      size_t cut = utf8_cut(text, diff, mid, cs);
      if (mid) {
        // Each side gets a replacement character for its half of the pair. A letter, a four-byte
        // character and a letter cut at 2 become letter plus replacement, and replacement plus
        // letter.
        lvalue = Value(text.substr(0, cs) + std::string(kReplacementChar));
        rvalue = Value(std::string(kReplacementChar) + text.substr(cut));
      } else {
        lvalue = Value(std::string_view(text).substr(0, cut));
        rvalue = Value(std::string_view(text).substr(cut));
      }
      break;
    }
    default: break;  // content of length one is never split
  }
}

// Appends r's content to l's and leaves the lengths to the caller. Both items must be of the same
// kind, as only l's is examined; false means that the kind cannot be joined.
bool merge_content(Item& l, Item& r) {
  switch (l.kind) {
    case CKind::Deleted: return true;
    case CKind::Any: {
      // An inline value has to become a list before anything is appended, and the emptied value
      // leaves extra as the one place holding the content.
      if (!l.extra) {
        l.extra = std::make_unique<Extra>();
        l.extra->anys.push_back(std::move(l.value));
        l.value = Value();
      }
      if (r.extra)
        for (auto& v : r.extra->anys) l.extra->anys.push_back(std::move(v));
      else
        l.extra->anys.push_back(std::move(r.value));
      return true;
    }
    case CKind::Json:
      for (auto& s : r.extra->strs) l.extra->strs.push_back(std::move(s));
      return true;
    case CKind::String: l.value.append_text(r.value.as_string()); return true;
    default: return false;
  }
}

// Must name the same kinds for which merge_content returns true.
bool mergeable_kind(CKind k) {
  return k == CKind::Deleted || k == CKind::Any || k == CKind::Json || k == CKind::String;
}

}  // namespace platform::crdt::detail
