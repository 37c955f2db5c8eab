#include "runtime/scenario.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "runtime/whole_number.h"

namespace ozmira::testruntime {

namespace {

Reply errorReply(std::string_view code, std::string message) {
  Reply reply;
  reply.error = json{{"code", code}, {"message", std::move(message)}};
  return reply;
}

Reply resultReply(json result) {
  Reply reply;
  reply.result = std::move(result);
  return reply;
}

Expected<Reply> parseReply(const std::string& method, const json& entry) {
  auto bad = [&](std::string_view what) {
    return std::unexpected(fmt::format("scenario: methods.{}: {}", method, what));
  };
  if (!entry.is_object()) return bad("must be an object");
  Reply reply;
  if (auto it = entry.find("result"); it != entry.end()) reply.result = *it;
  if (auto it = entry.find("error"); it != entry.end()) reply.error = *it;
  if (auto it = entry.find("delay_ms"); it != entry.end()) {
    if (!isWholeNumber(*it)) return bad("delay_ms must be a whole number of milliseconds");
    reply.delay = std::chrono::milliseconds(it->get<uint64_t>());
  }
  if (auto it = entry.find("silence"); it != entry.end()) {
    if (!it->is_boolean()) return bad("silence must be true or false");
    reply.silent = it->get<bool>();
  }
  return reply;
}

// An integer parameter; absent or null gives fallback.
std::optional<int64_t> integerParam(const json& params, const char* key, int64_t fallback) {
  auto it = params.find(key);
  if (it == params.end() || it->is_null()) return fallback;
  if (!it->is_number_integer()) return std::nullopt;
  return it->get<int64_t>();
}

std::optional<std::string> textParam(const json& params, const char* key) {
  auto it = params.find(key);
  if (it == params.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

int64_t sequenceOf(const json& node) { return node.at("sequence").get<int64_t>(); }

// The last `limit` entries of nodes (all of them for a limit of 0 or less).
json lastNodes(const std::vector<json>& nodes, size_t end, int64_t limit) {
  size_t begin = 0;
  if (limit > 0 && end > static_cast<size_t>(limit)) begin = end - static_cast<size_t>(limit);
  return json(std::vector<json>(nodes.begin() + static_cast<ptrdiff_t>(begin),
                                nodes.begin() + static_cast<ptrdiff_t>(end)));
}

}  // namespace

Expected<Scenario> Scenario::load(const std::string& path) {
  if (path.empty()) return Scenario();
  std::ifstream file(path);
  if (!file) return std::unexpected("scenario: cannot read " + path);
  std::stringstream text;
  text << file.rdbuf();
  json document = json::parse(text.str(), nullptr, false);
  if (document.is_discarded()) return std::unexpected("scenario: " + path + " is not JSON");
  return fromJson(document);
}

Expected<Scenario> Scenario::fromJson(const json& document) {
  if (!document.is_object()) return std::unexpected("scenario: must be a JSON object");
  Scenario scenario;
  if (auto it = document.find("hello"); it != document.end()) {
    if (!it->is_object()) return std::unexpected("scenario: hello must be an object");
    scenario.hello_ = *it;
  }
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
        if (!node.is_object() || !node.contains("sequence") || !node["sequence"].is_number_integer()) {
          return std::unexpected(fmt::format("scenario: every node of nodes.{} needs an integer sequence", chainID));
        }
        nodes.push_back(node);
      }
      std::stable_sort(nodes.begin(), nodes.end(),
                       [](const json& a, const json& b) { return sequenceOf(a) < sequenceOf(b); });
      scenario.nodes_[chainID] = std::move(nodes);
    }
  }
  if (auto it = document.find("agent_turn"); it != document.end()) {
    std::map<std::string, int64_t> lastSequences;
    for (const auto& [chainID, nodes] : scenario.nodes_) {
      if (!nodes.empty()) lastSequences[chainID] = sequenceOf(nodes.back());
    }
    auto turn = AgentTurn::fromJson(*it, std::move(lastSequences));
    if (!turn) return std::unexpected(turn.error());
    scenario.turn_ = std::move(*turn);
  }
  if (auto it = document.find("methods"); it != document.end()) {
    if (!it->is_object()) return std::unexpected("scenario: methods must be an object");
    for (const auto& [method, entry] : it->items()) {
      auto reply = parseReply(method, entry);
      if (!reply) return std::unexpected(reply.error());
      scenario.methods_.emplace(method, std::move(*reply));
    }
  }
  return scenario;
}

Reply Scenario::replyFor(std::string_view method, const json& params) const {
  if (auto it = methods_.find(method); it != methods_.end()) return it->second;
  const json& object = params.is_object() ? params : json::object();
  if (method == "hello") return hello(object);
  if (method == "chain.list") return chainList(object);
  if (method == "chain.nodes") return chainNodes(object);
  if (method == "chain.nodes.page") return chainNodesPage(object);
  if (method == "message.send" && turn_) {
    Reply reply = resultReply(turn_->reply(object));
    reply.delay = turn_->answerAfter();
    return reply;
  }
  return errorReply("method_not_found", fmt::format("unknown method {:?}", method));
}

Reply Scenario::hello(const json& params) const {
  json result = hello_;
  if (!result.contains("cwd")) result["cwd"] = params.value("cwd", "");
  if (!result.contains("sessions")) result["sessions"] = sessionsNow();
  if (!result.contains("chains")) result["chains"] = chainList(params).result.value();
  return resultReply(std::move(result));
}

Reply Scenario::chainList(const json& params) const {
  std::string cwd = params.value("cwd", "");
  json chains = chainsNow();
  const json sessions = sessionsNow();
  // A chain belongs to the client's working directory when its session does.
  for (auto& chain : chains) {
    if (!chain.is_object() || chain.contains("in_current_cwd")) continue;
    bool current = false;
    for (const auto& session : sessions) {
      if (session.is_object() && session.value("id", json()) == chain.value("session_id", json()) &&
          session.value("cwd", json()) == json(cwd)) {
        current = true;
      }
    }
    chain["in_current_cwd"] = current;
  }
  return resultReply(std::move(chains));
}

std::vector<json> Scenario::nodesOf(const std::string& chainID) const {
  auto it = nodes_.find(chainID);
  std::vector<json> nodes = it == nodes_.end() ? std::vector<json>() : it->second;
  if (!turn_) return nodes;
  for (auto& node : turn_->appended(chainID)) nodes.push_back(std::move(node));
  std::stable_sort(nodes.begin(), nodes.end(), [](const json& a, const json& b) { return sequenceOf(a) < sequenceOf(b); });
  return nodes;
}

namespace {

// list with entry appended unless an entry of its id is there already.
json withEntry(json list, const json& entry) {
  for (const auto& item : list) {
    if (item.is_object() && item.value("id", json()) == entry["id"]) return list;
  }
  list.push_back(entry);
  return list;
}

}  // namespace

json Scenario::sessionsNow() const {
  if (!turn_ || !turn_->started()) return sessions_;
  return withEntry(sessions_, turn_->session());
}

json Scenario::chainsNow() const {
  if (!turn_ || !turn_->started()) return chains_;
  return withEntry(chains_, turn_->chain());
}

Reply Scenario::chainNodes(const json& params) const {
  auto chainID = textParam(params, "chain_id");
  auto limit = integerParam(params, "limit", 0);
  auto fromSeq = integerParam(params, "from_seq", 0);
  if (!chainID || !limit || !fromSeq) {
    return errorReply("invalid_params", "chain.nodes needs chain_id (text), limit and from_seq (integers)");
  }
  std::vector<json> wanted;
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
  auto end = static_cast<size_t>(
      std::find_if(nodes.begin(), nodes.end(), [&](const json& n) { return sequenceOf(n) >= *beforeSeq; }) -
      nodes.begin());
  json page = lastNodes(nodes, end, *limit);
  bool reachedStart = page.size() == end;  // nothing older than the page is left
  return resultReply(json{{"nodes", std::move(page)}, {"reached_start", reachedStart}});
}

}  // namespace ozmira::testruntime
