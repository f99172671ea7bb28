#pragma once
// OpenGL 3.3 core for paint callbacks: the functions are linked directly (the system's libGL /
// GLVND dispatch exports every core function), so no loader is needed. Include this, not
// <GL/gl.h>, in code that draws inside a PaintCallback.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
