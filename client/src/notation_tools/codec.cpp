// The binary codec of the companion records the notation tools store beside their marks.
#include "base/src/codec_templates.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"

TESSALINE_BINARY_CODEC(shared::metric_ruler::CustomRhythm)
TESSALINE_BINARY_CODEC(shared::metric_ruler::BeamOverrides)
