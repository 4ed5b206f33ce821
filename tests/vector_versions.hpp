// Running a test once with each version of the vector code that this
// processor can run: the versions to instantiate a parameterised test with,
// and their names in the test names.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processor.hpp"

// Every version of the vector code that this build holds and this
// processor runs.
inline std::vector<vector_version> available_versions() {
    std::vector<vector_version> versions;
    for (vector_version version : every_vector_version)
        if (vector_version_available(version))
            versions.push_back(version);
    return versions;
}

// Names a test instance after its version: ".../avx2".
inline std::string name_of_version(const ::testing::TestParamInfo<vector_version>& info) {
    return vector_version_name(info.param);
}

// A test run once with each version, which it finds in its parameter.
class with_each_version : public ::testing::TestWithParam<vector_version> {};
