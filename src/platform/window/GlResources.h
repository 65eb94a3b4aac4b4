// Owning handles for GL objects: shader programs, textures, meshes on the GPU, render targets.
// Each is movable, not copyable, and deletes its object with the context still current (the
// window tears the renderers down before it destroys the context).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/pictures/Picture.h"
#include "platform/window/GlApi.h"
#include "platform/window/MeshData.h"

namespace mudlark::platform::window {

// Vertex attribute slots every program binds its inputs to.
// (The user interface uses its own layout: position, uv, colour, then ShapeSlot and ExtraSlot.)
enum AttributeSlot : GLuint {
    PositionSlot = 0,
    NormalSlot = 1,
    UvSlot = 2,
    ColorSlot = 3,
    ShapeSlot = 4,
    ExtraSlot = 5
};

class Program {
public:
    Program() = default;
    explicit Program(const GlApi& gl) : gl_(&gl) {}
    ~Program();
    Program(Program&& o) noexcept { *this = std::move(o); }
    Program& operator=(Program&& o) noexcept;

    // Compiles and links; `defines` are prepended as "#define NAME" lines. False with the
    // compiler's log in `error`.
    bool build(std::string_view vertex, std::string_view fragment,
               const std::vector<std::string>& defines, std::string& error);
    bool valid() const { return id_ != 0; }
    void use() const;
    GLint uniform(const char* name) const;  // -1 when the program has none of that name

    void set(const char* name, int v) const;
    void set(const char* name, float v) const;
    void set(const char* name, float x, float y) const;
    void set(const char* name, float x, float y, float z) const;
    void set(const char* name, float x, float y, float z, float w) const;
    void setMatrix(const char* name, const float* columnMajor4x4) const;

private:
    const GlApi* gl_ = nullptr;
    GLuint id_ = 0;
    mutable std::unordered_map<std::string, GLint> uniforms_;
};

struct TextureOptions {
    bool mipmaps = true;
    bool repeat = true;
    bool linear = true;
    // Blend between mipmap levels too; without it a software renderer reads half the texels.
    bool trilinear = true;
};

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(Texture&& o) noexcept { *this = std::move(o); }
    Texture& operator=(Texture&& o) noexcept;

    // An RGBA texture from a picture (rows from the top, as pictures hold them).
    static Texture fromPicture(const GlApi& gl, const Picture& picture, TextureOptions options);
    // A one-channel texture (the font atlas), rows from the top.
    static Texture fromAlpha(const GlApi& gl, int width, int height, const uint8_t* pixels,
                             TextureOptions options);
    bool valid() const { return id_ != 0; }
    GLuint id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void bind(int unit) const;

private:
    const GlApi* gl_ = nullptr;
    GLuint id_ = 0;
    int width_ = 0, height_ = 0;
};

// A mesh uploaded once (static) or rewritten each frame (dynamic). Indices go to the GPU in 16
// bits whenever the mesh has no more than 65,536 vertices (every built-in shape, vehicle part and
// terrain chunk): half the index memory.
class GpuMesh {
public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(GpuMesh&& o) noexcept { *this = std::move(o); }
    GpuMesh& operator=(GpuMesh&& o) noexcept;

    static GpuMesh upload(const GlApi& gl, const MeshData& mesh);
    static GpuMesh dynamic(const GlApi& gl);
    // Replaces the contents of a dynamic mesh.
    void update(const MeshData& mesh);
    void draw() const;
    bool valid() const { return vao_ != 0; }
    GLsizei indexCount() const { return count_; }
    // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT, as the last update chose.
    GLenum indexType() const { return indexType_; }

private:
    void setUp();
    void release();
    const GlApi* gl_ = nullptr;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLsizei count_ = 0;
    GLenum indexType_ = GL_UNSIGNED_INT;
    size_t vboBytes_ = 0, iboBytes_ = 0;
};

// An offscreen framebuffer: colour (a texture, or a multisampled renderbuffer) and depth.
class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(RenderTarget&& o) noexcept { *this = std::move(o); }
    RenderTarget& operator=(RenderTarget&& o) noexcept;

    // samples > 1 makes a multisampled target (renderbuffers only). False when the driver
    // refuses the combination.
    bool create(const GlApi& gl, int width, int height, int samples);
    // A depth-only target whose depth texture is read with shadow comparison; `filtered` blends
    // four comparisons (softer edges, dearer on software renderers).
    bool createShadowMap(const GlApi& gl, int size, bool filtered);
    void release();
    bool valid() const { return fbo_ != 0; }
    GLuint framebuffer() const { return fbo_; }
    GLuint depthTexture() const { return depthTex_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    const GlApi* gl_ = nullptr;
    GLuint fbo_ = 0, colorTex_ = 0, colorRb_ = 0, depthRb_ = 0, depthTex_ = 0;
    int width_ = 0, height_ = 0, samples_ = 0;
};

}  // namespace mudlark::platform::window
