/*
 * Wraps OpenGL programs, textures, meshes and framebuffers in move-only style owners that delete
 * their objects when destroyed or assigned over. They reach OpenGL through a borrowed GlApi
 * pointer, which has to outlive them, and their calls, destructors included, need the context to
 * be current. Name 0 means "owns nothing", and moves and releases rely on it. Meshes and programs
 * meet through shared attribute slots: build() ties shader inputs to the slots that setUp()
 * describes, so a mesh can be drawn with whichever program is in use.
 */
#include "platform/window/GlResources.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace mudlark::platform::window {

// --- Program ---

Program::~Program() {
    // A moved-from program has id 0, so only the object that took the name over deletes it.
    if (id_ && gl_)
        gl_->DeleteProgram(id_);
}

// Frees the program held so far, then takes over the other's and zeroes its id. The cached uniform
// locations move along because they are valid only for that program. The self test keeps an object
// from deleting its own program.
Program& Program::operator=(Program&& o) noexcept {
    if (this != &o) {
        if (id_ && gl_)
            gl_->DeleteProgram(id_);
        gl_ = o.gl_;
        id_ = std::exchange(o.id_, 0);
        uniforms_ = std::move(o.uniforms_);
    }
    return *this;
}

// Returns the shader's name, which the caller must delete, or 0 with the compiler's log in error;
// the failed shader is deleted here.
static GLuint compileStage(const GlApi& gl, GLenum stage, const std::string& source,
                           std::string& error) {
    GLuint s = gl.CreateShader(stage);
    const char* text = source.c_str();
    gl.ShaderSource(s, 1, &text, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl.GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The length OpenGL reports includes the terminating zero and may be 0, so at least one
        // byte is allocated.
        std::string log(size_t(len > 1 ? len : 1), '\0');
        gl.GetShaderInfoLog(s, len, nullptr, log.data());
        error = (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages with the same header and defines, then links them. The new program replaces
// the old one only after a successful link, so a failed build() leaves the previous program and
// its uniforms usable.
bool Program::build(std::string_view vertex, std::string_view fragment,
                    const std::vector<std::string>& defines, std::string& error) {
    std::string head = gl_->shaderHeader();
    for (const std::string& d : defines)
        head += "#define " + d + "\n";
    // Restarts the line count, so that compiler messages number the lines of the given source and
    // not those of the header and defines in front of it.
    head += "#line 1\n";
    GLuint vs = compileStage(*gl_, GL_VERTEX_SHADER, head + std::string(vertex), error);
    if (!vs)
        return false;
    GLuint fs = compileStage(*gl_, GL_FRAGMENT_SHADER, head + std::string(fragment), error);
    if (!fs) {
        gl_->DeleteShader(vs);
        return false;
    }
    GLuint p = gl_->CreateProgram();
    gl_->AttachShader(p, vs);
    gl_->AttachShader(p, fs);
    // Locations take effect only at the next link, so these calls must stay ahead of LinkProgram.
    // Names that a shader does not use are ignored.
    gl_->BindAttribLocation(p, PositionSlot, "aPosition");
    gl_->BindAttribLocation(p, NormalSlot, "aNormal");
    gl_->BindAttribLocation(p, UvSlot, "aUv");
    gl_->BindAttribLocation(p, ColorSlot, "aColor");
    gl_->BindAttribLocation(p, ShapeSlot, "aShape");
    gl_->BindAttribLocation(p, ExtraSlot, "aExtra");
    gl_->LinkProgram(p);
    // The linked program keeps its own code, so the shaders are not needed from here on, whether
    // or not the link succeeded. While attached they are only marked, and go away with the
    // program.
    gl_->DeleteShader(vs);
    gl_->DeleteShader(fs);
    GLint ok = 0;
    gl_->GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl_->GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::string log(size_t(len > 1 ? len : 1), '\0');
        gl_->GetProgramInfoLog(p, len, nullptr, log.data());
        error = "link: " + log;
        gl_->DeleteProgram(p);
        return false;
    }
    if (id_)
        gl_->DeleteProgram(id_);
    id_ = p;
    // Locations may differ in the new program even for the same names, so the cached ones are
    // dropped.
    uniforms_.clear();
    return true;
}

void Program::use() const {
    gl_->UseProgram(id_);
}

// Asks OpenGL once for each name and remembers the answer. A -1 for a name the program lacks is
// remembered too, so unused uniforms cost no repeated query.
GLint Program::uniform(const char* name) const {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end())
        return it->second;
    const GLint loc = gl_->GetUniformLocation(id_, name);
    uniforms_.emplace(name, loc);
    return loc;
}

// Like the overloads below, it writes to the program currently in use, so use() must come first. A
// uniform the compiler dropped has location -1 and is skipped, so callers may set values a shader
// variant does not read.
void Program::set(const char* name, int v) const {
    if (GLint l = uniform(name); l >= 0)
        gl_->Uniform1i(l, v);
}
void Program::set(const char* name, float v) const {
    if (GLint l = uniform(name); l >= 0)
        gl_->Uniform1f(l, v);
}
void Program::set(const char* name, float x, float y) const {
    if (GLint l = uniform(name); l >= 0)
        gl_->Uniform2f(l, x, y);
}
void Program::set(const char* name, float x, float y, float z) const {
    if (GLint l = uniform(name); l >= 0)
        gl_->Uniform3f(l, x, y, z);
}
void Program::set(const char* name, float x, float y, float z, float w) const {
    if (GLint l = uniform(name); l >= 0)
        gl_->Uniform4f(l, x, y, z, w);
}
// m is 16 floats, column by column, as GL_FALSE asks for no transposition.
void Program::setMatrix(const char* name, const float* m) const {
    if (GLint l = uniform(name); l >= 0)
        gl_->UniformMatrix4fv(l, 1, GL_FALSE, m);
}

// --- Texture ---

Texture::~Texture() {
    if (id_ && gl_)
        gl_->DeleteTextures(1, &id_);
}

// Deletes the texture held so far before taking the other's. Zeroing the source's id keeps its
// destructor from deleting the texture that now belongs here.
Texture& Texture::operator=(Texture&& o) noexcept {
    if (this != &o) {
        if (id_ && gl_)
            gl_->DeleteTextures(1, &id_);
        gl_ = o.gl_;
        id_ = std::exchange(o.id_, 0);
        width_ = o.width_;
        height_ = o.height_;
    }
    return *this;
}

namespace {

// Works on whatever texture is bound to the active unit, so callers bind first. levels is the
// count uploadLevels() returned.
void applyOptions(const GlApi& gl, const TextureOptions& o, int levels) {
    const GLint wrap = o.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, o.linear ? GL_LINEAR : GL_NEAREST);
    // A mipmap filter is chosen only when there are further levels, so a 1x1 picture that asked
    // for mipmaps still gets a plain filter. With mipmaps, trilinear decides the minifying filter
    // and linear only the magnifying one.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                     levels > 1 ? (o.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                : (o.linear ? GL_LINEAR : GL_NEAREST));
    // Levels count from 0, so the last is levels - 1. Without this limit OpenGL would expect a
    // chain down to 1x1 wherever a mipmap filter is used.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
}

// Uploads `pixels` (channels bytes a pixel) and, when asked, its mipmaps made here by averaging
// 2x2 blocks: glGenerateMipmap would cost a shader compilation on software renderers.
int uploadLevels(const GlApi& gl, int width, int height, int channels, const uint8_t* pixels,
                 bool mipmaps, GLint internalFormat, GLenum format) {
    // Rows are packed without gaps. The default alignment of 4 would misread a one-channel image
    // whose width is not a multiple of 4, such as a 5-pixel row taken as 8 bytes.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE,
                  pixels);
    if (!mipmaps)
        return 1;
    int levels = 1;
    std::vector<uint8_t> current(pixels,
                                 pixels + size_t(width) * size_t(height) * size_t(channels)),
        next;
    int w = width, h = height;
    while (w > 1 || h > 1) {
        // Each side halves, rounding down but staying at 1 or more, until both are 1: 8x2 gives
        // 4x1, 2x1 and 1x1, four levels with the first.
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        next.assign(size_t(nw) * size_t(nh) * size_t(channels), 0);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                // The clamp matters once a side has shrunk to 1: its only row or column is then
                // read twice instead of past the end.
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                for (int c = 0; c < channels; ++c) {
                    auto at = [&](int xx, int yy) {
                        return int(
                            current[(size_t(yy) * size_t(w) + size_t(xx)) * size_t(channels) +
                                    size_t(c)]);
                    };
                    // Adding 2 rounds to the nearest value: 10, 11, 11 and 11 sum to 43 and give
                    // 11, where plain division would give 10 and darken each level a little. Four
                    // times 255 still gives 255.
                    next[(size_t(y) * size_t(nw) + size_t(x)) * size_t(channels) + size_t(c)] =
                        uint8_t((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                }
            }
        w = nw, h = nh;
        // The level just made becomes the source of the next, and the old buffer is reused by
        // assign().
        current.swap(next);
        gl.TexImage2D(GL_TEXTURE_2D, levels, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE,
                      current.data());
        ++levels;
    }
    return levels;
}

}  // namespace

// Makes a four-channel texture and leaves it bound on the active unit. An empty picture gives a
// texture without an OpenGL object. The GlApi is kept by address for later calls.
Texture Texture::fromPicture(const GlApi& gl, const Picture& picture, TextureOptions options) {
    Texture t;
    if (picture.empty())
        return t;
    t.gl_ = &gl;
    t.width_ = picture.width;
    t.height_ = picture.height;
    gl.GenTextures(1, &t.id_);
    gl.BindTexture(GL_TEXTURE_2D, t.id_);
    const int levels = uploadLevels(gl, picture.width, picture.height, 4, picture.rgba.data(),
                                    options.mipmaps, GL_RGBA8, GL_RGBA);
    applyOptions(gl, options, levels);
    return t;
}

// Stores one byte per pixel in the red channel, so shaders must read the coverage from there.
// pixels must hold width * height bytes; a null pointer or an empty size gives a texture without
// an OpenGL object.
Texture Texture::fromAlpha(const GlApi& gl, int width, int height, const uint8_t* pixels,
                           TextureOptions options) {
    Texture t;
    if (width <= 0 || height <= 0 || !pixels)
        return t;
    t.gl_ = &gl;
    t.width_ = width;
    t.height_ = height;
    gl.GenTextures(1, &t.id_);
    gl.BindTexture(GL_TEXTURE_2D, t.id_);
    const int levels = uploadLevels(gl, width, height, 1, pixels, options.mipmaps, GL_R8, GL_RED);
    applyOptions(gl, options, levels);
    return t;
}

// Units count from 0, and the GL_TEXTURE constants are consecutive, so 3 selects GL_TEXTURE3. That
// unit stays active afterwards, and later texture binds go to it.
void Texture::bind(int unit) const {
    gl_->ActiveTexture(GLenum(GL_TEXTURE0 + unit));
    gl_->BindTexture(GL_TEXTURE_2D, id_);
}

// --- GpuMesh ---

GpuMesh::~GpuMesh() {
    release();
}

// Zeroing the names makes a second call do nothing, which the destructor relies on after a move.
void GpuMesh::release() {
    if (!gl_)
        return;
    if (vao_)
        gl_->DeleteVertexArrays(1, &vao_);
    if (vbo_)
        gl_->DeleteBuffers(1, &vbo_);
    if (ibo_)
        gl_->DeleteBuffers(1, &ibo_);
    vao_ = vbo_ = ibo_ = 0;
}

// The buffer sizes move with the buffers, because update() compares against them to decide whether
// new data fits.
GpuMesh& GpuMesh::operator=(GpuMesh&& o) noexcept {
    if (this != &o) {
        release();
        gl_ = o.gl_;
        vao_ = std::exchange(o.vao_, 0);
        vbo_ = std::exchange(o.vbo_, 0);
        ibo_ = std::exchange(o.ibo_, 0);
        count_ = o.count_;
        indexType_ = o.indexType_;
        vboBytes_ = o.vboBytes_;
        iboBytes_ = o.iboBytes_;
    }
    return *this;
}

// Records the vertex layout once in the vertex array, so draw() only has to bind that. The vertex
// buffer must be bound when each attribute pointer is set, and the index buffer while the vertex
// array is bound, since that is when the array remembers them.
void GpuMesh::setUp() {
    gl_->GenVertexArrays(1, &vao_);
    gl_->GenBuffers(1, &vbo_);
    gl_->GenBuffers(1, &ibo_);
    gl_->BindVertexArray(vao_);
    gl_->BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl_->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(Vertex);
    gl_->EnableVertexAttribArray(PositionSlot);
    gl_->VertexAttribPointer(PositionSlot, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(Vertex, px)));
    gl_->EnableVertexAttribArray(NormalSlot);
    gl_->VertexAttribPointer(NormalSlot, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(Vertex, nx)));
    gl_->EnableVertexAttribArray(UvSlot);
    gl_->VertexAttribPointer(UvSlot, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(Vertex, u)));
    gl_->EnableVertexAttribArray(ColorSlot);
    // GL_TRUE scales the four colour bytes to 0 .. 1, so 255 reaches the shader as 1.0.
    gl_->VertexAttribPointer(ColorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<void*>(offsetof(Vertex, r)));
    // Unbound so that a later index buffer binding elsewhere does not change this mesh.
    gl_->BindVertexArray(0);
}

GpuMesh GpuMesh::upload(const GlApi& gl, const MeshData& mesh) {
    GpuMesh g;
    g.gl_ = &gl;
    g.setUp();
    g.update(mesh);
    return g;
}

// Makes the buffers and layout without any data; update() supplies the triangles, and may be
// called again whenever they change.
GpuMesh GpuMesh::dynamic(const GlApi& gl) {
    GpuMesh g;
    g.gl_ = &gl;
    g.setUp();
    return g;
}

void GpuMesh::update(const MeshData& mesh) {
    // The index buffer binding belongs to the bound vertex array. Without this line the bind
    // further down would change whichever mesh was bound last.
    gl_->BindVertexArray(vao_);
    const size_t vb = mesh.vertices.size() * sizeof(Vertex);
    std::vector<uint16_t> shortIndices;
    const void* indices = mesh.indices.data();
    size_t ib = mesh.indices.size() * sizeof(uint32_t);
    indexType_ = GL_UNSIGNED_INT;
    // With up to 65536 vertices the highest index is 65535, which still fits 16 bits, so the
    // indices take half the memory. This assumes that each index is below the vertex count. The
    // type is chosen anew on each update, and draw() uses the latest.
    if (mesh.vertices.size() <= 65536) {
        shortIndices.assign(mesh.indices.begin(), mesh.indices.end());
        indices = shortIndices.data();
        ib = shortIndices.size() * sizeof(uint16_t);
        indexType_ = GL_UNSIGNED_SHORT;
    }
    gl_->BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Storage grows but does not shrink: after 100 vertices, updates of 60 and then 80 are written
    // into the same buffer. Leftover data behind them is not drawn, as the new indices do not
    // refer to it.
    if (vb > vboBytes_) {
        gl_->BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vb), mesh.vertices.data(), GL_DYNAMIC_DRAW);
        vboBytes_ = vb;
    } else if (vb) {
        gl_->BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), mesh.vertices.data());
    }
    if (ib > iboBytes_) {
        gl_->BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ib), indices, GL_DYNAMIC_DRAW);
        iboBytes_ = ib;
    } else if (ib) {
        gl_->BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), indices);
    }
    count_ = GLsizei(mesh.indices.size());
    gl_->BindVertexArray(0);
}

// The null pointer is an offset of 0 into the index buffer that the vertex array remembers. The
// program and its uniforms must be set beforehand.
void GpuMesh::draw() const {
    if (!count_)
        return;
    gl_->BindVertexArray(vao_);
    gl_->DrawElements(GL_TRIANGLES, count_, indexType_, nullptr);
}

// --- RenderTarget ---

RenderTarget::~RenderTarget() {
    release();
}

RenderTarget& RenderTarget::operator=(RenderTarget&& o) noexcept {
    if (this != &o) {
        release();
        gl_ = o.gl_;
        fbo_ = std::exchange(o.fbo_, 0);
        colorTex_ = std::exchange(o.colorTex_, 0);
        colorRb_ = std::exchange(o.colorRb_, 0);
        depthRb_ = std::exchange(o.depthRb_, 0);
        depthTex_ = std::exchange(o.depthTex_, 0);
        width_ = o.width_;
        height_ = o.height_;
        samples_ = o.samples_;
    }
    return *this;
}

void RenderTarget::release() {
    if (!gl_)
        return;
    if (fbo_)
        gl_->DeleteFramebuffers(1, &fbo_);
    if (colorTex_)
        gl_->DeleteTextures(1, &colorTex_);
    if (depthTex_)
        gl_->DeleteTextures(1, &depthTex_);
    if (colorRb_)
        gl_->DeleteRenderbuffers(1, &colorRb_);
    if (depthRb_)
        gl_->DeleteRenderbuffers(1, &depthRb_);
    fbo_ = colorTex_ = depthTex_ = colorRb_ = depthRb_ = 0;
}

// Builds a colour and depth framebuffer, replacing the one held before, so it can be called again
// for a new size. It leaves framebuffer 0 bound, and if the driver finds the result incomplete it
// releases everything and returns false.
bool RenderTarget::create(const GlApi& gl, int width, int height, int samples) {
    release();
    gl_ = &gl;
    width_ = width;
    height_ = height;
    // 0 stands for no multisampling, so asking for 1 sample takes the texture path below.
    samples_ = samples > 1 ? samples : 0;
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // A multisampled image lives in a renderbuffer, which shaders cannot sample: it has to be
    // blitted to another target first, and colorTex_ stays 0. The single-sampled path renders
    // straight into a texture.
    if (samples_) {
        gl.GenRenderbuffers(1, &colorRb_);
        gl.BindRenderbuffer(GL_RENDERBUFFER, colorRb_);
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    } else {
        gl.GenTextures(1, &colorTex_);
        gl.BindTexture(GL_TEXTURE_2D, colorTex_);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      nullptr);
        // The default minifying filter expects mipmaps, and with only level 0 present the texture
        // would count as incomplete and read as black.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    }
    gl.GenRenderbuffers(1, &depthRb_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    // Depth must have the same number of samples as colour, otherwise the framebuffer is
    // incomplete.
    if (samples_)
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width,
                                          height);
    else
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    const bool ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok)
        release();
    return ok;
}

// Makes a square target with a depth texture and no colour, for rendering the scene from the light
// and sampling the result. It replaces and fails in the same way as create().
bool RenderTarget::createShadowMap(const GlApi& gl, int size, bool filtered) {
    release();
    gl_ = &gl;
    width_ = height_ = size;
    samples_ = 0;
    gl.GenTextures(1, &depthTex_);
    gl.BindTexture(GL_TEXTURE_2D, depthTex_);
    // 16 bits are plenty: a step is some 5 mm of the light's 300 m depth range, far finer than
    // the shadow bias, and half the memory of a 24-bit map (8 MB instead of 16 at 2048).
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                  GL_UNSIGNED_SHORT, nullptr);
    // With depth comparison on, linear filtering blends the results of neighbouring comparisons
    // and softens the shadow's edge; nearest gives a hard one.
    const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Lookups return the result of a comparison instead of the depth: 1 where the reference is at
    // or nearer than the stored depth, so lit, and 0 behind it. Shaders must read it through a
    // shadow sampler.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are both turned off; some
    // OpenGL versions otherwise report the framebuffer as incomplete.
    gl.DrawBuffers(1, &none);
    gl.ReadBuffer(GL_NONE);
    const bool ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok)
        release();
    return ok;
}

}  // namespace mudlark::platform::window
