#pragma once
// What the forScore readers' tests against Python share (archives_forscore_read_support.cpp): a
// fresh folder for each test, files written by Python's plistlib, a read value as JSON, and a
// read's error as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "client/src/archives/forscore_plist.hpp"

// A value that fails a comparison is printed by the serializer in base (the same text as
// nlohmann's operator<<).
namespace nlohmann {
void PrintTo(const json& v, std::ostream* os);
}  // namespace nlohmann

namespace client::archives::testing {

class ForscoreRead : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Python writes each file of `files` ([kind, value], the path its own): kind "plist" a binary
  // property list, "4sc" the same gzip-compressed. In values {"$data": s} is bytes (latin-1 of s,
  // or "#n" for n bytes "x").
  std::vector<std::vector<uint8_t>> python_files(const std::vector<std::pair<std::string, nlohmann::json>>& files);
  std::filesystem::path root;
};

// The value as JSON, data as {"$data": latin-1 text}, for comparing with what Python was given.
nlohmann::json to_json(const PlistValue& v);

std::string error_text(const ForscoreResult<PlistValue>& r);

}  // namespace client::archives::testing
