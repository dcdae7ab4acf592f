#include "engine/render/gl/render_device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/gl/font.h"
#include "engine/render/gl/mesh_batch.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "engine/xr/xr_device.h"

namespace engine::gl {
namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aBone;
uniform mat4 uModel;
uniform mat4 uBones[32];
uniform bool uSkinned;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    // A skinned mesh's vertex moves with its bone first; bones only turn and move, never stretch.
    int boneIndex = int(aBone + 0.5);
    mat4 bone = uSkinned && boneIndex < 32 ? uBones[boneIndex] : mat4(1.0);
    gl_Position = uViewProj * (uModel * (bone * vec4(aPos, 1.0)));
    vNormal = uNormalMatrix * (mat3(bone) * aNormal);
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
}
)";

// Built four ways: with CUTOUT for what may be see-through, without for what is wholly opaque, which
// a rasterizer can then test against depth before shading (a shader that may discard cannot be);
// with TEXTURED for what shows a texture, without for plain colours, which then skip the lookup.
const char* const kFragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uMode;  // 0 lit, 1 unlit, 2 text: the texture's red channel is coverage
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 texel = texture(uTexture, vUv);
#else
    vec4 texel = vec4(1.0);
#endif
    vec4 base = uMode == 2 ? vec4(uColor.rgb * vColor.rgb, uColor.a * vColor.a * texel.r) : uColor * vColor * texel;
    if (uMode == 0) {
        vec3 n = normalize(vNormal);
        base.rgb *= uAmbient + uSunColor * max(dot(n, uToSun), 0.0);
    }
    base.rgb += uEmission;
#ifdef CUTOUT
    if (base.a < 0.004) discard;
#endif
    fragColor = base;
}
)";

// These values are sent as uMode and must agree with the numbers tested in the fragment shader.
enum Mode : int { kLit = 0, kUnlit = 1, kText = 2 };

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    uint32_t revision = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint bones = 0;  // a skinned mesh's bone index per vertex
    struct Range {
        uint32_t first, count;
    };
    std::vector<Range> subMeshes;
    uint64_t serial = 0;              // new with every upload, so a batch knows its parts changed
    std::vector<SubMeshData> parts;   // small meshes only: what a batch copies from
    bool opaqueColors = true;         // no vertex colour is see-through
    Vector3 centre{0.0f};             // of the bounds, in the mesh's space
    float radius = 0;
};

struct GpuTexture {
    std::weak_ptr<const Texture> source;
    uint32_t revision = 0;
    GLuint id = 0;
    bool opaque = true;  // every texel's alpha is full
};

// Leaves the new texture bound on the active unit. Null pixels only reserve storage, as render
// targets need. The unpack alignment of 1 matches tightly packed rows, and the linear minifying
// filter is required because no mipmaps are made: with GL's default filter the texture would be
// incomplete.
GLuint MakeTexture(int w, int h, GLint internal, GLenum format, const void* pixels, bool repeat) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return id;
}

// A colour texture with a depth buffer to draw into. With samples above one the drawing goes into
// multisampled buffers (smooth edges) and Resolve() averages them into the texture before it is
// shown, read or sampled.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint resolveFbo = 0, samplesColor = 0;
    int width = 0, height = 0, samples = 1;

    // Where the finished picture is: the texture's own framebuffer.
    GLuint shown() const { return resolveFbo ? resolveFbo : fbo; }

    void Resize(int w, int h, int wantSamples = 1) {
        if (w == width && h == height && fbo && wantSamples == samples) return;
        Release();
        width = w;
        height = h;
        samples = wantSamples;
        color = MakeTexture(w, h, GL_RGBA8, GL_RGBA, nullptr, false);
        if (samples > 1) {
            glGenFramebuffers(1, &resolveFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
            glGenRenderbuffers(1, &samplesColor);
            glBindRenderbuffer(GL_RENDERBUFFER, samplesColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        }
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        if (samples > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (samples > 1)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, samplesColor);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            if (samples > 1) {
                // A driver that cannot multisample this still draws the plain picture.
                Log::Warning(std::to_string(samples) + "x multisampling is not available; edges stay rough");
                Resize(w, h, 1);
                samples = wantSamples;  // asked once, not again every frame
                return;
            }
            Log::Error("Render target of " + std::to_string(w) + "x" + std::to_string(h) + " is incomplete");
        }
    }
    void Resolve() const {
        if (!resolveFbo) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
        if (color) glDeleteTextures(1, &color);
        if (samplesColor) glDeleteRenderbuffers(1, &samplesColor);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = resolveFbo = samplesColor = 0;
    }
};

struct TargetSlot {
    std::weak_ptr<const Texture> source;
    Target target;
};

// A headset eye's texture, given by its runtime, with the depth buffer to draw into it.
struct EyeTarget {
    GLuint fbo = 0, depth = 0;
    int width = 0, height = 0;
    void Bind(GLuint texture, int w, int h) {
        if (!fbo) glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (w != width || h != height) {
            if (depth) glDeleteRenderbuffers(1, &depth);
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            width = w;
            height = h;
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        // Attached every time: a runtime that makes its images again may hand out the same names.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
};

// One sub-mesh to draw with one material.
struct MeshDraw {
    const Material* material;
    const GpuMesh* mesh;
    int subMesh;
    Matrix4x4 model;
    const std::vector<Matrix4x4>* bones;  // a skinned renderer's, else none
    uint32_t layerBit;
    float distance;
};

// A mesh merges into a batch when it has at most this many vertices; bigger ones draw alone.
constexpr size_t kBatchVertices = 4096;

// Where a batch's vertices came from: when every part's stamp is as it was, the batch stands.
struct PartStamp {
    uint64_t serial;
    int subMesh;
    Matrix4x4 model;
    Color color;
    Vector4 uvTransform;
    std::vector<Matrix4x4> bones;
    bool operator==(const PartStamp&) const = default;
};

// What draws sharing one batch have in common.
struct BatchKey {
    uint32_t mask;  // the cameras' culling mask it was gathered for
    GLuint texture;
    bool solid;
    std::array<float, 3> emission;
    auto operator<=>(const BatchKey&) const = default;
};

// Small meshes that share a texture and an emission, merged into one buffer in world space.
struct MeshBatch {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint texture = 0;
    Vector3 emission{0.0f};
    uint32_t indexCount = 0;
    std::vector<PartStamp> stamps;
    std::vector<uint32_t> offsets;  // per part, where its vertices start
    int usedFrame = 0;
    void Release() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ebo) glDeleteBuffers(1, &ebo);
        vao = vbo = ebo = 0;
    }
};

// One draw call of the opaque steps: a mesh drawn alone, or a batch.
struct OpaqueDraw {
    const MeshDraw* single;
    const MeshBatch* batch;
    float distance;
};

// The six planes of a camera's view, to leave out what lies wholly outside it.
struct Frustum {
    explicit Frustum(const Matrix4x4& viewProj) {
        const glm::mat4 t = glm::transpose(viewProj);
        for (int i = 0; i < 3; ++i) {
            planes[size_t(2 * i)] = t[3] + t[i];
            planes[size_t(2 * i + 1)] = t[3] - t[i];
        }
    }
    bool MayShow(const Vector3& centre, float radius) const {
        for (const Vector4& plane : planes)
            if (glm::dot(Vector3(plane), centre) + plane.w < -radius * glm::length(Vector3(plane))) return false;
        return true;
    }
    std::array<Vector4, 6> planes;
};

float MaxScale(const Matrix4x4& m) {
    return std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
}

// A textured, coloured quad of a card: four corners in world space.
struct Quad {
    std::array<Vector3, 4> corners;  // bottom left, bottom right, top right, top left
    std::array<Vector2, 4> uv;
    Color color;
};

// The flat things of one object drawn together: they share a texture and a mode.
struct CardBatch {
    // Distance is left to DrawCards, which sets it for the camera at hand.
    CardBatch(GLuint texture_, int mode_, uint32_t layerBit_) : texture(texture_), mode(mode_), layerBit(layerBit_) {}
    GLuint texture;
    int mode;
    uint32_t layerBit;
    float distance = 0;
    std::vector<Quad> quads;
    bool billboard = false;  // particles: corners hold the centre and the half size in x
};

// Throws with the driver's log when the source does not compile, so constructing the device fails
// instead of drawing with a broken program.
GLuint CompileShader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        throw std::runtime_error(std::string("shader does not compile: ") + text);
    }
    return shader;
}

Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// The clamp keeps the shift within 32 bits, where a larger one would be undefined: layer 40 lands
// on bit 31 and layer -1 on bit 0.
uint32_t LayerBit(const GameObject& o) { return 1u << uint32_t(std::clamp(o.layer, 0, 31)); }

// Spark directions of particle effects: the same for every effect, fixed by index.
Vector3 SparkDirection(int index) {
    const float a = float(index) * 2.399963f;  // golden angle
    // The upward part lies between 0.55 and 1, and the sideways part is chosen to give unit
    // length. Index 0 gives up = 0.55 and side = sqrt(1 - 0.3025), about 0.835, so the spark
    // leaves along (0.835, 0.55, 0).
    const float up = 0.55f + 0.45f * std::fmod(float(index) * 0.618034f, 1.0f);
    const float side = std::sqrt(std::max(0.0f, 1.0f - up * up));
    return {std::cos(a) * side, up, std::sin(a) * side};
}

// The shader program and where its settings go.
struct Program {
    Program(bool cutout, bool textured) {
        const GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
        const std::string fragment = std::string("#version 330 core\n") + (cutout ? "#define CUTOUT\n" : "") +
                                     (textured ? "#define TEXTURED\n" : "") + kFragmentShader;
        const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment.c_str());
        id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        glLinkProgram(id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) throw std::runtime_error("shader program does not link");
        uModel = glGetUniformLocation(id, "uModel");
        uBones = glGetUniformLocation(id, "uBones");
        uSkinned = glGetUniformLocation(id, "uSkinned");
        uViewProj = glGetUniformLocation(id, "uViewProj");
        uNormalMatrix = glGetUniformLocation(id, "uNormalMatrix");
        uUvTransform = glGetUniformLocation(id, "uUvTransform");
        uTexture = glGetUniformLocation(id, "uTexture");
        uColor = glGetUniformLocation(id, "uColor");
        uEmission = glGetUniformLocation(id, "uEmission");
        uMode = glGetUniformLocation(id, "uMode");
        uToSun = glGetUniformLocation(id, "uToSun");
        uSunColor = glGetUniformLocation(id, "uSunColor");
        uAmbient = glGetUniformLocation(id, "uAmbient");
    }
    ~Program() { glDeleteProgram(id); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    GLuint id = 0;
    GLint uModel = -1, uBones = -1, uSkinned = -1, uViewProj = -1, uNormalMatrix = -1, uUvTransform = -1,
          uTexture = -1, uColor = -1, uEmission = -1, uMode = -1, uToSun = -1, uSunColor = -1, uAmbient = -1;
};

}  // namespace


struct GlRenderDevice::Impl {
    // By [may cut out][textured].
    Program programs[2][2] = {{{false, false}, {false, true}}, {{true, false}, {true, true}}};
    const Program* p = nullptr;  // in use
    bool cutoutPass = true;      // opaque meshes are drawn by a program that cannot cut out
    bool batching = true;
    const std::vector<Matrix4x4>* boundBones = nullptr;  // the program in use has these bones
    GLuint cardVao = 0, cardVbo = 0;
    GLuint white = 0, fontAtlas = 0;
    Font font;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    std::unordered_map<const Texture*, TargetSlot> targets;
    Target scene;
    std::unordered_map<GLuint, EyeTarget> eyes;  // by the eye texture
    std::vector<xr::EyeView> eyeViews;
    std::vector<std::string> overlay;
    std::vector<std::string> strip;
    HeadsUpPicture stripPicture;

    // Per frame.
    bool frameOpen = false;
    bool finished = false;  // fade and overlay are on the scene target
    bool screenCleared = false;
    // The scene's picture already averaged into its texture this frame (a headset's eye copied there).
    bool sceneResolved = false;
    int sceneSamples = 0;  // chosen with the first frame, when there is a context to ask
    FrameStats stats;
    std::vector<MeshDraw> meshDraws;
    std::vector<CardBatch> cards;
    std::vector<Vertex> scratch;
    int framesSinceSweep = 0;
    int frameNumber = 0;
    uint64_t uploads = 0;
    std::map<BatchKey, MeshBatch> batches;
    std::vector<PartStamp> stamps;
    std::vector<Vertex> batchVertices;
    std::vector<uint32_t> batchIndices;

    Impl() {
        glGenVertexArrays(1, &cardVao);
        glGenBuffers(1, &cardVbo);
        glBindVertexArray(cardVao);
        glBindBuffer(GL_ARRAY_BUFFER, cardVbo);
        SetVertexLayout();

        const uint8_t opaque[4] = {255, 255, 255, 255};
        white = MakeTexture(1, 1, GL_RGBA8, GL_RGBA, opaque, true);
        if (std::string problem; !font.Load(problem)) Log::Warning("Text: " + problem);
        fontAtlas = MakeTexture(font.atlasWidth(), font.atlasHeight(), GL_R8, GL_RED, font.atlas().data(), false);
    }

    ~Impl() {
        for (auto& [key, m] : meshes) ReleaseMesh(m);
        for (auto& [key, t] : textures) glDeleteTextures(1, &t.id);
        for (auto& [key, t] : targets) t.target.Release();
        for (auto& [key, b] : batches) b.Release();
        scene.Release();
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &fontAtlas);
        glDeleteBuffers(1, &cardVbo);
        glDeleteVertexArrays(1, &cardVao);
    }

    // Records the layout into the bound vertex array, reading from the bound GL_ARRAY_BUFFER, so
    // both must be bound before the call.
    static void SetVertexLayout() {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
    }

    static void ReleaseMesh(GpuMesh& m) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
        if (m.bones) glDeleteBuffers(1, &m.bones);
        m.vao = m.vbo = m.ebo = m.bones = 0;
    }

    const GpuMesh* Upload(const MeshPtr& mesh) {
        GpuMesh& gpu = meshes[mesh.get()];
        // A freed mesh's address may come back for a new one: the weak pointer tells them apart.
        const bool same = !gpu.source.expired() && gpu.source.lock() == mesh;
        if (same && gpu.revision == mesh->revision() && gpu.vao) return &gpu;
        ReleaseMesh(gpu);
        gpu.source = mesh;
        gpu.revision = mesh->revision();
        gpu.subMeshes.clear();

        const Mesh* source = mesh.get();
        Mesh withNormals;
        if (source->normals.size() != source->vertices.size()) {
            withNormals = *source;
            withNormals.RecalculateNormals();
            source = &withNormals;
        }
        const size_t n = source->vertices.size();
        std::vector<Vertex> vertices(n);
        for (size_t i = 0; i < n; ++i) {
            Vertex& v = vertices[i];
            const Vector3& p = source->vertices[i];
            const Vector3 nn = i < source->normals.size() ? source->normals[i] : Vector3{0, 1, 0};
            const Vector2 uv = source->uv.size() == n ? source->uv[i] : Vector2{0, 0};
            const Color c = source->colors.size() == n ? source->colors[i] : Color{1, 1, 1, 1};
            v = {{p.x, p.y, p.z}, {nn.x, nn.y, nn.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
        }
        std::vector<uint32_t> indices;
        for (int s = 0; s < source->subMeshCount(); ++s) {
            const std::vector<uint32_t>& tris = source->GetTriangles(s);
            GpuMesh::Range range{uint32_t(indices.size()), 0};
            // A triangle naming a vertex past the end would read outside the buffer: it is left out.
            for (size_t t = 0; t + 2 < tris.size(); t += 3)
                if (tris[t] < n && tris[t + 1] < n && tris[t + 2] < n)
                    indices.insert(indices.end(), {tris[t], tris[t + 1], tris[t + 2]});
            range.count = uint32_t(indices.size()) - range.first;
            gpu.subMeshes.push_back(range);
        }
        gpu.serial = ++uploads;
        gpu.parts.clear();
        if (n <= kBatchVertices) gpu.parts = SplitSubMeshes(*source, vertices);
        gpu.opaqueColors = std::all_of(source->colors.begin(), source->colors.end(),
                                       [](const Color& c) { return c.a >= 0.999f; });
        Vector3 low(0.0f), high(0.0f);
        if (n > 0) low = high = source->vertices.front();
        for (const Vector3& v : source->vertices) {
            low = glm::min(low, v);
            high = glm::max(high, v);
        }
        gpu.centre = (low + high) * 0.5f;
        gpu.radius = 0;
        for (const Vector3& v : source->vertices) gpu.radius = std::max(gpu.radius, glm::distance(v, gpu.centre));
        glGenVertexArrays(1, &gpu.vao);
        glBindVertexArray(gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &gpu.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        SetVertexLayout();
        if (source->boneIndices.size() == n) {
            glGenBuffers(1, &gpu.bones);
            glBindBuffer(GL_ARRAY_BUFFER, gpu.bones);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n), source->boneIndices.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(4);
            glVertexAttribPointer(4, 1, GL_UNSIGNED_BYTE, GL_FALSE, 1, nullptr);
        }
        glBindVertexArray(0);
        return &gpu;
    }

    GLuint TextureId(const TexturePtr& texture) {
        if (!texture) return white;
        // A texture some camera draws into shows what that camera drew.
        if (auto t = targets.find(texture.get()); t != targets.end() && t->second.source.lock() == texture)
            return t->second.target.color;
        GpuTexture& gpu = textures[texture.get()];
        const bool same = !gpu.source.expired() && gpu.source.lock() == texture;
        if (same && gpu.revision == texture->revision() && gpu.id) return gpu.id;
        if (gpu.id) glDeleteTextures(1, &gpu.id);
        gpu.source = texture;
        gpu.revision = texture->revision();
        const int w = texture->width(), h = texture->height();
        const std::vector<uint8_t>& pixels = texture->pixels();
        if (w <= 0 || h <= 0 || pixels.size() != size_t(w) * size_t(h) * 4) {
            gpu.id = MakeTexture(1, 1, GL_RGBA8, GL_RGBA, std::array<uint8_t, 4>{0, 0, 0, 0}.data(), true);
            gpu.opaque = false;
            return gpu.id;
        }
        gpu.opaque = true;
        for (size_t i = 3; i < pixels.size() && gpu.opaque; i += 4) gpu.opaque = pixels[i] == 255;
        // Texture rows run top first; texture coordinates have v = 0 at the bottom.
        std::vector<uint8_t> flipped(pixels.size());
        const size_t row = size_t(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy_n(pixels.begin() + ptrdiff_t(size_t(h - 1 - y) * row), row, flipped.begin() + ptrdiff_t(y * row));
        gpu.id = MakeTexture(w, h, GL_RGBA8, GL_RGBA, flipped.data(), texture->repeat);
        return gpu.id;
    }

    // Whether a texture (already given an id this frame) is opaque throughout. What a camera draws
    // into is not known to be.
    bool TextureOpaque(const TexturePtr& texture) const {
        if (!texture) return true;
        if (auto t = targets.find(texture.get()); t != targets.end() && t->second.source.lock() == texture) return false;
        const auto gpu = textures.find(texture.get());
        return gpu != textures.end() && gpu->second.opaque;
    }

    // Finds or makes the target a camera draws into. From then on TextureId returns its colour
    // texture in place of the texture's own pixels.
    Target& TargetFor(const TexturePtr& texture) {
        TargetSlot& slot = targets[texture.get()];
        // The slot is new, or its address now belongs to another texture. Releasing sets fbo to 0,
        // which makes the Resize below build afresh.
        if (slot.source.lock() != texture) {
            slot.target.Release();
            slot.source = texture;
        }
        slot.target.Resize(std::max(texture->width(), 1), std::max(texture->height(), 1));
        return slot.target;
    }

    // Drops what belongs to meshes and textures that are gone.
    void Sweep() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                ReleaseMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = batches.begin(); it != batches.end();) {
            if (frameNumber - it->second.usedFrame > 60) {
                it->second.Release();
                it = batches.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = targets.begin(); it != targets.end();) {
            if (it->second.source.expired()) {
                it->second.target.Release();
                it = targets.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Everything drawable this frame, gathered once for all cameras.
    void Gather() {
        meshDraws.clear();
        cards.clear();
        for (const auto& owned : Engine::Get().objects()) {
            const GameObject& object = *owned;
            if (object.destroyed() || !object.activeInHierarchy()) continue;
            for (const auto& component : object.components()) {
                if (!component->enabled()) continue;
                if (auto* r = dynamic_cast<const MeshRenderer*>(component.get())) {
                    const MeshFilter* filter = object.GetComponent<MeshFilter>();
                    if (filter) GatherMesh(object, *r, filter->sharedMesh, nullptr);
                } else if (auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(component.get())) {
                    GatherMesh(object, *skinned, skinned->sharedMesh, &skinned->bones);
                } else if (auto* label = dynamic_cast<const TextLabel*>(component.get())) {
                    GatherText(object, *label);
                } else if (auto* sprite = dynamic_cast<const SpriteRenderer*>(component.get())) {
                    GatherSprite(object, *sprite);
                } else if (auto* image = dynamic_cast<const Image*>(component.get())) {
                    GatherImage(object, *image);
                } else if (auto* particles = dynamic_cast<const ParticleSystem*>(component.get())) {
                    GatherParticles(object, *particles);
                }
            }
        }
    }

    void GatherMesh(const GameObject& object, const Renderer& renderer, const MeshPtr& mesh,
                    const std::vector<Matrix4x4>* bones) {
        const std::vector<MaterialPtr>& materials = renderer.sharedMaterials();
        if (!mesh || materials.empty()) return;
        const GpuMesh* gpu = Upload(mesh);
        if (!gpu->bones) bones = nullptr;
        const Matrix4x4 model = Physics::RenderMatrix(object.transform());
        for (int s = 0; s < int(gpu->subMeshes.size()); ++s) {
            if (gpu->subMeshes[size_t(s)].count == 0) continue;
            const Material* material = materials[std::min(size_t(s), materials.size() - 1)].get();
            if (!material) continue;
            meshDraws.push_back({material, gpu, s, model, bones, LayerBit(object), 0.0f});
        }
    }

    // Takes a rectangle in the object's z = 0 plane to world space, in the corner order Quad
    // expects.
    static std::array<Vector3, 4> Corners(const Matrix4x4& m, float x0, float y0, float x1, float y1) {
        auto at = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0, 1)); };
        return {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
    }

    // Lays the lines out one by one, since alignment depends on each line's own width, and centres
    // the block vertically on the object's origin. The whole label becomes one batch and so one
    // draw call.
    void GatherText(const GameObject& object, const TextLabel& label) {
        if (label.text.empty()) return;
        const Matrix4x4 m = Physics::RenderMatrix(object.transform());
        // World units per font pixel, such that a font size of 100 makes lines one unit high. A
        // size of 36 gives 0.36 / 48 = 0.0075.
        const float scale = label.fontSize / 100.0f / Font::kPixelHeight;
        std::vector<std::string> lines{""};
        for (char c : label.text) {
            if (c == '\n') {
                lines.emplace_back();
            } else {
                lines.back() += c;
            }
        }
        const float blockHeight = float(lines.size()) * Font::kPixelHeight;
        CardBatch batch{fontAtlas, kText, LayerBit(object)};
        for (size_t i = 0; i < lines.size(); ++i) {
            const float width = font.Width(lines[i]);
            const float left = label.alignment == TextAlignment::Left    ? 0.0f
                               : label.alignment == TextAlignment::Right ? -width
                                                                         : -width / 2;
            // Still in font pixels running down: two lines make a block of 96, with tops at -48
            // and 0.
            const float top = float(i) * Font::kPixelHeight - blockHeight / 2;
            for (const GlyphQuad& g : font.Layout(lines[i])) {
                // Font pixels run down from the line's top; the label's y runs up.
                const float x0 = (left + g.x0) * scale, x1 = (left + g.x1) * scale;
                // The sign change swaps the ends: y0 is the lower edge and comes from g.y1, which
                // is why the lower corners below take v1.
                const float y0 = -(top + g.y1) * scale, y1 = -(top + g.y0) * scale;
                batch.quads.push_back({Corners(m, x0, y0, x1, y1),
                                       {{{g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}, {g.u0, g.v0}}},
                                       label.color});
            }
        }
        if (!batch.quads.empty()) cards.push_back(std::move(batch));
    }

    // Builds one quad placed around the sprite's pivot. A 200x100 rect at 100 pixels per unit is
    // 2x1 units, and with a pivot of (0.5, 0.5) it spans -1 to 1 in x.
    void GatherSprite(const GameObject& object, const SpriteRenderer& renderer) {
        if (!renderer.sprite) return;
        const Sprite& sprite = *renderer.sprite;
        const int tw = sprite.texture ? sprite.texture->width() : 1, th = sprite.texture ? sprite.texture->height() : 1;
        Rect r = sprite.rect;
        // An empty rect stands for the whole texture.
        if (r.width <= 0 || r.height <= 0) r = {0, 0, float(tw), float(th)};
        const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100.0f;
        const float w = r.width / ppu, h = r.height / ppu;
        const float x0 = -sprite.pivot.x * w, y0 = -sprite.pivot.y * h;
        float u0 = r.x / float(tw), u1 = (r.x + r.width) / float(tw);
        float v0 = r.y / float(th), v1 = (r.y + r.height) / float(th);
        // Flipping swaps only the texture coordinates, so the quad keeps its place around the
        // pivot.
        if (renderer.flipX) std::swap(u0, u1);
        if (renderer.flipY) std::swap(v0, v1);
        CardBatch batch{TextureId(sprite.texture), kUnlit, LayerBit(object)};
        batch.quads.push_back({Corners(Physics::RenderMatrix(object.transform()), x0, y0, x0 + w, y0 + h),
                               {{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}},
                               renderer.color});
        cards.push_back(std::move(batch));
    }

    // Draws a unit square centred on the object and filled from the left. The texture is cut off,
    // not squeezed: a fill of 0.25 covers x from -0.5 to -0.25 and u from 0 to 0.25. At zero fill
    // nothing is added.
    void GatherImage(const GameObject& object, const Image& image) {
        const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
        if (fill <= 0.0f) return;
        const TexturePtr texture = image.sprite ? image.sprite->texture : nullptr;
        CardBatch batch{TextureId(texture), kUnlit, LayerBit(object)};
        batch.quads.push_back({Corners(Physics::RenderMatrix(object.transform()), -0.5f, -0.5f, -0.5f + fill, 0.5f),
                               {{{0, 0}, {fill, 0}, {fill, 1}, {0, 1}}},
                               image.color});
        cards.push_back(std::move(batch));
    }

    void GatherParticles(const GameObject& object, const ParticleSystem& particles) {
        if (!particles.isPlaying()) return;
        constexpr int kSparks = 48;
        const float duration = std::max(particles.duration, 0.05f);
        const float life = std::min(duration, 1.5f);
        const Vector3 origin = Vector3(Physics::RenderMatrix(object.transform())[3]);
        CardBatch batch{white, kUnlit, LayerBit(object)};
        batch.billboard = true;
        for (int i = 0; i < kSparks; ++i) {
            // Sparks leave one after another over the cycle and each lives `life` seconds.
            float age = particles.time() - float(i) * duration / kSparks;
            if (particles.loop && age < 0) age += duration;
            if (age < 0 || age >= life) continue;
            const Vector3 at =
                origin + SparkDirection(i) * (particles.startSpeed * age) + Vector3(0, -2.0f * age * age, 0);
            Color c = particles.startColor;
            c.a *= 1.0f - age / life;
            Quad q{{at, Vector3(particles.startSize / 2, 0, 0), at, at}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, c};
            batch.quads.push_back(q);
        }
        if (!batch.quads.empty()) cards.push_back(std::move(batch));
    }

    // Sets the view and the light in both programs; the cutout one stays in use.
    void UseProgram(const Matrix4x4& viewProj) {
        cutoutPass = true;
        for (const Program* program : {&programs[0][0], &programs[0][1], &programs[1][0], &programs[1][1]}) {
            Use(*program);
            glUniformMatrix4fv(p->uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform1i(p->uTexture, 0);
            const Vector3 toSun = glm::normalize(Vector3(0.35f, 1.0f, -0.45f));
            glUniform3f(p->uToSun, toSun.x, toSun.y, toSun.z);
            glUniform3f(p->uSunColor, 0.7f, 0.68f, 0.62f);
            glUniform3f(p->uAmbient, 0.42f, 0.44f, 0.48f);
        }
    }

    // The program for what the pass draws with this texture; a newly chosen one starts unskinned.
    void Use(GLuint texture) { Use(programs[cutoutPass ? 1 : 0][texture != white ? 1 : 0]); }
    void Use(const Program& program) {
        if (p == &program) return;
        p = &program;
        glUseProgram(program.id);
        glUniform1i(p->uSkinned, 0);
        boundBones = nullptr;
    }

    void SetMaterial(const Material& material, GLuint texture) {
        const Color c = material.color();
        glUniform4f(p->uColor, c.r, c.g, c.b, c.a);
        const Vector3 e = Rgb(material.GetColor("_EmissionColor"));
        glUniform3f(p->uEmission, e.x, e.y, e.z);
        const Vector2 scale = material.GetTextureScale("_MainTex"), offset = material.mainTextureOffset();
        glUniform4f(p->uUvTransform, scale.x, scale.y, offset.x, offset.y);
        glUniform1i(p->uMode, kLit);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }

    // Opaque draws go in three steps: wholly opaque ones without blending, nearest first, so hidden
    // pixels fail the depth test before they are shaded; then the opaque ones whose texture or
    // vertex colours hold see-through texels, blended, farthest first; then the see-through
    // materials, farthest first, without writing depth. Small meshes that share a texture and an
    // emission in the first two steps are merged into one draw.
    void DrawMeshes(const Camera& camera, const Vector3& eye, const Matrix4x4& viewProj) {
        const uint32_t mask = camera.cullingMask;
        const Frustum frustum(viewProj);
        std::vector<const MeshDraw*> clear;
        std::vector<OpaqueDraw> solidDraws, blendedDraws;
        std::map<BatchKey, std::vector<const MeshDraw*>> groups;
        // A bent body may reach past its mesh's bounds: it is always drawn.
        auto inView = [&](const MeshDraw& d, const Vector3& centre) {
            return d.bones || frustum.MayShow(centre, d.mesh->radius * MaxScale(d.model));
        };
        for (MeshDraw& d : meshDraws) {
            if (!(d.layerBit & mask)) continue;
            const Vector3 centre(d.model * Vector4(d.mesh->centre, 1.0f));
            d.distance = glm::distance(eye, centre);
            if (d.material->color().a < 0.999f) {
                if (inView(d, centre)) clear.push_back(&d);
                continue;
            }
            const TexturePtr texture = d.material->mainTexture();
            const GLuint textureId = TextureId(texture);
            const bool solid = d.mesh->opaqueColors && TextureOpaque(texture);
            if (batching && !d.mesh->parts.empty()) {
                const Vector3 e = Rgb(d.material->GetColor("_EmissionColor"));
                groups[BatchKey{mask, textureId, solid, {e.x, e.y, e.z}}].push_back(&d);
                continue;
            }
            if (inView(d, centre)) (solid ? solidDraws : blendedDraws).push_back({&d, nullptr, d.distance});
        }
        for (auto& [key, members] : groups) {
            if (members.size() == 1) {
                (key.solid ? solidDraws : blendedDraws).push_back({members.front(), nullptr, members.front()->distance});
                continue;
            }
            const MeshBatch& batch = Batch(key, members);
            float nearest = members.front()->distance;
            for (const MeshDraw* d : members) nearest = std::min(nearest, d->distance);
            (key.solid ? solidDraws : blendedDraws).push_back({nullptr, &batch, nearest});
        }
        std::stable_sort(solidDraws.begin(), solidDraws.end(),
                         [](const OpaqueDraw& a, const OpaqueDraw& b) { return a.distance < b.distance; });
        std::stable_sort(blendedDraws.begin(), blendedDraws.end(),
                         [](const OpaqueDraw& a, const OpaqueDraw& b) { return a.distance > b.distance; });
        std::stable_sort(clear.begin(), clear.end(),
                         [](const MeshDraw* a, const MeshDraw* b) { return a->distance > b->distance; });
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        cutoutPass = false;
        DrawOpaque(solidDraws);
        glEnable(GL_BLEND);
        cutoutPass = true;
        DrawOpaque(blendedDraws);
        glDepthMask(GL_FALSE);
        DrawList(clear);
        glDepthMask(GL_TRUE);
    }

    void DrawOpaque(const std::vector<OpaqueDraw>& draws) {
        std::vector<const MeshDraw*> run;
        for (const OpaqueDraw& d : draws) {
            if (d.single) {
                run.push_back(d.single);
                continue;
            }
            DrawList(run);
            run.clear();
            DrawBatch(*d.batch);
        }
        DrawList(run);
    }

    // The batch for `key` holding `members`, its buffers made again only when a member changed.
    MeshBatch& Batch(const BatchKey& key, const std::vector<const MeshDraw*>& members) {
        MeshBatch& batch = batches[key];
        batch.usedFrame = frameNumber;
        stamps.clear();
        for (const MeshDraw* d : members) {
            const Material& m = *d->material;
            const Vector2 scale = m.GetTextureScale("_MainTex"), offset = m.mainTextureOffset();
            PartStamp stamp{d->mesh->serial, d->subMesh, d->model, m.color(), {scale, offset}, {}};
            if (d->bones) stamp.bones = *d->bones;
            stamps.push_back(std::move(stamp));
        }
        auto part = [&](size_t i) {
            const MeshDraw& d = *members[i];
            const PartStamp& s = stamps[i];
            return BatchPart{&d.mesh->parts[size_t(d.subMesh)], d.model, d.bones, s.color, s.uvTransform};
        };
        // The same parts, some moved: only their vertices are written again.
        bool same = batch.vao && stamps.size() == batch.stamps.size();
        for (size_t i = 0; same && i < stamps.size(); ++i) {
            const PartStamp& was = batch.stamps[i];
            same = was.serial == stamps[i].serial && was.subMesh == stamps[i].subMesh &&
                   Mirrors(was.model) == Mirrors(stamps[i].model);
        }
        if (same) {
            bool bound = false;
            for (size_t i = 0; i < stamps.size(); ++i) {
                if (stamps[i] == batch.stamps[i]) continue;
                if (!bound) {
                    glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
                    bound = true;
                }
                const BatchPart p = part(i);
                batchVertices.resize(p.data->vertices.size());
                TransformPart(p, batchVertices.data());
                glBufferSubData(GL_ARRAY_BUFFER, GLintptr(size_t(batch.offsets[i]) * sizeof(Vertex)),
                                GLsizeiptr(batchVertices.size() * sizeof(Vertex)), batchVertices.data());
            }
            std::swap(batch.stamps, stamps);
            return batch;
        }
        // Nearest first, as the draws it stands for would go.
        std::vector<size_t> order(members.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return members[a]->distance < members[b]->distance; });
        batchVertices.clear();
        batchIndices.clear();
        batch.offsets.assign(members.size(), 0);
        for (size_t i : order) {
            batch.offsets[i] = uint32_t(batchVertices.size());
            AppendPart(part(i), batchVertices, batchIndices);
        }
        std::swap(batch.stamps, stamps);
        if (!batch.vao) {
            glGenVertexArrays(1, &batch.vao);
            glBindVertexArray(batch.vao);
            glGenBuffers(1, &batch.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
            glGenBuffers(1, &batch.ebo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.ebo);
            SetVertexLayout();
        }
        glBindVertexArray(batch.vao);
        glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batchVertices.size() * sizeof(Vertex)), batchVertices.data(),
                     GL_DYNAMIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batchIndices.size() * sizeof(uint32_t)),
                     batchIndices.data(), GL_DYNAMIC_DRAW);
        glBindVertexArray(0);
        batch.indexCount = uint32_t(batchIndices.size());
        batch.texture = key.texture;
        batch.emission = Vector3(key.emission[0], key.emission[1], key.emission[2]);
        return batch;
    }

    // A batch's vertices are in the world already, coloured as their materials would colour them.
    void DrawBatch(const MeshBatch& batch) {
        if (batch.indexCount == 0) return;
        Use(batch.texture);
        if (boundBones) glUniform1i(p->uSkinned, 0);
        boundBones = nullptr;
        const Matrix4x4 identity(1.0f);
        const glm::mat3 normal(1.0f);
        glUniformMatrix4fv(p->uModel, 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix3fv(p->uNormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4f(p->uColor, 1, 1, 1, 1);
        glUniform3f(p->uEmission, batch.emission.x, batch.emission.y, batch.emission.z);
        glUniform4f(p->uUvTransform, 1, 1, 0, 0);
        glUniform1i(p->uMode, kLit);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glFrontFace(GL_CW);
        glBindVertexArray(batch.vao);
        glDrawElements(GL_TRIANGLES, GLsizei(batch.indexCount), GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += batch.indexCount / 3;
    }

    void DrawList(const std::vector<const MeshDraw*>& draws) {
        const Material* bound = nullptr;
        const GpuMesh* boundMesh = nullptr;
        bool mirrored = false;
        for (const MeshDraw* d : draws) {
            // Faces wind clockwise seen from outside; a mirroring transform turns that round.
            if (const bool m = glm::determinant(glm::mat3(d->model)) < 0.0f; m != mirrored) {
                mirrored = m;
                glFrontFace(mirrored ? GL_CCW : GL_CW);
            }
            if (d->material != bound) {
                bound = d->material;
                const GLuint texture = TextureId(bound->mainTexture());
                if (const Program* was = p; Use(texture), p != was) boundMesh = nullptr;
                SetMaterial(*bound, texture);
            }
            if (d->mesh != boundMesh) {
                boundMesh = d->mesh;
                glBindVertexArray(boundMesh->vao);
            }
            if (d->bones != boundBones) {
                glUniform1i(p->uSkinned, d->bones ? 1 : 0);
                boundBones = d->bones;
                if (boundBones) SetBones(*boundBones);
            }
            glUniformMatrix4fv(p->uModel, 1, GL_FALSE, glm::value_ptr(d->model));
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d->model)));
            glUniformMatrix3fv(p->uNormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
            const GpuMesh::Range& range = boundMesh->subMeshes[size_t(d->subMesh)];
            glDrawElements(GL_TRIANGLES, GLsizei(range.count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(uintptr_t(range.first) * sizeof(uint32_t)));
            ++stats.drawCalls;
            stats.triangles += range.count / 3;
        }
        glFrontFace(GL_CW);
        if (boundBones) glUniform1i(p->uSkinned, 0);
        boundBones = nullptr;
    }

    // The bones past the renderer's own stay where the mesh holds their vertices.
    void SetBones(const std::vector<Matrix4x4>& bones) {
        std::array<Matrix4x4, SkinnedMeshRenderer::kMaxBones> palette;
        palette.fill(Matrix4x4(1.0f));
        std::copy_n(bones.begin(), std::min(bones.size(), palette.size()), palette.begin());
        glUniformMatrix4fv(p->uBones, GLsizei(palette.size()), GL_FALSE, glm::value_ptr(palette[0]));
    }

    // Draws quads already in the space `UseProgram` was given.
    void DrawQuads(const std::vector<Quad>& quads, GLuint texture, int mode) {
        if (quads.empty()) return;
        scratch.clear();
        static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (const Quad& q : quads) {
            for (int k : kOrder) {
                const Vector3& p = q.corners[size_t(k)];
                const Vector2& uv = q.uv[size_t(k)];
                scratch.push_back(
                    {{p.x, p.y, p.z}, {0, 0, -1}, {uv.x, uv.y}, {q.color.r, q.color.g, q.color.b, q.color.a}});
            }
        }
        Use(texture);
        const Matrix4x4 identity(1.0f);
        glUniformMatrix4fv(p->uModel, 1, GL_FALSE, glm::value_ptr(identity));
        const glm::mat3 normal(1.0f);
        glUniformMatrix3fv(p->uNormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4f(p->uColor, 1, 1, 1, 1);
        glUniform3f(p->uEmission, 0, 0, 0);
        glUniform4f(p->uUvTransform, 1, 1, 0, 0);
        glUniform1i(p->uMode, mode);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(cardVao);
        glBindBuffer(GL_ARRAY_BUFFER, cardVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch.size() * sizeof(Vertex)), scratch.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(scratch.size()));
        ++stats.drawCalls;
        stats.triangles += int64_t(quads.size()) * 2;
    }

    void DrawCards(const Camera& camera, const Vector3& eye, const Quaternion& rotation) {
        const Vector3 right = rotation * math::kRight, up = rotation * math::kUp;
        const Vector3 forward = rotation * math::kForward;
        std::vector<CardBatch*> visible;
        for (CardBatch& b : cards) {
            if (!(b.layerBit & camera.cullingMask)) continue;
            // Farthest first by the depth of the batch's middle: by a corner, a panel reaching towards
            // the eye would be drawn after, and over, the text in front of it.
            Vector3 sum(0.0f);
            for (const Quad& q : b.quads) {
                if (b.billboard) {
                    sum += q.corners[0];  // a billboard's quad is its centre and its size
                } else {
                    for (const Vector3& c : q.corners) sum += c;
                }
            }
            const float count = float(b.quads.size()) * (b.billboard ? 1.0f : 4.0f);
            b.distance = glm::dot(sum / count - eye, forward);
            visible.push_back(&b);
        }
        std::stable_sort(visible.begin(), visible.end(),
                         [](const CardBatch* a, const CardBatch* b) { return a->distance > b->distance; });
        // Text, sprites and sparks show from both sides.
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        // Neighbours in that order with the same texture and mode go in one draw: the same quads in
        // the same order, so the picture is the same.
        std::vector<Quad> run;
        GLuint runTexture = 0;
        int runMode = kUnlit;
        for (CardBatch* b : visible) {
            if (!run.empty() && (b->texture != runTexture || b->mode != runMode)) {
                DrawQuads(run, runTexture, runMode);
                run.clear();
            }
            runTexture = b->texture;
            runMode = b->mode;
            if (!b->billboard) {
                run.insert(run.end(), b->quads.begin(), b->quads.end());
                continue;
            }
            for (const Quad& q : b->quads) {
                const Vector3 c = q.corners[0];
                const float s = q.corners[1].x;
                run.push_back({{c - (right + up) * s, c + (right - up) * s, c + (right + up) * s, c + (up - right) * s},
                               q.uv,
                               q.color});
            }
        }
        DrawQuads(run, runTexture, runMode);
        glDepthMask(GL_TRUE);
    }

    // 4x multisampling on a graphics card. A software rasterizer spends more than twice the processor
    // time a frame with it, which its threads absorb only on a machine with many cores: there it
    // smooths too, on a small one it is off. $GRIDIRON_MSAA asks for a count (0 or 1: off); at most
    // what the driver has.
    static int ChooseSamples() {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const std::string name = renderer ? renderer : "";
        const bool software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                              name.find("SwiftShader") != std::string::npos;
        const bool manyCores = std::thread::hardware_concurrency() >= 8;
        int wanted = software && !manyCores ? 1 : 4;
        if (const char* asked = std::getenv("GRIDIRON_MSAA"); asked && *asked) wanted = std::atoi(asked);
        GLint most = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        return std::clamp(wanted, 1, std::max(1, int(most)));
    }

    // Where a screen camera draws: the multisampled buffers, unless the frame is already resolved.
    GLuint SceneDrawFbo() const { return sceneResolved ? scene.shown() : scene.fbo; }

    // The first thing each frame: the screen target at the render scale and everything drawable
    // gathered once for all cameras. The first screen camera clears the target; a frame without one
    // is cleared when it is finished.
    void BeginFrame(int width, int height, float scale) {
        if (frameOpen) return;
        frameOpen = true;
        finished = false;
        screenCleared = false;
        sceneResolved = false;
        stats = {};
        ++frameNumber;
        if (sceneSamples == 0) sceneSamples = ChooseSamples();
        scene.Resize(std::max(1, int(std::lround(float(width) * scale))),
                     std::max(1, int(std::lround(float(height) * scale))), sceneSamples);
        Gather();
    }

    // The fade and the overlay go on top once per frame, before anything reads or shows it.
    void Finish(GlRenderDevice& device) {
        if (finished) return;
        finished = true;
        if (!screenCleared) {
            glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
            glDepthMask(GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            screenCleared = true;
        }
        // Text and fade are drawn after the resolve: they need no smoothing.
        if (!sceneResolved) scene.Resolve();
        sceneResolved = true;
        glBindFramebuffer(GL_FRAMEBUFFER, scene.shown());
        glViewport(0, 0, scene.width, scene.height);
        DrawFade();
        DrawOverlay(device);
    }

    // The VR runtime's fade over whatever is bound.
    void DrawFade() {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        UseProgram(Matrix4x4(1.0f));
        const float fade = xr::XrDevice::Get().fade().level();
        if (fade > 0.0f) {
            DrawQuads({Quad{{Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0)},
                            {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
                            Color{0, 0, 0, fade}}},
                      white, kUnlit);
        }
    }

    void DrawOverlay(GlRenderDevice& device) {
        if (!overlay.empty()) DrawTextBox(device, overlay, false);
        if (strip.empty()) return;
        const float right = DrawTextBox(device, strip, true);
        DrawPicture(device, stripPicture, right + 8);

    }

    // A dark box at the window's bottom edge from pixel `left`, the picture's cells in it: each
    // three pixels wide and six high (a diagram's character cell is as tall as two wide).
    void DrawPicture(GlRenderDevice& device, const HeadsUpPicture& picture, float left) {
        if (picture.columns <= 0 || picture.cells.empty()) return;
        const Resolution screen = device.screenResolution();
        const float sx = 2.0f / float(std::max(screen.width, 1)), sy = 2.0f / float(std::max(screen.height, 1));
        auto toNdc = [&](float x, float y) { return Vector3(x * sx - 1.0f, 1.0f - y * sy, 0); };
        auto rect = [&](float x0, float y0, float x1, float y1, Color c) {
            return Quad{{toNdc(x0, y1), toNdc(x1, y1), toNdc(x1, y0), toNdc(x0, y0)}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, c};
        };
        constexpr float kCellW = 3, kCellH = 6, kPad = 8;
        const int rows = int((picture.cells.size() + size_t(picture.columns) - 1) / size_t(picture.columns));
        const float width = float(picture.columns) * kCellW + 2 * kPad, height = float(rows) * kCellH + 2 * kPad;
        const float bottom = float(screen.height) - 8, top = bottom - height;
        std::vector<Quad> quads{rect(left, top, left + width, bottom, Color{0, 0, 0, 0.6f})};
        for (size_t i = 0; i < picture.cells.size(); ++i) {
            const Color c = picture.cells[i];
            if (c.a <= 0) continue;
            const float x = left + kPad + float(int(i) % picture.columns) * kCellW;
            const float y = top + kPad + float(int(i) / picture.columns) * kCellH;
            quads.push_back(rect(x, y, x + kCellW, y + kCellH, c));
        }
        DrawQuads(quads, white, kUnlit);
    }

    // A dark box of white 20-pixel lines at the window's top left, or its bottom left. Gives the
    // box's right edge in window pixels.
    float DrawTextBox(GlRenderDevice& device, const std::vector<std::string>& lines, bool bottom) {
        // Screen pixels of the window, mapped onto the scene target whatever its scale.
        const Resolution screen = device.screenResolution();
        const float sx = 2.0f / float(std::max(screen.width, 1)), sy = 2.0f / float(std::max(screen.height, 1));
        const float scale = 20.0f / Font::kPixelHeight;  // 20-pixel lines
        auto toNdc = [&](float x, float y) { return Vector3(x * sx - 1.0f, 1.0f - y * sy, 0); };
        float widest = 0;
        for (const std::string& line : lines) widest = std::max(widest, font.Width(line) * scale);
        const float height = float(lines.size()) * 24.0f + 16.0f;
        const float boxTop = bottom ? float(screen.height) - 8 - height : 8;
        DrawQuads({Quad{{toNdc(8, boxTop + height), toNdc(24 + widest, boxTop + height), toNdc(24 + widest, boxTop),
                         toNdc(8, boxTop)},
                        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
                        Color{0, 0, 0, 0.6f}}},
                  white, kUnlit);
        std::vector<Quad> glyphs;
        for (size_t i = 0; i < lines.size(); ++i) {
            const float left = 16.0f, top = boxTop + 8.0f + float(i) * 24.0f;
            for (const GlyphQuad& g : font.Layout(lines[i])) {
                const float x0 = left + g.x0 * scale, x1 = left + g.x1 * scale;
                const float y0 = top + g.y0 * scale, y1 = top + g.y1 * scale;
                glyphs.push_back({{toNdc(x0, y1), toNdc(x1, y1), toNdc(x1, y0), toNdc(x0, y0)},
                                  {{{g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}, {g.u0, g.v0}}},
                                  Color{1, 1, 1, 1}});
            }
        }
        DrawQuads(glyphs, fontAtlas, kText);
        return 24 + widest;
    }
};

// Creating Impl already makes GL calls, so the window's context must be current by now.
GlRenderDevice::GlRenderDevice(Window& window) : window_(window), impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
GlRenderDevice::~GlRenderDevice() = default;

Resolution GlRenderDevice::screenResolution() const {
    return {window_.drawableWidth(), window_.drawableHeight(), window_.refreshRate()};
}

// Combines the quality level, from 0.75 for the lowest to 1 for the highest, with a foveation
// factor. Level 1 of 3 at foveation 2 gives 0.875 * 0.9 = 0.7875. With fewer than two named
// levels, quality does not reduce the scale.
float GlRenderDevice::renderScale() const {
    float scale = 1.0f;
    const int named = int(QualitySettings::names().size());
    if (named > 1) {
        const float level = float(std::clamp(QualitySettings::GetQualityLevel(), 0, named - 1));
        scale = 0.75f + 0.25f * level / float(named - 1);
    }
    static constexpr float kFoveation[] = {1.0f, 0.95f, 0.9f, 0.85f, 0.8f};
    const int foveation = std::clamp(int(xr::XrDevice::Get().foveationLevel()), 0, 4);
    return scale * kFoveation[foveation];
}

void GlRenderDevice::SetBatching(bool on) { impl_->batching = on; }

// The lines replace the earlier ones and stay on screen from frame to frame until the next call;
// an empty list removes the overlay.
void GlRenderDevice::SetOverlay(std::vector<std::string> lines) { impl_->overlay = std::move(lines); }

void GlRenderDevice::SetStrip(std::vector<std::string> lines, HeadsUpPicture picture) {
    impl_->strip = std::move(lines);
    impl_->stripPicture = std::move(picture);
}

void GlRenderDevice::DrawCamera(const Camera& camera) {
    Impl& m = *impl_;
    m.BeginFrame(window_.drawableWidth(), window_.drawableHeight(), renderScale());
    // A camera riding on a moving body sees from where that body is drawn.
    const Matrix4x4 pose = Physics::RenderMatrix(camera.transform());
    const Vector3 eye(pose[3]);
    const glm::mat3 axes(glm::normalize(Vector3(pose[0])), glm::normalize(Vector3(pose[1])),
                         glm::normalize(Vector3(pose[2])));
    const Quaternion facing = glm::normalize(glm::quat_cast(axes));
    const float nearPlane = std::max(camera.nearClipPlane, 1e-4f);
    const float farPlane = std::max(camera.farClipPlane, nearPlane * 2);
    const Color bg = camera.backgroundColor;
    auto draw = [&](const Vector3& from, const Quaternion& towards, const Matrix4x4& projection, bool clearColor) {
        glDepthMask(GL_TRUE);
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_DEPTH_BUFFER_BIT | (clearColor ? GL_COLOR_BUFFER_BIT : 0));
        const Matrix4x4 view = glm::mat4_cast(math::Inverse(towards)) * glm::translate(Matrix4x4(1.0f), -from);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Meshes are closed solids or faces meant to be seen from one side: their backs are never drawn.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        m.UseProgram(projection * view);
        m.DrawMeshes(camera, from, projection * view);
        m.DrawCards(camera, from, towards);
    };

    // The headset's eyes see what the main camera sees, each from its own place with its own view;
    // the window then shows the left eye.
    if (!camera.targetTexture && &camera == Camera::main() && xr::XrDevice::Get().AcquireEyes(m.eyeViews)) {
        for (const xr::EyeView& e : m.eyeViews) {
            m.eyes[e.texture].Bind(e.texture, e.width, e.height);
            glViewport(0, 0, e.width, e.height);
            const float n = nearPlane;
            const Matrix4x4 projection =
                glm::frustumLH_NO(n * e.tanLeft, n * e.tanRight, n * e.tanDown, n * e.tanUp, n, farPlane);
            draw(eye + facing * e.position, glm::normalize(facing * e.rotation), projection, true);
        }
        const xr::EyeView& left = m.eyeViews.front();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.eyes[left.texture].fbo);
        // Straight into the window's texture: a blit cannot write multisampled buffers.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.scene.shown());
        m.sceneResolved = true;
        glBlitFramebuffer(0, 0, left.width, left.height, 0, 0, m.scene.width, m.scene.height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        m.screenCleared = true;
        // The window's copy gets its fade with the rest of the frame.
        for (const xr::EyeView& e : m.eyeViews) {
            m.eyes[e.texture].Bind(e.texture, e.width, e.height);
            glViewport(0, 0, e.width, e.height);
            m.DrawFade();
        }
        xr::XrDevice::Get().ReleaseEyes();
        return;
    }

    int width = m.scene.width, height = m.scene.height;
    if (camera.targetTexture) {
        Target& target = m.TargetFor(camera.targetTexture);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        width = target.width;
        height = target.height;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, m.SceneDrawFbo());
    }
    glViewport(0, 0, width, height);
    // Later screen cameras draw over the earlier ones.
    const bool clearColor = camera.targetTexture || !m.screenCleared;
    if (!camera.targetTexture) m.screenCleared = true;
    const Matrix4x4 projection = glm::perspectiveLH_NO(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)),
                                                       float(width) / float(height), nearPlane, farPlane);
    draw(eye, facing, projection, clearColor);
}

void GlRenderDevice::Present() {
    Impl& m = *impl_;
    // Without any camera the frame is black.
    m.BeginFrame(window_.drawableWidth(), window_.drawableHeight(), renderScale());
    m.Finish(*this);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.scene.shown());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const int w = window_.drawableWidth(), h = window_.drawableHeight();
    glViewport(0, 0, w, h);
    // At the window's own size a plain copy does (and may take a faster path than filtering).
    const GLenum filter = m.scene.width == w && m.scene.height == h ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, m.scene.width, m.scene.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, filter);
    window_.Swap();
    last_ = m.stats;
    m.frameOpen = false;
    if (++m.framesSinceSweep >= 120) {
        m.framesSinceSweep = 0;
        m.Sweep();
    }
}

std::vector<uint8_t> GlRenderDevice::ReadScreen(int width, int height) {
    Impl& m = *impl_;
    // Within a frame the capture shows this frame; outside one, the frame last drawn.
    const bool inFrame = Engine::Exists() && Engine::Get().inFrame();
    if (inFrame || !m.scene.fbo) m.BeginFrame(window_.drawableWidth(), window_.drawableHeight(), renderScale());
    m.Finish(*this);
    if (!inFrame) m.frameOpen = false;
    const int sw = m.scene.width, sh = m.scene.height;
    std::vector<uint8_t> drawn(size_t(sw) * size_t(sh) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.scene.shown());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, sw, sh, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    // The drawn rows run bottom first; the picture's run top first, scaled to the asked size.
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const int from = sh - 1 - std::min(sh - 1, int(int64_t(y) * sh / height));
        for (int x = 0; x < width; ++x) {
            const int fx = std::min(sw - 1, int(int64_t(x) * sw / width));
            const uint8_t* p = &drawn[(size_t(from) * size_t(sw) + size_t(fx)) * 4];
            uint8_t* q = &out[(size_t(y) * size_t(width) + size_t(x)) * 4];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            q[3] = 255;
        }
    }
    return out;
}

}  // namespace engine::gl
