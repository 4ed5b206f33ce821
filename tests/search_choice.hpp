// Running a test once with each version of the vector code that this
// processor can run: the versions to instantiate a parameterised test with,
// their names in the test names, and a fixture that chooses the version of
// the heading search for the filter and goes back to the default afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heading_search.hpp"

// Every version of the vector code that this build holds and this
// processor runs: of the search here, and of the line-end scans.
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

// A test run with the filter using the version in its parameter.
class with_each_search : public ::testing::TestWithParam<vector_version> {
protected:
    void SetUp() override { ASSERT_TRUE(choose_search(GetParam())) << vector_version_name(GetParam()); }
    void TearDown() override { choose_search(best_vector_version()); }
};
