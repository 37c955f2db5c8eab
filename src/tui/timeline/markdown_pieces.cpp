#include "tui/timeline/markdown_pieces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/format.h"
#include "tui/kit/display_text.h"
#include "text/byte_count.h"
#include "text/lines.h"
#include "tui/timeline/markdown.h"
#include "tui/timeline/markdown_fence.h"
#include "tui/timeline/markdown_table.h"
#include "tui/timeline/markdown_plain_line.h"
#include "tui/timeline/markdown_table_scan.h"
#include "tui/timeline/markdown_text_line.h"

namespace ozmira::tui {

std::shared_ptr<const markdownPieces> markdownPieces::cut(std::string_view text, size_t linesPerPiece,
                                                          size_t bytesPerPiece) {
  return cutSanitized(sanitizeDisplayText(text), linesPerPiece, bytesPerPiece);
}

// Whether a text is one sanitising leaves as it is, told a stretch at a
// time as the cut reads it.
class markdownCleanWalk {
 public:
  explicit markdownCleanWalk(std::string_view whole) : whole_(whole) {}
  // Walks on to byte `until` of the whole text.
  void upTo(size_t until) {
    if (at_ != std::string_view::npos && at_ < until) at_ = displayTextCleanUntil(whole_, at_, until);
  }
  // Bytes [from, to) are known to be clean: a walk standing among them
  // goes on past them without reading them.
  void passClean(size_t from, size_t to) {
    if (at_ != std::string_view::npos && at_ >= from && at_ < to) at_ = to;
  }
  bool cleanSoFar() const { return at_ != std::string_view::npos; }
  bool clean() {
    upTo(whole_.size());
    return cleanSoFar();
  }

 private:
  std::string_view whole_;
  size_t at_ = 0;
};

namespace {

constexpr size_t kNone = std::string_view::npos;

// The n-th line break in text[from, limit), n counted down by those found
// before it; kNone when there are fewer.
size_t nthLineBreak(std::string_view text, size_t from, size_t limit, size_t& n) {
  return text::nthByteOf(text, from, limit, '\n', '\n', n);
}

// Only a line whose trimmed form starts with one of these can open a block
// of more than itself (a fence or a table).
constexpr std::string_view kOpeners = "`~|";

// The first of kOpeners at or after `from`, or kNone; 64 bytes are tested
// at a time, as line breaks are counted.
size_t findOpener(std::string_view text, size_t from) {
  const char* p = text.data();
  size_t i = from;
  for (; i + 64 <= text.size(); i += 64) {
    text::byteLanes v[4];
    std::memcpy(v, p + i, sizeof v);
    text::byteLanes any{};
    for (const text::byteLanes& l : v) any |= (l == '`') | (l == '~') | (l == '|');
    uint64_t halves[2];
    std::memcpy(halves, &any, sizeof halves);
    if ((halves[0] | halves[1]) != 0) break;
  }
  for (; i < text.size(); ++i) {
    if (kOpeners.find(p[i]) != kNone) return i;
  }
  return kNone;
}

// Where the walk must next look at a line on its own: the next opener, or
// the end of the stretch scanned ahead of the walk, which is short enough
// that the walk reads it again from the cache (and the clean walk, when
// there is one, reads it first). Looked for again only once the walk has
// passed it.
class openerScan {
 public:
  // `text` starts at byte `offset` of what `check` walks.
  openerScan(std::string_view text, markdownCleanWalk* check, size_t offset) : text_(text), check_(check), offset_(offset) {
    scanFrom(0);
  }
  // A place at or after `from`, no later than the first holding an opener;
  // kNone when no opener follows.
  size_t next(size_t from) {
    if (found_ != kNone && found_ < from) scanFrom(from);
    return found_;
  }

 private:
  static constexpr size_t kAhead = 64 * 1024;

  void scanFrom(size_t from) {
    const size_t limit = std::min(text_.size(), from + kAhead);
    if (check_ != nullptr) check_->upTo(offset_ + limit);
    found_ = findOpener(text_.substr(0, limit), from);
    if (found_ == kNone && limit < text_.size()) found_ = limit;
  }

  std::string_view text_;
  markdownCleanWalk* check_;
  size_t offset_;
  size_t found_ = kNone;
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

// The table whose header starts at byte `at`, its separator on the next
// line, walked row by row (a table may run for a million lines): its lines
// and where the line after it starts, its measure, and the pieces its rows
// make of their own: `step` lines (at least 2 for the first) or, at a
// row's end, `bytes` bytes, but the last. A plain row is clean: `check`,
// when there is one, need not read it (the text starts at its `offset`).
struct tableWalk {
  struct piece {
    size_t end;  // its last line's end
    size_t lines;
  };
  blockSpan block{};
  markdownTable table;
  std::vector<piece> pieces;
};

tableWalk walkTable(std::string_view text, size_t at, size_t step, size_t bytes, markdownCleanWalk* check,
                    size_t offset) {
  tableWalk walk;
  plainTableReader reader(text);
  size_t pieceStart = at, pieceLines = 0, quota = std::max<size_t>(step, 2), least = 2;
  // A line of the table that ends at `end` has been read.
  auto lineRead = [&](size_t end) {
    ++walk.block.lines;
    if (++pieceLines >= quota || (pieceLines >= least && end - pieceStart >= bytes)) {
      walk.pieces.push_back({end, pieceLines});
      pieceLines = 0;
      pieceStart = end + 1;
      quota = step;
      least = 1;
    }
  };
  const size_t headerEnd = text.find('\n', at);
  size_t end = std::min(text.find('\n', headerEnd + 1), text.size());
  walk.table = startMarkdownTable(text.substr(at, headerEnd - at), text.substr(headerEnd + 1, end - headerEnd - 1));
  lineRead(headerEnd);
  lineRead(end);
  walk.block.next = kNone;
  std::vector<size_t> rowEnds;
  while (end < text.size()) {
    // Plain rows by the thousand, then the line they stopped at, if any,
    // which is no plain row.
    rowEnds.clear();
    reader.readRows(end + 1, walk.table.widest, rowEnds, 4096);
    if (!rowEnds.empty()) {
      if (check != nullptr) check->passClean(offset + end + 1, offset + std::min(rowEnds.back() + 1, text.size()));
      for (const size_t rowEnd : rowEnds) lineRead(rowEnd);
      end = rowEnds.back();
      continue;
    }
    const size_t start = end + 1;
    const size_t rowEnd = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, rowEnd - start);
    if (!isMarkdownTableRow(base::trimSpace(line))) {
      walk.block.next = start;
      break;
    }
    measureMarkdownTableRow(walk.table, line);
    end = rowEnd;
    lineRead(end);
  }
  if (pieceLines > 0) walk.pieces.push_back({end, pieceLines});
  return walk;
}

}  // namespace

std::shared_ptr<const markdownPieces> markdownPieces::cutSanitized(std::string safe, size_t linesPerPiece,
                                                                   size_t bytesPerPiece) {
  auto out = std::make_shared<markdownPieces>();
  out->owned_ = std::move(safe);
  out->text_ = out->owned_;
  out->cutText(linesPerPiece, bytesPerPiece, nullptr);
  return out;
}

std::shared_ptr<const markdownPieces> markdownPieces::cutShared(base::json::PackedObject owner, std::string_view text,
                                                                size_t linesPerPiece, size_t bytesPerPiece) {
  auto out = std::make_shared<markdownPieces>();
  out->owner_ = std::move(owner);
  out->text_ = text;
  markdownCleanWalk check(text);
  out->cutText(linesPerPiece, bytesPerPiece, &check);
  if (!check.clean()) return nullptr;
  return out;
}

void markdownPieces::cutText(size_t linesPerPiece, size_t bytesPerPiece, markdownCleanWalk* check) {
  // Trimmed as a view: the text may be megabytes.
  const std::string_view whole = text_;
  text_ = base::trimSpace(text_);
  const std::string_view text = text_;
  if (text.empty()) return;
  const size_t step = std::max<size_t>(linesPerPiece, 1);
  const size_t bytes = std::max<size_t>(bytesPerPiece, 1);
  const size_t codeStep = std::max<size_t>(linesPerPiece / kCodeShare, 1);
  const size_t codeBytes = std::max<size_t>(bytesPerPiece / kCodeShare, 1);
  const size_t offset = static_cast<size_t>(text.data() - whole.data());
  openerScan openers(text, check, offset);
  lineWindow window(text);
  size_t pieceLines = 0, pieceStart = 0;
  // A piece ends after a block once it holds `step` lines or `bytes` bytes,
  // and at the end; `end` is where its last line ends.
  auto endPiece = [&](size_t end) {
    spans_.push_back({end, pieceLines});
    pieceLines = 0;
    pieceStart = end + 1;
  };
  auto full = [&](size_t end) { return pieceLines >= step || end - pieceStart >= bytes; };
  // The line [start, end) when it is a long line of inline markup drawn as
  // plain text: its pieces of its own are made, and the walk goes on after
  // it; false for any other line.
  const size_t share = std::max<size_t>(bytesPerPiece / kParagraphShare, 1);
  auto paragraph = [&](size_t start, size_t end) {
    if (end - start <= bytes) return false;
    const std::string_view line = withoutTrailingBlanks(text.substr(start, end - start));
    const std::string_view trimmed = base::trimSpace(line);
    if (trimmed.empty() || isPlainMarkdownLine(line, trimmed) || !isMarkdownTextParagraph(line, trimmed)) return false;
    if (pieceLines > 0) endPiece(start - 1);
    const auto at = static_cast<int32_t>(paragraphs_.size());
    const size_t count = (line.size() + share - 1) / share;
    for (size_t k = 0; k < count; ++k) {
      spans_.push_back({end, k == 0 ? 1u : 0u, span::paragraph, at, static_cast<uint32_t>(k)});
    }
    paragraphs_.emplace_back(line, count);
    pieceStart = end + 1;
    return true;
  };
  size_t pos = 0;  // where the walk stands: the start of a line, and of a block
  // The lines from pos that start before `until` and open no block of more
  // than themselves; false at the end.
  auto plainLinesBefore = [&](size_t until) {
    while (pos < until) {
      const size_t limit = std::min(until, text.size());
      // A line break at or past `filled` ends the piece by its bytes.
      const size_t filled = std::min(limit, std::max(pos, pieceStart + bytes));
      size_t wanted = step - pieceLines;
      size_t nl = nthLineBreak(text, pos, filled, wanted);
      if (nl != kNone) {
        pieceLines = step;
        endPiece(nl);
        pos = nl + 1;
        continue;
      }
      pieceLines = step - wanted;
      nl = filled < limit ? text.find('\n', filled) : kNone;
      if (filled < limit) {
        // The line that holds byte `filled` may be a long paragraph.
        const size_t before = text.substr(pos, filled - pos).rfind('\n');
        const size_t start = before == kNone ? pos : pos + before + 1;
        const size_t end = std::min(nl, text.size());
        if (end <= limit && paragraph(start, end)) {
          if (end == text.size()) return false;
          pos = end + 1;
          continue;
        }
      }
      if (nl != kNone && nl < limit) {
        ++pieceLines;
        endPiece(nl);
        pos = nl + 1;
        continue;
      }
      if (limit == text.size()) {
        // The last line: the text is trimmed, so no break ends it.
        ++pieceLines;
        endPiece(text.size());
        return false;
      }
      pos = limit;
    }
    return true;
  };
  // A line that opens no block of more than itself; false at the end.
  auto plainLine = [&] {
    const size_t nl = text.find('\n', pos);
    if (paragraph(pos, std::min(nl, text.size()))) {
      if (nl == kNone) return false;
      pos = nl + 1;
      return true;
    }
    ++pieceLines;
    if (nl == kNone) {
      endPiece(text.size());
      return false;
    }
    if (full(nl)) endPiece(nl);
    pos = nl + 1;
    return true;
  };
  while (true) {
    // A text that must be copied to be drawn is cut again from the copy.
    if (check != nullptr && !check->cleanSoFar()) return;
    const size_t opener = openers.next(pos);
    const size_t openerLine = opener == kNone ? text.size() + 1 : text.rfind('\n', opener) + 1;
    // The lines before the next that may open a block are blocks of their own.
    if (!plainLinesBefore(openerLine)) return;
    const std::string_view line = base::trimSpace(text.substr(pos, text.find('\n', pos) - pos));
    if (line.empty() || kOpeners.find(line.front()) == kNone) {
      if (!plainLine()) return;
      continue;
    }
    window.load(pos, 2);
    blockSpan block;
    const markdownBlock opened = markdownBlockAt(window.lines(), 0);
    if (opened.table) {
      tableWalk walk = walkTable(text, pos, step, bytes, check, offset);
      block = walk.block;
      if (block.lines > step || walk.pieces.size() > 1) {
        if (pieceLines > 0) endPiece(pos - 1);
        const auto table = static_cast<int32_t>(tables_.size());
        for (const tableWalk::piece& p : walk.pieces) {
          spans_.push_back({p.end, p.lines, span::tableRows, table, 0, &p == &walk.pieces[0]});
        }
        tables_.push_back(std::move(walk.table));
        if (block.next == kNone) return;
        pos = pieceStart = block.next;
        continue;
      }
    } else if (opened.fence) {
      const codeBlockPieces::walk walk = codeBlockPieces::walkFence(text, pos, codeStep, codeBytes);
      block = {walk.lines, walk.next};
      if (!walk.blank && walk.pieces.size() > 1) {
        if (pieceLines > 0) endPiece(pos - 1);
        const auto code = static_cast<int32_t>(codes_.size());
        std::vector<size_t> ends;
        for (const auto& p : walk.pieces) {
          spans_.push_back({p.end, p.lines, span::code, code, static_cast<uint32_t>(ends.size())});
          ends.push_back(p.end - pos);
        }
        codes_.emplace_back(text.substr(pos, walk.pieces.back().end - pos), std::move(ends));
        if (block.next == kNone) return;
        pos = pieceStart = block.next;
        continue;
      }
    } else if (opened.next == 1 && paragraph(pos, std::min(text.find('\n', pos), text.size()))) {
      if (pieceStart > text.size()) return;
      pos = pieceStart;
      continue;
    } else {
      block = blockFrom(window, pos);
    }
    pieceLines += block.lines;
    if (block.next == kNone) {
      endPiece(text.size());
      return;
    }
    if (full(block.next - 1)) endPiece(block.next - 1);
    pos = block.next;
  }
}

std::string_view markdownPieces::piece(size_t i) const {
  if (spans_[i].of == span::paragraph && spans_[i].within > 0) return {};
  const size_t begin = i == 0 ? 0 : spans_[i - 1].end + 1;
  return text_.substr(begin, spans_[i].end - begin);
}

std::vector<std::string> markdownPieces::render(size_t i, int width, text::Color bodyColor) const {
  const span& s = spans_[i];
  if (s.of == span::blocks) return renderMarkdownSource(piece(i), width, bodyColor);
  if (s.of == span::code) return codes_[static_cast<size_t>(s.block)].render(s.within, std::max(width, 8));
  if (s.of == span::paragraph) return paragraphs_[static_cast<size_t>(s.block)].render(s.within, width, bodyColor);
  const markdownTableLayout layout(tables_[static_cast<size_t>(s.block)], std::max(width, 8), bodyColor);
  std::vector<std::string> out;
  out.reserve(s.lines);
  const std::vector<std::string_view> rows = text::splitLines(piece(i));
  if (s.head) layout.appendHead(out);
  for (size_t k = s.head ? 2 : 0; k < rows.size(); ++k) layout.appendRow(rows[k], out);
  return out;
}

size_t markdownPieces::estimatedLines(size_t i, int width) const {
  const span& s = spans_[i];
  if (s.of != span::paragraph) return s.lines;
  const std::string_view line = piece(i - s.within);
  return line.size() / paragraphs_[static_cast<size_t>(s.block)].size() / static_cast<size_t>(std::max(width, 8)) + 1;
}

bool markdownPieces::ready(size_t i, int width, text::Color bodyColor) const {
  const span& s = spans_[i];
  if (s.of == span::code) return codes_[static_cast<size_t>(s.block)].ready(s.within);
  if (s.of == span::paragraph) return paragraphs_[static_cast<size_t>(s.block)].ready(s.within, width, bodyColor);
  return true;
}

void markdownPieces::prepare(size_t i, int width, text::Color bodyColor, clock::time_point until) const {
  const span& s = spans_[i];
  if (ready(i, width, bodyColor)) return;
  if (s.of == span::paragraph) {
    paragraphs_[static_cast<size_t>(s.block)].prepare(s.within, width, bodyColor, until);
    return;
  }
  codeBlockPieces& code = codes_[static_cast<size_t>(s.block)];
  do {
    code.workNext();
  } while (!ready(i, width, bodyColor) && clock::now() < until);
}

}  // namespace ozmira::tui
