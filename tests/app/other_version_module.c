/* A front end module of another interface version, for the program to refuse: the table's first two
 * fields say so; nothing else of it may be read. */
#include "frontend/api/frontend_api.h"

static const PlvFrontend kOtherVersion = {PLV_FRONTEND_VERSION + 1, sizeof(PlvFrontend), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

__attribute__((visibility("default"))) const PlvFrontend* plovane_frontend(void) {
    return &kOtherVersion;
}
