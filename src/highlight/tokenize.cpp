#include "highlight/tokenize.h"

#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/State>

#include <climits>
#include <exception>

#include "highlight/registry.h"
#include "highlight/utf16_text.h"

namespace ozmira::highlight {

struct LineState::data {
  KSyntaxHighlighting::State state;
};

namespace {

// Collects the formats the highlighter applies to each line as merged
// tokens over the original bytes.
class TokenCollector final : public KSyntaxHighlighting::AbstractHighlighter {
 public:
  TokenCollector(Registry& registry, const LexerEntry& entry, std::string_view code,
                 const std::function<void(const Token&)>& onToken)
      : registry_(registry), entry_(entry), code_(code), text_(code), onToken_(onToken) {
    setDefinition(entry.definition);
  }

  // Highlights every line from `state`, leaving there the state after the
  // last.
  void run(KSyntaxHighlighting::State& state) {
    const QString& text = text_.text();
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
    if (done_ > pendingStart_) flush();
  }

 protected:
  void applyFormat(int offset, int length, const KSyntaxHighlighting::Format& format) override {
    if (length <= 0) return;
    add(TokenType::Text, text_.byteAt(lineStart_ + offset));
    add(registry_.tokenType(entry_, format), text_.byteAt(lineStart_ + offset + length));
  }

 private:
  // Extends the tokens with the bytes up to `end` as one of `type`. The
  // last token, [pendingStart_, done_), is held back until one of another
  // type follows it. Tokens are handed on rather than kept: a buffer as
  // large as the text, built on every call, costs more than the library's
  // own work on a long file.
  void add(TokenType type, std::size_t end) {
    if (end <= done_) return;
    if (done_ > pendingStart_ && type != pendingType_) flush();
    pendingType_ = type;
    done_ = end;
  }

  void flush() {
    onToken_({pendingType_, code_.substr(pendingStart_, done_ - pendingStart_)});
    pendingStart_ = done_;
  }

  Registry& registry_;
  const LexerEntry& entry_;
  std::string_view code_;
  Utf16Text text_;
  const std::function<void(const Token&)>& onToken_;
  int lineStart_ = 0;
  std::size_t done_ = 0;  // bytes taken into tokens
  std::size_t pendingStart_ = 0;
  TokenType pendingType_ = TokenType::Text;
};

}  // namespace

base::Result<void> tokenize(const Lexer& lexer, std::string_view code,
                            const std::function<void(const Token&)>& onToken) {
  if (code.empty()) return {};
  auto done = tokenizeFrom(lexer, code, LineState(), onToken);
  if (!done) return base::fail(done.error());
  return {};
}

base::Result<LineState> tokenizeFrom(const Lexer& lexer, std::string_view code, const LineState& from,
                                     const std::function<void(const Token&)>& onToken) {
  if (!lexer.entry().definition.isValid()) {
    if (!code.empty()) onToken({TokenType::Text, code});
    return from;
  }
  // The highlighter counts in int; a text past that is not highlighted.
  if (code.size() > static_cast<std::size_t>(INT_MAX) / 2) return base::fail("highlight: text too large");
  Registry& registry = Registry::instance();
  try {
    std::lock_guard lock(registry.mutex);
    auto after = std::make_shared<LineState::data>();
    if (from.get() != nullptr) after->state = from.get()->state;
    TokenCollector collector(registry, lexer.entry(), code, onToken);
    collector.run(after->state);
    return LineState(std::move(after));
  } catch (const std::exception& e) {
    return base::fail(std::string("highlight: ") + e.what());
  }
}

}  // namespace ozmira::highlight
