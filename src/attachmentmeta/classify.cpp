/*
 * Turns a name, a media type and a directory flag into one row of a fixed table. classify reduces
 * the name to its lower-case extension and the media type to its bare lower-case form, categoryOf
 * runs both through an ordered chain of tests to get a category name, and byCategory copies out
 * the row of that name. The category strings tie these steps together, so a name that categoryOf
 * returns needs a row in the table.
 */
#include "attachmentmeta/classify.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "attachmentmeta/extensions.h"
#include "base/format.h"

namespace ozmira::attachmentmeta {

namespace {

constexpr std::string_view kReadHint =
    "Read with repository-aware file tools, respect encoding, and inspect related code before editing.";

// Kind, category, handling hint and preferred tools of every category.
const std::vector<Classification>& categoryTable() {
  // Built on the first call and shared by later ones. A row's second string is the key byCategory
  // searches for, so it must match the strings of categoryOf letter for letter.
  static const std::vector<Classification> table = {
      {"directory", "directory",
       "Inspect the directory safely with bounded listings before reading individual files; do not recurse "
       "through large or generated trees blindly.",
       {"terminal", "read_file"}},
      {"file", "pdf",
       "Analyze visually when layout matters; use PDF extraction or OCR for searchable text and tables.",
       {"multimodal_analyze", "pdf_to_markdown", "ocr_pdf"}},
      {"image", "image",
       "Use multimodal analysis for visual content; preserve dimensions and transparency when editing or "
       "converting.",
       {"multimodal_analyze", "converter_info", "convert_image"}},
      {"audio", "audio",
       "Inspect media metadata and use multimodal analysis or transcription-capable tooling rather than "
       "treating it as text.",
       {"multimodal_analyze", "probe_media"}},
      {"video", "video",
       "Inspect media metadata first, then use multimodal analysis for frames or content and conversion tools "
       "only when needed.",
       {"probe_media", "multimodal_analyze", "convert_video"}},
      {"file", "spreadsheet",
       "Preserve sheets, formulas, and cell structure; use document conversion or structured parsing instead "
       "of flattening blindly.",
       {"converter_info", "convert_document"}},
      {"file", "presentation",
       "Preserve slide order, notes, and layout; use document conversion and visual inspection for fidelity.",
       {"converter_info", "convert_document", "multimodal_analyze"}},
      {"file", "document",
       "Use document conversion for structured extraction and preserve headings, tables, links, and page "
       "layout.",
       {"converter_info", "convert_document"}},
      {"file", "archive",
       "List archive entries before extraction, reject unsafe paths, and extract only into a temporary or "
       "explicitly chosen directory.",
       {"terminal"}},
      {"file", "code", std::string(kReadHint), {"read_file", "terminal"}},
      {"file", "text", std::string(kReadHint), {"read_file", "terminal"}},
      {"file", "binary",
       "Identify the format and inspect metadata before choosing a parser; do not print or embed the full "
       "binary payload.",
       {"terminal", "multimodal_analyze"}},
  };
  return table;
}

Classification byCategory(std::string_view category) {
  const auto& table = categoryTable();
  // Precondition: category has a row, as the iterator is dereferenced just as the search leaves
  // it.
  auto row = std::find_if(table.begin(), table.end(),
                          [&](const Classification& entry) { return entry.category == category; });
  return *row;
}

// The media type without parameters, trimmed and ASCII lower-cased.
std::string essence(std::string_view mimeType) {
  // Cutting before trimming also drops a space left in front of the ';', so "  Text/HTML ;
  // charset=latin1" becomes "text/html". Without a ';' find gives npos and substr keeps the whole
  // text.
  return base::toLowerASCII(base::trimSpace(mimeType.substr(0, mimeType.find(';'))));
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> needles) {
  // An empty text contains none of the needles used here, so a missing media type leaves the
  // choice to the extension.
  return std::any_of(needles.begin(), needles.end(),
                     [&](std::string_view needle) { return text.find(needle) != std::string_view::npos; });
}

// Expects e lower-cased with its dot and m already through essence, since the comparisons are
// exact. One file can satisfy several tests and the first match wins, so moving a test changes
// results.
std::string_view categoryOf(std::string_view e, std::string_view m) {
  if (e == ".pdf" || m == "application/pdf") return "pdf";
  if (m.starts_with("image/") || extensionIn(imageExtensions(), e)) return "image";
  if (m.starts_with("audio/") || extensionIn(audioExtensions(), e)) return "audio";
  if (m.starts_with("video/") || extensionIn(videoExtensions(), e)) return "video";
  // Has to run before the text test, or "text/csv" would match "text/" there and end as "text".
  if (extensionIn(spreadsheetExtensions(), e) || containsAny(m, {"spreadsheet", "excel"})) return "spreadsheet";
  if (extensionIn(presentationExtensions(), e) || containsAny(m, {"presentation", "powerpoint"})) {
    return "presentation";
  }
  if (extensionIn(documentExtensions(), e) || containsAny(m, {"wordprocessing", "msword", "opendocument.text"})) {
    return "document";
  }
  // The needles match anywhere in the type, so "zip" also catches "application/gzip".
  // "application/epub+zip" lands here too when the name has no extension that an earlier test
  // knows.
  if (extensionIn(archiveExtensions(), e) || containsAny(m, {"zip", "archive", "compressed"})) return "archive";
  if (m.starts_with("text/") || extensionIn(textExtensions(), e)) {
    // A "text/" type alone yields "text"; "code" takes an extension from codeExtensions, whatever
    // the media type says.
    return extensionIn(codeExtensions(), e) ? "code" : "text";
  }
  return "binary";
}

}  // namespace

Classification classify(std::string_view name, std::string_view mimeType, bool isDirectory) {
  if (isDirectory) return byCategory("directory");
  const std::string e = lowerExtension(name);
  Classification result = byCategory(categoryOf(e, essence(mimeType)));
  // Delimited text reads well as it stands, so the plain reader comes first.
  if (result.category == "spreadsheet" && (e == ".csv" || e == ".tsv")) {
    // result is a copy, so the shared table row keeps its own tool order.
    result.preferredTools = {"read_file", "converter_info", "convert_document"};
  }
  return result;
}

}  // namespace ozmira::attachmentmeta
