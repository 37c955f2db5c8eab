/*
 * Turns a JSON scenario document into stored sessions, chains, nodes and method entries, and
 * answers requests from them. load reads the text, parses it and expands its variables, then hands
 * over to fromJson, which checks the sections in an order that matters: the agent turn needs the
 * sorted nodes, and the workspace family needs the sessions. Requests enter through replyFor,
 * where the scenario's own entries come before built-in methods and those before the families. The
 * built-ins read through sessionsNow, chainsNow and nodesOf, which lay the turn's changes over the
 * loaded data, so a listing after a message shows what that message changed.
 */
#include "runtime/scenario.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "runtime/applications.h"
#include "runtime/auth_token.h"
#include "runtime/catalog.h"
#include "runtime/params.h"
#include "runtime/plugins.h"
#include "runtime/settings_schema.h"
#include "runtime/skills.h"
#include "runtime/variables.h"
#include "runtime/whole_number.h"
#include "runtime/workspace_context.h"

namespace ozmira::testruntime {

namespace {

// Result and error are both optional and taken over unchecked, so an empty object is a valid entry
// whose reply carries neither. Keys other than the four read here are ignored.
Expected<Reply> parseReply(const std::string& method, const json& entry) {
  auto bad = [&](std::string_view what) {
    return std::unexpected(fmt::format("scenario: methods.{}: {}", method, what));
  };
  if (!entry.is_object()) return bad("must be an object");
  Reply reply;
  if (auto it = entry.find("result"); it != entry.end()) reply.result = *it;
  if (auto it = entry.find("error"); it != entry.end()) reply.error = *it;
  if (auto it = entry.find("delay_ms"); it != entry.end()) {
    // The check has to precede the conversion: get<uint64_t>() turns a negative or fractional
    // number into some unsigned value without an error.
    if (!isWholeNumber(*it)) return bad("delay_ms must be a whole number of milliseconds");
    reply.delay = std::chrono::milliseconds(it->get<uint64_t>());
  }
  if (auto it = entry.find("silence"); it != entry.end()) {
    if (!it->is_boolean()) return bad("silence must be true or false");
    reply.silent = it->get<bool>();
  }
  return reply;
}

// Throws when the key is missing. For the scenario's own nodes fromJson rules that out by refusing
// any node without an integer sequence.
int64_t sequenceOf(const json& node) { return node.at("sequence").get<int64_t>(); }

// The last `limit` entries of nodes (all of them for a limit of 0 or less).
json lastNodes(const std::vector<json>& nodes, size_t end, int64_t limit) {
  // end counts entries from the front and may be less than the size of nodes: with end 4 and limit
  // 2, begin is 2 and the entries at index 2 and 3 are returned. Without the limit > 0 test, a
  // limit of 0 would make begin equal to end and give an empty list.
  size_t begin = 0;
  if (limit > 0 && end > static_cast<size_t>(limit)) begin = end - static_cast<size_t>(limit);
  return json(std::vector<json>(nodes.begin() + static_cast<ptrdiff_t>(begin),
                                nodes.begin() + static_cast<ptrdiff_t>(end)));
}

// list with entry put in place of the entry of its id, or appended.
json withEntry(json list, const json& entry) {
  // Works on its own copy of the list, so the caller's stays as it was. Only the first entry with
  // the id is replaced. entry must have an "id" key, because operator[] on a const json requires
  // the key to exist.
  for (auto& item : list) {
    if (item.is_object() && item.contains("id") && item["id"] == entry["id"]) {
      item = entry;
      return list;
    }
  }
  list.push_back(entry);
  return list;
}

// Gives a copy of the first match, so changing it does not change the list. Items that are not
// objects are skipped.
std::optional<json> entryByID(const json& list, const std::string& id) {
  for (const auto& item : list) {
    if (item.is_object() && textField(item, "id") == id) return item;
  }
  return std::nullopt;
}

// Gives each family's fromJson the same signature, with the result converted to a pointer to the
// base class, so that kFamilies can hold plain function pointers.
template <typename Family>
Expected<std::shared_ptr<MethodFamily>> makeFamily(const json& spec) {
  auto family = Family::fromJson(spec);
  if (!family) return std::unexpected(family.error());
  return std::shared_ptr<MethodFamily>(std::move(*family));
}

// The scenario's sections that describe runtime state, each served by its
// family of built-in methods.
constexpr std::pair<const char*, Expected<std::shared_ptr<MethodFamily>> (*)(const json&)> kFamilies[] = {
    {"catalog", makeFamily<Catalog>},       {"settings", makeFamily<SettingsSchema>},
    {"auth_token", makeFamily<AuthToken>},  {"workspace", makeFamily<WorkspaceContext>},
    {"plugins", makeFamily<Plugins>},       {"skills", makeFamily<Skills>},
    {"applications", makeFamily<Applications>},
};

}  // namespace

Expected<Scenario> Scenario::load(const std::string& path, const std::map<std::string, std::string>& variables) {
  if (path.empty()) return Scenario();
  std::ifstream file(path);
  if (!file) return std::unexpected("scenario: cannot read " + path);
  std::stringstream text;
  text << file.rdbuf();
  // With exceptions turned off, a syntax error yields a discarded value, which the next line turns
  // into an error naming the path.
  json document = json::parse(text.str(), nullptr, false);
  if (document.is_discarded()) return std::unexpected("scenario: " + path + " is not JSON");
  // Variables are replaced in the parsed document, not in the raw text, so a value with quotes or
  // backslashes cannot break the JSON syntax.
  auto expanded = expandVariables(document, variables);
  if (!expanded) return std::unexpected(expanded.error());
  return fromJson(*expanded);
}

// Every section is optional, and the first problem found ends the reading with an error, so a
// half-filled scenario is never returned.
Expected<Scenario> Scenario::fromJson(const json& document) {
  if (!document.is_object()) return std::unexpected("scenario: must be a JSON object");
  Scenario scenario;
  if (auto it = document.find("hello"); it != document.end()) {
    if (!it->is_object()) return std::unexpected("scenario: hello must be an object");
    scenario.hello_ = *it;
  }
  // Only the list itself is checked, not its items. That is why code walking these lists tests
  // is_object() before it looks up a key.
  for (auto [key, target] : {std::pair{"sessions", &scenario.sessions_}, std::pair{"chains", &scenario.chains_}}) {
    auto it = document.find(key);
    if (it == document.end()) continue;
    if (!it->is_array()) return std::unexpected(fmt::format("scenario: {} must be a list", key));
    *target = *it;
  }
  if (auto it = document.find("nodes"); it != document.end()) {
    if (!it->is_object()) return std::unexpected("scenario: nodes must map chain ids to lists of nodes");
    for (const auto& [chainID, list] : it->items()) {
      if (!list.is_array()) return std::unexpected(fmt::format("scenario: nodes.{} must be a list", chainID));
      std::vector<json> nodes;
      for (const auto& node : list) {
        // The order of these tests matters: contains comes before operator[], which on a const
        // node requires the key to exist.
        if (!node.is_object() || !node.contains("sequence") || !node["sequence"].is_number_integer()) {
          return std::unexpected(fmt::format("scenario: every node of nodes.{} needs an integer sequence", chainID));
        }
        nodes.push_back(node);
      }
      // Equal sequences keep the order of the document. Later code relies on the sorting: the last
      // node is taken as the highest, and paging cuts at the first node that is too new.
      std::stable_sort(nodes.begin(), nodes.end(),
                       [](const json& a, const json& b) { return sequenceOf(a) < sequenceOf(b); });
      scenario.nodes_[chainID] = std::move(nodes);
    }
  }
  if (auto it = document.find("agent_turn"); it != document.end()) {
    // Holds the highest sequence of each chain, read from the back of its sorted list: nodes given
    // as 3, 1, 5 yield 5. Chains with an empty list are left out.
    std::map<std::string, int64_t> lastSequences;
    for (const auto& [chainID, nodes] : scenario.nodes_) {
      if (!nodes.empty()) lastSequences[chainID] = sequenceOf(nodes.back());
    }
    auto turn = AgentTurn::fromJson(*it, std::move(lastSequences));
    if (!turn) return std::unexpected(turn.error());
    scenario.turn_ = std::move(*turn);
  }
  // Families are created in the order of the table, not of the document. The same order decides
  // which one replyFor asks first.
  for (const auto& [key, make] : kFamilies) {
    auto it = document.find(key);
    if (it == document.end()) continue;
    auto family = make(*it);
    if (!family) return std::unexpected(family.error());
    // The workspace family is kept a second time under its own type, because send asks it for a
    // new session's context. This must happen before the pointer is moved into families_, which
    // would leave *family empty.
    if (auto workspace = std::dynamic_pointer_cast<WorkspaceContext>(*family)) {
      workspace->recordSnapshots(scenario.sessions_);
      scenario.workspace_ = workspace;
    }
    scenario.families_.push_back(std::move(*family));
  }
  if (auto it = document.find("methods"); it != document.end()) {
    if (!it->is_object()) return std::unexpected("scenario: methods must be an object");
    // Method names are not compared with the built-in ones, so an entry can script a method that
    // has no other implementation.
    for (const auto& [method, entry] : it->items()) {
      auto reply = parseReply(method, entry);
      if (!reply) return std::unexpected(reply.error());
      scenario.methods_.emplace(method, std::move(*reply));
    }
  }
  return scenario;
}

Reply Scenario::replyFor(std::string_view method, const json& params) {
  // The entry is copied out, so it answers the same way each time. parseReply never sets
  // endsRuntime or events, so an entry for "daemon.shutdown" replaces the built-in one without
  // ending the runtime.
  if (auto it = methods_.find(method); it != methods_.end()) return it->second;
  // Params of another type count as no params. The conditional yields a temporary, which the const
  // reference keeps alive until the method returns.
  const json& object = params.is_object() ? params : json::object();
  if (method == "hello") return hello(object);
  if (method == "chain.list") return chainList(object);
  if (method == "chain.nodes") return chainNodes(object);
  if (method == "chain.nodes.page") return chainNodesPage(object);
  if (method == "session.resume") return resume(object);
  if (method == "chain.stop") return stop(object);
  // Without an agent turn the method falls through to the families and then to the error, so send
  // can use turn_ without testing it.
  if (method == "message.send" && turn_) return send(object);
  if (method == "daemon.shutdown") {
    Reply reply = resultReply({{"ok", true}});
    reply.endsRuntime = true;
    return reply;
  }
  // The first family that gives a reply wins; the later ones are not asked.
  for (const auto& family : families_) {
    if (auto reply = family->answer(method, object)) return std::move(*reply);
  }
  return errorReply("method_not_found", fmt::format("unknown method {:?}", method));
}

Reply Scenario::hello(const json& params) const {
  // Fields of the scenario's hello section win; the ones tested below are filled in only where it
  // leaves them out.
  json result = hello_;
  if (!result.contains("cwd")) result["cwd"] = textField(params, "cwd");
  if (!result.contains("sessions")) result["sessions"] = sessionsNow();
  // chainList has no error path, so its result is present and value() does not throw.
  if (!result.contains("chains")) result["chains"] = chainList(params).result.value();
  for (const auto& family : families_) family->addToHello(result);
  return resultReply(std::move(result));
}

Reply Scenario::chainList(const json& params) const {
  const std::string cwd = textField(params, "cwd");
  json chains = chainsNow();
  const json sessions = sessionsNow();
  // A chain belongs to the client's working directory when its session does.
  for (auto& chain : chains) {
    if (!chain.is_object() || chain.contains("in_current_cwd")) continue;
    auto session = entryByID(sessions, textField(chain, "session_id"));
    // False when the session is not found or has no cwd of its own, even if the client sent none
    // either. For a client in "/work/a", a chain whose session is in "/work/b" gets false.
    chain["in_current_cwd"] = session && session->contains("cwd") && (*session)["cwd"] == json(cwd);
  }
  return resultReply(std::move(chains));
}

// An unknown chain gives an empty list, not an error, and so do the methods that read nodes
// through here.
std::vector<json> Scenario::nodesOf(const std::string& chainID) const {
  auto it = nodes_.find(chainID);
  std::vector<json> nodes = it == nodes_.end() ? std::vector<json>() : it->second;
  if (!turn_) return nodes;
  for (auto& node : turn_->appended(chainID)) nodes.push_back(std::move(node));
  // The turn's nodes were added at the end, so the order has to be restored. Being stable, the
  // sort puts the scenario's node first where two sequences are equal.
  std::stable_sort(nodes.begin(), nodes.end(), [](const json& a, const json& b) { return sequenceOf(a) < sequenceOf(b); });
  return nodes;
}

json Scenario::sessionsNow() const {
  if (!turn_) return sessions_;
  json sessions = sessions_;
  // A session the turn touched replaces the loaded one of the same id, or is added when the
  // scenario does not list it. sessions_ itself stays as loaded.
  for (const auto& session : turn_->sessionsTouched()) sessions = withEntry(std::move(sessions), session);
  return sessions;
}

json Scenario::chainsNow() const {
  if (!turn_) return chains_;
  // The turn's chain is listed with its session, which the first message
  // of a conversation of its own creates: a message to another
  // conversation leaves both unlisted.
  const json& own = turn_->chain();
  // A chain already listed by the scenario keeps its own entry; the turn then changes no more than
  // its status, in the loop below.
  json chains = sessionByID(textField(own, "session_id")) && !entryByID(chains_, textField(own, "id"))
                    ? withEntry(chains_, own)
                    : chains_;
  for (auto& chain : chains) {
    if (!chain.is_object()) continue;
    // When the turn has no status for a chain, the one from the scenario stays.
    if (auto status = turn_->statusOf(textField(chain, "id"))) chain["status"] = *status;
  }
  return chains;
}

// This and chainByID search the current view, so they also find what the agent turn has added.
std::optional<json> Scenario::sessionByID(const std::string& id) const { return entryByID(sessionsNow(), id); }

std::optional<json> Scenario::chainByID(const std::string& id) const { return entryByID(chainsNow(), id); }

Reply Scenario::chainNodes(const json& params) const {
  auto chainID = textParam(params, "chain_id");
  auto limit = integerParam(params, "limit", 0);
  auto fromSeq = integerParam(params, "from_seq", 0);
  if (!chainID || !limit || !fromSeq) {
    return errorReply("invalid_params", "chain.nodes needs chain_id (text), limit and from_seq (integers)");
  }
  std::vector<json> wanted;
  // from_seq is inclusive and is applied before the limit, which then keeps the newest: for
  // sequences 1 to 5, from_seq 2 leaves 2, 3, 4, 5 and limit 1 returns 5, not 2.
  for (const auto& node : nodesOf(*chainID)) {
    if (sequenceOf(node) >= *fromSeq) wanted.push_back(node);
  }
  return resultReply(lastNodes(wanted, wanted.size(), *limit));
}

Reply Scenario::chainNodesPage(const json& params) const {
  auto chainID = textParam(params, "chain_id");
  auto limit = integerParam(params, "limit", 0);
  auto beforeSeq = integerParam(params, "before_seq", 0);
  if (!chainID || !limit || !beforeSeq) {
    return errorReply("invalid_params", "chain.nodes.page needs chain_id (text), before_seq and limit (integers)");
  }
  const auto nodes = nodesOf(*chainID);
  // before_seq is exclusive, and end is the number of older nodes. For sequences 1 to 5,
  // before_seq 4 gives end 3, and limit 2 then returns 2 and 3.
  auto end = static_cast<size_t>(
      std::find_if(nodes.begin(), nodes.end(), [&](const json& n) { return sequenceOf(n) >= *beforeSeq; }) -
      nodes.begin());
  json page = lastNodes(nodes, end, *limit);
  // Has to be computed before page is moved into the reply. In the example above the page holds 2
  // of 3 older nodes, so the start is not reached; with before_seq 3 it holds 2 of 2, and it is.
  bool reachedStart = page.size() == end;  // nothing older than the page is left
  return resultReply(json{{"nodes", std::move(page)}, {"reached_start", reachedStart}});
}

Reply Scenario::resume(const json& params) const {
  auto sessionID = optionalTextParam(params, "session_id");
  auto chainID = optionalTextParam(params, "chain_id");
  if (!sessionID || !chainID || (sessionID->empty() && chainID->empty())) {
    return errorReply("invalid_params", "session.resume needs session_id or chain_id (texts)");
  }
  std::optional<json> chain;
  if (!chainID->empty()) {
    chain = chainByID(*chainID);
    if (!chain) return errorReply("not_found", fmt::format("chain {} not found", *chainID));
    if (isTrue(*chain, "is_main")) return errorReply("invalid_params", "the main chain is not a conversation to resume");
  }
  // Reading *chain is valid here: an empty session id means that a chain id was given, and an
  // unknown chain has already returned.
  const std::string owner = sessionID->empty() ? textField(*chain, "session_id") : *sessionID;
  auto session = sessionByID(owner);
  if (!session) return errorReply("not_found", fmt::format("session {} not found", owner.empty() ? *chainID : owner));
  // Checked only when both ids can disagree in effect: without a session id, owner was taken from
  // the chain itself and matches.
  if (chain && textField(*chain, "session_id") != owner) {
    return errorReply("invalid_params", fmt::format("chain {} is not a chain of session {}", *chainID, owner));
  }
  // A session given alone resumes the chain its own "chain_id" names.
  const std::string resumed = chainID->empty() ? textField(*session, "chain_id") : *chainID;
  return resultReply({{"session", *session}, {"chain_id", resumed}});
}

Reply Scenario::stop(const json& params) {
  auto chainID = textParam(params, "chain_id");
  if (!chainID || chainID->empty()) return errorReply("invalid_params", "chain.stop needs chain_id (text)");
  if (!chainByID(*chainID)) return errorReply("not_found", fmt::format("chain {} not found", *chainID));
  auto events = turn_ ? turn_->stop(*chainID) : std::nullopt;
  // A known chain with nothing to stop is a success with an empty list, unlike an unknown chain,
  // which is an error.
  if (!events) return resultReply({{"stopped_chain_ids", json::array()}});
  Reply reply = resultReply({{"stopped_chain_ids", {*chainID}}});
  reply.events = std::move(*events);
  // Makes the server send the events of the stop ahead of the reply that confirms it.
  reply.timing = EventTiming::BeforeReply;
  return reply;
}

Reply Scenario::send(const json& params) {
  auto sessionID = optionalTextParam(params, "session_id");
  auto chainID = optionalTextParam(params, "chain_id");
  if (!sessionID || !chainID) return errorReply("invalid_params", "message.send takes session_id and chain_id as texts");
  // A message to a known conversation stays in its session; any other
  // starts the turn's own.
  std::optional<json> session;
  // An unknown session id is no error: the chain is tried next, and after it the turn's own
  // session.
  if (!sessionID->empty()) session = sessionByID(*sessionID);
  if (!session && !chainID->empty()) {
    if (auto chain = chainByID(*chainID)) session = sessionByID(textField(*chain, "session_id"));
  }
  if (!session) {
    const std::string ownID = textField(turn_->session(), "id");
    session = sessionByID(ownID);
    // The listed session is continued only if the turn has touched it. Otherwise the conversation
    // starts from the turn's own session entry, even when the scenario lists one with that id.
    if (!session || !turn_->touched(ownID)) {
      session = turn_->session();
      // A new session records the project rules it starts with.
      if (workspace_ && !session->contains("workspace_context")) {
        (*session)["workspace_context"] = workspace_->contextFor(textField(*session, "cwd"));
      }
    }
  }
  // A chain id from the request is used as given, even if no such chain is listed.
  const std::string chain = chainID->empty() ? textField(turn_->chain(), "id") : *chainID;
  Reply reply;
  // play has to run before the result is built, because the session is looked up again afterwards
  // to show the state the turn left it in. If it is still not listed, the session passed to play
  // is returned.
  reply.events = turn_->play(params, chain, *session);
  reply.result = json{{"session", sessionByID(textField(*session, "id")).value_or(*session)}, {"chain_id", chain}};
  reply.delay = turn_->answerAfter();
  reply.timing = turn_->eventsTimedFromRequest() ? EventTiming::FromRequest : EventTiming::AfterReply;
  return reply;
}

}  // namespace ozmira::testruntime
