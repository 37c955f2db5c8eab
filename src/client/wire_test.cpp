#include "client/wire.h"

#include <gtest/gtest.h>

namespace ozmira::client {
namespace {

TEST(Wire, RequestLineKeepsKeyOrderAndParamsAsGiven) {
  EXPECT_EQ(encodeRequestLine("1", "hello", R"({"cwd":"/w"})"), "{\"id\":\"1\",\"method\":\"hello\",\"params\":{\"cwd\":\"/w\"}}\n");
  EXPECT_EQ(encodeRequestLine("12", "a<b>&", "{}"),
            "{\"id\":\"12\",\"method\":\"a\\u003cb\\u003e\\u0026\",\"params\":{}}\n");
}

TEST(Wire, DecodesRepliesAndEvents) {
  auto reply = decodeResponseLine(R"({"id":"7","result":{"n":3,"list":[1,2.5]}})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->ID, "7");
  EXPECT_TRUE(reply->Result["n"].is_number_float());  // numbers pass through double
  EXPECT_EQ(reply->Result["n"].get<double>(), 3.0);
  EXPECT_TRUE(reply->Result["list"][0].is_number_float());

  auto failed = decodeResponseLine(R"({"id":"8","error":{"code":"busy","message":"try later"}})");
  ASSERT_TRUE(failed && failed->Error);
  EXPECT_EQ(failed->Error->Message, "try later");

  auto event = decodeResponseLine(R"({"id":"9","event":"node.appended","data":{"sequence":4}})");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->Event, "node.appended");
  EXPECT_TRUE(event->Data["sequence"].is_number_float());
}

TEST(Wire, RefusesLinesThatDoNotDecode) {
  const std::string bad[] = {
      "",
      "not json",
      "{\"id\":\"1\",\"result\":",            // truncated
      "{\"id\":1,\"result\":{}}",             // id of the wrong type
      "{\"id\":\"1\",\"error\":{\"code\":5}}",  // error code of the wrong type
      "{\"id\":\"1\",\"error\":\"text\"}",
      "{\"event\":7}",
      "[1,2]",
      "\"text\"",
      "{\"id\":\"1\"} trailing",
      std::string(20000, '[') + std::string(20000, ']'),
  };
  for (const auto& line : bad) EXPECT_FALSE(decodeResponseLine(line)) << line.substr(0, 60);
}

TEST(Wire, OddButValidLinesDecode) {
  // Invalid UTF-8 becomes U+FFFD; a huge id is only text.
  auto odd = decodeResponseLine("{\"id\":\"99999999999999999999999999\",\"result\":\"a\xff\"}");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->ID, "99999999999999999999999999");
  EXPECT_EQ(odd->Result.get<std::string>(), "a\xEF\xBF\xBD");
  auto bare = decodeResponseLine(R"({"id":"3","unknown":true})");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->Result.is_null());
}

}  // namespace
}  // namespace ozmira::client
