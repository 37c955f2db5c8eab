#include "cmd/ozmira/interface.h"

#include "term/program.h"
#include "tui/init.h"
#include "tui/kit/palette.h"

namespace ozmira::cmd {
namespace {

// What the palette is drawn on. Where the terminal's own background is
// light, the toolkit paints this ground behind every cell: black rather than
// colorDarkBackground, on which colorDim would read under 3:1.
constexpr text::Ground kGround{.background = text::Color::rgb(0, 0, 0), .foreground = tui::colorText};

}  // namespace

base::Result<> runInterface(const std::shared_ptr<client::Transport>& transport, const client::Config& config,
                            const protocol::HelloResult& hello) {
  tui::Model model = tui::New(transport, config.CWD, hello, config);
  term::Program program(model, {.ground = kGround});
  return program.Run();
}

}  // namespace ozmira::cmd
