// Lines from the runtime, as arbitrary as they come, through the shell:
// each line is decoded as the transport decodes it; a pushed event goes to
// Update as the event wait delivers it, a reply as the result of one of the
// shell's requests (chosen by the line's id), and the screen is drawn after
// every line at a few sizes. A line that begins with a byte 1 to 4 is a
// scrolling key instead, so paging and following are reached too.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "base/record.h"
#include "client/transport.h"
#include "client/wire.h"
#include "term/key.h"
#include "term/msg.h"
#include "tui/init.h"
#include "tui/state/model.h"
#include "tui/state/result_messages.h"

using namespace ozmira;

namespace {

// A transport nobody answers; commands are never run here.
std::shared_ptr<client::Transport> idleTransport() {
  static int fds[2] = {-1, -1};
  if (fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) __builtin_trap();
  static auto transport = client::Transport::newTransport(fds[0]);
  return transport;
}

template <typename T>
std::optional<base::Error> decodeResult(const base::json::Value& result, T& out) {
  auto decoded = base::json::decodeInto(result, out);
  if (decoded) return std::nullopt;
  return decoded.error();
}

// The reply as the result of the request its id picks.
term::Msg replyMessage(const protocol::Response& reply, const std::string& chainID) {
  const auto source = idleTransport();
  std::optional<base::Error> failed;
  if (reply.Error) failed = base::Error(reply.Error->Message);
  const size_t kind = std::hash<std::string>()(reply.ID) % 6;
  switch (kind) {
    case 0: {
      tui::historyResultMsg msg{chainID, {}, failed, source};
      if (!failed) msg.err = decodeResult(reply.Result, msg.nodes);
      return msg;
    }
    case 1: {
      protocol::NodesPageResult page;
      auto err = failed ? failed : decodeResult(reply.Result, page);
      return tui::olderHistoryResultMsg{chainID, std::move(page.Nodes), page.ReachedStart, err, source};
    }
    case 2: {
      tui::sendResultMsg msg{{}, failed, source};
      if (!failed) msg.err = decodeResult(reply.Result, msg.result);
      return msg;
    }
    case 3: {
      tui::chainsResultMsg msg{{}, failed, source};
      if (!failed) msg.err = decodeResult(reply.Result, msg.chains);
      return msg;
    }
    case 4: {
      tui::stopResultMsg msg{{}, failed, source};
      if (!failed) msg.err = decodeResult(reply.Result, msg.result);
      return msg;
    }
    default: {
      tui::resumeResultMsg msg{{}, failed, source};
      if (!failed) msg.err = decodeResult(reply.Result, msg.result);
      return msg;
    }
  }
}

constexpr std::pair<int, int> kSizes[] = {{130, 40}, {87, 24}, {24, 6}, {200, 60}};
constexpr const char* kKeys[] = {"pgup", "pgdown", "ctrl+home", "ctrl+end"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  client::Config cfg;
  cfg.CWD = "/w";
  tui::Model m = tui::New(idleTransport(), "/w", {}, cfg);
  size_t sizeIndex = data[0] % std::size(kSizes);
  m.Update(term::WindowSizeMsg{kSizes[sizeIndex].first, kSizes[sizeIndex].second});

  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  int lines = 0;
  while (!input.empty()) {
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

    if (!line.empty() && line[0] >= 1 && line[0] <= 4) {
      m.Update(term::makeKey(kKeys[line[0] - 1]));
    } else if (auto response = client::decodeResponseLine(line)) {
      if (!response->Event.empty()) {
        m.Update(tui::pushedEventMsg(std::move(*response), idleTransport()));
      } else {
        // Replies land in the chain in view, or in the one the line names.
        m.Update(replyMessage(*response, m.chainID.empty() ? response->ID : m.chainID));
      }
    }
    if (++lines % 8 == 0) {
      sizeIndex = (sizeIndex + 1) % std::size(kSizes);
      m.Update(term::WindowSizeMsg{kSizes[sizeIndex].first, kSizes[sizeIndex].second});
    }
    (void)m.View();
  }
  return 0;
}
