// The fuzz entry points of the file readers: each target takes the bytes
// of one input (a file's whole text) and hands them to its readers on a
// fresh allocation stack that is released after every call.
#ifndef KNOTWORK_TESTS_FUZZ_TARGETS_H
#define KNOTWORK_TESTS_FUZZ_TARGETS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace kwfuzz {

struct FuzzTarget {
    const char *name;
    void (*run)(const std::uint8_t *data, std::size_t size);
};

// All targets; the first byte of a fuzz input selects one (modulo the count).
const FuzzTarget *targets(std::size_t *count);

// Runs one input: byte 0 selects the target, the rest is its data.
void run_input(const std::uint8_t *data, std::size_t size);

// The input's bytes as a stream positioned at their start (an empty input
// is an empty stream); null if no stream could be made. Close with fclose.
std::FILE *memory_stream(const std::uint8_t *data, std::size_t size);

// The path of this process's scratch file, holding the input's bytes; null
// if it could not be written.
const char *scratch_file(const std::uint8_t *data, std::size_t size);

// The per-target runs of the text readers.
void fuzz_curve_stream(const std::uint8_t *data, std::size_t size);
void fuzz_curve_array(const std::uint8_t *data, std::size_t size);
void fuzz_surface_stream(const std::uint8_t *data, std::size_t size);
void fuzz_point_list(const std::uint8_t *data, std::size_t size);
void fuzz_point_array(const std::uint8_t *data, std::size_t size);

// The per-target runs of the IGES entity conversions.
void fuzz_igs126(const std::uint8_t *data, std::size_t size);
void fuzz_igs128(const std::uint8_t *data, std::size_t size);
void fuzz_igspcn(const std::uint8_t *data, std::size_t size);
void fuzz_igspsn(const std::uint8_t *data, std::size_t size);
void fuzz_igs104(const std::uint8_t *data, std::size_t size);
void fuzz_igs106(const std::uint8_t *data, std::size_t size);
void fuzz_igs112(const std::uint8_t *data, std::size_t size);
void fuzz_igs114(const std::uint8_t *data, std::size_t size);

// Seed inputs (selector byte included) written by the library's writers,
// into `dir`; returns the number written.
int write_text_seeds(const char *dir);

}  // namespace kwfuzz

#endif
