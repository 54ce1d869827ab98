#pragma once
#include <deque>
#include <string>

// The game log in a log_box: a vertical scroll area as tall as its lines (at
// most LOG_VIEW_MAX_HEIGHT), as wide as the widest line (at most the available width), that
// follows new lines while scrolled to the end.
void draw_log_view(const std::deque<std::string>& lines);

// The two buttons beside the "Details anzeigen" check box, usable while a run
// is busy: "Log kopieren" puts the lines on the clipboard, each ended by a line
// feed; "Ordner öffnen" shows the game folder in the system's file manager.
void draw_log_actions(const std::deque<std::string>& lines);
