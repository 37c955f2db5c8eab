#pragma once

// A source line of inline markup too long to draw at once, drawn a stretch
// of its wrapped lines at a time. Its spans are styled for the whole line,
// so none is cut, a step at a time; the styled line is then wrapped from
// its start a piece at a time, each piece going on from the point where the
// one before it stopped, with the styles in force there (text/wrap.h): so
// a piece's lines are those the whole line's render draws for it. The
// styled line is shared out evenly between the pieces, and a piece holds
// the lines that start in its share. A piece can be drawn only once the
// styling is done and the pieces before it are laid out at its width, which
// is done in order; the last width's layout is kept.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/color.h"
#include "text/wrap.h"
#include "tui/timeline/markdown_inline.h"

namespace ozmira::tui {

class paragraphPieces {
 public:
  using clock = std::chrono::steady_clock;

  // A line renderMarkdownTextLine draws as plain text (trailing blanks
  // removed, as it gets it) of a text sanitised already, in `pieces`
  // pieces; the line stays where it is.
  paragraphPieces(std::string_view line, size_t pieces);

  size_t size() const { return pieces_; }
  // Whether piece k can be drawn at width w in the body colour without
  // first working through what comes before it.
  bool ready(size_t k, int w, text::Color body) const;
  // One step of that work, at least, and more until piece k is ready or
  // `until` has passed.
  void prepare(size_t k, int w, text::Color body, clock::time_point until);
  // renderMarkdownTextLine's lines for piece k, all that waits done first.
  std::vector<std::string> render(size_t k, int w, text::Color body);

 private:
  bool styled(text::Color body) const { return styledDone_ && body_ == body; }
  // A bounded step of styling the line in the body colour.
  void styleStep(text::Color body, clock::time_point until);
  // Lays out the first piece not laid out at width w (at least 8).
  void layOutNext(int w);
  // Where piece k's share of the styled line ends: the line's end for the
  // last piece.
  size_t shareEnd(size_t k) const;
  // Piece k's lines at width w, from the start the piece before it left,
  // appended to `lines`; the start of the piece after it.
  std::optional<text::wrapPoint> wrapShare(size_t k, int w, std::vector<std::string>& lines) const;

  std::string_view line_;
  size_t pieces_;

  // The styling: the spans, then the body colour around them.
  text::Color body_;
  std::optional<inlineMarkdownRender> spans_;
  std::string spanned_;  // the spans' text, while it is painted
  size_t painted_ = 0;   // of spanned_
  std::string styled_;   // the line as markdownWrapLine gets it
  bool styledDone_ = false;

  // The layout at width_: where each piece laid out, and the one after,
  // starts (nothing once the wrap has ended), and the lines of the pieces
  // laid out but not drawn yet.
  int width_ = 0;
  std::vector<std::optional<text::wrapPoint>> starts_;
  std::vector<std::vector<std::string>> laidOut_;
};

}  // namespace ozmira::tui
