/*
 * Fills the function table from the current context, stopping at the first name not found, then
 * queries the context through it.
 */
#include "platform/window/GlApi.h"

#include <SDL.h>

namespace mudlark::platform::window {

bool GlApi::load(bool esContext, std::string& missing) {
    es = esContext;
#define MUDLARK_GL_LOAD(type, name)                                   \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                      \
        missing = "gl" #name;                                         \
        return false;                                                 \
    }
    MUDLARK_GL_FUNCTIONS(MUDLARK_GL_LOAD)
#undef MUDLARK_GL_LOAD
    auto str = [&](GLenum e) {
        const GLubyte* s = GetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    version = str(GL_VERSION);
    renderer = str(GL_RENDERER);
    // Stays 0 if the query fails.
    GLint samples = 0;
    GetIntegerv(GL_MAX_SAMPLES, &samples);
    maxSamples = GetError() == GL_NO_ERROR ? samples : 0;
    return true;
}

const char* GlApi::shaderHeader() const {
    // GLSL wants #version first, so this text must lead the source. ES fragment shaders have no
    // default precision for floats or shadow samplers.
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                "precision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

}  // namespace mudlark::platform::window
