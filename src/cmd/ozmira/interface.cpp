#include "cmd/ozmira/interface.h"

#include "term/program.h"
#include "tui/init.h"

namespace ozmira::cmd {

base::Result<> runInterface(const std::shared_ptr<client::Transport>& transport, const client::Config& config,
                            const protocol::HelloResult& hello) {
  tui::Model model = tui::New(transport, config.CWD, hello, config);
  term::Program program(model);
  return program.Run();
}

}  // namespace ozmira::cmd
