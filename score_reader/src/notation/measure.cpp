// The special members and comparisons of the bar records (measure.hpp).
#include "score_reader/src/notation/measure.hpp"

namespace score_reader::notation {

MeasureMusic::MeasureMusic() = default;
MeasureMusic::MeasureMusic(const MeasureMusic&) = default;
MeasureMusic::MeasureMusic(MeasureMusic&&) noexcept = default;
MeasureMusic& MeasureMusic::operator=(const MeasureMusic&) = default;
MeasureMusic& MeasureMusic::operator=(MeasureMusic&&) noexcept = default;
MeasureMusic::~MeasureMusic() = default;
bool operator==(const MeasureMusic&, const MeasureMusic&) = default;

// A fresh bar starts as a refusal, Err with Empty, so reading_of gives null for it until a reading
// is set.
Measure::Measure() = default;
Measure::Measure(const Measure&) = default;
// Being noexcept lets a growing std::vector of bars move them instead of copying every list they
// hold.
Measure::Measure(Measure&&) noexcept = default;
Measure& Measure::operator=(const Measure&) = default;
Measure& Measure::operator=(Measure&&) noexcept = default;
Measure::~Measure() = default;
// Floats compare exactly, so a NaN edge makes a bar unequal to its own copy.
bool operator==(const Measure&, const Measure&) = default;

}  // namespace score_reader::notation
