// The graphics device's textures: their own OpenGL textures or places in atlas pages,
// locking and uploads; and the vertex buffers.
#include "Platform/GraphicsDeviceImpl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Platform {

// Maps a game pixel format to OpenGL's upload arguments. GL_BGRA with a _REV type reads each texel
// as one packed word with blue in the lowest bits, so locked pixels go up without reordering. The
// X formats share the layout of their A twins and differ only in opaque. An unlisted format gives
// internal 0, which CreateTexture takes as a refusal.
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

// Only the exact text "0" turns the atlas off; an unset variable, an empty one or "00" leaves it
// on.
bool DeviceSettings::TextureAtlasDefault() {
    const char* v = std::getenv("KV2_TEXTURE_ATLAS");
    return !(v && std::strcmp(v, "0") == 0);
}

// Binds on whichever unit is active, so unit 0 must be; the atlas functions here return to it for
// that reason. Noting the name in applied keeps the record of stage 0 true to what OpenGL holds.
void GraphicsDevice::Impl::BindForUpload(GLuint name) {
    glBindTexture(GL_TEXTURE_2D, name);
    applied.stage[0].texture = static_cast<int>(name);
}

GLuint GraphicsDevice::Impl::MakeTexture(int width, int height, PixelFormat format, const void* pixels) {
    UploadFormat up = UploadFormatOf(format);
    GLuint name = 0;
    glGenTextures(1, &name);
    BindForUpload(name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, up.internal, width, height, 0, up.format, up.type, pixels);
    // Only level 0 exists; without this limit a filter that uses mipmaps would find the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (up.opaque)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        // Deleting a bound texture unbinds it, so the name noted by BindForUpload no longer holds.
        ForgetBoundTextures();
        return 0;
    }
    return name;
}

// Unit 0 is made active again before returning, since uploads to single textures bind on the
// active unit.
void GraphicsDevice::Impl::BindAtlas() {
    glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, atlas);
    glActiveTexture(GL_TEXTURE0);
    atlasBound = atlas;
}

// All textures in the atlas share one name, so equal names do not mean equal textures.
uint32_t GraphicsDevice::GlName(const Texture& t) const { return t.m_page >= 0 ? m_impl->atlas : t.m_name; }

int GraphicsDevice::AtlasPageCount() const { return static_cast<int>(m_impl->pages.size()); }

int GraphicsDevice::AtlasLayersInUse() const { return m_impl->usedLayers; }

// Tries the atlas first for textures of at most 256 by 256 and falls back to a texture of its own
// when no place is found: 257 by 16 goes straight to its own. Returns null for sizes outside 1 to
// 8192, an unsupported format or an OpenGL failure. The zeroed m_pixels is the lasting copy that
// locks write to and later uploads read from.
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
    bool small = width <= kAtlasMaxSide && height <= kAtlasMaxSide;
    if (!(m_settings.textureAtlas && small && PlaceInAtlas(*t)) && !MakeOwnTexture(*t)) {
        delete t;
        return nullptr;
    }
    m_textures.push_back(t);
    return t;
}

bool GraphicsDevice::MakeOwnTexture(Texture& t) {
    // A new texture gets its storage only: its pixels come with the first unlock.
    if (!t.m_pending)
        ++m_counters.uploads;
    t.m_name = m_impl->MakeTexture(t.m_width, t.m_height, t.m_format, t.m_pending ? nullptr : t.m_pixels.data());
    return t.m_name != 0;
}

// Sends the whole texture, because OpenGL has none of its pixels yet.
void GraphicsDevice::UploadPending(Texture& t) {
    if (!t.m_pending)
        return;
    // Cleared first: Upload calls back here while the flag is set, and the two would recurse
    // without end.
    t.m_pending = false;
    Upload(t, Rect{0, 0, t.m_width, t.m_height});
}

// Replaces the array by one with more layers, as its size cannot change in place. Pages keep their
// layer numbers. On failure the old array and its contents stay in use.
bool GraphicsDevice::GrowAtlas(int layers) {
    Impl& gl = *m_impl;
    // What is collected may read the old array.
    if (gl.batchAtlas)
        Flush();
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, name);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kAtlasPageSize, kAtlasPageSize, layers, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
    glActiveTexture(GL_TEXTURE0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        // The deletion left the unit with nothing bound; 0 makes the next WriteToAtlas bind the
        // old array again.
        gl.atlasBound = 0;
        return false;
    }
    if (gl.atlas)
        glDeleteTextures(1, &gl.atlas);
    // These must be set before the loop below, because WriteToAtlas uploads into the array they
    // name.
    gl.atlas = name;
    gl.atlasBound = name;
    gl.atlasLayers = layers;
    // The textures already uploaded come again from their own copies.
    for (Texture* t : m_textures)
        if (t->m_page >= 0 && !t->m_pending && gl.pages[static_cast<size_t>(t->m_page)]->layer >= 0)
            WriteToAtlas(*t, Rect{0, 0, t->m_width, t->m_height});
    return true;
}

// Gives the texture's page a layer, growing the array when all are taken, and fills it from the
// copies of the textures placed there. Capacity goes 0, 4, 8, 16 and so on up to 256. False leaves
// the page without a layer.
bool GraphicsDevice::MakePageResident(Texture& texture) {
    Impl& gl = *m_impl;
    AtlasPage& page = *gl.pages[static_cast<size_t>(texture.m_page)];
    if (page.layer >= 0)
        return true;
    if (gl.usedLayers >= gl.atlasLayers &&
        (gl.atlasLayers >= kAtlasMaxLayers ||
         !GrowAtlas(std::min(kAtlasMaxLayers, std::max(kAtlasFirstLayers, 2 * gl.atlasLayers)))))
        return false;
    // No draw collected so far reads the new layer: filling it ends no batch.
    page.layer = gl.usedLayers++;
    for (Texture* t : m_textures)
        if (t->m_page == texture.m_page && !t->m_pending)
            WriteToAtlas(*t, Rect{0, 0, t->m_width, t->m_height});
    return true;
}

// Takes the first page with room and opens a new one only when none has any. A 32 by 32 texture
// asks for 34 by 34; if the spot is at 0,0 its own texels start at 1,1. The number of pages is
// held to the layer limit, so a page never lacks a layer number.
bool GraphicsDevice::PlaceInAtlas(Texture& t) {
    Impl& gl = *m_impl;
    // A border of one texel on each side repeats the edges, so sampling at the edge of
    // the texture reads what clamping would.
    AtlasPacker::Spot spot;
    size_t page = 0;
    for (; page < gl.pages.size(); ++page)
        if (gl.pages[page]->packer.Alloc(t.m_width + 2, t.m_height + 2, spot))
            break;
    if (page == gl.pages.size()) {
        if (static_cast<int>(page) >= kAtlasMaxLayers)
            return false;
        auto p = std::make_unique<AtlasPage>();
        if (!p->packer.Alloc(t.m_width + 2, t.m_height + 2, spot))
            return false;
        gl.pages.push_back(std::move(p));
    }
    // Page and position come before the upload, which reads them.
    t.m_page = static_cast<int>(page);
    t.m_atlasX = spot.x + 1;
    t.m_atlasY = spot.y + 1;
    if (!t.m_pending)
        UploadToAtlas(t, Rect{0, 0, t.m_width, t.m_height});
    return true;
}

// Undoes the offset and border of PlaceInAtlas, so the packer gets back the very spot it gave.
// Page -1 makes a second call harmless and marks the texture as outside the atlas.
void GraphicsDevice::FreeAtlasSpot(Texture& t) {
    if (t.m_page < 0)
        return;
    m_impl->pages[static_cast<size_t>(t.m_page)]->packer.Free({t.m_atlasX - 1, t.m_atlasY - 1}, t.m_width + 2,
                                                              t.m_height + 2);
    t.m_page = -1;
}

void GraphicsDevice::MoveOutOfAtlas(Texture& t) {
    // The pending batch may still draw from the old place: it stays untouched until an
    // upload into the page ends that batch.
    FreeAtlasSpot(t);
    MakeOwnTexture(t);
    m_stateDirty = true;
}

void GraphicsDevice::UploadToAtlas(Texture& t, const Rect& r) {
    Impl& gl = *m_impl;
    // A page not drawn from yet is filled from the copies when it first is.
    if (gl.pages[static_cast<size_t>(t.m_page)]->layer < 0)
        return;
    // What is already collected must see the old pixels, of this texture or of one
    // that lay here before.
    if (gl.batchAtlas)
        Flush();
    WriteToAtlas(t, r);
}

// Copies a rectangle and any border it touches into the page's layer. The page must have a layer
// already, and batches that need the old pixels must have been drawn: callers see to both.
void GraphicsDevice::WriteToAtlas(Texture& t, const Rect& r) {
    Impl& gl = *m_impl;
    const int layer = gl.pages[static_cast<size_t>(t.m_page)]->layer;
    const int bpp = BytesPerPixel(t.m_format);
    // The rectangle grows by the border where it touches an edge.
    const int x0 = r.left == 0 ? -1 : r.left, x1 = r.right == t.m_width ? t.m_width + 1 : r.right;
    const int y0 = r.top == 0 ? -1 : r.top, y1 = r.bottom == t.m_height ? t.m_height + 1 : r.bottom;
    // For a 32 by 32 texture and the rectangle 0,0 to 8,8, x0 and y0 are -1 and the piece is 9 by
    // 9; the whole texture gives 34 by 34.
    const int w = x1 - x0, h = y1 - y0;
    gl.scratch.resize(static_cast<size_t>(w) * h * bpp);
    for (int j = 0; j < h; ++j) {
        // Clamping turns row -1 into row 0 and row m_height into the last one, which is what fills
        // the border; columns work alike.
        int sy = std::clamp(y0 + j, 0, t.m_height - 1);
        const uint8_t* src = t.m_pixels.data() + static_cast<size_t>(sy) * t.m_pitch;
        uint8_t* dst = gl.scratch.data() + static_cast<size_t>(j) * w * bpp;
        for (int i = 0; i < w; ++i) {
            int sx = std::clamp(x0 + i, 0, t.m_width - 1);
            std::memcpy(dst + static_cast<size_t>(i) * bpp, src + static_cast<size_t>(sx) * bpp, bpp);
        }
    }
    // The pages hold alpha: formats without it read as opaque.
    if (t.m_format == PixelFormat::X8R8G8B8)
        for (size_t i = 3; i < gl.scratch.size(); i += 4)
            gl.scratch[i] = 0xFF;
    else if (t.m_format == PixelFormat::X1R5G5B5)
        for (size_t i = 1; i < gl.scratch.size(); i += 2)
            gl.scratch[i] |= 0x80;
    // OpenGL converts from the texture's own format to the array's 8 bits a channel. R5G6B5 needs
    // no alpha set above, since GL_RGB data reads as opaque.
    UploadFormat up = UploadFormatOf(t.m_format);
    if (gl.atlasBound != gl.atlas)
        gl.BindAtlas();
    glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    ++m_counters.uploads;
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, t.m_atlasX + x0, t.m_atlasY + y0, layer, w, h, 1, up.format, up.type,
                    gl.scratch.data());
    glActiveTexture(GL_TEXTURE0);
}

// Drops the device's references before the texture is deleted. It may be set on both stages, so
// both are checked; leaving the list keeps atlas refills from reading it.
void GraphicsDevice::Forget(Texture* texture) {
    for (int s = 0; s < 2; ++s)
        if (m_state.tex[s] == texture) {
            m_state.tex[s] = nullptr;
            m_stateDirty = true;
        }
    m_textures.erase(std::remove(m_textures.begin(), m_textures.end(), texture), m_textures.end());
}

void GraphicsDevice::ReleaseTexture(Texture* texture) {
    if (!texture)
        return;
    if (GraphicsDevice* dev = texture->m_device) {
        dev->Forget(texture);
        if (texture->m_page >= 0) {
            // Its place keeps the pixels until another texture fills it, and filling
            // ends a batch that draws from the page.
            dev->FreeAtlasSpot(*texture);
        } else if (texture->m_name) {
            if (dev->BatchUses(texture->m_name))
                dev->Flush();
            glDeleteTextures(1, &texture->m_name);
            // OpenGL unbinds it and may hand the name out again.
            dev->m_impl->ForgetBoundTextures();
        }
    }
    delete texture;
}

Texture::~Texture() = default;

// Hands out a pointer into the texture's own copy; nothing reaches OpenGL before Unlock. One lock
// at a time, and an empty or outlying rectangle is refused with nothing changed. At left 4, top 2
// of a 32 wide A8R8G8B8 texture, bits lies 2 * 128 + 4 * 4 = 272 bytes in.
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

// Sends changed pixels to where the texture lives. A pending texture ignores the rectangle and
// goes up whole.
void GraphicsDevice::Upload(Texture& texture, const Rect& r) {
    if (texture.m_pending) {
        UploadPending(texture);
        return;
    }
    if (texture.m_page >= 0) {
        UploadToAtlas(texture, r);
        return;
    }
    if (!texture.m_name)
        return;
    // What is already collected must see the old pixels.
    if (BatchUses(texture.m_name))
        Flush();
    UploadFormat up = UploadFormatOf(texture.m_format);
    int bpp = BytesPerPixel(texture.m_format);
    m_impl->BindForUpload(texture.m_name);
    // The source rows are a full texture width apart although only the rectangle's part of each is
    // read.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.m_width);
    ++m_counters.uploads;
    const uint8_t* src =
        texture.m_pixels.data() + static_cast<size_t>(r.top) * texture.m_pitch + static_cast<size_t>(r.left) * bpp;
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, up.format, up.type, src);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Offset is checked first so that the subtraction cannot wrap. With 100 bytes, offset 60 and size
// 40 pass and size 41 fails; size 0 asks for no particular length.
bool VertexBuffer::Lock(uint32_t offset, uint32_t size, void** out, bool) {
    if (!out || offset > m_data.size() || (size && size > m_data.size() - offset))
        return false;
    m_locked = true;
    *out = m_data.data() + offset;
    return true;
}

// The bytes are ordinary zeroed memory; no OpenGL buffer is made here.
VertexBuffer* GraphicsDevice::CreateVertexBuffer(uint32_t bytes) {
    if (bytes == 0)
        return nullptr;
    VertexBuffer* b = new VertexBuffer();
    b->m_data.assign(bytes, 0);
    return b;
}

void GraphicsDevice::ReleaseVertexBuffer(VertexBuffer* buffer) { delete buffer; }

} // namespace Platform
