/*
 * Picks a lexer either from a name or from the text itself. A name is trimmed, folded and tried
 * against the registry while its mutex is held. A text goes line by line through
 * ContentLexerChoice, which keeps flags, a short head, held-back white space and a running JSON
 * check instead of the text, and settles the answer from these when asked. The interpreter of a
 * "#!" line goes back through the name lookup.
 */
#include "highlight/lexer.h"

#include <string>

#include "base/format.h"
#include "highlight/registry.h"
#include "text/lines.h"

namespace ozmira::highlight {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool startsWithFolded(std::string_view text, std::string_view lowerPrefix) {
  return base::toLowerASCII(text.substr(0, lowerPrefix.size())) == lowerPrefix;
}

// The interpreter a "#!" line names, without a version: "python" for
// "#!/usr/bin/env -S python3.11 -u".
std::string shebangInterpreter(std::string_view line) {
  std::string_view rest = line.substr(2);
  const auto nextWord = [&rest]() {
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::string_view();
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
  };
  std::string_view word = nextWord();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the word stays whole.
  word = word.substr(word.rfind('/') + 1);
  if (word == "env") {
    // Skips env's options and assignments: "-S python3.11" stops at "python3.11". At the end of
    // the line the word is empty, which also ends the loop.
    do word = nextWord();
    while (startsWith(word, "-") || word.find('=') != std::string_view::npos);
  }
  // In "python3.11" the last character that is no digit or dot is at index 5, so six characters
  // stay. A word of digits alone is kept whole.
  const std::size_t versionStart = word.find_last_not_of("0123456789.");
  return std::string(versionStart == std::string_view::npos ? word : word.substr(0, versionStart + 1));
}

// Takes the registry's lock itself, so the caller must not hold it; the name has to be in lower
// case already.
std::optional<Lexer> named(std::string_view name) {
  Registry& registry = Registry::instance();
  std::lock_guard lock(registry.mutex);
  if (const LexerEntry* entry = registry.byName(name)) return Lexer(*entry);
  return std::nullopt;
}

}  // namespace

std::string_view Lexer::name() const { return entry_->name; }

std::optional<Lexer> lexerForName(std::string_view name) {
  name = base::trimSpace(name);
  if (name.empty()) return std::nullopt;
  const std::string lower = base::toLower(name);
  Registry& registry = Registry::instance();
  std::lock_guard lock(registry.mutex);
  if (const LexerEntry* entry = registry.byName(lower)) return Lexer(*entry);
  if (const LexerEntry* entry = registry.byFileName(name)) return Lexer(*entry);
  // The name keeps its letter case as a file name but is folded as an extension: "PY" is tried as
  // "file.py".
  if (const LexerEntry* entry = registry.byFileName("file." + lower)) return Lexer(*entry);
  return std::nullopt;
}

std::optional<Lexer> lexerForContent(std::string_view code) {
  ContentLexerChoice choice;
  for (const std::string_view line : text::splitLines(code)) choice.feedLine(line);
  return choice.lexer();
}

void ContentLexerChoice::feedLine(std::string_view line) {
  if (shebang_) return;
  if (lines_ == 0) {
    if (startsWith(line, "#!")) {
      const std::string interpreter = shebangInterpreter(line);
      if (!interpreter.empty()) shebang_ = lexerForName(interpreter);
      if (shebang_) return;
    }
    diff_ = startsWith(line, "diff ") || startsWith(line, "@@ -");
  } else if (afterDashes_ && startsWith(line, "+++ ")) {
    diff_ = true;
  }
  afterDashes_ = startsWith(line, "--- ");
  // The line feed goes in ahead of each line but the first, so none follows the last one.
  if (lines_++ > 0) feedFromStart("\n");
  feedFromStart(line);
}

void ContentLexerChoice::feedFromStart(std::string_view bytes) {
  if (!started_) {
    const std::string_view rest = base::trimSpace(bytes);
    if (rest.empty()) return;
    bytes.remove_prefix(static_cast<std::size_t>(rest.data() - bytes.data()));
    started_ = true;
    maybeJson_ = bytes.front() == '{' || bytes.front() == '[';
  }
  constexpr std::size_t kHead = std::string_view("<!doctype html").size();
  if (head_.size() < kHead) head_.append(bytes.substr(0, kHead - head_.size()));
  // A diff is told before JSON is.
  if (!maybeJson_ || diff_ || json_.failed()) return;
  const std::string_view trimmed = base::trimSpace(bytes);
  if (trimmed.empty()) {
    blanks_.append(bytes);
    return;
  }
  const auto end = static_cast<std::size_t>(trimmed.data() + trimmed.size() - bytes.data());
  // The held-back blanks go in first to keep the text's order. For "]  " one byte is fed and two
  // spaces wait.
  json_.feed(blanks_);
  json_.feed(bytes.substr(0, end));
  blanks_.assign(bytes.substr(end));
}

std::optional<Lexer> ContentLexerChoice::lexer() const {
  if (shebang_) return shebang_;
  if (startsWith(head_, "<?xml")) return named("xml");
  if (startsWithFolded(head_, "<!doctype html") || startsWithFolded(head_, "<html")) return named("html");
  if (diff_) return named("diff");
  if (maybeJson_ && json_.accepted()) return named("json");
  return std::nullopt;
}

Lexer plainTextLexer() { return Lexer(Registry::instance().plainText()); }

}  // namespace ozmira::highlight
