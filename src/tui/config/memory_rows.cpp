/*
 * Builds the memory panel's rows by laying a fixed table of settings over the schema held in the
 * model, with a made-up field wherever the schema lacks a key. The rows are computed from the
 * model on each call and not stored, so the selection is a bare index that can fall outside the
 * list when it shrinks. Readiness of the vector setup is derived from the same fields and decides
 * both the hint on the learning rows and whether the setup rows are listed at all.
 */
#include "tui/config/memory_rows.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/format.h"
#include "tui/config/settings_values.h"

namespace ozmira::tui {
namespace {

// The fixed part of a row. Type and defaults matter only for a key the schema lacks; otherwise the
// schema's own field is used.
struct memoryRowSpec {
  std::string_view key;
  memoryEntryKind kind;
  std::string_view title;
  std::string_view description;
  std::string_view type;
  // The default where the schema lacks the key: a boolean row's is false,
  // an integer row's the number, a text row's the text.
  double defaultNumber = 0;
  std::string_view defaultText = "";
};

constexpr std::string_view kEmbeddingModelKey = "memory.embedding.model";
constexpr std::string_view kEmbeddingDimensionsKey = "memory.embedding.dimensions";

// The order is the display order, and the two learning rows must stay first: memoryEntries hides
// the setup rows by cutting the list after two.
constexpr memoryRowSpec kMemoryRows[] = {
    {"memory.periodic_learning.episodic_enabled", memoryEntryLearning, "Episodic Learning",
     "从近期经历提炼情景记忆。", "boolean"},
    {"memory.periodic_learning.cognition_enabled", memoryEntryLearning, "Cognition Learning",
     "从近期经历提炼认知节点。", "boolean"},
    {kEmbeddingModelKey, memoryEntrySetup, "Embedding Model", "向量化模型名称。", "string"},
    {kEmbeddingDimensionsKey, memoryEntrySetup, "Embedding Dimensions", "向量维度。", "integer", 1536},
    {kVectorBackendKey, memoryEntrySetup, "Vector Backend", "in-process 或 milvus。", "string", 0, "in-process"},
    {"memory.embedding.api_base", memoryEntrySetup, "Embedding API Base", "可选自定义 API base。", "string"},
    {"memory.embedding.api_key", memoryEntrySetup, "Embedding API Key", "可选 API key（secret）。", "string"},
};

constexpr std::string_view kEmbeddingAPIKeyKey = "memory.embedding.api_key";

base::json::Value memoryDefault(const memoryRowSpec& row) {
  if (row.type == "boolean") return base::json::Value(false);
  if (row.type == "integer") return base::json::Value(row.defaultNumber);
  return base::json::Value(std::string(row.defaultText));
}

// Judges the displayed form of the value, so a text of blanks alone counts as not set.
bool memoryValueBlank(const base::json::Value& value) { return base::trimSpace(formatConfigScalar(value)).empty(); }

// Drops the fraction towards zero, 2.9 to 2 and -2.9 to -2, and saturates at the ends of the
// range, since casting a double that int64 cannot hold is undefined behaviour.
int64_t truncatedToInt(double number) {
  if (std::isnan(number)) return 0;
  constexpr double kLimit = 9223372036854775807.0;  // 2^63, the first double past int64's range
  if (number >= kLimit) return std::numeric_limits<int64_t>::max();
  if (number <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::trunc(number));
}

}  // namespace

// The first field with the key wins, in module order, and is returned as the schema gives it, even
// if its type differs from the one asked for.
protocol::ConfigField memoryField(const Model& m, std::string_view key, std::string_view type,
                                  const base::json::Value& fallback) {
  for (const protocol::ConfigModule& module : m.settingsModules) {
    for (const protocol::ConfigField& field : module.Fields) {
      if (field.Key == key) return field;
    }
  }
  protocol::ConfigField made;
  made.Key = std::string(key);
  made.Type = std::string(type);
  made.Default = base::json::deepCopy(fallback);
  // The value is filled in as well as the default, so readiness and editing work on a made-up
  // field as on a real one.
  made.Value = base::json::deepCopy(fallback);
  // A key is a secret whatever the schema did not say: never drawn.
  made.Secret = key == kEmbeddingAPIKeyKey;
  return made;
}

// Holds an entry for each row of the table, which lets memoryEntries look fields up without
// checking for a missing key.
std::map<std::string, protocol::ConfigField> memoryFieldMap(const Model& m) {
  std::map<std::string, protocol::ConfigField> fields;
  for (const memoryRowSpec& row : kMemoryRows) {
    fields.emplace(std::string(row.key), memoryField(m, row.key, row.type, memoryDefault(row)));
  }
  return fields;
}

int64_t configValueInt(const base::json::Value& value) {
  // Going through double lets an unsigned number above int64's maximum saturate instead of turning
  // negative.
  if (value.is_number_unsigned()) return truncatedToInt(value.get<double>());
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number()) return truncatedToInt(value.get<double>());
  if (!value.is_string()) return 0;
  std::string_view text = base::trimSpace(value.get_ref<const std::string&>());
  // std::from_chars does not accept a leading plus sign.
  if (text.starts_with('+')) text.remove_prefix(1);
  // Digits only: the parser would also read "inf" and "nan".
  const std::string_view magnitude = text.starts_with('-') ? text.substr(1) : text;
  if (magnitude.empty() || !(std::isdigit(static_cast<unsigned char>(magnitude.front())) || magnitude.front() == '.')) {
    return 0;
  }
  double number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Text without a leading number and numbers beyond double's range, such as "1e999", give 0. Only
  // the error code is looked at, so "768 dims" reads as 768.
  if (ec != std::errc()) return 0;
  return truncatedToInt(number);
}

// Collects everything that is missing instead of stopping at the first gap. A blank model with
// 1536 dimensions and the "in-process" backend leaves just "embedding model" in the list.
memoryReadiness memoryVectorReady(const std::map<std::string, protocol::ConfigField>& fields) {
  const auto value = [&](std::string_view key) -> base::json::Value {
    const auto found = fields.find(std::string(key));
    return found == fields.end() ? base::json::Value() : found->second.Value;
  };
  memoryReadiness readiness;
  if (memoryValueBlank(value(kEmbeddingModelKey))) readiness.missing.emplace_back("embedding model");
  // Null, unreadable text, zero and negative numbers all end up here as not set.
  if (configValueInt(value(kEmbeddingDimensionsKey)) <= 0) readiness.missing.emplace_back("embedding dimensions");
  if (memoryValueBlank(value(kVectorBackendKey))) readiness.missing.emplace_back("vector store backend");
  readiness.ready = readiness.missing.empty();
  return readiness;
}

std::string memoryMissingText(const memoryReadiness& readiness) {
  std::string out;
  for (const std::string& item : readiness.missing) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// Readiness is computed before the loop because the loop moves the fields out of the map.
std::vector<memoryEntry> memoryEntries(const Model& m) {
  std::map<std::string, protocol::ConfigField> fields = memoryFieldMap(m);
  const memoryReadiness readiness = memoryVectorReady(fields);
  const std::string hint = readiness.ready ? "" : "needs " + memoryMissingText(readiness);
  std::vector<memoryEntry> rows;
  bool learningOn = false;
  for (const memoryRowSpec& spec : kMemoryRows) {
    protocol::ConfigField& field = fields[std::string(spec.key)];
    const bool learning = spec.kind == memoryEntryLearning;
    // Has to read the value before the field is moved into the row below.
    if (learning) learningOn = learningOn || configValueBool(field.Value);
    rows.push_back({std::string(spec.key), spec.kind, std::string(spec.title), std::string(spec.description),
                    std::move(field), learning ? hint : ""});
  }
  // Setup rows disappear only when nothing is missing, the user did not ask for them and both
  // learning switches are off; seven rows then become two.
  if (readiness.ready && !m.memorySetupFocus && !learningOn) rows.resize(2);
  return rows;
}

// Needed after anything that may shorten the list: index 6 of seven rows becomes 1 when two are
// left.
void clampMemorySelection(Model& m) {
  const auto n = static_cast<int64_t>(memoryEntries(m).size());
  m.memoryIndex = n == 0 ? 0 : std::clamp<int64_t>(m.memoryIndex, 0, n - 1);
}

// An index outside the current rows gives no entry rather than the nearest one, so a caller cannot
// save to a row that was not selected.
std::optional<memoryEntry> selectedMemoryEntry(const Model& m) {
  std::vector<memoryEntry> rows = memoryEntries(m);
  if (m.memoryIndex < 0 || m.memoryIndex >= static_cast<int64_t>(rows.size())) return std::nullopt;
  return std::move(rows[static_cast<size_t>(m.memoryIndex)]);
}

// Leaves the selection where it is, apart from the clamp, when the setup rows are hidden; callers
// that want them shown set memorySetupFocus first.
void selectFirstMemorySetupRow(Model& m) {
  clampMemorySelection(m);
  const std::vector<memoryEntry> rows = memoryEntries(m);
  const auto first = std::find_if(rows.begin(), rows.end(),
                                  [](const memoryEntry& row) { return row.Kind == memoryEntrySetup; });
  if (first != rows.end()) m.memoryIndex = first - rows.begin();
}

// The schema's choices take precedence over the built-in pair for the backend. An empty result
// means the field is edited as text.
std::vector<base::json::Value> memoryFieldOptions(const protocol::ConfigField& field) {
  if (!field.Enum.empty()) return field.Enum;
  if (field.Key == kVectorBackendKey) return {base::json::Value("in-process"), base::json::Value("milvus")};
  return {};
}

void openMemory(Model& m) {
  m.mode = modeMemory;
  m.memoryIndex = 0;
  m.memoryEditing = false;
  m.memorySetupFocus = false;
  m.settingsEditing = false;
  m.settingsInput.blur();
  // Settings already loaded are shown at once while the fresh schema is on its way.
  m.memoryLoading = m.settingsModules.empty();
  clampMemorySelection(m);
}

}  // namespace ozmira::tui
