/*
 * Splits a path at each "/", keeps the surviving elements on a stack of views into the input, and
 * joins them again.
 */
#include "attachmentmeta/clean_path.h"

#include <vector>

namespace ozmira::attachmentmeta {

std::string cleanPath(std::string_view path) {
  const bool rooted = path.starts_with('/');
  std::vector<std::string_view> elements;
  size_t start = 0;
  // "<=" admits one last, empty element after a trailing "/"; it is skipped below.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view element = path.substr(start, end - start);
    start = end + 1;
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // A kept ".." is never popped, so "../.." stays whole.
      if (!elements.empty() && elements.back() != "..") {
        elements.pop_back();
      } else if (!rooted) {
        elements.push_back(element);  // a relative path may climb above its start
      }
      continue;
    }
    elements.push_back(element);
  }

  std::string cleaned = rooted ? "/" : "";
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) cleaned += '/';
    cleaned += elements[i];
  }
  if (cleaned.empty()) cleaned = ".";
  return cleaned;
}

}  // namespace ozmira::attachmentmeta
