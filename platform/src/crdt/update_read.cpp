// The version-1 update format read: state vectors, and structs grouped per client with the
// delete set, every count and clock checked before it is used.
#include <algorithm>
#include <cctype>

#include "platform/src/crdt/lib0.hpp"
#include "platform/src/crdt/store.hpp"

namespace platform::crdt {

base::Result<StateVector> decode_state_vector(std::span<const uint8_t> bytes) {
  lib0::Reader r(bytes);
  StateVector sv;
  uint64_t n = r.count(2);
  for (uint64_t i = 0; i < n && r.ok(); ++i) {
    uint64_t client = r.var_uint();
    uint64_t clock = r.var_uint();
    if (r.ok() && clock > detail::kMaxClock) r.fail("A clock in the state vector is too large.");
    if (r.ok()) sv.clocks[client] = clock;
  }
  if (!r.ok()) return base::err("The state vector could not be read: " + r.error());
  return sv;
}

}  // namespace platform::crdt

namespace platform::crdt::detail {

namespace {

// Whether text is one JSON value, with the grammar of the peers' JSON parser (which any content
// holding JSON goes through on arrival; it fails on anything else). Nesting is walked with a
// stack of its own, so depth costs no recursion.
bool is_json(std::string_view t) {
  size_t i = 0;
  const size_t n = t.size();
  auto ws = [&] {
    while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
  };
  auto digits = [&] {
    size_t from = i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
    return i > from;
  };
  auto string = [&] {  // at the opening quote
    for (++i; i < n; ++i) {
      auto c = static_cast<unsigned char>(t[i]);
      if (c == '"') {
        ++i;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++i >= n) return false;
        char e = t[i];
        if (e == 'u') {
          for (int k = 0; k < 4; ++k)
            if (++i >= n || !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
      }
    }
    return false;
  };
  auto scalar = [&] {
    if (t[i] == '"') return string();
    for (std::string_view word : {"true", "false", "null"})
      if (t.substr(i, word.size()) == word) {
        i += word.size();
        return true;
      }
    if (t[i] == '-') ++i;
    if (i < n && t[i] == '0')
      ++i;
    else if (!digits())
      return false;
    if (i < n && t[i] == '.' && (++i, !digits())) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
      ++i;
      if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
      if (!digits()) return false;
    }
    return true;
  };
  auto member_name = [&] {  // an object member's name and colon, then white space
    if (i >= n || t[i] != '"' || !string()) return false;
    ws();
    if (i >= n || t[i] != ':') return false;
    ++i;
    ws();
    return true;
  };
  std::vector<char> open;  // the closing bracket of each container entered
  ws();
  while (true) {
    // A value is expected here.
    if (i >= n) return false;
    if (t[i] == '[' || t[i] == '{') {
      bool object = t[i] == '{';
      open.push_back(object ? '}' : ']');
      ++i;
      ws();
      if (i < n && t[i] == open.back()) {
        ++i;
        open.pop_back();
      } else {
        if (object && !member_name()) return false;
        continue;
      }
    } else if (!scalar()) {
      return false;
    }
    // After a value: a comma and the next member, a closing bracket, or the end.
    while (true) {
      ws();
      if (open.empty()) return i == n;
      if (i < n && t[i] == ',') {
        ++i;
        ws();
        if (open.back() == '}' && !member_name()) return false;
        break;
      }
      if (i < n && t[i] == open.back()) {
        ++i;
        open.pop_back();
        continue;
      }
      return false;
    }
  }
}

// Reads the structs of an update one by one, then its delete set. Every count and clock is
// checked before it is used.
class StructReader {
 public:
  // `own_keys`: each struct keeps a copy of its key, instead of a view of `bytes`.
  StructReader(std::span<const uint8_t> bytes, bool own_keys) : r_(bytes), own_keys_(own_keys) {
    groups_ = r_.count(3);
  }
  lib0::Reader& reader() { return r_; }

  // Starts the next group of one client's consecutive structs; false after the last.
  bool next_group() {
    if (!r_.ok() || group_ >= groups_) return false;
    ++group_;
    left_ = r_.count(2);
    client_ = r_.var_uint();
    clock_ = r_.var_uint();
    if (r_.ok() && clock_ > kMaxClock) r_.fail("A clock in the update is too large.");
    if (r_.ok() && client_ > kMaxClient) r_.fail("A client id in the update is too large.");
    return r_.ok();
  }
  uint64_t client() const { return client_; }
  uint64_t structs_left() const { return left_; }

  // The group's next struct; false at the end of the group or on bad bytes.
  bool next_struct(DecStruct& s) {
    if (!r_.ok() || left_ == 0) return false;
    --left_;
    s.client = client_;
    s.clock = clock_;
    uint8_t info = r_.byte();
    uint8_t ref = info & 31;
    if (ref == 0 || ref == 10) {
      s.kind = static_cast<CKind>(ref);
      s.length = r_.var_uint();
    } else {
      if (ref > 9) {
        r_.fail("The update holds content of an unknown kind.");
        return false;
      }
      s.kind = static_cast<CKind>(ref);
      if (info & 0x80) {
        s.has_origin = true;
        s.origin.client = r_.var_uint();
        s.origin.clock = r_.var_uint();
      }
      if (info & 0x40) {
        s.has_right_origin = true;
        s.right_origin.client = r_.var_uint();
        s.right_origin.clock = r_.var_uint();
      }
      if ((info & 0xC0) == 0) {
        if (r_.var_uint() == 1) {
          s.parent_kind = 1;
          s.parent_name = r_.var_string();
        } else {
          s.parent_kind = 2;
          s.parent_id.client = r_.var_uint();
          s.parent_id.clock = r_.var_uint();
        }
        if (info & 0x20) {
          s.has_sub = true;
          if (own_keys_)
            s.own_sub(r_.var_text());
          else
            s.sub = r_.var_text();
          s.sub_hash = NameHash{}(s.sub);
        }
      }
      read_content(s);
    }
    if (!r_.ok()) return false;
    if (s.length == 0) {
      r_.fail("The update holds an empty struct.");
      return false;
    }
    if (s.origin.client > kMaxClient || s.right_origin.client > kMaxClient || s.parent_id.client > kMaxClient) {
      r_.fail("A client id in the update is too large.");
      return false;
    }
    if (s.origin.clock > kMaxClock || s.right_origin.clock > kMaxClock || s.parent_id.clock > kMaxClock) {
      r_.fail("A clock in the update is too large.");
      return false;
    }
    clock_ += s.length;
    if (clock_ > kMaxClock) {
      r_.fail("A clock in the update is too large.");
      return false;
    }
    return true;
  }

  // After the structs: the delete set, ranges of zero length left out (their client and clock go
  // to `empty` when given).
  void read_deletes(FlatDeletes& out, std::vector<std::pair<uint64_t, uint64_t>>* empty = nullptr) {
    uint64_t n_ds = r_.ok() ? r_.count(2) : 0;
    out.groups.reserve(static_cast<size_t>(n_ds));
    for (uint64_t c = 0; c < n_ds && r_.ok(); ++c) {
      uint64_t client = r_.var_uint();
      uint64_t n = r_.count(2);
      const size_t begin = out.ranges.size();
      for (uint64_t k = 0; k < n && r_.ok(); ++k) {
        uint64_t clock = r_.var_uint();
        uint64_t len = r_.var_uint();
        if (r_.ok() && (clock > kMaxClock || len > kMaxClock || clock + len > kMaxClock))
          r_.fail("A deleted range in the update is too large.");
        if (r_.ok() && len > 0) out.ranges.emplace_back(clock, len);
        if (r_.ok() && len == 0 && empty) empty->emplace_back(client, clock);
      }
      if (r_.ok() && client > kMaxClient) r_.fail("A client id in the update is too large.");
      if (r_.ok() && out.ranges.size() > begin)
        out.groups.push_back({client, static_cast<uint32_t>(begin), static_cast<uint32_t>(out.ranges.size())});
    }
  }

 private:
  void read_content(DecStruct& s) {
    switch (s.kind) {
      case CKind::Deleted: s.length = r_.var_uint(); break;
      case CKind::Json: {
        uint64_t n = r_.count(1);
        s.extra = std::make_unique<Extra>();
        for (uint64_t k = 0; k < n && r_.ok(); ++k) {
          s.extra->strs.push_back(r_.var_string());
          if (r_.ok() && s.extra->strs.back() != "undefined") json(s.extra->strs.back());
        }
        s.length = n;
        break;
      }
      case CKind::Binary:
        s.value = Value::bytes(r_.var_bytes());
        s.length = 1;
        break;
      case CKind::String: {
        std::string text = r_.var_string();
        s.length = utf16_length(text);
        s.value = Value(std::string_view(text));
        break;
      }
      case CKind::Embed:
        s.value = Value(std::string_view(json(r_.var_string())));
        s.length = 1;
        break;
      case CKind::Format:
        s.extra = std::make_unique<Extra>();
        s.extra->strs.push_back(r_.var_string());
        s.extra->strs.push_back(json(r_.var_string()));
        s.length = 1;
        break;
      case CKind::Type: {
        s.extra = std::make_unique<Extra>();
        uint64_t tr = r_.var_uint();
        if (r_.ok() && tr > 6) {
          r_.fail("The update holds a shared type of an unknown kind.");
          break;
        }
        s.extra->type_ref = static_cast<uint8_t>(tr);
        if (tr == 3 || tr == 5) s.extra->strs.push_back(r_.var_string());
        s.length = 1;
        break;
      }
      case CKind::Any: {
        uint64_t n = r_.count(1);
        if (n == 1) {  // the common case, a single value, needs no list
          s.value = r_.any();
          s.length = 1;
          break;
        }
        std::vector<Value> vals;
        vals.reserve(static_cast<size_t>(n));
        for (uint64_t k = 0; k < n && r_.ok(); ++k) vals.push_back(r_.any());
        if (vals.size() == 1)
          s.value = std::move(vals[0]);
        else {
          s.extra = std::make_unique<Extra>();
          s.extra->anys = std::move(vals);
        }
        s.length = n;
        break;
      }
      case CKind::Doc:
        s.extra = std::make_unique<Extra>();
        s.extra->strs.push_back(r_.var_string());
        s.extra->doc_opts = r_.any();
        // The peers read the options' fields, which neither of these has.
        if (r_.ok() &&
            (s.extra->doc_opts.kind() == Value::Kind::Null || s.extra->doc_opts.kind() == Value::Kind::Undefined))
          r_.fail("The update holds a document without options.");
        s.length = 1;
        break;
      default: break;
    }
  }

  // Text that must hold JSON, passed through; anything else fails the read.
  const std::string& json(const std::string& text) {
    if (r_.ok() && !is_json(text)) r_.fail("The update holds content that is not valid JSON.");
    return text;
  }

  lib0::Reader r_;
  bool own_keys_;
  uint64_t groups_ = 0, group_ = 0, left_ = 0;
  uint64_t client_ = 0, clock_ = 0;
};

}  // namespace

base::Result<DecodedUpdate> decode_update(std::span<const uint8_t> bytes) {
  StructReader sr(bytes, false);
  DecodedUpdate u;
  std::pair<const std::string, size_t>* last_root = nullptr;
  // The structs of every group go into one list (an update of thousands of clients would make
  // a list for each); the groups are viewed in it once it is complete.
  struct Group {
    uint64_t client;
    size_t begin, end;
  };
  std::vector<Group> groups;
  while (sr.next_group()) {
    const size_t begin = u.structs.size();
    const size_t want =
        begin + static_cast<size_t>(std::min<uint64_t>(sr.structs_left(), sr.reader().remaining() / 2 + 1));
    if (want > u.structs.capacity()) u.structs.reserve(std::max(want, u.structs.capacity() * 2));
    while (sr.structs_left() > 0) {
      // Read in place: a struct is large, and a whole state holds many thousands.
      DecStruct& s = u.structs.emplace_back();
      if (!sr.next_struct(s)) {
        u.structs.pop_back();
        break;
      }
      if (s.parent_kind == 1 && s.has_sub) {
        // Structs naming a root mostly name the one the struct before named.
        if (!last_root || last_root->first != s.parent_name) {
          auto it = u.root_keys.find(s.parent_name);
          if (it == u.root_keys.end()) it = u.root_keys.emplace(s.parent_name, 0).first;
          last_root = &*it;
        }
        ++last_root->second;
      }
    }
    groups.push_back({sr.client(), begin, u.structs.size()});
  }
  sr.read_deletes(u.deletes, &u.empty_deletes);
  if (!sr.reader().ok()) return base::err("The update could not be read: " + sr.reader().error());
  // Clients in ascending order (the peers write them highest first). A later group of the same
  // client takes the place of the earlier one, as with the peers, and empty groups carry nothing.
  if (std::adjacent_find(groups.begin(), groups.end(),
                         [](const Group& a, const Group& b) { return a.client <= b.client; }) == groups.end()) {
    std::reverse(groups.begin(), groups.end());
  } else {
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.client < b.client; });
    size_t kept = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
      if (i + 1 < groups.size() && groups[i + 1].client == groups[i].client) continue;
      groups[kept++] = groups[i];
    }
    groups.resize(kept);
  }
  u.clients.reserve(groups.size());
  for (const Group& g : groups)
    if (g.end > g.begin) u.clients.emplace_back(g.client, std::span(u.structs).subspan(g.begin, g.end - g.begin));
  return u;
}

std::vector<DeleteRun> FlatDeletes::runs() const {
  std::vector<DeleteRun> out;
  out.reserve(groups.size());
  for (const Group& g : groups)
    out.push_back({g.client, std::span(ranges).subspan(g.begin, g.end - g.begin)});
  return out;
}

std::vector<DeleteRun> runs_of(const DeleteList& list) {
  std::vector<DeleteRun> out;
  out.reserve(list.size());
  for (const auto& [client, ranges] : list) out.push_back({client, ranges});
  return out;
}

base::Result<FlatUpdate> read_flat_update(std::span<const uint8_t> bytes) {
  StructReader sr(bytes, true);
  FlatUpdate u;
  while (sr.next_group()) {
    while (sr.structs_left() > 0) {
      DecStruct s;
      if (!sr.next_struct(s)) break;
      u.structs.push_back(std::move(s));
    }
  }
  FlatDeletes deletes;
  sr.read_deletes(deletes);
  if (!sr.reader().ok()) return base::err("The update could not be read: " + sr.reader().error());
  for (const auto& run : deletes.runs())
    u.deletes.emplace_back(run.client, std::vector(run.ranges.begin(), run.ranges.end()));
  return u;
}

}  // namespace platform::crdt::detail
