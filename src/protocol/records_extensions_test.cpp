/*
 * Pins the JSON text of the plugin, skill and application records. What the client reads is
 * decoded and written back for an exact match, then fed bad values to check the refusal and its
 * error path. What it sends is compared with fixed texts after encoding. Those texts depend on the
 * key order and omission rules in the records' jsonFields, so a change there shows up here.
 */
#include "protocol/records_extensions.h"

#include <gtest/gtest.h>

#include "protocol/record_expect.h"

namespace ozmira::protocol {
namespace {

using base::json::encode;
using testing::decoded;
using testing::expectRefused;
using testing::expectRoundTrips;
using testing::reencode;

// Full cases fill the keys that may be omitted, and plain cases keep just those written for an
// empty record.
TEST(ExtensionRecords, RoundTripExactly) {
  // The full plugin has an empty error_msg on purpose, since it must survive while other empty
  // texts vanish. The null inside the application's config must also survive, because free-form
  // objects keep their contents. The nested open instance has no pid, times or tools, so omission
  // is checked inside a list as well. The time ending in -05:00 shows that an offset is not
  // converted to UTC.
  expectRoundTrips({
      {"full plugin",
       R"({"id":"ozmira-code","name":"Code","type":"socket","mode":"managed","transport":"unix","trust":"builtin",)"
       R"("runtime_io":true,"status":"running","is_enabled":true,"error_msg":"","version":"1.2.0","description":"d",)"
       R"("config":{"a":1,"b":[true]},"config_schema":{"type":"object"}})",
       reencode<Plugin>},
      {"plain plugin", R"({"id":"","name":"","type":"","runtime_io":false,"status":"","is_enabled":false})",
       reencode<Plugin>},
      {"plugin action result", R"({"status":"enabled","id":"p"})", reencode<PluginActionResult>},
      {"full skill",
       R"({"name":"review","description":"d","when_to_use":"w","trigger_keywords":["a","b"],"version":"1",)"
       R"("path":"/s/review","hash":"h","loaded_at":"2024-05-01T10:20:30.123Z","source":"user","status":"ok",)"
       R"("load_error":"e","is_active":true,"disable_model_invocation":true,"user_invocable":true})",
       reencode<Skill>},
      {"plain skill", R"({"name":"","is_active":false,"disable_model_invocation":false,"user_invocable":false})",
       reencode<Skill>},
      {"full skill action result",
       R"({"status":"activated","name":"review","chain_id":"c","routing_key":"c","resources":{"files":["a"]}})",
       reencode<SkillActionResult>},
      {"plain skill action result", R"({"status":"","name":""})", reencode<SkillActionResult>},
      {"full instance",
       R"({"application_id":"a","instance":2,"instance_id":"a#2","chain_id":"c","status":"open","tools":["t1"],)"
       R"("pid":4242,"started_at":"2024-05-01T10:20:30Z","last_used_at":"2024-05-01T11:00:00-05:00"})",
       reencode<ApplicationInstance>},
      {"plain instance", R"({"application_id":"","instance":0,"instance_id":"","chain_id":"","status":""})",
       reencode<ApplicationInstance>},
      {"full application",
       R"({"id":"a","name":"App","version":"2","description":"d","keywords":["k"],"use_cases":["u"],"runtime":"node",)"
       R"("source":"registry","is_enabled":true,"config":{"x":null},"open_instances":[{"application_id":"a",)"
       R"("instance":1,"instance_id":"a#1","chain_id":"c","status":"open"}]})",
       reencode<Application>},
      {"plain application", R"({"id":"","name":"","is_enabled":false})", reencode<Application>},
  });
}

TEST(ExtensionRecords, OptionalErrorTellsAbsentFromEmpty) {
  EXPECT_FALSE(decoded<Plugin>(R"({"id":"p"})").ErrorMsg);
  // Null must act like a missing key and not like an empty message.
  EXPECT_FALSE(decoded<Plugin>(R"({"id":"p","error_msg":null})").ErrorMsg);
  auto empty = decoded<Plugin>(R"({"id":"p","error_msg":""})");
  // Stops the test here if there is no value, because the next line dereferences the optional.
  ASSERT_TRUE(empty.ErrorMsg);
  EXPECT_EQ(*empty.ErrorMsg, "");
}

TEST(ExtensionRecords, WrongTypesAndBadTimesFailTheWholeRecord) {
  // The name "kept" differs from the "new" in the inputs below, so a field stored before the
  // failure would be visible in the record.
  auto skill = decoded<Skill>(R"({"name":"kept"})");
  // Complete except for the zone, which RFC 3339 requires.
  expectRefused(skill, R"({"name":"new","loaded_at":"2024-05-01T10:20:30"})",
                R"(field loaded_at: parsing time "2024-05-01T10:20:30" as RFC 3339: )");
  // A numeric 0 is not accepted as a way to write the zero time; leaving the key out is.
  expectRefused(skill, R"({"name":"new","loaded_at":0})", "field loaded_at: expected string, got number");
  // The first element is valid and the second is not, so the path names index 1 and the good
  // element does not save the list.
  expectRefused(skill, R"({"name":"new","trigger_keywords":["a",1]})",
                "field trigger_keywords[1]: expected string, got number");

  auto instance = decoded<ApplicationInstance>(R"({"instance_id":"kept"})");
  expectRefused(instance, R"({"instance_id":"new","started_at":"May 1"})",
                R"(field started_at: parsing time "May 1" as RFC 3339: )");
  expectRefused(instance, R"({"instance_id":"new","pid":"42"})", "field pid: expected number, got string");
  // The value is a number but not a whole one, so the message quotes 2.5 instead of naming a type.
  expectRefused(instance, R"({"instance_id":"new","instance":2.5})", "field instance: expected integer, got 2.5");

  auto application = decoded<Application>(R"({"id":"kept"})");
  // A bad time in a nested instance refuses the whole application, not just that instance.
  expectRefused(application, R"({"id":"new","open_instances":[{"last_used_at":"x"}]})",
                R"(field open_instances[0].last_used_at: parsing time "x" as RFC 3339: )");
  expectRefused(application, R"({"id":"new","config":[1]})", "field config: expected object, got array");

  auto plugin = decoded<Plugin>(R"({"id":"kept"})");
  // The field may be missing or null, yet false is neither and is refused.
  expectRefused(plugin, R"({"id":"new","error_msg":false})", "field error_msg: expected string, got bool");
  expectRefused(plugin, R"({"id":"new","runtime_io":"yes"})", "field runtime_io: expected bool, got string");
}

// The values are filled by position, so these cases also fix the member order of the parameter
// structs.
TEST(ExtensionRecords, ParameterGoldens) {
  EXPECT_EQ(encode(PluginActionParams{"ozmira-code"}), R"({"id":"ozmira-code"})");
  EXPECT_EQ(encode(PluginActionParams{}), R"({"id":""})");
  // With no required key the result is an empty object, unlike the {"id":""} above.
  EXPECT_EQ(encode(SkillListParams{}), "{}");
  EXPECT_EQ(encode(SkillListParams{"c1"}), R"({"routing_key":"c1"})");
  EXPECT_EQ(encode(SkillActionParams{"review", ""}), R"({"name":"review"})");
  EXPECT_EQ(encode(SkillActionParams{"review", "c1"}), R"({"name":"review","routing_key":"c1"})");
  EXPECT_EQ(encode(ApplicationOpenParams{}), R"({"id":""})");
  // The empty third value is the config, which leaves no trace in the text.
  EXPECT_EQ(encode(ApplicationOpenParams{"a", "c1", {}}), R"({"id":"a","chain_id":"c1"})");
  // The instance is given by its textual id, and the empty chain id drops out.
  EXPECT_EQ(encode(ApplicationCloseParams{"a#1", ""}), R"({"instance":"a#1"})");
  EXPECT_EQ(encode(ApplicationCloseParams{"a#1", "c1"}), R"({"instance":"a#1","chain_id":"c1"})");
  EXPECT_EQ(encode(ApplicationInstallParams{}), R"({"path":""})");
  // The ampersand is escaped even in a path.
  EXPECT_EQ(encode(ApplicationInstallParams{"/apps/a&b"}), R"({"path":"/apps/a\u0026b"})");
}

}  // namespace
}  // namespace ozmira::protocol
