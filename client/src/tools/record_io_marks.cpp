// The reads and writes of the client's own drawn and placed marks.
#include "client/src/tools/record_io_templates.hpp"

namespace client::tools {

TESSALINE_RECORD_IO(stroke)
TESSALINE_RECORD_IO(text)
TESSALINE_RECORD_IO(barre)
TESSALINE_RECORD_IO(ligado)
TESSALINE_RECORD_IO(comment)
TESSALINE_RECORD_IO(audio)
TESSALINE_RECORD_IO(voice)

}  // namespace client::tools
