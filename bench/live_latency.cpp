// Measures how long a kept line takes to come out of report-filter while its
// input is still open: the time from writing a line into the program's
// standard input (a pipe or a pseudo-terminal) to the line arriving on its
// output (a pipe, or a named file that is followed by polling).  Prints the
// median and the largest delay of each way.
//
//   live_latency [LINES]      (default 500 lines each way)
//
// Built by bench/live-latency.sh with the tests' program runner.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_program.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

// Returns the size of the file at `path`, or 0.
std::size_t size_of(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

// Runs one way of feeding the program; returns the delays in microseconds,
// or nothing when a line did not arrive within ten seconds.
std::vector<double> delays(live_input input, bool to_file, int lines, const fs::path& folder) {
    const fs::path copy = folder / "copy.txt";
    live_handle program = start_live({"-", to_file ? "copy.txt" : "-"}, folder, input);
    if (program == nullptr)
        return {};
    std::vector<double> result;
    std::string out;
    std::size_t expected = 0;
    for (int i = 0; i < lines; ++i) {
        const std::string line = "   " + std::to_string(i) + "   -150.81   653.05   -751.64\n";
        expected += line.size();
        const auto start = clock_type::now();
        if (!write_live(*program, line))
            return {};
        const auto give_up = start + std::chrono::seconds(10);
        for (;;) {
            std::size_t arrived;
            if (to_file) {
                arrived = size_of(copy);
                if (arrived < expected)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            } else {
                read_live(*program, out, std::chrono::milliseconds(10));
                arrived = out.size();
            }
            if (arrived >= expected)
                break;
            if (clock_type::now() > give_up)
                return {};
        }
        result.push_back(
            std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
        // A modelling run writes a line now and then, not in a burst.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    finish_live(*program);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 500;
    const fs::path folder = make_scratch_folder("report-filter-latency-");
    struct way {
        const char* name;
        live_input input;
        bool to_file;
    };
    int status = 0;
    std::printf("%-28s %8s %12s %12s\n", "input -> output", "lines", "median (ms)", "max (ms)");
    for (const way& w : {way{"pipe -> pipe", live_input::pipe, false},
                         way{"terminal -> pipe", live_input::terminal, false},
                         way{"pipe -> followed file", live_input::pipe, true}}) {
        std::vector<double> d = delays(w.input, w.to_file, lines, folder);
        if (d.empty()) {
            std::printf("%-28s a line did not arrive within 10 s\n", w.name);
            status = 1;
            continue;
        }
        std::sort(d.begin(), d.end());
        std::printf("%-28s %8zu %12.3f %12.3f\n", w.name, d.size(), d[d.size() / 2] / 1000,
                    d.back() / 1000);
    }
    fs::remove_all(folder);
    return status;
}
