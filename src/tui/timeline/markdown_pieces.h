#pragma once

// A long markdown text cut into pieces that render one at a time. Each
// piece starts where a block starts, or holds rows of a table longer than
// a piece, measured once for all its pieces, or lines of a fenced code
// block longer than a piece, highlighted from where the piece before it
// left the highlighter (code_block_pieces.h); so the lines of its render
// are exactly those a render of the whole text draws for it, and the
// renders of all pieces in order are the whole render. A piece ends after
// the block that brings it to its lines or to its bytes, so a text of few
// but long lines is cut too.
//
// A line of inline markup drawn as plain text and longer than a piece has
// pieces of its own too, each a share of its wrapped lines
// (paragraph_pieces.h).
//
// A piece of a code block can be drawn only once the pieces before it in
// its block have been highlighted, and a piece of a long line once the
// line's spans are styled and the pieces before it laid out at its width:
// ready tells, and prepare does that work a step at a time. A render of a
// piece that is not ready does it all first. The pieces keep what they
// worked out for the next render; they are read and rendered on one
// thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_packed.h"
#include "text/color.h"
#include "tui/timeline/code_block_pieces.h"
#include "tui/timeline/markdown_table.h"
#include "tui/timeline/paragraph_pieces.h"

namespace ozmira::tui {

class markdownCleanWalk;

class markdownPieces {
 public:
  static constexpr size_t kBytesPerPiece = 64 * 1024;
  static constexpr size_t kCodeShare = 8;
  static constexpr size_t kParagraphShare = 4;
  using clock = std::chrono::steady_clock;

  // The text sanitised and trimmed as renderMarkdownLines does, cut into
  // pieces of at least `linesPerPiece` source lines or `bytesPerPiece`
  // bytes, whichever they reach first (the last may be shorter, a block
  // longer); none for a blank text. A table of more lines, or that makes
  // more than one piece, has pieces of its own, the first its header,
  // separator and rows, the others rows, each of that many lines (at least
  // 2 for the first) or, at a row's end, bytes, but the last. A fenced
  // block whose code is not blank and makes more than one piece of
  // linesPerPiece / kCodeShare lines or bytesPerPiece / kCodeShare bytes
  // (at least 1) has pieces of its own of that size, the last ending where
  // the block does: highlighting is slower than the rest of a render. A
  // line of inline markup of more than bytesPerPiece bytes that the
  // renderer draws as plain text has one piece for every bytesPerPiece /
  // kParagraphShare of its bytes.
  static std::shared_ptr<const markdownPieces> cut(std::string_view text, size_t linesPerPiece,
                                                   size_t bytesPerPiece = kBytesPerPiece);
  // cut of a text sanitizeDisplayText gave, without sanitising it again.
  static std::shared_ptr<const markdownPieces> cutSanitized(std::string safe, size_t linesPerPiece,
                                                            size_t bytesPerPiece = kBytesPerPiece);
  // cut of a text in `owner`, the pieces holding the object rather than a
  // copy of the text; null when sanitising would change the text, which is
  // told as it is cut.
  static std::shared_ptr<const markdownPieces> cutShared(base::json::PackedObject owner, std::string_view text,
                                                         size_t linesPerPiece, size_t bytesPerPiece = kBytesPerPiece);

  size_t size() const { return spans_.size(); }
  // The source of piece i, without the line break after it; the pieces of
  // a long line share it: the first holds it, the others nothing.
  std::string_view piece(size_t i) const;
  size_t sourceLines(size_t i) const { return spans_[i].lines; }
  // The lines piece i is likely to draw at `width`.
  size_t estimatedLines(size_t i, int width) const;
  // renderMarkdownLines' lines for piece i.
  std::vector<std::string> render(size_t i, int width, text::Color bodyColor) const;

  // Whether piece i renders at `width` in the body colour without first
  // working through what comes before it.
  bool ready(size_t i, int width, text::Color bodyColor) const;
  // Works through what piece i waits for, a step at a time and at least
  // one, until it is ready or `until` has passed.
  void prepare(size_t i, int width, text::Color bodyColor, clock::time_point until) const;

 private:
  struct span {
    enum kind : uint8_t { blocks, tableRows, code, paragraph };
    size_t end;    // in text_; the next piece starts one past it
    size_t lines;  // source lines
    kind of = blocks;
    int32_t block = -1;  // in tables_, codes_ or paragraphs_
    uint32_t within = 0;  // which of the code block's or line's pieces
    bool head = false;   // the table's header and separator lead the rows
  };

  // Cuts text_, trimmed first; stops early once `check` (when given) finds
  // the text unclean.
  void cutText(size_t linesPerPiece, size_t bytesPerPiece, markdownCleanWalk* check);

  // text_ lies in one of them.
  std::string owned_;
  base::json::PackedObject owner_;
  std::string_view text_;
  std::vector<span> spans_;
  std::vector<markdownTable> tables_;
  mutable std::vector<codeBlockPieces> codes_;
  mutable std::vector<paragraphPieces> paragraphs_;
};

}  // namespace ozmira::tui
