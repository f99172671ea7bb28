#pragma once
// The JSON form of a reading: compact, fields in declaration order, the common reader's rules.
// Two types have a form of their own, written here by hand over the generic reader and writer:
// a Frac read from JSON is reduced (so that field-wise equality is value equality), and an
// interned name is written as its text and interned when read.
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"

namespace score_reader::notation {

// Declared only: the files that handle pages include notation/page.hpp.
struct PageNotation;

std::string to_json(const PageNotation& page);
std::string to_json(const std::vector<PageNotation>& pages);
// Reading also checks every index of the reading (PageNotation::validate).
base::Result<PageNotation> page_from_json(std::string_view text);

// The same for each record of the reading, for tests and for callers that store parts of it.
template <class T>
std::string write_json(const T& value);
template <class T>
base::Result<T> read_json(std::string_view text);

}  // namespace score_reader::notation
