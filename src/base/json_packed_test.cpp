/*
 * Packs JSON objects and checks what comes back, mostly by comparing printed text. The cases cover
 * round trips, limited printing, lookups in place, sharing of blocks between copies, equality,
 * changes through set and erase, and nesting close to the parser's cap. Inputs come from parsed
 * JSON text or from values built by hand where a long text or key is needed.
 */
#include "base/json_packed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ozmira::base::json {
namespace {

// A parse failure is recorded with the text that caused it, and the test goes on with null.
Value parsed(std::string_view text) {
  auto value = parse(text);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : Value();
}

// An object nested `depth` levels deep under "k", around the number 1.
std::string objectChain(int depth) {
  // A depth of 2 gives {"k":{"k":1}}.
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"k":)";
  text += '1';
  text.append(depth, '}');
  return text;
}

// The same of arrays, inside an object under "k".
std::string arrayChain(int depth) {
  // The enclosing object adds a level, so the whole text is nested depth + 1 levels deep.
  return R"({"k":)" + std::string(static_cast<size_t>(depth), '[') + "1" + std::string(static_cast<size_t>(depth), ']') + "}";
}

TEST(PackedObject, GivesBackTheObjectItWasPackedFrom) {
  // Longer than 127 bytes, so the key's length takes two bytes when packed.
  const std::string longKey(300, 'k');
  // Past the threshold for being held apart, which applies to it as a top-level member; the same
  // text inside "nested" is stored in the block.
  const std::string longText(PackedObject::kHeldApartBytes + 5, 'x');
  // The chains go 8 levels past kPackedDepth, so their inner part is kept as JSON text. The keys
  // "", "a" and "ab" check the order of an empty key and of one that begins another.
  const Value cases[] = {
      Value::object(),
      parsed(R"({"text":"hello","n":5,"f":0.25,"b":true,"z":null,"list":[1,"two",{"three":3}]})"),
      parsed(R"({"":"empty key","a":"","ab":"prefix","b":"\u0000 and \u00e9 and \u2028"})"),
      parsed(R"({"args":{"path":"/x","edits":[{"old":"a","new":"b"}],"opts":{"deep":{"deeper":"yes"}}}})"),
      parsed(objectChain(PackedObject::kPackedDepth + 8)),
      parsed(arrayChain(PackedObject::kPackedDepth + 8)),
      parsed(R"({"empty":[],"nested":[[],[{}],[[null,false]]],"mixed":[{"a":[1,{"b":"c"}]},"d"]})"),
      parsed(R"({"numbers":[1e300,-2.0,1.5e-7,18446744073709551615,-9223372036854775808,0.1],"x":{"y":-2.5}})"),
      Value::object({{longKey, longText}, {"nested", Value::object({{"long", longText}})}, {"\xc3\xa9", 1}}),
  };
  for (const Value& value : cases) {
    const PackedObject packed = PackedObject::fromValue(value);
    EXPECT_EQ(packed.empty(), value.empty());
    // Printed forms are compared because a number may change its type on the way: -2.0 is packed
    // as -2 and read back as an integer.
    EXPECT_EQ(print(packed.toValue()), print(value));
    // get makes a temporary map, so this goes through the constructor that moves from its
    // argument, and `value` stays whole for the checks below.
    EXPECT_EQ(print(PackedObject(value.get<Object>()).toValue()), print(value));
    for (const auto& [key, member] : value.items()) EXPECT_EQ(print(packed.value(key)), print(member)) << key;
    std::string printed;
    packed.members().appendPrinted(printed);
    EXPECT_EQ(printed, print(value));
  }
}

TEST(PackedObject, PrintsOnlyAsFarAsALimitAsks) {
  const std::string big(100000, 'b');
  const PackedObject packed = PackedObject::fromValue(
      parsed(R"({"a":"first","b":")" + big + R"(","c":{"d":")" + big + R"("},"e":[")" + big + R"("]})"));
  const std::string whole = print(packed.toValue());
  // `{"a":"first"` is 12 bytes, so limits 0 and 5 stop after "a". Limit 20 lets "b" through, which
  // brings the output to 100019 bytes; that also exceeds 100010, so "c" is not started there
  // either.
  for (const size_t limit : {size_t{0}, size_t{5}, size_t{20}, size_t{100010}}) {
    std::string printed;
    packed.members().appendPrinted(printed, limit);
    EXPECT_GT(printed.size(), limit);
    // The overshoot is at most one big text and the few bytes around it.
    EXPECT_LT(printed.size(), limit + big.size() + 20) << limit;
    EXPECT_EQ(printed, whole.substr(0, printed.size())) << limit;
  }
}

TEST(PackedObject, ReadsMembersInPlace) {
  const PackedObject packed = PackedObject::fromValue(
      parsed(R"({"b":"two","d":{"text":"inner","n":1},"f":4,"h":"eight"})"));
  EXPECT_EQ(packed.text("b"), "two");
  EXPECT_EQ(packed.text("h"), "eight");
  // These keys sort before, between and after the stored ones, and "bb" begins with a stored key,
  // so the early stop in find is tried at each gap.
  for (const char* absent : {"a", "c", "e", "g", "i", "bb", ""}) {
    EXPECT_FALSE(packed.contains(absent)) << absent;
    EXPECT_TRUE(packed.value(absent).is_null()) << absent;
  }
  EXPECT_FALSE(packed.text("f")) << "a number is no text";
  EXPECT_FALSE(packed.text("d")) << "an object is no text";
  EXPECT_FALSE(packed.object("b"));
  const auto inner = packed.object("d");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->text("text"), "inner");
  EXPECT_EQ(inner->value("n"), 1);
  EXPECT_EQ(packed.value("f"), 4);
}

TEST(PackedObject, ReadsAnArraysElementsInPlaceInOrder) {
  const PackedObject packed = PackedObject::fromValue(
      parsed(R"({"edits":[{"old":"z","new":"y"},"two",3,{"old":"a"}],"path":"/x"})"));
  EXPECT_FALSE(packed.array("path"));
  EXPECT_FALSE(packed.object("edits")) << "an array is no object";
  const auto edits = packed.array("edits");
  ASSERT_TRUE(edits);
  std::vector<std::string> seen;
  for (const auto& element : *edits) {
    EXPECT_TRUE(element.key.empty());
    // Objects are read through their packed members, other elements through value(). That is why
    // "two" appears with its quotes below while "z" and "a" do not.
    seen.push_back(element.kind == PackedMembers::Kind::Object ? std::string(*element.members().text("old"))
                                                               : print(element.value()));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"z", R"("two")", "3", "a"}));
  EXPECT_EQ(packed.value("edits"), parsed(R"([{"old":"z","new":"y"},"two",3,{"old":"a"}])"));
}

TEST(PackedObject, MovesALongTextInAndCopiesShareIt) {
  // Exactly the threshold, the shortest text that is held apart.
  Value value = Value::object({{"text", std::string(PackedObject::kHeldApartBytes, 'm')}, {"short", "s"}});
  // Taken before the move: a string this long keeps its buffer when moved, so an equal address
  // later proves that no copy was made.
  const char* text = value["text"].get_ref<const std::string&>().data();
  // Declared outside the inner scope so that it is the last holder once `packed` is destroyed.
  PackedObject copy;
  {
    const PackedObject packed = PackedObject::fromValue(std::move(value));
    EXPECT_EQ(packed.text("text")->data(), text) << "moved, not copied";
    copy = packed;
  }
  ASSERT_EQ(copy.text("text")->size(), PackedObject::kHeldApartBytes);
  EXPECT_EQ(copy.text("text")->data(), text) << "the copy outlives the original, sharing its block";
  EXPECT_EQ(copy.text("short"), "s");
}

TEST(PackedObject, EqualWhenTheirMembersAre) {
  const PackedObject a = PackedObject::fromValue(parsed(R"({"x":1,"y":{"z":"t"}})"));
  // The members are listed in another order here, but the map sorts them before packing.
  EXPECT_EQ(a, PackedObject(Object{{"y", Value::object({{"z", "t"}})}, {"x", 1}}));
  EXPECT_NE(a, PackedObject::fromValue(parsed(R"({"x":1,"y":{"z":"u"}})")));
  // All members of the shorter object match, so the difference shows only when one side ends
  // first.
  EXPECT_NE(a, PackedObject::fromValue(parsed(R"({"x":1})")));
  EXPECT_NE(a, PackedObject());
  EXPECT_EQ(PackedObject::fromValue(parsed("[1]")), PackedObject()) << "no object packs as empty";
}

TEST(PackedObject, SetAndEraseGiveANewBlock) {
  PackedObject a = PackedObject::fromValue(parsed(R"({"x":1})"));
  // Shares the block of `a` until the first set gives `a` another one.
  const PackedObject before = a;
  a.set("y", "two");
  a.set("x", 3);
  EXPECT_EQ(print(a.toValue()), R"({"x":3,"y":"two"})");
  a.erase("x");
  EXPECT_EQ(print(a.toValue()), R"({"y":"two"})");
  EXPECT_EQ(print(before.toValue()), R"({"x":1})") << "a copy taken before keeps what it saw";
}

TEST(PackedObject, ObjectsAndArraysAtTheNestingCapPackWithoutExhaustingTheStack) {
  // Both texts are 9999 levels deep, one below the cap, since arrayChain adds its enclosing
  // object. Just the outer levels are packed by recursion; the rest passes through print and
  // parse.
  for (const std::string& text : {objectChain(kMaxJsonDepth - 1), arrayChain(kMaxJsonDepth - 2)}) {
    const PackedObject packed = PackedObject::fromValue(parsed(text));
    EXPECT_EQ(print(packed.toValue()), text);
  }
}

}  // namespace
}  // namespace ozmira::base::json
