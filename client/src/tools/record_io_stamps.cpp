// The reads and writes of the client's own stamps and chord diagrams.
#include "client/src/tools/record_io_templates.hpp"

namespace client::tools {

TESSALINE_RECORD_IO(zorv)
TESSALINE_RECORD_IO(lh)
TESSALINE_RECORD_IO(string_stamp)
TESSALINE_RECORD_IO(accidental)
TESSALINE_RECORD_IO(fretboard)

}  // namespace client::tools
