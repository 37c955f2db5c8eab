/*
 * Holds the extension sets that sort files into groups, and the two helpers used with them.
 * lowerExtension cuts a path down to a lower-case extension, and extensionIn looks that up in one
 * of the sets. The lookup is exact, so the lower-casing has to come first. Each set is built on
 * the first call of its function and handed out by reference afterwards.
 */
#include "attachmentmeta/extensions.h"

#include "base/format.h"

namespace ozmira::attachmentmeta {

ExtensionSet extensionSet(std::initializer_list<std::string_view> extensions) {
  ExtensionSet set;
  for (std::string_view extension : extensions) set.emplace(extension);
  return set;
}

bool extensionIn(const ExtensionSet& set, std::string_view extension) {
  // TextHash and std::equal_to<> are transparent, so the view is looked up without building a
  // std::string.
  return set.find(extension) != set.end();
}

std::string lowerExtension(std::string_view path) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  size_t slash = path.rfind('/');
  // The last dot belongs to a directory name here: in "/a.d/Makefile" the dot is at 2 and the last
  // slash at 4.
  if (slash != std::string_view::npos && slash > dot) return {};
  // Only the last dot counts, so "backup.tar.gz" gives ".gz", and a name like ".bashrc" is its own
  // extension.
  return base::toLowerASCII(path.substr(dot));
}

const ExtensionSet& imageExtensions() {
  static const ExtensionSet set = extensionSet({".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp", ".svg",
                                                ".tif", ".tiff", ".heic", ".heif", ".avif"});
  return set;
}

const ExtensionSet& audioExtensions() {
  static const ExtensionSet set =
      extensionSet({".mp3", ".wav", ".m4a", ".aac", ".flac", ".ogg", ".opus", ".wma"});
  return set;
}

const ExtensionSet& videoExtensions() {
  static const ExtensionSet set =
      extensionSet({".mp4", ".mov", ".mkv", ".webm", ".avi", ".m4v", ".mpeg", ".mpg", ".wmv"});
  return set;
}

const ExtensionSet& spreadsheetExtensions() {
  static const ExtensionSet set =
      extensionSet({".xls", ".xlsx", ".xlsm", ".ods", ".csv", ".tsv", ".numbers"});
  return set;
}

const ExtensionSet& presentationExtensions() {
  static const ExtensionSet set = extensionSet({".ppt", ".pptx", ".odp", ".key"});
  return set;
}

const ExtensionSet& documentExtensions() {
  static const ExtensionSet set = extensionSet({".doc", ".docx", ".odt", ".rtf", ".pages", ".epub"});
  return set;
}

const ExtensionSet& archiveExtensions() {
  static const ExtensionSet set =
      extensionSet({".zip", ".tar", ".tgz", ".gz", ".bz2", ".xz", ".7z", ".rar", ".zst"});
  return set;
}

const ExtensionSet& codeExtensions() {
  static const ExtensionSet set = extensionSet({
      ".go",  ".py",    ".js",    ".jsx",  ".ts",   ".tsx",  ".mjs",  ".cjs",     ".rs",    ".java",
      ".kt",  ".kts",   ".swift", ".c",    ".h",    ".cc",   ".cpp",  ".hpp",     ".cs",    ".rb",
      ".php", ".scala", ".sh",    ".bash", ".zsh",  ".fish", ".ps1",  ".sql",     ".graphql", ".proto",
      ".html", ".htm",  ".css",   ".scss", ".sass", ".less", ".vue",  ".svelte",
  });
  return set;
}

const ExtensionSet& textExtensions() {
  static const ExtensionSet set = [] {
    // Starts from a copy, so merge adds the 14 plain-text extensions to the 38 of code without
    // changing the code set.
    ExtensionSet text = codeExtensions();
    text.merge(extensionSet({".json", ".jsonl", ".yaml", ".yml", ".toml", ".xml", ".ini", ".conf", ".env",
                             ".md", ".mdx", ".txt", ".log", ".tex"}));
    return text;
  }();
  return set;
}

}  // namespace ozmira::attachmentmeta
