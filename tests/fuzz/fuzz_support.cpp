// The target table, the input dispatch and the stream and file plumbing
// shared by the fuzz targets.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/internal.h"
#include "fuzz/fuzz_targets.h"

namespace kwfuzz {

namespace {

// Single heap requests above this fail, so a file claiming gigabytes ends
// as error 15 rather than exhausting the machine.
constexpr std::size_t kHeapCap = std::size_t{1} << 24;

const FuzzTarget kTargets[] = {
    {"curve", fuzz_curve_stream},
    {"curve-array", fuzz_curve_array},
    {"surface", fuzz_surface_stream},
    {"point-list", fuzz_point_list},
    {"point-array", fuzz_point_array},
    {"igs126", fuzz_igs126},
    {"igs128", fuzz_igs128},
    {"igspcn", fuzz_igspcn},
    {"igspsn", fuzz_igspsn},
    {"igs104", fuzz_igs104},
    {"igs106", fuzz_igs106},
    {"igs112", fuzz_igs112},
    {"igs114", fuzz_igs114},
};

// In TMPDIR when set, else in memory (/dev/shm) when there is one: the
// file readers' targets rewrite the file for every input.
std::string scratch_path() {
    const char *tmp = std::getenv("TMPDIR");
    std::error_code ignored;
    std::string dir = (tmp && *tmp) ? tmp
                      : std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm"
                                                                           : "/tmp";
    return dir + "/knotwork-fuzz-" + std::to_string(static_cast<long>(getpid()));
}

struct Scratch {
    std::string path = scratch_path();
    ~Scratch() { std::remove(path.c_str()); }
};

}  // namespace

const FuzzTarget *targets(std::size_t *count) {
    *count = sizeof kTargets / sizeof kTargets[0];
    return kTargets;
}

void run_input(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return;
    std::size_t count = 0;
    const FuzzTarget *list = targets(&count);
    knotwork::detail::set_heap_size_cap(kHeapCap);
    list[data[0] % count].run(data + 1, size - 1);
    knotwork::detail::set_heap_size_cap(0);
}

std::FILE *memory_stream(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return std::tmpfile();
    return fmemopen(const_cast<std::uint8_t *>(data), size, "r");
}

const char *scratch_file(const std::uint8_t *data, std::size_t size) {
    static Scratch scratch;
    std::FILE *f = std::fopen(scratch.path.c_str(), "wb");
    if (!f) return nullptr;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return nullptr;
    return scratch.path.c_str();
}

}  // namespace kwfuzz
