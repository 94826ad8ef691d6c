// Linked into every program of the sanitizer build (scripts/test-sanitizers)
// so that its options hold wherever the program runs, also where a test
// starts it with a cleared environment. ASAN_OPTIONS, UBSAN_OPTIONS and
// LSAN_OPTIONS still override them.

#ifndef PELLORIN_LSAN_SUPPRESSIONS
#error "define PELLORIN_LSAN_SUPPRESSIONS as the path of tests/sanitizers/lsan.supp"
#endif

extern "C" {

// Every report ends the process with an error, so that the test fails.
const char* __asan_default_options()
{
    return "detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

const char* __lsan_default_options()
{
    return "suppressions=" PELLORIN_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

} // extern "C"
