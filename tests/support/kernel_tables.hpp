// Running a test once with each table of vector code that this processor
// runs: the tables to instantiate a parameterised test with, and their names
// in the test names.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "counting_kernels.hpp"
#include "kernel_choice.hpp"

// Every table of vector code that this build holds and this processor runs.
inline std::vector<const vector_kernels*> available_tables() {
    const auto tables = available_kernels();
    return {tables.begin(), tables.end()};
}

// Names a test instance after its table: ".../avx2".
inline std::string name_of_table(const ::testing::TestParamInfo<const vector_kernels*>& info) {
    return info.param->name;
}

// Shows a table by its name in the tests' messages.
inline void PrintTo(const vector_kernels* table, std::ostream* out) {
    *out << table->name;
}

// A test run once with each table, which it finds in its parameter.
class with_each_table : public ::testing::TestWithParam<const vector_kernels*> {};
