/*
 * Turns a list of protocol nodes into the units the timeline draws: messages, runs of thoughts,
 * and groups of tool calls with their results and command completions. Nodes are first boiled down
 * to facts with interned ids; planning works on those facts and records positions, and the nodes
 * are read again when a unit is materialised. Call ids are counted before anything is placed,
 * since a result may stand before or after its call. When nodes are appended, a plan can be
 * extended by replaying its tail from the earliest unit they touch.
 */
#include "tui/timeline/timeline_units.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "base/format.h"
#include "tui/kit/json_text.h"
#include "tui/timeline/timeline_values.h"

namespace ozmira::tui {
namespace {

// Names are kept in the form normalisedToolName gives, lower case with underscores; an entry with
// a capital or a hyphen would match nothing.
const std::set<std::string, std::less<>>& hiddenTimelineTools() {
  static const std::set<std::string, std::less<>> tools{"send_message", "set_idle_mode", "idle_mode"};
  return tools;
}

std::string normalisedToolName(std::string_view name) {
  std::string out = base::toLower(base::trimSpace(name));
  std::replace(out.begin(), out.end(), '-', '_');
  return out;
}

timelineNodeFacts::kind kindOf(const std::string& type) {
  static const std::map<std::string, timelineNodeFacts::kind, std::less<>> kinds{
      {"perception", timelineNodeFacts::perception}, {"transmission", timelineNodeFacts::transmission},
      {"thinking", timelineNodeFacts::thinking},     {"summary", timelineNodeFacts::summary},
      {"system", timelineNodeFacts::system},         {"tool_call", timelineNodeFacts::toolCall},
      {"tool_result", timelineNodeFacts::toolResult},
  };
  const auto it = kinds.find(type);
  return it == kinds.end() ? timelineNodeFacts::other : it->second;
}

std::string nodeKeyOrEmpty(const protocol::Node& node) {
  // A node with neither id nor sequence, like the empty call passed along with a lone result, gets
  // an empty key, which lets newTimelineTool turn to the result.
  if (node.ID.empty() && node.Sequence == 0) return {};
  return activityNodeKey(node);
}

// Builds the planned units in one pass, merging each new unit into the last
// one where the grouping rules allow.
class unitBuilder {
 public:
  unitBuilder(timelineUnitPlan& plan, int32_t explore) : plan_(plan), explore_(explore) {}

  // The index among the planned nodes of the node placed next.
  void nextIndex(int32_t index) { index_ = index; }

  // A unit holds a half-open range of the plan's shared thought list. Growing it by one is right
  // because the last unit's range ends where the list ends, so no unit but the last may be joined.
  void thought(int32_t at) {
    if (auto* p = last(); p && p->thoughtEnd > p->thoughtBegin) {
      plan_.thoughts.push_back(at);
      ++p->thoughtEnd;
      return;
    }
    auto& u = open();
    plan_.thoughts.push_back(at);
    u.thoughtEnd = u.thoughtBegin + 1;
  }

  void system(int32_t at) {
    // A completion counts as a member of the explore family, so it joins a group of reads and
    // terminal calls, or other completions, but not a run of thoughts or a message.
    if (auto* p = last(); p && p->node < 0 && (p->toolEnd > p->toolBegin || p->systemEnd > p->systemBegin) &&
                          p->groupFamily == explore_) {
      plan_.systems.push_back(at);
      ++p->systemEnd;
      return;
    }
    auto& u = open();
    plan_.systems.push_back(at);
    u.systemEnd = u.systemBegin + 1;
    u.groupFamily = explore_;
  }

  void tool(timelineUnitPlan::tool t, int32_t groupFamily) {
    if (auto* p = last(); p && p->node < 0 && p->groupFamily == groupFamily) {
      plan_.tools.push_back(t);
      ++p->toolEnd;
      return;
    }
    auto& u = open();
    plan_.tools.push_back(t);
    u.toolEnd = u.toolBegin + 1;
    u.groupFamily = groupFamily;
  }

  // Opens one unit per piece, all with the same start, and never joins an earlier unit; zero
  // pieces still give one.
  void message(int32_t at, int32_t pieces) {
    for (int32_t piece = 0; piece < std::max(pieces, 1); ++piece) {
      auto& u = open();
      u.node = at;
      u.piece = piece;
    }
  }

 private:
  timelineUnitPlan::unit* last() { return plan_.units.empty() ? nullptr : &plan_.units.back(); }
  // The new unit begins with empty ranges at the present ends of the lists, so it has to be opened
  // before its first member is pushed. The reference returned holds until the next unit is pushed.
  timelineUnitPlan::unit& open() {
    timelineUnitPlan::unit u;
    u.toolBegin = u.toolEnd = static_cast<int32_t>(plan_.tools.size());
    u.thoughtBegin = u.thoughtEnd = static_cast<int32_t>(plan_.thoughts.size());
    u.systemBegin = u.systemEnd = static_cast<int32_t>(plan_.systems.size());
    plan_.units.push_back(u);
    plan_.unitStarts.push_back(index_);
    return plan_.units.back();
  }

  timelineUnitPlan& plan_;
  int32_t explore_;
  int32_t index_ = 0;
};

// Pass 1 over the nodes at [begin, count): the first result and first call
// of each call id and the number of calls carrying it.
template <typename At>
void countCallIDs(const std::vector<timelineNodeFacts>& facts, At at, int32_t begin, int32_t count,
                  timelineUnitPlan& plan) {
  // Calls and results are recorded by their index among the planned nodes, which differs from
  // their position in the facts when a selection is in use; at() turns the first into the second.
  for (int32_t i = begin; i < count; ++i) {
    const timelineNodeFacts& f = facts[static_cast<size_t>(at(i))];
    if (f.callID < 0) continue;
    const auto id = static_cast<size_t>(f.callID);
    if (f.type == timelineNodeFacts::toolResult && plan.firstResult[id] < 0) {
      plan.firstResult[id] = i;
    } else if (f.type == timelineNodeFacts::toolCall) {
      if (plan.callsWithID[id]++ == 0) plan.firstCall[id] = i;
    }
  }
}

// Passes 2 and 3 over the nodes at [begin, count), after the units planned
// for those before: pairing, filtering and merging.
template <typename At>
void placeNodes(const std::vector<timelineNodeFacts>& facts, At at, int32_t begin, int32_t count,
                timelineUnitPlan& plan) {
  constexpr int32_t toolGroupFamily = timelineInterner::kTool;
  unitBuilder units(plan, timelineInterner::kExplore);
  for (int32_t i = begin; i < count; ++i) {
    const int32_t pos = at(i);
    const timelineNodeFacts& f = facts[static_cast<size_t>(pos)];
    units.nextIndex(i);
    if (f.type == timelineNodeFacts::toolCall) {
      int32_t result = -1;
      // By id the result may stand anywhere in the list, and calls that share an id all get its
      // first result.
      if (f.callID >= 0 && plan.firstResult[static_cast<size_t>(f.callID)] >= 0) {
        result = plan.firstResult[static_cast<size_t>(f.callID)];
      } else if (f.callID < 0 && i + 1 < count) {
        // Without an id just the very next planned node can answer, and it has to lack an id too
        // and carry the same name.
        const timelineNodeFacts& next = facts[static_cast<size_t>(at(i + 1))];
        // A call without a name is named "tool", interned as kTool.
        const int32_t name = f.name >= 0 ? f.name : timelineInterner::kTool;
        if (next.type == timelineNodeFacts::toolResult && next.callID < 0 && next.name == name) result = i + 1;
      }
      if (result >= 0) plan.consumed[static_cast<size_t>(result)] = 1;
      const int32_t resultPos = result >= 0 ? at(result) : -1;
      // A hidden tool's call comes into view when its result failed; while it waits or has
      // succeeded it is left out.
      if (f.hiddenName && !(resultPos >= 0 && facts[static_cast<size_t>(resultPos)].failed)) continue;
      units.tool({pos, resultPos}, f.groupFamily >= 0 ? f.groupFamily : toolGroupFamily);
    } else if (f.type == timelineNodeFacts::toolResult) {
      if (plan.consumed[static_cast<size_t>(i)]) continue;
      // A result standing before its call isn't marked as consumed yet when it is reached, so the
      // count from the first pass tells that a call of its id exists. Further results of an
      // answered id are dropped here as well.
      if (f.callID >= 0 && plan.callsWithID[static_cast<size_t>(f.callID)] > 0) continue;
      if (f.hidden) continue;
      units.tool({-1, pos}, f.groupFamily >= 0 ? f.groupFamily : toolGroupFamily);
    } else {
      // Blank summaries and completions keep their place; other blank nodes open no unit, so the
      // thoughts or tools on either side of one can still merge.
      if (f.type != timelineNodeFacts::summary && f.blank && !f.commandComplete) continue;
      if (f.type == timelineNodeFacts::thinking) {
        units.thought(pos);
      } else if (f.commandComplete) {
        units.system(pos);
      } else {
        units.message(pos, f.pieces);
      }
    }
  }
  // extendTimelineUnits takes this as the first node not planned yet.
  plan.planned = count;
}

// Facts of a whole list, for the one-off functions below.
struct listFacts {
  timelineInterner interner;
  std::vector<timelineNodeFacts> facts;

  explicit listFacts(const std::vector<protocol::Node>& nodes) {
    facts.reserve(nodes.size());
    for (const auto& n : nodes) facts.push_back(timelineFactsOf(n, interner));
  }
};

}  // namespace

std::string toolNodeName(const protocol::Node& node) { return firstText(node.Content, {"tool_name", "name"}); }

// Just a boolean false is a failure: a missing success, or the text "false", is not.
bool timelineNodeFailed(const protocol::Node& node) {
  const base::json::Value& success = valueAt(node.Content, "success");
  return success.is_boolean() && !success.get<bool>();
}

bool hiddenTimelineToolName(std::string_view name) {
  return hiddenTimelineTools().contains(normalisedToolName(name));
}

bool hiddenTimelineNode(const protocol::Node& node) {
  if (node.NodeType == "tool_call") return hiddenTimelineToolName(toolNodeName(node));
  if (node.NodeType == "tool_result") return hiddenTimelineToolName(toolNodeName(node)) && !timelineNodeFailed(node);
  return false;
}

std::string timelineCallID(const protocol::Node& node) {
  // The content goes before the metadata, whose id counts when it is a text. An empty return
  // leaves pairing to the neighbour rule in placeNodes.
  if (std::string id = firstText(node.Content, {"call_id", "tool_call_id"}); !id.empty()) return id;
  const base::json::Value& meta = valueAt(node.Metadata, "call_id");
  if (meta.is_string()) return std::string(base::trimSpace(meta.get_ref<const std::string&>()));
  return {};
}

namespace {

using Kind = base::json::PackedMembers::Kind;

// Arguments sent as a text, parsed and packed; none when the text holds no
// object.
std::optional<timelineArgs> parsedArgs(std::string_view text) {
  auto parsed = base::json::parse(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  base::json::numbersThroughDouble(*parsed);
  timelineArgs args{base::json::PackedObject::fromValue(std::move(*parsed)), {}};
  args.members = args.block.members();
  return args;
}

// A tool is read again whenever its unit changes (its result arrives, it
// is opened or closed); arguments of megabytes sent as a text are long to
// parse, so the last large ones are kept with the content they came from.
constexpr size_t kKeptArgsBytes = 64 * 1024;
struct keptArgs {
  base::json::PackedObject content;
  timelineArgs args;
};
// One entry per thread, so no lock is needed; the next large arguments replace it.
thread_local keptArgs lastLargeArgs;

}  // namespace

timelineArgs timelineToolArgs(const protocol::Node& node) {
  for (const char* key : {"args", "arguments"}) {
    const auto member = node.Content.members().find(key);
    if (!member) continue;
    if (member->kind == Kind::Object) return {node.Content, member->members()};
    if (member->kind != Kind::Text) continue;
    const bool large = member->bytes.size() >= kKeptArgsBytes;
    // The entry is matched by the whole content, not by the key: equal content runs through this
    // loop the same way, so the answer fits whichever key it was read from. Texts under 65536
    // bytes are parsed each time.
    if (large && lastLargeArgs.content == node.Content) return lastLargeArgs.args;
    std::optional<timelineArgs> args = parsedArgs(member->bytes);
    if (!args) continue;
    if (large) lastLargeArgs = {node.Content, *args};
    return *args;
  }
  return {};
}

std::string timelineToolFamily(std::string_view name) {
  static const std::map<std::string, std::string, std::less<>> families{
      {"bash", "terminal"},       {"shell", "terminal"},     {"terminal", "terminal"},
      {"run_command", "terminal"}, {"write_stdin", "terminal"}, {"exec_command", "terminal"},
      {"read", "read"},           {"readfile", "read"},      {"read_file", "read"},
      {"file_reader", "read"},    {"edit_file", "edit"},     {"file_editor", "edit"},
      {"apply_patch", "edit"},    {"write_file", "write"},   {"file_writer", "write"},
      {"create_file", "write"},
  };
  std::string normalised = normalisedToolName(name);
  // A nameless tool falls in the family "tool"; a name outside the table is its own family, so
  // "Web-Search" gives "web_search".
  if (normalised.empty()) return "tool";
  const auto it = families.find(normalised);
  return it == families.end() ? normalised : it->second;
}

// Decides which neighbours merge: bash followed by read_file makes one unit of two members, while
// edit_file after them opens another.
std::string timelineToolGroupFamily(std::string_view family) {
  if (family == "read" || family == "terminal") return "explore";
  if (family == "fetch" || family == "search") return "research";
  return std::string(family);
}

std::string timelineUnitGroupFamily(const timelineUnit& unit) {
  if (!unit.Tools.empty()) return timelineToolGroupFamily(unit.Tools.front().Family);
  if (!unit.SystemNodes.empty()) return "explore";
  return {};
}

bool isCommandCompleteSystemNode(const protocol::Node& node) {
  if (node.NodeType != "system") return false;
  const std::string event = base::toLower(firstText(node.Content, {"event_type", "event"}));
  return event == "command_complete" || event == "terminal_complete" || event == "terminal_command_complete";
}

timelineTool newTimelineTool(const protocol::Node& call, const protocol::Node* result) {
  timelineTool tool;
  tool.Name = firstNonEmpty({toolNodeName(call), result ? toolNodeName(*result) : std::string(), "tool"});
  tool.CallID = timelineCallID(call);
  if (tool.CallID.empty() && result) tool.CallID = timelineCallID(*result);
  // The key prefers the call id, which doesn't change when the result arrives, so it stays
  // "tool:g1" throughout. Without one it comes from the call node, and from the result when the
  // call has neither id nor sequence.
  if (!tool.CallID.empty()) {
    tool.Key = "tool:" + tool.CallID;
  } else if (std::string callKey = nodeKeyOrEmpty(call); !callKey.empty() || !result) {
    tool.Key = "tool:" + activityNodeKey(call);
  } else {
    tool.Key = "tool:" + activityNodeKey(*result);
  }
  tool.Sequence = call.Sequence == 0 && result ? result->Sequence : call.Sequence;
  tool.Family = timelineToolFamily(tool.Name);
  tool.Args = timelineToolArgs(call);
  tool.Call = call;
  if (result) tool.Result = *result;
  return tool;
}

timelineInterner::timelineInterner() { clear(); }

void timelineInterner::clear() {
  ids_.clear();
  // The order matters: "tool" gets 0 and "explore" gets 1, the ids planning knows as kTool and
  // kExplore, so both go in again after a clear.
  intern("tool");
  intern("explore");
}

int32_t timelineInterner::intern(const std::string& text) {
  // The size is read before the insert, so a new text gets the next free number and a known one
  // keeps its own. Ids run without gaps from 0 and can index vectors.
  return ids_.try_emplace(text, static_cast<int32_t>(ids_.size())).first->second;
}

timelineNodeFacts timelineFactsOf(const protocol::Node& node, timelineInterner& interner) {
  timelineNodeFacts f;
  f.type = kindOf(node.NodeType);
  const bool tool = f.type == timelineNodeFacts::toolCall || f.type == timelineNodeFacts::toolResult;
  if (tool) {
    const std::string name = toolNodeName(node);
    if (!name.empty()) f.name = interner.intern(base::toLower(name));
    f.hiddenName = hiddenTimelineToolName(name);
    f.failed = timelineNodeFailed(node);
    f.hidden = f.hiddenName && (f.type == timelineNodeFacts::toolCall || !f.failed);
    if (std::string id = timelineCallID(node); !id.empty()) f.callID = interner.intern(id);
    if (!name.empty()) f.groupFamily = interner.intern(timelineToolGroupFamily(timelineToolFamily(name)));
  }
  f.commandComplete = isCommandCompleteSystemNode(node);
  f.blank = timelineNodeBlank(node);
  return f;
}

void planTimelineUnits(const std::vector<timelineNodeFacts>& facts, const std::vector<int32_t>* selection,
                       int32_t interned, timelineUnitPlan& plan) {
  plan.units.clear();
  plan.tools.clear();
  plan.thoughts.clear();
  plan.systems.clear();
  plan.unitStarts.clear();
  const int32_t count = static_cast<int32_t>(selection ? selection->size() : facts.size());
  auto at = [&](int32_t i) { return selection ? (*selection)[static_cast<size_t>(i)] : i; };
  // These three tables are indexed by interned id, so interned has to be the interner's size after
  // the last fact was made; consumed is indexed by planned node instead.
  plan.firstResult.assign(static_cast<size_t>(interned), -1);
  plan.firstCall.assign(static_cast<size_t>(interned), -1);
  plan.callsWithID.assign(static_cast<size_t>(interned), 0);
  plan.consumed.assign(static_cast<size_t>(count), 0);
  countCallIDs(facts, at, 0, count, plan);
  placeNodes(facts, at, 0, count, plan);
}

// Returns the index of the first unit that may differ from before. The plan has to have been made
// without a selection, with the earlier facts unchanged and the new ids taken from the same
// interner.
size_t extendTimelineUnits(const std::vector<timelineNodeFacts>& facts, int32_t interned, timelineUnitPlan& plan) {
  const int32_t from = plan.planned;
  const auto count = static_cast<int32_t>(facts.size());
  auto at = [](int32_t i) { return i; };
  // Where the units change first: at the new nodes, or earlier where one
  // of them pairs with, or hides, an earlier node.
  int32_t redo = from;
  plan.firstResult.resize(static_cast<size_t>(interned), -1);
  plan.firstCall.resize(static_cast<size_t>(interned), -1);
  plan.callsWithID.resize(static_cast<size_t>(interned), 0);
  plan.consumed.resize(static_cast<size_t>(count), 0);
  for (int32_t i = from; i < count; ++i) {
    const timelineNodeFacts& f = facts[static_cast<size_t>(i)];
    if (f.callID < 0) {
      // A result without an id may answer the call just before it.
      if (i == from && f.type == timelineNodeFacts::toolResult && from > 0) redo = std::min(redo, from - 1);
      continue;
    }
    const auto id = static_cast<size_t>(f.callID);
    const bool earlierResult = plan.firstResult[id] >= 0 && plan.firstResult[id] < from;
    const bool earlierCall = plan.firstCall[id] >= 0 && plan.firstCall[id] < from;
    // The first result of calls made earlier answers them; a first call
    // claims an earlier result and hides the others of its id.
    if (f.type == timelineNodeFacts::toolResult && !earlierResult && earlierCall) {
      // With ten nodes planned and the call at 3, its first result moves the restart from 10 to 3,
      // since the row planned there changes.
      redo = std::min(redo, plan.firstCall[id]);
    }
    if (f.type == timelineNodeFacts::toolCall && !earlierCall && earlierResult) {
      redo = std::min(redo, plan.firstResult[id]);
    }
  }
  countCallIDs(facts, at, from, count, plan);

  // Units opened at or after the change are planned again, and so is the
  // one before, which the next node may join.
  size_t kept = static_cast<size_t>(
      std::upper_bound(plan.unitStarts.begin(), plan.unitStarts.end(), redo) - plan.unitStarts.begin());
  // With starts 0, 2, 5 and 9 and a change at 6, upper_bound gives 3; the step back keeps two
  // units, and planning begins again at 5.
  if (kept > 0) --kept;
  // The pieces of one message are opened at the same node: all or none.
  while (kept > 0 && plan.unitStarts[kept - 1] == plan.unitStarts[kept]) --kept;
  // With no unit opened up to the change, planning starts at the change.
  const int32_t begin = kept < plan.units.size() ? std::min(plan.unitStarts[kept], redo) : redo;
  if (kept < plan.units.size()) {
    const auto& first = plan.units[kept];
    // Units take their ranges in order, so cutting each list where the first dropped unit began
    // removes just the members of dropped units. These reads come before units shrinks, because
    // first refers into it.
    plan.tools.resize(static_cast<size_t>(first.toolBegin));
    plan.thoughts.resize(static_cast<size_t>(first.thoughtBegin));
    plan.systems.resize(static_cast<size_t>(first.systemBegin));
    plan.units.resize(kept);
    plan.unitStarts.resize(kept);
  }
  // Consumed marks stay from before: calls ahead of begin aren't visited again, yet their results
  // after it still have to be skipped.
  placeNodes(facts, at, begin, count, plan);
  // The last unit kept may have been joined by nodes planned again.
  return kept > 0 ? kept - 1 : 0;
}

// Thoughts wait until their stretch ends and are added when nothing else was shown in it. A
// thought and then a transmission give just the transmission, while two thoughts followed by a
// perception, which starts a new stretch, give all three.
void selectCompactTimelineNodes(const std::vector<timelineNodeFacts>& facts, std::vector<int32_t>& out) {
  out.clear();
  std::vector<int32_t> thinking;
  bool open = false;
  size_t userFacingFrom = 0;
  auto close = [&] {
    // An unchanged size means nothing was shown since the stretch opened, so adding the waiting
    // thoughts here also keeps out in ascending order.
    if (open && out.size() == userFacingFrom) out.insert(out.end(), thinking.begin(), thinking.end());
    thinking.clear();
    open = false;
  };
  auto shown = [](const timelineNodeFacts& f) {
    if (f.hidden) return false;
    if (f.type == timelineNodeFacts::summary) return true;
    return !f.blank;
  };
  for (int32_t i = 0; i < static_cast<int32_t>(facts.size()); ++i) {
    const timelineNodeFacts& f = facts[static_cast<size_t>(i)];
    switch (f.type) {
      case timelineNodeFacts::perception:
        close();
        [[fallthrough]];
      case timelineNodeFacts::transmission:
      case timelineNodeFacts::summary:
        if (!open) open = true, userFacingFrom = out.size();
        if (shown(f)) out.push_back(i);
        break;
      case timelineNodeFacts::thinking:
        if (!open) open = true, userFacingFrom = out.size();
        if (shown(f)) thinking.push_back(i);
        break;
      default:
        break;
    }
  }
  // The last stretch has no perception after it to end it.
  close();
}

bool factsHaveRunningTool(const std::vector<timelineNodeFacts>& facts, int32_t callIDs,
                          std::vector<int32_t>& scratch) {
  // callIDs is the size of the id space, not the number of calls. Results are gathered first
  // because one may stand before its call.
  scratch.assign(static_cast<size_t>(callIDs), 0);
  int64_t resultsWithoutID = 0;
  for (const auto& f : facts) {
    if (f.type != timelineNodeFacts::toolResult) continue;
    if (f.callID >= 0) {
      scratch[static_cast<size_t>(f.callID)] = 1;
    } else {
      ++resultsWithoutID;
    }
  }
  int64_t callsWithoutID = 0;
  for (const auto& f : facts) {
    if (f.type != timelineNodeFacts::toolCall || f.hiddenName) continue;
    if (f.callID < 0) {
      ++callsWithoutID;
    } else if (!scratch[static_cast<size_t>(f.callID)]) {
      return true;
    }
  }
  // Without ids there is nothing to compare but the numbers: three calls and two results mean one
  // is still running.
  return callsWithoutID > resultsWithoutID;
}

timelineTool materializeTimelineTool(const timelineUnitPlan::tool& planned, const std::vector<protocol::Node>& nodes) {
  // The empty call makes newTimelineTool take name, id, key and sequence from the result.
  if (planned.call < 0) return newTimelineTool(protocol::Node{}, &nodes[static_cast<size_t>(planned.result)]);
  // A call's name, key and family are its own; the result is attached
  // after.
  timelineTool tool = newTimelineTool(nodes[static_cast<size_t>(planned.call)], nullptr);
  // Had newTimelineTool been given the result, its name could have filled in for a nameless call,
  // and the family would no longer be the one the unit was grouped by.
  if (planned.result >= 0) tool.Result = nodes[static_cast<size_t>(planned.result)];
  return tool;
}

// The plan holds positions, so nodes has to be the list its facts came from. A message unit has
// empty ranges, and the loops below add nothing to it.
timelineUnit materializeTimelineUnit(const timelineUnitPlan& plan, const timelineUnitPlan::unit& unit,
                                     const std::vector<protocol::Node>& nodes) {
  timelineUnit out;
  if (unit.node >= 0) {
    out.Node = nodes[static_cast<size_t>(unit.node)];
    out.HasNode = true;
  }
  for (int32_t i = unit.thoughtBegin; i < unit.thoughtEnd; ++i) {
    out.Thoughts.push_back(nodes[static_cast<size_t>(plan.thoughts[static_cast<size_t>(i)])]);
  }
  for (int32_t i = unit.toolBegin; i < unit.toolEnd; ++i) {
    out.Tools.push_back(materializeTimelineTool(plan.tools[static_cast<size_t>(i)], nodes));
  }
  for (int32_t i = unit.systemBegin; i < unit.systemEnd; ++i) {
    out.SystemNodes.push_back(nodes[static_cast<size_t>(plan.systems[static_cast<size_t>(i)])]);
  }
  return out;
}

std::vector<timelineUnit> timelineUnits(const std::vector<protocol::Node>& nodes) {
  listFacts all(nodes);
  timelineUnitPlan plan;
  planTimelineUnits(all.facts, nullptr, all.interner.size(), plan);
  std::vector<timelineUnit> out;
  for (const auto& u : plan.units) out.push_back(materializeTimelineUnit(plan, u, nodes));
  return out;
}

// Judges a node without its neighbours: a thought that isn't blank passes here, though
// selectCompactTimelineNodes may leave it out.
bool compactTimelineNode(const protocol::Node& node) {
  if (hiddenTimelineNode(node)) return false;
  if (node.NodeType == "summary") return true;
  if (node.NodeType == "thinking" || node.NodeType == "perception" || node.NodeType == "transmission") {
    return !timelineNodeBlank(node);
  }
  return false;
}

std::vector<protocol::Node> filterCompactTimelineNodes(const std::vector<protocol::Node>& nodes) {
  listFacts all(nodes);
  std::vector<int32_t> kept;
  selectCompactTimelineNodes(all.facts, kept);
  std::vector<protocol::Node> out;
  for (int32_t i : kept) out.push_back(nodes[static_cast<size_t>(i)]);
  return out;
}

bool chainHasRunningTool(const std::vector<protocol::Node>& nodes) {
  listFacts all(nodes);
  std::vector<int32_t> scratch;
  return factsHaveRunningTool(all.facts, all.interner.size(), scratch);
}

}  // namespace ozmira::tui
