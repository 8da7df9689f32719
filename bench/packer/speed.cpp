// Times compression at a level and decompression of one file in process, by the decoder and by the
// reference decoder: the best of several runs, in MB/s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "parser.h"
#include "reference_decoder.h"

namespace {

// Gives the shortest time over several runs of work, since other load on the machine can only make
// a run longer.
template <typename Work>
double BestSeconds(Work work) {
    double best = 1e30, spent = 0;
    // The time limit counts only from the third run on. Work of 0.5 s stops after four runs, when
    // spent reaches 2.0; work of 5 s still gets three; very quick work ends at 20.
    for (int run = 0; run < 20 && (run < 3 || spent < 2.0); ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = seconds < best ? seconds : best;
        spent += seconds;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: speed <file> <label> [<level>]\n");
        return 1;
    }
    int level = argc == 4 ? std::atoi(argv[3]) : apack::DefaultLevel;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> stream;
    // Each run replaces stream, and the last one's result is what both decoders read below, so
    // packing has to be timed first.
    double pack = BestSeconds([&] { stream = apack::Compress(data, level); });
    apack::DecodeResult back;
    double unpack = BestSeconds([&] { back = apack::Decode(stream, data.size()); });
    apack::DecodeResult reference;
    double plain = BestSeconds([&] { reference = apack::ReferenceDecode(stream, data.size()); });
    // The comparison stands outside the timed work, so it adds nothing to the figures, and a
    // mismatch ends the program before any are printed.
    if (back.status != apack::DecodeStatus::Ok || back.bytes != data || reference.bytes != data) {
        std::fprintf(stderr, "round trip failed on %s\n", argv[1]);
        return 1;
    }
    double megabytes = static_cast<double>(data.size()) / 1e6;
    std::printf("%-14s %4s%d %9zu %9zu %9.3f %9.2f %11.1f %11.1f", argv[2], "-", level, data.size(), stream.size(), pack,
                megabytes / pack, megabytes / unpack, megabytes / plain);
    return 0;
}
