#include "score_reader/src/static_names.hpp"

#include <mutex>
#include <random>
#include <unordered_set>

namespace score_reader::static_names {

struct Access {
  static Name make(std::string_view s) { return Name::of_static(s); }
};

namespace {

// A hash keyed once per process from the random device, so that hostile names cannot aim at
// collisions.
struct KeyedHash {
  uint64_t key;
  std::size_t operator()(std::string_view s) const {
    uint64_t h = 1469598103934665603ull ^ key;
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ull;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
  }
};

struct Set {
  std::unordered_set<std::string_view, KeyedHash> names;
  explicit Set(uint64_t key) : names(16, KeyedHash{key}) {}
};

std::mutex& set_mutex() {
  static std::mutex m;
  return m;
}

Set*& set_ptr() {
  static Set* s = nullptr;
  return s;
}

uint64_t random_key() {
  std::random_device rd;
  return (uint64_t(rd()) << 32) ^ rd();
}

}  // namespace

// The names the readers themselves produce: they are shared from this table and never take a
// place in the bounded set.
constexpr std::string_view kBuiltIn[] = {
    "staccato",
    "staccatissimo",
    "tenuto",
    "accent",
    "marcato",
    "fermata",
    "breve",
    "whole",
    "half",
    "quarter",
    "eighth",
    "16th",
    "major",
    "minor",
    "augmented",
    "diminished",
    "dominant",
    "major-seventh",
    "minor-seventh",
    "diminished-seventh",
    "augmented-seventh",
    "half-diminished",
    "major-minor",
    "major-sixth",
    "minor-sixth",
    "dominant-ninth",
    "major-ninth",
    "minor-ninth",
    "dominant-11th",
    "major-11th",
    "minor-11th",
    "dominant-13th",
    "major-13th",
    "minor-13th",
    "suspended-second",
    "suspended-fourth",
    "augmented-ninth",
    "power",
};

bool intern(std::string_view text, Name& out) {
  if (text.empty()) {
    out = Name();
    return true;
  }
  for (std::string_view b : kBuiltIn) {
    if (b == text) {
      out = Access::make(b);
      return true;
    }
  }
  if (text.size() > kMaxNameBytes) return false;
  std::lock_guard<std::mutex> lock(set_mutex());
  Set*& set = set_ptr();
  if (set == nullptr) set = new Set(random_key());  // never freed: names live for the process
  auto it = set->names.find(text);
  if (it != set->names.end()) {
    out = Access::make(*it);
    return true;
  }
  if (set->names.size() >= kMaxNames) return false;
  char* storage = new char[text.size()];  // never freed
  std::copy(text.begin(), text.end(), storage);
  std::string_view stored(storage, text.size());
  set->names.insert(stored);
  out = Access::make(stored);
  return true;
}

std::size_t count() {
  std::lock_guard<std::mutex> lock(set_mutex());
  Set* set = set_ptr();
  return set ? set->names.size() : 0;
}

}  // namespace score_reader::static_names
