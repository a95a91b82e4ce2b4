/* The frame description: what one game frame shows and sounds, as plain data for a front end to draw and
 * play. The program fills it at the end of each frame from its scenes; a front end reads it and nothing
 * else of the game. Ids and numbers only: no pointer in it leads into the game's scenes. The arrays and
 * the strings belong to the program and stay valid until it fills the next frame.
 *
 * Coordinates: screen pixels with the origin bottom-left; matrices column major (m[column * 4 + row]),
 * world to clip space as GLES takes them. Colours of the UI are premultiplied by their alpha.
 *
 * The 3D part is a list of cameras, each with its mesh instances (opaque ones near to far, then
 * translucent ones far to near), blob shadows and particle bursts. Camera 0, when hasMainCamera is set,
 * is the main camera over the whole screen; the others belong to model views (a shop's character in its
 * rectangle), drawn where the UI list names them. The UI list is in draw order: later items over
 * earlier ones.
 *
 * C, so that a front end of another compiler or language can read it; see frontend_api.h. */
#ifndef PLOVANE_FRONTEND_FRAME_DESCRIPTION_H
#define PLOVANE_FRONTEND_FRAME_DESCRIPTION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlvColor {
    float r, g, b, a;
} PlvColor;

typedef struct PlvMat4 {
    float m[16];
} PlvMat4;

/* Mesh ids: the shape in the low byte; a capsule also has its height over its diameter in tenths
 * (10 … 200) above it. The mesh fills -0.5 … 0.5 on every axis; the instance's transform sizes it. */
enum {
    PLV_MESH_BOX = 0,
    PLV_MESH_CYLINDER = 1,
    PLV_MESH_SPHERE = 2,
    PLV_MESH_CAPSULE = 3,
};
#define PLV_MESH_ID(shape, tenths) ((uint32_t)(shape) | ((uint32_t)(tenths) << 8))
#define PLV_MESH_SHAPE(id) ((id)&0xffu)
#define PLV_MESH_TENTHS(id) ((id) >> 8)

/* One solid to draw. The material is a colour, lit by one sun and the sky and fogged with distance;
 * the skin pose (the animated limbs of a character) is already in the transform. */
typedef struct PlvMeshInstance {
    uint32_t mesh;
    PlvMat4 model;
    PlvColor color; /* not premultiplied; alpha below 1 is translucent */
} PlvMeshInstance;

/* A soft dark disc on the ground under a runner: the unit square in x and z under `model`. */
typedef struct PlvShadow {
    PlvMat4 model;
    float alpha;
} PlvShadow;

/* A playing particle effect: `count` dots from `origin`, `seconds` after it started. `seed` draws each
 * dot's direction, speed, size and shade, the same on every frame of the burst. A flat burst (on a
 * screen canvas) is seen from the front in screen pixels, `unitScale` pixels per unit of its sizes. */
typedef struct PlvBurst {
    float origin[3];
    float durationSeconds;
    int32_t count;
    float speed, size;
    PlvColor color; /* not premultiplied */
    float seconds;
    uint64_t seed;
    float unitScale;
    float alpha;
    int32_t flat;
} PlvBurst;

typedef struct PlvCamera {
    PlvMat4 view;
    PlvMat4 viewProjection;
    float toLight[3]; /* unit, towards the sun */
    PlvColor fog;
    int32_t viewport[4]; /* x, y, width, height in pixels */
    int32_t scissor[4];  /* the part of the viewport drawn; width 0 for the whole viewport */
    int32_t clearDepth;  /* a camera of a model view starts on a clear depth buffer */
    uint32_t firstMesh, meshCount, opaqueCount;
    uint32_t firstShadow, shadowCount;
    uint32_t firstBurst, burstCount;
} PlvCamera;

/* Pictures: the two built-in ones, then the sprites (content/art/<name>.svg) by their index in the
 * frame's picture table plus PLV_PICTURE_SPRITES. An id keeps its sprite for the whole run. */
enum {
    PLV_PICTURE_WHITE = 0, /* a plain white box: tinted, a flat colour */
    PLV_PICTURE_DISC = 1,  /* a white disc filling its square: rounded shapes from its quarters */
    PLV_PICTURE_SPRITES = 2,
};

enum {
    PLV_UI_CANVAS = 0,     /* the items after it are drawn through `matrix`, with a depth test if set */
    PLV_UI_QUAD = 1,       /* a picture on p0 … p1 */
    PLV_UI_TEXT = 2,       /* a text run in a node's rectangle */
    PLV_UI_TEXT_AT = 3,    /* a text run centred on `at` (or from x = leftEdge when that is >= 0) */
    PLV_UI_MODEL_VIEW = 4, /* camera `camera` into its rectangle */
    PLV_UI_PARTICLES = 5,  /* burst `burst`, flat, over the screen */
};

/* Text layout: lines broken to `wrapWidth` pixels (0: never), the block aligned by `column` (-1 left,
 * 0 centre, 1 right) and `row` (0 top, 1 middle, 2 bottom) within `rect`, which is in the units of a
 * frame mapping them to the screen as origin + scale × unit; `pixelsPerUnit` of those units are one
 * pixel of the rasterised text. A run with an outline is stamped eight times `outline` pixels around
 * itself in `rim` first. `snap` puts a run drawn pixel for pixel on whole pixels. */
typedef struct PlvUiItem {
    uint32_t kind;
    int32_t clipOn;
    float clip[4]; /* x, y, width, height: screen pixels the item is cut to, while clipOn */
    PlvColor color;
    /* PLV_UI_CANVAS */
    PlvMat4 matrix;
    int32_t depthTest;
    /* PLV_UI_QUAD */
    uint32_t picture;
    int32_t pictureSize[2]; /* the pixels a sprite is rasterised to */
    float p0[2], p1[2], uv0[2], uv1[2];
    PlvColor colorTop; /* the colour of the quad's top edge (a gradient); `color` is the bottom's */
    /* PLV_UI_TEXT, PLV_UI_TEXT_AT */
    uint32_t text; /* offset of the UTF-8 string in the frame's strings */
    int32_t pixelSize, wrapWidth, column, row;
    float rect[4];
    float frameOrigin[2], frameScale[2];
    float pixelsPerUnit;
    int32_t snap;
    float outline;
    PlvColor rim;
    float at[2];
    float leftEdge;
    /* PLV_UI_MODEL_VIEW, PLV_UI_PARTICLES */
    uint32_t camera, burst;
} PlvUiItem;

enum {
    PLV_AD_NONE = 0,
    PLV_AD_INTERSTITIAL = 1,
    PLV_AD_REWARDED = 2,
};

/* The sandbox advertisement on screen (its drawing is in the UI list). While a full-screen ad shows,
 * the pointer is its own: a click inside closeButton (while shown) closes it, and the game hears
 * nothing. A press on the banner strip reaches nothing below it. */
typedef struct PlvAdOverlay {
    uint32_t fullScreen; /* PLV_AD_NONE, _INTERSTITIAL or _REWARDED */
    float secondsLeft;
    int32_t closeButtonShown;
    float closeButton[4]; /* x, y, width, height, pixels */
    int32_t bannerShown;
    float banner[4];
} PlvAdOverlay;

enum {
    PLV_SOUND_PLAY = 0, /* starts `clip` again from its beginning */
    PLV_SOUND_STOP = 1,
};

/* A sound source started or stopped this frame. `source` tells the sources apart (a source played
 * again while it sounds starts over); `clip` is an index in the frame's clip table (content/sounds). */
typedef struct PlvSoundEvent {
    uint32_t kind;
    uint64_t source;
    uint32_t clip;
    float volume; /* 0 … 1 */
    int32_t loop; /* the music: plays until stopped */
} PlvSoundEvent;

typedef struct PlvFrame {
    uint32_t size; /* sizeof(PlvFrame) of the program that filled it */
    uint64_t number;
    float screen[2];
    double unscaledSeconds;
    PlvColor skyTop, skyBottom; /* a vertical gradient behind everything */
    int32_t hasMainCamera;
    const PlvCamera* cameras;
    uint32_t cameraCount;
    const PlvMeshInstance* meshes;
    uint32_t meshCount;
    const PlvShadow* shadows;
    uint32_t shadowCount;
    const PlvBurst* bursts;
    uint32_t burstCount;
    const PlvUiItem* ui;
    uint32_t uiCount;
    const char* strings; /* NUL-terminated UTF-8 strings one after another */
    uint32_t stringBytes;
    const uint32_t* pictureNames; /* offsets in `strings`: the sprite name of each picture id */
    uint32_t pictureCount;
    const uint32_t* clipNames; /* offsets in `strings`: the clip name of each clip id */
    uint32_t clipCount;
    PlvAdOverlay ad;
    float fade; /* 0 … 1: how far a scene change's dusk covers the frame (already in the UI list) */
    const PlvSoundEvent* sounds;
    uint32_t soundCount;
    uint32_t vibrations; /* how many times the game asked the phone to vibrate since the last frame */
} PlvFrame;

#ifdef __cplusplus
}
#endif

#endif
