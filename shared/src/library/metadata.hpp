#pragma once
// Metadata inference: a score's title, composers, genres, tags, key and catalogue number guessed
// from what the file offers by itself: its name and folders, the PDF's document information and
// XMP packet, the text of its first page and the built-in catalogue of works. Pure functions of
// their inputs; they never fail, and what cannot be recognised stays empty.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "shared/src/library/records.hpp"

namespace shared::library {

struct MetadataCandidate {
  std::string title;
  std::vector<std::string> composers;
  std::vector<std::string> genres;
  std::vector<std::string> tags;
  std::optional<std::string> key_signature;
  std::optional<std::string> catalog_ref;
  MetadataConfidence confidence = MetadataConfidence::Uncertain;
  bool operator==(const MetadataCandidate&) const = default;
};

// The plain text of a PDF's first page (lines separated by line breaks), or nothing when the
// document or its page cannot be read. The PDF engine of the application supplies it.
using FirstPageText = std::function<std::optional<std::string>(std::span<const uint8_t>)>;

MetadataCandidate sniff_score(std::string_view path_text, std::optional<std::span<const uint8_t>> bytes,
                              const FirstPageText& first_page = {});
// The same from what the PDF's header sniffing gave, and its first page's text when asked for.
MetadataCandidate sniff_score_from(std::string_view path_text, std::optional<MetadataCandidate> header,
                                   const std::function<std::optional<std::string>()>& first_page_text);
MetadataCandidate sniff_filename_and_path(std::string_view path_text);
// What a PDF says of itself: its document information's entries (text strings as UTF-8), the
// title and first creator of its XMP packet, and its page tree's count.
struct PdfDocumentInfo {
  std::optional<std::string> title, author, subject, keywords;
  std::optional<std::string> xmp_title, xmp_creator;
  std::optional<uint64_t> pages;
};
// Read through the PDF's objects (its cross-reference, trailer, information dictionary, catalog
// and XMP stream only); nothing when the bytes do not parse as a PDF.
std::optional<PdfDocumentInfo> pdf_document_info(std::span<const uint8_t> bytes);
// The same from the file, which is read only where those objects are.
std::optional<PdfDocumentInfo> pdf_document_info_of_file(const std::string& path);
std::optional<MetadataCandidate> sniff_document_info(const PdfDocumentInfo& info);
std::optional<MetadataCandidate> sniff_pdf_header(std::span<const uint8_t> bytes);
std::optional<MetadataCandidate> sniff_first_page(std::string_view page_text);

bool looks_like_name(std::string_view text);
std::vector<std::string> split_people(std::string_view text);
void merge(std::vector<std::string>& target, const std::vector<std::string>& source);
// The first key phrase ("in D minor", "Es-Dur") as (canonical key, start, end of the match).
std::optional<std::tuple<std::string, size_t, size_t>> find_key(std::string_view text);

std::optional<std::string> pdf_info_string(std::span<const uint8_t> bytes, std::string_view key);
std::optional<std::string> xmp_value(std::span<const uint8_t> bytes, std::string_view name);
std::string decode_text(std::span<const uint8_t> bytes);

// Pages counted by a scan of the raw bytes for "/Type /Page" (page-tree nodes do not count).
uint64_t count_pages(std::span<const uint8_t> bytes);

}  // namespace shared::library
