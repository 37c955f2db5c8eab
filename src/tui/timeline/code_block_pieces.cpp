#include "tui/timeline/code_block_pieces.h"

#include <algorithm>

#include "base/format.h"
#include "text/lines.h"
#include "tui/kit/display_text.h"
#include "tui/timeline/code_block.h"
#include "tui/timeline/markdown_fence.h"
#include "tui/timeline/syntax_highlight.h"

namespace ozmira::tui {
namespace {

constexpr size_t kNone = std::string_view::npos;

// The fence a line opens, read as markdownBlockAt reads it.
std::optional<markdownFence> fenceOf(std::string_view line) {
  return markdownFenceMarker(base::trimSpace(withoutTrailingBlanks(line)));
}

}  // namespace

codeBlockPieces::walk codeBlockPieces::walkFence(std::string_view text, size_t at, size_t lines, size_t bytes) {
  walk out;
  const size_t fenceEnd = std::min(text.find('\n', at), text.size());
  const std::string marker = fenceOf(text.substr(at, fenceEnd - at))->marker;
  size_t pieceStart = at, pieceLines = 0;
  // The line that ends at `end` is the block's.
  auto lineRead = [&](size_t end) {
    ++out.lines;
    if (++pieceLines >= lines || end - pieceStart >= bytes) {
      out.pieces.push_back({end, pieceLines});
      pieceStart = end + 1;
      pieceLines = 0;
    }
  };
  lineRead(fenceEnd);
  // The code runs from the line after the fence to the closing one, or to
  // the end of the text.
  size_t end = fenceEnd, codeEnd = text.size();
  while (end < text.size()) {
    const size_t start = end + 1;
    end = std::min(text.find('\n', start), text.size());
    lineRead(end);
    if (base::trimSpace(text.substr(start, end - start)).starts_with(marker)) {
      codeEnd = start;
      break;
    }
  }
  if (pieceLines > 0) out.pieces.push_back({end, pieceLines});
  out.next = end < text.size() ? end + 1 : kNone;
  out.blank = fenceEnd >= codeEnd || base::trimSpace(text.substr(fenceEnd, codeEnd - fenceEnd)).empty();
  return out;
}

codeBlockPieces::codeBlockPieces(std::string_view block, std::vector<size_t> ends)
    : block_(block), ends_(std::move(ends)) {
  const std::string_view fenceLine = block_.substr(0, block_.find('\n'));
  markdownFence fence = *fenceOf(fenceLine);
  marker_ = std::move(fence.marker);
  language_ = std::move(fence.language);
  const size_t lastLine = block_.rfind('\n') + 1;  // 0 when the fence line is the only one
  closed_ = lastLine > 0 && base::trimSpace(block_.substr(lastLine)).starts_with(marker_);
  tagged_ = highlight::lexerForName(language_).has_value();
}

void codeBlockPieces::appendCode(size_t k, std::vector<std::string>& out) const {
  size_t start = k == 0 ? 0 : ends_[k - 1] + 1;
  const size_t end = ends_[k];
  for (size_t line = 0; start <= end; ++line) {
    const size_t lineEnd = std::min(block_.find('\n', start), end);
    const bool fence = (k == 0 && line == 0) || (closed_ && k + 1 == ends_.size() && lineEnd == end);
    if (!fence) out.push_back(expandTabs(withoutTrailingBlanks(block_.substr(start, lineEnd - start))));
    start = lineEnd + 1;
  }
}

void codeBlockPieces::workNext() {
  const size_t k = highlighted_.size();
  if (k == ends_.size()) return;
  if (!lexer_) {
    // Chosen as the whole block's render chooses it: by its tag, else by
    // what its code shows, which is only read when the tag names none.
    if (!tagged_ && piecesRead_ < ends_.size()) {
      std::vector<std::string> code;
      appendCode(piecesRead_++, code);
      for (const std::string& line : code) content_.feedLine(line);
      return;
    }
    lexer_ = markdownLexer(content_, language_);
    content_ = highlight::ContentLexerChoice();
  }
  std::vector<std::string> code;
  appendCode(k, code);
  if (code.empty()) {
    highlighted_.emplace_back();
    return;
  }
  highlightedStretch stretch = syntaxHighlightStretch(text::joinLines(code), *lexer_, state_);
  highlighted_.emplace_back(stretch.lines);
  state_ = std::move(stretch.state);
}

std::vector<std::string> codeBlockPieces::render(size_t k, int w) {
  while (highlighted_.size() <= k) workNext();
  const markdownCodeFrame frame(w);
  std::vector<std::string> rows;
  const packedLines& code = highlighted_[k];
  rows.reserve(code.size() + 2);
  if (k == 0) rows.push_back(frame.top(language_));
  for (size_t i = 0; i < code.size(); ++i) rows.push_back(frame.row(code[i]));
  if (k + 1 == ends_.size()) rows.push_back(frame.bottom());
  return rows;
}

}  // namespace ozmira::tui
