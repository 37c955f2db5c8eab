/*
 * Loads small handwritten tables from a temporary folder and looks up extensions chosen so that a
 * failing one points at the rule that broke. The two files share some extensions on purpose, to
 * show which source wins. The system paths are tested through built-in answers alone, because
 * their content differs between machines.
 */
#include "attachmentmeta/mime_table.h"

#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"

namespace ozmira::attachmentmeta {
namespace {

// ".py" appears with weights 50 and 80, so the later, heavier line must win; ".tie" appears twice
// with 50, so the first must.
constexpr std::string_view kGlobs2 = R"(# This file was automatically generated
80:application/x-heavy:*.foo
50:text/x-python:*.py
80:application/x-heavier:*.py
50:video/mp2t:*.ts
50:text/x-csrc:*.c:cs
50:text/x-c++src:*.C:cs
50:application/x-upper:*.BAR
50:application/x-equal-first:*.tie
50:application/x-equal-second:*.tie
50:application/x-double:*.tar.xyz
50:application/x-wild:*.[ab]
50:application/x-named:Makefile
50:application/x-noext:*.
notanumber:application/x-bad:*.bad
50:application/x-short
)";

// "THG" tests lower-casing, and the type standing alone adds nothing. "foo" and "ts" are already
// taken by earlier sources.
constexpr std::string_view kMimeTypes = R"(# comment line
application/x-foo-late        foo
application/x-thing           thing THG   # trailing comment
application/x-thing-again     thing
video/x-also-ts               ts

audio/x-alone
)";

TEST(MimeTable, BuiltInThenGlobsThenMimeTypes) {
  base::TempDirForTests dir{"ozmira-attach-"};
  MimeTable table = MimeTable::load(dir.write("globs2", kGlobs2), dir.write("mime.types", kMimeTypes));
  struct Case {
    std::string_view extension, want;
  };
  const Case cases[] = {
      {".ts", "text/x-typescript"},      // built-in beats both system tables
      {".png", "image/png"},             // built-in
      {".foo", "application/x-heavy"},   // globs2 beats mime.types
      {".py", "application/x-heavier"},  // the heaviest glob wins
      {".tie", "application/x-equal-first"},
      {".c", "text/x-csrc"},             // a lower-case case-sensitive glob still answers
      {".bar", "application/x-upper"},   // globs without the flag match in any case
      {".thing", "application/x-thing"}, // the first mime.types line wins
      {".thg", "application/x-thing"},
      {".xyz", ""},                      // only single extensions count
      {".a", ""},
      {".bad", ""},
      {".", ""},
      {".unknown", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(table.lookup(c.extension), c.want) << c.extension;
}

TEST(MimeTable, MissingFilesLeaveTheBuiltInTable) {
  base::TempDirForTests dir{"ozmira-attach-"};
  MimeTable table = MimeTable::load(dir / "no-globs2", dir.path());  // missing, and a directory
  EXPECT_EQ(table.lookup(".pdf"), "application/pdf");
  EXPECT_EQ(table.lookup(".ts"), "text/x-typescript");
  // ".py" is not built in, so an empty answer shows that neither path added anything.
  EXPECT_EQ(table.lookup(".py"), "");
}

TEST(MimeTable, SystemTableKeepsTheBuiltInAnswers) {
  EXPECT_EQ(MimeTable::system().lookup(".ts"), "text/x-typescript");
  EXPECT_EQ(MimeTable::system().lookup(".json"), "application/json");
}

}  // namespace
}  // namespace ozmira::attachmentmeta
