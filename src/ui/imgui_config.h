#pragma once
// Dear ImGui's configuration in builds with test hooks: its own checks
// (IM_ASSERT) break a rule like ours, with the check's text. Every build is
// compiled with NDEBUG, so without this they would never run.
#include "core/rule_check.h"

#define IM_ASSERT(expression) KORVANE_CHECK(expression, "ImGui: " #expression)
