#pragma once

// Every text helper of the client in one include.
#include "tui/display_text.h"
#include "tui/word_wrap.h"
