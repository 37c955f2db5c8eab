/*
 * Checks how records turn into JSON text and back, using two small record types whose jsonFields
 * tables set the keys, their order and which fields drop out when empty. The encoding tests
 * compare whole output strings, so key order and escaping count. The decoding tests parse the text
 * first, then decode the value into a record and look at its fields or at the error message.
 */
#include "base/record.h"

#include <gtest/gtest.h>

#include "base/json_nesting_for_tests.h"

namespace ozmira::base::json {
namespace {

struct Inner {
  std::string Name;
  uint64_t Count = 0;
};

// The type_identity argument is an empty tag, so overload resolution finds the table for a type
// without needing an object of it.
inline constexpr auto jsonFields(std::type_identity<Inner>) {
  return std::tuple{field("name", &Inner::Name), field("count", &Inner::Count, Empty::LeftOut)};
}

struct Outer {
  std::string ID;
  int64_t Sequence = 0;
  bool Flag = false;
  double Score = 0;
  std::optional<std::string> Parent;
  std::vector<Inner> Items;
  Object Content;
  Value Extra;
  std::optional<Inner> Child;
  RawJSON Params;
};

inline constexpr auto jsonFields(std::type_identity<Outer>) {
  // id and sequence carry no LeftOut and are written even when empty, so a default Outer encodes
  // as exactly these two keys.
  return std::tuple{
      field("id", &Outer::ID),
      field("sequence", &Outer::Sequence),
      field("flag", &Outer::Flag, Empty::LeftOut),
      field("score", &Outer::Score, Empty::LeftOut),
      field("parent", &Outer::Parent, Empty::LeftOut),
      field("items", &Outer::Items, Empty::LeftOut),
      field("content", &Outer::Content, Empty::LeftOut),
      field("extra", &Outer::Extra, Empty::LeftOut),
      field("child", &Outer::Child, Empty::LeftOut),
      field("params", &Outer::Params, Empty::LeftOut),
  };
}

TEST(Record, WritesInFieldOrderLeavingOutEmpties) {
  Outer empty;
  EXPECT_EQ(encode(empty), R"({"id":"","sequence":0})");

  Outer full;
  full.ID = "n<1>";
  full.Sequence = 7;
  full.Flag = true;
  full.Score = 0.5;
  // An optional that holds an empty string still counts as present, so parent is written as "".
  full.Parent = "";
  full.Items = {{"a", 0}, {"b", 3}};
  // Keys of a free-form object come out sorted, a before z, unlike record fields, which keep the
  // table's order.
  full.Content = {{"z", 1}, {"a", "x"}};
  full.Extra = Value::array({1, 2});
  full.Child = Inner{"c", 1};
  full.Params = {R"({"cwd":"/"})"};
  EXPECT_EQ(encode(full),
            R"({"id":"n\u003c1\u003e","sequence":7,"flag":true,"score":0.5,"parent":"",)"
            R"("items":[{"name":"a"},{"name":"b","count":3}],"content":{"a":"x","z":1},)"
            R"("extra":[1,2],"child":{"name":"c","count":1},"params":{"cwd":"/"}})");
}

TEST(Record, IndentedOutputKeepsFieldOrder) {
  // Sorted keys would put count before name, so the expected text shows that the table decides.
  Inner inner{"zeta", 2};
  EXPECT_EQ(encode(inner, 2), "{\n  \"name\": \"zeta\",\n  \"count\": 2\n}");
  std::vector<Inner> none;
  EXPECT_EQ(encode(none, 2), "[]");
}

TEST(Record, DecodesKnownKeysAndIgnoresOthers) {
  auto value = parse(R"({"id":"x","sequence":12,"unknown":{"deep":[1]},"items":[{"name":"a","count":2}],)"
                     R"("content":{"text":"hi"},"child":{"name":"c"},"parent":"p","extra":"e"})");
  ASSERT_TRUE(value);
  auto outer = decode<Outer>(*value);
  ASSERT_TRUE(outer) << outer.error().message();
  EXPECT_EQ(outer->ID, "x");
  EXPECT_EQ(outer->Sequence, 12);
  ASSERT_EQ(outer->Items.size(), 1u);
  EXPECT_EQ(outer->Items[0].Count, 2u);
  EXPECT_EQ(outer->Content.at("text"), "hi");
  EXPECT_EQ(outer->Child->Name, "c");
  EXPECT_EQ(outer->Parent, "p");
  EXPECT_EQ(outer->Extra, "e");
}

TEST(Record, WrongTypesFailTheWholeRecordAndChangeNothing) {
  struct Case {
    std::string json;
    std::string error;
  };
  // Messages carry the path to the bad value, with list positions counted from 0, so the second
  // item's count is items[1].count. In the last case the record itself has the wrong type, so
  // there is no field prefix.
  const Case cases[] = {
      {R"({"id":5})", "field id: expected string, got number"},
      {R"({"sequence":"5"})", "field sequence: expected number, got string"},
      {R"({"sequence":1.5})", "field sequence: expected integer, got 1.5"},
      {R"({"items":[{"name":"a"},{"count":-1}]})", "field items[1].count: expected unsigned integer, got -1"},
      {R"({"child":{"name":true}})", "field child.name: expected string, got bool"},
      {R"({"content":[1]})", "field content: expected object, got array"},
      {R"({"flag":"yes"})", "field flag: expected bool, got string"},
      {R"([1])", "expected object, got array"},
  };
  for (const auto& c : cases) {
    auto value = parse(c.json);
    ASSERT_TRUE(value) << c.json;
    Outer target;
    target.ID = "kept";
    auto result = decodeInto(*value, target);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().message(), c.error);
    EXPECT_EQ(target.ID, "kept");
  }
}

TEST(Record, NumbersAtTheEdgesOfTheirRange) {
  auto big = parse(R"({"name":"n","count":18446744073709551615})");
  ASSERT_TRUE(big);
  EXPECT_EQ(decode<Inner>(*big)->Count, 18446744073709551615u);
  numbersThroughDouble(*big);  // 2^64 as a double no longer fits
  EXPECT_FALSE(decode<Inner>(*big));

  // A double with a whole value is accepted for an integer field, where 1.5 is refused.
  auto asDouble = parse(R"({"sequence":3.0})");
  numbersThroughDouble(*asDouble);
  EXPECT_EQ(decode<Outer>(*asDouble)->Sequence, 3);
}

TEST(Record, NullLeavesPlainFieldsAndResetsOptionalOnes) {
  // The fields start out filled, so that a kept value and a reset one can be told apart
  // afterwards.
  Outer target;
  target.ID = "id";
  target.Sequence = 4;
  target.Parent = "p";
  target.Items = {{"a", 1}};
  target.Content = {{"k", 1}};
  auto value = parse(R"({"id":null,"sequence":null,"parent":null,"items":null,"content":null})");
  ASSERT_TRUE(decodeInto(*value, target));
  EXPECT_EQ(target.ID, "id");
  EXPECT_EQ(target.Sequence, 4);
  EXPECT_FALSE(target.Parent);
  EXPECT_TRUE(target.Items.empty());
  EXPECT_TRUE(target.Content.empty());
}

TEST(Record, DecodesAndWritesValuesNestedToTheCap) {
  // The record's own object is the first level.
  const std::string deep = nestedJsonForTests(kMaxJsonDepth - 1);
  // The text is laid out as encode writes it, without spaces and in table order, so the round trip
  // can be compared byte for byte.
  const std::string text = R"({"id":"n","sequence":0,"content":)" + deep + R"(,"extra":)" + deep + "}";
  auto record = decodeText<Outer>(text);
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_EQ(encode(*record), text);
}

}  // namespace
}  // namespace ozmira::base::json
