#pragma once

// The adapter's one repository of the highlighter's definitions. Qt and the
// highlighter's headers are only included here and in this folder's .cpp
// files.

#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "highlight/token.h"

namespace ozmira::highlight {

struct LexerEntry {
  std::string name;
  KSyntaxHighlighting::Definition definition;  // invalid for plain text
  // Its formats that are typed by what they mark (formatOverrides), by
  // format id; they apply when this lexer is the one chosen, not when its
  // definition is embedded in another, so a text always comes out alike.
  // Looked up on first use, under the registry's lock.
  mutable std::vector<std::pair<int, TokenType>> overrides;
  mutable bool overridesResolved = false;
};

class Registry {
 public:
  // The process's registry, built on first use with the Qt message handler
  // installed before it, so the library never writes to the terminal.
  static Registry& instance();

  // Held around every use of the repository, its definitions and the
  // caches below: the library loads definitions lazily and is not safe to
  // use from two threads at once.
  std::mutex mutex;

  // By a lower-cased alias or definition name; null when there is none.
  const LexerEntry* byName(std::string_view lowerName) const;
  // By the definitions' file-name patterns; null when none matches.
  const LexerEntry* byFileName(std::string_view fileName) const;
  const LexerEntry& plainText() const { return plainText_; }

  // The token type of a format met while tokenising with `entry`.
  TokenType tokenType(const LexerEntry& entry, const KSyntaxHighlighting::Format& format);

 private:
  Registry();
  void resolveOverrides(const LexerEntry& entry);

  KSyntaxHighlighting::Repository repository_;
  std::vector<std::unique_ptr<LexerEntry>> entries_;
  std::map<std::string, const LexerEntry*, std::less<>> byExactName_, byLowerName_;
  LexerEntry plainText_{"Plain Text", {}, {}, true};
  std::vector<signed char> styleTypes_;  // by format id: its style's type; -1 not yet known
};

}  // namespace ozmira::highlight
