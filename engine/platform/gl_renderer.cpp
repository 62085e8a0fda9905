#include "engine/platform/gl_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/gl_text.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/render/shadows.h"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace hw {

namespace {

// ---------------------------------------------------------------------------------------------
// Shaders
//
// llvmpipe runs both sides of a branch under masks, so nothing is chosen at run time: each fog
// mode (and textured or not) is its own compiled variant, and fog works on the view depth, which
// the vertex stage hands on exactly, so a fragment pays one multiply-add or one exp2 for it.

enum class FogKind { Off = 0, Linear = 1, Exponential = 2, ExponentialSquared = 3 };
// Second dimension of the program tables, so it must equal the number of FogKind values, whose
// numbers run from 0 without gaps.
constexpr int kFogKinds = 4;

// uFog.x, uFog.y: visibility = clamp(depth * x + y) (linear), exp2(-x * depth) (exponential),
// exp2(-x * depth * depth) (squared); the same curves as RenderSettings::fogVisibility.
constexpr const char* kFogGlsl = R"(
uniform vec2 uFog;
uniform vec3 uFogColor;
float fogVisibility(float d) {
#if FOG_MODE == 1
    return clamp(d * uFog.x + uFog.y, 0.0, 1.0);
#elif FOG_MODE == 2
    return exp2(-uFog.x * d);
#elif FOG_MODE == 3
    return exp2(-uFog.x * d * d);
#else
    return 1.0;
#endif
}
)";

constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat3 uNormalMatrix;
uniform vec4 uTint;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vColor;
#if TEXTURED
out vec2 vUv;
#endif
void main() {
    vec4 view = uView * (uModel * vec4(aPos, 1.0));
    vec3 n = normalize(uNormalMatrix * aNormal);
    // Faces turned up catch more of the sky's light than walls, walls more than undersides.
    float sky = 0.78 + 0.22 * n.y;
    float sun = max(dot(n, -uLightDir), 0.0);
    vec3 light = uAmbient * sky + uLightColor * sun;
    vColor = vec4(aColor.rgb * uTint.rgb * light, aColor.a * uTint.a);
#if TEXTURED
    vUv = aUv;
#endif
    gl_Position = uProj * view;
}
)";

constexpr const char* kMeshFs = R"(
in vec4 vColor;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#if TEXTURED
    c *= texture(uTexture, vUv);
#endif
    // 1 / w of a perspective fragment is its depth in front of the eye.
    fragColor = vec4(mix(uFogColor, c.rgb, fogVisibility(1.0 / gl_FragCoord.w)), c.a);
}
)";

// The sky is a dome of vertex colours (gradient and clouds baked in), drawn on the far plane
// after the solid objects, so only the pixels they leave open are shaded. It reaches down to a
// little below the horizon; under that the clear colour carries on its lowest ring.
constexpr const char* kSkyVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform float uHorizonFog;
out vec3 vColor;
void main() {
    // Alpha holds how near the horizon the vertex is; in fog that band melts into the fog.
    vColor = mix(aColor.rgb, uFogColor, uHorizonFog * aColor.a);
    gl_Position = (uViewProj * vec4(aPos, 1.0)).xyww;
}
)";

// Fog has already been mixed in at the vertices, so the interpolated colour is written as it is,
// fully opaque.
constexpr const char* kSkyFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Shadows: a dark see-through colour over what is drawn already, fogged like the ground under it.
constexpr const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
void main() { gl_Position = uProj * (uView * (uModel * vec4(aPos, 1.0))); }
)";

constexpr const char* kShadowFs = R"(
uniform vec4 uShadow;
out vec4 fragColor;
void main() { fragColor = vec4(uShadow.rgb, uShadow.a * fogVisibility(1.0 / gl_FragCoord.w)); }
)";

// The corners arrive already placed in world space by drawParticles, which turns each quad towards
// the camera; here they are just projected. The fog depth is -view.z because the camera looks down
// its negative z axis.
constexpr const char* kParticleVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vec4 view = uView * vec4(aPos, 1.0);
    // Fog is applied per vertex: particles are small.
    vColor = vec4(mix(uFogColor, aColor.rgb, fogVisibility(-view.z)), aColor.a);
    gl_Position = uProj * view;
}
)";

constexpr const char* kParticleFs = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float a = 1.0 - dot(vCorner, vCorner);
    fragColor = vec4(vColor.rgb, vColor.a * clamp(a * 1.6, 0.0, 1.0));
}
)";

// Positions are pixels with the origin at the bottom left and y going up: on a screen 800 wide, x
// = 200 becomes -0.5 in clip space. Nothing flips y, which the text placement in drawUi relies on.
constexpr const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    // Premultiplied, as the textures are.
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The product of two premultiplied colours is premultiplied again, which is what the blend
// function set in drawUi expects.
constexpr const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Plain colour, for UI triangles without a sprite: a texture fetch would double their cost.
constexpr const char* kUiPlainFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The 3D view drawn smaller, stretched over the window: one triangle covers the screen.
constexpr const char* kUpscaleVs = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
constexpr const char* kUpscaleFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uScene, vUv).rgb, 1.0); }
)";

// Returns 0 and fills error when compilation fails, having deleted the shader object; otherwise
// the caller owns the result.
GLuint compileShader(GLenum type, const std::string& source, std::string& error) {
    const GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages get the version, the variant's defines and the fog function in front.
GLuint linkProgram(const char* vs, const char* fs, FogKind fog, bool textured, std::string& error) {
    // The version directive has to come first in GLSL, so everything shared is joined on ahead of
    // the stage's own text. For linear fog with a texture the head defines FOG_MODE 1 and TEXTURED
    // 1; the fog number is the FogKind value, so the enum and the #if lines in kFogGlsl must
    // agree.
    const std::string head = "#version 330 core\n#define FOG_MODE " + std::to_string(static_cast<int>(fog)) +
                             "\n#define TEXTURED " + (textured ? "1" : "0") + "\n" + kFogGlsl;
    const GLuint v = compileShader(GL_VERTEX_SHADER, head + vs, error);
    if (!v) return 0;
    const GLuint f = compileShader(GL_FRAGMENT_SHADER, head + fs, error);
    if (!f) {
        // The vertex shader is not attached to any program yet, so it has to be deleted by hand on
        // this path.
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; OpenGL drops them together with the
    // program, so nobody has to keep their names.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The value indexes both kSources and the program tables, so a new pass needs a row at the same
// place in kSources and a higher kPassCount.
enum class Pass { Mesh, TexturedMesh, Sky, Shadow, Particle, Ui, UiPlain };
constexpr int kPassCount = 7;

// What program() needs to build a pass. The textured flag becomes the TEXTURED define, which lets
// both mesh passes share one pair of sources.
struct ShaderSource {
    const char* vs;
    const char* fs;
    bool textured;
};
// Rows stand in the order of Pass. The UI passes share a vertex stage and differ in whether the
// fragment stage fetches a texture.
constexpr ShaderSource kSources[kPassCount] = {
    {kMeshVs, kMeshFs, false}, {kMeshVs, kMeshFs, true},       {kSkyVs, kSkyFs, false},
    {kShadowVs, kShadowFs, false}, {kParticleVs, kParticleFs, false}, {kUiVs, kUiFs, false},
    {kUiVs, kUiPlainFs, false},
};

// The fog switch wins over the mode. The return after the switch covers a mode value outside the
// listed ones and treats it as no fog.
FogKind fogKind(const RenderSettings& s) {
    if (!s.fog) return FogKind::Off;
    switch (s.fogMode) {
    case FogMode::Linear: return FogKind::Linear;
    case FogMode::Exponential: return FogKind::Exponential;
    case FogMode::ExponentialSquared: return FogKind::ExponentialSquared;
    }
    return FogKind::Off;
}

// Interleaved layout shared by uploaded meshes, the sky dome and the batch. The attribute calls in
// uploadMesh and init both describe it, so a changed field must be changed in both, and in the
// shader's locations.
struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;
    glm::vec2 uv;
};

// One corner of a billboard, for particles, lamp glows and the sun alike.
struct ParticleVertex {
    glm::vec3 position;
    glm::vec2 corner;  // -1..1 across the billboard
    glm::vec4 color;
};

// Same content as the draw list's UiVertex, with the colour not yet premultiplied; the vertex
// shader does that.
struct UiVertexGpu {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// The GPU side of one mesh. A non-zero vao means that the mesh has been looked at, not that it can
// be drawn: gpuMesh also creates one for a mesh it rejects, and valid tells the two apart.
struct GpuMesh {
    // Weak, so the cache does not keep a mesh alive, and so a new mesh at a reused address can be
    // told from the old one.
    std::weak_ptr<const Mesh> source;
    // The mesh's version at the last upload or rejection; a difference triggers another look.
    uint32_t version = 0;
    bool valid = false;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    int64_t lastUsed = 0;
};

// The GPU side of one sprite, with the same identity, version and age rules as GpuMesh. A zero
// texture means nothing has been uploaded yet.
struct GpuTexture {
    std::weak_ptr<const Sprite> source;
    uint32_t version = 0;
    GLuint texture = 0;
    int64_t lastUsed = 0;
};

// A stream buffer of one vertex type, refilled every frame.
struct StreamBuffer {
    // Created in init, where the vertex layout is recorded once. Refilling keeps the same buffer
    // name, so that layout stays valid.
    GLuint vao = 0, vbo = 0;
    size_t capacity = 0;  // bytes
    void upload(const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Grows to at least double, so that slowly rising demand does not resize it each time:
        // from 1000 bytes, a request for 1200 gives 2000 and one for 5000 gives 5000. It does not
        // shrink.
        if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
        // Fresh storage each time, so the driver need not wait for the last draws from the old.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        // Fills just the front part; what lies beyond bytes is undefined, so draws must stay
        // within the count uploaded.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
};

// Records the layout in the bound vertex array and ties it to the buffer bound to GL_ARRAY_BUFFER
// at this moment, so both must be bound before the call.
void attrib(GLuint index, int components, size_t stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
}

// Copies the separate arrays into one interleaved buffer and creates the GL objects on the first
// call; later calls refill the same ones. There must be as many normals as positions, and as many
// colours and uvs unless those arrays are empty, since each is read at the position's index.
void uploadMesh(GpuMesh& g, const Mesh& mesh) {
    std::vector<MeshVertex> vertices(mesh.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        // Missing colours become white, which leaves the tint unchanged in the shader's product;
        // missing uvs become zero.
        vertices[i] = {mesh.positions[i], mesh.normals[i], mesh.colors.empty() ? glm::vec4(1.f) : mesh.colors[i],
                       mesh.uvs.empty() ? glm::vec2(0.f) : mesh.uvs[i]};
    }
    if (!g.vao) glGenVertexArrays(1, &g.vao);
    if (!g.vbo) glGenBuffers(1, &g.vbo);
    if (!g.ibo) glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so this must happen while g.vao is
    // bound. Draws then need to bind just the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    attrib(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    attrib(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    attrib(2, 4, sizeof(MeshVertex), offsetof(MeshVertex, color));
    attrib(3, 2, sizeof(MeshVertex), offsetof(MeshVertex, uv));
    // Unbound at once, so that a later index buffer binding does not replace this mesh's own.
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
}

// The sky's colour in a direction of height y (-1 down .. 1 up), before fog.
glm::vec3 skyGradient(const SkyMaterial& sky, float y) {
    const float t = std::pow(std::abs(y), 1.f / std::max(0.05f, sky.horizonSharpness));
    return y >= 0.f ? glm::mix(sky.horizonColor, sky.topColor, t) : glm::mix(sky.horizonColor, sky.bottomColor, t);
}

// How near the horizon a direction of height y lies, 1 at and below it, 0 high up: how much of
// the horizon fog it takes.
float horizonWeight(float y) {
    const float t = std::clamp(y / 0.35f, 0.f, 1.f);
    return 1.f - t * t * (3.f - 2.f * t);
}

// The dome's lowest ring, degrees below the horizon. Lower down the ground covers the sky
// wherever a camera looks, and a dome there would only be depth-tested away pixel by pixel,
// which on a software rasteriser costs nearly as much as drawing it (most of a view that looks
// down at the truck): the camera's clear colour (skyBelow) stands in for it instead.
constexpr float kSkyLowestElevation = -8.f;

// The colour under the dome's lowest ring, with the horizon fog the sky shader gives it.
glm::vec3 skyBelow(const SkyMaterial& sky, const glm::vec3& fogColor, float horizonFog) {
    const float y = std::sin(glm::radians(kSkyLowestElevation));
    return glm::mix(skyGradient(sky, y), fogColor, horizonFog * horizonWeight(y));
}

// The sky dome in direction space: a gradient of vertex colours, with rings packed near the
// horizon where the colours change fastest, and low-poly cloud puffs in front of it. Vertex alpha
// is how near the horizon a vertex lies (for fog).
Mesh buildSkyDome(const SkyMaterial& sky) {
    Mesh dome;
    const float elevations[] = {kSkyLowestElevation, 0, 3, 8, 15, 25, 40, 60, 90};
    constexpr int kSegments = 16;
    const int rings = static_cast<int>(std::size(elevations));
    for (int r = 0; r < rings; ++r) {
        const float e = glm::radians(elevations[r]);
        for (int s = 0; s <= kSegments; ++s) {
            const float a = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
            const glm::vec3 d(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a));
            dome.positions.push_back(d);
            dome.normals.push_back(-d);
            dome.colors.push_back(glm::vec4(skyGradient(sky, d.y), horizonWeight(d.y)));
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            const uint32_t a = static_cast<uint32_t>(r * (kSegments + 1) + s), b = a + 1;
            const uint32_t c = a + kSegments + 1, d = c + 1;
            dome.indices.insert(dome.indices.end(), {a, c, b, b, c, d});
        }
    }

    // Clouds: clusters of flattened low-poly puffs on a fixed pattern (the sky must not draw
    // from the game's random source), more of them the more the sky is covered.
    const int clusters = static_cast<int>(std::lround(std::clamp(sky.cloudCoverage, 0.f, 1.f) * 28.f));
    uint32_t seed = 0x2545F491u;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const auto puff = makeSphere(1.f, 6, 3);
    for (int i = 0; i < clusters; ++i) {
        const float azimuth = glm::two_pi<float>() * (static_cast<float>(i) + 0.6f * rnd()) / static_cast<float>(clusters);
        const float elevation = glm::radians(6.f + 26.f * rnd() * rnd());
        const glm::vec3 centre =
            0.9f * glm::vec3(std::cos(elevation) * std::sin(azimuth), std::sin(elevation), std::cos(elevation) * std::cos(azimuth));
        const glm::mat4 face = glm::inverse(glm::lookAt(centre, glm::vec3(0.f), glm::vec3(0, 1, 0)));
        const int puffs = 3 + static_cast<int>(rnd() * 3.f);
        const float size = 0.035f + 0.03f * rnd();
        for (int k = 0; k < puffs; ++k) {
            const float along = (static_cast<float>(k) - 0.5f * static_cast<float>(puffs - 1)) * size * 1.3f;
            const float s = size * (k == puffs / 2 ? 1.25f : 0.8f + 0.3f * rnd());
            glm::mat4 m = glm::translate(face, glm::vec3(along, 0.2f * s * rnd(), 0.f));
            m = glm::scale(m, glm::vec3(s * 1.2f, s * 0.6f, s * 0.5f));
            const size_t first = dome.positions.size();
            appendMesh(dome, *puff, m);
            for (size_t v = first; v < dome.positions.size(); ++v) {
                // Lit from above, a little grey below; clouds sit in the horizon band too.
                const float shade = 0.86f + 0.14f * std::clamp(puff->normals[v - first].y, -1.f, 1.f);
                dome.colors[v] = glm::vec4(sky.cloudColor * shade, horizonWeight(centre.y) * 0.7f);
            }
        }
    }
    return dome;
}

// How far the horizon band melts into the fog: as far as the fog has things half way to the
// far plane.
float horizonFog(const RenderSettings& settings, float farClip) { return 1.f - settings.fogVisibility(farClip * 0.5f); }

// Compares exactly the fields buildSkyDome reads. A field newly used there must be added here, or
// the dome will not be rebuilt when it changes. The sun's fields are absent because drawParticles
// reads them afresh each time.
bool sameSky(const SkyMaterial& a, const SkyMaterial& b) {
    return a.topColor == b.topColor && a.horizonColor == b.horizonColor && a.bottomColor == b.bottomColor &&
           a.horizonSharpness == b.horizonSharpness && a.cloudCoverage == b.cloudCoverage && a.cloudColor == b.cloudColor;
}

// One visible renderer, resolved to GPU objects for the current frame. The pointers are borrowed:
// gather refills the list before cameras use it. A texture of 0 selects the plain mesh program.
struct DrawItem {
    const MeshRenderer* renderer;
    GpuMesh* gpu;
    GLuint texture;
    glm::mat4 model;
    glm::vec3 centre;
    float radius;
    int layer;
};

constexpr int64_t kKeepUnusedFrames = 600;
constexpr float kShadowStrength = 0.42f;
constexpr float kShadowLift = 0.03f;  // metres: a flattened shadow lies this far above its plane
constexpr float kPlanarShadowReach = 70.f;  // metres from the eye within which bodies cast shadows
// Above this many vertices, moving a mesh on the CPU each frame is left out and it gets its own
// draw call.
constexpr size_t kBatchVertexLimit = 400;
constexpr float kParticleNearest = 1.f;  // metres

} // namespace

struct GlRenderer::Impl {
    GLuint programs[kPassCount][kFogKinds] = {};
    bool programFailed[kPassCount][kFogKinds] = {};
    GLuint quadIndices = 0;  // 0 1 2 0 2 3 per quad, shared by the stream buffers
    size_t quadIndexCapacity = 0;
    GLuint worldSampler = 0, uiSampler = 0;
    GLuint whiteTexture = 0;
    StreamBuffer shadowStream, particleStream, uiStream, batch;
    GLuint batchIbo = 0, shadowIbo = 0;
    std::vector<MeshVertex> batchVertices;
    std::vector<uint32_t> batchIndices;
    std::vector<glm::vec3> shadowPositions, groupPositions;
    std::vector<uint32_t> shadowIndices;
    // Elements of an unordered_map keep their address when the table grows, so the GpuMesh
    // pointers in items survive further insertions during gather.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Sprite*, GpuTexture> textures;
    // A single dome, kept outside the mesh cache and so not aged by collectGarbage; skyBuiltFrom
    // records the material it was made for.
    GpuMesh skyDome;
    SkyMaterial skyBuiltFrom;
    GlTextCache text;
    FrameStats stats;
    // Counts endFrame calls and serves as the clock for all the lastUsed stamps.
    int64_t frame = 0;

    // Per-frame gathering, shared by every camera.
    std::vector<DrawItem> items;
    std::vector<const DrawItem*> shadowItems;  // baked shadows, in `items`
    std::vector<const ParticleEmitter*> emitters;
    std::vector<const Light*> glows;
    // The first enabled light found that is not a point light. Null when there is none, in which
    // case meshes get ambient light alone and no sun is drawn.
    const Light* light = nullptr;

    // The framebuffer the 3D view is drawn into when RenderSettings::renderScale is below 1.
    struct ScaledView {
        GLuint fbo = 0, color = 0, depth = 0, program = 0, vao = 0;
        int width = 0, height = 0;
    } scaled;

    ~Impl() {
        freeScaledView();
        glDeleteProgram(scaled.program);
        glDeleteVertexArrays(1, &scaled.vao);
        for (auto& [k, m] : meshes) freeMesh(m);
        freeMesh(skyDome);
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.texture);
        glDeleteBuffers(1, &batchIbo);
        glDeleteBuffers(1, &shadowIbo);
        for (StreamBuffer* s : {&shadowStream, &particleStream, &uiStream, &batch}) {
            glDeleteBuffers(1, &s->vbo);
            glDeleteVertexArrays(1, &s->vao);
        }
        glDeleteBuffers(1, &quadIndices);
        glDeleteSamplers(1, &worldSampler);
        glDeleteSamplers(1, &uiSampler);
        glDeleteTextures(1, &whiteTexture);
        for (auto& row : programs)
            for (GLuint p : row)
                if (p) glDeleteProgram(p);
    }

    void freeScaledView() {
        glDeleteFramebuffers(1, &scaled.fbo);
        glDeleteTextures(1, &scaled.color);
        glDeleteRenderbuffers(1, &scaled.depth);
        scaled.fbo = scaled.color = scaled.depth = 0;
        scaled.width = scaled.height = 0;
    }

    // Binds a framebuffer of width x height for the 3D view, made or remade as needed; false
    // (with the window's framebuffer bound) when the driver cannot give one.
    bool bindScaledView(int width, int height) {
        if (!scaled.program) return false;
        if (scaled.width != width || scaled.height != height) {
            freeScaledView();
            glGenTextures(1, &scaled.color);
            glBindTexture(GL_TEXTURE_2D, scaled.color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glGenRenderbuffers(1, &scaled.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, scaled.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glGenFramebuffers(1, &scaled.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, scaled.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaled.color, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaled.depth);
            const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (!complete) {
                freeScaledView();
                glDeleteProgram(scaled.program);
                scaled.program = 0;
                logLine("The 3D view cannot be drawn at a lower resolution here: drawn at full size");
                return false;
            }
            scaled.width = width;
            scaled.height = height;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, scaled.fbo);
        return true;
    }

    // Stretches the drawn 3D view over the window's framebuffer of width x height: each drawn
    // pixel covers a whole number of window pixels (nearest), else a blend of its neighbours.
    void upscale(int width, int height) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(scaled.program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scaled.color);
        glBindSampler(0, 0);
        const bool whole = width % scaled.width == 0 && height % scaled.height == 0;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, whole ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, whole ? GL_NEAREST : GL_LINEAR);
        glUniform1i(glGetUniformLocation(scaled.program, "uScene"), 0);
        glBindVertexArray(scaled.vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        ++stats.drawCalls;
        stats.triangles += 1;
    }

    // The names are zeroed so that uploadMesh creates new objects afterwards and a second call
    // does nothing.
    static void freeMesh(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
        m.vao = m.vbo = m.ibo = 0;
    }

    // Gives -1 for a uniform the program does not have or does not use, and OpenGL ignores writes
    // to -1. That is why callers can set uTexture for untextured variants too.
    static GLint loc(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

    // The pass's program for a fog variant, linked on first use; 0 (logged once) if it fails.
    GLuint program(Pass pass, FogKind fog) {
        const int p = static_cast<int>(pass), f = static_cast<int>(fog);
        // Both outcomes end here after the first attempt: the linked name, or 0 for a variant
        // known to fail.
        if (programs[p][f] || programFailed[p][f]) return programs[p][f];
        std::string error;
        const ShaderSource& s = kSources[p];
        programs[p][f] = linkProgram(s.vs, s.fs, fog, s.textured, error);
        if (!programs[p][f]) {
            programFailed[p][f] = true;
            logLine("Renderer: " + error);
        }
        return programs[p][f];
    }

    // Uses the program and sets the fog uniforms for the scene's settings; false without one.
    bool use(Pass pass, const RenderSettings& s) {
        const FogKind fog = fogKind(s);
        const GLuint p = program(pass, fog);
        if (!p) return false;
        glUseProgram(p);
        glm::vec2 k(0.f);
        // Solves the line through visibility 1 at the start and 0 at the end. Fog from 50 to 250
        // gives k = (-0.005, 1.25), so a depth of 50 yields 1, 150 yields 0.5 and 250 yields 0.
        if (fog == FogKind::Linear) {
            const float span = s.fogEndDistance - s.fogStartDistance;
            // No span is a wall at the end distance.
            k = span > 0.f ? glm::vec2(-1.f / span, s.fogEndDistance / span) : glm::vec2(-1e6f, s.fogEndDistance * 1e6f);
        } else if (fog == FogKind::Exponential) {
            // The shader uses exp2, so the density is multiplied by log2(e), about 1.443:
            // exp2(-density * log2(e) * d) equals exp(-density * d).
            k.x = s.fogDensity * glm::log2(glm::e<float>());
        } else if (fog == FogKind::ExponentialSquared) {
            // The density is squared here because the shader squares just the depth; together they
            // give exp(-(density * d)^2).
            k.x = s.fogDensity * s.fogDensity * glm::log2(glm::e<float>());
        }
        glUniform2fv(loc(p, "uFog"), 1, glm::value_ptr(k));
        glUniform3fv(loc(p, "uFogColor"), 1, glm::value_ptr(s.fogColor));
        return true;
    }
    // A plain look-up that links nothing. Call it after use() has succeeded with the same pass and
    // settings; before that it can be 0.
    GLuint current(Pass pass, const RenderSettings& s) { return programs[static_cast<int>(pass)][static_cast<int>(fogKind(s))]; }

    // --- Resources -------------------------------------------------------------------------

    GpuMesh* gpuMesh(const MeshRef& mesh) {
        // Creates an empty entry for an unknown mesh. Its weak pointer is empty, so the test below
        // treats it like a stale one and sets the source.
        GpuMesh& g = meshes[mesh.get()];
        if (g.source.lock() != mesh) {
            // A new mesh, or another one at the address of a freed one.
            freeMesh(g);
            g = GpuMesh{};
            g.source = mesh;
        }
        // Stamped before the validity check, so that a rejected mesh in use also keeps its entry,
        // and with it the verdict, from ageing out.
        g.lastUsed = frame;
        // The usual path: nothing has changed since the last look, so the earlier upload or the
        // earlier rejection stands.
        if (g.vao && g.version == mesh->version) return g.valid ? &g : nullptr;
        g.version = mesh->version;
        // Made here, at the first upload, for meshes merged on need.
        const Mesh& made = mesh->made();
        std::string why;
        g.valid = made.valid(&why);
        if (!g.valid) {
            // Logged once per version: the entry remembers the verdict until the mesh changes.
            logLine("Not drawn: " + why);
            // The vertex array marks the mesh as examined. Without it, the early return above
            // would not be taken, and the mesh would be checked and logged again every frame.
            if (!g.vao) glGenVertexArrays(1, &g.vao);
            return nullptr;
        }
        uploadMesh(g, made);
        return &g;
    }

    // Returns a texture name in every case, the white texel standing in for an absent sprite, an
    // empty size or too few pixels. May bind a texture as a side effect, so callers fetch names
    // before they start binding for drawing.
    GLuint texture(const SpriteRef& sprite) {
        if (!sprite || sprite->width <= 0 || sprite->height <= 0) return whiteTexture;
        // Painted here, at the first upload, for sprites whose pixels were left for later.
        const std::vector<uint8_t>& rgba = sprite->pixels();
        if (rgba.size() < static_cast<size_t>(sprite->width) * static_cast<size_t>(sprite->height) * 4)
            return whiteTexture;
        GpuTexture& t = textures[sprite.get()];
        if (t.source.lock() != sprite) {
            // Reached for a new entry too, where the name is 0 and the deletion does nothing.
            glDeleteTextures(1, &t.texture);
            t = GpuTexture{};
            t.source = sprite;
        }
        t.lastUsed = frame;
        if (t.texture && t.version == sprite->version) return t.texture;
        t.version = sprite->version;
        // Premultiplied, so that filtering never bleeds the colour of clear pixels.
        const size_t bytes = static_cast<size_t>(sprite->width) * static_cast<size_t>(sprite->height) * 4;
        // Works on a copy, leaving the sprite's own pixels unmultiplied; any bytes beyond width x
        // height x 4 are left behind.
        std::vector<uint8_t> px(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(bytes));
        for (size_t i = 0; i < px.size(); i += 4) {
            const unsigned a = px[i + 3];
            // Adding 127 before dividing rounds to the nearest value instead of down: a channel of
            // 10 at alpha 128 gives (1280 + 127) / 255 = 5. Alpha 255 leaves the channel unchanged
            // and alpha 0 clears it.
            for (size_t c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>((px[i + c] * a + 127) / 255);
        }
        if (!t.texture) glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->width, sprite->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        // The world sampler reads the smaller levels, so they must be rebuilt after each upload of
        // the base image.
        glGenerateMipmap(GL_TEXTURE_2D);
        return t.texture;
    }

    // Grows the shared index list to cover at least this many quads. Quad 1, for example, uses 4,
    // 5, 6, 4, 6, 7, so vertices must come in fours going round the quad.
    void ensureQuadIndices(size_t quads) {
        if (quads <= quadIndexCapacity) return;
        quadIndexCapacity = std::max(quads, quadIndexCapacity * 2);
        std::vector<uint32_t> idx;
        idx.reserve(quadIndexCapacity * 6);
        for (uint32_t q = 0; q < quadIndexCapacity; ++q) {
            const uint32_t b = q * 4;
            idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        // Binding an index buffer alters whichever vertex array is bound, so callers do this
        // before binding their own. The buffer keeps its name when it grows, so vertex arrays that
        // refer to it need no update.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
    }

    // --- Frame -----------------------------------------------------------------------------

    void gather() {
        items.clear();
        shadowItems.clear();
        emitters.clear();
        glows.clear();
        light = nullptr;
        Engine::get().forEachLiveObject([&](GameObject& o) {
            for (const auto& c : o.components()) {
                Component* comp = c.get();
                if (!comp->enabled()) continue;
                if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
                    if (!r->mesh || r->color.a <= 0.f) continue;
                    GpuMesh* g = gpuMesh(r->mesh);
                    if (!g) continue;
                    DrawItem item{r, g, r->texture ? texture(r->texture) : 0, o.transform().localToWorld(), {}, 0.f, o.layer};
                    r->worldBounds(item.centre, item.radius);
                    items.push_back(item);
                } else if (auto* e = dynamic_cast<ParticleEmitter*>(comp)) {
                    if (e->particleCount() > 0) emitters.push_back(e);
                } else if (auto* l = dynamic_cast<Light*>(comp)) {
                    if (l->type == LightType::Point)
                        glows.push_back(l);
                    else if (!light)
                        light = l;
                }
            }
        });
        for (const DrawItem& item : items)
            if (item.renderer->isShadow) shadowItems.push_back(&item);
    }

    void drawCamera(const Camera& cam, int width, int height, const RenderSettings& settings) {
        const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
        const glm::mat4 view = cam.viewMatrix();
        const glm::mat4 proj = cam.projectionMatrix(aspect);
        const Frustum frustum(proj * view);
        const glm::vec3 eye = cam.transform().position();
        const SkyMaterial* sky = cam.skybox ? cam.skybox.get() : settings.skybox.get();

        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearStencil(0);
        // The stencil goes with the depth, which is one buffer.
        if (cam.clear == CameraClear::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        } else {
            const glm::vec3 cc = cam.clear == CameraClear::Sky && sky
                                     ? skyBelow(*sky, settings.fogColor, horizonFog(settings, cam.farClip))
                                     : glm::vec3(cam.clearColor);
            glClearColor(cc.r, cc.g, cc.b, 1.f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }

        std::vector<const DrawItem*> opaque, transparent;
        for (const DrawItem& item : items) {
            if (item.renderer->isShadow || !cam.isVisible(item.layer, item.centre, item.radius, frustum)) continue;
            (item.renderer->color.a < 1.f ? transparent : opaque).push_back(&item);
        }
        // Near to far, so that the depth test spares the pixels of what lies behind; textured
        // ones after the plain ones, to change programs once.
        auto distance = [&](const DrawItem* i) { return std::max(0.f, glm::length(i->centre - eye) - i->radius); };
        std::sort(opaque.begin(), opaque.end(), [&](const DrawItem* a, const DrawItem* b) {
            if ((a->texture != 0) != (b->texture != 0)) return a->texture == 0;
            return distance(a) < distance(b);
        });

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // the game's triangles are clockwise seen from the front
        glDisable(GL_BLEND);
        glBindSampler(0, worldSampler);
        drawMeshes(opaque, view, proj, settings, true);

        if (sky && cam.clear == CameraClear::Sky) drawSky(*sky, view, proj, settings, cam.farClip);

        drawShadows(view, proj, frustum, cam, settings);

        if (!transparent.empty()) {
            std::sort(transparent.begin(), transparent.end(), [&](const DrawItem* a, const DrawItem* b) {
                return glm::length(a->centre - eye) > glm::length(b->centre - eye);
            });
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            drawMeshes(transparent, view, proj, settings, false);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }

        drawParticles(cam, view, proj, eye, settings, sky);
        glBindSampler(0, 0);
    }

    // Sets the mesh program's per-camera uniforms; false when the program is not there.
    bool useMeshProgram(Pass pass, const glm::mat4& view, const glm::mat4& proj, const RenderSettings& settings) {
        if (!use(pass, settings)) return false;
        const GLuint p = current(pass, settings);
        // Without a main light the direction is an arbitrary downward unit vector; the black
        // colour makes the sun's term zero whatever the direction.
        const glm::vec3 lightDir = light ? glm::normalize(light->direction()) : glm::vec3(0, -1, 0);
        const glm::vec3 lightColor = light ? light->color * light->intensity : glm::vec3(0.f);
        const glm::vec3 ambient = settings.ambientColor * settings.ambientIntensity;
        glUniformMatrix4fv(loc(p, "uView"), 1, GL_FALSE, glm::value_ptr(view));
        glUniformMatrix4fv(loc(p, "uProj"), 1, GL_FALSE, glm::value_ptr(proj));
        glUniform3fv(loc(p, "uLightDir"), 1, glm::value_ptr(lightDir));
        glUniform3fv(loc(p, "uLightColor"), 1, glm::value_ptr(lightColor));
        glUniform3fv(loc(p, "uAmbient"), 1, glm::value_ptr(ambient));
        glUniform1i(loc(p, "uTexture"), 0);
        return true;
    }

    // Moves a small mesh into world space at the end of the batch.
    void appendToBatch(const DrawItem& item) {
        const Mesh& m = item.renderer->mesh->made();
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling.
        // It needs a matrix that can be inverted, so no axis may be scaled to zero.
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(item.model)));
        const bool mirrored = glm::determinant(glm::mat3(item.model)) < 0.f;
        const glm::vec4 tint = item.renderer->color;
        // Indices of the mesh count from its own first vertex, so they are shifted by what the
        // batch already holds.
        const uint32_t base = static_cast<uint32_t>(batchVertices.size());
        for (size_t i = 0; i < m.positions.size(); ++i) {
            // The tint is multiplied into the vertex colours, so that parts of different colours
            // can share one draw whose uTint is white. The uv is zero because textured meshes do
            // not get here.
            batchVertices.push_back({glm::vec3(item.model * glm::vec4(m.positions[i], 1.f)), glm::normalize(n * m.normals[i]),
                                     (m.colors.empty() ? glm::vec4(1.f) : m.colors[i]) * tint, glm::vec2(0.f)});
        }
        // The bound t + 2 leaves out an incomplete triangle at the end of the index list.
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const uint32_t a = base + m.indices[t], b = base + m.indices[t + 1], c = base + m.indices[t + 2];
            // A mirroring transform reverses the winding; swapping two corners restores it, so the
            // whole batch can be drawn with one front-face setting.
            batchIndices.insert(batchIndices.end(), {a, mirrored ? c : b, mirrored ? b : c});
        }
    }

    // Small plain meshes (the many parts of a vehicle) are moved to world space here and drawn
    // with one call, which costs less than a call each; the rest are drawn one by one.
    void drawMeshes(const std::vector<const DrawItem*>& list, const glm::mat4& view, const glm::mat4& proj,
                    const RenderSettings& settings, bool batchSmall) {
        batchVertices.clear();
        batchIndices.clear();
        std::vector<const DrawItem*> single;
        for (const DrawItem* item : list) {
            // Blended lists pass false and go one by one. The texture test matters because a batch
            // is drawn with the plain program and no uvs.
            if (batchSmall && !item->texture && item->renderer->mesh->vertexCount() <= kBatchVertexLimit)
                appendToBatch(*item);
            else
                single.push_back(item);
        }
        const glm::mat4 identity(1.f);
        const glm::mat3 identity3(1.f);
        const glm::vec4 white(1.f);
        // The vertices are already in world space and tinted, so the model, normal and tint
        // uniforms are set to values that change nothing.
        if (!batchIndices.empty() && useMeshProgram(Pass::Mesh, view, proj, settings)) {
            const GLuint p = current(Pass::Mesh, settings);
            glUniformMatrix4fv(loc(p, "uModel"), 1, GL_FALSE, glm::value_ptr(identity));
            glUniformMatrix3fv(loc(p, "uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(identity3));
            glUniform4fv(loc(p, "uTint"), 1, glm::value_ptr(white));
            glBindVertexArray(batch.vao);
            batch.upload(batchVertices.data(), batchVertices.size() * sizeof(MeshVertex));
            // Done while the batch's vertex array is bound, so the index buffer is the one this
            // draw uses.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchIndices.size() * sizeof(uint32_t)),
                         batchIndices.data(), GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batchIndices.size()), GL_UNSIGNED_INT, nullptr);
            glBindVertexArray(0);
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(batchIndices.size() / 3);
        }

        // Track what is bound, to skip repeated GL calls. The start values match no real name, so
        // the first item binds everything it needs.
        GLuint boundProgram = 0, boundTexture = ~0u, boundVao = 0;
        GLint model = -1, normal = -1, tint = -1;
        for (const DrawItem* item : single) {
            const Pass pass = item->texture ? Pass::TexturedMesh : Pass::Mesh;
            // The second condition handles a variant not linked yet: current() then returns 0,
            // which equals the starting boundProgram, and the program would otherwise never be
            // requested.
            if (current(pass, settings) != boundProgram || !boundProgram) {
                // Items whose program fails to build are skipped, and the previously bound program
                // stays in use for later ones.
                if (!useMeshProgram(pass, view, proj, settings)) continue;
                boundProgram = current(pass, settings);
                model = loc(boundProgram, "uModel");
                normal = loc(boundProgram, "uNormalMatrix");
                tint = loc(boundProgram, "uTint");
            }
            if (item->texture && item->texture != boundTexture) {
                boundTexture = item->texture;
                glBindTexture(GL_TEXTURE_2D, boundTexture);
            }
            if (item->gpu->vao != boundVao) {
                boundVao = item->gpu->vao;
                glBindVertexArray(boundVao);
            }
            const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(item->model)));
            glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item->model));
            glUniformMatrix3fv(normal, 1, GL_FALSE, glm::value_ptr(n));
            glUniform4fv(tint, 1, glm::value_ptr(item->renderer->color));
            // A mirroring scale turns the winding around.
            const bool mirrored = glm::determinant(glm::mat3(item->model)) < 0.f;
            // The vertices are not touched on this path, so the front-face rule is flipped for the
            // one draw and put back right after it.
            if (mirrored) glFrontFace(GL_CCW);
            glDrawElements(GL_TRIANGLES, item->gpu->indexCount, GL_UNSIGNED_INT, nullptr);
            if (mirrored) glFrontFace(GL_CW);
            ++stats.drawCalls;
            stats.triangles += item->gpu->indexCount / 3;
        }
        glBindVertexArray(0);
    }

    void drawSky(const SkyMaterial& sky, const glm::mat4& view, const glm::mat4& proj, const RenderSettings& settings,
                 float farClip) {
        if (!skyDome.vao || !sameSky(sky, skyBuiltFrom)) {
            uploadMesh(skyDome, buildSkyDome(sky));
            skyBuiltFrom = sky;
        }
        if (!use(Pass::Sky, settings)) return;
        const GLuint p = current(Pass::Sky, settings);
        // Directions only: the camera's position is left out.
        glm::mat4 rotation = view;
        rotation[3] = glm::vec4(0, 0, 0, 1);
        const glm::mat4 viewProj = proj * rotation;
        glUniformMatrix4fv(loc(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform1f(loc(p, "uHorizonFog"), horizonFog(settings, farClip));
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(skyDome.vao);
        glDrawElements(GL_TRIANGLES, skyDome.indexCount, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        ++stats.drawCalls;
        stats.triangles += skyDome.indexCount / 3;
    }

    // The scene's shadows (shadows.h), through the stencil so that each pixel darkens once: the
    // baked shadow meshes in view, then every shadow caster's group flattened along the sun.
    void drawShadows(const glm::mat4& view, const glm::mat4& proj, const Frustum& frustum, const Camera& cam,
                     const RenderSettings& settings) {
        if (settings.shadowDetail < 1 || !light || light->intensity <= 0.f) return;
        const glm::vec3 dir = shadowDirection(light->direction());
        std::vector<const DrawItem*> baked;
        for (const DrawItem* item : shadowItems)
            if (cam.isVisible(item->layer, item->centre, item->radius, frustum)) baked.push_back(item);
        shadowPositions.clear();
        shadowIndices.clear();
        std::unordered_set<const MeshRenderer*> seen;
        const glm::vec3 eye = cam.transform().position();
        for (const DrawItem& item : items) {
            if (!item.renderer->castsShadow) continue;
            // Far off a body's shadow is a few fogged pixels that would cost as much as the body.
            if (glm::length(item.centre - eye) - item.radius > kPlanarShadowReach) continue;
            // The shadow reaches about as far from the body as the body is tall.
            if (!cam.isVisible(item.layer, item.centre, item.radius * 2.5f, frustum)) continue;
            flattenGroup(item, dir, seen);
        }
        if ((baked.empty() && shadowIndices.empty()) || !use(Pass::Shadow, settings)) return;
        const GLuint p = current(Pass::Shadow, settings);
        glUniformMatrix4fv(loc(p, "uView"), 1, GL_FALSE, glm::value_ptr(view));
        glUniformMatrix4fv(loc(p, "uProj"), 1, GL_FALSE, glm::value_ptr(proj));
        // A shadow is lit by the sky alone: tinted towards the ambient light's colour.
        const glm::vec3 tint = settings.ambientColor * 0.25f;
        glUniform4f(loc(p, "uShadow"), tint.r, tint.g, tint.b, light->intensity * kShadowStrength);
        const GLint model = loc(p, "uModel");
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.f, -4.f);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        for (const DrawItem* item : baked) {
            glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item->model));
            glBindVertexArray(item->gpu->vao);
            glDrawElements(GL_TRIANGLES, item->gpu->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            stats.triangles += item->gpu->indexCount / 3;
        }
        if (!shadowIndices.empty()) {
            const glm::mat4 identity(1.f);
            glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(identity));
            glBindVertexArray(shadowStream.vao);
            shadowStream.upload(shadowPositions.data(), shadowPositions.size() * sizeof(glm::vec3));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shadowIbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowIndices.size() * sizeof(uint32_t)),
                         shadowIndices.data(), GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(shadowIndices.size()), GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(shadowIndices.size() / 3);
        }
        glBindVertexArray(0);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Flattens the meshes of a shadow caster's group (see MeshRenderer::castsShadow) along `dir`
    // onto the plane the group stands on (planeUnder), into the frame's shadow arrays; renderers
    // in `seen` were flattened with another group already.
    void flattenGroup(const DrawItem& item, glm::vec3 dir, std::unordered_set<const MeshRenderer*>& seen) {
        GameObject& o = item.renderer->gameObject();
        std::vector<const MeshRenderer*> group;
        for (const MeshRenderer* r : o.getComponentsInChildren<MeshRenderer>())
            if (r->enabled() && r->mesh && r->color.a > 0.f) group.push_back(r);
        // The small parts beside it that belong to the same body (a chassis with its cab and
        // wheels), but not another shadowed body (a trailer) nor the map around it.
        if (Transform* parent = o.transform().parent()) {
            const glm::mat4 toLocal = glm::inverse(item.model);
            const glm::vec3 lo = item.renderer->mesh->boundsMin, hi = item.renderer->mesh->boundsMax;
            for (Transform* sibling : parent->children()) {
                GameObject& s = sibling->gameObject();
                if (&s == &o || !s.activeInHierarchy()) continue;
                const auto parts = s.getComponentsInChildren<MeshRenderer>();
                if (std::any_of(parts.begin(), parts.end(), [](const MeshRenderer* r) { return r->castsShadow; }))
                    continue;
                for (const MeshRenderer* r : parts) {
                    if (!r->enabled() || !r->mesh || r->color.a <= 0.f) continue;
                    glm::vec3 c;
                    float radius;
                    r->worldBounds(c, radius);
                    if (radius > 2.f * item.radius) continue;
                    const glm::vec3 lc = glm::vec3(toLocal * glm::vec4(c, 1.f));
                    const float margin = 1.f + radius;
                    if (lc.x < lo.x - margin || lc.x > hi.x + margin || lc.z < lo.z - margin || lc.z > hi.z + margin)
                        continue;
                    group.push_back(r);
                }
            }
        }
        // Each part casts the shadow of its box: a low-poly shadow costs a software rasteriser
        // a dozen triangles a part where the part's own faces would cost hundreds. The whole
        // group finds the plane it stands on; the parts not drawn yet are flattened.
        groupPositions.clear();
        for (const MeshRenderer* r : group) {
            const glm::mat4 m = r->transform().localToWorld();
            const glm::vec3 lo = r->mesh->boundsMin, hi = r->mesh->boundsMax;
            for (int k = 0; k < 8; ++k)
                groupPositions.push_back(glm::vec3(m * glm::vec4((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z, 1.f)));
        }
        const ShadowPlane plane = planeUnder(groupPositions, item.model, kShadowLift);
        // The box's faces, by corner number (bit 0 x, bit 1 y, bit 2 z).
        static constexpr uint32_t kBoxFaces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                                   2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        for (size_t part = 0; part < group.size(); ++part) {
            if (!seen.insert(group[part]).second) continue;
            const uint32_t base = static_cast<uint32_t>(shadowPositions.size());
            for (int k = 0; k < 8; ++k) shadowPositions.push_back(projectOntoPlane(groupPositions[part * 8 + k], dir, plane));
            for (uint32_t i : kBoxFaces) shadowIndices.push_back(base + i);
        }
    }

    void drawParticles(const Camera& cam, const glm::mat4& view, const glm::mat4& proj, glm::vec3 eye,
                       const RenderSettings& settings, const SkyMaterial* sky) {
        const glm::quat rot = cam.transform().rotation();
        const glm::vec3 right = rot * glm::vec3(1, 0, 0), up = rot * glm::vec3(0, 1, 0);
        auto billboard = [&](std::vector<ParticleVertex>& out, glm::vec3 p, glm::vec3 across, glm::vec3 along, glm::vec4 color) {
            out.push_back({p - across - along, {-1, -1}, color});
            out.push_back({p + across - along, {1, -1}, color});
            out.push_back({p + across + along, {1, 1}, color});
            out.push_back({p - across + along, {-1, 1}, color});
        };

        // One upload for the frame's quads: re-filling a buffer that queued draws still read makes
        // a software rasteriser finish them first. The sun's quads come first.
        std::vector<ParticleVertex> verts;
        if (sky && sky->sun && light && cam.clear == CameraClear::Sky && light->intensity > 0.f) {
            // A soft disc on the far side of everything, where the main light comes from.
            const glm::vec3 dir = -glm::normalize(light->direction());
            const float dist = cam.farClip * 0.9f;
            const float r = std::tan(glm::radians(std::max(0.1f, sky->sunSize))) * dist;
            const glm::vec3 p = eye + dir * dist;
            const float k = std::min(1.f, light->intensity);
            billboard(verts, p, right * r * 3.5f, up * r * 3.5f, glm::vec4(sky->sunColor, 0.22f * k));
            billboard(verts, p, right * r * 1.3f, up * r * 1.3f, glm::vec4(glm::mix(sky->sunColor, glm::vec3(1.f), 0.6f), k));
        }
        const size_t sunQuads = verts.size() / 4;
        for (const ParticleEmitter* e : emitters) {
            if (!(cam.cullingMask & (1u << (e->gameObject().layer & 31)))) continue;
            const bool local = e->simulationSpace == SimulationSpace::Local;
            const glm::mat4 m = local ? e->transform().localToWorld() : glm::mat4(1.f);
            const glm::quat er = e->transform().rotation();
            const float reach = cam.drawDistance(e->gameObject().layer);
            // Every particle is simulated; a share of them is drawn, spread evenly over the list.
            const float share = std::clamp(settings.particleShare, 0.f, 1.f);
            float owed = 1.f - share;
            for (const Particle& p : e->particles()) {
                owed += share;
                if (owed < 1.f) continue;
                owed -= 1.f;
                const glm::vec3 pos = local ? glm::vec3(m * glm::vec4(p.position, 1.f)) : p.position;
                // Right at the eye a particle would smear over much of the screen.
                const float away = glm::length(pos - eye);
                if (away > reach || away < kParticleNearest) continue;
                const glm::vec4 color = e->colorOf(p);
                if (color.a <= 0.f) continue;
                const float half = 0.5f * e->sizeOf(p);
                glm::vec3 across = right * half, along = up * half;
                if (e->stretch > 0.f) {
                    const glm::vec3 v = local ? er * p.velocity : p.velocity;
                    const glm::vec3 streak = v * e->stretch;
                    const glm::vec3 side = glm::cross(streak, pos - eye);
                    if (glm::length(streak) > half && glm::length(side) > 1e-6f) {
                        along = streak * 0.5f;
                        across = glm::normalize(side) * half;
                    }
                }
                billboard(verts, pos, across, along, color);
            }
        }
        for (const Light* l : glows) {
            const glm::vec3 pos = l->transform().position();
            if (l->intensity <= 0.f || glm::length(pos - eye) > std::min(l->range * 10.f, cam.drawDistance(l->gameObject().layer)))
                continue;
            // A little towards the eye, so the lamp's own mesh does not hide its glow.
            const glm::vec3 p = pos + glm::normalize(eye - pos) * 0.15f;
            const float half = 0.12f * std::sqrt(l->intensity) + 0.1f;
            billboard(verts, p, right * half, up * half, glm::vec4(glm::min(glm::vec3(1.f), l->color * 0.6f + 0.4f), 0.7f));
        }
        if (verts.empty()) return;
        particleStream.upload(verts.data(), verts.size() * sizeof(ParticleVertex));
        ensureQuadIndices(verts.size() / 4);
        glBindVertexArray(particleStream.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        auto draw = [&](const RenderSettings& fog, size_t firstQuad, size_t quads) {
            if (quads == 0 || !use(Pass::Particle, fog)) return;
            const GLuint p = current(Pass::Particle, fog);
            glUniformMatrix4fv(loc(p, "uView"), 1, GL_FALSE, glm::value_ptr(view));
            glUniformMatrix4fv(loc(p, "uProj"), 1, GL_FALSE, glm::value_ptr(proj));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(firstQuad * 6 * sizeof(uint32_t)));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(quads * 2);
        };
        // The sun shines through the fog and adds light; particles are fogged and blended.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        draw(RenderSettings{}, 0, sunQuads);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw(settings, sunQuads, verts.size() / 4 - sunQuads);
        glBindVertexArray(0);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Turns the command list into one vertex array plus a list of runs, then uploads once and
    // draws the runs in command order, so later commands cover earlier ones.
    void drawUi(const UiDrawList& list, int width, int height) {
        if (list.commands.empty()) return;
        // Default settings, used just to pick a program variant and satisfy use(); the UI shaders
        // do not call the fog function.
        const RenderSettings none;
        std::vector<UiVertexGpu> verts;
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // The source factor is one because the colour is already multiplied by its alpha, in the
        // textures as in the vertex shader.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindSampler(0, uiSampler);
        glBindVertexArray(uiStream.vao);

        // Runs of one texture; all vertices go up in one upload, then each run is one draw.
        struct Run {
            // Zero stands for no texture and selects the plain program.
            GLuint texture;
            size_t first, count;
        };
        std::vector<Run> runs;
        // Starts a run when the texture changes and otherwise lets the last one go on, so
        // neighbouring commands with the same texture merge into one draw.
        auto bind = [&](GLuint tex) {
            if (runs.empty() || runs.back().texture != tex) runs.push_back({tex, verts.size(), 0});
        };
        // Sets the last run's length from the vertices added so far. It must be called before bind
        // starts another run and once more after the loop.
        auto close = [&] {
            if (!runs.empty()) runs.back().count = verts.size() - runs.back().first;
        };

        for (const UiDrawCommand& cmd : list.commands) {
            if (cmd.kind == UiDrawCommand::Kind::Triangles) {
                if (cmd.vertices.size() < 3) continue;
                const GLuint tex = texture(cmd.sprite);
                close();
                bind(tex == whiteTexture ? 0 : tex);
                // Drops vertices that do not complete a triangle: 7 become 6. This keeps every run
                // a multiple of three, so the next command starts on a fresh triangle.
                const size_t n = cmd.vertices.size() / 3 * 3;
                for (size_t i = 0; i < n; ++i) {
                    const UiVertex& v = cmd.vertices[i];
                    verts.push_back({v.position, v.uv, v.color});
                }
                continue;
            }
            // The rectangle holds its lower left corner in x and y and its upper right corner in z
            // and w.
            const float rectW = cmd.rect.z - cmd.rect.x, rectH = cmd.rect.w - cmd.rect.y;
            // The cache hands back a ready texture with its size in pixels. The frame number goes
            // along with the request, and collectGarbage later evicts by frame number.
            const GlTextCache::Run* run = text.get(cmd.text, static_cast<int>(std::lround(cmd.fontSize)), cmd.bold,
                                                   static_cast<int>(std::floor(rectW)), cmd.align, frame);
            if (!run) continue;
            close();
            bind(run->texture);
            const float w = static_cast<float>(run->width), h = static_cast<float>(run->height);
            float x = cmd.rect.x, y = cmd.rect.y;
            // Horizontal placement; left alignments keep the rectangle's left edge.
            switch (cmd.align) {
            case TextAlign::UpperCenter:
            case TextAlign::MiddleCenter:
            case TextAlign::LowerCenter: x += 0.5f * (rectW - w); break;
            case TextAlign::UpperRight:
            case TextAlign::MiddleRight:
            case TextAlign::LowerRight: x += rectW - w; break;
            default: break;
            }
            // Vertical placement with y going up: text 16 high in a rectangle 40 high is raised by
            // 24 for the upper alignments, 12 for the middle ones and 0 for the lower ones.
            switch (cmd.align) {
            case TextAlign::UpperLeft:
            case TextAlign::UpperCenter:
            case TextAlign::UpperRight: y += rectH - h; break;
            case TextAlign::MiddleLeft:
            case TextAlign::MiddleCenter:
            case TextAlign::MiddleRight: y += 0.5f * (rectH - h); break;
            default: break;
            }
            // Whole pixels keep the glyphs sharp.
            x = std::round(x);
            y = std::round(y);
            // The bottom corners take v = 1 and the top ones v = 0, since the text image has its
            // first row at the top while the screen's y goes up.
            const UiVertexGpu a{{x, y}, {0, 1}, cmd.color}, b{{x + w, y}, {1, 1}, cmd.color};
            const UiVertexGpu c{{x + w, y + h}, {1, 0}, cmd.color}, d{{x, y + h}, {0, 0}, cmd.color};
            // UI vertices are drawn without indices, so the two shared corners are written twice.
            verts.insert(verts.end(), {a, b, c, a, c, d});
        }
        close();
        if (!verts.empty()) uiStream.upload(verts.data(), verts.size() * sizeof(UiVertexGpu));
        // Matches no texture name, so the first textured run binds its own. Names fetched in the
        // loop above may have left any texture bound.
        GLuint bound = ~0u;
        for (const Run& run : runs) {
            if (run.count == 0) continue;
            const Pass pass = run.texture ? Pass::Ui : Pass::UiPlain;
            if (!use(pass, none)) continue;
            const GLuint p = current(pass, none);
            glUniform2f(loc(p, "uScreen"), static_cast<float>(width), static_cast<float>(height));
            glUniform1i(loc(p, "uTexture"), 0);
            if (run.texture && run.texture != bound) {
                bound = run.texture;
                glBindTexture(GL_TEXTURE_2D, bound);
            }
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(run.count / 3);
        }
        glBindVertexArray(0);
        glBindSampler(0, 0);
        glDisable(GL_BLEND);
    }

    // Frees GPU copies whose source is gone or has not been asked for lately. DrawItems point into
    // the mesh table, so this must not run between gather and the last camera's drawing; endFrame
    // keeps to that.
    void collectGarbage() {
        const int64_t oldest = frame - kKeepUnusedFrames;
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired() || it->second.lastUsed < oldest) {
                freeMesh(it->second);
                // erase returns the next element, so the loop advances in exactly one of the two
                // branches.
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired() || it->second.lastUsed < oldest) {
                glDeleteTextures(1, &it->second.texture);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        // Text ages out after 120 frames, sooner than meshes and textures.
        text.evict(frame - 120);
    }
};

// Sets up the bookkeeping alone; the buffers, samplers and programs come from init.
GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(std::string& error) {
    Impl& r = *impl_;
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is not available (the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10) + ")";
        return false;
    }
    // The fog-less variants are linked now, so a context that cannot run them is found at once.
    for (int pass = 0; pass < kPassCount; ++pass) {
        if (!r.program(static_cast<Pass>(pass), FogKind::Off)) {
            error = "the shaders do not build (see the log)";
            return false;
        }
    }

    glGenBuffers(1, &r.quadIndices);
    glGenBuffers(1, &r.batchIbo);
    glGenBuffers(1, &r.shadowIbo);
    for (StreamBuffer* s : {&r.shadowStream, &r.particleStream, &r.uiStream, &r.batch}) {
        glGenVertexArrays(1, &s->vao);
        glGenBuffers(1, &s->vbo);
    }
    glBindVertexArray(r.batch.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.batch.vbo);
    attrib(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    attrib(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    attrib(2, 4, sizeof(MeshVertex), offsetof(MeshVertex, color));
    attrib(3, 2, sizeof(MeshVertex), offsetof(MeshVertex, uv));
    glBindVertexArray(r.shadowStream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.shadowStream.vbo);
    attrib(0, 3, sizeof(glm::vec3), 0);
    glBindVertexArray(r.particleStream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.particleStream.vbo);
    attrib(0, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, position));
    attrib(1, 2, sizeof(ParticleVertex), offsetof(ParticleVertex, corner));
    attrib(2, 4, sizeof(ParticleVertex), offsetof(ParticleVertex, color));
    glBindVertexArray(r.uiStream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.uiStream.vbo);
    attrib(0, 2, sizeof(UiVertexGpu), offsetof(UiVertexGpu, position));
    attrib(1, 2, sizeof(UiVertexGpu), offsetof(UiVertexGpu, uv));
    attrib(2, 4, sizeof(UiVertexGpu), offsetof(UiVertexGpu, color));
    glBindVertexArray(0);

    glGenSamplers(1, &r.worldSampler);
    glSamplerParameteri(r.worldSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(r.worldSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(r.worldSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(r.worldSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The UI samples the top level only and never wraps, so nine-slice edges stay clean.
    glGenSamplers(1, &r.uiSampler);
    glSamplerParameteri(r.uiSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(r.uiSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(r.uiSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(r.uiSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &r.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, r.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    {
        std::string why;
        const GLuint v = compileShader(GL_VERTEX_SHADER, kUpscaleVs, why);
        const GLuint f = v ? compileShader(GL_FRAGMENT_SHADER, kUpscaleFs, why) : 0;
        if (v && f) {
            r.scaled.program = glCreateProgram();
            glAttachShader(r.scaled.program, v);
            glAttachShader(r.scaled.program, f);
            glLinkProgram(r.scaled.program);
            GLint ok = 0;
            glGetProgramiv(r.scaled.program, GL_LINK_STATUS, &ok);
            if (!ok) {
                glDeleteProgram(r.scaled.program);
                r.scaled.program = 0;
            }
        }
        glDeleteShader(v);
        glDeleteShader(f);
        if (!r.scaled.program) logLine("The 3D view cannot be drawn at a lower resolution here: " + why);
        glGenVertexArrays(1, &r.scaled.vao);
    }

    r.text.open();
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

void GlRenderer::drawWorld(int width, int height) {
    Impl& r = *impl_;
    r.stats = {};
    glViewport(0, 0, width, height);
    const std::vector<Camera*> cameras = Camera::allCameras();
    RenderSettings* settings = RenderSettings::current();
    if (cameras.empty() || !settings) {
        glDepthMask(GL_TRUE);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    r.gather();
    // Below full size the view is drawn into a smaller framebuffer and stretched over the window.
    const float scale = std::clamp(settings->renderScale, 0.25f, 1.f);
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    const bool smaller = scale < 1.f && r.bindScaledView(w, h);
    if (smaller) glViewport(0, 0, w, h);
    for (const Camera* cam : cameras) r.drawCamera(*cam, smaller ? w : width, smaller ? h : height, *settings);
    if (smaller) r.upscale(width, height);
}

void GlRenderer::drawUi(const UiDrawList& list, int width, int height) { impl_->drawUi(list, width, height); }

// Call once per frame after all drawing. The sweep through the caches runs on every 120th frame,
// so an entry can outlive its age limit by up to that long.
void GlRenderer::endFrame() {
    Impl& r = *impl_;
    ++r.frame;
    if (r.frame % 120 == 0) r.collectGarbage();
}

// A reference to the live counters: they cover the frame drawn last and start again at the next
// drawWorld.
const FrameStats& GlRenderer::stats() const { return impl_->stats; }

} // namespace hw
