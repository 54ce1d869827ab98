#pragma once
#include <stop_token>

#include "auth/signin_endpoints.h"
#include "core/event_queue.h"
#include "core/redraw.h"
#include "core/sign_in_mode.h"

// The body of a sign-in thread: the sign-in client, then run_sign_in
// (auth/signin_run.h) against these addresses, in the worker frame
// (worker_frame.h), closed by SignedIn or Error; a failed request that
// network_hints.h explains sends its hint line before the Error.
void signin_worker(SignInMode mode, EventSender sender, RedrawHandle redraw, std::stop_token stop,
                   const SignInEndpoints& endpoints);
