// Runs a fuzz target without libFuzzer: every seed of a corpus folder (or the
// files given), then a fixed number of mutations of them drawn from a fixed
// seed, so each run tries exactly the same inputs.
//   fuzz_<name>_smoke CORPUS_DIR|FILE... [RUNS]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr size_t kMaxInput = 16384;

struct Random {
    // Must never be zero, because the shifts and xors in next() would then return zero for ever.
    // Starting each run from this same value makes the draws repeat.
    uint64_t s = 0x9e3779b97f4a7c15ull;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 16);
    }
    // Gives 0 to n - 1. For n == 0 it returns 0 without drawing, so code that indexes with the
    // result has to check for empty first.
    size_t below(size_t n) { return n ? next() % n : 0; }
};

using Bytes = std::vector<uint8_t>;

bool is_count(const char* s) {
    if (!*s) return false;
    for (; *s; s++)
        if (*s < '0' || *s > '9') return false;
    return true;
}

Bytes read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void mutate(Bytes& b, const std::vector<Bytes>& seeds, Random& r) {
    static const uint8_t kInteresting[] = {0, 1, 0x7f, 0x80, 0xff, '\n', '\r', ' ', '-', '/', '.', '0', '9', 0x1f, 0x8b, 8};
    int steps = 1 + int(r.below(4));
    for (int i = 0; i < steps; i++) {
        size_t n = b.size();
        switch (r.below(8)) {
        case 0:
            if (n) b[r.below(n)] ^= uint8_t(1u << r.below(8));
            break;
        case 1:
            if (n) b[r.below(n)] = uint8_t(r.next());
            break;
        case 2:
            b.insert(b.begin() + long(r.below(n + 1)), kInteresting[r.below(sizeof kInteresting)]);
            break;
        case 3:
            if (n) {
                // The length is bounded by what is left after at: with n = 10 and at = 7 it is 1
                // to 3, so the erase ends at 10 at the latest.
                size_t at = r.below(n), len = 1 + r.below(std::min<size_t>(n - at, 64));
                b.erase(b.begin() + long(at), b.begin() + long(at + len));
            }
            break;
        case 4:
            if (n) {
                size_t at = r.below(n), len = 1 + r.below(std::min<size_t>(n - at, 256));
                // A separate copy is needed because vector::insert may not take its range from the
                // vector it changes.
                Bytes copy(b.begin() + long(at), b.begin() + long(at + len));
                b.insert(b.begin() + long(r.below(n + 1)), copy.begin(), copy.end());
            }
            break;
        case 5:
            b.resize(r.below(n + 1));
            break;
        case 6: {
            // Needs at least one seed, which main ensures by adding an empty one when it found no
            // files.
            const Bytes& other = seeds[r.below(seeds.size())];
            // Keeps the first cut bytes of b and appends the other seed from offset from to its
            // end; either part may be empty.
            size_t cut = r.below(b.size() + 1), from = r.below(other.size() + 1);
            b.resize(cut);
            b.insert(b.end(), other.begin() + long(from), other.end());
            break;
        }
        default:
            if (n) b[r.below(n)] = kInteresting[r.below(sizeof kInteresting)];
            break;
        }
    }
    // The limit is applied after the last step, so b may grow past it in between. Seeds run
    // unmutated are not cut.
    if (b.size() > kMaxInput) b.resize(kMaxInput);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> paths;
    long runs = 0;
    for (int i = 1; i < argc; i++) {
        std::filesystem::path p = argv[i];
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) paths.push_back(e.path());
        } else if (std::filesystem::is_regular_file(p)) {
            // Paths are tried before the run count, so an existing file named 500 is an input even
            // as the last argument.
            paths.push_back(p);
        } else if (i == argc - 1 && is_count(argv[i])) {
            runs = std::strtol(argv[i], nullptr, 10);
        } else {
            std::fprintf(stderr, "%s: no such input '%s'\n", argv[0], argv[i]);
            return 2;
        }
    }
    // A directory is listed in no fixed order. Sorting gives each seed a stable index, so the same
    // draws pick the same seeds.
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> seeds;
    for (const auto& p : paths) seeds.push_back(read_bytes(p));
    if (seeds.empty()) seeds.push_back({});

    for (const Bytes& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
    Random r;
    Bytes current;
    // Runs 0, 4, 8 and so on start from a seed. The three after each go on from the last input, so
    // changes pile up, unless that input became empty.
    for (long i = 0; i < runs; i++) {
        // Mostly a fresh mutation of a seed, sometimes a further one of the last input.
        if (i % 4 == 0 || current.empty()) current = seeds[r.below(seeds.size())];
        mutate(current, seeds, r);
        LLVMFuzzerTestOneInput(current.data(), current.size());
    }
    std::printf("%zu seeds and %ld mutations ran\n", seeds.size(), runs);
    return 0;
}
