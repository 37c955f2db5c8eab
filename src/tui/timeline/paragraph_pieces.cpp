#include "tui/timeline/paragraph_pieces.h"

#include <algorithm>

#include "text/escape.h"
#include "text/style.h"
#include "tui/timeline/markdown_wrap.h"

namespace ozmira::tui {
namespace {

// The styled line is painted in the body colour this many bytes between two
// looks at the clock.
constexpr size_t kPaintStretch = 64 * 1024;

}  // namespace

paragraphPieces::paragraphPieces(std::string_view line, size_t pieces)
    : line_(line), pieces_(std::max<size_t>(pieces, 1)) {}

bool paragraphPieces::ready(size_t k, int w, text::Color body) const {
  if (!styled(body)) return false;
  return k == 0 || (width_ == std::max(w, 8) && k < starts_.size());
}

void paragraphPieces::prepare(size_t k, int w, text::Color body, clock::time_point until) {
  do {
    if (!styled(body)) {
      styleStep(body, until);
    } else {
      layOutNext(std::max(w, 8));
    }
  } while (!ready(k, w, body) && clock::now() < until);
}

void paragraphPieces::styleStep(text::Color body, clock::time_point until) {
  if (body_ != body || (!spans_ && !styledDone_ && spanned_.empty())) {
    // Afresh, in this colour.
    body_ = body;
    spans_.emplace(inlineMarkdownRender::ofSanitized(line_));
    spanned_.clear();
    styled_.clear();
    painted_ = 0;
    styledDone_ = false;
    width_ = 0;
  }
  if (spans_) {
    if (!spans_->step(until)) return;
    spanned_ = spans_->take();
    spans_.reset();
  }
  // inBody's colour around the spans, a stretch at a time: a stretch that
  // starts where no escape sequence is cut paints as it does in the whole.
  const text::Style style = text::Style().foreground(body);
  const std::string probe = style.render("x");  // no SGR sequence holds an "x"
  const std::string_view open = std::string_view(probe).substr(0, probe.find('x'));
  const std::string_view close = std::string_view(probe).substr(probe.find('x') + 1);
  if (painted_ == 0) {
    // The colour opens again after every span: room for that, so the
    // text never copies itself as it grows.
    styled_.reserve(2 * spanned_.size() + open.size() + close.size());
    styled_.append(open);
  }
  while (painted_ < spanned_.size()) {
    size_t end = std::min(painted_ + kPaintStretch, spanned_.size());
    if (end < spanned_.size()) end = std::min(spanned_.find(text::kEsc, end), spanned_.size());
    const std::string painted = style.render(std::string_view(spanned_).substr(painted_, end - painted_));
    styled_.append(std::string_view(painted).substr(open.size(), painted.size() - open.size() - close.size()));
    painted_ = end;
    if (painted_ < spanned_.size() && clock::now() >= until) return;
  }
  styled_.append(close);
  spanned_ = std::string();
  styledDone_ = true;
}

size_t paragraphPieces::shareEnd(size_t k) const {
  return k + 1 >= pieces_ ? std::string_view::npos : (k + 1) * (styled_.size() / pieces_);
}

std::optional<text::wrapPoint> paragraphPieces::wrapShare(size_t k, int w, std::vector<std::string>& lines) const {
  const std::optional<text::wrapPoint>& from = starts_[k];
  // A piece whose share the pieces before it ran past holds no line.
  if (!from || from->at >= shareEnd(k)) return from;
  std::optional<text::wrapPoint> next = text::wrapLineFrom(styled_, w, *from, shareEnd(k), lines);
  for (std::string& line : lines) line = markdownFitWrappedLine(line, w);
  return next;
}

void paragraphPieces::layOutNext(int w) {
  if (width_ != w) {
    width_ = w;
    starts_.assign(1, text::wrapPoint{});
    laidOut_.assign(pieces_, {});
  }
  const size_t k = starts_.size() - 1;
  if (k >= pieces_) return;
  std::vector<std::string> lines;
  std::optional<text::wrapPoint> next = wrapShare(k, w, lines);
  laidOut_[k] = std::move(lines);
  starts_.push_back(std::move(next));
}

std::vector<std::string> paragraphPieces::render(size_t k, int w, text::Color body) {
  const int width = std::max(w, 8);
  while (!ready(k, width, body)) prepare(k, width, body, clock::time_point::max());
  if (width_ != width) {
    // Ready at another width: only the first piece, whose start is known.
    width_ = 0;
    layOutNext(width);
  } else if (k + 1 == starts_.size()) {
    layOutNext(width);
  } else if (laidOut_[k].empty() && starts_[k] && starts_[k]->at < shareEnd(k)) {
    // Drawn before: laid out again from its start.
    std::vector<std::string> lines;
    wrapShare(k, width, lines);
    return lines;
  }
  return std::move(laidOut_[k]);
}

}  // namespace ozmira::tui
