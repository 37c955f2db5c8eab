#include "tui/timeline/markdown_plain_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "text/byte_count.h"
#include "text/sgr.h"
#include "text/style.h"
#include "text/width.h"
#include "tui/kit/display_text.h"
#include "tui/timeline/markdown_wrap.h"

namespace ozmira::tui {
namespace {

// The bytes an inline span needs, alone ("`", "[", "*", "~") or as the
// start of a pair ("__", "://").
constexpr std::array<unsigned char, 256> kSpanBytes = [] {
  std::array<unsigned char, 256> bytes{};
  for (const unsigned char c : std::string_view("`[*~_:")) bytes[c] = 1;
  return bytes;
}();

bool spanByteAt(const char* p) { return kSpanBytes[static_cast<unsigned char>(*p)] != 0; }

// Whether none of the 16 bytes at p is a span byte: one test for them
// all, as a line of megabytes is looked over.
bool noSpanByteIn16(const char* p) {
  text::byteLanes v;
  std::memcpy(&v, p, sizeof v);
  const text::byteLanes hit = (v == '`') | (v == '[') | (v == '*') | (v == '~') | (v == '_') | (v == ':');
  uint64_t halves[2];
  std::memcpy(halves, &hit, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

bool spanStartsAt(std::string_view line, std::size_t i) {
  const std::string_view rest = line.substr(i + 1);
  switch (line[i]) {
    case '_': return rest.starts_with('_');
    case ':': return rest.starts_with("//");
    default: return spanByteAt(&line[i]);
  }
}

bool mayHoldSpan(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    if (i + 16 <= line.size() && noSpanByteIn16(line.data() + i)) {
      i += 16;
    } else if (spanStartsAt(line, i)) {
      return true;
    } else {
      ++i;
    }
  }
  return false;
}

}  // namespace

char markdownLineLead(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\n\v\f\r");
  return first == std::string_view::npos ? '\0' : line[first];
}

bool isPlainMarkdownLine(std::string_view line, std::string_view trimmed) {
  if (line.empty() || line.front() == '#') return false;
  const char lead = markdownLineLead(line);
  if (lead == '\0' || lead == '-' || lead == '*' || lead == '+' || lead == '>') return false;
  if (lead >= '0' && lead <= '9') {
    // Only digits followed by "." or ")" can start an ordered item: a log
    // line led by a time or a count is prose.
    std::size_t after = line.find(lead);  // only blanks stand before the lead
    while (after < line.size() && line[after] >= '0' && line[after] <= '9') ++after;
    if (after < line.size() && (line[after] == '.' || line[after] == ')')) return false;
  }
  // The rule test looks at the text trimmed of any Unicode space.
  const char trimmedLead = trimmed.front();
  if (trimmedLead == '-' || trimmedLead == '_' || trimmedLead == '*') return false;
  return !mayHoldSpan(line);
}

plainMarkdownLines::plainMarkdownLines(text::Color bodyColor) {
  // The body style around a marker splits into what opens and closes it.
  const std::string marked = text::Style().foreground(bodyColor).render("x");
  const std::size_t x = marked.find('x');
  open_ = marked.substr(0, x);
  close_ = marked.substr(x + 1);
}

void plainMarkdownLines::append(std::string_view line, int w, std::vector<std::string>& out) const {
  const bool tabs = line.find('\t') != std::string_view::npos;
  const std::string expandedTabs = tabs ? expandTabs(line) : std::string();
  const std::string_view expanded = tabs ? std::string_view(expandedTabs) : line;
  const int cells = text::stringWidth(expanded);
  // Only printable ASCII has as many cells as bytes: no other character
  // is wider than its encoding is long minus one.
  if (cells > w && static_cast<std::size_t>(cells) == expanded.size()) {
    appendWrappedCells(expanded, w, out);
    return;
  }
  std::string styled;
  styled.reserve(open_.size() + expanded.size() + close_.size() + static_cast<std::size_t>(std::max(w - cells, 0)));
  styled.append(open_).append(expanded).append(close_);
  if (cells > w) {
    for (std::string& piece : markdownWrapLine(styled, w)) out.push_back(std::move(piece));
    return;
  }
  styled.append(static_cast<std::size_t>(w - cells), ' ');
  out.push_back(std::move(styled));
}

void plainMarkdownLines::appendWrappedCells(std::string_view line, int w, std::vector<std::string>& out) const {
  const std::size_t width = static_cast<std::size_t>(w);
  // A line of megabytes makes tens of thousands of rows: room for them is
  // made once, yet still growing geometrically over many such lines.
  if (const std::size_t rows = out.size() + line.size() / width + 1; rows > out.capacity()) {
    out.reserve(std::max(rows, 2 * out.capacity()));
  }
  // A break closes the body colour, which the next line opens again.
  const std::string_view breakClose = open_.empty() ? std::string_view() : text::kSgrReset;
  std::size_t lineBegin = 0, lineEnd = 0;  // the current display line's bytes
  auto emit = [&](std::string_view close) {
    const std::size_t used = lineEnd - lineBegin;
    std::string row;
    row.reserve(open_.size() + width + close.size());
    row.append(open_).append(line.substr(lineBegin, used)).append(close).append(width - used, ' ');
    out.push_back(std::move(row));
  };
  auto breakAt = [&](std::size_t next) {
    emit(breakClose);
    lineBegin = lineEnd = next;
  };
  // Every line from `start`, no blank, on, once a break has placed it
  // first on its line. A line takes the words that end within its width,
  // found by looking back from where the width ends: a line of megabytes
  // costs about its words in its last columns, not each of its words.
  auto linesFrom = [&](std::size_t start) {
    while (line.size() - start > width) {
      lineBegin = start;
      std::size_t blank = start + width;
      while (blank > start && line[blank] != ' ') --blank;
      if (blank == start) {
        // A word wider than the line is split where the line is full.
        lineEnd = start + width;
        emit(breakClose);
        start = lineEnd;
        continue;
      }
      lineEnd = blank;
      while (line[lineEnd - 1] == ' ') --lineEnd;
      start = blank;
      while (start < line.size() && line[start] == ' ') ++start;
      if (start == line.size()) {
        lineEnd = std::min(line.size(), lineBegin + width);  // trailing blanks, as far as they fit
        emit(close_);
        return;
      }
      emit(breakClose);
    }
    lineBegin = start;
    lineEnd = line.size();
    emit(close_);
  };
  // As the general wrap places runs of blanks and of other characters. The
  // colour's opening sequence counts there as a word of no width before
  // leading blanks: they are then the blanks before the first real word.
  bool lineStarted = !open_.empty() && line.front() == ' ';
  bool anyWord = lineStarted;
  std::size_t pendingBlanks = 0;  // the blanks since the last word, not yet placed
  for (std::size_t i = 0; i < line.size();) {
    const bool blank = line[i] == ' ';
    std::size_t j = i;
    while (j < line.size() && (line[j] == ' ') == blank) ++j;
    if (blank) {
      if (anyWord) {
        pendingBlanks = j - i;
      } else {
        lineEnd = i + std::min(j - i, width);  // leading blanks, as far as they fit
      }
      i = j;
      continue;
    }
    const std::size_t word = j - i;
    if (lineStarted && lineEnd - lineBegin + pendingBlanks + word <= width) {
      lineEnd = i;  // the blanks before the word stay
    } else if (lineStarted) {
      breakAt(i);
      linesFrom(i);
      return;
    }
    pendingBlanks = 0;
    // A word wider than what is left is split wherever the line is full.
    for (std::size_t k = i; k < j;) {
      if (lineEnd - lineBegin == width) {
        breakAt(k);
        linesFrom(k);
        return;
      }
      const std::size_t take = std::min(j - k, width - (lineEnd - lineBegin));
      lineEnd = k + take;
      k += take;
    }
    lineStarted = anyWord = true;
    i = j;
  }
  lineEnd += std::min(pendingBlanks, width - (lineEnd - lineBegin));  // trailing blanks, as far as they fit
  emit(close_);
}

}  // namespace ozmira::tui
