// Running a test once with each version of the heading search that this
// processor can run: the versions to instantiate a parameterised test with,
// their names in the test names, and a fixture that chooses the version for
// the filter and goes back to the default afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heading_search.hpp"

// Every version that this build holds and this processor runs.
inline std::vector<heading_search> available_searches() {
    std::vector<heading_search> searches;
    for (heading_search search : every_heading_search)
        if (search_available(search))
            searches.push_back(search);
    return searches;
}

// Names a test instance after its version: ".../avx2".
inline std::string name_of_search(const ::testing::TestParamInfo<heading_search>& info) {
    return search_name(info.param);
}

// A test run with the filter using the version in its parameter.
class with_each_search : public ::testing::TestWithParam<heading_search> {
protected:
    void SetUp() override { ASSERT_TRUE(choose_search(GetParam())) << search_name(GetParam()); }
    void TearDown() override { choose_search(best_search()); }
};
