// Compressed sizes and times under search limits other than the shipped ones, to weigh what a deeper
// search buys: each file is parsed with the limits apack picks for its size, changed by the words given.
// Usage: limits [name=value ...] -- <file>...
//   level   the level whose limits are changed (default 6), given first
//   budget  steps of the exact search on inputs up to 4 KiB (0: none)
//   apart   1: the exact search keeps no state for a cut match (as at the best level), 0: it does
//   block, long, every, slack, depth, nice, chain, gap, key   (ParseLimits and MatchFinderLimits, in that order)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "parser.h"

namespace {

bool Change(apack::ParseLimits& limits, const std::string& word) {
    std::size_t equals = word.find('=');
    if (equals == std::string::npos) return false;
    std::string name = word.substr(0, equals);
    char* end = nullptr;
    unsigned long value = std::strtoul(word.c_str() + equals + 1, &end, 10);
    if (end == word.c_str() + equals + 1 || *end != '\0') return false;
    auto number = static_cast<std::uint32_t>(value);
    if (name == "block") limits.blockLength = number;
    else if (name == "long") limits.longMatch = number;
    else if (name == "every") limits.everyLength = number != 0;
    else if (name == "depth") limits.finder.maxDepth = number;
    else if (name == "nice") limits.finder.niceLength = number;
    else if (name == "chain") limits.finder.chainDepth = number;
    else if (name == "gap") limits.finder.gapDepth = number;
    else if (name == "slack") limits.repeatSlack = number;
    else if (name == "key") limits.finder.keyBytes = number;
    else if (name == "budget") limits.exactBudget = value == 0 ? apack::NoBudget : value;
    else if (name == "apart") limits.exactCutsApart = value != 0;
    else return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    std::vector<std::string> changes;
    for (; first < argc && std::string(argv[first]) != "--"; ++first) changes.emplace_back(argv[first]);
    if (first == argc) {
        std::fprintf(stderr, "usage: limits [name=value ...] -- <file>...\n");
        return 1;
    }
    std::uint64_t packedTotal = 0;
    double secondsTotal = 0;
    for (int i = first + 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad()) {
            std::fprintf(stderr, "limits: cannot read %s\n", argv[i]);
            return 1;
        }
        int level = apack::DefaultLevel;
        if (!changes.empty() && changes[0].starts_with("level=")) level = std::atoi(changes[0].c_str() + 6);
        apack::ParseLimits limits = apack::LimitsFor(data.size(), level);
        for (const std::string& change : changes) {
            if (change.starts_with("level=")) continue;
            if (!Change(limits, change)) {
                std::fprintf(stderr, "limits: '%s' is not a limit (level, budget, apart, block, long, every, slack, depth, nice, chain, gap, key)\n",
                             change.c_str());
                return 1;
            }
        }
        auto start = std::chrono::steady_clock::now();
        std::uint64_t bits = 0;
        std::vector<std::uint8_t> stream = apack::Encode(data, apack::Parse(data, limits), &bits);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        apack::DecodeResult back = apack::Decode(stream, data.size());
        if (back.status != apack::DecodeStatus::Ok || back.bytes != data) {
            std::fprintf(stderr, "limits: round trip failed on %s\n", argv[i]);
            return 1;
        }
        std::printf("%-32s %9zu %9zu %10llu bits %8.3f s\n", argv[i], data.size(), stream.size(),
                    static_cast<unsigned long long>(bits), seconds);
        packedTotal += stream.size();
        secondsTotal += seconds;
    }
    std::printf("%-32s %9s %9llu %15s %8.3f s\n", "all", "", static_cast<unsigned long long>(packedTotal), "",
                secondsTotal);
    return 0;
}
