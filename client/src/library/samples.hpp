#pragma once
// The sample scores every new library is offered: three short public-domain pieces engraved with
// LilyPond, compiled into the program, each with an annotation sidecar of our own making.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/src/instrument_profile/instrument_profile.hpp"
#include "shared/src/library/manifest.hpp"

namespace client::library {

// One row of the table of built-in samples.
struct SampleScoreSpec {
  std::string_view bundle_key;  // under which its PDF and sidecar are looked up
  std::string_view file_name;   // "<key>.pdf" in the samples folder
  std::string_view title, composer, key_signature, credit;
  shared::instrument_profile::Instrument instrument;
  uint64_t page_count;
  // "Sample" and the instrument's name; the instrument profile matches the user's instruments
  // against them.
  std::vector<std::string> tags() const;
};

// The three samples, in the order they are written and seeded.
std::span<const SampleScoreSpec> sample_table();

// The PDF and sidecar bytes of the sample with that key. Any other key is a programming error
// and stops the program.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> sample_files(std::string_view bundle_key);

// One sample as the manager writes it: the row's details with its files' bytes.
struct EmbeddedSample {
  std::string file_name;  // "<key>.pdf"
  std::string title, composer, key_signature, credit;
  std::string instrument;  // "Piano", "Guitar", "Strings" or "Voice"
  uint64_t page_count = 0;
  std::vector<uint8_t> pdf, sidecar;
};

// The built-in samples with their bytes, in table order.
std::vector<EmbeddedSample> builtin_samples();

// A sample once written to the samples folder.
struct PlacedSample {
  std::filesystem::path path;  // the PDF
  std::string sha256;          // of the PDF's bytes
  const EmbeddedSample* spec = nullptr;
};

// Adds a record for each placed sample the library does not hold yet; always marks the library
// as seeded. Returns how many records were added.
uint64_t seed_sample_scores(shared::library::UserLibraryManifest& m, const std::vector<PlacedSample>& placed);

}  // namespace client::library
