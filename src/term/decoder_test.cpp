/*
 * Checks how terminal bytes become messages by turning each message into a short text and
 * comparing lists of those texts. One table of key encodings drives the whole-key, split-key and
 * makeKey tests. Three helpers feed the decoder in different ways: decodeAll passes one buffer and
 * then flushes the rest, decodeInPieces carries the unconsumed tail from call to call, and
 * decodeReads does so through decodeRead, where the boundary between reads matters. Where the text
 * would hide a field, the tests cast to the message type and compare it directly.
 */
#include "term/decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/background.h"
#include "term/key.h"
#include "term/mouse.h"

namespace ozmira::term {
namespace {

// What the messages decode to, as one comparable text: key names, and mouse
// events as "mouse x,y action button mods".
std::string describe(const Msg& msg) {
  // The pointer form of any_cast gives null for another type instead of throwing, so the types can
  // be tried in turn.
  if (auto* key = std::any_cast<KeyMsg>(&msg)) {
    std::string out = key->name;
    if (key->paste) out += " (paste)";
    return out;
  }
  if (auto* m = std::any_cast<MouseMsg>(&msg)) {
    // The enum value is the index into these two tables, so their order has to follow MouseAction
    // and MouseButton, and a new enumerator needs its text here too.
    static const char* actions[] = {"press", "release", "motion"};
    static const char* buttons[] = {"none", "left", "middle", "right", "wheelup", "wheeldown",
                                    "wheelleft", "wheelright", "backward", "forward", "b10", "b11"};
    std::string out = "mouse " + std::to_string(m->x) + "," + std::to_string(m->y) + " " +
                      actions[static_cast<int>(m->action)] + " " +
                      buttons[static_cast<int>(m->button)];
    // Modifiers are appended in the fixed order shift, alt, ctrl, so expected texts must list them
    // that way, as in "wheelup shift ctrl".
    if (m->shift) out += " shift";
    if (m->alt) out += " alt";
    if (m->ctrl) out += " ctrl";
    return out;
  }
  if (auto* background = std::any_cast<BackgroundColorMsg>(&msg)) {
    return "background " + text::Color::rgb(background->color.r, background->color.g, background->color.b).toHex();
  }
  if (std::any_cast<DeviceAttributesMsg>(&msg)) return "device attributes";
  // A message of an unexpected type still yields an entry, so it shows up as a mismatch rather
  // than going missing from the list.
  return "?";
}

std::vector<std::string> describeAll(const std::vector<Msg>& msgs) {
  std::vector<std::string> out;
  for (const auto& msg : msgs) out.push_back(describe(msg));
  return out;
}

// Decodes input in one piece and then flushes what is left, as the reader
// does when no more bytes come.
std::vector<std::string> decodeAll(std::string_view input) {
  auto first = decodeInput(input, false);
  auto out = describeAll(first.msgs);
  // Only the unconsumed tail is flushed. For "q" followed by ESC, the first call yields "q" and
  // leaves one byte, which this call turns into "esc".
  auto rest = decodeInput(input.substr(first.consumed), true);
  for (auto& name : describeAll(rest.msgs)) out.push_back(name);
  return out;
}

// The bytes are a std::string so that a NUL can be a key: that row passes an explicit length of 1,
// since a plain literal would end at the NUL. Rows such as "\x1b" "a" split the literal because a
// hex escape swallows every hex digit after it.
struct KeyCase {
  std::string bytes;
  std::string name;
};

// Every key the client binds, with the encodings common terminals send.
const std::vector<KeyCase> kKeyCases = {
    {"\r", "enter"},
    {"\n", "ctrl+j"},
    {"\t", "tab"},
    {"\x1b[Z", "shift+tab"},
    {"\x7f", "backspace"},
    {"\x08", "ctrl+h"},
    {"\x1b[3~", "delete"},
    {"\x1b[2~", "insert"},
    {"\x1b[A", "up"},
    {"\x1b[B", "down"},
    {"\x1b[C", "right"},
    {"\x1b[D", "left"},
    {"\x1bOA", "up"},
    {"\x1bOB", "down"},
    {"\x1bOC", "right"},
    {"\x1bOD", "left"},
    {"\x1b[H", "home"},
    {"\x1b[F", "end"},
    {"\x1bOH", "home"},
    {"\x1bOF", "end"},
    {"\x1b[1~", "home"},
    {"\x1b[4~", "end"},
    {"\x1b[7~", "home"},
    {"\x1b[8~", "end"},
    {"\x1b[5~", "pgup"},
    {"\x1b[6~", "pgdown"},
    {"\x1b[1;5H", "ctrl+home"},
    {"\x1b[1;5F", "ctrl+end"},
    {"\x1b[7^", "ctrl+home"},
    {"\x1b[8^", "ctrl+end"},
    {"\x1b[1;5A", "ctrl+up"},
    {"\x1b[1;5B", "ctrl+down"},
    {"\x1b[1;5C", "ctrl+right"},
    {"\x1b[1;5D", "ctrl+left"},
    {"\x1bOa", "ctrl+up"},
    {"\x1bOb", "ctrl+down"},
    {"\x1b[1;3A", "alt+up"},
    {"\x1b[1;3B", "alt+down"},
    {"\x1b[1;3C", "alt+right"},
    {"\x1b[1;3D", "alt+left"},
    {"\x1b\x1b[A", "alt+up"},
    {"\x1b\x1b[B", "alt+down"},
    {"\x1b[1;2A", "shift+up"},
    {"\x1b[a", "shift+up"},
    {"\x1b[1;6C", "ctrl+shift+right"},
    {"\x1b[1;7D", "alt+ctrl+left"},
    {"\x1b[1;8H", "alt+ctrl+shift+home"},
    {"\x1b[1;9A", "alt+up"},
    {"\x1b[5;5~", "ctrl+pgup"},
    {"\x1b[6;3~", "alt+pgdown"},
    {"\x1b[3;5~", "ctrl+delete"},
    {"\x1bOP", "f1"},
    {"\x1bOS", "f4"},
    {"\x1b[11~", "f1"},
    {"\x1b[15~", "f5"},
    {"\x1b[24~", "f12"},
    {"\x1b[1;2P", "shift+f1"},
    {"\x1b[15;5~", "ctrl+f5"},
    {"\x1b[34~", "f20"},
    {"\x03", "ctrl+c"},
    {"\x01", "ctrl+a"},
    {"\x06", "ctrl+f"},
    {"\x07", "ctrl+g"},
    {"\x0b", "ctrl+k"},
    {"\x0f", "ctrl+o"},
    {"\x10", "ctrl+p"},
    {"\x12", "ctrl+r"},
    {"\x13", "ctrl+s"},
    {"\x14", "ctrl+t"},
    {"\x16", "ctrl+v"},
    {"\x19", "ctrl+y"},
    {"\x1a", "ctrl+z"},
    {std::string("\x00", 1), "ctrl+@"},
    {"\x1c", "ctrl+\\"},
    {"\x1d", "ctrl+]"},
    {"\x1e", "ctrl+^"},
    {"\x1f", "ctrl+_"},
    {" ", " "},
    {"a", "a"},
    {"Y", "Y"},
    {"/", "/"},
    {"[", "["},
    {"é", "é"},
    {"日", "日"},
    {"🙂", "🙂"},
    {"\x1b" "a", "alt+a"},
    {"\x1b" "A", "alt+A"},
    {"\x1b" " ", "alt+ "},
    {"\x1b\r", "alt+enter"},
    {"\x1b\x7f", "alt+backspace"},
    {"\x1b\x03", "alt+ctrl+c"},
    {"\x1b" "é", "alt+é"},
};

TEST(Decoder, KeyTable) {
  for (const auto& c : kKeyCases) {
    // Without flush, each encoding has to be recognised as complete by itself. "\x1b[1;5A" must
    // report all 6 bytes consumed and exactly one message, "ctrl+up".
    auto result = decodeInput(c.bytes, false);
    EXPECT_EQ(result.consumed, c.bytes.size()) << c.name;
    EXPECT_EQ(describeAll(result.msgs), std::vector<std::string>{c.name});
  }
}

TEST(Decoder, EscapeAloneWaitsThenResolvesOnFlush) {
  // An ESC may be the first byte of a longer sequence, so without flush nothing is consumed and
  // nothing is reported.
  auto waiting = decodeInput("\x1b", false);
  EXPECT_EQ(waiting.consumed, 0u);
  EXPECT_TRUE(waiting.msgs.empty());
  auto flushed = decodeInput("\x1b", true);
  EXPECT_EQ(flushed.consumed, 1u);
  EXPECT_EQ(describeAll(flushed.msgs), std::vector<std::string>{"esc"});
}

TEST(Decoder, KeysCarryTextAndAltFlags) {
  auto typed = decodeInput("\x1b" "b", false);
  ASSERT_EQ(typed.msgs.size(), 1u);
  const auto& key = std::any_cast<const KeyMsg&>(typed.msgs[0]);
  // Comparing whole keys covers more than the name: an Alt key keeps the bare character as its
  // text and holds Alt in a flag.
  EXPECT_EQ(key, makeKey("alt+b"));
  EXPECT_EQ(key.text, "b");
  EXPECT_TRUE(key.alt);

  // The second parameter is one more than a sum of modifier bits, shift 1, alt 2 and ctrl 4. Here
  // 3 - 1 = 2 gives alt, and the table's 6 - 1 = 5 gives ctrl with shift.
  auto named = decodeInput("\x1b[1;3A", false);
  EXPECT_EQ(std::any_cast<const KeyMsg&>(named.msgs[0]), makeKey("alt+up"));
  auto control = decodeInput("\x03", false);
  EXPECT_EQ(std::any_cast<const KeyMsg&>(control.msgs[0]), makeKey("ctrl+c"));
  EXPECT_TRUE(makeKey("ctrl+c").text.empty());
  EXPECT_EQ(std::any_cast<const KeyMsg&>(decodeInput(" ", false).msgs[0]), makeKey(" "));
}

TEST(Decoder, SequencesInARow) {
  // Every key but the last is complete and comes from the first call. The closing ESC stays behind
  // and becomes "esc" only in the flush.
  EXPECT_EQ(decodeAll("ab\x1b[A\r\x1b[1;5Hq\x1b"),
            (std::vector<std::string>{"a", "b", "up", "enter", "ctrl+home", "q", "esc"}));
  // Two escapes in one read are two presses, not Alt+Esc.
  EXPECT_EQ(decodeAll("\x1b\x1b"), (std::vector<std::string>{"esc", "esc"}));
  // The second ESC pairs with the x and leaves the first one alone. Before a CSI arrow it is
  // different: "\x1b\x1b[A" in the key table is a single "alt+up".
  EXPECT_EQ(decodeAll("\x1b\x1b" "x"), (std::vector<std::string>{"esc", "alt+x"}));
}

TEST(Decoder, EveryKeySurvivesEverySplit) {
  for (const auto& c : kKeyCases) {
    // Cuts run from 1 to size - 1 so that both parts hold at least one byte, which means
    // single-byte keys are not cut at all.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      auto first = decodeInput(c.bytes.substr(0, cut), false);
      // Nothing may be reported before the key is complete. For "\x1b\x1b[A" cut at 2, the two
      // escapes must wait, because reporting them as "esc" would lose the "alt+up".
      EXPECT_TRUE(first.msgs.empty()) << c.name << " cut at " << cut;
      // The rest starts where the first call stopped consuming, not at the cut, so held bytes are
      // seen again together with the new ones.
      std::string rest = c.bytes.substr(first.consumed);
      auto second = decodeInput(rest, false);
      EXPECT_EQ(second.consumed, rest.size()) << c.name;
      EXPECT_EQ(describeAll(second.msgs), std::vector<std::string>{c.name}) << "cut at " << cut;
    }
  }
}

TEST(Decoder, CutOffSequencesResolveOnFlush) {
  struct Case {
    std::string bytes;
    std::vector<std::string> keys;
  };
  // On flush the ESC joins the byte after it as an Alt key and the remaining bytes are plain keys,
  // so "\x1b[1;5" gives "alt+[", "1", ";", "5". The two bytes of an unfinished character give one
  // replacement character, not two.
  const std::vector<Case> cases = {
      {"\x1b[", {"alt+["}},
      {"\x1b[1;5", {"alt+[", "1", ";", "5"}},
      {"\x1bO", {"alt+O"}},
      {"\xe6\x97", {"\xef\xbf\xbd"}},  // half of 日 becomes U+FFFD
  };
  for (const auto& c : cases) {
    auto waiting = decodeInput(c.bytes, false);
    // Nothing is consumed here, so the keys decodeAll returns below all come from its flushing
    // call.
    EXPECT_EQ(waiting.consumed, 0u) << c.bytes;
    EXPECT_EQ(decodeAll(c.bytes), c.keys);
  }
}

TEST(Decoder, InvalidUtf8BecomesReplacementCharacters) {
  // 0xff cannot begin a character and 0x80 can only continue one. Each becomes its own U+FFFD, and
  // the "a" between them is kept.
  EXPECT_EQ(decodeAll("\xff" "a\x80"),
            (std::vector<std::string>{"\xef\xbf\xbd", "a", "\xef\xbf\xbd"}));
  // A lead byte followed by something that cannot continue it.
  EXPECT_EQ(decodeAll("\xe6" "b"), (std::vector<std::string>{"\xef\xbf\xbd", "b"}));
}

TEST(Decoder, UnknownAndMalformedSequences) {
  // Sequences no key produces are consumed silently.
  EXPECT_EQ(decodeAll("\x1b[?2026;2$yx\x1b[Iy\x1b[99~z"), (std::vector<std::string>{"x", "y", "z"}));
  // A control byte inside a CSI ends it: the bytes so far are keys.
  EXPECT_EQ(decodeAll("\x1b[1\x03"), (std::vector<std::string>{"alt+[", "1", "ctrl+c"}));
  // An endless parameter run is not held back forever.
  std::string garbage = "\x1b[" + std::string(100, '1');
  // These 102 bytes never reach a final byte. They have to be consumed even without flush, or the
  // caller's buffer would keep growing and later keys would stay stuck behind them.
  auto result = decodeInput(garbage, false);
  EXPECT_EQ(result.consumed, garbage.size());
}

TEST(Decoder, TerminalAnswersToTheBackgroundQuery) {
  struct Case {
    std::string bytes;
    std::vector<std::string> msgs;
  };
  // Colour components come with two or four hex digits and are brought to 8 bits, so both 1c and
  // ffff work, giving 1C and FF. The fourth component of rgba is left out of the result. Either
  // BEL or ESC with a backslash ends an answer.
  const std::vector<Case> cases = {
      {"\x1b]11;rgb:ffff/ffff/ffff\x1b\\", {"background #FFFFFF"}},
      {"\x1b]11;rgb:ffff/ffff/ffff\x07", {"background #FFFFFF"}},
      {"\x1b]11;rgb:1c/1c/1e\x07", {"background #1C1C1E"}},
      {"\x1b]11;rgb:1c/1c/1e\x1b\\", {"background #1C1C1E"}},
      {"\x1b]11;rgba:ffff/ffff/dddd/8000\x1b\\", {"background #FFFFDD"}},
      {"\x1b[?1;2c", {"device attributes"}},
      {"\x1b[?62;22c", {"device attributes"}},
      // An answer naming no colour we read is dropped whole.
      {"\x1b]11;?\x07x", {"x"}},
      {"\x1b]11;tomato\x1b\\x", {"x"}},
      // Typed at start, keys come before, between and after the answers.
      {"ab\x1b]11;rgb:0000/0000/0000\x1b\\\x1b[Acd\x1b[?1;2c\r",
       {"a", "b", "background #000000", "up", "c", "d", "device attributes", "enter"}},
      {"\x1b[<0;3;4M\x1b]11;rgb:ff/ff/ff\x07\x1b[200~pasted\x1b[201~",
       {"mouse 2,3 press left", "background #FFFFFF", "[pasted] (paste)"}},
      // What is no answer stays keys: Alt+] and what follows it.
      {"\x1b]", {"alt+]"}},
      {"\x1b]x", {"alt+]", "x"}},
      {"\x1b]10;a\x07", {"alt+]", "1", "0", ";", "a", "ctrl+g"}},
      {"\x1b]11;ab\x03", {"alt+]", "1", "1", ";", "a", "b", "ctrl+c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.msgs) << c.bytes;
}

struct MouseCase {
  std::string bytes;
  std::string description;
};

TEST(Decoder, SgrMouseTable) {
  // Reports count cells from 1 and messages from 0, so 10;5 becomes 9,4. The first number is a
  // sum: 84 = 64 + 16 + 4 is wheelup with ctrl and shift, and 35 = 32 + 3 is motion with no
  // button. A final M is a press or motion, a final m a release.
  const std::vector<MouseCase> cases = {
      {"\x1b[<0;1;1M", "mouse 0,0 press left"},
      {"\x1b[<0;10;5m", "mouse 9,4 release left"},
      {"\x1b[<1;3;4M", "mouse 2,3 press middle"},
      {"\x1b[<2;3;4M", "mouse 2,3 press right"},
      {"\x1b[<32;20;7M", "mouse 19,6 motion left"},
      {"\x1b[<35;20;7M", "mouse 19,6 motion none"},
      {"\x1b[<64;40;12M", "mouse 39,11 press wheelup"},
      {"\x1b[<65;40;12M", "mouse 39,11 press wheeldown"},
      {"\x1b[<66;1;1M", "mouse 0,0 press wheelleft"},
      {"\x1b[<67;1;1M", "mouse 0,0 press wheelright"},
      {"\x1b[<128;1;1M", "mouse 0,0 press backward"},
      {"\x1b[<129;1;1M", "mouse 0,0 press forward"},
      {"\x1b[<4;2;2M", "mouse 1,1 press left shift"},
      {"\x1b[<8;2;2M", "mouse 1,1 press left alt"},
      {"\x1b[<16;2;2M", "mouse 1,1 press left ctrl"},
      {"\x1b[<84;2;2M", "mouse 1,1 press wheelup shift ctrl"},
      {"\x1b[<0;300;200M", "mouse 299,199 press left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeAll(c.bytes), std::vector<std::string>{c.description});
    // Every proper prefix of a report must be held whole, since consuming part of it would leave
    // digits behind to be read as typed keys.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      auto first = decodeInput(c.bytes.substr(0, cut), false);
      EXPECT_EQ(first.consumed, 0u);
    }
  }
  // Malformed mouse reports are dropped whole.
  EXPECT_TRUE(decodeAll("\x1b[<0;1M\x1b[<192;1;1M").empty());
}

TEST(Decoder, MouseFieldsMatchTheReport) {
  auto result = decodeInput("\x1b[<0;31;8M", false);
  ASSERT_EQ(result.msgs.size(), 1u);
  const auto& mouse = std::any_cast<const MouseMsg&>(result.msgs[0]);
  // Compares the struct itself rather than its text: column 31 and row 8 of the report become x 30
  // and y 7.
  EXPECT_EQ(mouse, (MouseMsg{.x = 30, .y = 7, .action = MouseAction::Press,
                             .button = MouseButton::Left}));
}

TEST(Decoder, PasteIsOneFlaggedKey) {
  struct Case {
    std::string pasted;
    std::string text;  // what the key carries
  };
  // Inside the markers only invalid UTF-8 is altered, to U+FFFD. An arrow sequence or a ctrl+c
  // byte stays text and presses nothing, line endings are kept as they came, and an empty paste
  // still produces a key, named "[]".
  const std::vector<Case> cases = {
      {"hello", "hello"},
      {"", ""},
      {"line one\nline two\r\nthree\r", "line one\nline two\r\nthree\r"},
      {"\x1b[A\x1b" "b\x03\x1b", "\x1b[A\x1b" "b\x03\x1b"},  // escapes and controls stay text
      {"/home/u/a file.txt", "/home/u/a file.txt"},
      {"日本\xff", "日本\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    // The keys around the paste show that decoding is normal up to the start marker and resumes
    // right after the end marker, hence three messages.
    std::string bytes = "x\x1b[200~" + c.pasted + "\x1b[201~y";
    auto result = decodeInput(bytes, false);
    EXPECT_EQ(result.consumed, bytes.size());
    ASSERT_EQ(result.msgs.size(), 3u);
    const auto& key = std::any_cast<const KeyMsg&>(result.msgs[1]);
    EXPECT_TRUE(key.paste);
    EXPECT_EQ(key.text, c.text);
    EXPECT_EQ(key.name, "[" + c.text + "]");
    EXPECT_EQ(key, makePaste(c.text));
  }
}

TEST(Decoder, OpenPasteIsHeldEvenOnFlush) {
  std::string bytes = "\x1b[200~part of a paste\n";
  EXPECT_EQ(decodeInput(bytes, false).consumed, 0u);
  // A large paste can pause between reads for longer than the flush wait. Resolving it then would
  // turn pasted text into key presses, so even a flush consumes nothing.
  EXPECT_EQ(decodeInput(bytes, true).consumed, 0u);
  bytes += "rest\x1b[201~";
  auto result = decodeInput(bytes, false);
  ASSERT_EQ(result.msgs.size(), 1u);
  EXPECT_EQ(std::any_cast<const KeyMsg&>(result.msgs[0]).text, "part of a paste\nrest");
}

// Feeds input in pieces as reads would deliver them, keeping the unconsumed
// tail for the next read.
std::vector<std::string> decodeInPieces(std::string_view input, std::size_t piece) {
  std::string buffer;
  std::vector<std::string> out;
  for (std::size_t pos = 0; pos < input.size(); pos += piece) {
    // substr stops at the end of the input, so the last piece may be shorter than the others.
    buffer.append(input.substr(pos, piece));
    auto result = decodeInput(buffer, false);
    for (auto& name : describeAll(result.msgs)) out.push_back(name);
    // Only consumed bytes leave the buffer. A half-received sequence stays at the front and is
    // decoded again once the next piece is appended.
    buffer.erase(0, result.consumed);
  }
  for (auto& name : describeAll(decodeInput(buffer, true).msgs)) out.push_back(name);
  return out;
}

TEST(Decoder, SplitReadsGiveTheSameMessages) {
  const std::string input =
      "héllo 日本🙂\x1b[A\x1b[<0;5;5M\x1b[200~paste\x1b[A\n日本\x1b[201~\x1b[1;3B"
      "\x1b" "a\x1b[<65;2;3M\r";
  // The unsplit result is the reference. Its 16 messages are 9 typed characters, "up", a mouse
  // press, the paste, "alt+down", "alt+a", a wheel event and "enter"; the count guards against
  // both ways failing alike.
  const auto whole = decodeAll(input);
  ASSERT_EQ(whole.size(), 16u);
  // Different piece sizes move the cuts around, so they fall inside UTF-8 characters, mouse
  // reports and paste markers.
  for (std::size_t piece = 1; piece <= 7; ++piece) {
    EXPECT_EQ(decodeInPieces(input, piece), whole) << "pieces of " << piece;
  }
}

// Decodes reads as the loop does, each after what the reads before left,
// then flushes.
std::vector<std::string> decodeReads(const std::vector<std::string>& reads) {
  std::string pending;
  std::vector<std::string> out;
  for (const auto& read : reads) {
    // The two parts are passed separately because joining them would hide where the last read
    // ended: "\x1b" then "q" must give "esc" and "q", while the joined bytes mean "alt+q".
    auto result = decodeRead(pending, read);
    for (auto& name : describeAll(result.msgs)) out.push_back(name);
    // consumed counts from the start of pending through the new read, so the read has to be
    // appended before the erase.
    pending.append(read);
    pending.erase(0, result.consumed);
  }
  for (auto& name : describeAll(decodeInput(pending, true).msgs)) out.push_back(name);
  return out;
}

TEST(Decoder, AnEscapeThatEndedAReadIsEscUnlessTheNextReadCarriesItsSequenceOn) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> keys;
  };
  // What follows a trailing ESC decides the case: "[" alone is a typed key, so the result is "esc"
  // and "[", but "[A" completes an arrow. With two escapes pending, "q" resolves both as "esc",
  // while "[A" makes "alt+up". The cases cut later in a sequence have no trailing ESC and are
  // simply joined.
  const std::vector<Case> cases = {
      {{"\x1b" "q"}, {"alt+q"}},  // written as one, as a terminal sends Alt+q
      {{"\x1b", "q"}, {"esc", "q"}},
      {{"\x1b", "日"}, {"esc", "日"}},
      {{"\x1b", "\r"}, {"esc", "enter"}},
      {{"\x1b", "["}, {"esc", "["}},
      {{"\x1b", "\x1b"}, {"esc", "esc"}},
      {{"\x1b", "\x1b[A"}, {"esc", "up"}},
      {{"\x1b\x1b", "q"}, {"esc", "esc", "q"}},
      {{"a\x1b", "b"}, {"a", "esc", "b"}},
      // The rest of a sequence split on its way.
      {{"\x1b", "[A"}, {"up"}},
      {{"\x1b", "[1;5H"}, {"ctrl+home"}},
      {{"\x1b", "OP"}, {"f1"}},
      {{"\x1b\x1b", "[A"}, {"alt+up"}},
      {{"\x1b", "[<0;5;3M"}, {"mouse 4,2 press left"}},
      {{"\x1b", "]11;rgb:ffff/ffff/ffff\x07"}, {"background #FFFFFF"}},
      {{"\x1b", "[200~hi", "\x1b[201~"}, {"[hi] (paste)"}},
      // Cut inside a sequence, whatever comes next is its rest.
      {{"\x1b[1;", "5A"}, {"ctrl+up"}},
      {{"\x1b[", "A"}, {"up"}},
      {{"\xe6\x97", "\xa5"}, {"日"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    // PrintToString escapes control bytes, so a failure shows the reads without sending raw
    // sequences to the terminal.
    for (const auto& read : c.reads) shown += ::testing::PrintToString(read) + " ";
    EXPECT_EQ(decodeReads(c.reads), c.keys) << shown;
  }
}

TEST(Decoder, ABackgroundAnswerSurvivesEverySplit) {
  // With the two-byte terminator a cut can fall between ESC and the backslash, and the answer must
  // then wait instead of breaking up into keys.
  for (const std::string terminator : {"\x07", "\x1b\\"}) {
    const std::string input = "x\x1b]11;rgb:ffff/ffff/ffff" + terminator + "y";
    // The largest piece is the whole input, so the uncut case is covered by the same loop.
    for (std::size_t piece = 1; piece <= input.size(); ++piece) {
      EXPECT_EQ(decodeInPieces(input, piece), (std::vector<std::string>{"x", "background #FFFFFF", "y"}))
          << "pieces of " << piece;
    }
  }
}

TEST(Decoder, MakeKeyMatchesTheDecoder) {
  for (const auto& c : kKeyCases) {
    auto result = decodeInput(c.bytes, false);
    ASSERT_EQ(result.msgs.size(), 1u);
    // Whole keys are compared, text and flags included, so a key built by makeKey from its name
    // equals the one the decoder delivers for those bytes.
    EXPECT_EQ(std::any_cast<const KeyMsg&>(result.msgs[0]), makeKey(c.name)) << c.name;
  }
}

}  // namespace
}  // namespace ozmira::term
