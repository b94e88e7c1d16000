// The graphics device's states and batches: state setting, what a batch draws with,
// collecting draw calls and issuing them.
#include "Platform/GraphicsDeviceImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {

// Always and unknown values give GL_ALWAYS. Passes and DepthPasses make the same choice on the
// CPU, and the three have to stay in step for the watched pixel to follow what is drawn.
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

// One, like a value outside the listed factors, gives GL_ONE.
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

// These two modes repeat the texture; ResolveState and GlAddress treat every other mode as
// clamping.
bool Wraps(uint32_t address) {
    return address == uint32_t(TextureAddress::Wrap) || address == uint32_t(TextureAddress::Mirror);
}

GLint GlAddress(int a) {
    if (a == int(TextureAddress::Wrap))
        return GL_REPEAT;
    if (a == int(TextureAddress::Mirror))
        return GL_MIRRORED_REPEAT;
    return GL_CLAMP_TO_EDGE;
}

// Number of vertices that count primitives refer to, which is also the number of indices an
// indexed draw reads: four triangles take 12 as a list but 6 as a strip or fan.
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
// Vertex data starts at multiples of the vertex size.
constexpr size_t kVertexAlign = kBatchVertexSize;
constexpr int kTextureArg = int(TextureArg::Texture);
constexpr int kDisable = int(TextureOp::Disable);

// Operation and arguments of a stage's colour or alpha as the fragment shader reads
// them: an argument its operation does not read is kAny.
void Combine(uint32_t op, uint32_t arg1, uint32_t arg2, int out[3]) {
    int o = static_cast<int>(op);
    // For SelectArg2 the result is {op, kAny, arg2}, so two draws that differ just in the unread
    // first argument can still share a batch.
    bool first = o == int(TextureOp::SelectArg1) || o == int(TextureOp::Modulate) || o == int(TextureOp::Modulate2X) ||
                 o == int(TextureOp::Add);
    bool second = o != int(TextureOp::SelectArg1);
    out[0] = o;
    out[1] = first ? static_cast<int>(arg1) : kAny;
    out[2] = second ? static_cast<int>(arg2) : kAny;
}

// Whether the vertices' coordinate pair lies on the texture, give or take half a texel,
// where the atlas border reads as clamping would.
bool CoordinatesInside(const uint8_t* v, uint32_t count, uint32_t stride, int set, float slackU, float slackV) {
    // Texture coordinates start at byte 20 of a vertex with 8 bytes a pair, so set 1 starts at
    // byte 28.
    const uint32_t at = 20 + 8 * static_cast<uint32_t>(set);
    if (stride < at + 8)
        return true; // the pair is not given: it reads as zero
    for (uint32_t i = 0; i < count; ++i, v += stride) {
        float uv[2];
        std::memcpy(uv, v + at, sizeof uv);
        // Written as a negated range test so that a NaN coordinate counts as outside. For a
        // texture 64 texels wide the slack is 0.5 / 64, so u may run from -0.0078 to 1.0078.
        if (!(uv[0] >= -slackU && uv[0] <= 1.0f + slackU && uv[1] >= -slackV && uv[1] <= 1.0f + slackV))
            return false;
    }
    return true;
}

// Whether a draw that needs want can join the batch collected with batch: every field
// both care about agrees. The batch then also holds what the draw fixes.
bool MergeInto(GlState& batch, const GlState& want) {
    int* b = reinterpret_cast<int*>(&batch);
    const int* w = reinterpret_cast<const int*>(&want);
    constexpr size_t n = sizeof(GlState) / sizeof(int);
    // The whole state is compared before anything changes: on a conflict the batch must stay as it
    // was, because Append then flushes it with its own state.
    for (size_t i = 0; i < n; ++i)
        if (w[i] != kAny && b[i] != kAny && w[i] != b[i])
            return false;
    // Fields the batch had left open take the draw's value, which later draws must then match.
    for (size_t i = 0; i < n; ++i)
        if (b[i] == kAny)
            b[i] = w[i];
    return true;
}

} // namespace

// MergeInto and ForgetApplied walk GlState as a plain array of ints, so a new member has to be an
// int or an array of ints.
static_assert(sizeof(GlState) % sizeof(int) == 0, "GlState holds ints only");

// Makes the next ApplyState send its state again: kUnknown stands in each slot so that wanted
// values compare as different, and the cleared flag has the program, samplers and vertex array
// bound anew. samplerState is left alone, because those settings live in the sampler objects and
// not in the bindings.
void GraphicsDevice::Impl::ForgetApplied() {
    int* f = reinterpret_cast<int*>(&applied);
    std::fill(f, f + sizeof applied / sizeof(int), kUnknown);
    appliedValid = false;
    atlasBound = 0;
}

// Records the value without touching OpenGL. The next Append sees m_stateDirty and resolves the
// state once, however many setters ran in between. An unchanged value or an unknown state is
// ignored, which spares that work.
void GraphicsDevice::SetRenderState(RenderState state, uint32_t value) {
    int i = static_cast<int>(state);
    if (i < 0 || i >= static_cast<int>(RenderState::Count) || m_state.rs[i] == value)
        return;
    m_state.rs[i] = value;
    m_stateDirty = true;
}

uint32_t GraphicsDevice::GetRenderState(RenderState state) const {
    int i = static_cast<int>(state);
    return i >= 0 && i < static_cast<int>(RenderState::Count) ? m_state.rs[i] : 0;
}

void GraphicsDevice::SetTextureStageState(int stage, StageState state, uint32_t value) {
    int i = static_cast<int>(state);
    if (stage < 0 || stage > 1 || i < 0 || i >= static_cast<int>(StageState::Count) || m_state.ss[stage][i] == value)
        return;
    m_state.ss[stage][i] = value;
    m_stateDirty = true;
}

uint32_t GraphicsDevice::GetTextureStageState(int stage, StageState state) const {
    int i = static_cast<int>(state);
    if (stage < 0 || stage > 1 || i < 0 || i >= static_cast<int>(StageState::Count))
        return 0;
    return m_state.ss[stage][i];
}

// Compares the pointer alone, so new pixels in the texture already set do not mark the state dirty
// here.
void GraphicsDevice::SetTexture(int stage, Texture* texture) {
    if (stage < 0 || stage > 1 || m_state.tex[stage] == texture)
        return;
    m_state.tex[stage] = texture;
    m_stateDirty = true;
}

Texture* GraphicsDevice::GetTexture(int stage) const { return stage >= 0 && stage <= 1 ? m_state.tex[stage] : nullptr; }

void GraphicsDevice::SetVertexFormat(VertexFormat format) {
    if (m_state.format == format)
        return;
    m_state.format = format;
    m_stateDirty = true;
}

void GraphicsDevice::SetViewport(const Viewport& viewport) {
    // The viewport ends up as the scissor rectangle. Position is clamped before size because the
    // size limits depend on it: on a target 800 wide, x = 700 with width 200 becomes width 100.
    Viewport v = viewport;
    v.x = std::clamp(v.x, 0, m_settings.width);
    v.y = std::clamp(v.y, 0, m_settings.height);
    v.width = std::clamp(v.width, 0, m_settings.width - v.x);
    v.height = std::clamp(v.height, 0, m_settings.height - v.y);
    bool moved =
        v.x != m_viewport.x || v.y != m_viewport.y || v.width != m_viewport.width || v.height != m_viewport.height;
    m_viewport = v;
    m_stateDirty |= moved;
}

// Applied to vertices as Append copies them, so those already collected keep their depth and the
// batch need not end. A below of zero or less turns raising off.
void GraphicsDevice::SetRaisedDepth(float below, float depth) {
    m_raiseBelow = below;
    m_raiseTo = depth;
}

// Leaves the state clean: buffer and stride matter to DrawPrimitive alone, which has the vertices
// copied at that moment.
void GraphicsDevice::SetStreamSource(VertexBuffer* buffer, uint32_t stride) {
    m_stream = buffer;
    m_streamStride = stride;
}

void GraphicsDevice::ResolveState() {
    Impl& gl = *m_impl;
    const State& s = m_state;
    auto rs = [&](RenderState r) { return s.rs[static_cast<int>(r)]; };
    auto ss = [&](int st, StageState e) { return s.ss[st][static_cast<int>(e)]; };
    const uint32_t uvSets = s.format == VertexFormat::Screen2 ? 2 : 1;

    // Which stages run and read their texture, as the fragment shader evaluates them.
    struct Use {
        bool runs = false, samples = false;
        int color[3] = {kAny, kAny, kAny}, alpha[3] = {kAny, kAny, kAny};
        int uvSet = 0;
    } use[2];
    for (int st = 0; st < 2; ++st) {
        Use& u = use[st];
        // Stage 1 runs just when stage 0 does.
        bool reached = st == 0 || use[0].runs;
        u.runs = reached && ss(st, StageState::ColorOp) != uint32_t(kDisable);
        if (!u.runs) {
            // The first stage that is off must tell the shader so. A stage behind it is not
            // reached, and its fields stay open: with stage 0 off, stage 1 is kAny throughout.
            if (reached)
                u.color[0] = kDisable;
            continue;
        }
        Combine(ss(st, StageState::ColorOp), ss(st, StageState::ColorArg1), ss(st, StageState::ColorArg2), u.color);
        if (ss(st, StageState::AlphaOp) == uint32_t(kDisable))
            u.alpha[0] = kDisable;
        else
            Combine(ss(st, StageState::AlphaOp), ss(st, StageState::AlphaArg1), ss(st, StageState::AlphaArg2), u.alpha);
        // A texture matters when an argument the operation reads names it; Combine has already
        // replaced the unread ones with kAny.
        u.samples = u.color[1] == kTextureArg || u.color[2] == kTextureArg || u.alpha[1] == kTextureArg ||
                    u.alpha[2] == kTextureArg;
        uint32_t index = ss(st, StageState::TexCoordIndex);
        // Only Screen2 vertices carry a second coordinate pair. An index the format lacks falls
        // back to the first pair.
        u.uvSet = index < uvSets ? static_cast<int>(index) : 0;
    }

    // Draws the atlas cannot serve take the texture out of it.
    Texture* t0 = s.tex[0];
    Texture* t1 = s.tex[1];
    // A texture drawn before it was ever unlocked shows its pixels as they are.
    for (int st = 0; st < 2; ++st)
        if (use[st].samples && s.tex[st] && s.tex[st]->m_pending)
            UploadPending(*s.tex[st]);
    if (use[1].samples && t1 && t1->m_page >= 0)
        MoveOutOfAtlas(*t1);
    if (use[0].samples && t0 && t0->m_page >= 0) {
        // Repeating would wrap at the edge of the shared page instead of at the texture's own
        // edge, so one repeating axis is enough to take the texture out.
        bool wraps = Wraps(ss(0, StageState::AddressU)) || Wraps(ss(0, StageState::AddressV));
        bool linear = ss(0, StageState::MagFilter) == uint32_t(TextureFilter::Linear) ||
                      ss(0, StageState::MinFilter) == uint32_t(TextureFilter::Linear);
        // Its remapped coordinates would be stage 1's too.
        bool shared = use[1].samples && t1 && GlName(*t1) && use[1].uvSet == use[0].uvSet;
        if (wraps || linear || shared)
            MoveOutOfAtlas(*t0);
    }

    GlState& k = gl.wanted;
    k.scissor[0] = m_viewport.x;
    k.scissor[1] = m_viewport.y;
    k.scissor[2] = m_viewport.width;
    k.scissor[3] = m_viewport.height;
    // Without the depth test nothing is written either.
    k.depthOn = rs(RenderState::ZEnable) ? 1 : 0;
    // With the test off, the comparison and the write flag have no effect, so they stay open and
    // draws that differ in them still merge.
    k.depthFunc = k.depthOn ? static_cast<int>(GlCompare(rs(RenderState::ZFunc))) : kAny;
    k.depthMask = k.depthOn ? (rs(RenderState::ZWriteEnable) ? 1 : 0) : kAny;
    k.blendOn = rs(RenderState::AlphaBlendEnable) ? 1 : 0;
    k.blendFunc[0] = k.blendOn ? static_cast<int>(GlBlend(rs(RenderState::SrcBlend))) : kAny;
    k.blendFunc[1] = k.blendOn ? static_cast<int>(GlBlend(rs(RenderState::DestBlend))) : kAny;
    // The alpha test travels with the vertices, so units and houses share batches.
    const uint32_t func = rs(RenderState::AlphaTestEnable) ? rs(RenderState::AlphaFunc) : uint32_t(CompareFunc::Always);
    // Relies on CompareFunc listing the functions that use the reference in a row from Less to
    // GreaterEqual. For the others the reference is left out of the word; otherwise its low 8 bits
    // are packed above the function.
    const bool compares = func >= uint32_t(CompareFunc::Less) && func <= uint32_t(CompareFunc::GreaterEqual);
    gl.word = (func & 15u) | (compares ? (rs(RenderState::AlphaRef) & 0xFFu) << kWordRefShift : 0u);
    // A page read for the first time gets its layer; when the array cannot grow, the
    // texture goes out of the atlas.
    if (use[0].samples && t0 && t0->m_page >= 0 && !MakePageResident(*t0))
        MoveOutOfAtlas(*t0);
    // Reads m_page again, because the calls above may have moved the texture out.
    const bool atlas0 = use[0].samples && t0 && t0->m_page >= 0;
    for (int st = 0; st < 2; ++st) {
        const Use& u = use[st];
        GlState::Stage& o = k.stage[st];
        std::memcpy(o.color, u.color, sizeof o.color);
        std::memcpy(o.alpha, u.alpha, sizeof o.alpha);
        Texture* t = s.tex[st];
        uint32_t name = t ? GlName(*t) : 0;
        // A stage that reads a texture but has none must say 0; one that reads none leaves the
        // field open.
        o.hasTexture = u.samples ? (name ? 1 : 0) : kAny;
        bool reads = u.samples && name;
        o.texture = reads ? static_cast<int>(name) : kAny;
        o.uvSet = reads ? u.uvSet : kAny;
        // The atlas is bound on a unit of its own and read through the vertex word.
        if (st == 0 && atlas0) {
            // Left open so that an atlas draw can join a batch that has a texture of its own bound
            // at stage 0. The vertex word tells the two apart.
            o.hasTexture = o.texture = kAny;
            o.sampler[0] = o.sampler[1] = o.sampler[2] = kAny;
        } else if (reads) {
            auto address = [](uint32_t a) { return Wraps(a) ? static_cast<int>(a) : int(TextureAddress::Clamp); };
            auto linear = [](uint32_t f) { return f == uint32_t(TextureFilter::Linear) ? 1 : 0; };
            o.sampler[0] = address(ss(st, StageState::AddressU));
            o.sampler[1] = address(ss(st, StageState::AddressV));
            // Packs both filters into one value: 3 is linear for both, 2 linear for magnifying
            // alone. ApplyState takes the bits apart again.
            o.sampler[2] = linear(ss(st, StageState::MagFilter)) * 2 + linear(ss(st, StageState::MinFilter));
        } else {
            o.sampler[0] = o.sampler[1] = o.sampler[2] = kAny;
        }
    }

    Impl::Remap& m = gl.remap;
    m.on = atlas0;
    if (m.on) {
        m.layer = static_cast<uint32_t>(gl.pages[static_cast<size_t>(t0->m_page)]->layer);
        const float page = static_cast<float>(kAtlasPageSize);
        m.set = use[0].uvSet;
        // Scale and offset from texture to page coordinates. If the page were 1024 texels wide, a
        // texture 64 wide at x = 128 would give su = 0.0625 and ou = 0.125, so u = 0.5 becomes
        // 0.15625.
        m.su = static_cast<float>(t0->m_width) / page;
        m.ou = static_cast<float>(t0->m_atlasX) / page;
        m.sv = static_cast<float>(t0->m_height) / page;
        m.ov = static_cast<float>(t0->m_atlasY) / page;
        // Half a texel in the texture's own coordinates, for CoordinatesInside, which checks them
        // before they are remapped.
        m.slackU = 0.5f / static_cast<float>(t0->m_width);
        m.slackV = 0.5f / static_cast<float>(t0->m_height);
    }
    m_stateDirty = false;
}

// Tells whether the draws still being collected read the given texture name, and so whether it can
// change without altering them. Atlas draws leave the stage's texture field open, so the atlas is
// answered from batchAtlas instead.
bool GraphicsDevice::BatchUses(uint32_t name) const {
    if (m_class == Class::None || name == 0)
        return false;
    if (name == m_impl->atlas)
        return m_impl->batchAtlas;
    const GlState& b = m_impl->batch;
    return b.stage[0].texture == static_cast<int>(name) || b.stage[1].texture == static_cast<int>(name);
}

// Sets the rectangle on its own for Clear, which issues no batch. It records the result in applied
// so that the next ApplyState does not send it again.
void GraphicsDevice::ApplyScissor() {
    Impl& gl = *m_impl;
    int want[4] = {m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height};
    if (std::memcmp(want, gl.applied.scissor, sizeof want) == 0)
        return;
    std::memcpy(gl.applied.scissor, want, sizeof want);
    // The target's row 0 is the game's top row, so the rectangle needs no flip.
    glScissor(want[0], want[1], want[2], want[3]);
}

// Sends gl.batch and not gl.wanted: when a draw that does not fit ends a batch, wanted already
// describes that draw.
void GraphicsDevice::ApplyState() {
    Impl& gl = *m_impl;
    GlState& a = gl.applied;
    const GlState& k = gl.batch;
    // Runs once after ForgetApplied. The scale spreads the target over the 2 units of clip space:
    // at a width of 800 a pixel is 0.0025.
    if (!gl.appliedValid) {
        glUseProgram(gl.program);
        glUniform2f(gl.uScale, 2.0f / m_settings.width, 2.0f / m_settings.height);
        glUniform1f(gl.uOffset, kPixelOffset);
        glBindSampler(0, gl.samplers[0]);
        glBindSampler(1, gl.samplers[1]);
        glBindSampler(kAtlasUnit, gl.samplers[2]);
        glBindVertexArray(gl.vao[gl.ring]);
        gl.appliedValid = true;
    }
    // Only what differs from what OpenGL holds reaches it: every change costs the
    // software rasteriser a copy of its state.
    auto set = [](int& slot, int value) {
        // An open value leaves both the slot and OpenGL alone, so the slot keeps telling what is
        // really set.
        if (value == kAny || slot == value)
            return false;
        slot = value;
        return true;
    };
    // A group of values set in one call: sent when a value that matters differs.
    auto setGroup = [](int* slots, const int* values, int n) {
        bool differs = false;
        for (int i = 0; i < n; ++i)
            differs |= values[i] != kAny && values[i] != slots[i];
        // The whole group is copied, kAny included, because the whole group is sent. A later batch
        // for which such a value matters then sees a difference and sends it.
        if (differs)
            std::copy(values, values + n, slots);
        return differs;
    };
    if (setGroup(a.scissor, k.scissor, 4))
        glScissor(k.scissor[0], k.scissor[1], k.scissor[2], k.scissor[3]);
    if (set(a.depthOn, k.depthOn))
        k.depthOn ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    if (set(a.depthFunc, k.depthFunc))
        glDepthFunc(static_cast<GLenum>(k.depthFunc));
    if (set(a.depthMask, k.depthMask))
        glDepthMask(k.depthMask ? GL_TRUE : GL_FALSE);
    if (set(a.blendOn, k.blendOn))
        k.blendOn ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    if (setGroup(a.blendFunc, k.blendFunc, 2))
        glBlendFunc(static_cast<GLenum>(k.blendFunc[0]), static_cast<GLenum>(k.blendFunc[1]));
    // The atlas is no field of GlState, so its binding is tracked separately through atlasBound.
    if (gl.batchAtlas && gl.atlasBound != gl.atlas) {
        gl.BindAtlas();
        ++m_counters.binds;
    }
    for (int st = 0; st < 2; ++st) {
        const GlState::Stage& ks = k.stage[st];
        GlState::Stage& as = a.stage[st];
        if (set(as.texture, ks.texture)) {
            glActiveTexture(GL_TEXTURE0 + st);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(ks.texture));
            ++m_counters.binds;
        }
        if (set(as.hasTexture, ks.hasTexture))
            glUniform1i(st == 0 ? gl.uHasTex0 : gl.uHasTex1, ks.hasTexture);
        if (setGroup(as.color, ks.color, 3))
            glUniform3i(st == 0 ? gl.uColor0 : gl.uColor1, ks.color[0], ks.color[1], ks.color[2]);
        if (setGroup(as.alpha, ks.alpha, 3))
            glUniform3i(st == 0 ? gl.uAlpha0 : gl.uAlpha1, ks.alpha[0], ks.alpha[1], ks.alpha[2]);
        if (set(as.uvSet, ks.uvSet))
            glUniform1i(st == 0 ? gl.uUvSet0 : gl.uUvSet1, ks.uvSet);
        // Sampler objects keep their settings across Present.
        if (setGroup(gl.samplerState[st], ks.sampler, 3)) {
            GLuint smp = gl.samplers[st];
            glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, GlAddress(ks.sampler[0]));
            glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, GlAddress(ks.sampler[1]));
            glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, (ks.sampler[2] & 2) ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, (ks.sampler[2] & 1) ? GL_LINEAR : GL_NEAREST);
        }
    }
    // The loop may have left unit 1 active; code that binds a texture afterwards can count on unit
    // 0.
    glActiveTexture(GL_TEXTURE0);
}

void GraphicsDevice::BeginScene() {}

// Issues what is still collected, so the target is complete when the scene ends.
void GraphicsDevice::EndScene() { Flush(); }

void GraphicsDevice::Clear(bool target, bool depth, uint32_t argb, float z) {
    // Draws collected earlier must reach the target before it is cleared, or they would appear on
    // top of the cleared picture.
    Flush();
    // glClear obeys the scissor rectangle, which limits the clear to the viewport.
    ApplyScissor();
    GLbitfield bits = 0;
    if (target) {
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                     ((argb >> 24) & 0xFF) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // A whole clear is what a pixel watched from now on starts with.
        if (m_viewport.x == 0 && m_viewport.y == 0 && m_viewport.width == m_settings.width &&
            m_viewport.height == m_settings.height)
            m_impl->watchCleared = std::clamp(z, 0.0f, 1.0f);
        // Follows the same limit: the watched pixel's depth is reset just when it lies inside the
        // viewport.
        if (m_watch.on && m_watch.x >= m_viewport.x && m_watch.x < m_viewport.x + m_viewport.width &&
            m_watch.y >= m_viewport.y && m_watch.y < m_viewport.y + m_viewport.height)
            m_watch.depth = std::clamp(z, 0.0f, 1.0f);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        // glClear leaves depth untouched while depth writes are masked. Recording the new mask in
        // applied lets the next batch without depth writes turn them off again.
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
    // Computed in 64 bits so that large arguments cannot wrap past the check. Starting at vertex
    // 10, four listed triangles need 22 vertices, and a draw that runs past the buffer is dropped
    // whole.
    uint64_t need = (static_cast<uint64_t>(startVertex) + VerticesOf(type, primitiveCount)) * m_streamStride;
    if (need > m_stream->m_data.size())
        return;
    Append(type, primitiveCount, m_stream->m_data.data() + static_cast<size_t>(startVertex) * m_streamStride,
           m_streamStride, nullptr, 0, 0);
}

// The vertices are copied before this returns, so the caller may reuse its memory at once. It must
// hold as many vertices as the primitives refer to.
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
    // Only the used range is copied, starting at minIndex: with minIndex 100 and vertexCount 4,
    // index 102 means the third copied vertex. Append gets minIndex to shift the indices to match.
    Append(type, primitiveCount, static_cast<const uint8_t*>(vertices) + static_cast<size_t>(minIndex) * stride, stride,
           indices, minIndex, vertexCount);
}

// Adds one draw to the current batch, or flushes and starts a new one when the primitive class,
// the size or the state does not fit. Vertices are copied into the batch layout, and strips and
// fans are unrolled into plain lists, so that draws of different types end up in one index list.
// OpenGL sees none of it until Flush.
void GraphicsDevice::Append(Primitive type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride,
                            const uint16_t* indices, uint32_t minIndex, uint32_t vertexCount) {
    if (primitiveCount == 0)
        return;
    Class cls = type == Primitive::PointList                                    ? Class::Points
                : (type == Primitive::LineList || type == Primitive::LineStrip) ? Class::Lines
                                                                                : Class::Triangles;
    uint32_t refs = VerticesOf(type, primitiveCount);
    uint32_t count = indices ? vertexCount : refs;
    Impl& gl = *m_impl;
    if (m_stateDirty)
        ResolveState();
    const Impl::Remap& remap = gl.remap;
    // Coordinates outside the texture would read its neighbours on the page. The texture then
    // leaves the atlas, and the state is resolved again because the texture name and the remapping
    // have changed.
    if (remap.on && !CoordinatesInside(vertices, count, stride, remap.set, remap.slackU, remap.slackV)) {
        MoveOutOfAtlas(*m_state.tex[0]);
        ResolveState();
    }
    // refs * 3 is an upper bound for the indices this draw adds: a strip of n triangles adds 3n,
    // with refs at n + 2. A draw above the limit by itself still goes in whole.
    if (m_class != cls || m_indices.size() + refs * 3 > kMaxBatchIndices)
        Flush();
    // The first draw sets the batch's state; later ones have to merge into it.
    if (m_class == Class::None)
        gl.batch = gl.wanted;
    else if (!MergeInto(gl.batch, gl.wanted)) {
        Flush();
        gl.batch = gl.wanted;
    }
    m_class = cls;
    // Once one draw of the batch reads the atlas, the atlas must be bound for all of it.
    gl.batchAtlas |= remap.on;
    const uint32_t word = gl.word | (remap.on ? kWordAtlasBit | remap.layer << kWordLayerShift : 0u);
    const uint32_t given = m_state.format == VertexFormat::Screen2 ? kScreen2VertexSize : kScreenVertexSize;
    constexpr uint32_t size = kBatchVertexSize;
    uint32_t base = m_vertexCount;
    size_t at = m_vertices.size();
    const size_t firstIndex = m_indices.size();
    m_vertices.resize(at + static_cast<size_t>(count) * size);
    // A stride shorter than the format gives fewer bytes, a longer one has its surplus skipped;
    // the gap up to the word is zeroed.
    const uint32_t n = std::min(stride, given);
    const bool raise = m_raiseBelow > 0.0f;
    // Each vertex is written once: the game's bytes, zeros for a pair not given, the word,
    // then the raised depth and the atlas coordinates in place.
    uint8_t* d = m_vertices.data() + at;
    const uint8_t* src = vertices;
    for (uint32_t i = 0; i < count; ++i, d += size, src += stride) {
        // Both branches give the same result; constant sizes let the compiler expand this common
        // copy in place.
        if (n == kScreenVertexSize) {
            std::memcpy(d, src, kScreenVertexSize);
            std::memset(d + kScreenVertexSize, 0, kVertexWordAt - kScreenVertexSize);
        } else {
            std::memcpy(d, src, n);
            std::memset(d + n, 0, kVertexWordAt - n);
        }
        std::memcpy(d + kVertexWordAt, &word, sizeof word);
        if (raise) {
            float z;
            // Depth is the third float of a vertex, at byte 8.
            std::memcpy(&z, d + 8, sizeof z);
            if (z < m_raiseBelow)
                std::memcpy(d + 8, &m_raiseTo, sizeof z);
        }
        if (remap.on) {
            // Texel (0, 0) of the texture lies at (ou, ov) of the page.
            uint8_t* uv = d + 20 + 8 * remap.set;
            float c[2];
            std::memcpy(c, uv, sizeof c);
            c[0] = c[0] * remap.su + remap.ou;
            c[1] = c[1] * remap.sv + remap.ov;
            std::memcpy(uv, c, sizeof c);
        }
    }
    // Raised before any line is built: line() appends extra vertices behind these and numbers them
    // from m_vertexCount, which must match the number stored.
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
        // Compares x and y bit for bit and ignores depth and colour.
        if (std::memcmp(pa, pb, 8) == 0) {
            size_t end = m_vertices.size();
            m_vertices.resize(end + size);
            // Works on a copy, since the original may also belong to the neighbouring line of a
            // strip. The resize may have moved the storage, so the address is taken afresh instead
            // of using pb.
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
    case Primitive::TriangleList: {
        m_indices.resize(firstIndex + refs);
        uint32_t* out = m_indices.data() + firstIndex;
        if (!indices) {
            for (uint32_t i = 0; i < refs; ++i)
                out[i] = base + i;
            break;
        }
        // Below minIndex the difference wraps past vertexCount.
        for (uint32_t i = 0; i < refs; ++i) {
            // With minIndex 100, index 98 becomes 4294967294, which is not below vertexCount, so
            // the one comparison catches both ends and the first vertex is used.
            const uint32_t v = static_cast<uint32_t>(indices[i]) - minIndex;
            out[i] = base + (v < vertexCount ? v : 0u);
        }
        break;
    }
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
            // Odd triangles swap their first two vertices so that the whole strip keeps one
            // winding: 0 1 2, then 2 1 3, then 2 3 4.
            bool odd = i & 1;
            m_indices.push_back(ref(odd ? i + 1 : i));
            m_indices.push_back(ref(odd ? i : i + 1));
            m_indices.push_back(ref(i + 2));
        }
        break;
    case Primitive::TriangleFan:
        for (uint32_t i = 0; i < primitiveCount; ++i) {
            // Vertex 0 is shared by the whole fan: 0 1 2, then 0 2 3.
            m_indices.push_back(ref(0));
            m_indices.push_back(ref(i + 1));
            m_indices.push_back(ref(i + 2));
        }
        break;
    }
    // firstIndex limits the check to the triangles just added. It runs on the stored vertices, so
    // raised depth is taken into account and atlas coordinates have to be mapped back.
    if (m_watch.on && cls == Class::Triangles)
        WatchTriangles(firstIndex, size);
}

void GraphicsDevice::WatchPixel(int x, int y) {
    // A position outside the target turns the watch off.
    m_watch.on = x >= 0 && y >= 0 && x < m_settings.width && y < m_settings.height;
    // Depth writes since the clear are not known: the view turns them on only after this.
    m_watch.depth = m_impl->watchCleared;
    m_watch.x = x;
    m_watch.y = y;
}

namespace {

// The alpha of a texel of a texture's own copy of its pixels.
int TexelAlpha(const uint8_t* texel, PixelFormat format) {
    uint16_t v16 = 0;
    switch (format) {
    case PixelFormat::A8R8G8B8:
        // The format is a little-endian 32-bit value, so alpha is its last byte.
        return texel[3];
    case PixelFormat::A4R4G4B4:
        std::memcpy(&v16, texel, 2);
        // Spreads 4 bits over the 8-bit range: 15 * 17 is 255 and 8 * 17 is 136.
        return (v16 >> 12) * 17;
    case PixelFormat::A1R5G5B5:
        std::memcpy(&v16, texel, 2);
        return (v16 & 0x8000) ? 255 : 0;
    default:
        return 255;
    }
}

// The alpha test on the CPU, with both values from 0 to 255. Always and unknown functions pass, as
// in GlCompare.
bool Passes(uint32_t func, int value, int ref) {
    switch (static_cast<CompareFunc>(func)) {
    case CompareFunc::Never:
        return false;
    case CompareFunc::Less:
        return value < ref;
    case CompareFunc::Equal:
        return value == ref;
    case CompareFunc::LessEqual:
        return value <= ref;
    case CompareFunc::Greater:
        return value > ref;
    case CompareFunc::NotEqual:
        return value != ref;
    case CompareFunc::GreaterEqual:
        return value >= ref;
    default:
        return true;
    }
}

bool DepthPasses(uint32_t func, float z, float stored) {
    switch (static_cast<CompareFunc>(func)) {
    case CompareFunc::Never:
        return false;
    case CompareFunc::Less:
        return z < stored;
    case CompareFunc::Equal:
        return z == stored;
    case CompareFunc::LessEqual:
        return z <= stored;
    case CompareFunc::Greater:
        return z > stored;
    case CompareFunc::NotEqual:
        return z != stored;
    case CompareFunc::GreaterEqual:
        return z >= stored;
    default:
        return true;
    }
}

} // namespace

// Works out on the CPU what the new triangles do to the one watched pixel, so that nothing has to
// be read back from OpenGL. For each triangle it repeats coverage, depth test, stage 0 alpha and
// alpha test, then keeps the depth and counts the colour writes. It uses the current render state,
// so it must run while that still belongs to the draw, which is why Append calls it at once.
void GraphicsDevice::WatchTriangles(size_t firstIndex, uint32_t size) {
    Watch& w = m_watch;
    const Viewport& v = m_viewport;
    // The scissor would cut off a pixel outside the viewport, so no triangle can touch it.
    if (w.x < v.x || w.x >= v.x + v.width || w.y < v.y || w.y >= v.y + v.height)
        return;
    auto rs = [&](RenderState r) { return m_state.rs[static_cast<int>(r)]; };
    auto ss = [&](StageState e) { return m_state.ss[0][static_cast<int>(e)]; };
    const bool blends = rs(RenderState::AlphaBlendEnable) != 0;
    // Blending zero and one leaves the colour as it was (and may still write depth).
    const bool keepsColour = blends && rs(RenderState::SrcBlend) == uint32_t(BlendFactor::Zero) &&
                             rs(RenderState::DestBlend) == uint32_t(BlendFactor::One);
    // The pixel's centre, where OpenGL samples it, in the game's coordinates.
    const float px = static_cast<float>(w.x) + 0.5f - kPixelOffset, py = static_cast<float>(w.y) + 0.5f - kPixelOffset;
    const Impl::Remap& remap = m_impl->remap;
    Texture* tex = m_state.tex[0];
    const uint32_t alphaOp = ss(StageState::AlphaOp);
    const bool colourRuns = ss(StageState::ColorOp) != uint32_t(TextureOp::Disable);
    auto arg = [&](uint32_t a, int texAlpha, int diffuse) {
        return a == uint32_t(TextureArg::Texture) ? texAlpha : diffuse;
    };
    for (size_t i = firstIndex; i + 2 < m_indices.size(); i += 3) {
        const uint8_t* p[3];
        float x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = m_vertices.data() + static_cast<size_t>(m_indices[i + k]) * size;
            std::memcpy(&x[k], p[k], 4);
            std::memcpy(&y[k], p[k] + 4, 4);
        }
        // Most triangles lie away from the pixel: their bounds tell it before any division.
        if (px < std::min({x[0], x[1], x[2]}) || px > std::max({x[0], x[1], x[2]}) ||
            py < std::min({y[0], y[1], y[2]}) || py > std::max({y[0], y[1], y[2]}))
            continue;
        // Twice the signed area. Zero means the triangle has no inside, and the division below
        // needs it to be nonzero.
        const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (area == 0.0f)
            continue;
        float b[3];
        // Weights of the three corners at the pixel, which add up to 1; a negative one means the
        // pixel is outside. Dividing by the signed area cancels the winding, so both directions
        // count.
        b[0] = ((x[1] - px) * (y[2] - py) - (x[2] - px) * (y[1] - py)) / area;
        b[1] = ((x[2] - px) * (y[0] - py) - (x[0] - px) * (y[2] - py)) / area;
        b[2] = 1.0f - b[0] - b[1];
        if (b[0] < 0.0f || b[1] < 0.0f || b[2] < 0.0f)
            continue;
        auto lerp = [&](size_t offset) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) {
                float f;
                std::memcpy(&f, p[k] + offset, 4);
                sum += b[k] * f;
            }
            return sum;
        };
        const float z = lerp(8);
        const bool depthOn = rs(RenderState::ZEnable) != 0;
        // w.depth holds what earlier triangles left, including those of this draw, so the
        // triangles must be taken in index order.
        if (depthOn && !DepthPasses(rs(RenderState::ZFunc), z, w.depth))
            continue;
        // The fragment's alpha as stage 0 makes it.
        uint32_t colour[3];
        for (int k = 0; k < 3; ++k)
            std::memcpy(&colour[k], p[k] + 16, 4);
        // Alpha is the top byte of the colour at byte 16; adding 0.5 rounds the blend to the
        // nearest whole value.
        const int diffuse =
            static_cast<int>(b[0] * (colour[0] >> 24) + b[1] * (colour[1] >> 24) + b[2] * (colour[2] >> 24) + 0.5f);
        // Without a texture, or without its own copy of the pixels, the texel counts as opaque.
        int texAlpha = 255;
        if (tex && !tex->m_pixels.empty()) {
            float u = lerp(20 + 8 * static_cast<size_t>(remap.on ? remap.set : 0));
            float t = lerp(24 + 8 * static_cast<size_t>(remap.on ? remap.set : 0));
            if (remap.on) {
                // Undoes the mapping made in Append: with su = 0.0625 and ou = 0.125, a stored
                // 0.15625 is 0.5 again.
                u = (u - remap.ou) / remap.su;
                t = (t - remap.ov) / remap.sv;
            }
            // Picks the nearest texel: at a width of 64, u = 0.5 gives 32, and u = 1.0 gives 64,
            // which is clamped to the last texel, 63.
            const int tx =
                std::clamp(static_cast<int>(std::floor(u * static_cast<float>(tex->m_width))), 0, tex->m_width - 1);
            const int ty =
                std::clamp(static_cast<int>(std::floor(t * static_cast<float>(tex->m_height))), 0, tex->m_height - 1);
            texAlpha = TexelAlpha(tex->m_pixels.data() + static_cast<size_t>(ty) * tex->m_pitch +
                                      static_cast<size_t>(tx) * BytesPerPixel(tex->m_format),
                                  tex->m_format);
        }
        // The vertex alpha stands when stage 0 is off or its alpha operation is disabled.
        int alpha = diffuse;
        if (colourRuns && alphaOp != uint32_t(TextureOp::Disable)) {
            const int a1 = arg(ss(StageState::AlphaArg1), texAlpha, diffuse);
            const int a2 = arg(ss(StageState::AlphaArg2), texAlpha, diffuse);
            switch (static_cast<TextureOp>(alphaOp)) {
            case TextureOp::SelectArg1:
                alpha = a1;
                break;
            case TextureOp::SelectArg2:
                alpha = a2;
                break;
            case TextureOp::Modulate:
                // Adding 127 before the division rounds to the nearest: 200 * 100 gives 20127 /
                // 255, which is 78.
                alpha = (a1 * a2 + 127) / 255;
                break;
            case TextureOp::Modulate2X:
                // Doubling can exceed the range: 200 and 200 give 313, which is held at 255.
                alpha = std::min(255, 2 * a1 * a2 / 255);
                break;
            case TextureOp::Add:
                alpha = std::min(255, a1 + a2);
                break;
            default:
                break;
            }
        }
        // A fragment that fails here leaves neither depth nor colour, so the test comes before
        // both are recorded.
        if (rs(RenderState::AlphaTestEnable) &&
            !Passes(rs(RenderState::AlphaFunc), alpha, static_cast<int>(rs(RenderState::AlphaRef) & 0xFF)))
            continue;
        // Kept before the colour checks below, because a fragment that leaves the colour unchanged
        // may still write depth.
        if (depthOn && rs(RenderState::ZWriteEnable))
            w.depth = z;
        // A fragment blended in with no alpha leaves the colour as it was.
        if (keepsColour)
            continue;
        if (blends && alpha == 0 && rs(RenderState::SrcBlend) == uint32_t(BlendFactor::SrcAlpha) &&
            rs(RenderState::DestBlend) == uint32_t(BlendFactor::InvSrcAlpha))
            continue;
        ++w.writes;
    }
}

void GraphicsDevice::Flush() {
    // Nothing was collected, so the batch is only reset; Append relies on this when it flushes
    // before the first draw.
    if (m_class == Class::None || m_indices.empty()) {
        m_class = Class::None;
        m_impl->batchAtlas = false;
        m_vertices.clear();
        m_indices.clear();
        m_vertexCount = 0;
        return;
    }
    Impl& gl = *m_impl;
    // Comes before the uploads: after ForgetApplied it binds the vertex array that the index
    // upload depends on.
    ApplyState();
    size_t vbytes = m_vertices.size(), ibytes = m_indices.size() * sizeof(uint32_t);
    // Rounded up to a whole vertex, because the draw states its start as a vertex number. If a
    // vertex had 40 bytes, an offset of 100 would become 120, which is vertex 3.
    size_t voff = (gl.vboUsed + kVertexAlign - 1) / kVertexAlign * kVertexAlign;
    size_t ioff = gl.iboUsed;
    // When either buffer would overflow, both move on to the next pair and start at 0, since one
    // vertex array ties them together. Data of recent draws is thus not overwritten while it may
    // still be in use.
    if (voff + vbytes > kRingBytes || ioff + ibytes > kRingBytes) {
        gl.ring = (gl.ring + 1) % kRings;
        glBindVertexArray(gl.vao[gl.ring]);
        voff = ioff = 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, gl.vbo[gl.ring]);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(voff), static_cast<GLsizeiptr>(vbytes), m_vertices.data());
    gl.vboUsed = voff + vbytes;
    // No index buffer is bound here: that binding is part of the vertex array, so the upload goes
    // to the buffer of the one bound now. The vertex buffer binding is not, hence the explicit
    // bind above.
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(ioff), static_cast<GLsizeiptr>(ibytes),
                    m_indices.data());
    gl.iboUsed = ioff + ibytes;
    m_counters.uploads += 2;
    m_counters.vertices += m_vertexCount;
    if (m_class == Class::Triangles)
        m_counters.triangles += m_indices.size() / 3;
    GLenum mode = m_class == Class::Points ? GL_POINTS : m_class == Class::Lines ? GL_LINES : GL_TRIANGLES;
    constexpr GLint stride = kBatchVertexSize;
    // Indices count from 0 in each batch; the base vertex shifts them to where this batch's
    // vertices lie in the buffer, while ioff is a byte offset into the indices.
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_INT,
                             reinterpret_cast<void*>(ioff), static_cast<GLint>(voff / stride));
    ++m_batchCount;
    // Class::None marks the batch as empty, so the next Append takes over its state afresh.
    // Clearing the vectors keeps their memory for the next batch.
    m_class = Class::None;
    gl.batchAtlas = false;
    m_vertices.clear();
    m_indices.clear();
    m_vertexCount = 0;
}

} // namespace Platform
