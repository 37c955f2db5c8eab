#pragma once

// The memory panel's data: seven keys of the runtime's configuration (two
// learning switches and five vector-setup fields) taken from the settings
// schema, or made up from their defaults when the schema lacks them; the
// readiness of vector setup; the rows shown; the selection.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui {

enum memoryEntryKind : int {
  memoryEntryLearning = 0,
  memoryEntrySetup = 1,
};

struct memoryEntry {
  std::string Key;
  memoryEntryKind Kind = memoryEntryLearning;
  std::string Title;
  std::string Description;
  protocol::ConfigField Field;
  // On a learning row while setup is incomplete: "needs " and the missing
  // items; empty otherwise.
  std::string ReadyHint;
};

inline constexpr std::string_view kVectorBackendKey = "vector_store.backend";

// The schema's first field with the key, else one made up of the key, the
// type and the default (as value too).
protocol::ConfigField memoryField(const Model& m, std::string_view key, std::string_view type,
                                  const base::json::Value& fallback);

// The seven fields by key.
std::map<std::string, protocol::ConfigField> memoryFieldMap(const Model& m);

// A number truncated toward zero; a text trimmed and read as a number from
// its start (0 when none); anything else 0.
int64_t configValueInt(const base::json::Value& value);

struct memoryReadiness {
  bool ready = false;
  // "embedding model", "embedding dimensions", "vector store backend", as
  // missing, in that order.
  std::vector<std::string> missing;
};

// Whether the values (never the defaults) complete vector setup.
memoryReadiness memoryVectorReady(const std::map<std::string, protocol::ConfigField>& fields);

// The missing items joined by ", ".
std::string memoryMissingText(const memoryReadiness& readiness);

// The two learning rows, then the five setup rows unless setup is ready,
// not in focus and both switches are off.
std::vector<memoryEntry> memoryEntries(const Model& m);

// memoryIndex inside the rows (0 when there are none).
void clampMemorySelection(Model& m);

// The row at memoryIndex, when the index is inside the rows.
std::optional<memoryEntry> selectedMemoryEntry(const Model& m);

// The first row of setup selected (after the setup focus is set).
void selectFirstMemorySetupRow(Model& m);

// The options an edit of the field cycles through: the field's own, or
// "in-process" and "milvus" for the backend without any.
std::vector<base::json::Value> memoryFieldOptions(const protocol::ConfigField& field);

// Opens the panel on its first row, nothing edited and no setup focus;
// loading when no schema is held.
void openMemory(Model& m);

}  // namespace ozmira::tui
