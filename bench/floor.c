/* The least that any one-pass filter of a report does: read it in 256 KiB
 * blocks, look at every byte once (counting the line-feeds, in one pass that
 * the compiler vectorises at -O3), and write as many bytes as the filter
 * keeps.  Binary streams, no translation.  Not memchr line by line: that
 * costs a call per line, and some C runtimes' memchr (wine's) goes a byte
 * at a time.
 *
 *   floor INPUT OUTPUT KEPT_BYTES
 *
 * The kept bytes are written from the blocks as they are read, the first
 * ones whole, until KEPT_BYTES have gone out; writing them spread over the
 * report instead costs the same.  Builds as C on Linux and with MinGW-w64,
 * with -O3.
 * Prints the number of line-feeds on standard error, so that the scan cannot
 * be left out. */
#include <stdio.h>
#include <stdlib.h>

enum { block_size = 256 * 1024 };

int main(int argc, char** argv) {
    if (argc != 4) {
        fputs("usage: floor INPUT OUTPUT KEPT_BYTES\n", stderr);
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    FILE* out = fopen(argv[2], "wb");
    if (in == NULL || out == NULL) {
        perror(in == NULL ? argv[1] : argv[2]);
        return 1;
    }
    /* Unbuffered: each fread and fwrite below is one read or write call. */
    setvbuf(in, NULL, _IONBF, 0);
    setvbuf(out, NULL, _IONBF, 0);
    unsigned long long to_write = strtoull(argv[3], NULL, 10);
    unsigned long long line_feeds = 0;
    static char block[block_size];
    size_t got;
    while ((got = fread(block, 1, block_size, in)) > 0) {
        unsigned count = 0;  /* per block: a narrow counter vectorises */
        for (size_t i = 0; i < got; ++i)
            count += block[i] == '\n';
        line_feeds += count;
        size_t size = got < to_write ? got : (size_t)to_write;
        if (size > 0 && fwrite(block, 1, size, out) != size) {
            perror(argv[2]);
            return 1;
        }
        to_write -= size;
    }
    if (ferror(in) || fclose(out) != 0) {
        perror("floor");
        return 1;
    }
    fprintf(stderr, "%llu line-feeds\n", line_feeds);
    return 0;
}
