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

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "highlight/json_accept.h"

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

// lexerForContent of a text read a line at a time, for a text of
// megabytes: the text is the lines fed, joined with line feeds.
class ContentLexerChoice {
 public:
  void feedLine(std::string_view line);
  std::optional<Lexer> lexer() const;

 private:
  // The text's next bytes, whole characters, for the rules that skip
  // white space.
  void feedFromStart(std::string_view bytes);

  std::size_t lines_ = 0;
  std::optional<Lexer> shebang_;
  bool diff_ = false;
  bool afterDashes_ = false;  // the last line starts "--- "
  bool started_ = false;      // the text holds more than white space
  std::string head_;          // its first bytes from there, as many as the markup rules read
  bool maybeJson_ = false;    // it starts there with "{" or "["
  JsonAcceptor json_;
  // White space at the end of the bytes read, which the JSON rule reads
  // only once more text follows it.
  std::string blanks_;
};

// Text as it is: one Text token.
Lexer plainTextLexer();

}  // namespace ozmira::highlight
