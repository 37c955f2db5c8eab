#pragma once

// Which nodes the timeline shows and how they group into units: tool calls
// paired with their results, hidden tools and blank nodes dropped, runs of
// thinking merged, related tools (and the background-command completions
// after them) grouped, and the compact view's turns.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "base/json_packed.h"
#include "protocol/records.h"

namespace ozmira::tui {

// A tool's arguments, read in place: `members` lies in `block`, the packed
// content of the call (or, for arguments sent as a text, their own).
struct timelineArgs {
  base::json::PackedObject block;
  base::json::PackedMembers members;
};

// One tool invocation as the timeline shows it.
struct timelineTool {
  std::string Key;     // "tool:" and the call id, else a node key
  std::string Name;    // never blank ("tool" when the nodes give none)
  std::string Family;  // timelineToolFamily of Name
  protocol::Node Call;  // all empty for a result without a call
  std::optional<protocol::Node> Result;  // absent while running
  timelineArgs Args;
  std::string CallID;
  int64_t Sequence = 0;
};

// One entry of the timeline: a message (HasNode), a run of thoughts, or
// tools and command-complete system nodes.
struct timelineUnit {
  protocol::Node Node;
  bool HasNode = false;
  std::vector<timelineTool> Tools;
  std::vector<protocol::Node> Thoughts;
  std::vector<protocol::Node> SystemNodes;
};

// The tool name of a node: its content's "tool_name", else "name".
std::string toolNodeName(const protocol::Node& node);
// Whether the node's content "success" is the boolean false.
bool timelineNodeFailed(const protocol::Node& node);
// "send_message", "set_idle_mode" and "idle_mode", after trimming,
// lower-casing and "-" made "_".
bool hiddenTimelineToolName(std::string_view name);
// A call of a hidden tool, or its result unless the result failed.
bool hiddenTimelineNode(const protocol::Node& node);

// The first non-blank of the content's "call_id" and "tool_call_id", else
// the metadata's "call_id" text, trimmed.
std::string timelineCallID(const protocol::Node& node);
// The content's "args", else "arguments": an object, or a text holding
// one; else none. Large arguments sent as a text are parsed once: asked
// again for the same content, the last of them is given back.
timelineArgs timelineToolArgs(const protocol::Node& node);
// "terminal", "read", "edit", "write" for their known tool names; any other
// name normalised ("tool" when blank).
std::string timelineToolFamily(std::string_view name);
// "explore" for reads and terminal commands, "research" for fetch and
// search, else the family itself.
std::string timelineToolGroupFamily(std::string_view family);
std::string timelineUnitGroupFamily(const timelineUnit& unit);
// A system node telling that a background command completed.
bool isCommandCompleteSystemNode(const protocol::Node& node);

timelineTool newTimelineTool(const protocol::Node& call, const protocol::Node* result);

std::vector<timelineUnit> timelineUnits(const std::vector<protocol::Node>& nodes);
bool compactTimelineNode(const protocol::Node& node);
std::vector<protocol::Node> filterCompactTimelineNodes(const std::vector<protocol::Node>& nodes);

// Whether a shown tool call has no result yet.
bool chainHasRunningTool(const std::vector<protocol::Node>& nodes);

// What the grouping reads of one node, worked out once per node version.
struct timelineNodeFacts {
  enum kind : uint8_t { other, perception, transmission, thinking, summary, system, toolCall, toolResult };
  kind type = other;
  bool hidden = false;           // hiddenTimelineNode
  bool hiddenName = false;       // hiddenTimelineToolName of the tool name
  bool failed = false;           // timelineNodeFailed
  bool blank = false;            // timelineNodeText blank after trimming
  bool commandComplete = false;  // isCommandCompleteSystemNode
  int32_t callID = -1;           // interned timelineCallID, -1 when empty
  int32_t groupFamily = -1;      // interned group family of the tool name, -1 when blank
  int32_t name = -1;             // interned lower-cased tool name, -1 when blank
  int32_t pieces = 1;            // units a message is planned as, one per piece of its text
};

// Interned texts (call ids, group families) of one chain's facts.
class timelineInterner {
 public:
  // The group families "tool" and "explore" always have these ids.
  static constexpr int32_t kTool = 0;
  static constexpr int32_t kExplore = 1;

  timelineInterner();
  int32_t intern(const std::string& text);
  int32_t size() const { return static_cast<int32_t>(ids_.size()); }
  void clear();

 private:
  std::unordered_map<std::string, int32_t> ids_;
};

timelineNodeFacts timelineFactsOf(const protocol::Node& node, timelineInterner& interner);

// The units as positions into the node list: the flat form the render
// cache keeps, rebuilt in one pass over the facts without copying nodes.
struct timelineUnitPlan {
  struct tool {
    int32_t call = -1;    // position of the call, -1 for a result alone
    int32_t result = -1;  // position of the paired result, -1 while running
  };
  struct unit {
    int32_t node = -1;  // the message's position
    int32_t piece = 0;  // which piece of the message's text, when it is cut
    int32_t toolBegin = 0, toolEnd = 0;
    int32_t thoughtBegin = 0, thoughtEnd = 0;
    int32_t systemBegin = 0, systemEnd = 0;
    int32_t groupFamily = -1;  // -1 for messages and thoughts
  };
  std::vector<unit> units;
  std::vector<tool> tools;
  std::vector<int32_t> thoughts;
  std::vector<int32_t> systems;
  // The index among the planned nodes at which each unit was opened.
  std::vector<int32_t> unitStarts;
  // How many nodes the plan covers.
  int32_t planned = 0;
  // Kept between plans so planning allocates nothing once warm, and so a
  // plan can be extended: per call id the first result's and the first
  // call's index and the number of calls; per node whether a call took it
  // as its result.
  std::vector<int32_t> firstResult;
  std::vector<int32_t> firstCall;
  std::vector<int32_t> callsWithID;
  std::vector<char> consumed;
  std::vector<int32_t> selection;
};

// Plans the units of the nodes at `selection` (positions into facts, in
// order; every position when null); `interned` is the size of the interner
// the facts were made with.
void planTimelineUnits(const std::vector<timelineNodeFacts>& facts, const std::vector<int32_t>* selection,
                       int32_t interned, timelineUnitPlan& plan);
// The plan of every node, as planTimelineUnits with no selection gives,
// from a plan of every node made that way when only nodes after the
// planned ones were added since: the units a new node changes (a call it
// answers, a result it claims, the last unit it joins) and those after are
// planned again, the others kept. The number of leading units that stand
// as they were.
size_t extendTimelineUnits(const std::vector<timelineNodeFacts>& facts, int32_t interned, timelineUnitPlan& plan);
// The positions the compact view keeps.
void selectCompactTimelineNodes(const std::vector<timelineNodeFacts>& facts, std::vector<int32_t>& out);
bool factsHaveRunningTool(const std::vector<timelineNodeFacts>& facts, int32_t callIDs,
                          std::vector<int32_t>& scratch);

// The tool record of one planned tool, with copies of its nodes.
timelineTool materializeTimelineTool(const timelineUnitPlan::tool& planned, const std::vector<protocol::Node>& nodes);
// The unit record of one planned unit, with copies of its nodes.
timelineUnit materializeTimelineUnit(const timelineUnitPlan& plan, const timelineUnitPlan::unit& unit,
                                     const std::vector<protocol::Node>& nodes);

}  // namespace ozmira::tui
