// Linked into every program of a sanitized build (REPORT_FILTER_SANITIZE):
// the sanitizers' default settings, so that a finding stops the program with
// a stack trace however it is started, by ctest, by a test or by hand.
// ASAN_OPTIONS and UBSAN_OPTIONS in the environment still override them.

extern "C" const char* __asan_default_options() {
    return "halt_on_error=1:detect_leaks=1:strict_string_checks=1:allocator_may_return_null=1";
}

extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
