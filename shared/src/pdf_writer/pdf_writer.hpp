#pragma once
// A small writer for the fixed-layout PDFs this program makes itself (blank pages, pictures):
// objects are numbered by the caller, written in number order with a classic cross-reference
// table. Nothing is renumbered.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/src/result.hpp"

namespace shared::pdf_writer {

class PdfWriter {
 public:
  explicit PdfWriter(std::string version = "1.5") : version_(std::move(version)) {}

  // The next free object number (objects count from 1).
  uint32_t reserve() { return next_++; }
  // An object whose body is a PDF value, e.g. "<< /Type /Catalog /Pages 1 0 R >>".
  void set_object(uint32_t number, std::string body);
  // A stream object: `entries` are the dictionary's entries other than /Length (may be empty).
  void set_stream(uint32_t number, std::string entries, std::vector<uint8_t> data);
  // Entries of the trailer other than /Size, e.g. "/Root 5 0 R /Info 6 0 R".
  void set_trailer(std::string entries) { trailer_ = std::move(entries); }

  // The whole file. Fails when a reserved object was never given a body.
  base::Result<std::vector<uint8_t>> finish() const;

 private:
  struct Object {
    std::string body;
    bool is_stream = false;
    std::vector<uint8_t> data;
  };
  std::string version_;
  uint32_t next_ = 1;
  std::map<uint32_t, Object> objects_;
  std::string trailer_;
};

// The shortest decimal that reads back as the same 32-bit float, never in exponent form
// (612 → "612", 612.5 → "612.5").
std::string pdf_number(float value);
// The same number written as a real: always with a decimal point (612 → "612.0", 612.5 → "612.5").
std::string pdf_real(float value);
// A literal string, with parentheses, backslashes and non-printing bytes escaped.
std::string pdf_literal_string(std::span<const uint8_t> bytes);

}  // namespace shared::pdf_writer
