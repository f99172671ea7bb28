#pragma once
// The codec templates of one record of the state's tables (and of its table), made in the file
// that expands the plain macro or declared as made elsewhere: the groups of records and the
// module's codec files are in state_tables.hpp. A file that decodes a few records by themselves
// includes this header alone, with the records' own headers, and declares their readers as the
// module's. Include after the codec's templates.
#include "client/src/sidecar/sidecar_types.hpp"

// The binary reader of one table and of its record, made in this file or declared as made in
// another one.
#define CLIENT_SIDECAR_BINARY_READER(...)                                                                \
  template bool base::codec_detail::get<__VA_ARGS__>(base::codec_detail::Reader&, __VA_ARGS__&);         \
  template bool base::codec_detail::get<client::sidecar::ById<__VA_ARGS__>>(base::codec_detail::Reader&, \
                                                                            client::sidecar::ById<__VA_ARGS__>&);
#define CLIENT_SIDECAR_BINARY_READER_ELSEWHERE(...)                                                     \
  extern template bool base::codec_detail::get<__VA_ARGS__>(base::codec_detail::Reader&, __VA_ARGS__&); \
  extern template bool base::codec_detail::get<client::sidecar::ById<__VA_ARGS__>>(                     \
      base::codec_detail::Reader&, client::sidecar::ById<__VA_ARGS__>&);

// The binary writer of one table and of its record, into each of the codec's three sinks (measuring,
// memory, stream).
#define CLIENT_SIDECAR_BINARY_WRITER_IN(prefix, S, ...)                                                    \
  prefix template void base::codec_detail::put<base::codec_detail::S, __VA_ARGS__>(base::codec_detail::S&, \
                                                                                   const __VA_ARGS__&);    \
  prefix template void base::codec_detail::put<base::codec_detail::S, client::sidecar::ById<__VA_ARGS__>>( \
      base::codec_detail::S&, const client::sidecar::ById<__VA_ARGS__>&);
#define CLIENT_SIDECAR_BINARY_WRITER(...)                    \
  CLIENT_SIDECAR_BINARY_WRITER_IN(, SizeSink, __VA_ARGS__)   \
  CLIENT_SIDECAR_BINARY_WRITER_IN(, MemorySink, __VA_ARGS__) \
  CLIENT_SIDECAR_BINARY_WRITER_IN(, StreamSink, __VA_ARGS__)
#define CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE(...)                \
  CLIENT_SIDECAR_BINARY_WRITER_IN(extern, SizeSink, __VA_ARGS__)   \
  CLIENT_SIDECAR_BINARY_WRITER_IN(extern, MemorySink, __VA_ARGS__) \
  CLIENT_SIDECAR_BINARY_WRITER_IN(extern, StreamSink, __VA_ARGS__)

// The JSON reader of one table and of its record (the state is read from JSON, never written to it).
#define CLIENT_SIDECAR_JSON_TABLE(...)                                                                   \
  template bool base::json::detail::get<__VA_ARGS__>(base::json::detail::Cursor&, __VA_ARGS__&);         \
  template bool base::json::detail::get<client::sidecar::ById<__VA_ARGS__>>(base::json::detail::Cursor&, \
                                                                            client::sidecar::ById<__VA_ARGS__>&);
#define CLIENT_SIDECAR_JSON_TABLE_ELSEWHERE(...)                                                        \
  extern template bool base::json::detail::get<__VA_ARGS__>(base::json::detail::Cursor&, __VA_ARGS__&); \
  extern template bool base::json::detail::get<client::sidecar::ById<__VA_ARGS__>>(                     \
      base::json::detail::Cursor&, client::sidecar::ById<__VA_ARGS__>&);
