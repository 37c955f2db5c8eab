#pragma once

// A fenced code block too long to draw at once, cut into pieces of its
// source lines that draw one at a time. The highlighter reads each piece
// from the state the piece before it left, so a piece's rows are those a
// render of the whole block draws for its lines; a piece can therefore be
// drawn only once every piece before it has been highlighted, which is
// done in order, one piece at a time, and kept. A block whose tag names no
// language is highlighted as its code reads, which is read for that a
// piece at a time first.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/lexer.h"
#include "highlight/tokenize.h"
#include "tui/timeline/packed_lines.h"

namespace ozmira::tui {

class codeBlockPieces {
 public:
  // The fenced block whose fence line starts at byte `at` of `text`, read
  // as the markdown renderer reads it, and the pieces it makes: each ends
  // at the end of a line, once it holds `lines` source lines or `bytes`
  // bytes, the last where the block does.
  struct walk {
    struct piece {
      size_t end;  // its last line's end, in `text`
      size_t lines;
    };
    size_t lines = 0;    // of the block, its fence lines included
    size_t next = 0;     // where the line after it starts; npos when it runs to the end
    bool blank = false;  // no code but blanks
    std::vector<piece> pieces;
  };
  static walk walkFence(std::string_view text, size_t at, size_t lines, size_t bytes);

  // The block's source from its fence line to its last line, cut after the
  // lines that end at `ends` (relative to `block`).
  codeBlockPieces(std::string_view block, std::vector<size_t> ends);

  size_t size() const { return ends_.size(); }
  // Whether piece k is highlighted, or may be: the highlighter is chosen,
  // or named by the tag, and the pieces before k are highlighted.
  bool ready(size_t k) const { return (lexer_ || tagged_) && k <= highlighted_.size(); }
  // One step of the work the pieces wait for: the next piece's code read
  // while the highlighter is not chosen, else the next piece highlighted.
  void workNext();
  // The box's rows for piece k at width w, as renderMarkdownCodeBlock draws
  // them: its top edge for the first, its bottom edge for the last, the
  // rows of the piece's code lines between. The pieces before it are
  // highlighted first when they have not been.
  std::vector<std::string> render(size_t k, int w);

 private:
  // Piece k's source lines, the fence lines left out, as the renderer
  // collects them for the highlighter.
  void appendCode(size_t k, std::vector<std::string>& out) const;

  std::string_view block_;
  std::vector<size_t> ends_;
  std::string marker_, language_;
  bool closed_ = false;  // the last line is the closing fence
  bool tagged_ = false;  // the tag names a highlighter
  std::optional<highlight::Lexer> lexer_;
  highlight::ContentLexerChoice content_;  // the code read for the choice
  size_t piecesRead_ = 0;
  std::vector<packedLines> highlighted_;
  highlight::LineState state_;  // where the last highlighted piece left it
};

}  // namespace ozmira::tui
