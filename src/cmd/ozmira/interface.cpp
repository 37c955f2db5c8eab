#include "cmd/ozmira/interface.h"

namespace ozmira::cmd {

base::Result<> runInterface(const std::shared_ptr<client::Transport>&, const client::Config&,
                            const protocol::HelloResult&) {
  return {};
}

}  // namespace ozmira::cmd
