#include "game/game_worker.h"

#include <exception>

void game_worker(Session session, Settings settings, EventSender sender, RedrawHandle redraw, LaunchTargets targets) {
    // Finished must follow on every path: the window stays busy until it arrives.
    try {
        if (auto launched = install_and_launch(session, settings, sender, targets); !launched)
            sender.send(event::Error{launched.error()});
    } catch (const std::exception& error) {
        sender.send(event::Error{error.what()});
    }
    sender.send(event::Finished{});
    if (redraw) redraw();
}
