// MeshRenderer is plain render data; the window renderer builds and draws the solids.
#include "platform/mesh_renderer.h"
