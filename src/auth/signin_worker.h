#pragma once
#include <stop_token>

#include "auth/signin_endpoints.h"
#include "core/event_queue.h"
#include "core/redraw.h"
#include "core/sign_in_mode.h"

// The body of a sign-in worker thread: builds the 30-second client, runs the
// flow of `mode` and reports exactly one SignedIn or Error, then Finished,
// then asks for a redraw — on every path, since the window's busy flag waits
// for Finished. The one exception is a run asked to stop (the window is
// closing): it ends its waits at once and sends nothing more.
void signin_worker(SignInMode mode, EventSender sender, RedrawHandle redraw, std::stop_token stop);

// The same run against other service addresses.
void signin_worker(SignInMode mode, EventSender sender, RedrawHandle redraw, std::stop_token stop,
                   const SignInEndpoints& endpoints);
