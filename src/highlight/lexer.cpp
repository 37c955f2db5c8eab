#include "highlight/lexer.h"

#include <nlohmann/json.hpp>

#include <string>

#include "base/format.h"
#include "highlight/registry.h"

namespace ozmira::highlight {
namespace {

std::string_view firstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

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
  word = word.substr(word.rfind('/') + 1);
  if (word == "env") {
    do word = nextWord();
    while (startsWith(word, "-") || word.find('=') != std::string_view::npos);
  }
  const std::size_t versionStart = word.find_last_not_of("0123456789.");
  return std::string(versionStart == std::string_view::npos ? word : word.substr(0, versionStart + 1));
}

bool looksLikeDiff(std::string_view code) {
  const std::string_view first = firstLine(code);
  if (startsWith(first, "diff ") || startsWith(first, "@@ -")) return true;
  for (std::size_t pos = 0; pos < code.size();) {
    const std::string_view line = firstLine(code.substr(pos));
    pos += line.size() + 1;
    if (startsWith(line, "--- ") && pos < code.size() && startsWith(code.substr(pos), "+++ ")) return true;
  }
  return false;
}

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
  if (const LexerEntry* entry = registry.byFileName("file." + lower)) return Lexer(*entry);
  return std::nullopt;
}

std::optional<Lexer> lexerForContent(std::string_view code) {
  if (startsWith(code, "#!")) {
    const std::string interpreter = shebangInterpreter(firstLine(code));
    if (!interpreter.empty()) {
      if (auto lexer = lexerForName(interpreter)) return lexer;
    }
  }
  const std::string_view start = base::trimSpace(code);
  if (startsWith(start, "<?xml")) return named("xml");
  if (startsWithFolded(start, "<!doctype html") || startsWithFolded(start, "<html")) return named("html");
  if (looksLikeDiff(code)) return named("diff");
  if ((startsWith(start, "{") || startsWith(start, "[")) && nlohmann::json::accept(start)) return named("json");
  return std::nullopt;
}

Lexer plainTextLexer() { return Lexer(Registry::instance().plainText()); }

}  // namespace ozmira::highlight
