#pragma once
// What the content-stream interpreter's tests run a hand-written page with: an observer that keeps
// every path painted and every run of text shown, and one page made from a content stream with a
// small Type 1 font as object 5. run() is defined in interpreter_recorder.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/pdf/observer.hpp"

namespace interpreter_testing {

using namespace score_reader::pdf;

struct Recorder : Observer {
  struct Painted {
    Path path;
    bool stroked, filled;
    std::optional<Box> clip;
  };
  std::vector<Painted> paths;
  std::vector<std::pair<std::string, std::vector<PlacedCode>>> shows;
  uint64_t operations = 0;
  void painted(const Path& p, bool s, bool f, const std::optional<Box>& c) override { paths.push_back({p, s, f, c}); }
  void shown(const std::string& font, const std::vector<PlacedCode>& codes) override {
    shows.emplace_back(font, codes);
  }
  void finished(uint64_t ops) override { operations = ops; }
};

inline const std::string kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Test /FirstChar 65 /Widths [500 250 0] >>";

// The page of `content` (200 by 100 points) run through a Recorder; `extra` are the objects after
// the font, and `out`, when given, receives the page's primitives.
Recorder run(const std::string& content, const std::string& resources = "<< /Font << /F1 5 0 R >> >>",
             std::vector<std::string> extra = {}, score_reader::primitives::PagePrimitives* out = nullptr);

}  // namespace interpreter_testing
