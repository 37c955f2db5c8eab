#pragma once

// What each background command of the shell reports back: the decoded
// result (empty when the call failed), the identifiers its handler needs,
// the call's error, and the transport the command used, so that the result
// of a connection that has since been replaced can be ignored.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "client/transport.h"
#include "client/update_apply.h"
#include "client/update_check.h"
#include "protocol/records.h"
#include "tui/state/folder_listing.h"

namespace ozmira::tui {

struct sendResultMsg {
  protocol::SendMessageResult result;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

struct resumeResultMsg {
  protocol::SendMessageResult result;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

struct stopResultMsg {
  protocol::StopChainResult result;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

struct chainsResultMsg {
  std::vector<protocol::Chain> chains;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// A full history load of chainID, the chain asked for.
struct historyResultMsg {
  std::string chainID;
  std::vector<protocol::Node> nodes;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// The page of chainID before the oldest stored node.
struct olderHistoryResultMsg {
  std::string chainID;
  std::vector<protocol::Node> nodes;
  bool reachedStart = false;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// What a clipboard read produced: its plain text, or the files it named
// (or the image file written for a pasted image); a successful read fills
// one of the two.
struct clipboardPayload {
  std::string Text;
  std::vector<std::string> Paths;
};

// Clipboard results name no transport: the clipboard is the desktop's.
struct clipboardResultMsg {
  clipboardPayload payload;
  std::optional<base::Error> err;
};

// label names what was copied, as the requester put it; backend the
// program that took the text (empty on failure).
struct clipboardWriteResultMsg {
  std::string label;
  std::string backend;
  std::optional<base::Error> err;
};

// A folder listed for the "/attach" palette, answering the request of that
// number; shared, so that handing it to the state copies no entry.
struct folderListingMsg {
  uint64_t request = 0;
  std::shared_ptr<const folderListing> listing;
};

// An update check: the check's report and result; err carries the result's
// error text when the check did not succeed.
struct updateCheckResultMsg {
  std::string report;
  client::UpdateCheckResult result;
  std::optional<base::Error> err;
};

// An update apply: its report, its result and the error it returned.
struct updateApplyResultMsg {
  std::string report;
  client::UpdateApplyResult result;
  std::optional<base::Error> err;
};

struct shutdownResultMsg {
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

struct modelSelectResultMsg {
  protocol::ModelSelection selection;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

}  // namespace ozmira::tui
