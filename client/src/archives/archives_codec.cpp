#include "client/src/archives/archives_codec.hpp"

#include "base/src/json_codec.hpp"

TESSALINE_JSON_CODEC(client::archives::TspakHeader)

namespace client::archives {

std::string write_header(const TspakHeader& header) { return base::json::write(header); }

base::Result<TspakHeader> read_header(std::string_view text) { return base::json::read<TspakHeader>(text); }

}  // namespace client::archives
