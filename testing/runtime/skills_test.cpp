/*
 * Switches one skill on in a named conversation and another off in the main chain, then lists
 * three conversations to show that neither switch leaks. The refusals follow: a skill that did not
 * load, an unknown name, a routing key that is not text, and a spec that is not a list.
 */
#include "runtime/skills.h"

#include <gtest/gtest.h>

namespace ozmira::testruntime {
namespace {

TEST(Skills, ActivationIsKeptPerConversation) {
  auto made = Skills::fromJson({{{"name", "review"}, {"is_active", true}},
                                {{"name", "notes"}, {"is_active", false}},
                                {{"name", "broken"}, {"load_error", "bad front matter"}}});
  ASSERT_TRUE(made) << made.error();
  Skills& skills = **made;
  // Gives the flags in record order: review, notes, broken. A missing is_active, as on broken,
  // counts as false.
  auto active = [&](const std::string& routingKey) {
    json params = routingKey.empty() ? json::object() : json{{"routing_key", routingKey}};
    std::vector<bool> out;
    // Copied out, because the reply is a temporary that is gone after this statement.
    const json listed = *skills.answer("skills.list", params)->result;
    for (const auto& skill : listed) out.push_back(skill.value("is_active", false));
    return out;
  };

  auto on = skills.answer("skills.activate", {{"name", "notes"}, {"routing_key", "c-1"}});
  EXPECT_EQ(on->result, json({{"status", "active"}, {"name", "notes"}, {"chain_id", "c-1"}, {"routing_key", "c-1"}}));
  auto off = skills.answer("skills.deactivate", {{"name", "review"}});
  EXPECT_EQ(off->result, json({{"status", "inactive"}, {"name", "review"}}));
  // notes was switched on here, and review is still on although the main chain turned it off.
  EXPECT_EQ(active("c-1"), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(active(""), (std::vector<bool>{false, false, false}));
  // Nothing was switched under c-2, so the loaded values show.
  EXPECT_EQ(active("c-2"), (std::vector<bool>{true, false, false}));

  EXPECT_EQ((*skills.answer("skills.activate", {{"name", "broken"}})->error)["message"],
            "skill broken did not load: bad front matter");
  EXPECT_EQ((*skills.answer("skills.activate", {{"name", "none"}})->error)["message"], "skill \"none\" not found");
  EXPECT_TRUE(skills.answer("skills.list", {{"routing_key", 5}})->error);
  EXPECT_FALSE(Skills::fromJson(json::object()));
}

}  // namespace
}  // namespace ozmira::testruntime
