#include "tui/timeline/markdown_pieces.h"

#include "base/format.h"
#include "text/lines.h"
#include "tui/kit/display_text.h"
#include "tui/timeline/markdown.h"

namespace ozmira::tui {

std::shared_ptr<const markdownPieces> markdownPieces::cut(std::string_view text, size_t linesPerPiece) {
  return cutSanitized(sanitizeDisplayText(text), linesPerPiece);
}

std::shared_ptr<const markdownPieces> markdownPieces::cutSanitized(std::string safe, size_t linesPerPiece) {
  auto out = std::make_shared<markdownPieces>();
  // Trimmed in place: the text may be megabytes.
  const std::string_view trimmed = base::trimSpace(safe);
  const size_t from = static_cast<size_t>(trimmed.data() - safe.data());
  safe.resize(from + trimmed.size());
  safe.erase(0, from);
  out->text_ = std::move(safe);
  if (out->text_.empty()) return out;
  const std::vector<std::string_view> source = text::splitLines(out->text_);
  const size_t step = std::max<size_t>(linesPerPiece, 1);
  size_t first = 0;
  for (size_t i = 0; i < source.size();) {
    i = markdownBlockAt(source, i).next;
    if (i - first < step && i < source.size()) continue;
    const std::string_view last = source[i - 1];
    out->ends_.push_back(static_cast<size_t>(last.data() + last.size() - out->text_.data()));
    out->lines_.push_back(i - first);
    first = i;
  }
  return out;
}

std::string_view markdownPieces::piece(size_t i) const {
  const size_t begin = i == 0 ? 0 : ends_[i - 1] + 1;
  return std::string_view(text_).substr(begin, ends_[i] - begin);
}

std::vector<std::string> markdownPieces::render(size_t i, int width, text::Color bodyColor) const {
  return renderMarkdownSource(piece(i), width, bodyColor);
}

}  // namespace ozmira::tui
