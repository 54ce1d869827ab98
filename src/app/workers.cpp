#include "app/workers.h"

#include "app/paths.h"
#include "auth/signin_worker.h"
#include "game/game_worker.h"
#include "net/service_addresses.h"
#include "update/update_check.h"

Workers default_workers() {
    return Workers{
        .sign_in = [](SignInMode mode, EventSender sender, RedrawHandle redraw, std::stop_token stop) {
            signin_worker(mode, std::move(sender), std::move(redraw), std::move(stop));
        },
        .game = [](Session session, Settings settings, EventSender sender, RedrawHandle redraw,
                   std::stop_token stop) {
            // The game folder is looked up when the run starts, like every folder.
            LaunchTargets targets{
                .game_dir = game_dir(),
                .manifest_url = service_url(VERSION_MANIFEST_URL),
                .asset_base_url = service_url(ASSET_OBJECTS_BASE),
                .fabric_meta_url = service_url(FABRIC_META_URL),
                .fabric_api_url = service_url(FABRIC_API_URL),
            };
            game_worker(std::move(session), std::move(settings), std::move(sender), std::move(redraw),
                        std::move(stop), std::move(targets));
        },
        .update_check = check_for_update,
    };
}
