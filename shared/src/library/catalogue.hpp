#pragma once
// A small built-in catalogue of classical repertoire: composers (full name, the lower-case forms
// by which text names them, era) and well-known works (catalogue number, key, popular names), so
// inference can replace a surname by the full name, give the era as a genre and recognise works.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shared::library {

struct ComposerEntry {
  std::string_view name;
  std::vector<std::string_view> aliases;
  std::string_view era;
};

struct WorkEntry {
  std::string_view composer;
  std::string_view title;
  std::vector<std::string_view> aliases;
  std::optional<std::string_view> catalogue_number;
  std::optional<std::string_view> key;
};

struct MatchedWork {
  std::string title, composer, era;
  std::optional<std::string> key;
  bool operator==(const MatchedWork&) const = default;
};

std::span<const ComposerEntry> composer_table();
std::span<const WorkEntry> work_table();

// Lower case, every character that is not alphabetic or numeric a space, single spaces.
std::string normalize_words(std::string_view text);
// Whole-word containment of normalised texts; an empty needle never matches.
bool contains_words(std::string_view haystack, std::string_view needle);
const ComposerEntry* find_composer(std::string_view text);
const ComposerEntry* composer_named(std::string_view text);
// Catalogue numbers in written form ("Op. 28 No. 4", "BWV 1007", "K. 331"), in text order.
std::vector<std::string> extract_catalog_refs(std::string_view text);
std::optional<MatchedWork> match_work(std::string_view text);

}  // namespace shared::library
