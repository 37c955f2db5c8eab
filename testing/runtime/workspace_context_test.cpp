/*
 * Runs the workspace rules against real files in a temporary folder: sizes, budget and fingerprint
 * first, then the hello snapshot, recorded sessions and refused specs. The contexts read the disk
 * on each call, so the tests rewrite files between calls and compare the results.
 */
#include "runtime/workspace_context.h"

#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"

namespace ozmira::testruntime {
namespace {

class WorkspaceContextTest : public ::testing::Test {
 protected:
  // The file list is the same for each test and only the budget varies, so differences between two
  // contexts come from the budget or the disk.
  std::shared_ptr<WorkspaceContext> rules(int64_t maxBytes) {
    auto made = WorkspaceContext::fromJson(
        {{"rule_files", {"AGENTS.md", "CLAUDE.md", "docs/STYLE.md"}}, {"max_bytes", maxBytes}});
    EXPECT_TRUE(made) << made.error();
    return made ? *made : nullptr;
  }
  // Goes through answer, as a request would, and gives a null json when there is no result.
  json contextOf(WorkspaceContext& context, const std::string& cwd) {
    auto reply = context.answer("workspace.context", {{"cwd", cwd}});
    EXPECT_TRUE(reply && reply->result);
    return reply && reply->result ? *reply->result : json();
  }

  base::TempDirForTests dir_{"ozmira-workspace-context-"};
};

TEST_F(WorkspaceContextTest, TheRuleFilesOnDiskWithTheirSizesAndABudget) {
  dir_.write("AGENTS.md", std::string(300, 'a'));
  // Together 500 bytes against a budget of 400: the first file fits whole and leaves 100 for this
  // one.
  dir_.write("docs/STYLE.md", std::string(200, 's'));
  const std::string cwd = dir_.path();
  const json context = contextOf(*rules(400), cwd);
  EXPECT_EQ(context["cwd"], cwd);
  EXPECT_EQ(context["project_root"], cwd);
  ASSERT_EQ(context["instruction_files"].size(), 2u);  // CLAUDE.md is not there
  EXPECT_EQ(context["instruction_files"][0],
            (json{{"path", cwd + "/AGENTS.md"}, {"size_bytes", 300}, {"included_bytes", 300}}));
  EXPECT_EQ(context["instruction_files"][1], (json{{"path", cwd + "/docs/STYLE.md"},
                                                    {"size_bytes", 200},
                                                    {"included_bytes", 100},
                                                    {"truncated", true}}));
  EXPECT_EQ(context["instruction_bytes"], 400);
  EXPECT_EQ(context["instructions_truncated"], true);
  // The 64-bit hash is padded with zeros to 16 hex digits, so the length is fixed.
  EXPECT_EQ(context["instruction_fingerprint"].get<std::string>().size(), 16u);

  // The fingerprint follows what is included.
  const json roomy = contextOf(*rules(4096), cwd);
  // 4096 bytes hold all 500, so nothing is cut, and the fingerprint covers 100 more bytes than
  // before.
  EXPECT_FALSE(roomy.contains("instructions_truncated"));
  EXPECT_NE(roomy["instruction_fingerprint"], context["instruction_fingerprint"]);
  EXPECT_EQ(contextOf(*rules(4096), cwd)["instruction_fingerprint"], roomy["instruction_fingerprint"]);
  // Same name and same size: only the content can change the fingerprint here.
  dir_.write("AGENTS.md", std::string(300, 'b'));
  EXPECT_NE(contextOf(*rules(4096), cwd)["instruction_fingerprint"], roomy["instruction_fingerprint"]);
}

TEST_F(WorkspaceContextTest, AFolderWithoutRulesAndTheHelloSnapshot) {
  auto context = rules(4096);
  // Nothing is written yet, so the whole object is compared to show that no instruction field
  // appears.
  EXPECT_EQ(contextOf(*context, dir_.path()), (json{{"cwd", dir_.path()}, {"project_root", dir_.path()}}));
  dir_.write("AGENTS.md", "rules");
  json hello{{"cwd", dir_.path()}};
  context->addToHello(hello);
  // "rules" is 5 bytes long.
  EXPECT_EQ(hello["workspace_context"]["instruction_bytes"], 5);
  // This hello brings its own context, with a different cwd to show that it is not replaced.
  json given{{"cwd", dir_.path()}, {"workspace_context", {{"cwd", "/elsewhere"}}}};
  context->addToHello(given);
  EXPECT_EQ(given["workspace_context"]["cwd"], "/elsewhere");
  // A number is no text, so the method is recognized but answered with an error.
  EXPECT_TRUE(context->answer("workspace.context", {{"cwd", 3}})->error);

  // Sessions the scenario names recorded the rules when they were made.
  auto recording = WorkspaceContext::fromJson({{"rule_files", {"AGENTS.md"}}, {"snapshot_sessions", {"s1"}}});
  ASSERT_TRUE(recording) << recording.error();
  // Both sessions have the same folder, so only the id can make the difference.
  json sessions = {{{"id", "s1"}, {"cwd", dir_.path()}}, {{"id", "s2"}, {"cwd", dir_.path()}}};
  (*recording)->recordSnapshots(sessions);
  // The file is unchanged since the recording, so a fresh reading must equal the snapshot.
  EXPECT_EQ(sessions[0]["workspace_context"], (*recording)->contextFor(dir_.path()));
  EXPECT_FALSE(sessions[1].contains("workspace_context"));
  // In order: a ".." part, an absolute path, a negative budget, a text in place of a list, and a
  // session id that is not text.
  for (const json& spec : {json{{"rule_files", {"../outside.md"}}}, json{{"rule_files", {"/etc/passwd"}}},
                           json{{"max_bytes", -1}}, json{{"rule_files", "AGENTS.md"}},
                           json{{"snapshot_sessions", {1}}}}) {
    EXPECT_FALSE(WorkspaceContext::fromJson(spec)) << spec;
  }
}

}  // namespace
}  // namespace ozmira::testruntime
