/*
 * Pins down how lowerExtension picks its dot, and the size and membership of the extension sets.
 */
#include "attachmentmeta/extensions.h"

#include <gtest/gtest.h>

namespace ozmira::attachmentmeta {
namespace {

TEST(LowerExtension, FromTheLastDotOfTheLastElement) {
  struct Case {
    std::string_view in, want;
  };
  // Bytes outside ASCII pass through unchanged while the letters around them are lowered, and a
  // trailing dot counts as an extension of its own.
  const Case cases[] = {
      {"photo.PNG", ".png"},       {"backup.tar.gz", ".gz"}, {"Makefile", ""},
      {"/a.d/Makefile", ""},       {".bashrc", ".bashrc"},   {"/a/b.c/d.Rs", ".rs"},
      {"trailing.", "."},          {"bad\xff.P\xffY", ".p\xffy"},
  };
  for (const Case& c : cases) EXPECT_EQ(lowerExtension(c.in), c.want) << c.in;
}

// The sets drop duplicates, so an extension listed twice would not raise these counts. Adding one
// to the code list raises the text count as well, because textExtensions starts from that set.
TEST(ExtensionSets, SizesAndMembership) {
  EXPECT_EQ(imageExtensions().size(), 12u);
  EXPECT_EQ(audioExtensions().size(), 8u);
  EXPECT_EQ(videoExtensions().size(), 9u);
  EXPECT_EQ(spreadsheetExtensions().size(), 7u);
  EXPECT_EQ(presentationExtensions().size(), 4u);
  EXPECT_EQ(documentExtensions().size(), 6u);
  EXPECT_EQ(archiveExtensions().size(), 9u);
  EXPECT_EQ(codeExtensions().size(), 38u);
  EXPECT_EQ(textExtensions().size(), 52u);
  for (const std::string& code : codeExtensions()) EXPECT_TRUE(extensionIn(textExtensions(), code)) << code;
  EXPECT_TRUE(extensionIn(textExtensions(), ".tex"));
  EXPECT_FALSE(extensionIn(textExtensions(), ".TXT"));  // callers lower-case first
  EXPECT_FALSE(extensionIn(codeExtensions(), ".md"));
}

}  // namespace
}  // namespace ozmira::attachmentmeta
