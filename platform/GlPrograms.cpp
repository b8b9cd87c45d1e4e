#include "platform/GlPrograms.h"

#include <array>
#include <iterator>
#include <vector>

namespace {

// Every primitive is four vertices with the same three vec4s; the corner
// comes from gl_VertexID. Geometry is worked out in drawable
// pixels so that antialiasing spans one real pixel at any density.
const char* const VertexCommon = R"(
layout(location = 0) in vec4 iA;
layout(location = 1) in vec4 iB;
layout(location = 2) in vec4 iC;
layout(location = 3) in vec4 iD;
uniform vec2 uScale;
uniform vec2 uTarget;
vec2 Corner() { return vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)); }
vec4 ToClip(vec2 p) { return vec4(p.x / uTarget.x * 2.0 - 1.0, 1.0 - p.y / uTarget.y * 2.0, 0.0, 1.0); }
)";

// Box-filtered coverage of a pixel at distance d from the axis of a band of
// half width h.
const char* const CoverageCommon = R"(
float Band(float d, float h) { return clamp(min(d + 0.5, h) - max(d - 0.5, -h), 0.0, 1.0); }
)";

// a: destination (l, t, r, b) in game pixels; b: source in texels; c: tint,
// premultiplied; d: the part of the destination this primitive covers. One
// pixel of margin on the destination's own edges carries their antialiasing
// (none for opaque pictures on whole pixels, drawn without blending);
// samples stay half a texel inside the source so no neighbour bleeds in.
const char* const BitmapVertex = R"(
uniform sampler2D uTexture;
uniform float uMargin;
noperspective out vec2 vTexel;
noperspective out vec4 vEdge;
flat out vec4 vClamp;
flat out vec4 vTint;
void main() {
    vec4 dst = iA * uScale.xyxy;
    vec4 part = iD * uScale.xyxy;
    vec2 from = part.xy - uMargin * vec2(equal(iD.xy, iA.xy));
    vec2 to = part.zw + uMargin * vec2(equal(iD.zw, iA.zw));
    // Kept inside the play area: one vertex outside it sends a whole draw
    // down llvmpipe's clipping path, which cuts its quads into triangles.
    // Texel and edges follow p, so the part shows what it showed.
    vec2 p = clamp(mix(from, to, Corner()), vec2(0.0), uTarget);
    vec2 size = vec2(textureSize(uTexture, 0));
    vTexel = (iB.xy + (p - dst.xy) * (iB.zw - iB.xy) / (dst.zw - dst.xy)) / size;
    vEdge = vec4(p - dst.xy, dst.zw - p);
    vec2 lo = iB.xy + 0.5;
    vClamp = vec4(lo, max(lo, iB.zw - 0.5)) / size.xyxy;
    vTint = iC;
    gl_Position = ToClip(p);
}
)";
const char* const BitmapFragment = R"(
noperspective in vec2 vTexel;
noperspective in vec4 vEdge;
flat in vec4 vClamp;
flat in vec4 vTint;
uniform sampler2D uTexture;
out vec4 oColor;
void main() {
    vec2 inside = clamp(min(vEdge.xy, vEdge.zw) + 0.5, 0.0, 1.0);
    vec4 c = texture(uTexture, clamp(vTexel, vClamp.xy, vClamp.zw));
    oColor = c * vTint * (inside.x * inside.y);
}
)";
const char* const OpaqueBitmapFragment = R"(
noperspective in vec2 vTexel;
flat in vec4 vClamp;
uniform sampler2D uTexture;
out vec4 oColor;
void main() {
    oColor = texture(uTexture, clamp(vTexel, vClamp.xy, vClamp.zw));
}
)";

// A picture part whose every pixel lies fully inside the destination and
// samples inside the clamp, untinted: the same colour as BitmapFragment (or
// OpaqueBitmapFragment) gives there, without its edge and clamp work.
const char* const PlainBitmapFragment = R"(
noperspective in vec2 vTexel;
uniform sampler2D uTexture;
out vec4 oColor;
void main() {
    oColor = texture(uTexture, vTexel);
}
)";

// The whole play area; each picture's texel as BitmapVertex maps it, each
// one's clamp and edges, which may lie inside the area.
const char* const LayeredVertex = R"(
uniform sampler2D uTexture;
noperspective out vec2 vLower;
noperspective out vec2 vUpper;
noperspective out vec4 vEdge;
flat out vec4 vClamp;
flat out vec4 vLowerClamp;
noperspective out vec4 vLowerEdge;
vec2 Texel(vec4 dst, vec4 src, vec2 p, vec2 size) {
    return (src.xy + (p - dst.xy) * (src.zw - src.xy) / (dst.zw - dst.xy)) / size;
}
void main() {
    vec2 p = Corner() * uTarget;
    vec2 size = vec2(textureSize(uTexture, 0));
    vec4 upper = iC * uScale.xyxy;
    vec4 lower = iA * uScale.xyxy;
    vLower = Texel(lower, iB, p, size);
    vLowerEdge = vec4(p - lower.xy, lower.zw - p);
    vUpper = Texel(upper, iD, p, size);
    vEdge = vec4(p - upper.xy, upper.zw - p);
    vec2 lo = iD.xy + 0.5;
    vClamp = vec4(lo, max(lo, iD.zw - 0.5)) / size.xyxy;
    vec2 lowerLo = iB.xy + 0.5;
    vLowerClamp = vec4(lowerLo, max(lowerLo, iB.zw - 0.5)) / size.xyxy;
    gl_Position = ToClip(p);
}
)";
// The upper picture over the lower one as the blend would put it. The lower
// one is clamped as OpaqueBitmapFragment clamps it: scaled, the area's
// outer pixels sample past its source.
const char* const LayeredCommon = R"(
noperspective in vec2 vLower;
noperspective in vec2 vUpper;
flat in vec4 vLowerClamp;
uniform sampler2D uTexture;
out vec4 oColor;
vec4 Over(vec4 upper, vec4 lower) { return upper + (1.0 - upper.a) * lower; }
vec4 Lower() { return texture(uTexture, clamp(vLower, vLowerClamp.xy, vLowerClamp.zw)); }
)";
// Where the upper picture lies wholly inside its destination and clamp, as
// PlainBitmapFragment draws it; else as BitmapFragment does.
const char* const LayeredFragment = R"(
void main() {
    oColor = Over(texture(uTexture, vUpper), Lower());
}
)";
// Where the lower picture's edges lie inside the area, it lies over uUnder
// (the clear colour, premultiplied) as BitmapFragment's blend over the clear
// puts it.
const char* const EdgedLayeredFragment = R"(
noperspective in vec4 vEdge;
noperspective in vec4 vLowerEdge;
flat in vec4 vClamp;
uniform vec4 uUnder;
void main() {
    vec2 inside = clamp(min(vEdge.xy, vEdge.zw) + 0.5, 0.0, 1.0);
    vec2 lowerInside = clamp(min(vLowerEdge.xy, vLowerEdge.zw) + 0.5, 0.0, 1.0);
    float lowerCover = lowerInside.x * lowerInside.y;
    vec4 lower = Lower();
    if (lowerCover < 1.0)
        lower = lower * lowerCover + (1.0 - lowerCover) * uUnder;
    oColor = Over(texture(uTexture, clamp(vUpper, vClamp.xy, vClamp.zw)) * (inside.x * inside.y),
                  lower);
}
)";

// a: end points; b.x: half width (Line) or b.rgb: colour (Glow); c: colour.
// The quad follows the segment, so vLocal is (along, across) from `from`.
const char* const SegmentVertex = R"(
noperspective out vec2 vLocal;
flat out float vLength;
flat out vec4 vColor;
flat out float vHalf;
flat out vec3 vHalo;  // Glow: the halo's colour
flat out vec3 vReach; // Glow: where each band's coverage reaches 0, from the axis
uniform float uGlowHalf; // the halo's half width in game pixels; 0 for Line
void main() {
    vec2 p0 = iA.xy * uScale;
    vec2 p1 = iA.zw * uScale;
    vec2 d = p1 - p0;
    float len = length(d);
    vec2 u = len > 0.0 ? d / len : vec2(1.0, 0.0);
    vec2 n = vec2(-u.y, u.x);
    float h = (uGlowHalf > 0.0 ? uGlowHalf : iB.x) * uScale.x;
    // Every band's coverage is zero from h + 0.5 on; the quad ends just past
    // that, so no fragment is run only to add nothing.
    float m = h + 0.5 + 1.0 / 64.0;
    vec2 k = Corner();
    vec2 local = vec2(mix(-m, len + m, k.x), mix(-m, m, k.y));
    vLocal = local;
    vLength = len;
    vColor = uGlowHalf > 0.0 ? vec4(iB.rgb, 1.0) : iC;
    vHalf = h;
    vHalo = min(iB.rgb * 5.0, 1.0);
    vReach = vec3(1.0, 0.5, 0.25) * h + 0.5;
    gl_Position = ToClip(p0 + u * local.x + n * local.y);
}
)";
const char* const LineFragment = R"(
noperspective in vec2 vLocal;
flat in float vLength;
flat in vec4 vColor;
flat in float vHalf;
out vec4 oColor;
void main() {
    float d = length(vec2(vLocal.x - clamp(vLocal.x, 0.0, vLength), vLocal.y));
    oColor = vColor * Band(d, vHalf);
}
)";
// The three strokes of a glow line, widest first, composited here exactly as
// three source-over draws would be: halo 5x colour (clamped) at 0.5 and half
// width 4, body at 0.7 and 2, core at 1 and 1.
const char* const GlowFragment = R"(
noperspective in vec2 vLocal;
flat in float vLength;
flat in vec4 vColor;
flat in vec3 vHalo;
flat in vec3 vReach;
out vec4 oColor;
void main() {
    float d = length(vec2(vLocal.x - clamp(vLocal.x, 0.0, vLength), vLocal.y));
    // Every half width is at least half a pixel, where the band's coverage
    // is the plain ramp.
    vec3 cover = clamp(vReach - d, 0.0, 1.0);
    float a1 = 0.5 * cover.x;
    float a2 = 0.7 * cover.y;
    float a3 = cover.z;
    vec3 rgb = vColor.rgb;
    vec3 halo = vHalo;
    vec3 c = rgb * a3 + (1.0 - a3) * (rgb * a2 + (1.0 - a2) * halo * a1);
    float a = 1.0 - (1.0 - a1) * (1.0 - a2) * (1.0 - a3);
    oColor = vec4(c, a);
}
)";

// a: centre and radii in game pixels; c: colour.
const char* const EllipseVertex = R"(
noperspective out vec2 vLocal;
flat out vec2 vRadii;
flat out vec4 vColor;
void main() {
    vec2 c = iA.xy * uScale;
    vec2 r = abs(iA.zw * uScale);
    vec2 local = mix(-(r + 1.0), r + 1.0, Corner());
    vLocal = local;
    vRadii = max(r, vec2(1e-4));
    vColor = iC;
    gl_Position = ToClip(c + local);
}
)";
// Distance to the edge from the implicit function over its gradient; an
// ellipse smaller than a pixel fades with its area instead.
const char* const EllipseFragment = R"(
noperspective in vec2 vLocal;
flat in vec2 vRadii;
flat in vec4 vColor;
out vec4 oColor;
void main() {
    vec2 q = vLocal / vRadii;
    float f = dot(q, q) - 1.0;
    float g = length(2.0 * vLocal / (vRadii * vRadii));
    float d = f / max(g, 1e-6);
    float small = min(1.0, 3.14159265 * vRadii.x * vRadii.y);
    oColor = vColor * (clamp(0.5 - d, 0.0, 1.0) * small);
}
)";

// A program's sources in the order they are joined after the prelude of
// platform/Gl.h (null: no more parts),
// and the values of its fixed uniforms.
struct ShaderPair {
    std::array<const char*, 3> vertex, fragment;
    float glowHalf = 0; // uGlowHalf
    float margin = 0;   // uMargin
};
const ShaderPair BitmapShaders{{VertexCommon, BitmapVertex}, {BitmapFragment}, 0, 1};
const ShaderPair OpaqueBitmapShaders{{VertexCommon, BitmapVertex}, {OpaqueBitmapFragment}};
const ShaderPair PlainBitmapShaders{{VertexCommon, BitmapVertex}, {PlainBitmapFragment}, 0, 1};
const ShaderPair PlainOpaqueBitmapShaders{{VertexCommon, BitmapVertex}, {PlainBitmapFragment}};
const ShaderPair LayeredShaders{{VertexCommon, LayeredVertex}, {LayeredCommon, LayeredFragment}};
const ShaderPair EdgedLayeredShaders{{VertexCommon, LayeredVertex},
                                     {LayeredCommon, EdgedLayeredFragment}};
const ShaderPair LineShaders{{VertexCommon, SegmentVertex}, {CoverageCommon, LineFragment}};
const ShaderPair GlowShaders{{VertexCommon, SegmentVertex}, {GlowFragment}, GlowHalfWidth};
const ShaderPair EllipseShaders{{VertexCommon, EllipseVertex}, {EllipseFragment}};

const ShaderPair* const KindShaders[] = {
#define VX_KIND_SHADERS(kind, record, floats, shaders, blends) &shaders,
    VX_PRIMITIVE_KINDS(VX_KIND_SHADERS)
#undef VX_KIND_SHADERS
};
static_assert(std::size(KindShaders) == PrimitiveKindCount);

using Sources = std::array<const char*, 3>;

GLuint Compile(GLenum type, const Sources& sources, std::string& error) {
    std::vector<const char*> parts{GlslPrelude};
    for (const char* part : sources)
        if (part)
            parts.push_back(part);
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The shaders compiled so far, by stage and sources; deleted with it (the
// programs linked from them keep what they need).
class Shaders {
public:
    Shaders() = default;
    Shaders(const Shaders&) = delete;
    Shaders& operator=(const Shaders&) = delete;
    ~Shaders() {
        for (const Entry& e : entries_)
            glDeleteShader(e.shader);
    }
    GLuint Get(GLenum type, const Sources& sources, std::string& error) {
        for (const Entry& e : entries_)
            if (e.type == type && e.sources == sources)
                return e.shader;
        const GLuint shader = Compile(type, sources, error);
        if (shader)
            entries_.push_back(Entry{type, sources, shader});
        return shader;
    }

private:
    struct Entry {
        GLenum type;
        Sources sources;
        GLuint shader;
    };
    std::vector<Entry> entries_;
};

bool Link(PrimitiveKind kind, Shaders& compiled, GlProgram& program, std::string& error) {
    const size_t index = static_cast<size_t>(kind);
    if (index >= PrimitiveKindCount) {
        error = "no shaders for primitive kind " + std::to_string(index);
        return false;
    }
    const ShaderPair& shaders = *KindShaders[index];
    const GLuint v = compiled.Get(GL_VERTEX_SHADER, shaders.vertex, error);
    const GLuint f = v ? compiled.Get(GL_FRAGMENT_SHADER, shaders.fragment, error) : 0;
    if (!f)
        return false;
    GLuint id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    glDetachShader(id, v);
    glDetachShader(id, f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        glDeleteProgram(id);
        return false;
    }
    program.id = id;
    program.scale = glGetUniformLocation(id, "uScale");
    program.target = glGetUniformLocation(id, "uTarget");
    program.texture = glGetUniformLocation(id, "uTexture");
    program.under = glGetUniformLocation(id, "uUnder");
    glUseProgram(id);
    glUniform1f(glGetUniformLocation(id, "uGlowHalf"), shaders.glowHalf);
    glUniform1f(glGetUniformLocation(id, "uMargin"), shaders.margin);
    if (program.texture >= 0)
        glUniform1i(program.texture, 0);
    glUseProgram(0);
    return true;
}

} // namespace

bool BuildProgram(PrimitiveKind kind, GlProgram& program, std::string& error) {
    Shaders compiled;
    return Link(kind, compiled, program, error);
}

bool BuildPrograms(std::array<GlProgram, PrimitiveKindCount>& programs, std::string& error) {
    Shaders compiled;
    for (size_t k = 0; k < programs.size(); ++k) {
        if (Link(static_cast<PrimitiveKind>(k), compiled, programs[k], error))
            continue;
        for (size_t done = 0; done < k; ++done) {
            glDeleteProgram(programs[done].id);
            programs[done] = GlProgram{};
        }
        return false;
    }
    return true;
}
