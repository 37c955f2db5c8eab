#include "highlight/tokenize.h"

#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/State>

#include <climits>
#include <exception>

#include "highlight/registry.h"
#include "highlight/utf16_text.h"

namespace ozmira::highlight {
namespace {

// Collects the formats the highlighter applies to each line as merged
// tokens over the original bytes.
class TokenCollector final : public KSyntaxHighlighting::AbstractHighlighter {
 public:
  TokenCollector(Registry& registry, const LexerEntry& entry, std::string_view code)
      : registry_(registry), entry_(entry), code_(code), text_(code) {
    setDefinition(entry.definition);
  }

  std::vector<Token> run() {
    const QString& text = text_.text();
    KSyntaxHighlighting::State state;
    for (int start = 0;;) {
      int end = text.indexOf(QLatin1Char('\n'), start);
      const bool last = end < 0;
      if (last) end = text.size();
      lineStart_ = start;
      state = highlightLine(QStringView(text).mid(start, end - start), state);
      add(TokenType::Text, text_.byteAt(last ? end : end + 1));  // the rest of the line and its line feed
      if (last) break;
      start = end + 1;
    }
    return std::move(tokens_);
  }

 protected:
  void applyFormat(int offset, int length, const KSyntaxHighlighting::Format& format) override {
    if (length <= 0) return;
    add(TokenType::Text, text_.byteAt(lineStart_ + offset));
    add(registry_.tokenType(entry_, format), text_.byteAt(lineStart_ + offset + length));
  }

 private:
  // Extends the tokens with the bytes up to `end` as one of `type`.
  void add(TokenType type, std::size_t end) {
    if (end <= done_) return;
    const std::string_view piece = code_.substr(done_, end - done_);
    done_ = end;
    if (!tokens_.empty() && tokens_.back().type == type) {
      tokens_.back().text.append(piece);
    } else {
      tokens_.push_back({type, std::string(piece)});
    }
  }

  Registry& registry_;
  const LexerEntry& entry_;
  std::string_view code_;
  Utf16Text text_;
  int lineStart_ = 0;
  std::size_t done_ = 0;  // bytes already in tokens_
  std::vector<Token> tokens_;
};

}  // namespace

base::Result<std::vector<Token>> tokenize(const Lexer& lexer, std::string_view code) {
  if (code.empty()) return std::vector<Token>{};
  if (!lexer.entry().definition.isValid()) return std::vector<Token>{{TokenType::Text, std::string(code)}};
  // The highlighter counts in int; a text past that is not highlighted.
  if (code.size() > static_cast<std::size_t>(INT_MAX) / 2) return base::fail("highlight: text too large");
  Registry& registry = Registry::instance();
  try {
    std::lock_guard lock(registry.mutex);
    TokenCollector collector(registry, lexer.entry(), code);
    return collector.run();
  } catch (const std::exception& e) {
    return base::fail(std::string("highlight: ") + e.what());
  }
}

}  // namespace ozmira::highlight
