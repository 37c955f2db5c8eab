/*
 * Loads the library's definitions once and answers lookups by name, by file name and by format.
 * The constructor fills the map of exact names first, then derives the lower-case map from it and
 * the aliases. Entries are never removed, so the pointers handed out stay valid. Token types are
 * worked out on first use and cached, so even a type query writes to shared state and needs the
 * mutex held by the caller.
 */
#include "highlight/registry.h"

#include <QString>
#include <QtGlobal>

#include "base/format.h"
#include "highlight/style_tokens.h"

namespace ozmira::highlight {
namespace {

// Common fence names that are neither a lexer's name nor a file extension
// it claims, and a few that several lexers claim ("sh").
struct Alias {
  // The alias must be in lower case, and the lexer must be the definition's exact name.
  std::string_view alias, lexer;
};
constexpr Alias kAliases[] = {
    {"sh", "Bash"},         {"shell", "Bash"},        {"console", "Bash"},   {"shellsession", "Bash"},
    {"python3", "Python"},  {"py3", "Python"},        {"node", "JavaScript"}, {"nodejs", "JavaScript"},
    {"pwsh", "PowerShell"}, {"cmd", "MS-DOS Batch"},  {"batch", "MS-DOS Batch"},
    {"csharp", "C#"},       {"objc", "Objective-C"},  {"golang", "Go"},      {"jsonc", "JSON"},
    {"json5", "JSON"},      {"docker", "Dockerfile"}, {"make", "Makefile"},  {"hcl", "Terraform"},
    {"ocaml", "Objective Caml"},
    {"text", "Plain Text"}, {"txt", "Plain Text"},    {"plain", "Plain Text"}, {"plaintext", "Plain Text"},
};

void discardQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

QString qtText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

Registry& Registry::instance() {
  // Never destroyed: a thread still highlighting at exit must not meet a
  // torn-down repository.
  static Registry& registry = *[] {
    // A static's initialiser runs once even when several threads make the first call together.
    qInstallMessageHandler(discardQtMessage);
    return new Registry();
  }();
  return registry;
}

Registry::Registry() {
  for (const KSyntaxHighlighting::Definition& definition : repository_.definitions()) {
    // "None" is the library's empty definition, not a language.
    if (definition.name() == QStringLiteral("None")) continue;
    // Each entry has its own allocation, so the pointers in the maps survive the vector's growth.
    entries_.push_back(std::make_unique<LexerEntry>(LexerEntry{definition.name().toStdString(), definition, {}, false}));
    byExactName_.emplace(entries_.back()->name, entries_.back().get());
  }
  byExactName_.emplace(plainText_.name, &plainText_);
  for (const Alias& alias : kAliases) {
    // An alias whose lexer the library lacks is dropped. Since emplace keeps the first value for a
    // key, aliases go in before the definitions' own names and win over them.
    if (auto it = byExactName_.find(alias.lexer); it != byExactName_.end()) byLowerName_.emplace(alias.alias, it->second);
  }
  for (const auto& [name, entry] : byExactName_) byLowerName_.emplace(base::toLower(name), entry);
}

const LexerEntry* Registry::byName(std::string_view lowerName) const {
  const auto it = byLowerName_.find(lowerName);
  return it == byLowerName_.end() ? nullptr : it->second;
}

const LexerEntry* Registry::byFileName(std::string_view fileName) const {
  const KSyntaxHighlighting::Definition definition = repository_.definitionForFileName(qtText(fileName));
  if (!definition.isValid()) return nullptr;
  // Going back through the name yields the same entry as a lookup by name, so the resulting lexers
  // compare equal.
  const auto it = byExactName_.find(definition.name().toStdString());
  return it == byExactName_.end() ? nullptr : it->second;
}

void Registry::resolveOverrides(const LexerEntry& entry) {
  // Set even when no row matches, so that a lexer without overrides is not searched again.
  entry.overridesResolved = true;
  for (const FormatOverride& row : formatOverrides()) {
    if (row.definition != entry.name) continue;
    for (const KSyntaxHighlighting::Format& format : entry.definition.formats()) {
      if (format.name() == qtText(row.format)) entry.overrides.emplace_back(format.id(), row.type);
    }
  }
}

TokenType Registry::tokenType(const LexerEntry& entry, const KSyntaxHighlighting::Format& format) {
  if (!entry.overridesResolved) resolveOverrides(entry);
  const int id = format.id();
  // The chosen lexer's overrides come first and stay out of the shared cache, which serves all
  // lexers.
  for (const auto& [overridden, type] : entry.overrides) {
    if (overridden == id) return type;
  }
  const auto index = static_cast<std::size_t>(id);
  // Format 7 on an empty cache grows it to 8 slots, all -1 until asked for.
  if (index >= styleTypes_.size()) styleTypes_.resize(index + 1, -1);
  if (styleTypes_[index] < 0) styleTypes_[index] = static_cast<signed char>(tokenTypeForStyle(format.textStyle()));
  return static_cast<TokenType>(styleTypes_[index]);
}

}  // namespace ozmira::highlight
