/*
 * Checks the JSON form of the settings and token records. Result records go through decoding and
 * encoding in a filled and a nearly empty form, parameter records are encoded against fixed text,
 * and input of the wrong type is checked against the exact error. The helpers from record_expect.h
 * do the comparing, so the cases here are mostly data.
 */
#include "protocol/records_settings.h"

#include <gtest/gtest.h>

#include "protocol/record_expect.h"

namespace ozmira::protocol {
namespace {

using base::json::encode;
using testing::decoded;
using testing::expectRefused;
using testing::expectRoundTrips;
using testing::reencode;

// The texts follow the order of jsonFields and have no spaces, as the encoder writes them;
// reordering fields there changes the text expected here.
TEST(SettingsRecords, RoundTripExactly) {
  expectRoundTrips({
      {"full field",
       R"({"key":"memory.limit","type":"integer","title":"Limit","description":"Most \u003citems\u003e","required":true,)"
       R"("secret":true,"default":100,"enum":[1,"two",null,{"a":[]}],"minimum":-1.5,"maximum":1e+21,"step":0,)"
       R"("format":"bytes","placeholder":"e.g. 10","value":{"nested":[true,0.25]}})",
       reencode<ConfigField>},
      {"plain field", R"({"key":"","type":"","required":false,"secret":false,"default":null,"value":null})",
       reencode<ConfigField>},
      {"module",
       R"({"module":"memory","title":"Memory","description":"d","fields":[{"key":"k","type":"bool","required":false,)"
       R"("secret":false,"default":false,"value":true}]})",
       reencode<ConfigModule>},
      {"plain module", R"({"module":"","fields":[]})", reencode<ConfigModule>},
      {"schema", R"({"modules":[{"module":"m","fields":[]}]})", reencode<ConfigSchemaResult>},
      {"plain schema", R"({"modules":[]})", reencode<ConfigSchemaResult>},
      {"update result", R"({"key":"k","value":[1,2]})", reencode<ConfigUpdateResult>},
      {"plain update result", R"({"key":"","value":null})", reencode<ConfigUpdateResult>},
      {"full token status",
       R"({"configured":true,"required":true,"token_preview":"ab…yz","token":"abcxyz","bind_host":"127.0.0.1",)"
       R"("source":"config","persist_available":true})",
       reencode<AuthTokenStatus>},
      {"plain token status", R"({"configured":false,"required":false,"persist_available":false})",
       reencode<AuthTokenStatus>},
      {"full regenerate result",
       R"({"ok":true,"token":"t","token_preview":"p","configured":true,"required":true,"persisted":true,"source":"env"})",
       reencode<AuthTokenRegenerateResult>},
      {"plain regenerate result", R"({"ok":false,"configured":false,"required":false,"persisted":false})",
       reencode<AuthTokenRegenerateResult>},
  });
}

TEST(SettingsRecords, OptionalBoundsTellAbsentFromZero) {
  auto absent = decoded<ConfigField>(R"({"key":"k"})");
  EXPECT_FALSE(absent.Minimum);
  EXPECT_FALSE(absent.Maximum);
  EXPECT_FALSE(absent.Step);
  EXPECT_TRUE(absent.Default.is_null());
  // A present 0 next to an explicit null: minimum holds 0.0, maximum stays nullopt.
  auto zero = decoded<ConfigField>(R"({"key":"k","minimum":0,"maximum":null,"default":0})");
  // ASSERT ends the test here on failure, since the next line dereferences the optional.
  ASSERT_TRUE(zero.Minimum);
  EXPECT_EQ(*zero.Minimum, 0.0);
  EXPECT_FALSE(zero.Maximum);
  EXPECT_EQ(zero.Default, 0);
}

TEST(SettingsRecords, WrongTypesFailTheWholeRecord) {
  // The record starts with the key "kept" and each bad text offers "new" ahead of the faulty
  // member, so a half-applied decode would show in the key.
  auto field = decoded<ConfigField>(R"({"key":"kept","value":1})");
  expectRefused(field, R"({"key":"new","minimum":"0"})", "field minimum: expected number, got string");
  expectRefused(field, R"({"key":"new","enum":{"a":1}})", "field enum: expected array, got object");
  expectRefused(field, R"({"key":"new","secret":"true"})", "field secret: expected bool, got string");

  auto schema = decoded<ConfigSchemaResult>(R"({"modules":[{"module":"kept"}]})");
  // The error gives the whole path with array indices, down to the nested member that failed.
  expectRefused(schema, R"({"modules":[{"module":"m","fields":[{"key":3}]}]})",
                "field modules[0].fields[0].key: expected string, got number");

  auto status = decoded<AuthTokenStatus>(R"({"token":"kept"})");
  expectRefused(status, R"({"token":"new","configured":"yes"})", "field configured: expected bool, got string");

  auto regenerated = decoded<AuthTokenRegenerateResult>(R"({"token":"kept"})");
  // A number is not taken for a bool, not even 1.
  expectRefused(regenerated, R"({"ok":1})", "field ok: expected bool, got number");
}

TEST(SettingsRecords, ParameterGoldens) {
  EXPECT_EQ(encode(ConfigUpdateParams{}), R"({"key":"","value":null})");
  ConfigUpdateParams update{"agent.name", "a<b>"};
  EXPECT_EQ(encode(update), R"({"key":"agent.name","value":"a\u003cb\u003e"})");
  update.Value = 2.5;
  EXPECT_EQ(encode(update), R"({"key":"agent.name","value":2.5})");
  // A double with no fraction is written without a decimal point, 100.0 as 100.
  update.Value = 100.0;
  EXPECT_EQ(encode(update), R"({"key":"agent.name","value":100})");

  EXPECT_EQ(encode(AuthTokenStatusParams{}), "{}");
  EXPECT_EQ(encode(AuthTokenStatusParams{true}), R"({"reveal":true})");
}

}  // namespace
}  // namespace ozmira::protocol
