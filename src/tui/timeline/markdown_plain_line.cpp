#include "tui/timeline/markdown_plain_line.h"

#include <algorithm>
#include <array>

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

// Whether none of the 8 bytes at p is a span byte: one test for the
// eight, without a branch per byte.
bool noSpanByteIn8(const char* p) {
  return (spanByteAt(p) | spanByteAt(p + 1) | spanByteAt(p + 2) | spanByteAt(p + 3) | spanByteAt(p + 4) |
          spanByteAt(p + 5) | spanByteAt(p + 6) | spanByteAt(p + 7)) == 0;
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
    if (i + 8 <= line.size() && noSpanByteIn8(line.data() + i)) {
      i += 8;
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
  if (lead == '\0' || (lead >= '0' && lead <= '9') || lead == '-' || lead == '*' || lead == '+' || lead == '>') {
    return false;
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

}  // namespace ozmira::tui
