// The installation check on the 26.1 shape: a game folder laid down by a real
// install from the in-process fake (client JAR, libraries, 4000 asset objects
// of mixed sizes, Fabric), then, in turns, a plain read of every file the
// documents name (1 MiB pieces, nothing else) and the whole check (documents
// from the fake, SHA-1 of every file, nothing to repair), each once from the
// page cache ("warm": the install has just written the files) and once after
// the files were dropped from it ("cold", posix_fadvise per file, so nothing
// else on the machine loses its cache).
//   bench_installation_check [rounds] [asset_objects] [asset_mean_kib] [libraries] [library_mean_kib] [client_jar_mib]
// Defaults: 3 rounds, 4000 objects of 100 KiB on average, 60 libraries of
// 2 MiB on average, a client JAR of 38 MiB: about 560 MB. check_over_read is
// the ratio of the two times; cpu_s is the processor time of the whole
// process (the fake answers the check's three documents).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "event_record.h"
#include "fixtures_game.h"
#include "game/install_game.h"
#include "game/installation_check.h"
#include "game/installation_plan.h"
#include "measure.h"
#include "temp_dir.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads every file in 1 MiB pieces; the bytes read.
std::size_t read_all(const std::vector<LibraryFile>& files) {
    std::vector<char> piece(std::size_t{1} << 20);
    std::size_t total = 0;
    for (const auto& file : files) {
        std::ifstream in(file.download.destination, std::ios::binary);
        while (in) {
            in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            total += static_cast<std::size_t>(in.gcount());
        }
    }
    return total;
}

// Writes the files out and drops them from the page cache.
void evict(const std::vector<LibraryFile>& files) {
    for (const auto& file : files) {
        const int fd = open(file.download.destination.c_str(), O_RDONLY);
        if (fd < 0) continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t rounds = number_argument(argc, argv, 1, 3);
    GameFixtureOptions options;
    options.asset_objects = number_argument(argc, argv, 2, 4000);
    options.asset_object_mean_size = number_argument(argc, argv, 3, 100) << 10;
    const std::size_t libraries = number_argument(argc, argv, 4, 60);
    options.bulk_libraries = libraries > 4 ? libraries - 4 : 0;
    options.bulk_library_mean_size = number_argument(argc, argv, 5, 2048) << 10;
    options.generated_client_size = number_argument(argc, argv, 6, 38) << 20;

    GameFakeServices services;
    build_game_fixture(services.base(), options).publish(services);
    TempDir dir;
    const LaunchTargets targets = services.targets(dir.path() / ".minecraft");
    auto [sender, receiver] = make_event_channel();
    auto client = http_client(INSTALL_TIMEOUT);
    if (!client || !install_game(*client, targets, sender)) {
        std::fprintf(stderr, "install failed\n");
        return 1;
    }
    auto files = installation_plan(*client, targets);
    if (!files) {
        std::fprintf(stderr, "%s\n", files.error().c_str());
        return 1;
    }
    drain_all(receiver);
    std::printf("files=%zu installed_mib=%.1f\n", files->size(), folder_mib(dir.path()));

    for (std::size_t round = 1; round <= rounds; ++round) {
        for (const bool cold : {false, true}) {
            if (cold) evict(*files);
            auto start = std::chrono::steady_clock::now();
            double cpu_start = cpu_seconds();
            const std::size_t bytes = read_all(*files);
            const double read_s = seconds_since(start);
            const double read_cpu = cpu_seconds() - cpu_start;

            if (cold) evict(*files);
            start = std::chrono::steady_clock::now();
            cpu_start = cpu_seconds();
            auto outcome = check_installation(*client, targets, sender, {});
            const double check_s = seconds_since(start);
            const double check_cpu = cpu_seconds() - cpu_start;
            if (!outcome || outcome->repaired != 0) {
                std::fprintf(stderr, "check failed: %s\n", outcome ? "files repaired" : outcome.error().c_str());
                return 1;
            }
            const double mib = static_cast<double>(bytes) / (1 << 20);
            std::printf("round=%zu cache=%s read_mib=%.1f read_s=%.3f read_mib_per_s=%.0f read_cpu_s=%.3f "
                        "check_s=%.3f check_mib_per_s=%.0f check_cpu_s=%.3f check_over_read=%.2f events=%zu\n",
                        round, cold ? "cold" : "warm", mib, read_s, mib / read_s, read_cpu, check_s, mib / check_s,
                        check_cpu, check_s / read_s, drain_all(receiver).size());
            std::fflush(stdout);
        }
    }
    return 0;
}
