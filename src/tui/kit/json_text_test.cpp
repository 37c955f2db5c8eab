/*
 * Pins how display text is picked out of JSON values: what counts as blank, the order in which
 * keys are tried, the descent into nested objects, and compact printing with its cut. The
 * firstText table runs through both the Object and the Value overload, so the two must agree. The
 * long lists are built by byte count, one past the limit and one exactly on it.
 */
#include "tui/kit/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::tui {
namespace {

using base::json::Object;
using base::json::Value;

TEST(FirstNonEmpty, FirstNonBlankTrimmed) {
  EXPECT_EQ(firstNonEmpty({"", "  \t", " b ", "c"}), "b");
  // U+3000, the ideographic space, counts as blank too, so trimming is not limited to ASCII.
  EXPECT_EQ(firstNonEmpty({"\u3000", "x"}), "x");
  EXPECT_EQ(firstNonEmpty({"", " "}), "");
  EXPECT_EQ(firstNonEmpty({}), "");
}

struct FirstTextCase {
  std::string name;
  const char* content;
  std::string want;
};

class FirstText : public testing::TestWithParam<FirstTextCase> {};

TEST_P(FirstText, PicksTheFirstKeyWithText) {
  const Value content = Value::parse(GetParam().content);
  const Object object = content.get<Object>();
  EXPECT_EQ(firstText(object, {"a", "b", "c"}), GetParam().want);
  EXPECT_EQ(firstText(content, {"a", "b", "c"}), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstText,
    testing::Values(FirstTextCase{"KeyOrder", R"({"c":"third","b":"second"})", "second"},
                    FirstTextCase{"SkipsNumber", R"({"a":42,"b":"text"})", "text"},
                    FirstTextCase{"SkipsBlankText", R"({"a":"  ","b":" x "})", "x"},
                    FirstTextCase{"SkipsListBoolNull", R"({"a":["t"],"b":true,"c":null})", ""},
                    FirstTextCase{"NestedObject", R"({"a":{"content":" inner "}})", "inner"},
                    FirstTextCase{"NestedTwice", R"({"a":{"message":{"text":"deep"}}})", "deep"},
                    FirstTextCase{"NestedWithoutTextKeys", R"({"a":{"other":"x"},"b":"next"})", "next"},
                    FirstTextCase{"NestedNothing", R"({"a":{"other":"x"}})", ""},
                    FirstTextCase{"Missing", R"({"z":"x"})", ""}),
    [](const auto& info) { return info.param.name; });

TEST(FirstText, NotAnObject) {
  // Value() is null; like a bare text it has no members to look up, so the result is empty rather
  // than an error.
  EXPECT_EQ(firstText(Value(), {"a"}), "");
  EXPECT_EQ(firstText(Value("text"), {"a"}), "");
}

TEST(CompactJSON, Forms) {
  EXPECT_EQ(compactJSON(Value()), "");
  EXPECT_EQ(compactJSON(Value("  padded \n")), "padded");
  EXPECT_EQ(compactJSON(Value::parse(R"({"b":1,"a":[true,null,"x"]})")), R"({"a":[true,null,"x"],"b":1})");
  EXPECT_EQ(compactJSON(Value::parse(R"({"html":"<a>&"})")), R"({"html":"\u003ca\u003e\u0026"})");
  EXPECT_EQ(compactJSON(Value(2.0)), "2");
  EXPECT_EQ(compactJSON(Value(false)), "false");
}

TEST(CompactJSON, LongJSONIsCutLongTextIsNot) {
  const std::string longText(5000, 'x');
  // A text value is returned whole: the cut applies to printed JSON only.
  EXPECT_EQ(compactJSON(Value(longText)), longText);

  Value list = Value::array();
  // Each 1000 takes five bytes with its comma: 999 * 5 + 3 for the last number + 2 brackets =
  // 5000.
  for (int i = 0; i < 999; ++i) list.push_back(1000);
  list.push_back(100);  // "[1000,...,1000,100]": 5000 bytes
  ASSERT_EQ(base::json::print(list).size(), 5000u);
  const std::string cut = compactJSON(list);
  // 4000 kept bytes plus the three dots.
  EXPECT_EQ(cut.size(), 4003u);
  EXPECT_EQ(cut.substr(0, 4000), base::json::print(list).substr(0, 4000));
  EXPECT_TRUE(cut.ends_with("..."));

  Value fits = Value::array();
  // 799 * 5 + 3 + 2 = 4000, the longest print that is returned without dots.
  for (int i = 0; i < 799; ++i) fits.push_back(1000);
  fits.push_back(100);  // 4000 bytes: whole
  ASSERT_EQ(base::json::print(fits).size(), 4000u);
  EXPECT_EQ(compactJSON(fits), base::json::print(fits));
}

}  // namespace
}  // namespace ozmira::tui
