/*
 * Tests the choice of lexer by name and by content against tables of inputs and expected names,
 * looked up in the real registry. Random texts then check that feeding lines one at a time,
 * reading the text whole and a plain restatement of the rules all agree. The last tests cover the
 * plain text fallback and the silencing of Qt's messages, which is a side effect of building the
 * registry.
 */
#include "highlight/lexer.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/format.h"

namespace ozmira::highlight {
namespace {

// Gives a missing lexer a printable name, so one table can hold both hits and misses.
std::string nameOf(const std::optional<Lexer>& lexer) { return lexer ? std::string(lexer->name()) : "(none)"; }

// The input is a name for the LexerForName tables and a whole text for the LexerForContent ones.
struct LookupCase {
  std::string input, lexer;
};

class LexerForName : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LexerForName, FindsTheLexer) { EXPECT_EQ(nameOf(lexerForName(GetParam().input)), GetParam().lexer); }

// " json " passes because the name is trimmed before the lookup, and "PYTHON" because it is
// folded.
INSTANTIATE_TEST_SUITE_P(OwnNamesInAnyCase, LexerForName,
                         ::testing::Values(LookupCase{"Python", "Python"}, LookupCase{"python", "Python"},
                                           LookupCase{"PYTHON", "Python"}, LookupCase{"c++", "C++"},
                                           LookupCase{"go", "Go"}, LookupCase{"rust", "Rust"},
                                           LookupCase{"dockerfile", "Dockerfile"}, LookupCase{" json ", "JSON"},
                                           LookupCase{"Plain Text", "Plain Text"}));

// An alias is found before the file-extension rule is tried, and "SH" shows that aliases are
// folded too.
INSTANTIATE_TEST_SUITE_P(
    Aliases, LexerForName,
    ::testing::Values(LookupCase{"sh", "Bash"}, LookupCase{"shell", "Bash"}, LookupCase{"console", "Bash"},
                      LookupCase{"shellsession", "Bash"}, LookupCase{"python3", "Python"},
                      LookupCase{"py3", "Python"}, LookupCase{"node", "JavaScript"},
                      LookupCase{"nodejs", "JavaScript"}, LookupCase{"pwsh", "PowerShell"},
                      LookupCase{"cmd", "MS-DOS Batch"}, LookupCase{"batch", "MS-DOS Batch"},
                      LookupCase{"csharp", "C#"}, LookupCase{"objc", "Objective-C"}, LookupCase{"golang", "Go"},
                      LookupCase{"jsonc", "JSON"}, LookupCase{"json5", "JSON"}, LookupCase{"docker", "Dockerfile"},
                      LookupCase{"make", "Makefile"}, LookupCase{"hcl", "Terraform"},
                      LookupCase{"ocaml", "Objective Caml"}, LookupCase{"SH", "Bash"},
                      LookupCase{"text", "Plain Text"}, LookupCase{"txt", "Plain Text"},
                      LookupCase{"plain", "Plain Text"}, LookupCase{"plaintext", "Plain Text"}));

// "main.rs" is matched as a file name as it stands, while "rs" matches only once it is read as
// "file.rs". "Dockerfile" is also a lexer's own name, so it is found before the file patterns are
// asked.
INSTANTIATE_TEST_SUITE_P(FileNamesAndExtensions, LexerForName,
                         ::testing::Values(LookupCase{"Dockerfile", "Dockerfile"}, LookupCase{"Makefile", "Makefile"},
                                           LookupCase{"CMakeLists.txt", "CMake"}, LookupCase{"main.rs", "Rust"},
                                           LookupCase{"setup.py", "Python"}, LookupCase{"py", "Python"},
                                           LookupCase{"PY", "Python"}, LookupCase{"js", "JavaScript"},
                                           LookupCase{"ts", "TypeScript"}, LookupCase{"tsx", "TypeScript React (TSX)"},
                                           LookupCase{"cpp", "C++"}, LookupCase{"hpp", "C++"},
                                           LookupCase{"rs", "Rust"}, LookupCase{"rb", "Ruby"},
                                           LookupCase{"kt", "Kotlin"}, LookupCase{"cs", "C#"},
                                           LookupCase{"yml", "YAML"}, LookupCase{"md", "Markdown"},
                                           LookupCase{"patch", "Diff"}, LookupCase{"ps1", "PowerShell"},
                                           LookupCase{"bat", "MS-DOS Batch"}, LookupCase{"proto", "Protobuf"}));

// "none" stays unknown because the registry leaves out the library's empty definition of that
// name. "python some words" is looked up as a whole, so its first word does not count.
INSTANTIATE_TEST_SUITE_P(NoneForBlankOrUnknown, LexerForName,
                         ::testing::Values(LookupCase{"", "(none)"}, LookupCase{"   ", "(none)"},
                                           LookupCase{"no-such-language", "(none)"},
                                           LookupCase{"python some words", "(none)"}, LookupCase{"none", "(none)"}));

// A fixture of its own keeps these tables apart from the name tables, though both hold the same
// case type.
class LexerForContent : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LexerForContent, ReadsTheText) { EXPECT_EQ(nameOf(lexerForContent(GetParam().input)), GetParam().lexer); }

// In "#!/usr/bin/env FOO=1 node" the assignment is passed over and "node" is then resolved as an
// alias. A bare "#!" or an env with nothing after it yields an empty interpreter, and no later
// rule fits either.
INSTANTIATE_TEST_SUITE_P(
    Shebangs, LexerForContent,
    ::testing::Values(LookupCase{"#!/bin/sh\necho hi\n", "Bash"}, LookupCase{"#!/bin/bash -e\n", "Bash"},
                      LookupCase{"#!/usr/bin/env python3\nprint(1)\n", "Python"},
                      LookupCase{"#!/usr/bin/env -S python3.11 -u\n", "Python"},
                      LookupCase{"#!/usr/bin/env FOO=1 node\n", "JavaScript"},
                      LookupCase{"#! /usr/bin/perl -w\n", "Perl"}, LookupCase{"#!/usr/local/bin/zsh", "Zsh"},
                      LookupCase{"#!/usr/bin/ruby\nputs 1", "Ruby"}, LookupCase{"#!/opt/unknown-thing\n", "(none)"},
                      LookupCase{"#!\n", "(none)"}, LookupCase{"#!/usr/bin/env\n", "(none)"}));

// The "--- " and "+++ " lines must be neighbours, so a line between them gives no diff. No-break
// spaces around "[1]" are trimmed although JSON itself does not allow them, and "[1e400]" is
// refused because the number overflows a double.
INSTANTIATE_TEST_SUITE_P(
    MarkupDiffsAndJSON, LexerForContent,
    ::testing::Values(LookupCase{"<?xml version=\"1.0\"?>\n<a/>", "XML"}, LookupCase{"\n  <?xml version=\"1.0\"?>", "XML"},
                      LookupCase{"<!DOCTYPE html>\n<html></html>", "HTML"}, LookupCase{"<!doctype HTML>", "HTML"},
                      LookupCase{"<html lang=\"en\">", "HTML"}, LookupCase{"<div>not a page</div>", "(none)"},
                      LookupCase{"diff --git a/x b/x\nindex 1..2\n", "Diff"},
                      LookupCase{"@@ -1,2 +1,2 @@\n-a\n+b\n", "Diff"},
                      LookupCase{"notes first\n--- a/x\n+++ b/x\n", "Diff"},
                      LookupCase{"--- a/x\nsomething else\n+++ b/x\n", "(none)"},
                      LookupCase{"{\"a\": [1, 2, {\"b\": null}]}", "JSON"}, LookupCase{"  [1, 2, 3]\n", "JSON"},
                      LookupCase{"{not json}", "(none)"}, LookupCase{"[a link](http://x)", "(none)"},
                      LookupCase{"42", "(none)"}, LookupCase{"plain words", "(none)"}, LookupCase{"", "(none)"},
                      LookupCase{"\xC2\xA0[1]\xC2\xA0\n", "JSON"}, LookupCase{"[1e400]", "(none)"},
                      LookupCase{"{\"a\":\n\"\\ud83d\\ude00\"}", "JSON"}, LookupCase{"[1]\n--- a\n+++ b", "Diff"}));

// The rules on the whole text at once, for the texts below: a shebang of
// "#!/bin/sh" only.
std::string byTheRules(const std::string& code) {
  // Without a line feed, find gives npos and the whole text is the first line.
  const std::string first = code.substr(0, code.find('\n'));
  if (first == "#!/bin/sh") return "Bash";
  const std::string_view start = base::trimSpace(code);
  if (start.starts_with("<?xml")) return "XML";
  // "<!doctype html" has 14 characters, so no more of the text needs folding.
  const std::string lower = base::toLowerASCII(start.substr(0, 14));
  if (lower.starts_with("<!doctype html") || lower.starts_with("<html")) return "HTML";
  bool diff = first.starts_with("diff ") || first.starts_with("@@ -");
  // Compares the start of each line with the start of the next: in "--- a\n+++ b" the line feed is
  // at 5 and the second comparison starts at 6. The last line has no follower and needs no check.
  // A line feed at the very end makes next + 1 equal the size, which compare still accepts.
  for (size_t pos = 0, next; (next = code.find('\n', pos)) != std::string::npos; pos = next + 1) {
    diff = diff || (code.compare(pos, 4, "--- ") == 0 && code.compare(next + 1, 4, "+++ ") == 0);
  }
  if (diff) return "Diff";
  // JSON is judged on the trimmed text, matching the chooser, which never feeds white space from
  // either end to its acceptor.
  if ((start.starts_with("{") || start.starts_with("[")) && nlohmann::json::accept(start)) return "JSON";
  return "(none)";
}

// Texts of lines for every rule and what breaks them: fed a line at a
// time, or read whole, the choice is the rules'.
TEST(ContentLexerChoice, ReadALineAtATimeItChoosesAsTheRulesDo) {
  // The pieces can build a valid object over several lines, such as "{", "\"k\": 1" and "}", or
  // break one. The two halves of the surrogate pair can only meet across a line feed, which JSON
  // does not allow inside a string.
  const std::vector<std::string> lines = {
      "", " ", "\t", "\xC2\xA0", "#!/bin/sh", "#!/opt/none", "<?xml v", "<!DOCTYPE html>", "<HTML>", "diff --git",
      "@@ -1 +1 @@", "--- a", "+++ b", "{", "}", "[", "]", "\"k\": 1,", "\"k\": 1", "[1, 2]", "{\"a\": [true]}",
      "1e400", "text", " {", "]  \xC2\xA0", "\"\\ud83d", "\\ude00\""};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(5);
  // One counter for each possible answer, in the order of the conditions that pick the index
  // below.
  std::vector<int> seen(6);
  for (int round = 0; round < 4000; ++round) {
    // One to six lines, each drawn from the pool with repeats allowed.
    std::vector<std::string> text(1 + random() % 6);
    for (std::string& line : text) line = lines[random() % lines.size()];
    std::string whole;
    ContentLexerChoice choice;
    for (size_t i = 0; i < text.size(); ++i) {
      // Joins the lines as the chooser does, with no line feed before the first or after the last.
      whole += (i ? "\n" : "") + text[i];
      choice.feedLine(text[i]);
    }
    const std::string wanted = byTheRules(whole);
    ASSERT_EQ(nameOf(choice.lexer()), wanted) << whole;
    // Here the text is split again by lexerForContent, so this also checks that splitting gives
    // back lines with the same meaning, empty ones included.
    ASSERT_EQ(nameOf(lexerForContent(whole)), wanted) << whole;
    ++seen[wanted == "Bash" ? 0 : wanted == "XML" ? 1 : wanted == "HTML" ? 2 : wanted == "Diff" ? 3 : wanted == "JSON" ? 4 : 5];
  }
  // Each answer must come up more than 20 times; otherwise the comparison could pass while hardly
  // touching a rule. A change to the pool or the seed can upset this.
  for (int count : seen) EXPECT_GT(count, 20);
}

TEST(PlainTextLexer, IsNamedPlainText) {
  EXPECT_EQ(plainTextLexer().name(), "Plain Text");
  // Lexers are equal when they point to the same entry, so the alias must lead to the fallback
  // itself and not merely to one with the same name.
  EXPECT_EQ(lexerForName("text"), plainTextLexer());
}

TEST(LexerRegistry, SilencesQtMessages) {
  ASSERT_TRUE(lexerForName("python"));  // the registry exists
  ::testing::internal::CaptureStderr();
  // The handler is installed for the whole process, so it also swallows a message that does not
  // come from the highlighter.
  qWarning("this must not reach the terminal");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace ozmira::highlight
