// Small helpers shared by the tests that run the built program: files,
// scratch folders, and text as the program writes it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "reference_model.hpp"

// Returns what a file holds; "" when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Creates or replaces a file holding `text`.
inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Creates a new folder in the temporary folder, its name starting with
// `prefix`; returns its path.
inline std::filesystem::path make_scratch_folder(const std::string& prefix) {
    std::random_device seed;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (prefix + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(folder);
    return folder;
}

#ifdef _WIN32
inline constexpr bool on_windows = true;
#else
inline constexpr bool on_windows = false;
#endif

// Text as the program writes it: on Windows its text streams, standard
// error included, end every line with CR LF.
inline std::string as_written(const std::string& text) {
    return on_windows ? crlf_written(text) : text;
}
