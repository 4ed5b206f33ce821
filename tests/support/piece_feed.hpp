// Feeds a report held in memory to the filter the way a pipe or a terminal
// would: in pieces of any length, now and then interrupted by a signal, and
// perhaps failing part-way; and gathers the copy in memory.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "report_streams.hpp"

struct piece_feed {
    explicit piece_feed(std::string_view text) : report(text) {}

    std::string_view report;
    // The length of the next piece; 0, or no function, delivers all that is
    // asked for.
    std::function<std::size_t()> piece_size;
    unsigned interrupt_every = 0;  // every n-th read (n >= 2) fails with EINTR
    std::size_t fail_at = std::string_view::npos;  // reads fail once this much is delivered
    int failure = EIO;                              // ... with this errno
    // Called at the start of every read with the count delivered so far.
    std::function<void(std::size_t delivered)> before_read;

    std::size_t delivered = 0;
    unsigned reads = 0;
};

// Returns a source reading from `feed`, which must outlive it.
inline report_source source_of(piece_feed& feed) {
    report_source source;
    source.read = [&feed](char* buffer, std::size_t size) -> read_result {
        ++feed.reads;
        if (feed.before_read)
            feed.before_read(feed.delivered);
        if (feed.interrupt_every >= 2 && feed.reads % feed.interrupt_every == 0)
            return {0, EINTR};
        if (feed.delivered >= feed.fail_at)
            return {0, feed.failure};
        std::size_t piece = std::min(size, feed.report.size() - feed.delivered);
        if (feed.fail_at != std::string_view::npos)
            piece = std::min(piece, feed.fail_at - feed.delivered);
        if (feed.piece_size) {
            if (const std::size_t limit = feed.piece_size(); limit != 0)
                piece = std::min(piece, limit);
        }
        std::memcpy(buffer, feed.report.data() + feed.delivered, piece);
        feed.delivered += piece;
        return {piece, 0};
    };
    return source;
}

// Returns a destination that appends what it is given to `copy`, which must
// outlive it.
inline report_sink sink_into(std::string& copy) {
    return {[&copy](std::string_view bytes, text_encoding) {
        copy += bytes;
        return 0;
    }};
}
