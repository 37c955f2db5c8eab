#include "tui/timeline/markdown_pieces.h"

#include <algorithm>

#include "base/format.h"
#include "tui/kit/display_text.h"
#include "tui/timeline/markdown.h"

namespace ozmira::tui {

std::shared_ptr<const markdownPieces> markdownPieces::cut(std::string_view text, size_t linesPerPiece) {
  return cutSanitized(sanitizeDisplayText(text), linesPerPiece);
}

namespace {

// The text's lines a window at a time: the views of a million lines would
// cost more to fault in than the walk over them.
class lineWindow {
 public:
  explicit lineWindow(std::string_view text) : text_(text) {}

  // At most `count` lines from the one starting at byte `from`.
  void load(size_t from, size_t count) {
    lines_.clear();
    size_t pos = from;
    while (lines_.size() < count) {
      const size_t nl = text_.find('\n', pos);
      if (nl == std::string_view::npos) {
        lines_.push_back(text_.substr(pos));
        last_ = true;
        return;
      }
      lines_.push_back(text_.substr(pos, nl - pos));
      pos = nl + 1;
    }
    last_ = false;
  }
  // Where line i starts, and where the line after the window does.
  size_t startOf(size_t i) const { return static_cast<size_t>(lines_[i].data() - text_.data()); }
  size_t after() const { return startOf(lines_.size() - 1) + lines_.back().size() + 1; }

  const std::vector<std::string_view>& lines() const { return lines_; }
  // Whether the window's last line is the text's.
  bool last() const { return last_; }

 private:
  std::string_view text_;
  std::vector<std::string_view> lines_;
  bool last_ = false;
};

// Lines read ahead of the walk at least.
constexpr size_t kWindowLines = 64;

}  // namespace

std::shared_ptr<const markdownPieces> markdownPieces::cutSanitized(std::string safe, size_t linesPerPiece) {
  auto out = std::make_shared<markdownPieces>();
  // Trimmed in place: the text may be megabytes.
  const std::string_view trimmed = base::trimSpace(safe);
  const size_t from = static_cast<size_t>(trimmed.data() - safe.data());
  safe.resize(from + trimmed.size());
  safe.erase(0, from);
  out->text_ = std::move(safe);
  if (out->text_.empty()) return out;
  const size_t step = std::max<size_t>(linesPerPiece, 1);
  size_t windowLines = std::max(kWindowLines, 4 * step);
  lineWindow window(out->text_);
  window.load(0, windowLines);
  size_t i = 0, pieceLines = 0;
  while (true) {
    const auto& lines = window.lines();
    if (i == lines.size()) {
      window.load(window.after(), windowLines);
      i = 0;
      continue;
    }
    const size_t next = markdownBlockAt(lines, i).next;
    if (next == lines.size() && !window.last()) {
      // The block may run on past the window: read again from its start,
      // further when it already started the window.
      if (i == 0) windowLines *= 2;
      window.load(window.startOf(i), windowLines);
      i = 0;
      continue;
    }
    pieceLines += next - i;
    i = next;
    const bool end = i == window.lines().size() && window.last();
    if (pieceLines < step && !end) continue;
    const std::string_view lastLine = window.lines()[i - 1];
    out->ends_.push_back(static_cast<size_t>(lastLine.data() + lastLine.size() - out->text_.data()));
    out->lines_.push_back(pieceLines);
    pieceLines = 0;
    if (end) return out;
  }
}

std::string_view markdownPieces::piece(size_t i) const {
  const size_t begin = i == 0 ? 0 : ends_[i - 1] + 1;
  return std::string_view(text_).substr(begin, ends_[i] - begin);
}

std::vector<std::string> markdownPieces::render(size_t i, int width, text::Color bodyColor) const {
  return renderMarkdownSource(piece(i), width, bodyColor);
}

}  // namespace ozmira::tui
