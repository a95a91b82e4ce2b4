/*
 * Fills the PlvFrontend table with plain functions that share one set of counters. Open zeroes the
 * counters, Present adds to them, and NullFrontendSeen hands out a copy. No state hangs on `self`,
 * so every user of the table shares the counts, which outlast Close until the next Open.
 */
#include "frontend/null/null_frontend.h"

namespace plovane {
namespace {

constexpr float kWidth = 540, kHeight = 960;  // the window's default size

NullFrontendCounts g_seen;

int32_t Open(void*, const PlvOpenDef*, char* error, uint32_t errorSize) {
    if (error && errorSize > 0) error[0] = '\0';
    g_seen = {};
    return PLV_OPENED;
}
void ScreenSize(void*, float size[2]) {
    size[0] = kWidth, size[1] = kHeight;
}
uint32_t PollInput(void*, PlvInputEvent*, uint32_t) {
    return 0;
}
void Present(void*, const PlvFrame* frame, int32_t draw) {
    // Sounds adds up events, not frames: three frames with 2, 0 and 1 events give presented 3 and
    // sounds 3.
    ++g_seen.presented;
    g_seen.drawn += draw ? 1 : 0;
    g_seen.sounds += frame->soundCount;
}
void Swap(void*) {}
int32_t Vsync(void*) {
    return 0;
}
int32_t ReadPixels(void*, uint8_t*, uint32_t, int32_t* width, int32_t* height) {
    *width = *height = 0;
    return 0;
}
const char* Description(void*) {
    return "null";
}
void Close(void*) {}
void MeasureContrast(void*, int32_t) {}
int32_t WriteContrast(void*, const char*, int32_t, char* error, uint32_t errorSize) {
    if (error && errorSize > 0) error[0] = '\0';
    return 0;  // nothing drawn, nothing measured
}

// The initialisers go by position, so they must follow the field order of PlvFrontend. Swap and
// Close have the same type: exchanged, they would still compile.
const PlvFrontend kNullFrontend = {PLV_FRONTEND_VERSION,
                                   sizeof(PlvFrontend),
                                   nullptr,
                                   Open,
                                   ScreenSize,
                                   PollInput,
                                   Present,
                                   Swap,
                                   Vsync,
                                   ReadPixels,
                                   Description,
                                   Close,
                                   MeasureContrast,
                                   WriteContrast};

}  // namespace

const PlvFrontend& NullFrontendTable() {
    return kNullFrontend;
}

NullFrontendCounts NullFrontendSeen() {
    return g_seen;
}

}  // namespace plovane
