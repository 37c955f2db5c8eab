/*
 * Names a view mode; any value but compact reads "full".
 */
#include "tui/timeline/view_mode.h"

namespace ozmira::tui {

std::string_view String(timelineViewMode view) { return view == timelineViewCompact ? "compact" : "full"; }

}  // namespace ozmira::tui
