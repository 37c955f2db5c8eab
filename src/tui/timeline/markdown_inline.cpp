#include "tui/timeline/markdown_inline.h"

#include <re2/re2.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "text/style.h"
#include "text/utf8.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown_patterns.h"

namespace ozmira::tui {
namespace {

constexpr int kMaxGroups = 3;

// The placeholders are NUL, one private-use character, NUL: the input is
// sanitised, so it holds no NUL of its own. Past the 6400 characters of the
// private-use area a number takes several of them.
constexpr char32_t kPrivateUseStart = 0xE000;
constexpr std::size_t kPrivateUseSize = 0x1900;

class Protections {
 public:
  Protections() { list_.reserve(8); }

  // The key that stands for `value` from now on.
  std::string protect(std::string value) {
    std::string key(1, '\0');
    std::size_t n = list_.size();
    do {
      text::appendUtf8(key, kPrivateUseStart + static_cast<char32_t>(n % kPrivateUseSize));
      n /= kPrivateUseSize;
    } while (n > 0);
    key.push_back('\0');
    list_.push_back({key, std::move(value)});
    return key;
  }

  // s with every key replaced by its value. Values were restored when they
  // were protected, so one pass is enough.
  std::string restore(std::string_view s) const {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
      const std::size_t open = s.find('\0', pos);
      const std::size_t close = open == std::string_view::npos ? open : s.find('\0', open + 1);
      if (close == std::string_view::npos) break;
      out.append(s.substr(pos, open - pos));
      if (const std::string* value = valueOf(s.substr(open + 1, close - open - 1))) {
        out.append(*value);
        pos = close + 1;
      } else {
        out.push_back('\0');
        pos = open + 1;
      }
    }
    out.append(s.substr(pos));
    return out;
  }

 private:
  const std::string* valueOf(std::string_view digits) const {
    std::size_t n = 0, scale = 1;
    for (std::size_t pos = 0; pos < digits.size();) {
      const text::Decoded d = text::decodeUtf8(digits, pos);
      if (d.codePoint < kPrivateUseStart || d.codePoint >= kPrivateUseStart + kPrivateUseSize) return nullptr;
      n += (d.codePoint - kPrivateUseStart) * scale;
      scale *= kPrivateUseSize;
      pos += static_cast<std::size_t>(d.length);
    }
    return !digits.empty() && n < list_.size() ? &list_[n].value : nullptr;
  }

  std::vector<inlineProtection> list_;
};

// Every non-overlapping match of `pattern` in s, leftmost first, replaced
// by what `span` makes of its groups (groups[0] is the whole match). Every
// match holds one of `needs`: a text without any is not searched.
template <typename Span>
void replaceAll(std::string& s, const RE2& pattern, std::initializer_list<std::string_view> needs, Span span) {
  if (std::none_of(needs.begin(), needs.end(), [&s](std::string_view n) { return s.find(n) != std::string::npos; })) {
    return;
  }
  std::string out;
  re2::StringPiece pieces[kMaxGroups + 1];
  std::string_view groups[kMaxGroups + 1];
  const int count = pattern.NumberOfCapturingGroups() + 1;
  std::size_t pos = 0;
  bool found = false;
  while (pos < s.size() && pattern.Match(s, pos, s.size(), RE2::UNANCHORED, pieces, count)) {
    for (int g = 0; g < count; ++g) groups[g] = std::string_view(pieces[g].data(), pieces[g].size());
    const std::size_t start = static_cast<std::size_t>(groups[0].data() - s.data());
    out.append(s, pos, start - pos);
    out.append(span(groups));
    pos = start + groups[0].size();
    found = true;
  }
  if (!found) return;
  out.append(s, pos);
  s = std::move(out);
}

}  // namespace

std::string renderInlineMarkdown(std::string_view text) {
  std::string s = expandTabs(sanitizeDisplayText(text));
  Protections protections;
  // The span's text is restored first so its style reopens after an inner
  // span's reset.
  const auto styled = [&protections](const text::Style& style, std::string_view spanText) {
    return protections.protect(style.render(protections.restore(spanText)));
  };
  using Groups = const std::string_view*;

  const text::Style code = text::Style().foreground(colorOrange).background(colorDarkBackground);
  replaceAll(s, markdownCodeSpanPattern, {"`"}, [&](Groups g) { return styled(code, g[1]); });
  const text::Style link = text::Style().foreground(colorBlue).underline(true);
  replaceAll(s, markdownLinkPattern, {"]("}, [&](Groups g) {
    return styled(link, std::string(g[1]) + " (" + std::string(g[2]) + ")");
  });
  replaceAll(s, markdownURLPattern, {"://"}, [&](Groups g) { return styled(link, g[0]); });
  const text::Style boldItalic = text::Style().bold(true).italic(true);
  replaceAll(s, markdownBoldItalicPattern, {"***"}, [&](Groups g) { return styled(boldItalic, g[1]); });
  const text::Style bold = text::Style().bold(true);
  replaceAll(s, markdownBoldPattern, {"**", "__"}, [&](Groups g) { return styled(bold, g[2]); });
  const text::Style italic = text::Style().italic(true);
  replaceAll(s, markdownItalicPattern, {"*"}, [&](Groups g) { return styled(italic, g[1]); });
  const text::Style strike = text::Style().strikethrough(true).foreground(colorDim);
  replaceAll(s, markdownStrikePattern, {"~~"}, [&](Groups g) { return styled(strike, g[1]); });
  return protections.restore(s);
}

}  // namespace ozmira::tui
