// The reads and writes of the violin and piano tools' records.
#include "client/src/tools/record_io_templates.hpp"

namespace client::tools {

TESSALINE_RECORD_IO(piano_guide)
TESSALINE_RECORD_IO(piano_stamp)
TESSALINE_RECORD_IO(violin_guide)
TESSALINE_RECORD_IO(violin_stamp)
TESSALINE_RECORD_IO(keyboard)
TESSALINE_RECORD_IO(harmonic)
TESSALINE_RECORD_IO(piano_mark)
TESSALINE_RECORD_IO(fingerboard)

}  // namespace client::tools
