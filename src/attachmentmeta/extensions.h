#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ozmira::attachmentmeta {

// Hashes std::string and std::string_view alike, so sets and maps keyed by
// std::string can be searched with a view without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A set of lower-case extensions, dot included (".png").
using ExtensionSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

ExtensionSet extensionSet(std::initializer_list<std::string_view> extensions);
bool extensionIn(const ExtensionSet& set, std::string_view extension);

// The extension of a name or path from its last "." after the last "/", dot
// included and ASCII lower-cased; empty when there is no such dot.
std::string lowerExtension(std::string_view path);

const ExtensionSet& imageExtensions();
const ExtensionSet& audioExtensions();
const ExtensionSet& videoExtensions();
const ExtensionSet& spreadsheetExtensions();
const ExtensionSet& presentationExtensions();
const ExtensionSet& documentExtensions();
const ExtensionSet& archiveExtensions();
const ExtensionSet& codeExtensions();
// Every code extension and the plain-text ones.
const ExtensionSet& textExtensions();

}  // namespace ozmira::attachmentmeta
