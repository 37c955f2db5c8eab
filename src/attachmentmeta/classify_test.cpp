#include "attachmentmeta/classify.h"

#include <gtest/gtest.h>

namespace ozmira::attachmentmeta {
namespace {

using Tools = std::vector<std::string>;

TEST(Classify, OrderedRules) {
  struct Case {
    std::string_view name, mime;
    bool directory;
    std::string_view kind, category;
    Tools tools;
  };
  const Tools kDocTools = {"converter_info", "convert_document"};
  const Tools kReadTools = {"read_file", "terminal"};
  const Case cases[] = {
      // A directory is a directory whatever its name says.
      {"photos.png", "inode/directory", true, "directory", "directory", {"terminal", "read_file"}},
      // pdf by extension in any case, or by media type alone.
      {"REPORT.PDF", "application/octet-stream", false, "file", "pdf",
       {"multimodal_analyze", "pdf_to_markdown", "ocr_pdf"}},
      {"scan", "application/pdf", false, "file", "pdf", {"multimodal_analyze", "pdf_to_markdown", "ocr_pdf"}},
      // Images: ".svg" is one even when its type says XML.
      {"logo.svg", "application/xml", false, "image", "image",
       {"multimodal_analyze", "converter_info", "convert_image"}},
      {"shot", "image/png", false, "image", "image", {"multimodal_analyze", "converter_info", "convert_image"}},
      // Audio is tried before video, so ".ogg" stays audio when typed as video.
      {"song.MP3", "", false, "audio", "audio", {"multimodal_analyze", "probe_media"}},
      {"voice.ogg", "video/ogg", false, "audio", "audio", {"multimodal_analyze", "probe_media"}},
      {"clip.webm", "video/webm", false, "video", "video", {"probe_media", "multimodal_analyze", "convert_video"}},
      // A media type of video wins over the code extension it came with.
      {"stream.ts", "video/mp2t", false, "video", "video", {"probe_media", "multimodal_analyze", "convert_video"}},
      {"main.ts", "text/x-typescript", false, "file", "code", kReadTools},
      // Spreadsheets: delimited text is read directly first.
      {"data.csv", "text/csv", false, "file", "spreadsheet", {"read_file", "converter_info", "convert_document"}},
      {"data.TSV", "", false, "file", "spreadsheet", {"read_file", "converter_info", "convert_document"}},
      {"book.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", false, "file",
       "spreadsheet", kDocTools},
      {"sheet", "application/vnd.ms-excel", false, "file", "spreadsheet", kDocTools},
      {"deck.key", "application/pgp-keys", false, "file", "presentation",
       {"converter_info", "convert_document", "multimodal_analyze"}},
      {"slides", "application/vnd.ms-powerpoint", false, "file", "presentation",
       {"converter_info", "convert_document", "multimodal_analyze"}},
      {"letter", "application/msword", false, "file", "document", kDocTools},
      {"essay", "application/vnd.oasis.opendocument.text", false, "file", "document", kDocTools},
      // A document extension is tried before the "zip" in its media type.
      {"novel.epub", "application/epub+zip", false, "file", "document", kDocTools},
      {"backup.tar.gz", "application/gzip", false, "file", "archive", {"terminal"}},
      {"bundle", "application/x-7z-compressed", false, "file", "archive", {"terminal"}},
      {"jar", "application/java-archive", false, "file", "archive", {"terminal"}},
      // Text-like: code by extension, else text.
      {"config.json", "application/json", false, "file", "text", kReadTools},
      {"README.md", "text/markdown", false, "file", "text", kReadTools},
      {"Makefile", "text/plain; charset=utf-8", false, "file", "text", kReadTools},
      {"page", "  Text/HTML ; charset=latin1", false, "file", "text", kReadTools},
      {"page.HTML", "text/html", false, "file", "code", kReadTools},
      {"tool.py", "", false, "file", "code", kReadTools},
      {"blob", "application/octet-stream", false, "file", "binary", {"terminal", "multimodal_analyze"}},
      {".bashrc", "", false, "file", "binary", {"terminal", "multimodal_analyze"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.mime);
    Classification got = classify(c.name, c.mime, c.directory);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.category, c.category);
    EXPECT_EQ(got.preferredTools, c.tools);
    EXPECT_FALSE(got.handlingHint.empty());
  }
}

TEST(Classify, CodeAndTextShareTheirHint) {
  EXPECT_EQ(classify("a.go", "", false).handlingHint, classify("a.txt", "", false).handlingHint);
  EXPECT_EQ(classify("a.go", "", false).handlingHint,
            "Read with repository-aware file tools, respect encoding, and inspect related code before editing.");
}

}  // namespace
}  // namespace ozmira::attachmentmeta
