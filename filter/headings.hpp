// The three texts that head the sections of a survey report.  The vector
// kernels' search (kernel_steps.hpp) looks for them and the filter
// (section_filter.cpp) tells which one a line holds; both take them from
// here.
#pragma once

#include <string_view>

inline constexpr std::string_view sounding_heading = "COMPONENTS IN SOUNDING FORMAT";
inline constexpr std::string_view profile_heading = "COMPONENTS IN PROFILE FORMAT";
inline constexpr std::string_view resistivity_heading = "APPARENT RESISTIVITIES";
