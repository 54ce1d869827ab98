#include "game/game_worker.h"

void game_worker(Session session, Settings settings, EventSender sender, RedrawHandle redraw, LaunchTargets targets) {
    if (auto launched = install_and_launch(session, settings, sender, targets); !launched) {
        sender.send(event::Error{launched.error()});
    }
    sender.send(event::Finished{});
    if (redraw) redraw();
}
