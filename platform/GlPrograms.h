// The renderer's shader programs, one per kind of primitive, so that no
// fragment runs the branches of another kind.
#pragma once

#include <array>
#include <string>

#include "platform/Gl.h"
#include "platform/GlPrimitives.h"

struct GlProgram {
    GLuint id = 0;
    GLint scale = -1;  // game pixels to drawable pixels
    GLint target = -1; // drawable size in pixels
    GLint texture = -1;
    GLint under = -1; // a one-pass backdrop's: what shows where the lower picture does not
};

// Compiles and links the program of `kind` from its row's shader pair; false
// with the log in `error`, also for a kind the table does not have.
bool BuildProgram(PrimitiveKind kind, GlProgram& program, std::string& error);

// Every kind's program, each distinct shader compiled once (kinds share their
// vertex stage); false with the first log, and nothing kept.
bool BuildPrograms(std::array<GlProgram, PrimitiveKindCount>& programs, std::string& error);
