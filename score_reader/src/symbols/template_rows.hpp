#pragma once
// The program's outline template tables, in search order.
#include "score_reader/src/symbols/templates.hpp"

namespace score_reader::symbols::outline {

Library template_rows();

}  // namespace score_reader::symbols::outline
