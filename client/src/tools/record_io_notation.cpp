// The reads and writes of the notation tools' records.
#include "client/src/tools/record_io_templates.hpp"

namespace client::tools {

TESSALINE_RECORD_IO(chord)
TESSALINE_RECORD_IO(tape)
TESSALINE_RECORD_IO(ruler)
TESSALINE_RECORD_IO(hairpin)
TESSALINE_RECORD_IO(notation)
TESSALINE_RECORD_IO(staff)

}  // namespace client::tools
