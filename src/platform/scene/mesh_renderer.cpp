// MeshRenderer is plain render data; the window renderer builds and draws the solids.
#include "platform/scene/mesh_renderer.h"
