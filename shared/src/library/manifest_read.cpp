// Reading library.json: the record reader's instantiation for the manifest, apart from its writer.
#include "shared/src/library/manifest.hpp"
#include "base/src/json_codec.hpp"

#include "base/src/json.hpp"
#include "base/src/json_stream.hpp"
#include "base/src/json_value_text.hpp"
#include "shared/src/library/manifest_stream.hpp"

namespace shared::library {

base::Result<UserLibraryManifest> read_manifest_text(std::string_view text) {
  return base::json::read<UserLibraryManifest>(text);
}

base::Result<UserLibraryManifest> read_manifest_parsed(std::string_view text) {
  // nlohmann's parser keeps the last of a repeated key; writing the value back gives a text
  // without repeats, which the strict reader then reads by the same rules as library.json.
  auto rewritten = base::json::rewrite_last_key_wins(text);
  if (!rewritten) return read_manifest_text(text);  // the strict reader words the syntax error
  return read_manifest_text(*rewritten);
}

base::Result<UserLibraryManifest> read_manifest_stream(std::istream& in) {
  std::vector<ScoreRecord> scores;
  auto manifest = base::json::read_stream_split<UserLibraryManifest>(in, "scores", scores);
  if (!manifest) return manifest;
  if (in.bad()) return base::err("the file could not be read");
  manifest->scores = std::move(scores);
  return manifest;
}

}  // namespace shared::library
