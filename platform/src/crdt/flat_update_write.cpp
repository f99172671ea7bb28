// An update held as a sequence written back to the version-1 format: consecutive structs of one
// client as one group, clients highest first, then the delete set.
#include <algorithm>

#include "platform/src/crdt/lib0.hpp"
#include "platform/src/crdt/store.hpp"

namespace platform::crdt::detail {

namespace {

// Writes the payload in the layout of the struct's kind. GC and Skip never get here, because
// write_dec returns before the call.
void write_dec_content(lib0::Writer& w, const DecStruct& s) {
  switch (s.kind) {
    case CKind::Deleted: w.var_uint(s.length); break;
    case CKind::Json:
      w.var_uint(s.extra->strs.size());
      for (const auto& t : s.extra->strs) w.var_string(t);
      break;
    case CKind::Binary: w.var_bytes(s.value.as_bytes()); break;
    case CKind::String:
    case CKind::Embed: w.var_string(s.value.as_string()); break;
    case CKind::Format:
      w.var_string(s.extra->strs[0]);
      w.var_string(s.extra->strs[1]);
      break;
    case CKind::Type:
      w.var_uint(s.extra->type_ref);
      // Only these two type refs carry a string. A missing one is still written, as empty, so that
      // the reader stays in step with the bytes.
      if (s.extra->type_ref == 3 || s.extra->type_ref == 5)
        w.var_string(s.extra->strs.empty() ? std::string() : s.extra->strs[0]);
      break;
    case CKind::Any:
      // Several values sit in extra->anys, a lone one in value; the count of 1 gives both the same
      // layout.
      if (s.extra) {
        w.var_uint(s.extra->anys.size());
        for (const auto& v : s.extra->anys) w.any(v);
      } else {
        w.var_uint(1);
        w.any(s.value);
      }
      break;
    case CKind::Doc:
      w.var_string(s.extra->strs[0]);
      w.any(s.extra->doc_opts);
      break;
    default: break;
  }
}

void write_dec(lib0::Writer& w, const DecStruct& s) {
  if (s.kind == CKind::GC || s.kind == CKind::Skip) {
    w.byte(static_cast<uint8_t>(s.kind));
    w.var_uint(s.length);
    return;
  }
  // Kind in the low five bits, presence flags above: an origin and a key without a right origin
  // give 0x80 | 0x20 = 0xA0, plus the kind.
  w.byte(static_cast<uint8_t>((static_cast<uint8_t>(s.kind) & 31) | (s.has_origin ? 0x80 : 0) |
                              (s.has_right_origin ? 0x40 : 0) | (s.has_sub ? 0x20 : 0)));
  if (s.has_origin) {
    w.var_uint(s.origin.client);
    w.var_uint(s.origin.clock);
  }
  if (s.has_right_origin) {
    w.var_uint(s.right_origin.client);
    w.var_uint(s.right_origin.clock);
  }
  // With either origin present, the reader takes parent and key from that neighbour, so they are
  // left out, though the 0x20 bit stays set.
  if (!s.has_origin && !s.has_right_origin) {
    if (s.parent_kind == 1) {
      w.var_uint(1);
      w.var_string(s.parent_name);
    } else {
      w.var_uint(0);
      w.var_uint(s.parent_id.client);
      w.var_uint(s.parent_id.clock);
    }
    if (s.has_sub) w.var_string(s.sub);
  }
  write_dec_content(w, s);
}

}  // namespace

// Nothing is sorted here: the caller's order is the written order. Clients 9, 9, 4 give two
// groups, of 2 and 1 structs.
std::vector<uint8_t> write_flat_update(const FlatUpdate& u) {
  lib0::Writer w;
  const auto& s = u.structs;
  size_t groups = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (i == 0 || s[i].client != s[i - 1].client) ++groups;
  w.var_uint(groups);
  for (size_t i = 0; i < s.size();) {
    size_t end = i + 1;
    while (end < s.size() && s[end].client == s[i].client) ++end;
    w.var_uint(end - i);
    w.var_uint(s[i].client);
    // Only the first clock is written. Later ones follow by adding lengths, so a client's structs
    // must be contiguous, with Skip filling gaps.
    w.var_uint(s[i].clock);
    for (; i < end; ++i) write_dec(w, s[i]);
  }
  w.var_uint(u.deletes.size());
  for (const auto& [client, ranges] : u.deletes) {
    w.var_uint(client);
    w.var_uint(ranges.size());
    for (const auto& [clock, len] : ranges) {
      w.var_uint(clock);
      w.var_uint(len);
    }
  }
  // buf is a member, not a local, so without the move it would be copied.
  return std::move(w.buf);
}

}  // namespace platform::crdt::detail
