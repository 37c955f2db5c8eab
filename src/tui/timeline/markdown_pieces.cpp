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

constexpr size_t kNone = std::string_view::npos;

// Only a line whose trimmed form starts with one of these can open a block
// of more than itself (a fence or a table).
constexpr std::string_view kOpeners = "`~|";

// Where the next of kOpeners stands, each looked for again only once the
// walk has passed it: a text of a million plain lines is read by three
// memchr passes, not line by line.
class openerScan {
 public:
  explicit openerScan(std::string_view text) : text_(text) {
    for (size_t k = 0; k < kOpeners.size(); ++k) found_[k] = text_.find(kOpeners[k]);
  }
  // The first place at or after `from` holding one of them, or kNone.
  size_t next(size_t from) {
    size_t first = kNone;
    for (size_t k = 0; k < kOpeners.size(); ++k) {
      if (found_[k] != kNone && found_[k] < from) found_[k] = text_.find(kOpeners[k], from);
      first = std::min(first, found_[k]);
    }
    return first;
  }

 private:
  std::string_view text_;
  size_t found_[kOpeners.size()];
};

// At most `count` lines of text from the one starting at byte `from`, for
// markdownBlockAt to read a block that may span lines.
class lineWindow {
 public:
  explicit lineWindow(std::string_view text) : text_(text) {}

  void load(size_t from, size_t count) {
    lines_.clear();
    size_t pos = from;
    while (lines_.size() < count) {
      const size_t nl = text_.find('\n', pos);
      if (nl == kNone) {
        lines_.push_back(text_.substr(pos));
        last_ = true;
        return;
      }
      lines_.push_back(text_.substr(pos, nl - pos));
      pos = nl + 1;
    }
    last_ = false;
  }
  // Where line i starts.
  size_t startOf(size_t i) const { return static_cast<size_t>(lines_[i].data() - text_.data()); }
  const std::vector<std::string_view>& lines() const { return lines_; }
  // Whether the window's last line is the text's.
  bool last() const { return last_; }

 private:
  std::string_view text_;
  std::vector<std::string_view> lines_;
  bool last_ = false;
};

// The block that starts at byte `at`, a line that may open one: its lines
// and where the line after it starts (kNone when it runs to the end).
struct blockSpan {
  size_t lines;
  size_t next;
};
blockSpan blockFrom(lineWindow& window, size_t at) {
  // Read further while the block may run on past what was read.
  for (size_t count = 8;; count *= 2) {
    window.load(at, count);
    const auto& lines = window.lines();
    const size_t next = markdownBlockAt(lines, 0).next;
    if (next < lines.size()) return {next, window.startOf(next)};
    if (window.last()) return {next, kNone};
  }
}

}  // namespace

std::shared_ptr<const markdownPieces> markdownPieces::cutSanitized(std::string safe, size_t linesPerPiece) {
  auto out = std::make_shared<markdownPieces>();
  // Trimmed in place: the text may be megabytes.
  const std::string_view trimmed = base::trimSpace(safe);
  const size_t from = static_cast<size_t>(trimmed.data() - safe.data());
  safe.resize(from + trimmed.size());
  safe.erase(0, from);
  out->text_ = std::move(safe);
  const std::string_view text = out->text_;
  if (text.empty()) return out;
  const size_t step = std::max<size_t>(linesPerPiece, 1);
  openerScan openers(text);
  lineWindow window(text);
  size_t pieceLines = 0;
  // A piece ends after a block once it holds `step` lines, and at the end;
  // `end` is where its last line ends.
  auto endPiece = [&](size_t end) {
    out->ends_.push_back(end);
    out->lines_.push_back(pieceLines);
    pieceLines = 0;
  };
  size_t pos = 0;  // where the walk stands: the start of a line, and of a block
  // A line that opens no block of more than itself; false at the end.
  auto plainLine = [&] {
    const size_t nl = text.find('\n', pos);
    ++pieceLines;
    if (nl == kNone) {
      endPiece(text.size());
      return false;
    }
    if (pieceLines >= step) endPiece(nl);
    pos = nl + 1;
    return true;
  };
  while (true) {
    const size_t opener = openers.next(pos);
    const size_t openerLine = opener == kNone ? text.size() + 1 : text.rfind('\n', opener) + 1;
    // The lines before the next that may open a block are blocks of their own.
    while (pos < openerLine) {
      if (!plainLine()) return out;
    }
    const std::string_view line = base::trimSpace(text.substr(pos, text.find('\n', pos) - pos));
    if (line.empty() || kOpeners.find(line.front()) == kNone) {
      if (!plainLine()) return out;
      continue;
    }
    const blockSpan block = blockFrom(window, pos);
    pieceLines += block.lines;
    if (block.next == kNone) {
      endPiece(text.size());
      return out;
    }
    if (pieceLines >= step) endPiece(block.next - 1);
    pos = block.next;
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
