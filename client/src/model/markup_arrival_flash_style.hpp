#pragma once
// How marks arriving from room peers are drawn to the eye.
#include "base/src/fields.hpp"

namespace client::model {

enum class MarkupArrivalFlashStyle { vibrant, subtle, off };
TESSALINE_ENUM(MarkupArrivalFlashStyle, vibrant, subtle, off)

}  // namespace client::model
