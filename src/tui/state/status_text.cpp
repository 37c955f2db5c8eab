#include "tui/state/status_text.h"

#include <ostream>

namespace ozmira::tui {

void PrintTo(const statusText& text, std::ostream* os) { *os << '"' << static_cast<const std::string&>(text) << '"'; }

}  // namespace ozmira::tui
