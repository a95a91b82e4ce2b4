// A window module of another build: the entry and the interface report under the right names, but
// the interface of an earlier number. The program must not call its entry.
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int plovane_window_main(const void*) {
    std::fputs("the entry of another build ran\n", stderr);
    std::abort();
}

extern "C" __attribute__((visibility("default"))) const char* plovane_window_interface() {
    return "plovane window interface 0, options of 8 bytes, version 0.0.1";
}
