#pragma once

// Every text helper of the client in one include.
#include "tui/chain_order.h"
#include "tui/display_text.h"
#include "tui/json_text.h"
#include "tui/labels.h"
#include "tui/node_text.h"
#include "tui/scroll_clip.h"
#include "tui/styled_lines.h"
#include "tui/text_fit.h"
#include "tui/word_wrap.h"
