#include "tui/timeline/markdown_inline.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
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

// The passes in their order: each pattern's every non-overlapping match,
// leftmost first, replaced by its span; a text holding none of a pass's
// needles has no match of it and is not searched.
enum class spanKind { code, link, address, boldItalic, bold, italic, struck };
struct inlinePass {
  const RE2* pattern;
  std::array<std::string_view, 2> needs;  // an empty one needs nothing
  spanKind kind;
};
const inlinePass kPasses[] = {
    {&markdownCodeSpanPattern, {"`"}, spanKind::code},
    {&markdownLinkPattern, {"]("}, spanKind::link},
    {&markdownURLPattern, {"://"}, spanKind::address},
    {&markdownBoldItalicPattern, {"***"}, spanKind::boldItalic},
    {&markdownBoldPattern, {"**", "__"}, spanKind::bold},
    {&markdownItalicPattern, {"*"}, spanKind::italic},
    {&markdownStrikePattern, {"~~"}, spanKind::struck},
};
constexpr std::size_t kPassCount = std::size(kPasses);

// The restore after the passes goes this many bytes between two looks at
// the clock.
constexpr std::size_t kRestoreStretch = 64 * 1024;

}  // namespace

// The finished spans of one render, by their keys: a key stands in the
// text in its span's place, so later passes neither see nor restyle it.
class inlineProtections {
 public:
  // The bytes of all values: what a restore may add.
  std::size_t valueBytes() const { return values_.size(); }

  // The key that stands for `value` from now on.
  std::string protect(std::string_view value) {
    std::string key(1, '\0');
    std::size_t n = ends_.size();
    do {
      text::appendUtf8(key, kPrivateUseStart + static_cast<char32_t>(n % kPrivateUseSize));
      n /= kPrivateUseSize;
    } while (n > 0);
    key.push_back('\0');
    values_.append(value);
    ends_.push_back(values_.size());
    return key;
  }

  // s with every key replaced by its value. Values were restored when they
  // were protected, so one pass is enough.
  std::string restore(std::string_view s) const {
    std::string out;
    out.reserve(s.size());
    restoreInto(s, 0, std::string_view::npos, out);
    return out;
  }

  // restore of s from byte `pos` appended to `out`, as far as the first key
  // at or after byte `limit`; where it stopped, s.size() at the end.
  std::size_t restoreInto(std::string_view s, std::size_t pos, std::size_t limit, std::string& out) const {
    while (pos < s.size()) {
      const std::size_t open = s.find('\0', pos);
      const std::size_t close = open == std::string_view::npos ? open : s.find('\0', open + 1);
      if (close == std::string_view::npos) break;
      if (open >= limit) {
        out.append(s.substr(pos, open - pos));
        return open;
      }
      out.append(s.substr(pos, open - pos));
      if (const std::optional<std::string_view> value = valueOf(s.substr(open + 1, close - open - 1))) {
        out.append(*value);
        pos = close + 1;
      } else {
        out.push_back('\0');
        pos = open + 1;
      }
    }
    out.append(s.substr(pos));
    return s.size();
  }

 private:
  std::optional<std::string_view> valueOf(std::string_view digits) const {
    std::size_t n = 0, scale = 1;
    for (std::size_t pos = 0; pos < digits.size();) {
      const text::Decoded d = text::decodeUtf8(digits, pos);
      if (d.codePoint < kPrivateUseStart || d.codePoint >= kPrivateUseStart + kPrivateUseSize) return std::nullopt;
      n += (d.codePoint - kPrivateUseStart) * scale;
      scale *= kPrivateUseSize;
      pos += static_cast<std::size_t>(d.length);
    }
    if (digits.empty() || n >= ends_.size()) return std::nullopt;
    const std::size_t start = n == 0 ? 0 : ends_[n - 1];
    return std::string_view(values_).substr(start, ends_[n] - start);
  }

  // The values one after another, and where each ends: a long text's
  // hundreds of thousands of spans are neither allocated nor freed one by
  // one.
  std::string values_;
  std::vector<std::size_t> ends_;
};

// Tabs are expanded this many bytes of a long text at a time.
constexpr std::size_t kExpandStretch = 256 * 1024;

struct inlineMarkdownRender::state {
  std::string_view source;  // what is left of a text to expand
  std::string s, out;
  inlineProtections protections;
  std::size_t pass = 0;  // kPassCount for the restore
  std::size_t pos = 0;
  bool started = false;  // the pass has looked for its needles
  bool found = false;    // the pass has replaced a match

  // The span for the groups of a match of pass `kind` (groups[0] is the
  // whole match). The span's text is restored first so its style reopens
  // after an inner span's reset.
  std::string span(spanKind kind, const std::string_view* g) {
    const auto styled = [this](const text::Style& style, std::string_view spanText) {
      return protections.protect(style.render(protections.restore(spanText)));
    };
    switch (kind) {
      case spanKind::code:
        return styled(text::Style().foreground(colorOrange).background(colorDarkBackground), g[1]);
      case spanKind::link:
        return styled(text::Style().foreground(colorBlue).underline(true),
                      std::string(g[1]) + " (" + std::string(g[2]) + ")");
      case spanKind::address: return styled(text::Style().foreground(colorBlue).underline(true), g[0]);
      case spanKind::boldItalic: return styled(text::Style().bold(true).italic(true), g[1]);
      case spanKind::bold: return styled(text::Style().bold(true), g[2]);
      case spanKind::italic: return styled(text::Style().italic(true), g[1]);
      case spanKind::struck: return styled(text::Style().strikethrough(true).foreground(colorDim), g[1]);
    }
    return std::string(g[0]);
  }

  // One match of the current pass replaced, or the pass ended.
  void passStep() {
    const inlinePass& p = kPasses[pass];
    if (!started) {
      started = true;
      pos = 0;
      found = false;
      out.clear();
      // A span's key may be longer than its text; room enough that a long
      // text's output never copies itself as it grows.
      out.reserve(s.size() + s.size() / 2 + 64);
      if (std::none_of(p.needs.begin(), p.needs.end(),
                       [this](std::string_view n) { return !n.empty() && s.find(n) != std::string::npos; })) {
        endPass();
        return;
      }
    }
    re2::StringPiece pieces[kMaxGroups + 1];
    std::string_view groups[kMaxGroups + 1];
    const int count = p.pattern->NumberOfCapturingGroups() + 1;
    if (pos >= s.size() || !p.pattern->Match(s, pos, s.size(), RE2::UNANCHORED, pieces, count)) {
      if (found) {
        out.append(s, pos);
        s.swap(out);
      }
      endPass();
      return;
    }
    for (int g = 0; g < count; ++g) groups[g] = std::string_view(pieces[g].data(), pieces[g].size());
    const std::size_t start = static_cast<std::size_t>(groups[0].data() - s.data());
    out.append(s, pos, start - pos);
    out.append(span(p.kind, groups));
    pos = start + groups[0].size();
    found = true;
  }

  void endPass() {
    ++pass;
    started = false;
    pos = 0;
    out.clear();
  }
};

inlineMarkdownRender::inlineMarkdownRender(std::string_view text) : state_(std::make_unique<state>()) {
  state_->s = expandTabs(sanitizeDisplayText(text));
}

inlineMarkdownRender inlineMarkdownRender::ofSanitized(std::string_view safe) {
  inlineMarkdownRender render("");
  render.state_ = std::make_unique<state>();
  render.state_->source = safe;
  render.state_->s.reserve(safe.size());
  return render;
}

inlineMarkdownRender::~inlineMarkdownRender() = default;
inlineMarkdownRender::inlineMarkdownRender(inlineMarkdownRender&&) noexcept = default;
inlineMarkdownRender& inlineMarkdownRender::operator=(inlineMarkdownRender&&) noexcept = default;

bool inlineMarkdownRender::step(clock::time_point until) {
  state& st = *state_;
  const bool timed = until != clock::time_point::max();
  while (!st.source.empty()) {
    const std::string_view stretch = st.source.substr(0, timed ? kExpandStretch : std::string_view::npos);
    st.s += expandTabs(stretch);
    st.source.remove_prefix(stretch.size());
    if (timed && clock::now() >= until) return false;
  }
  while (st.pass < kPassCount) {
    st.passStep();
    if (timed && clock::now() >= until) return false;
  }
  if (st.pass == kPassCount) {
    if (st.pos == 0) st.out.reserve(st.s.size() + st.protections.valueBytes());
    while (st.pos < st.s.size()) {
      st.pos = st.protections.restoreInto(st.s, st.pos, timed ? st.pos + kRestoreStretch : std::string::npos, st.out);
      if (timed && st.pos < st.s.size() && clock::now() >= until) return false;
    }
    st.s.swap(st.out);
    st.out.clear();
    ++st.pass;
  }
  return true;
}

std::string inlineMarkdownRender::take() { return std::move(state_->s); }

std::string renderInlineMarkdown(std::string_view text) {
  inlineMarkdownRender render(text);
  render.step(inlineMarkdownRender::clock::time_point::max());
  return render.take();
}

}  // namespace ozmira::tui
