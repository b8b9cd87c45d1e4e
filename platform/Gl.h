// The OpenGL the renderer draws with: desktop OpenGL 3.3 core through
// libepoxy, or WebGL2 (OpenGL ES 3.0) in the browser. Both run the same
// shaders after their own prelude.
#pragma once

#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// Every 2D varying is drawn at w = 1, where perspective-correct and linear
// interpolation agree; GLSL ES has no noperspective.
inline constexpr const char* GlslPrelude =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2D;\n#define noperspective\n";
// What the current context lacks ("" when it will do): a canvas context is
// WebGL2 or none is made.
inline std::string GlContextShortfall() {
    return "";
}
inline constexpr int GlContextMajor = 3, GlContextMinor = 0;
inline constexpr bool GlContextEs = true;
inline constexpr const char* GlContextName = "WebGL2";
#else
#include <epoxy/gl.h>
inline constexpr const char* GlslPrelude = "#version 330 core\n";
// What the current context lacks: "" for desktop OpenGL 3.3 or later, else
// the version it gives ("OpenGL ES 3.0", "2.1").
inline std::string GlContextShortfall() {
    const int version = epoxy_gl_version();
    const bool desktop = epoxy_is_desktop_gl();
    if (version >= 33 && desktop)
        return "";
    return std::string(desktop ? "" : "OpenGL ES ") + std::to_string(version / 10) + "." +
           std::to_string(version % 10);
}
inline constexpr int GlContextMajor = 3, GlContextMinor = 3;
inline constexpr bool GlContextEs = false;
inline constexpr const char* GlContextName = "OpenGL 3.3 core";
#endif
