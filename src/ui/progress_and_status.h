#pragma once
#include "app/launcher_app.h"

// The card's lower part: the progress bar (while busy or while progress is
// above 0, animated while busy) and the status line under it, in the error
// colour when an error set it.
void draw_progress_and_status(const LauncherApp& app);
