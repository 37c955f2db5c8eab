#pragma once

// Choosing a lexer for a code text.
//
//   lexerForName("py")                 Python: names and aliases first,
//   lexerForName("CMakeLists.txt")     CMake: then file-name patterns
//   lexerForContent("#!/bin/sh\n...")  Bash: or what the text shows
//   plainTextLexer()                   when nothing fits
//
// The lexers are those of the platform's syntax highlighter; a Lexer is a
// small handle that stays valid for the whole process.

#include <optional>
#include <string_view>

namespace ozmira::highlight {

struct LexerEntry;  // the adapter's record of one lexer

class Lexer {
 public:
  explicit Lexer(const LexerEntry& entry) : entry_(&entry) {}

  // The highlighter's name for it ("Python", "C++"); "Plain Text" for the
  // fallback.
  std::string_view name() const;
  const LexerEntry& entry() const { return *entry_; }
  bool operator==(const Lexer& other) const { return entry_ == other.entry_; }

 private:
  const LexerEntry* entry_;
};

// The lexer a fence tag or language name stands for, by the first rule that
// applies: an alias of the common fence names ("py", "sh", "golang", "text"
// and so on), a lexer's own name (both in any letter case), the name read
// as a file name ("Dockerfile", "main.rs"), the name read as a file
// extension ("rs"). None for a blank or unknown name.
std::optional<Lexer> lexerForName(std::string_view name);

// The lexer the text itself asks for, by the first rule that applies:
//   a "#!" first line                 its interpreter ("#!/usr/bin/env python3"
//                                     gives Python), by lexerForName
//   "<?xml" at the start              XML
//   "<!doctype html" or "<html"       HTML (in any letter case)
//   a diff: a first line "diff ...",  Diff
//     a "@@ -n" hunk header first,
//     or a "--- " line followed by a "+++ " line
//   a JSON object or array            JSON
// Leading white space is skipped for the markup and JSON rules. None when
// no rule applies.
std::optional<Lexer> lexerForContent(std::string_view code);

// Text as it is: one Text token.
Lexer plainTextLexer();

}  // namespace ozmira::highlight
