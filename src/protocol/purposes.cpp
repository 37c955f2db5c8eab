/*
 * Resolves what a user types for a model purpose, be it a canonical name or an alias, to one row
 * of a fixed table. Both text lookups go through the same search and differ just in the column
 * they return, so they accept the same words. The list of supported purposes is built from that
 * table too, in its order.
 */
#include "protocol/purposes.h"

#include <array>
#include <utility>


#include "base/format.h"

namespace ozmira::protocol {

namespace {

// The views point at string literals, so rows own nothing and stay valid for the program's life.
struct PurposeRow {
  std::string_view purpose;
  std::string_view label;
  std::string_view description;
  // True for the multimodal row alone.
  bool requiresVision;
  std::string_view commandName;
  // Up to three aliases; unused places stay empty.
  std::array<std::string_view, 3> aliases;
};

// Every command word is the purpose's canonical name or one of its aliases,
// so normalising a command word gives its purpose back.
const std::array<PurposeRow, 17> kPurposes = {{
    {"brain_thinking", "Thinking", "Primary reasoning, coding, and tool-use model", false, "thinking",
     {"brain", "think", "thinking"}},
    {"tool_multimodal", "Multimodal", "Analyzes images, video frames, and rich files", true, "multimodal",
     {"media", "vision", "multimodal"}},
    {"context_compression", "Compression", "Summarizes long chain context when budgets tighten", false,
     "compression", {"context", "compress", "compression"}},
    {"importance_assessment", "Importance", "Scores node importance for compression and retention", false,
     "importance", {"important", "importance"}},
    {"memory_narrative", "Memory Narrative", "Writes narrative summaries for episodic memory", false,
     "memory-narrative", {"narrative", "memory-narrative"}},
    {"memory_generator", "Memory Generator", "Generates durable memory content from recent experience", false,
     "memory-generator", {"generator", "memory-generator"}},
    {"memory_episode_extractor", "Episode Extract", "Extracts episodic memory units from chain activity", false,
     "episode", {"episode", "memory-episode", "episode-extract"}},
    {"memory_cognition_extractor", "Cognition Extract", "Extracts cognition nodes from experience", false,
     "cognition", {"cognition", "memory-cognition", "cognition-extract"}},
    {"recall_memory_summary", "Recall Summary", "Summarizes recalled memories for injection", false, "recall",
     {"recall", "recall-summary"}},
    {"auto_recall_query", "Auto Recall Query", "Builds memory search queries for async auto-recall", false,
     "auto-recall-query", {"auto-query", "recall-query", "auto-recall-query"}},
    {"auto_recall_refine", "Auto Recall Refine", "Refines auto-recall hits into concise memory reminders", false,
     "auto-recall-refine", {"auto-refine", "recall-refine", "auto-recall-refine"}},
    {"memory_cognition_dedup", "Cognition Dedup", "Merges or rejects overlapping cognition nodes", false,
     "cognition-dedup", {"dedup", "cognition-dedup"}},
    {"memory_step_experience_extractor", "Step Experience", "Learns per-step tool and workflow experience", false,
     "step", {"step", "step-experience"}},
    {"memory_task_experience_summarizer", "Task Experience", "Summarizes whole-task experience for later reuse",
     false, "task", {"task", "task-experience"}},
    {"memory_operation_detail_learner", "Operation Detail", "Learns detailed operation patterns from tool use",
     false, "operation", {"operation", "operation-detail"}},
    {"tool_param_validator", "Tool Validator", "Validates and repairs tool call parameters", false,
     "tool-validator", {"tool-validator", "param-validator"}},
    {"default", "Default", "Fallback model route when a purpose has no assignment", false, "default",
     {"fallback"}},
}};

// Returns a pointer into the static table, or null for an unknown word. " Vision " is trimmed and
// lowered to "vision", matches no canonical name, and is then found among the aliases of
// "tool_multimodal".
const PurposeRow* findPurpose(std::string_view text) {
  std::string word = base::toLower(base::trimSpace(text));
  // Blank input means the first row, "brain_thinking", and not the row named "default". Moving
  // another row to the front would change this.
  if (word.empty()) return &kPurposes[0];
  // Canonical names are tried over the whole table before any alias, so an alias in an early row
  // cannot hide a later row's own name.
  for (const auto& row : kPurposes) {
    if (word == row.purpose) return &row;
  }
  for (const auto& row : kPurposes) {
    for (std::string_view alias : row.aliases) {
      // Skips the unused places of rows with fewer than three aliases.
      if (!alias.empty() && word == alias) return &row;
    }
  }
  return nullptr;
}

}  // namespace

// Builds a new list on each call, leaving out the command names and aliases. The order is that of
// the table, so the thinking purpose comes first.
std::vector<ModelPurpose> SupportedModelPurposes() {
  std::vector<ModelPurpose> out;
  out.reserve(kPurposes.size());
  for (const auto& row : kPurposes) {
    ModelPurpose purpose;
    purpose.Purpose = row.purpose;
    purpose.Label = row.label;
    purpose.Description = row.description;
    purpose.RequiresVision = row.requiresVision;
    out.push_back(std::move(purpose));
  }
  return out;
}

// An empty result means the word is unknown. It never stands for blank input, which gives
// "brain_thinking".
std::string NormalizeModelPurpose(std::string_view text) {
  const PurposeRow* row = findPurpose(text);
  return row ? std::string(row->purpose) : std::string();
}

// Takes an alias as well as a canonical name: "media" gives "multimodal", and so does
// "tool_multimodal". Unknown words give an empty string.
std::string ModelPurposeCommandName(std::string_view text) {
  const PurposeRow* row = findPurpose(text);
  return row ? std::string(row->commandName) : std::string();
}

}  // namespace ozmira::protocol
