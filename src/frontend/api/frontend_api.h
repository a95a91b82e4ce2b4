/* The front end interface: what the program and a front end (the window module, the browser's page, the
 * null front end of headless runs) say to each other. The program runs the game and, after each frame,
 * hands the front end the frame description (frame_description.h); the front end gives back the
 * player's input and window events. Nothing else crosses: no C++ type, no pointer into the game.
 *
 * A front end module exports one C function, PLV_FRONTEND_ENTRY, which returns its PlvFrontend. The
 * program refuses a front end whose `version` is not its own PLV_FRONTEND_VERSION, or whose table is
 * smaller than the program's (`size`): a front end of another build is told apart before it is called.
 * Change PLV_FRONTEND_VERSION with any change to this file or to frame_description.h that an older
 * front end would misread; a field added at the end of a struct with a `size` is not one.
 *
 * Every call comes from the program's main thread. */
#ifndef PLOVANE_FRONTEND_API_H
#define PLOVANE_FRONTEND_API_H

#include <stdint.h>

#include "frontend/api/frame_description.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PLV_FRONTEND_VERSION 1u
#define PLV_FRONTEND_ENTRY "plovane_frontend"

typedef struct PlvOpenDef {
    uint32_t size;          /* sizeof(PlvOpenDef) of the program */
    const char* title;      /* UTF-8 */
    int32_t width, height;  /* window units (points) */
    int32_t fitToScreen;    /* shrink, keeping the shape, when the screen is not tall enough */
    int32_t sound;          /* open the audio device (else the frames' sound events are dropped) */
    const char* contentDir; /* art/ (SVG sprites) and sounds/ (clips) below it */
} PlvOpenDef;

enum {
    PLV_OPENED = 0,
    PLV_NO_VIDEO = 1, /* no display */
    PLV_OPEN_FAILED = 2,
};

enum {
    PLV_INPUT_PRESS = 0,   /* the finger went down at x, y */
    PLV_INPUT_MOVE = 1,    /* the finger (or the pointer) moved to x, y */
    PLV_INPUT_RELEASE = 2, /* the finger came up at x, y */
    PLV_INPUT_CLOSE = 3,   /* the window was asked to close */
};

enum {
    PLV_SOURCE_POINTER = 0, /* the mouse button or a touch */
    PLV_SOURCE_KEY = 1,     /* the space bar: holds the finger down where the pointer last was */
};

/* One input event; x and y in drawable pixels with the origin bottom-left. The front end makes one
 * finger of the mouse button, a touch and the space bar, as a phone has: a press when the first of
 * them goes down, a release when the last comes up. */
typedef struct PlvInputEvent {
    uint32_t kind;
    float x, y;
    uint32_t source; /* of a press or release */
} PlvInputEvent;

typedef struct PlvFrontend {
    uint32_t version; /* PLV_FRONTEND_VERSION of the front end's build */
    uint32_t size;    /* sizeof(PlvFrontend) of the front end's build */
    void* self;
    /* Opens the window and the audio device. PLV_OPENED, or another result with one line of reason in
     * `error` (a NUL-terminated string of at most errorSize bytes). */
    int32_t (*open)(void* self, const PlvOpenDef* def, char* error, uint32_t errorSize);
    /* The drawable's size in pixels (larger than the window on high-DPI screens). */
    void (*screenSize)(void* self, float size[2]);
    /* Up to `capacity` pending input events into `events`; returns how many were written. */
    uint32_t (*pollInput)(void* self, PlvInputEvent* events, uint32_t capacity);
    /* Plays `frame`'s sound events and, when `draw` is set, draws it into the back buffer. */
    void (*present)(void* self, const PlvFrame* frame, int32_t draw);
    /* Shows the back buffer; returns once the frame is on screen (vsync) or at once (no vsync). */
    void (*swap)(void* self);
    /* Whether swap waits for the screen's refresh. */
    int32_t (*vsync)(void* self);
    /* The last drawn frame as RGBA bytes, rows bottom first, into rgba (capacity bytes); its width and
     * height. 0 when there are no pixels or they do not fit. */
    int32_t (*readPixels)(void* self, uint8_t* rgba, uint32_t capacity, int32_t* width, int32_t* height);
    /* "renderer / version" of the drawing, for the benchmarks; a NUL-terminated string it keeps. */
    const char* (*description)(void* self);
    /* Closes the window and the audio device. */
    void (*close)(void* self);
    /* Whether the next drawn frames measure the contrast of their texts and bar tracks. */
    void (*measureContrast)(void* self, int32_t on);
    /* Writes what the last measured frame found at `path` (JSON); with `none` set, an empty list (a
     * full-screen ad covered it all). 0, with one line of reason in `error`, when it cannot. */
    int32_t (*writeContrast)(void* self, const char* path, int32_t none, char* error, uint32_t errorSize);
} PlvFrontend;

/* The one export of a front end module. */
typedef const PlvFrontend* (*PlvFrontendEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
