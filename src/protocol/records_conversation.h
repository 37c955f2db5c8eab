/*
 * Defines the records of a conversation and of the calls that start, resume, stop and page through
 * it. As in records_catalog.h, each struct is plain data and its jsonFields overload decides the
 * key names, their order and which empty values are left out. A session points to its root chain,
 * chains point to their parents, and nodes name the chain they belong to; these links are text
 * IDs, not pointers, so nothing here checks that the target exists. HelloResult gathers sessions,
 * chains and the model catalogue into one snapshot, while nodes are fetched separately by chain.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/interned_text.h"
#include "base/json_packed.h"
#include "base/record.h"
#include "base/short_text.h"
#include "base/time.h"
#include "base/time_json.h"
#include "protocol/records_catalog.h"

// Sessions, chains and nodes, the project context, attachments, and the
// parameters and results of the conversation methods.
namespace ozmira::protocol {

// One project instruction file.
struct InstructionSource {
  // The two sizes and the flag are independent fields; whoever fills them has to keep them
  // consistent.
  std::string Path;
  int64_t SizeBytes = 0;
  int64_t IncludedBytes = 0;
  bool Truncated = false;

  bool operator==(const InstructionSource&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<InstructionSource>) {
  using base::json::Empty;
  using base::json::field;
  // Both sizes are written even at 0, so an empty file is still described fully. Only a false
  // truncated is left out.
  return std::tuple{
      field("path", &InstructionSource::Path),
      field("size_bytes", &InstructionSource::SizeBytes),
      field("included_bytes", &InstructionSource::IncludedBytes),
      field("truncated", &InstructionSource::Truncated, Empty::LeftOut),
  };
}

// The project context of a working directory.
struct WorkspaceContext {
  std::string CWD;
  std::string ProjectRoot;
  std::vector<InstructionSource> InstructionFiles;
  int64_t InstructionBytes = 0;
  bool InstructionsTruncated = false;
  std::string InstructionFingerprint;

  bool operator==(const WorkspaceContext&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<WorkspaceContext>) {
  using base::json::Empty;
  using base::json::field;
  // Without instruction files just the two paths remain, for example
  // {"cwd":"/p/src","project_root":"/p"}. A reader must take the other keys as optional and their
  // absence as zero, false or empty.
  return std::tuple{
      field("cwd", &WorkspaceContext::CWD),
      field("project_root", &WorkspaceContext::ProjectRoot),
      field("instruction_files", &WorkspaceContext::InstructionFiles, Empty::LeftOut),
      field("instruction_bytes", &WorkspaceContext::InstructionBytes, Empty::LeftOut),
      field("instructions_truncated", &WorkspaceContext::InstructionsTruncated, Empty::LeftOut),
      field("instruction_fingerprint", &WorkspaceContext::InstructionFingerprint, Empty::LeftOut),
  };
}

// One conversation in a working directory; ChainID is its root chain.
struct Session {
  std::string ID;
  std::string ChainID;
  std::string CWD;
  std::string Title;
  std::string RoutingKey;
  // CreatedAt and UpdatedAt are written whatever their value; only LastMessageAt may be left out,
  // when it is empty.
  base::Time CreatedAt;
  base::Time UpdatedAt;
  base::Time LastMessageAt;
  // The qualified type is required, since the member itself is called WorkspaceContext and takes
  // over that name inside the struct. The context is optional here but mandatory in HelloResult.
  std::optional<protocol::WorkspaceContext> WorkspaceContext;

  bool operator==(const Session&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<Session>) {
  using base::json::Empty;
  using base::json::field;
  // The three time fields share one type but not one rule: LeftOut on last_message_at lets a
  // session say that it has no last message time.
  return std::tuple{
      field("id", &Session::ID),
      field("chain_id", &Session::ChainID),
      field("cwd", &Session::CWD),
      field("title", &Session::Title),
      field("routing_key", &Session::RoutingKey),
      field("created_at", &Session::CreatedAt),
      field("updated_at", &Session::UpdatedAt),
      field("last_message_at", &Session::LastMessageAt, Empty::LeftOut),
      field("workspace_context", &Session::WorkspaceContext, Empty::LeftOut),
  };
}

// One agent chain; the chains of one session form a tree by ParentChainID.
struct Chain {
  std::string ID;
  // An optional keeps "no parent" apart from an empty parent ID in memory, so test for a value
  // before reading it.
  std::optional<std::string> ParentChainID;
  bool IsMain = false;
  std::string Status;
  std::optional<std::string> Purpose;
  // Unlike a session's times, these are optional, so an unknown time is no value at all and not a
  // zero time that could be mistaken for a very old one.
  std::optional<base::Time> CreatedAt;
  std::optional<base::Time> UpdatedAt;
  // A depth of 0 is left out and reads back as 0, so a missing depth and an explicit 0 cannot be
  // told apart.
  int64_t Depth = 0;
  std::string SessionID;
  bool InCurrentCWD = false;

  bool operator==(const Chain&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<Chain>) {
  using base::json::Empty;
  using base::json::field;
  // Only the ID, is_main and status are sure to be in the text. A false is_main is written, while
  // a false in_current_cwd is dropped.
  return std::tuple{
      field("id", &Chain::ID),
      field("parent_chain_id", &Chain::ParentChainID, Empty::LeftOut),
      field("is_main", &Chain::IsMain),
      field("status", &Chain::Status),
      field("purpose", &Chain::Purpose, Empty::LeftOut),
      field("created_at", &Chain::CreatedAt, Empty::LeftOut),
      field("updated_at", &Chain::UpdatedAt, Empty::LeftOut),
      field("depth", &Chain::Depth, Empty::LeftOut),
      field("session_id", &Chain::SessionID, Empty::LeftOut),
      field("in_current_cwd", &Chain::InCurrentCWD, Empty::LeftOut),
  };
}

// One element of a chain's conversation. CreatedAt is the runtime's text,
// kept as it came. The type, role, chain and compressor repeat across a
// chain's nodes, so each is held once for all of them.
struct Node {
  std::string ID;
  base::InternedText ChainID;
  // Sequence and Seq are two separate numbers with their own keys, and nothing here derives one
  // from the other. Take care not to swap them: sequence is written even at 0, whereas seq is left
  // out at 0.
  int64_t Sequence = 0;
  int64_t Seq = 0;
  base::InternedText NodeType;
  base::InternedText Role;
  // Content and Metadata are JSON objects whose keys are not fixed by this record, so code that
  // uses them has to cope with absent or unexpected entries.
  base::json::PackedObject Content;
  base::json::PackedObject Metadata;
  // A score of 0 is left out and therefore looks the same as no score.
  double ImportanceScore = 0;
  bool IsCompressed = false;
  base::InternedText CompressedBy;
  // This is text and not a base::Time as in Session and Chain, so it has to be parsed before it
  // can be compared with their times.
  base::ShortText CreatedAt;

  // Compares the whole node, not just its ID: the same node before and after compression is
  // unequal if any field has changed.
  bool operator==(const Node&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<Node>) {
  using base::json::Empty;
  using base::json::field;
  // A bare node keeps five keys: id, chain_id, sequence, node_type and role. The types used for
  // storage do not show in the key names, so a member's type can change without touching this list
  // as long as it can still be decoded and encoded.
  return std::tuple{
      field("id", &Node::ID),
      field("chain_id", &Node::ChainID),
      field("sequence", &Node::Sequence),
      field("seq", &Node::Seq, Empty::LeftOut),
      field("node_type", &Node::NodeType),
      field("role", &Node::Role),
      field("content", &Node::Content, Empty::LeftOut),
      field("metadata", &Node::Metadata, Empty::LeftOut),
      field("importance_score", &Node::ImportanceScore, Empty::LeftOut),
      field("is_compressed", &Node::IsCompressed, Empty::LeftOut),
      field("compressed_by", &Node::CompressedBy, Empty::LeftOut),
      field("created_at", &Node::CreatedAt, Empty::LeftOut),
  };
}

// A file or directory sent with a message.
struct Attachment {
  std::string Kind;
  std::string Category;
  std::string Path;
  std::string Name;
  std::string MIMEType;
  int64_t SizeBytes = 0;
  bool IsDirectory = false;
  std::string HandlingHint;
  std::vector<std::string> PreferredTools;

  bool operator==(const Attachment&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<Attachment>) {
  using base::json::Empty;
  using base::json::field;
  // size_bytes is written even for a directory or an empty file, so a 0 there says nothing about
  // which of the two it is. is_directory appears only when true.
  return std::tuple{
      field("kind", &Attachment::Kind),
      field("category", &Attachment::Category, Empty::LeftOut),
      field("path", &Attachment::Path),
      field("name", &Attachment::Name),
      field("mime_type", &Attachment::MIMEType, Empty::LeftOut),
      field("size_bytes", &Attachment::SizeBytes),
      field("is_directory", &Attachment::IsDirectory, Empty::LeftOut),
      field("handling_hint", &Attachment::HandlingHint, Empty::LeftOut),
      field("preferred_tools", &Attachment::PreferredTools, Empty::LeftOut),
  };
}

// Parameters of "hello" and of "chain.list".
struct HelloParams {
  std::string CWD;

  bool operator==(const HelloParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<HelloParams>) {
  using base::json::field;
  // The working directory is written even when empty, so the receiver gets "" and not an absent
  // key.
  return std::tuple{field("cwd", &HelloParams::CWD)};
}

// The snapshot that seeds the interface at start and at a runtime switch.
struct HelloResult {
  // Signed and 0 by default, so a reply without a version decodes to 0 instead of failing.
  int64_t Version = 0;
  std::string PluginID;
  std::string CWD;
  // Held by value, so the snapshot contains a context object even if its fields are all empty. The
  // qualified type avoids a clash with the member's own name.
  protocol::WorkspaceContext WorkspaceContext;
  std::vector<Session> Sessions;
  std::vector<Chain> Chains;
  std::vector<Model> Models;
  std::vector<ModelPurpose> ModelPurposes;
  std::vector<Provider> Providers;
  std::optional<Model> CurrentModel;

  bool operator==(const HelloResult&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<HelloResult>) {
  using base::json::Empty;
  using base::json::field;
  // The five lists are written as [] when empty. Only current_model is dropped, where
  // ModelListResult writes null for the same state; reading accepts either form as no model.
  return std::tuple{
      field("version", &HelloResult::Version),
      field("plugin_id", &HelloResult::PluginID),
      field("cwd", &HelloResult::CWD),
      field("workspace_context", &HelloResult::WorkspaceContext),
      field("sessions", &HelloResult::Sessions),
      field("chains", &HelloResult::Chains),
      field("models", &HelloResult::Models),
      field("model_purposes", &HelloResult::ModelPurposes),
      field("providers", &HelloResult::Providers),
      field("current_model", &HelloResult::CurrentModel, Empty::LeftOut),
  };
}

// Parameters of "message.send"; SessionID and ChainID are empty for a new
// conversation and then left out.
struct SendMessageParams {
  std::string SessionID;
  std::string ChainID;
  std::string CWD;
  std::string Text;
  // Kept in the order given, both in memory and in the JSON array.
  std::vector<Attachment> Attachments;

  bool operator==(const SendMessageParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<SendMessageParams>) {
  using base::json::Empty;
  using base::json::field;
  // The first message of a conversation without attachments is just {"cwd":"/p","text":"hi"}. An
  // empty text is still written, so nothing at this level stops an empty message.
  return std::tuple{
      field("session_id", &SendMessageParams::SessionID, Empty::LeftOut),
      field("chain_id", &SendMessageParams::ChainID, Empty::LeftOut),
      field("cwd", &SendMessageParams::CWD),
      field("text", &SendMessageParams::Text),
      field("attachments", &SendMessageParams::Attachments, Empty::LeftOut),
  };
}

// The result of "message.send" and "session.resume".
struct SendMessageResult {
  // Qualified because the member is named Session too.
  protocol::Session Session;
  // Stands beside the session's own ChainID, which is the root chain. The two are separate values,
  // so do not assume they are equal.
  std::string ChainID;

  bool operator==(const SendMessageResult&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<SendMessageResult>) {
  using base::json::field;
  return std::tuple{
      field("session", &SendMessageResult::Session),
      field("chain_id", &SendMessageResult::ChainID),
  };
}

// Parameters of "session.resume".
struct ResumeParams {
  std::string SessionID;
  std::string ChainID;
  std::string CWD;

  bool operator==(const ResumeParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ResumeParams>) {
  using base::json::Empty;
  using base::json::field;
  // All three fields are left out when empty, so a default record encodes as {}. Nothing here
  // insists on a session or a chain ID; the caller has to set the ones it wants to resume by.
  return std::tuple{
      field("session_id", &ResumeParams::SessionID, Empty::LeftOut),
      field("chain_id", &ResumeParams::ChainID, Empty::LeftOut),
      field("cwd", &ResumeParams::CWD, Empty::LeftOut),
  };
}

// Parameters of "chain.stop".
struct StopChainParams {
  std::string ChainID;
  std::string CWD;

  bool operator==(const StopChainParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<StopChainParams>) {
  using base::json::Empty;
  using base::json::field;
  // chain_id is written even when empty, since it names the target of the call, while the working
  // directory is optional.
  return std::tuple{
      field("chain_id", &StopChainParams::ChainID),
      field("cwd", &StopChainParams::CWD, Empty::LeftOut),
  };
}

// The result of "chain.stop".
struct StopChainResult {
  // A list, because one request can report several stopped chains. An empty list is written as []
  // and reads back the same.
  std::vector<std::string> StoppedChainIDs;

  bool operator==(const StopChainResult&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<StopChainResult>) {
  using base::json::field;
  return std::tuple{field("stopped_chain_ids", &StopChainResult::StoppedChainIDs)};
}

// Parameters of "chain.nodes": the newest nodes of a chain. Zero Limit and
// FromSeq are left out (no bound).
struct NodesParams {
  std::string ChainID;
  // Zero cannot be sent as a real limit, because it vanishes from the text. Negative values are
  // not filtered and would be written as they are.
  int64_t Limit = 0;
  int64_t FromSeq = 0;

  bool operator==(const NodesParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<NodesParams>) {
  using base::json::Empty;
  using base::json::field;
  // With Limit 50 and FromSeq 0 the text is {"chain_id":"c","limit":50}; with both at 0 only the
  // chain remains.
  return std::tuple{
      field("chain_id", &NodesParams::ChainID),
      field("limit", &NodesParams::Limit, Empty::LeftOut),
      field("from_seq", &NodesParams::FromSeq, Empty::LeftOut),
  };
}

// Parameters of "chain.nodes.page": older history below BeforeSeq, which is
// always written, even when 0.
struct NodesPageParams {
  std::string ChainID;
  // Do not give this the LeftOut rule used for FromSeq: a bound of 0 would then look like a
  // request without any bound.
  int64_t BeforeSeq = 0;
  int64_t Limit = 0;

  bool operator==(const NodesPageParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<NodesPageParams>) {
  using base::json::Empty;
  using base::json::field;
  // With BeforeSeq 120 and Limit 0 the text is {"chain_id":"c","before_seq":120}, so a page size
  // is stated only when one was chosen.
  return std::tuple{
      field("chain_id", &NodesPageParams::ChainID),
      field("before_seq", &NodesPageParams::BeforeSeq),
      field("limit", &NodesPageParams::Limit, Empty::LeftOut),
  };
}

// The result of "chain.nodes.page"; ReachedStart means no older page exists.
struct NodesPageResult {
  std::vector<Node> Nodes;
  // Decide whether to ask for another page by this flag and not by an empty Nodes list, as the two
  // are independent. A reply without the key decodes to false, meaning the start has not been
  // reached.
  bool ReachedStart = false;

  bool operator==(const NodesPageResult&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<NodesPageResult>) {
  using base::json::field;
  // Both keys are written even for an empty page, so the end of the history is always stated
  // outright.
  return std::tuple{
      field("nodes", &NodesPageResult::Nodes),
      field("reached_start", &NodesPageResult::ReachedStart),
  };
}

// Parameters of "workspace.context".
struct WorkspaceContextParams {
  // Has the same single field as HelloParams but is a type of its own, so either call can gain
  // parameters without changing the other.
  std::string CWD;

  bool operator==(const WorkspaceContextParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<WorkspaceContextParams>) {
  using base::json::field;
  // An empty directory is sent as {"cwd":""}.
  return std::tuple{field("cwd", &WorkspaceContextParams::CWD)};
}

}  // namespace ozmira::protocol
