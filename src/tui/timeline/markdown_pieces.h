#pragma once

// A long markdown text cut into pieces that render one at a time. Each
// piece starts where a block starts (never inside a fenced code block), or
// holds rows of a table longer than a piece, measured once for all its
// pieces; so the lines of its render are exactly those a render of the
// whole text draws for it, and the renders of all pieces in order are the
// whole render. A piece ends after the block that brings it to its lines
// or to its bytes, so a text of few but long lines is cut too.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_packed.h"
#include "text/color.h"
#include "tui/timeline/markdown_table.h"

namespace ozmira::tui {

class markdownCleanWalk;

class markdownPieces {
 public:
  static constexpr size_t kBytesPerPiece = 64 * 1024;

  // The text sanitised and trimmed as renderMarkdownLines does, cut into
  // pieces of at least `linesPerPiece` source lines or `bytesPerPiece`
  // bytes, whichever they reach first (the last may be shorter, a block
  // longer); none for a blank text. A table of more lines, or that makes
  // more than one piece, has pieces of its own, the first its header,
  // separator and rows, the others rows, each of that many lines (at least
  // 2 for the first) or, at a row's end, bytes, but the last.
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
  // The source of piece i, without the line break after it.
  std::string_view piece(size_t i) const;
  size_t sourceLines(size_t i) const { return spans_[i].lines; }
  // renderMarkdownLines' lines for piece i.
  std::vector<std::string> render(size_t i, int width, text::Color bodyColor) const;

 private:
  struct span {
    size_t end;    // in text_; the next piece starts one past it
    size_t lines;  // source lines
    int32_t table = -1;  // in tables_, for rows of a table cut into pieces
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
};

}  // namespace ozmira::tui
