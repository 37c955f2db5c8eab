/*
 * Pins the catalogue of model purposes down to its exact rows, aliases and command words. The
 * expected tables are written out here instead of being read from the catalogue, so a change there
 * has to be repeated here on purpose. The tests climb from the list itself, to turning user text
 * into a canonical name, to turning that name into a command word and back. They share no state
 * and can run in any order.
 */
#include "protocol/purposes.h"

#include <gtest/gtest.h>

#include <set>

namespace ozmira::protocol {
namespace {

// Rows are compared by index, so moving a purpose fails this test even when its texts are
// unchanged.
TEST(SupportedModelPurposes, SeventeenRowsInOrder) {
  struct Row {
    std::string purpose;
    std::string label;
    std::string description;
  };
  // Row has no column for vision or for the current model, because those expectations follow from
  // the purpose name or are the same for the whole list.
  const Row expected[] = {
      {"brain_thinking", "Thinking", "Primary reasoning, coding, and tool-use model"},
      {"tool_multimodal", "Multimodal", "Analyzes images, video frames, and rich files"},
      {"context_compression", "Compression", "Summarizes long chain context when budgets tighten"},
      {"importance_assessment", "Importance", "Scores node importance for compression and retention"},
      {"memory_narrative", "Memory Narrative", "Writes narrative summaries for episodic memory"},
      {"memory_generator", "Memory Generator", "Generates durable memory content from recent experience"},
      {"memory_episode_extractor", "Episode Extract", "Extracts episodic memory units from chain activity"},
      {"memory_cognition_extractor", "Cognition Extract", "Extracts cognition nodes from experience"},
      {"recall_memory_summary", "Recall Summary", "Summarizes recalled memories for injection"},
      {"auto_recall_query", "Auto Recall Query", "Builds memory search queries for async auto-recall"},
      {"auto_recall_refine", "Auto Recall Refine", "Refines auto-recall hits into concise memory reminders"},
      {"memory_cognition_dedup", "Cognition Dedup", "Merges or rejects overlapping cognition nodes"},
      {"memory_step_experience_extractor", "Step Experience", "Learns per-step tool and workflow experience"},
      {"memory_task_experience_summarizer", "Task Experience", "Summarizes whole-task experience for later reuse"},
      {"memory_operation_detail_learner", "Operation Detail", "Learns detailed operation patterns from tool use"},
      {"tool_param_validator", "Tool Validator", "Validates and repairs tool call parameters"},
      {"default", "Default", "Fallback model route when a purpose has no assignment"},
  };
  auto purposes = SupportedModelPurposes();
  // Stops the test on a size mismatch, because the loop below indexes expected with the bound of
  // purposes and an extra row would read past the array.
  ASSERT_EQ(purposes.size(), std::size(expected));
  for (size_t i = 0; i < purposes.size(); ++i) {
    // Adds the purpose name to a failure inside the loop, which would otherwise not tell which row
    // was wrong.
    SCOPED_TRACE(expected[i].purpose);
    EXPECT_EQ(purposes[i].Purpose, expected[i].purpose);
    EXPECT_EQ(purposes[i].Label, expected[i].label);
    EXPECT_EQ(purposes[i].Description, expected[i].description);
    // Only tool_multimodal may demand vision; for the other 16 rows the comparison on the right is
    // false.
    EXPECT_EQ(purposes[i].RequiresVision, expected[i].purpose == "tool_multimodal");
    // The catalogue knows no assignments, so both signs of a current model must be unset: the ID
    // is 0 and the optional holds nothing.
    EXPECT_EQ(purposes[i].CurrentModelID, 0u);
    EXPECT_FALSE(purposes[i].CurrentModel);
  }
}

// Guards against handing out shared storage. The first list is relabelled and grown to 18 rows; if
// the second call saw either change, it would report 18 rows or the label "changed".
TEST(SupportedModelPurposes, EachCallIsAFreshList) {
  auto first = SupportedModelPurposes();
  first[0].Label = "changed";
  first.push_back(first[1]);
  auto second = SupportedModelPurposes();
  EXPECT_EQ(second.size(), 17u);
  EXPECT_EQ(second[0].Label, "Thinking");
}

// Each alias must lead to its purpose, and each canonical name must map to itself, so normalising
// a name a second time changes nothing.
TEST(NormalizeModelPurpose, CanonicalNamesAndEveryAlias) {
  struct Case {
    std::string purpose;
    std::vector<std::string> aliases;
  };
  const Case cases[] = {
      {"brain_thinking", {"brain", "think", "thinking"}},
      {"tool_multimodal", {"media", "vision", "multimodal"}},
      {"context_compression", {"context", "compress", "compression"}},
      {"importance_assessment", {"important", "importance"}},
      {"memory_narrative", {"narrative", "memory-narrative"}},
      {"memory_generator", {"generator", "memory-generator"}},
      {"memory_episode_extractor", {"episode", "memory-episode", "episode-extract"}},
      {"memory_cognition_extractor", {"cognition", "memory-cognition", "cognition-extract"}},
      {"recall_memory_summary", {"recall", "recall-summary"}},
      {"auto_recall_query", {"auto-query", "recall-query", "auto-recall-query"}},
      {"auto_recall_refine", {"auto-refine", "recall-refine", "auto-recall-refine"}},
      {"memory_cognition_dedup", {"dedup", "cognition-dedup"}},
      {"memory_step_experience_extractor", {"step", "step-experience"}},
      {"memory_task_experience_summarizer", {"task", "task-experience"}},
      {"memory_operation_detail_learner", {"operation", "operation-detail"}},
      {"tool_param_validator", {"tool-validator", "param-validator"}},
      {"default", {"fallback"}},
  };
  size_t aliasCount = 0;
  // Collects aliases across all purposes. insert gives false in second when an alias was listed
  // before, which catches one word claimed by two purposes.
  std::set<std::string> seen;
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeModelPurpose(c.purpose), c.purpose);
    for (const auto& alias : c.aliases) {
      EXPECT_EQ(NormalizeModelPurpose(alias), c.purpose) << alias;
      EXPECT_TRUE(seen.insert(alias).second) << alias;
      ++aliasCount;
    }
  }
  // Guards the table above: dropping an alias from it by mistake would otherwise just test less.
  // An alias added to the catalogue alone is not noticed here, so extend the table and this count
  // together.
  EXPECT_EQ(aliasCount, 40u);
}

// Lookup wants the whole text after trimming and lower-casing. Hyphens and underscores are not
// interchangeable: "recall-query" is an alias, but "recall_query" matches nothing.
TEST(NormalizeModelPurpose, TrimsAndFoldsCaseButNothingElse) {
  struct Case {
    std::string text;
    std::string purpose;
  };
  const Case cases[] = {
      {"", "brain_thinking"},
      {"   \t\n", "brain_thinking"},
      {"  ViSiOn \t", "tool_multimodal"},
      {"MEMORY_NARRATIVE", "memory_narrative"},
      {"Memory-Narrative", "memory_narrative"},
      {"fallback", "default"},
      {"\u00a0default\u3000", "default"},
      {"THIN\u212aING", "brain_thinking"},  // the Kelvin sign lower-cases to "k"
      {"recall_query", ""},
      {"memory-generator-x", ""},
      {"brain thinking", ""},
      {"unknown", ""},
      {"\xff", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeModelPurpose(c.text), c.purpose) << c.text;
  }
}

// Checks both directions, so a command word shown to the user can be typed back and reach the same
// purpose.
TEST(ModelPurposeCommandName, CommandWordsNormaliseBack) {
  struct Case {
    std::string purpose;
    std::string word;
  };
  // The word is a choice of its own and not simply the first alias: importance_assessment uses
  // "importance", not "important", and default keeps its canonical name instead of "fallback".
  const Case cases[] = {
      {"brain_thinking", "thinking"},
      {"tool_multimodal", "multimodal"},
      {"context_compression", "compression"},
      {"importance_assessment", "importance"},
      {"memory_narrative", "memory-narrative"},
      {"memory_generator", "memory-generator"},
      {"memory_episode_extractor", "episode"},
      {"memory_cognition_extractor", "cognition"},
      {"recall_memory_summary", "recall"},
      {"auto_recall_query", "auto-recall-query"},
      {"auto_recall_refine", "auto-recall-refine"},
      {"memory_cognition_dedup", "cognition-dedup"},
      {"memory_step_experience_extractor", "step"},
      {"memory_task_experience_summarizer", "task"},
      {"memory_operation_detail_learner", "operation"},
      {"tool_param_validator", "tool-validator"},
      {"default", "default"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModelPurposeCommandName(c.purpose), c.word) << c.purpose;
    EXPECT_EQ(NormalizeModelPurpose(c.word), c.purpose) << c.word;
  }
  // The argument is normalised before the word is looked up: " VISION " becomes tool_multimodal
  // and then "multimodal". Blank text therefore yields "thinking", while unknown text yields "".
  EXPECT_EQ(ModelPurposeCommandName(" VISION "), "multimodal");
  EXPECT_EQ(ModelPurposeCommandName(""), "thinking");
  EXPECT_EQ(ModelPurposeCommandName("fallback"), "default");
  EXPECT_EQ(ModelPurposeCommandName("nonsense"), "");
}

}  // namespace
}  // namespace ozmira::protocol
