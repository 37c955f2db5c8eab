/*
 * Drives the token through fromJson and answer. One test starts without a token, regenerates it
 * twice and compares what status shows with and without reveal; the other starts with a configured
 * token and then tries specs that must fail. Tokens are random, so the checks rest on prefix,
 * length and agreement between replies.
 */
#include "runtime/auth_token.h"

#include <gtest/gtest.h>

namespace ozmira::testruntime {
namespace {

json status(AuthToken& token, bool reveal) {
  auto reply = token.answer("auth.token.status", reveal ? json{{"reveal", true}} : json::object());
  EXPECT_TRUE(reply && reply->result);
  // EXPECT_TRUE does not end the test, so a missing result becomes null JSON here instead of being
  // dereferenced.
  return reply && reply->result ? *reply->result : json();
}

TEST(AuthToken, ANewTokenIsRevealedOnlyWhenAskedAndShortenedOtherwise) {
  auto made = AuthToken::fromJson({{"bind_host", "127.0.0.1"}, {"persist_available", true}});
  ASSERT_TRUE(made) << made.error();
  AuthToken& token = **made;
  // Comparing the whole object also proves that token, token_preview and source are absent, even
  // though reveal was asked for.
  EXPECT_EQ(status(token, true), (json{{"configured", false},
                                       {"required", false},
                                       {"persist_available", true},
                                       {"bind_host", "127.0.0.1"}}));

  auto regenerated = token.answer("auth.token.regenerate", json::object());
  ASSERT_TRUE(regenerated && regenerated->result);
  const std::string fresh = (*regenerated->result)["token"];
  EXPECT_TRUE(fresh.starts_with("ozm_")) << fresh;
  EXPECT_EQ(fresh.size(), 36u);
  EXPECT_EQ((*regenerated->result)["persisted"], true);
  EXPECT_EQ((*regenerated->result)["token_preview"], AuthToken::preview(fresh));
  EXPECT_EQ(status(token, true)["token"], fresh);
  EXPECT_EQ(status(token, true)["source"], "runtime");
  const json hidden = status(token, false);
  EXPECT_FALSE(hidden.contains("token"));
  EXPECT_EQ(hidden["configured"], true);
  // The token has 36 characters, so its last four begin at index 32.
  EXPECT_EQ(hidden["token_preview"], fresh.substr(0, 6) + "…" + fresh.substr(32));

  auto again = token.answer("auth.token.regenerate", json::object());
  EXPECT_NE((*again->result)["token"], fresh);
  EXPECT_FALSE(token.answer("auth.other", json::object()));
}

TEST(AuthToken, ATokenConfiguredFromTheStartAndBadSpecs) {
  auto made = AuthToken::fromJson({{"configured", true}, {"required", true}, {"source", "environment"}});
  ASSERT_TRUE(made) << made.error();
  const json shown = status(**made, true);
  EXPECT_EQ(shown["configured"], true);
  EXPECT_EQ(shown["required"], true);
  EXPECT_EQ(shown["source"], "environment");
  EXPECT_EQ(shown["token"].get<std::string>().size(), 36u);
  // One spec each for a wrong outer type, a flag that is not a boolean and a text that is a
  // number.
  for (const json& spec : {json::array(), json{{"configured", "yes"}}, json{{"bind_host", 1}}}) {
    EXPECT_FALSE(AuthToken::fromJson(spec)) << spec;
  }
}

}  // namespace
}  // namespace ozmira::testruntime
