#include "Platform/GraphicsDevice.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace Platform {

namespace {

// Pixel centres of the game lie on integer coordinates, OpenGL's on halves. A shade
// less than half a pixel also settles edges that lie exactly on pixel centres the
// way the game's renderer does: left and top edges in, right and bottom edges out.
constexpr float kPixelOffset = 0.5f - 1.0f / 256.0f;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec2 a_uv1;
uniform vec2 u_scale;
uniform float u_offset;
uniform int u_uvSet0;
uniform int u_uvSet1;
out vec4 v_color;
out vec2 v_uv0;
out vec2 v_uv1;
void main() {
    float w = a_pos.w > 0.0 ? 1.0 / a_pos.w : 1.0;
    vec2 p = (a_pos.xy + vec2(u_offset)) * u_scale - vec2(1.0);
    gl_Position = vec4(p, a_pos.z * 2.0 - 1.0, 1.0) * w;
    gl_PointSize = 1.0;
    v_color = a_color;
    v_uv0 = u_uvSet0 == 1 ? a_uv1 : a_uv0;
    v_uv1 = u_uvSet1 == 1 ? a_uv1 : a_uv0;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv0;
in vec2 v_uv1;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform int u_hasTex0;
uniform int u_hasTex1;
uniform ivec3 u_color0; // op, arg1, arg2
uniform ivec3 u_alpha0;
uniform ivec3 u_color1;
uniform ivec3 u_alpha1;
uniform int u_alphaFunc;
uniform int u_alphaRef;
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
        vec4 tex = u_hasTex0 != 0 ? texture(u_tex0, v_uv0) : vec4(1.0);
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
    if (!compare(u_alphaFunc, int(floor(cur.a * 255.0 + 0.5)), u_alphaRef)) discard;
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
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && *name &&
                (std::strstr(name, "_dri") || std::strstr(name, "mesa") || std::strstr(name, "EGL") ||
                 std::strstr(name, "GLX") || std::strstr(name, "gallium") || std::strstr(name, "LLVM")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

GLuint Compile(GLenum type, const char* source, std::string& log) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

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

GLenum GlCompare(uint32_t f) {
    switch (static_cast<CompareFunc>(f)) {
    case CompareFunc::Never:
        return GL_NEVER;
    case CompareFunc::Less:
        return GL_LESS;
    case CompareFunc::Equal:
        return GL_EQUAL;
    case CompareFunc::LessEqual:
        return GL_LEQUAL;
    case CompareFunc::Greater:
        return GL_GREATER;
    case CompareFunc::NotEqual:
        return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum GlBlend(uint32_t f) {
    switch (static_cast<BlendFactor>(f)) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestColor:
        return GL_DST_COLOR;
    case BlendFactor::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLint GlAddress(uint32_t a) {
    switch (static_cast<TextureAddress>(a)) {
    case TextureAddress::Wrap:
        return GL_REPEAT;
    case TextureAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    default:
        return GL_CLAMP_TO_EDGE;
    }
}

struct UploadFormat {
    GLint internal;
    GLenum format;
    GLenum type;
    bool opaque; // the alpha channel reads as one
};

UploadFormat UploadFormatOf(PixelFormat f) {
    switch (f) {
    case PixelFormat::A8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    case PixelFormat::X8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true};
    case PixelFormat::A4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
    case PixelFormat::A1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case PixelFormat::X1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true};
    case PixelFormat::R5G6B5:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true};
    default:
        return {0, 0, 0, false};
    }
}

uint32_t VerticesOf(Primitive type, uint32_t count) {
    switch (type) {
    case Primitive::PointList:
        return count;
    case Primitive::LineList:
        return count * 2;
    case Primitive::LineStrip:
        return count + 1;
    case Primitive::TriangleList:
        return count * 3;
    case Primitive::TriangleStrip:
    case Primitive::TriangleFan:
        return count + 2;
    }
    return 0;
}

// Batches end at this many indices so one upload stays small.
constexpr size_t kMaxBatchIndices = 3 * 16384;
constexpr size_t kRingBytes = 4u << 20;
// Vertex data starts at multiples of both vertex sizes.
constexpr size_t kVertexAlign = 252;

} // namespace

struct GraphicsDevice::Impl {
    SDL_GLContext context = nullptr;
    GLuint program = 0;
    GLuint present = 0;
    GLuint vao[2] = {0, 0};
    GLuint presentVao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLuint samplers[2] = {0, 0};
    GLuint fbo = 0;
    GLuint colorTex = 0;
    GLuint depthRb = 0;
    GLuint rampTex = 0;
    // Uniform locations.
    GLint uScale = -1, uOffset = -1, uUvSet0 = -1, uUvSet1 = -1, uHasTex0 = -1, uHasTex1 = -1;
    GLint uColor0 = -1, uAlpha0 = -1, uColor1 = -1, uAlpha1 = -1, uAlphaFunc = -1, uAlphaRef = -1;
    GLint uRect = -1;
    // What the last batch left in OpenGL; invalid after Present and on a new target.
    struct Applied {
        bool valid = false;
        int depthOn = 0, depthFunc = 0, depthMask = 0, blendOn = 0, blendSrc = 0, blendDst = 0;
        int alphaFunc = 0, alphaRef = 0, vao = 0;
        struct Stage {
            int texture = 0, hasTexture = 0, uvSet = 0;
            int color[3] = {0, 0, 0}, alpha[3] = {0, 0, 0};
        } stage[2];
    } applied;
    // Samplers' current settings (address u, v, filter).
    uint32_t samplerState[2][3] = {{0, 0, 0}, {0, 0, 0}};
    int swapInterval = -1;
    // Batches are written one after another into the buffers, which are orphaned
    // only when full.
    size_t vboUsed = kRingBytes, iboUsed = kRingBytes;
};

namespace {
GraphicsDevice::Failure g_failNextCreate = GraphicsDevice::Failure::kNone;
} // namespace

void GraphicsDevice::FailNextCreate(Failure step) { g_failNextCreate = step; }

std::unique_ptr<GraphicsDevice> GraphicsDevice::Create(Window& window, const DeviceSettings& settings,
                                                       std::string* error, Failure* failure) {
    const Failure forced = g_failNextCreate;
    g_failNextCreate = Failure::kNone;
    if (failure)
        *failure = Failure::kNone;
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
    gl.uAlphaFunc = glGetUniformLocation(gl.program, "u_alphaFunc");
    gl.uAlphaRef = glGetUniformLocation(gl.program, "u_alphaRef");
    glUseProgram(gl.program);
    glUniform1i(glGetUniformLocation(gl.program, "u_tex0"), 0);
    glUniform1i(glGetUniformLocation(gl.program, "u_tex1"), 1);
    glUseProgram(gl.present);
    glUniform1i(glGetUniformLocation(gl.present, "u_frame"), 0);
    glUniform1i(glGetUniformLocation(gl.present, "u_ramp"), 1);
    gl.uRect = glGetUniformLocation(gl.present, "u_rect");

    glGenBuffers(1, &gl.vbo);
    glGenBuffers(1, &gl.ibo);
    glGenVertexArrays(2, gl.vao);
    for (int f = 0; f < 2; ++f) {
        GLsizei stride = f == 0 ? kScreenVertexSize : kScreen2VertexSize;
        glBindVertexArray(gl.vao[f]);
        glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
        if (f == 1) {
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
        } else {
            glDisableVertexAttribArray(3);
            glVertexAttrib2f(3, 0.0f, 0.0f);
        }
    }
    glGenVertexArrays(1, &gl.presentVao);
    glBindVertexArray(0);
    glGenSamplers(2, gl.samplers);

    glGenTextures(1, &gl.rampTex);
    glBindTexture(GL_TEXTURE_2D, gl.rampTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, 256, 3, 0, GL_RED, GL_UNSIGNED_SHORT, nullptr);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            dev->m_gamma[c][i] = static_cast<uint16_t>(i * 257);
    dev->m_gammaDirty = true;

    if (forced == Failure::kTarget || !dev->MakeTarget())
        return fail(Failure::kTarget, "offscreen target");

    // The game's device defaults before any state is set.
    State& s = dev->m_state;
    s.rs[int(RenderState::ZEnable)] = 1;
    s.rs[int(RenderState::ZWriteEnable)] = 1;
    s.rs[int(RenderState::ZFunc)] = uint32_t(CompareFunc::LessEqual);
    s.rs[int(RenderState::AlphaFunc)] = uint32_t(CompareFunc::Always);
    s.rs[int(RenderState::SrcBlend)] = uint32_t(BlendFactor::One);
    s.rs[int(RenderState::DestBlend)] = uint32_t(BlendFactor::Zero);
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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (error)
        error->clear();
    return dev;
}

GraphicsDevice::~GraphicsDevice() {
    if (!m_impl)
        return;
    Impl& gl = *m_impl;
    if (gl.context) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window->NativeHandle()), gl.context);
        for (Texture* t : m_textures) {
            if (t->m_name)
                glDeleteTextures(1, &t->m_name);
            t->m_name = 0;
            t->m_device = nullptr;
        }
        FreeTarget();
        glDeleteTextures(1, &gl.rampTex);
        glDeleteSamplers(2, gl.samplers);
        glDeleteVertexArrays(2, gl.vao);
        glDeleteVertexArrays(1, &gl.presentVao);
        glDeleteBuffers(1, &gl.vbo);
        glDeleteBuffers(1, &gl.ibo);
        glDeleteProgram(gl.program);
        glDeleteProgram(gl.present);
        SDL_GL_DeleteContext(gl.context);
    }
}

bool GraphicsDevice::MakeTarget() {
    Impl& gl = *m_impl;
    glGenFramebuffers(1, &gl.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.fbo);
    glGenTextures(1, &gl.colorTex);
    glBindTexture(GL_TEXTURE_2D, gl.colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_settings.width, m_settings.height, 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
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
    glScissor(0, 0, m_settings.width, m_settings.height);
    glClearColor(0, 0, 0, 0);
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.applied.valid = false;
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
    gl.fbo = gl.colorTex = gl.depthRb = 0;
}

bool GraphicsDevice::Reset(const DeviceSettings& settings) {
    Flush();
    FreeTarget();
    m_settings = settings;
    m_viewport = {0, 0, settings.width, settings.height, 0.0f, 1.0f};
    m_level = CooperativeLevel::Ok;
    return MakeTarget();
}

std::string GraphicsDevice::RendererInfo() const {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    return str(GL_RENDERER) + " | " + str(GL_VERSION) + " | " + str(GL_VENDOR);
}

void GraphicsDevice::SetRenderState(RenderState state, uint32_t value) {
    int i = static_cast<int>(state);
    if (i < 0 || i >= static_cast<int>(RenderState::Count) || m_state.rs[i] == value)
        return;
    Flush();
    m_state.rs[i] = value;
}

uint32_t GraphicsDevice::GetRenderState(RenderState state) const {
    int i = static_cast<int>(state);
    return i >= 0 && i < static_cast<int>(RenderState::Count) ? m_state.rs[i] : 0;
}

void GraphicsDevice::SetTextureStageState(int stage, StageState state, uint32_t value) {
    int i = static_cast<int>(state);
    if (stage < 0 || stage > 1 || i < 0 || i >= static_cast<int>(StageState::Count) || m_state.ss[stage][i] == value)
        return;
    Flush();
    m_state.ss[stage][i] = value;
}

uint32_t GraphicsDevice::GetTextureStageState(int stage, StageState state) const {
    int i = static_cast<int>(state);
    if (stage < 0 || stage > 1 || i < 0 || i >= static_cast<int>(StageState::Count))
        return 0;
    return m_state.ss[stage][i];
}

void GraphicsDevice::SetTexture(int stage, Texture* texture) {
    if (stage < 0 || stage > 1 || m_state.tex[stage] == texture)
        return;
    Flush();
    m_state.tex[stage] = texture;
}

Texture* GraphicsDevice::GetTexture(int stage) const { return stage >= 0 && stage <= 1 ? m_state.tex[stage] : nullptr; }

void GraphicsDevice::SetVertexFormat(VertexFormat format) {
    if (m_state.format == format)
        return;
    Flush();
    m_state.format = format;
}

void GraphicsDevice::SetViewport(const Viewport& viewport) {
    Viewport v = viewport;
    v.x = std::clamp(v.x, 0, m_settings.width);
    v.y = std::clamp(v.y, 0, m_settings.height);
    v.width = std::clamp(v.width, 0, m_settings.width - v.x);
    v.height = std::clamp(v.height, 0, m_settings.height - v.y);
    if (v.x == m_viewport.x && v.y == m_viewport.y && v.width == m_viewport.width && v.height == m_viewport.height) {
        m_viewport = v;
        return;
    }
    Flush();
    m_viewport = v;
    // The target's row 0 is the game's top row, so the rectangle needs no flip.
    glScissor(v.x, v.y, v.width, v.height);
}

Texture* GraphicsDevice::CreateTexture(int width, int height, PixelFormat format) {
    UploadFormat up = UploadFormatOf(format);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || !up.internal)
        return nullptr;
    Texture* t = new Texture();
    t->m_device = this;
    t->m_width = width;
    t->m_height = height;
    t->m_format = format;
    t->m_pitch = width * BytesPerPixel(format);
    t->m_pixels.assign(static_cast<size_t>(t->m_pitch) * height, 0);
    glGenTextures(1, &t->m_name);
    glBindTexture(GL_TEXTURE_2D, t->m_name);
    m_impl->applied.stage[0].texture = static_cast<int>(t->m_name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, up.internal, width, height, 0, up.format, up.type, t->m_pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (up.opaque)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &t->m_name);
        delete t;
        return nullptr;
    }
    m_textures.push_back(t);
    return t;
}

void GraphicsDevice::Forget(Texture* texture) {
    for (int s = 0; s < 2; ++s)
        if (m_state.tex[s] == texture) {
            Flush();
            m_state.tex[s] = nullptr;
        }
    m_textures.erase(std::remove(m_textures.begin(), m_textures.end(), texture), m_textures.end());
}

void GraphicsDevice::ReleaseTexture(Texture* texture) {
    if (!texture)
        return;
    if (GraphicsDevice* dev = texture->m_device) {
        dev->Flush();
        dev->Forget(texture);
        if (texture->m_name)
            glDeleteTextures(1, &texture->m_name);
        // OpenGL unbinds it and may hand the name out again.
        dev->m_impl->applied.stage[0].texture = dev->m_impl->applied.stage[1].texture = -1;
    }
    delete texture;
}

Texture::~Texture() = default;

bool Texture::Lock(LockedRect& out, const Rect* rect) {
    if (m_locked)
        return false;
    Rect r{0, 0, m_width, m_height};
    if (rect) {
        r = *rect;
        if (r.left < 0 || r.top < 0 || r.right > m_width || r.bottom > m_height || r.left >= r.right ||
            r.top >= r.bottom)
            return false;
    }
    m_locked = true;
    m_lockRect = r;
    out.pitch = m_pitch;
    out.bits =
        m_pixels.data() + static_cast<size_t>(r.top) * m_pitch + static_cast<size_t>(r.left) * BytesPerPixel(m_format);
    return true;
}

void Texture::Unlock() {
    if (!m_locked)
        return;
    m_locked = false;
    if (m_device)
        m_device->Upload(*this, m_lockRect);
}

void GraphicsDevice::Upload(Texture& texture, const Rect& r) {
    // What is already collected must see the old pixels.
    if (m_class != Class::None && (m_state.tex[0] == &texture || m_state.tex[1] == &texture))
        Flush();
    UploadFormat up = UploadFormatOf(texture.m_format);
    int bpp = BytesPerPixel(texture.m_format);
    glBindTexture(GL_TEXTURE_2D, texture.m_name);
    m_impl->applied.stage[0].texture = static_cast<int>(texture.m_name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.m_width);
    const uint8_t* src =
        texture.m_pixels.data() + static_cast<size_t>(r.top) * texture.m_pitch + static_cast<size_t>(r.left) * bpp;
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, up.format, up.type, src);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

bool VertexBuffer::Lock(uint32_t offset, uint32_t size, void** out, bool) {
    if (!out || offset > m_data.size() || (size && size > m_data.size() - offset))
        return false;
    m_locked = true;
    *out = m_data.data() + offset;
    return true;
}

VertexBuffer* GraphicsDevice::CreateVertexBuffer(uint32_t bytes) {
    if (bytes == 0)
        return nullptr;
    VertexBuffer* b = new VertexBuffer();
    b->m_data.assign(bytes, 0);
    return b;
}

void GraphicsDevice::ReleaseVertexBuffer(VertexBuffer* buffer) { delete buffer; }

void GraphicsDevice::SetStreamSource(VertexBuffer* buffer, uint32_t stride) {
    m_stream = buffer;
    m_streamStride = stride;
}

void GraphicsDevice::BeginScene() {}

void GraphicsDevice::EndScene() { Flush(); }

void GraphicsDevice::Clear(bool target, bool depth, uint32_t argb, float z) {
    Flush();
    GLbitfield bits = 0;
    if (target) {
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                     ((argb >> 24) & 0xFF) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        m_impl->applied.depthMask = 1;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits)
        glClear(bits);
}

void GraphicsDevice::DrawPrimitive(Primitive type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!m_stream || m_streamStride == 0)
        return;
    uint64_t need = (static_cast<uint64_t>(startVertex) + VerticesOf(type, primitiveCount)) * m_streamStride;
    if (need > m_stream->m_data.size())
        return;
    Append(type, primitiveCount, m_stream->m_data.data() + static_cast<size_t>(startVertex) * m_streamStride,
           m_streamStride, nullptr, 0, 0);
}

void GraphicsDevice::DrawPrimitiveUP(Primitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    if (!vertices || stride == 0)
        return;
    Append(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride, nullptr, 0, 0);
}

void GraphicsDevice::DrawIndexedPrimitiveUP(Primitive type, uint32_t minIndex, uint32_t vertexCount,
                                            uint32_t primitiveCount, const uint16_t* indices, const void* vertices,
                                            uint32_t stride) {
    if (!vertices || !indices || stride == 0 || vertexCount == 0)
        return;
    Append(type, primitiveCount, static_cast<const uint8_t*>(vertices) + static_cast<size_t>(minIndex) * stride, stride,
           indices, minIndex, vertexCount);
}

void GraphicsDevice::Append(Primitive type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride,
                            const uint16_t* indices, uint32_t minIndex, uint32_t vertexCount) {
    if (primitiveCount == 0)
        return;
    Class cls = type == Primitive::PointList                                    ? Class::Points
                : (type == Primitive::LineList || type == Primitive::LineStrip) ? Class::Lines
                                                                                : Class::Triangles;
    uint32_t refs = VerticesOf(type, primitiveCount);
    uint32_t count = indices ? vertexCount : refs;
    if (m_class != cls || m_indices.size() + refs * 3 > kMaxBatchIndices)
        Flush();
    m_class = cls;
    uint32_t size = m_state.format == VertexFormat::Screen2 ? kScreen2VertexSize : kScreenVertexSize;
    uint32_t base = m_vertexCount;
    size_t at = m_vertices.size();
    m_vertices.resize(at + static_cast<size_t>(count) * size);
    if (stride == size) {
        std::memcpy(m_vertices.data() + at, vertices, static_cast<size_t>(count) * size);
    } else {
        uint32_t n = std::min(stride, size);
        for (uint32_t i = 0; i < count; ++i) {
            std::memcpy(m_vertices.data() + at + static_cast<size_t>(i) * size,
                        vertices + static_cast<size_t>(i) * stride, n);
            if (n < size)
                std::memset(m_vertices.data() + at + static_cast<size_t>(i) * size + n, 0, size - n);
        }
    }
    m_vertexCount += count;
    // Index of reference i of the primitive; out-of-range indices fall back to the first vertex.
    auto ref = [&](uint32_t i) -> uint32_t {
        if (!indices)
            return base + i;
        uint32_t v = indices[i];
        return (v >= minIndex && v - minIndex < vertexCount) ? base + (v - minIndex) : base;
    };
    // A line whose ends coincide lights its pixel, as the game's renderer draws it:
    // its end moves just past the pixel's edge.
    auto line = [&](uint32_t a, uint32_t b) {
        const uint8_t* pa = m_vertices.data() + static_cast<size_t>(a) * size;
        const uint8_t* pb = m_vertices.data() + static_cast<size_t>(b) * size;
        if (std::memcmp(pa, pb, 8) == 0) {
            size_t end = m_vertices.size();
            m_vertices.resize(end + size);
            std::memcpy(m_vertices.data() + end, m_vertices.data() + static_cast<size_t>(b) * size, size);
            float x;
            std::memcpy(&x, m_vertices.data() + end, 4);
            x += 0.55f;
            std::memcpy(m_vertices.data() + end, &x, 4);
            b = m_vertexCount++;
        }
        m_indices.push_back(a);
        m_indices.push_back(b);
    };
    switch (type) {
    case Primitive::PointList:
    case Primitive::TriangleList:
        for (uint32_t i = 0; i < refs; ++i)
            m_indices.push_back(ref(i));
        break;
    case Primitive::LineList:
        for (uint32_t i = 0; i < primitiveCount; ++i)
            line(ref(2 * i), ref(2 * i + 1));
        break;
    case Primitive::LineStrip:
        for (uint32_t i = 0; i < primitiveCount; ++i)
            line(ref(i), ref(i + 1));
        break;
    case Primitive::TriangleStrip:
        for (uint32_t i = 0; i < primitiveCount; ++i) {
            bool odd = i & 1;
            m_indices.push_back(ref(odd ? i + 1 : i));
            m_indices.push_back(ref(odd ? i : i + 1));
            m_indices.push_back(ref(i + 2));
        }
        break;
    case Primitive::TriangleFan:
        for (uint32_t i = 0; i < primitiveCount; ++i) {
            m_indices.push_back(ref(0));
            m_indices.push_back(ref(i + 1));
            m_indices.push_back(ref(i + 2));
        }
        break;
    }
}

void GraphicsDevice::ApplyState() {
    Impl& gl = *m_impl;
    Impl::Applied& a = gl.applied;
    const State& s = m_state;
    auto rs = [&](RenderState r) { return s.rs[static_cast<int>(r)]; };
    // Only what differs from the last batch reaches OpenGL: every change costs the
    // software rasteriser a copy of its state.
    auto set = [&](int& slot, int value) {
        if (a.valid && slot == value)
            return false;
        slot = value;
        return true;
    };
    if (!a.valid) {
        glUseProgram(gl.program);
        glUniform2f(gl.uScale, 2.0f / m_settings.width, 2.0f / m_settings.height);
        glUniform1f(gl.uOffset, kPixelOffset);
    }
    int depthOn = rs(RenderState::ZEnable) ? 1 : 0;
    if (set(a.depthOn, depthOn))
        depthOn ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    if (set(a.depthFunc, static_cast<int>(GlCompare(rs(RenderState::ZFunc)))))
        glDepthFunc(static_cast<GLenum>(a.depthFunc));
    if (set(a.depthMask, rs(RenderState::ZWriteEnable) ? 1 : 0))
        glDepthMask(a.depthMask ? GL_TRUE : GL_FALSE);
    int blendOn = rs(RenderState::AlphaBlendEnable) ? 1 : 0;
    if (set(a.blendOn, blendOn))
        blendOn ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    int src = static_cast<int>(GlBlend(rs(RenderState::SrcBlend)));
    int dst = static_cast<int>(GlBlend(rs(RenderState::DestBlend)));
    bool srcChanged = set(a.blendSrc, src);
    if (set(a.blendDst, dst) || srcChanged)
        glBlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dst));
    int alphaFunc =
        rs(RenderState::AlphaTestEnable) ? static_cast<int>(rs(RenderState::AlphaFunc)) : int(CompareFunc::Always);
    if (set(a.alphaFunc, alphaFunc))
        glUniform1i(gl.uAlphaFunc, alphaFunc);
    if (set(a.alphaRef, static_cast<int>(rs(RenderState::AlphaRef) & 0xFF)))
        glUniform1i(gl.uAlphaRef, a.alphaRef);
    int uvSets = s.format == VertexFormat::Screen2 ? 2 : 1;
    for (int st = 0; st < 2; ++st) {
        const uint32_t* ss = s.ss[st];
        Texture* t = s.tex[st];
        Impl::Applied::Stage& as = a.stage[st];
        if (set(as.texture, t ? static_cast<int>(t->m_name) : 0)) {
            glActiveTexture(GL_TEXTURE0 + st);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(as.texture));
        }
        if (set(as.hasTexture, t && t->m_name ? 1 : 0))
            glUniform1i(st == 0 ? gl.uHasTex0 : gl.uHasTex1, as.hasTexture);
        int color[3] = {int(ss[int(StageState::ColorOp)]), int(ss[int(StageState::ColorArg1)]),
                        int(ss[int(StageState::ColorArg2)])};
        int alpha[3] = {int(ss[int(StageState::AlphaOp)]), int(ss[int(StageState::AlphaArg1)]),
                        int(ss[int(StageState::AlphaArg2)])};
        if (!a.valid || std::memcmp(color, as.color, sizeof color) != 0) {
            std::memcpy(as.color, color, sizeof color);
            glUniform3i(st == 0 ? gl.uColor0 : gl.uColor1, color[0], color[1], color[2]);
        }
        if (!a.valid || std::memcmp(alpha, as.alpha, sizeof alpha) != 0) {
            std::memcpy(as.alpha, alpha, sizeof alpha);
            glUniform3i(st == 0 ? gl.uAlpha0 : gl.uAlpha1, alpha[0], alpha[1], alpha[2]);
        }
        int index = static_cast<int>(ss[int(StageState::TexCoordIndex)]);
        if (set(as.uvSet, index < uvSets ? index : 0))
            glUniform1i(st == 0 ? gl.uUvSet0 : gl.uUvSet1, as.uvSet);
        uint32_t want[3] = {ss[int(StageState::AddressU)], ss[int(StageState::AddressV)],
                            ss[int(StageState::MagFilter)] * 4 + ss[int(StageState::MinFilter)]};
        if (std::memcmp(want, gl.samplerState[st], sizeof want) != 0) {
            std::memcpy(gl.samplerState[st], want, sizeof want);
            GLuint smp = gl.samplers[st];
            glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, GlAddress(want[0]));
            glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, GlAddress(want[1]));
            bool magLinear = ss[int(StageState::MagFilter)] == uint32_t(TextureFilter::Linear);
            bool minLinear = ss[int(StageState::MinFilter)] == uint32_t(TextureFilter::Linear);
            glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, minLinear ? GL_LINEAR : GL_NEAREST);
        }
        if (!a.valid)
            glBindSampler(st, gl.samplers[st]);
    }
    glActiveTexture(GL_TEXTURE0);
    if (set(a.vao, s.format == VertexFormat::Screen2 ? 1 : 0))
        glBindVertexArray(gl.vao[a.vao]);
    a.valid = true;
}

void GraphicsDevice::Flush() {
    if (m_class == Class::None || m_indices.empty()) {
        m_class = Class::None;
        m_vertices.clear();
        m_indices.clear();
        m_vertexCount = 0;
        return;
    }
    Impl& gl = *m_impl;
    ApplyState();
    size_t vbytes = m_vertices.size(), ibytes = m_indices.size() * sizeof(uint32_t);
    size_t voff = (gl.vboUsed + kVertexAlign - 1) / kVertexAlign * kVertexAlign;
    glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
    if (voff + vbytes > kRingBytes) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kRingBytes), nullptr, GL_STREAM_DRAW);
        voff = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(voff), static_cast<GLsizeiptr>(vbytes), m_vertices.data());
    gl.vboUsed = voff + vbytes;
    size_t ioff = gl.iboUsed;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo);
    if (ioff + ibytes > kRingBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kRingBytes), nullptr, GL_STREAM_DRAW);
        ioff = 0;
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(ioff), static_cast<GLsizeiptr>(ibytes),
                    m_indices.data());
    gl.iboUsed = ioff + ibytes;
    GLenum mode = m_class == Class::Points ? GL_POINTS : m_class == Class::Lines ? GL_LINES : GL_TRIANGLES;
    GLint stride = m_state.format == VertexFormat::Screen2 ? kScreen2VertexSize : kScreenVertexSize;
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_INT,
                             reinterpret_cast<void*>(ioff), static_cast<GLint>(voff / stride));
    ++m_batchCount;
    m_class = Class::None;
    m_vertices.clear();
    m_indices.clear();
    m_vertexCount = 0;
}

void GraphicsDevice::SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
    if (!red || !green || !blue)
        return;
    std::memcpy(m_gamma[0], red, sizeof m_gamma[0]);
    std::memcpy(m_gamma[1], green, sizeof m_gamma[1]);
    std::memcpy(m_gamma[2], blue, sizeof m_gamma[2]);
    m_gammaDirty = true;
}

void GraphicsDevice::Present() {
    Flush();
    Impl& gl = *m_impl;
    if (m_gammaDirty) {
        glBindTexture(GL_TEXTURE_2D, gl.rampTex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 3, GL_RED, GL_UNSIGNED_SHORT, m_gamma);
        m_gammaDirty = false;
    }
    int dw = 0, dh = 0;
    m_window->DrawableSize(dw, dh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Aspect-keeping fit with black bars.
    double scale = std::min(static_cast<double>(dw) / m_settings.width, static_cast<double>(dh) / m_settings.height);
    int w = std::max(1, static_cast<int>(std::lround(m_settings.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(m_settings.height * scale)));
    int x = (dw - w) / 2;
    int y = (dh - h) / 2;
    m_window->SetContentRect(x, y, w, h, m_settings.width, m_settings.height);
    float x0 = 2.0f * x / dw - 1.0f, x1 = 2.0f * (x + w) / dw - 1.0f;
    // The drawable's y grows upwards: the game's top edge is the higher one.
    float y1 = 1.0f - 2.0f * y / dh, y0 = 1.0f - 2.0f * (y + h) / dh;
    glUseProgram(gl.present);
    glUniform4f(gl.uRect, x0, y0, x1, y1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gl.colorTex);
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gl.rampTex);
    glBindSampler(1, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(gl.presentVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window->NativeHandle()));
    gl.applied.valid = false;
    glBindFramebuffer(GL_FRAMEBUFFER, gl.fbo);
    glViewport(0, 0, m_settings.width, m_settings.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
}

static bool Is16Bit(PixelFormat f) { return BytesPerPixel(f) == 2; }

static uint32_t Pack(uint32_t argb, PixelFormat f) {
    if (!Is16Bit(f))
        return argb | 0xFF000000u;
    uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (f == PixelFormat::X1R5G5B5)
        return 0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}

uint32_t GraphicsDevice::ReadPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= m_settings.width || y >= m_settings.height)
        return 0;
    Flush();
    uint32_t argb = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_impl->fbo);
    glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &argb);
    return Pack(argb, m_settings.backBufferFormat);
}

bool GraphicsDevice::ReadBackBuffer(std::vector<uint8_t>& pixels, int& pitch, PixelFormat& format) {
    Flush();
    int w = m_settings.width, h = m_settings.height;
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_impl->fbo);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
    format = m_settings.backBufferFormat == PixelFormat::A8R8G8B8 ? PixelFormat::X8R8G8B8 : m_settings.backBufferFormat;
    int bpp = BytesPerPixel(format);
    pitch = w * bpp;
    pixels.assign(static_cast<size_t>(pitch) * h, 0);
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t v = Pack(argb[i], format);
        if (bpp == 4)
            std::memcpy(pixels.data() + i * 4, &v, 4);
        else {
            uint16_t s = static_cast<uint16_t>(v);
            std::memcpy(pixels.data() + i * 2, &s, 2);
        }
    }
    return glGetError() == GL_NO_ERROR;
}

} // namespace Platform
