#pragma once
#include "app/launcher_app.h"

// The one card of the start page, as wide as the available width: profile row,
// device-code or browser hints, the sign-in buttons or the play button, the
// progress bar and status line, and "Abmelden". `aad_mode` picks which flow
// "Mit Microsoft anmelden" starts and whether "Anmeldung per Code" is offered.
void draw_card(LauncherApp& app, bool aad_mode);
