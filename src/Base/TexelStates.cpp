/*
 * Reads texture-stage, blend and depth states to tell whether texels of alpha 0 leave the target
 * unchanged. The first test links texel alpha to fragment alpha, the second shows that such a
 * fragment has no effect, so skipping texels needs both.
 */
#include "Base/TexelStates.h"

#include "Platform/GraphicsDevice.h"

using Platform::BlendFactor;
using Platform::RenderState;
using Platform::StageState;
using Platform::TextureArg;
using Platform::TextureOp;

bool AlphaIsTexelAlpha(const Platform::GraphicsDevice& d) {
    auto ss = [&](int stage, StageState e) { return d.GetTextureStageState(stage, e); };
    const uint32_t op = ss(0, StageState::AlphaOp), a1 = ss(0, StageState::AlphaArg1),
                   a2 = ss(0, StageState::AlphaArg2);
    const auto tex = uint32_t(TextureArg::Texture), diffuse = uint32_t(TextureArg::Diffuse);
    // A disabled colour operation on stage 1 ends the stage chain, so the alpha of stage 0 is
    // final. Modulating keeps zero at zero whatever the diffuse alpha.
    return ss(0, StageState::ColorOp) != uint32_t(TextureOp::Disable) &&
           ss(1, StageState::ColorOp) == uint32_t(TextureOp::Disable) &&
           ((op == uint32_t(TextureOp::Modulate) && ((a1 == tex && a2 == diffuse) || (a1 == diffuse && a2 == tex))) ||
            (op == uint32_t(TextureOp::SelectArg1) && a1 == tex) ||
            (op == uint32_t(TextureOp::SelectArg2) && a2 == tex));
}

bool ZeroAlphaBlendsAway(const Platform::GraphicsDevice& d) {
    auto rs = [&](RenderState r) { return d.GetRenderState(r); };
    // With source alpha 0 the blend is source * 0 + target * 1, but a depth write would still
    // leave a trace.
    return rs(RenderState::AlphaBlendEnable) && rs(RenderState::SrcBlend) == uint32_t(BlendFactor::SrcAlpha) &&
           rs(RenderState::DestBlend) == uint32_t(BlendFactor::InvSrcAlpha) &&
           (!rs(RenderState::ZEnable) || !rs(RenderState::ZWriteEnable));
}
