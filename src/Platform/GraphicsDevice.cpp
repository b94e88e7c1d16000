// The graphics device: its OpenGL context, shaders and offscreen target, present and readback.
#include "Platform/GraphicsDeviceImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace Platform {

namespace {

// The target keeps row 0 as its top row, so y is scaled like x and not flipped. The third position
// value z goes from 0..1 to OpenGL's -1..1. Multiplying the finished position by w = 1/rhw cancels
// out in the perspective divide, so the vertex stays at its pixel while colours and coordinates
// interpolate with perspective. With rhw 0.5 the position is doubled and clip w is 2. An rhw of
// zero or less counts as w 1.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec2 a_uv1;
layout(location = 4) in uint a_word;
uniform vec2 u_scale;
uniform float u_offset;
uniform int u_uvSet0;
uniform int u_uvSet1;
out vec4 v_color;
out vec2 v_uv0;
out vec2 v_uv1;
flat out uint v_word;
void main() {
    float w = a_pos.w > 0.0 ? 1.0 / a_pos.w : 1.0;
    vec2 p = (a_pos.xy + vec2(u_offset)) * u_scale - vec2(1.0);
    gl_Position = vec4(p, a_pos.z * 2.0 - 1.0, 1.0) * w;
    gl_PointSize = 1.0;
    v_color = a_color;
    v_uv0 = u_uvSet0 == 1 ? a_uv1 : a_uv0;
    v_uv1 = u_uvSet1 == 1 ? a_uv1 : a_uv0;
    v_word = a_word;
}
)";

// Bits 0-3 of v_word hold the alpha function, 4-11 the reference, 12-23 the atlas layer and 24 the
// atlas flag: function 5, reference 128, layer 3 in the atlas is 0x1003805. Op 1 disables: as
// stage 0's colour op it skips both stages and leaves the vertex colour, as an alpha op it keeps
// the alpha so far. A stage without a texture samples white. Alpha is rounded to 0..255 before the
// test, so 0.5 compares as 128. Functions outside 1-7 pass.
const char* kFragmentShader = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv0;
in vec2 v_uv1;
flat in uint v_word; // alpha function, reference, atlas layer, atlas bit
uniform sampler2D u_tex0;
uniform sampler2DArray u_atlas;
uniform sampler2D u_tex1;
uniform int u_hasTex0;
uniform int u_hasTex1;
uniform ivec3 u_color0; // op, arg1, arg2
uniform ivec3 u_alpha0;
uniform ivec3 u_color1;
uniform ivec3 u_alpha1;
out vec4 o_color;

vec4 pick(int arg, vec4 tex, vec4 cur) {
    if (arg == 2) return tex;
    if (arg == 1) return cur;
    return v_color;
}
vec4 combine(int op, vec4 a, vec4 b) {
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 5) return clamp(a * b * 2.0, 0.0, 1.0);
    if (op == 6) return clamp(a + b, 0.0, 1.0);
    return b;
}
bool compare(int func, int a, int b) {
    if (func == 1) return false;
    if (func == 2) return a < b;
    if (func == 3) return a == b;
    if (func == 4) return a <= b;
    if (func == 5) return a > b;
    if (func == 6) return a != b;
    if (func == 7) return a >= b;
    return true;
}
void main() {
    vec4 cur = v_color;
    if (u_color0.x != 1) {
        vec4 tex = (v_word & 0x1000000u) != 0u ? texture(u_atlas, vec3(v_uv0, float((v_word >> 12) & 0xFFFu)))
                 : u_hasTex0 != 0 ? texture(u_tex0, v_uv0) : vec4(1.0);
        vec3 rgb = combine(u_color0.x, pick(u_color0.y, tex, cur), pick(u_color0.z, tex, cur)).rgb;
        float a = u_alpha0.x == 1 ? cur.a : combine(u_alpha0.x, pick(u_alpha0.y, tex, cur), pick(u_alpha0.z, tex, cur)).a;
        cur = vec4(rgb, a);
        if (u_color1.x != 1) {
            vec4 tex1 = u_hasTex1 != 0 ? texture(u_tex1, v_uv1) : vec4(1.0);
            rgb = combine(u_color1.x, pick(u_color1.y, tex1, cur), pick(u_color1.z, tex1, cur)).rgb;
            a = u_alpha1.x == 1 ? cur.a : combine(u_alpha1.x, pick(u_alpha1.y, tex1, cur), pick(u_alpha1.z, tex1, cur)).a;
            cur = vec4(rgb, a);
        }
    }
    if (!compare(int(v_word & 15u), int(floor(cur.a * 255.0 + 0.5)), int((v_word >> 4) & 255u))) discard;
    o_color = cur;
}
)";

// Present: the target scaled into the window, through the gamma ramp.
const char* kPresentVertex = R"(#version 330 core
uniform vec4 u_rect; // x0, y0, x1, y1 in clip space
out vec2 v_uv;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    // The target's row 0 is the game's top row.
    v_uv = vec2(c.x, 1.0 - c.y);
    gl_Position = vec4(mix(u_rect.x, u_rect.z, c.x), mix(u_rect.y, u_rect.w, c.y), 0.0, 1.0);
}
)";

// The ramp is a 256 by 3 texture, one row per channel. Lookups aim at texel centres: a channel of
// 1.0 reads at 255.5 / 256, the last entry, and 1/6, 1/2 and 5/6 are the middles of the three
// rows.
const char* kPresentFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_frame;
uniform sampler2D u_ramp;
out vec4 o_color;
float ramp(float c, float row) { return texture(u_ramp, vec2((c * 255.0 + 0.5) / 256.0, row)).r; }
void main() {
    vec4 c = texture(u_frame, v_uv);
    o_color = vec4(ramp(c.r, 1.0 / 6.0), ramp(c.g, 0.5), ramp(c.b, 5.0 / 6.0), 1.0);
}
)";

// The OpenGL driver stays loaded until the process ends: unloading it while the
// exit handlers run leaves its threads and memory behind without their code.
void PinDriverLibraries() {
    // Walks the shared objects loaded in the process. It finds the driver only once a context has
    // made SDL load it, so Create calls this right after making the context.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            // The main program is reported with an empty name and is skipped. RTLD_NOLOAD keeps
            // dlopen from loading anything new, while RTLD_NODELETE is added to the library
            // already in memory and stays in force from then on.
            if (name && *name &&
                (std::strstr(name, "_dri") || std::strstr(name, "mesa") || std::strstr(name, "EGL") ||
                 std::strstr(name, "GLX") || std::strstr(name, "gallium") || std::strstr(name, "LLVM")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero lets the walk go on to the next library; another value would end it at the
            // first one.
            return 0;
        },
        nullptr);
}

// Returns 0 on failure with the driver's message in log. On success log is left as it was.
GLuint Compile(GLenum type, const char* source, std::string& log) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The buffer is zeroed and one byte is held back, so the text ends properly even if the
        // driver writes nothing or cuts it short.
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from two sources, or returns 0 with the reason in log. The fragment shader is
// not compiled after a vertex failure, so log keeps the vertex shader's message.
GLuint Link(const char* vs, const char* fs, std::string& log) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, log) : 0;
    if (!f) {
        if (v)
            glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and goes away with the program, so no
    // path below has to free the two shaders.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetProgramInfoLog(p, sizeof buf - 1, nullptr, buf);
        log = buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace

namespace {
// Holds for one Create call: it is read and cleared at the start of the next one.
GraphicsDevice::Failure g_failNextCreate = GraphicsDevice::Failure::kNone;
} // namespace

void GraphicsDevice::FailNextCreate(Failure step) { g_failNextCreate = step; }

std::unique_ptr<GraphicsDevice> GraphicsDevice::Create(Window& window, const DeviceSettings& settings,
                                                       std::string* error, Failure* failure) {
    // Taken before the first check, so a Create that ends early for another reason still uses up
    // the forced failure and cannot pass it on to a later call.
    const Failure forced = g_failNextCreate;
    g_failNextCreate = Failure::kNone;
    if (failure)
        *failure = Failure::kNone;
    // Each failing return goes through here. Once dev exists, leaving the function destroys it,
    // and the destructor then frees what was made so far.
    auto fail = [&](Failure step, const std::string& why) {
        if (error)
            *error = why;
        if (failure)
            *failure = step;
        return std::unique_ptr<GraphicsDevice>();
    };
    if (!window.IsOpen())
        return fail(Failure::kSetup, "no window");
    std::unique_ptr<GraphicsDevice> dev(new GraphicsDevice());
    // The destructor reaches the context through m_impl and m_window, so both are set before the
    // first step that can fail after this.
    dev->m_impl = std::make_unique<Impl>();
    dev->m_window = &window;
    dev->m_settings = settings;
    Impl& gl = *dev->m_impl;
    SDL_Window* w = static_cast<SDL_Window*>(window.NativeHandle());
    gl.context = forced == Failure::kContext ? nullptr : SDL_GL_CreateContext(w);
    if (!gl.context)
        return fail(Failure::kContext, forced == Failure::kContext ? "forced" : SDL_GetError());
    SDL_GL_MakeCurrent(w, gl.context);
    PinDriverLibraries();
    if (forced == Failure::kFunctions || !SDL_GL_GetProcAddress("glGetString"))
        return fail(Failure::kFunctions, "no OpenGL entry points");

    std::string log;
    // The present program is built only when the drawing program linked, so the single test of
    // gl.present below covers both. A forced failure leaves log empty.
    gl.program = forced == Failure::kSetup ? 0 : Link(kVertexShader, kFragmentShader, log);
    gl.present = gl.program ? Link(kPresentVertex, kPresentFragment, log) : 0;
    if (!gl.present)
        return fail(Failure::kSetup, "shader: " + log);
    gl.uScale = glGetUniformLocation(gl.program, "u_scale");
    gl.uOffset = glGetUniformLocation(gl.program, "u_offset");
    gl.uUvSet0 = glGetUniformLocation(gl.program, "u_uvSet0");
    gl.uUvSet1 = glGetUniformLocation(gl.program, "u_uvSet1");
    gl.uHasTex0 = glGetUniformLocation(gl.program, "u_hasTex0");
    gl.uHasTex1 = glGetUniformLocation(gl.program, "u_hasTex1");
    gl.uColor0 = glGetUniformLocation(gl.program, "u_color0");
    gl.uAlpha0 = glGetUniformLocation(gl.program, "u_alpha0");
    gl.uColor1 = glGetUniformLocation(gl.program, "u_color1");
    gl.uAlpha1 = glGetUniformLocation(gl.program, "u_alpha1");
    glUseProgram(gl.program);
    // glUniform1i writes to the program in use, hence the glUseProgram before each group. Texture
    // units never change after this, so they are set once. Both programs use units 0 and 1 for
    // different textures, which is why Present binds its own.
    glUniform1i(glGetUniformLocation(gl.program, "u_tex0"), 0);
    glUniform1i(glGetUniformLocation(gl.program, "u_tex1"), 1);
    glUniform1i(glGetUniformLocation(gl.program, "u_atlas"), kAtlasUnit);
    glUseProgram(gl.present);
    glUniform1i(glGetUniformLocation(gl.present, "u_frame"), 0);
    glUniform1i(glGetUniformLocation(gl.present, "u_ramp"), 1);
    gl.uRect = glGetUniformLocation(gl.present, "u_rect");

    glGenBuffers(kRings, gl.vbo);
    glGenBuffers(kRings, gl.ibo);
    glGenVertexArrays(kRings, gl.vao);
    // One layout serves both vertex formats: a format with one pair has the second zero.
    for (int r = 0; r < kRings; ++r) {
        // The vertex array must be bound first: it records the index buffer binding, and each
        // attribute pointer records the vertex buffer bound at that moment. Binding a ring's
        // vertex array later brings back both of its buffers.
        glBindVertexArray(gl.vao[r]);
        glBindBuffer(GL_ARRAY_BUFFER, gl.vbo[r]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kRingBytes), nullptr, GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo[r]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kRingBytes), nullptr, GL_STREAM_DRAW);
        const GLsizei stride = kBatchVertexSize;
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        // The colour is one 32-bit ARGB value, which lies in memory as B, G, R, A on a
        // little-endian machine; GL_BGRA puts the channels back in order. It follows the 16 bytes
        // of position, and the coordinate pairs follow at 20 and 28.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
        glEnableVertexAttribArray(4);
        // The integer variant hands the bits over unchanged. glVertexAttribPointer would convert
        // the word to floating point, which does not fit the shader's uint input.
        glVertexAttribIPointer(4, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(kVertexWordAt));
    }
    glGenVertexArrays(1, &gl.presentVao);
    // Unbound so that a later index buffer bind does not change the last ring's recorded state.
    glBindVertexArray(0);
    glGenSamplers(3, gl.samplers);
    // The atlas is read texel by texel; its borders give clamping.
    glSamplerParameteri(gl.samplers[2], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(gl.samplers[2], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(gl.samplers[2], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(gl.samplers[2], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &gl.rampTex);
    glBindTexture(GL_TEXTURE_2D, gl.rampTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sixteen bits per entry keep the ramp's full 0..65535 range. The contents come with the first
    // Present, as m_gammaDirty is set below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, 256, 3, 0, GL_RED, GL_UNSIGNED_SHORT, nullptr);
    // The starting ramp changes nothing: 257 is 65535 / 255, so entry 255 becomes 65535 and entry
    // 128 becomes 32896, the same fraction of the full range.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            dev->m_gamma[c][i] = static_cast<uint16_t>(i * 257);
    dev->m_gammaDirty = true;

    // Comes after the settings are stored, since MakeTarget takes size, depth format and swap
    // interval from m_settings.
    if (forced == Failure::kTarget || !dev->MakeTarget())
        return fail(Failure::kTarget, "offscreen target");

    // The game's device defaults before any state is set.
    State& s = dev->m_state;
    // State starts zeroed, so the switches not named here, such as alpha test and blending, are
    // off.
    s.rs[int(RenderState::ZEnable)] = 1;
    s.rs[int(RenderState::ZWriteEnable)] = 1;
    s.rs[int(RenderState::ZFunc)] = uint32_t(CompareFunc::LessEqual);
    s.rs[int(RenderState::AlphaFunc)] = uint32_t(CompareFunc::Always);
    s.rs[int(RenderState::SrcBlend)] = uint32_t(BlendFactor::One);
    s.rs[int(RenderState::DestBlend)] = uint32_t(BlendFactor::Zero);
    // Stage 0 multiplies the texture's colour by the vertex colour, which is what Current means
    // before a stage has run, and takes alpha from the texture alone. Stage 1 is off, and each
    // stage reads the coordinate pair of its own number.
    for (int st = 0; st < 2; ++st) {
        uint32_t* ss = s.ss[st];
        ss[int(StageState::ColorOp)] = uint32_t(st == 0 ? TextureOp::Modulate : TextureOp::Disable);
        ss[int(StageState::ColorArg1)] = uint32_t(TextureArg::Texture);
        ss[int(StageState::ColorArg2)] = uint32_t(TextureArg::Current);
        ss[int(StageState::AlphaOp)] = uint32_t(st == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
        ss[int(StageState::AlphaArg1)] = uint32_t(TextureArg::Texture);
        ss[int(StageState::AlphaArg2)] = uint32_t(TextureArg::Current);
        ss[int(StageState::AddressU)] = uint32_t(TextureAddress::Wrap);
        ss[int(StageState::AddressV)] = uint32_t(TextureAddress::Wrap);
        ss[int(StageState::MagFilter)] = uint32_t(TextureFilter::Point);
        ss[int(StageState::MinFilter)] = uint32_t(TextureFilter::Point);
        ss[int(StageState::TexCoordIndex)] = uint32_t(st);
    }
    dev->m_viewport = {0, 0, settings.width, settings.height, 0.0f, 1.0f};
    // Rows are taken as packed without padding. With OpenGL's default alignment of 4, a 16-bit
    // image 3 texels wide would be read as 8 bytes per row instead of 6.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (error)
        error->clear();
    return dev;
}

// Also cleans up after a Create that failed halfway: names not made yet are 0, which OpenGL's
// delete calls ignore. The window must still exist, because its native handle is needed to make
// the context current.
GraphicsDevice::~GraphicsDevice() {
    if (!m_impl)
        return;
    Impl& gl = *m_impl;
    if (gl.context) {
        // Delete calls act on the current context, which may be another one by now.
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window->NativeHandle()), gl.context);
        // The textures belong to their holders and outlive the device. Clearing name, page and
        // device pointer leaves them no way back to the context or to this object.
        for (Texture* t : m_textures) {
            if (t->m_name)
                glDeleteTextures(1, &t->m_name);
            t->m_name = 0;
            t->m_page = -1;
            t->m_device = nullptr;
        }
        if (gl.atlas)
            glDeleteTextures(1, &gl.atlas);
        FreeTarget();
        glDeleteTextures(1, &gl.rampTex);
        glDeleteSamplers(3, gl.samplers);
        glDeleteVertexArrays(kRings, gl.vao);
        glDeleteVertexArrays(1, &gl.presentVao);
        glDeleteBuffers(kRings, gl.vbo);
        glDeleteBuffers(kRings, gl.ibo);
        glDeleteProgram(gl.program);
        glDeleteProgram(gl.present);
        // Last, since the deletions above need the context.
        SDL_GL_DeleteContext(gl.context);
    }
}

// Makes the framebuffer from m_settings and leaves it bound for drawing. It overwrites the stored
// names, so an earlier target must go through FreeTarget first. The steps after the completeness
// check run even when the result is false.
bool GraphicsDevice::MakeTarget() {
    Impl& gl = *m_impl;
    glGenFramebuffers(1, &gl.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.fbo);
    glGenTextures(1, &gl.colorTex);
    glBindTexture(GL_TEXTURE_2D, gl.colorTex);
    // Colour is a texture because Present samples it; depth is not sampled and can be a
    // renderbuffer.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_settings.width, m_settings.height, 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    // Smooths the picture when Present scales it to a window of another size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl.colorTex, 0);
    glGenRenderbuffers(1, &gl.depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, gl.depthRb);
    GLenum depth = GL_DEPTH_COMPONENT24;
    if (m_settings.depthFormat == DepthFormat::D16)
        depth = GL_DEPTH_COMPONENT16;
    else if (m_settings.depthFormat == DepthFormat::D32)
        depth = GL_DEPTH_COMPONENT32;
    glRenderbufferStorage(GL_RENDERBUFFER, depth, m_settings.width, m_settings.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.depthRb);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, m_settings.width, m_settings.height);
    glEnable(GL_SCISSOR_TEST);
    // glClear obeys the scissor rectangle. One left from a smaller target would keep the rest of
    // the new one from being cleared.
    glScissor(0, 0, m_settings.width, m_settings.height);
    glClearColor(0, 0, 0, 0);
    // Zero is the farthest depth here, as larger z is nearer with the game's depth test.
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The calls above went to OpenGL directly, while ApplyState changes only what differs from
    // what it believes is set. Without this it could skip a setting that is no longer in force.
    gl.ForgetApplied();
    int interval = m_settings.vsync ? 1 : 0;
    if (gl.swapInterval != interval) {
        SDL_GL_SetSwapInterval(interval);
        gl.swapInterval = interval;
    }
    return ok;
}

void GraphicsDevice::FreeTarget() {
    Impl& gl = *m_impl;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &gl.fbo);
    glDeleteTextures(1, &gl.colorTex);
    glDeleteRenderbuffers(1, &gl.depthRb);
    // With the names at 0, a second call deletes nothing.
    gl.fbo = gl.colorTex = gl.depthRb = 0;
}

// Render states, textures and buffers carry over, while the viewport returns to the whole target.
// The old target is gone before the new one is tried, so a false result does not bring it back.
bool GraphicsDevice::Reset(const DeviceSettings& settings) {
    // Collected draws were meant for the old target and its size, so they are issued while it
    // still exists.
    Flush();
    // Runs before the new settings are stored. Textures that already have one of their own have
    // page -1 and are passed over.
    if (!settings.textureAtlas)
        for (Texture* t : m_textures)
            if (t->m_page >= 0)
                MoveOutOfAtlas(*t);
    FreeTarget();
    m_settings = settings;
    m_viewport = {0, 0, settings.width, settings.height, 0.0f, 1.0f};
    // Makes the next draw resolve the states again for the new target.
    m_stateDirty = true;
    m_level = CooperativeLevel::Ok;
    return MakeTarget();
}

std::string GraphicsDevice::RendererInfo() const {
    // glGetString gives null on an error, and building a string from null is undefined, so that
    // part becomes empty.
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    return str(GL_RENDERER) + " | " + str(GL_VERSION) + " | " + str(GL_VENDOR);
}

// Copies 256 entries per channel and leaves the upload to Present, so several calls within a frame
// cost one upload. If one pointer is null the whole call is ignored and the old ramp stays.
void GraphicsDevice::SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
    if (!red || !green || !blue)
        return;
    std::memcpy(m_gamma[0], red, sizeof m_gamma[0]);
    std::memcpy(m_gamma[1], green, sizeof m_gamma[1]);
    std::memcpy(m_gamma[2], blue, sizeof m_gamma[2]);
    m_gammaDirty = true;
}

void GraphicsDevice::Present() {
    // Issues what is still collected while the offscreen target and its states are in place.
    Flush();
    Impl& gl = *m_impl;
    if (m_gammaDirty) {
        glBindTexture(GL_TEXTURE_2D, gl.rampTex);
        // m_gamma is one block of three rows of 256 values, which matches the texture's layout, so
        // a single upload covers all channels.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 3, GL_RED, GL_UNSIGNED_SHORT, m_gamma);
        m_gammaDirty = false;
    }
    int dw = 0, dh = 0;
    m_window->DrawableSize(dw, dh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    // The clear must reach the whole window for the bars to be black, and scissor and colour mask
    // would both limit it. Depth test and blending would affect the quad drawn afterwards.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Aspect-keeping fit with black bars.
    double scale = std::min(static_cast<double>(dw) / m_settings.width, static_cast<double>(dh) / m_settings.height);
    // The smaller ratio wins: 1024x768 in a 1920x1080 window gives min(1.875, 1.40625), so
    // 1440x1080 with 240 pixels of bar left and right. At least one pixel is kept when a tiny
    // window would round a side to 0.
    int w = std::max(1, static_cast<int>(std::lround(m_settings.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(m_settings.height * scale)));
    int x = (dw - w) / 2;
    int y = (dh - h) / 2;
    m_window->SetContentRect(x, y, w, h, m_settings.width, m_settings.height);
    // Converts window pixels to clip space. In the 1920x1080 example x runs from -0.75 to 0.75,
    // and y from -1 to 1.
    float x0 = 2.0f * x / dw - 1.0f, x1 = 2.0f * (x + w) / dw - 1.0f;
    // The drawable's y grows upwards: the game's top edge is the higher one.
    float y1 = 1.0f - 2.0f * y / dh, y0 = 1.0f - 2.0f * (y + h) / dh;
    glUseProgram(gl.present);
    glUniform4f(gl.uRect, x0, y0, x1, y1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gl.colorTex);
    // A sampler object bound to a unit overrides the texture's own filter and wrap settings.
    // Unbinding it lets the linear filter of the target, and the nearest filter of the ramp on
    // unit 1, take effect.
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gl.rampTex);
    glBindSampler(1, 0);
    glActiveTexture(GL_TEXTURE0);
    // The core profile refuses to draw without a vertex array, so an empty one is bound; the
    // shader makes the four corners from gl_VertexID.
    glBindVertexArray(gl.presentVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window->NativeHandle()));
    // Program, textures, samplers and switches were changed behind ApplyState's back, so the next
    // batch must set them anew.
    gl.ForgetApplied();
    // Drawing returns to the offscreen target. The OpenGL viewport covers all of it because
    // vertices are in whole-screen pixels; the game's viewport acts as the scissor rectangle, with
    // no flip of y as row 0 is the top.
    glBindFramebuffer(GL_FRAMEBUFFER, gl.fbo);
    glViewport(0, 0, m_settings.width, m_settings.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
}

static bool Is16Bit(PixelFormat f) { return BytesPerPixel(f) == 2; }

// Turns a 32-bit colour into the given format's bits, dropping low bits without rounding. 32-bit
// formats get full alpha whatever the target holds. X1R5G5B5 has its unused top bit set, and other
// 16-bit formats are packed as R5G6B5. For 0xFF8040 the results are 0xFFFF8040, 0xFE08 and 0xFC08.
static uint32_t Pack(uint32_t argb, PixelFormat f) {
    if (!Is16Bit(f))
        return argb | 0xFF000000u;
    uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (f == PixelFormat::X1R5G5B5)
        return 0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}

uint32_t GraphicsDevice::ReadPixel(int x, int y) {
    // Outside the target the answer is 0, with no flush and no read-back counted. In R5G6B5 black
    // is 0 as well, so the value alone does not tell the two apart.
    if (x < 0 || y < 0 || x >= m_settings.width || y >= m_settings.height)
        return 0;
    Flush();
    ++m_counters.readbacks;
    uint32_t argb = 0;
    // Changes only the read binding; drawing goes on to the same framebuffer as before.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_impl->fbo);
    // This format and type pair delivers a pixel as one ARGB integer, the form Pack expects. It
    // makes the CPU wait until the GPU has finished the draws.
    glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &argb);
    return Pack(argb, m_settings.backBufferFormat);
}

// Reads the target in one call as 32-bit pixels and converts them on the CPU. OpenGL's first row
// is the game's top row, so the rows need no reversing.
bool GraphicsDevice::ReadBackBuffer(std::vector<uint8_t>& pixels, int& pitch, PixelFormat& format) {
    Flush();
    ++m_counters.readbacks;
    int w = m_settings.width, h = m_settings.height;
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_impl->fbo);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
    // Pack overwrites alpha with 0xFF, so a format with alpha is reported as the one without.
    format = m_settings.backBufferFormat == PixelFormat::A8R8G8B8 ? PixelFormat::X8R8G8B8 : m_settings.backBufferFormat;
    int bpp = BytesPerPixel(format);
    // Rows follow each other without padding: 1024 pixels of 16 bits give a pitch of 2048.
    pitch = w * bpp;
    pixels.assign(static_cast<size_t>(pitch) * h, 0);
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t v = Pack(argb[i], format);
        if (bpp == 4)
            std::memcpy(pixels.data() + i * 4, &v, 4);
        else {
            // Narrowed first, so that the two bytes copied are the low half of the value on every
            // byte order.
            uint16_t s = static_cast<uint16_t>(v);
            std::memcpy(pixels.data() + i * 2, &s, 2);
        }
    }
    return glGetError() == GL_NO_ERROR;
}

} // namespace Platform
