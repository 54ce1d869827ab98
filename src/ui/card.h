#pragma once
#include "app/launcher_app.h"

// The start page's one card, a main_card as wide as the available width. Top
// down: the profile row, the device-code or browser hints, the action area
// (the sign-in buttons, or the play button once signed in), the progress bar
// and status line, and "Abmelden". The record's endpoint mode picks which flow
// "Mit Microsoft anmelden" starts and whether "Anmeldung per Code" is offered.
void draw_card(LauncherApp& app);
