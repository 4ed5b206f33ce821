// make_report KIND SIZE [OUTPUT]: writes a generated survey report for
// measuring the filter (see report_generator.hpp).
//
// KIND is `realistic` or `text`; SIZE is in MiB, or in KiB with a `k` after
// the number.  The report ends with a line end and is as long as the whole
// lines that fit in SIZE.  OUTPUT defaults to standard output.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report_generator.hpp"

namespace {

// Reads SIZE as a byte count.  Returns false when it is not a number of MiB
// or KiB.
bool parse_size(const char* text, std::uint64_t& bytes) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long count = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text)
        return false;
    if (std::strcmp(end, "k") == 0)
        bytes = count << 10;
    else if (*end == '\0')
        bytes = count << 20;
    else
        return false;
    return true;
}

// Writes `size` bytes of `data`.  Returns false when the write failed.
bool write_all(std::FILE* output, const char* data, std::size_t size) {
    return std::fwrite(data, 1, size, output) == size;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t size = 0;
    const bool known_kind =
        argc >= 3 && (std::strcmp(argv[1], "realistic") == 0 || std::strcmp(argv[1], "text") == 0);
    if (!known_kind || argc > 4 || !parse_size(argv[2], size)) {
        std::fputs("usage: make_report realistic|text SIZE_MIB[k] [OUTPUT]\n", stderr);
        return 2;
    }
    const report_kind kind =
        std::strcmp(argv[1], "text") == 0 ? report_kind::text : report_kind::realistic;
    std::FILE* output = argc == 4 ? std::fopen(argv[3], "wb") : stdout;
    if (output == nullptr) {
        std::perror(argv[3]);
        return 1;
    }

    report_generator generator = start_report(kind);
    std::string pending;
    std::uint64_t written = 0;
    bool ok = true;
    while (ok) {
        append_report_piece(generator, pending);
        if (written + pending.size() >= size) {
            // Cut after the last line end that fits.
            const std::size_t room = static_cast<std::size_t>(size - written);
            const std::size_t cut = pending.rfind('\n', room == 0 ? 0 : room - 1);
            if (cut != std::string::npos && room != 0)
                ok = write_all(output, pending.data(), cut + 1);
            break;
        }
        if (pending.size() >= (1u << 20)) {
            ok = write_all(output, pending.data(), pending.size());
            written += pending.size();
            pending.clear();
        }
    }
    if (std::fclose(output) != 0 || !ok) {
        std::perror(argc == 4 ? argv[3] : "standard output");
        return 1;
    }
    return 0;
}
