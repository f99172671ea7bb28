#pragma once
// Audio notes and the four fingering, string and accidental stamps, with their symbols.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"
#include "client/src/model/comment_data.hpp"

namespace client::model {

// An audio note: a whole WAV file (16-bit PCM, one channel, 16 kHz) pinned to a point.
struct AudioData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0, 0};
  std::vector<std::uint8_t> wav_bytes;
  TESSALINE_RECORD(AudioData, id, author, page_index, pos, wav_bytes)
  bool operator==(const AudioData&) const = default;
};

enum class ZorvFinger { P, I, M, A, X };
TESSALINE_ENUM(ZorvFinger, P, I, M, A, X)
enum class LhFinger { F1, F2, F3, F4, F0, X };
TESSALINE_ENUM(LhFinger, F1, F2, F3, F4, F0, X)
enum class StringNumber { S1, S2, S3, S4, S5, S6, X };
TESSALINE_ENUM(StringNumber, S1, S2, S3, S4, S5, S6, X)
enum class Accidental { Sharp, Flat, Natural };
TESSALINE_ENUM(Accidental, Sharp, Flat, Natural)

// The text the page painter draws for each symbol.
std::string_view label(ZorvFinger f);
std::string_view label(LhFinger f);
std::string_view label(StringNumber n);
std::string_view label(Accidental a);

// The four stamps share one shape: the common fields, the symbol, a colour and a size, the last
// two defaulted when a JSON form leaves them out.
#define TESSALINE_STAMP_RECORD(Name, Symbol, field)                            \
  struct Name {                                                                \
    std::string id;                                                            \
    std::string author;                                                        \
    std::uint16_t page_index = 0;                                              \
    std::array<float, 2> pos = {0, 0};                                         \
    Symbol field{};                                                            \
    std::array<std::uint8_t, 4> color = {0, 0, 0, 255};                        \
    float size = 20.0f;                                                        \
    TESSALINE_RECORD(Name, id, author, page_index, pos, field, color, size)    \
    TESSALINE_FIELD_OPTIONS(base::defaulted("color"), base::defaulted("size")) \
    bool operator==(const Name&) const = default;                              \
  };

TESSALINE_STAMP_RECORD(ZorvStampData, ZorvFinger, finger)
TESSALINE_STAMP_RECORD(LhStampData, LhFinger, finger)
TESSALINE_STAMP_RECORD(StringStampData, StringNumber, number)
TESSALINE_STAMP_RECORD(AccidentalStampData, Accidental, accidental)
#undef TESSALINE_STAMP_RECORD

}  // namespace client::model
