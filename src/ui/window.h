#pragma once

// Opens the launcher's window and runs its frames until it is closed (exit
// status 0). When no window can be opened: "Error: " and GLFW's description
// on standard error, exit status 1.
int run_window();
