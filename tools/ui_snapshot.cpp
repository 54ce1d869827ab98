// Opens the real launcher window with a prepared window state, draws a few
// frames and writes the last one as a binary PPM image. The workers do
// nothing, so the state stays as prepared. For the window tests under Xvfb.
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "app/launcher_app.h"
#include "ui/frame.h"
#include "ui/native_window.h"

namespace {

// Frames drawn before the program ends; only the last, index 3, is read back.
constexpr int FRAMES = 4;

// Shared base for the situations that need a signed-in player; callers overwrite the status
// afterwards where they need another one.
void sign_in_as_player(LauncherApp& app) {
    app.session = Session{"0f6e5b2ac6c54b4e8a3d1c2b3a4f5e6d", "Spieler", "token"};
    app.status = {"Angemeldet als Spieler"};
}

// Maps the name given on the command line to a function that changes a freshly created app. Each
// entry sets only what differs from that fresh state. The map is sorted, so the usage text lists
// the names alphabetically.
const std::map<std::string, std::function<void(LauncherApp&)>> SITUATIONS = {
    {"signed-out", [](LauncherApp& app) { app.has_stored_token = true; }},
    {"device-code",
     [](LauncherApp& app) {
         app.busy = true;
         // The address contains the same code as the second field; keep the two equal when
         // changing either.
         app.device_code = DeviceCodeView{"https://www.microsoft.com/link?otc=KQ7MZ2XP", "KQ7MZ2XP"};
         app.status = {"Ein Browser-Fenster wurde geöffnet — melde dich dort mit Microsoft an."};
     }},
    {"signed-in", sign_in_as_player},
    {"busy-37",
     [](LauncherApp& app) {
         // Signing in comes first because it also sets the status, which would otherwise replace
         // the loading text below.
         sign_in_as_player(app);
         app.busy = true;
         app.progress = 0.37f;
         app.status = {"Assets laden …"};
     }},
    {"error-log",
     [](LauncherApp& app) {
         sign_in_as_player(app);
         app.status = {"Fehler: Minecraft wurde sofort beendet (Exit-Code 1). Details im Log: "
                       "/home/spieler/.minecraft/korvaneclient-launch.log",
                       StatusKind::Error};
         app.show_details = true;
         for (const char* line : {"Log-Datei: /home/spieler/.minecraft/korvaneclient-launch.log",
                                  "java (14 JVM- / 21 Spiel-Argumente) → net.fabricmc.loader.impl.launch.knot.KnotClient",
                                  "[main/INFO]: Loading Minecraft 26.1 with Fabric Loader 0.19.3",
                                  "[main/ERROR]: Failed to start the game: a very long line that keeps going and "
                                  "going so that it has to wrap inside the log box instead of widening it",
                                  "Exception in thread \"main\" java.lang.IllegalStateException: GLFW error 65543"}) {
             app.log_lines.emplace_back(line);
         }
     }},
    {"settings", [](LauncherApp& app) { app.show_settings = true; }},
    {"update", [](LauncherApp& app) { app.available_update->store("0.3.0"); }},
};

// Writes a text header with width, height and the maximum channel value 255, then the raw bytes.
// P6 readers expect three bytes per pixel, so a 2 by 1 image needs 6 bytes in rgb.
bool write_ppm(const std::string& path, const NativeWindow::Pixels& pixels) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", pixels.width, pixels.height);
    const bool written = std::fwrite(pixels.rgb.data(), 1, pixels.rgb.size(), file) == pixels.rgb.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // too, because buffered data may fail only when it is flushed.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count and an unknown name both end up as end(), so one check covers them
    // and argv[1] is read only when it exists.
    const auto situation = argc == 3 ? SITUATIONS.find(argv[1]) : SITUATIONS.end();
    if (situation == SITUATIONS.end()) {
        std::fprintf(stderr, "usage: ui-snapshot SITUATION OUT.ppm (situations:");
        for (const auto& [name, prepare] : SITUATIONS) std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, ")\n");
        // Exit code 2 means wrong usage; 1 stands for a window that didn't open or an image that
        // wasn't written.
        return 2;
    }
    auto window = open_native_window();
    if (!window) {
        std::fprintf(stderr, "Error: %s\n", window.error().c_str());
        return 1;
    }
    LauncherApp app = create_launcher_app(window->redraw_handle(), Workers{}, TokenStore{});
    // Preparation needs the finished app and must precede the first update_frame, so that every
    // frame shows the prepared state.
    situation->second(app);

    NativeWindow::Pixels pixels;
    for (int frame = 0; frame < FRAMES; ++frame) {
        window->wait(std::chrono::milliseconds(0));
        window->begin_frame();
        update_frame(app);
        window->render();
        // Read after render and before present, in the last pass only: 3 + 1 == 4.
        if (frame + 1 == FRAMES) pixels = window->read_pixels();
        window->present();
    }
    // argv[2] exists here, since a found situation implies argc was 3.
    return write_ppm(argv[2], pixels) ? 0 : 1;
}
