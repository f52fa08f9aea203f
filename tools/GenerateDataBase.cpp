// verodavo-generate <file> <transactions> [seed]: writes a realistic data base of that size.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "DataBaseGenerator.h"

namespace {

template <typename T> bool ParseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv) {
    tavix::TGeneratorOptions options;
    if (argc < 3 || argc > 4 || !ParseNumber(argv[2], options.transactions) ||
        (argc == 4 && !ParseNumber(argv[3], options.seed))) {
        std::fprintf(stderr, "usage: %s <file> <transactions> [seed]\n", argv[0]);
        return 2;
    }
    const DataBaseResult result = tavix::GenerateDataBaseFile(argv[1], options);
    if (result != DataBaseResult::Done) {
        std::fprintf(stderr, "%s: cannot write %s (result %u)\n", argv[0], argv[1],
                     static_cast<unsigned>(ResultByte(result)));
        return 1;
    }
    return 0;
}
