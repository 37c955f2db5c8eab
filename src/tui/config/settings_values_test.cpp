/*
 * Pins the text forms, truth, summary, modified and range rules of setting values, and the parsing
 * of typed input, through tables of cases. Most tables hold JSON texts that one helper turns into
 * values, and each loop streams the failing case into its message. The rows gather around the
 * points where behaviour switches, such as the exponent limits and the int64 bound, so a changed
 * limit shows up as a specific row.
 */
#include "tui/config/settings_values.h"

#include <gtest/gtest.h>

#include <string>

#include "tui/config/settings_test_support.h"

namespace ozmira::tui {
namespace {

using base::json::Value;
using testing_settings::field;

// Gives a literal's numbers the same treatment as those of the schema and of typed JSON, so the
// cases compare like with like. The literal itself is named when it does not parse.
Value json(const char* text) {
  auto parsed = base::json::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  base::json::numbersThroughDouble(*parsed);
  return *parsed;
}

TEST(SettingsValuesTest, TheThreeNumberForms) {
  struct Case {
    double number;
    const char* generic;   // configValueText: exponent from 1e+06 and below 1e-04
    const char* display;   // formatConfigScalar: plain decimal
  };
  // The pairs 999999 and 1e6, and 0.0001 and 0.00001, stand on either side of the switch to an
  // exponent. The sum 0.1 + 0.2 is not the double nearest 0.3, so its shortest text needs 17
  // digits.
  const Case cases[] = {
      {0, "0", "0"},
      {42, "42", "42"},
      {0.5, "0.5", "0.5"},
      {-5, "-5", "-5"},
      {123456, "123456", "123456"},
      {999999, "999999", "999999"},
      {1e6, "1e+06", "1000000"},
      {1234567, "1.234567e+06", "1234567"},
      {0.0001, "0.0001", "0.0001"},
      {0.00001, "1e-05", "0.00001"},
      {1.5e-7, "1.5e-07", "0.00000015"},
      {1e21, "1e+21", "1000000000000000000000"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(configValueText(Value(c.number)), c.generic) << c.number;
    EXPECT_EQ(formatConfigScalar(Value(c.number)), c.display) << c.number;
    // A number is prefilled in the editor just as it is displayed, so both share one expected
    // column.
    EXPECT_EQ(formatConfigEditable(Value(c.number)), c.display) << c.number;
  }
}

TEST(SettingsValuesTest, GenericFormOfOtherValues) {
  struct Case {
    const char* json;
    const char* text;
  };
  // Inner values follow the outer rules: in the list the text a loses its quotes and null becomes
  // <nil>. In the object the keys are sorted and the nested 1e6 takes its exponent, giving
  // "map[a:map[c:1e+06] b:2]".
  const Case cases[] = {
      {"null", "<nil>"},
      {"\" padded \"", " padded "},
      {"true", "true"},
      {"false", "false"},
      {"[1, \"a\", null, [true]]", "[1 a <nil> [true]]"},
      {"{\"b\": 2, \"a\": {\"c\": 1e6}}", "map[a:map[c:1e+06] b:2]"},
      {"[]", "[]"},
      {"{}", "map[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(configValueText(json(c.json)), c.text) << c.json;
}

TEST(SettingsValuesTest, DisplayAndEditableForms) {
  struct Case {
    const char* json;
    const char* display;
    const char* editable;
  };
  // Only the text row differs between the columns: the display turns the line feed into a blank
  // and trims the ends, while the editor has to keep both, or opening and saving a setting would
  // change it.
  const Case cases[] = {
      {"null", "", ""},
      {"\"  two\\nlines  \"", "two lines", "  two\nlines  "},
      {"true", "true", "true"},
      {"[1,\"a\"]", "[1,\"a\"]", "[1,\"a\"]"},
      {"{\"b\":1,\"a\":2}", "{\"a\":2,\"b\":1}", "{\"a\":2,\"b\":1}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatConfigScalar(json(c.json)), c.display) << c.json;
    EXPECT_EQ(formatConfigEditable(json(c.json)), c.editable) << c.json;
  }
  // A long list is cut at 4000 bytes, for the cell and the editor alike.
  const Value big(std::vector<Value>(2000, Value(1.0)));
  // 2000 ones, 1999 commas and two brackets make 4001 bytes, one over the limit, so 4000 bytes
  // remain and "..." adds three.
  EXPECT_EQ(formatConfigEditable(big).size(), 4003u);
  EXPECT_TRUE(formatConfigEditable(big).ends_with("..."));
}

TEST(SettingsValuesTest, TruthOfValues) {
  struct Case {
    const char* json;
    bool truth;
  };
  // A number counts by being non-zero, so -0.5 is true, but a text has to spell true: "1" and
  // "yes" are false. Lists and objects are false whatever they hold.
  const Case cases[] = {
      {"true", true},      {"false", false},   {"1", true},         {"-0.5", true},   {"0", false},
      {"\" TRUE \"", true}, {"\"1\"", false},  {"\"yes\"", false},  {"null", false},  {"[true]", false},
      {"{\"a\":true}", false},
  };
  for (const Case& c : cases) EXPECT_EQ(configValueBool(json(c.json)), c.truth) << c.json;
}

TEST(SettingsValuesTest, SummaryForCompletions) {
  protocol::ConfigField secret = field("k", "string", "hunter2");
  secret.Secret = true;
  EXPECT_EQ(formatConfigValue(secret), "●●● set");
  // Blanks alone do not make a secret set, because the value is trimmed before the test.
  secret.Value = "   ";
  EXPECT_EQ(formatConfigValue(secret), "not set");
  secret.Value = 5.0;  // only a text counts as set
  EXPECT_EQ(formatConfigValue(secret), "not set");
  // A boolean field may hold a text or a number; both go through configValueBool, so "true" reads
  // as on and 0 as off.
  EXPECT_EQ(formatConfigValue(field("k", "boolean", "true")), "on");
  EXPECT_EQ(formatConfigValue(field("k", "boolean", 0.0)), "off");
  EXPECT_EQ(formatConfigValue(field("k", "string", "  ")), "-");
  // Summaries use the plain decimal form, not the exponent form that comparison uses.
  EXPECT_EQ(formatConfigValue(field("k", "number", 1e6)), "1000000");
}

TEST(SettingsValuesTest, ModifiedComparesGenericForms) {
  struct Case {
    const char* type;
    const char* value;
    const char* def;
    bool secret;
    bool modified;
  };
  // Value and default are both JSON texts, so null stands for an absent value and compares as
  // <nil>. In the secret rows the default plays no part: equal texts still count as modified when
  // the secret is set.
  const Case cases[] = {
      {"number", "30", "30", false, false},
      {"number", "\"30\"", "30", false, false},  // the text 30 against the number 30
      {"number", "31", "30", false, true},
      {"string", "null", "null", false, false},
      {"string", "\"\"", "null", false, true},  // "" against <nil>
      {"json", "{\"a\":[1]}", "{\"a\":[1]}", false, false},
      {"string", "\"x\"", "\"x\"", true, true},  // a set secret, whatever its default
      {"string", "\" \"", "null", true, false},
      {"string", "\"\"", "\"\"", true, false},
  };
  for (const Case& c : cases) {
    protocol::ConfigField f = field("k", c.type, json(c.value), json(c.def));
    f.Secret = c.secret;
    EXPECT_EQ(settingModified(f), c.modified) << c.value << " / " << c.def;
  }
}

TEST(SettingsValuesTest, RangeLabel) {
  struct Case {
    std::optional<double> minimum, maximum;
    const char* label;
  };
  // Absent bounds become dots on their own side. A negative minimum keeps its sign next to the
  // separator, so -5 and 5 give "-5-5".
  const Case cases[] = {
      {0, 100, "0-100"}, {1, std::nullopt, "1-..."}, {std::nullopt, 10, "...-10"}, {-5, 5, "-5-5"},
      {0.5, 1e6, "0.5-1000000"},
  };
  for (const Case& c : cases) {
    // The value stays null, since the label is built from the two bounds alone.
    protocol::ConfigField f = field("k", "number");
    f.Minimum = c.minimum;
    f.Maximum = c.maximum;
    EXPECT_EQ(settingsRangeLabel(f), c.label);
  }
}

TEST(SettingsValuesTest, ParsingTypedInput) {
  struct Case {
    const char* type;
    const char* input;
    const char* sent;   // compact JSON of the value, or nullptr on error
    const char* error;  // the status text on error
  };
  // The integer and number parsers differ on purpose-made inputs: "1e3" is refused as an integer
  // but gives 1000 as a number. 9223372036854775808 is 2^63, one above the largest int64_t. Blank
  // input has its own message, while a string field accepts it, and an unknown type behaves like a
  // string.
  const Case cases[] = {
      {"integer", " 42 ", "42", nullptr},
      {"integer", "-7", "-7", nullptr},
      {"integer", "+7", "7", nullptr},
      {"integer", "4.2", nullptr, "app.k must be an integer"},
      {"integer", "1e3", nullptr, "app.k must be an integer"},
      {"integer", "9223372036854775808", nullptr, "app.k must be an integer"},
      {"integer", "--1", nullptr, "app.k must be an integer"},
      {"integer", "   ", nullptr, "app.k requires an integer value"},
      {"number", "1e3", "1000", nullptr},
      {"number", " -0.25 ", "-0.25", nullptr},
      {"number", "+2", "2", nullptr},
      {"number", "ten", nullptr, "app.k must be a number"},
      {"number", "1e999", nullptr, "app.k must be a number"},
      {"number", "inf", nullptr, "app.k must be a number"},
      {"number", "", nullptr, "app.k requires a number value"},
      {"json", " {\"a\": [1, 2]} ", "{\"a\":[1,2]}", nullptr},
      {"json", "null", "null", nullptr},
      {"json", "\"text\"", "\"text\"", nullptr},
      {"json", "", nullptr, "app.k requires a JSON value"},
      {"string", "  kept as typed  ", "\"  kept as typed  \"", nullptr},
      {"string", "", "\"\"", nullptr},
      {"enum-ish", "x", "\"x\"", nullptr},
  };
  for (const Case& c : cases) {
    const auto parsed = parseSettingInput(c.input, field("app.k", c.type));
    if (c.sent != nullptr) {
      // ASSERT leaves the test here, because the next line dereferences the result. The streamed
      // message is evaluated on failure alone, which is when error() may be read.
      ASSERT_TRUE(parsed.has_value()) << c.type << " " << c.input << ": " << parsed.error().message();
      EXPECT_EQ(base::json::print(*parsed), c.sent) << c.type << " " << c.input;
    } else {
      ASSERT_FALSE(parsed.has_value()) << c.type << " " << c.input;
      EXPECT_EQ(parsed.error().message(), c.error) << c.type << " " << c.input;
    }
  }
  // An unclosed list names the parser's complaint after the prefix.
  const auto unclosed = parseSettingInput("[1, 2", field("app.k", "json"));
  ASSERT_FALSE(unclosed.has_value());
  EXPECT_TRUE(unclosed.error().message().starts_with("app.k must be valid JSON: ")) << unclosed.error().message();
  // The parser's own wording is not pinned; something just has to follow the prefix.
  EXPECT_GT(unclosed.error().message().size(), std::string("app.k must be valid JSON: ").size());
  // Two values are not one.
  EXPECT_FALSE(parseSettingInput("1 2", field("app.k", "json")).has_value());
}

}  // namespace
}  // namespace ozmira::tui
