// Sprite renderers (SpriteRenderer, SlicedSpriteRenderer, SlideBarRenderer, TextureAtlas).
#include "Components/Core/SpriteRenderer.h"

#include "Components/Core/Camera2D.h"
#include "System/Common/Log.h"
#include "System/Common/MathUtil.h"
#include "System/Graphics/AtlasTable.h"
#include "System/Graphics/D3D9Texture.h"
#include "System/Graphics/SpriteBatch.h"
#include "System/Graphics/TextureTable.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/IMessage.h"
#include "World/Transform.h"

// Each ClassKey holds the key that the IsKindOf methods below compare against;
// SlicedSpriteRenderer answers for its own key and for every key SpriteRenderer::IsKindOf accepts.
const ClassKey SpriteRenderer::s_Class("SpriteRenderer");
const ClassKey SlicedSpriteRenderer::s_Class("SlicedSpriteRenderer");
const ClassKey SlideBarRenderer::s_Class("SlideBarRenderer");
const ClassKey TextureAtlas::s_Class("TextureAtlas");

namespace {

} // namespace

// ---------------------------------------------------------------------------------------------
// SpriteRenderer

SpriteRenderer::SpriteRenderer(GameObj* owner) : SpriteRenderer(owner, s_Class) {}

// Both public sprite constructors end here. The camera tag starts as GameCameraTag(); Start and
// OnMessage look the camera up by whatever tag is held at that moment.
SpriteRenderer::SpriteRenderer(GameObj* owner, const ClassKey& classKey)
    : Renderer(owner, classKey), m_nCameraTag(GameCameraTag())
{
}

// Keys are bound to members by pointer. "size" nests s_SizeKeys, which fill only the base size,
// and the last argument chains Renderer's colour keys, which LoadKeys reads through LoadColor.
const LuaKeys SpriteRenderer::s_Keys{
    "SpriteRenderer",
    {
        LuaKey::Name<&SpriteRenderer::m_nCameraTag>("renderingCamera", LuaRef::Camera),
        LuaKey::Integer<&SpriteRenderer::m_nBlendMode>("blendMode"),
        // Non-zero: the texture wraps along that axis.
        LuaKey::Integer<&SpriteRenderer::m_nAddressU>("addressU"),
        LuaKey::Integer<&SpriteRenderer::m_nAddressV>("addressV"),
        LuaKey::Byte<&SpriteRenderer::m_nPivot>("pivot"),
        LuaKey::Table("size", s_SizeKeys),
        LuaKey::Point<&SpriteRenderer::m_fOffsetX, &SpriteRenderer::m_fOffsetY>("offset"),
        LuaKey::Boolean<&SpriteRenderer::m_bFlipV>("flipV"),
        LuaKey::Boolean<&SpriteRenderer::m_bFlipH>("flipH"),
    },
    &Renderer::s_ColourKeys,
};

// The size is also the base size that the pivot flags shift the quad by.
const LuaKeys SpriteRenderer::s_SizeKeys{
    "size",
    {
        LuaKey::Number<&SpriteRenderer::m_fBaseWidth>("width"),
        LuaKey::Number<&SpriteRenderer::m_fBaseHeight>("height"),
    },
};

// Wraps the table in a reader for s_Keys named after the owner's prototype and hands it to
// LoadKeys, which returns true in every case.
bool SpriteRenderer::Load(lua_State* L) { return LoadKeys(LuaKeyReader(L, s_Keys, GetOwner()->GetPrototypeName())); }

bool SpriteRenderer::LoadKeys(const LuaKeyReader& in)
{
    // Reads every key of s_Keys into this object, then the colour keys from the same reader.
    ReadKeys(in.State(), s_Keys);
    LoadColor(in);
    // Folds the two Lua integers into the batch's wrap bits: addressU 1 and addressV 0 give
    // kRenderStateWrapU alone. ApplyRenderState later writes exactly these two bits.
    m_nAddressFlags = (m_nAddressU ? kRenderStateWrapU : 0) | (m_nAddressV ? kRenderStateWrapV : 0);
    // The draw size starts equal to the base size; TextureAtlas::Apply or SetSize may change
    // either one later.
    m_fWidth = m_fBaseWidth;
    m_fHeight = m_fBaseHeight;
    return true;
}

// Answers for its own class and Renderer; SlicedSpriteRenderer widens this by calling it.
bool SpriteRenderer::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Renderer::s_Class.Key; }

void SpriteRenderer::Start()
{
    // Find gives null when no camera holds the tag; Draw then returns early and IsCulled reports
    // culled.
    m_pCamera = g_CameraRegistry.Find(m_nCameraTag);
    m_pTransform = GetOwner()->GetTransform();
    // The cached transform is passed as is and may be null when the owner has none.
    SetPlace(m_pTransform);
}

const Transform* SpriteRenderer::OwnerTransform() const
{
    // Before Start the cached pointer is null, so the owner's transform is read directly. Both can
    // be null, and callers then place the sprite at the origin.
    return m_pTransform ? m_pTransform : GetOwner()->GetTransform();
}

void SpriteRenderer::OnMessage(IMessage* message)
{
    // Every other message type is ignored.
    if (message->GetTypeId() != MsgSetCamera::s_Class.Key)
        return;
    // The camera is looked up at once, so a tag that no camera holds leaves m_pCamera null and
    // stops drawing until another MsgSetCamera arrives.
    m_nCameraTag = static_cast<NameId>(static_cast<MsgSetCamera*>(message)->m_nCamera);
    m_pCamera = g_CameraRegistry.Find(m_nCameraTag);
}

bool SpriteRenderer::IsCulled()
{
    if (!m_pCamera)
        return true;
    // The test uses the world x, y (the origin without a transform) and the unscaled size
    // m_fWidth, m_fHeight.
    const Transform* t = OwnerTransform();
    const float x = t ? t->WorldPosition().x : 0.0f;
    const float y = t ? t->WorldPosition().y : 0.0f;
    return IsOutOfView(*m_pCamera, x, y, m_fWidth, m_fHeight);
}

void SpriteRenderer::Prepare(Quad& quad, float pivotWidth, float pivotHeight) const
{
    // A zero texture id or a missing table gives a null entry, and a null entry a null texture, so
    // Draw still queues the quad, untextured.
    quad.entry = m_nTextureId && g_pTextureTable ? g_pTextureTable->Find(m_nTextureId) : nullptr;
    quad.texture = quad.entry ? quad.entry->texture : nullptr;
    // Without a transform the quad sits at the world origin with depth 0, scale 1 and no rotation.
    float x = 0.0f, y = 0.0f;
    quad.depth = 0.0f;
    quad.scaleX = quad.scaleY = 1.0f;
    quad.angle = 0.0f;
    if (const Transform* t = OwnerTransform()) {
        const Vec3 at = t->WorldPosition();
        x = at.x;
        y = at.y;
        quad.depth = at.z;
        quad.scaleX = t->WorldScale().x;
        quad.scaleY = t->WorldScale().y;
        quad.angle = t->WorldAngle();
    }
    // Dereferences m_pCamera; both Draw methods check it before calling Prepare.
    MapToScreen(*m_pCamera, x, y, quad.screenX, quad.screenY);
    quad.pivotX = m_fOffsetX;
    quad.pivotY = m_fOffsetY;
    quad.u0 = m_fU0;
    quad.v0 = m_fV0;
    quad.du = m_fDU;
    quad.dv = m_fDV;
    // A flip mirrors the offset and reverses the UV span: u0 0.25 with du 0.5 becomes u0 0.75 with
    // du -0.5, so the same texels are read in the other direction.
    if (m_bFlipH) {
        quad.pivotX = -quad.pivotX;
        quad.u0 += quad.du;
        quad.du = -quad.du;
    }
    if (m_bFlipV) {
        quad.pivotY = -quad.pivotY;
        quad.v0 += quad.dv;
        quad.dv = -quad.dv;
    }
    // The pivot flags are added after the flips and combine: with pivotWidth 64 and offset 10,
    // flag 2 gives pivotX 42, while flags 2 and 4 together cancel back to 10.
    if (m_nPivot & 2)
        quad.pivotX += pivotWidth * 0.5f;
    if (m_nPivot & 4)
        quad.pivotX -= pivotWidth * 0.5f;
    if (m_nPivot & 1)
        quad.pivotY += pivotHeight * 0.5f;
    if (m_nPivot & 8)
        quad.pivotY -= pivotHeight * 0.5f;
}

uint32_t SpriteRenderer::ApplyRenderState() const
{
    // The whole word is returned so RestoreRenderState can put back the bits this method changes.
    const uint32_t saved = g_pSpriteBatch->GetRenderState();
    // The blend bits become m_nBlendMode; every other bit keeps the batch's current value.
    uint32_t word = m_nBlendMode | (saved & ~kRenderStateBlendMask);
    // Both wrap bits are cleared and then set from m_nAddressFlags, so a sprite without wrapping
    // turns off wrapping left on by an earlier sprite.
    word = (word & ~(kRenderStateWrapU | kRenderStateWrapV)) | m_nAddressFlags;
    g_pSpriteBatch->SetRenderState(word);
    return saved;
}

void SpriteRenderer::RestoreRenderState(uint32_t saved)
{
    // Only the blend and wrap bits are taken from saved; any other bit changed since
    // ApplyRenderState keeps its current value.
    constexpr uint32_t kBits = kRenderStateBlendMask | kRenderStateWrapU | kRenderStateWrapV;
    const uint32_t word = g_pSpriteBatch->GetRenderState();
    g_pSpriteBatch->SetRenderState((word & ~kBits) | (saved & kBits));
}

void SpriteRenderer::Draw()
{
    // An alpha byte of 0 skips all the work; brightness and alpha factor are not tested here.
    if (!g_pSpriteBatch || !m_pCamera || GetColor().a == 0)
        return;
    Quad q;
    // The pivot uses the base size while the quad is drawn at m_fWidth, m_fHeight; the two differ
    // when TextureAtlas sets a base size other than the size.
    Prepare(q, m_fBaseWidth, m_fBaseHeight);
    const uint32_t saved = ApplyRenderState();
    // The world angle reaches the batch negated.
    g_pSpriteBatch->DrawSprite({.depth = q.depth,
                                .texture = q.texture,
                                .x = q.screenX,
                                .y = q.screenY,
                                .width = m_fWidth,
                                .height = m_fHeight,
                                .centerX = q.pivotX,
                                .centerY = q.pivotY,
                                .scaleX = q.scaleX,
                                .scaleY = q.scaleY,
                                .angle = -q.angle,
                                .u0 = q.u0,
                                .v0 = q.v0,
                                .du = q.du,
                                .dv = q.dv,
                                .color = GetColor(),
                                .brightness = GetBrightness(),
                                .alphaFactor = GetAlphaFactor()});
    // Put back right after queueing, so the next renderer finds the batch's earlier blend and wrap
    // bits.
    RestoreRenderState(saved);
}

// ---------------------------------------------------------------------------------------------
// SlicedSpriteRenderer

SlicedSpriteRenderer::SlicedSpriteRenderer(GameObj* owner) : SpriteRenderer(owner, s_Class) {}

// "border" is Required; the sprite's own keys are chained through the last argument.
const LuaKeys SlicedSpriteRenderer::s_Keys{
    "SlicedSpriteRenderer",
    {
        LuaKey::Table("border", s_BorderKeys).Required(),
    },
    &SpriteRenderer::s_Keys,
};

// Whole pixels, left out 0: the frame stretches whole.
const LuaKeys SlicedSpriteRenderer::s_BorderKeys{
    "border",
    {
        LuaKey::Integer<&SlicedSpriteRenderer::m_nLeft>("left"),
        LuaKey::Integer<&SlicedSpriteRenderer::m_nRight>("right"),
        LuaKey::Integer<&SlicedSpriteRenderer::m_nTop>("top"),
        LuaKey::Integer<&SlicedSpriteRenderer::m_nBottom>("bottom"),
    },
};

bool SlicedSpriteRenderer::Load(lua_State* L)
{
    // ReadKeys reads this class's table into the members and returns the reader that LoadKeys then
    // uses for the sprite's keys, wrap bits and size.
    SpriteRenderer::LoadKeys(ReadKeys(L, s_Keys));
    // The draw size starts as the size LoadKeys copied from the base size. SetDrawSize later
    // changes only the drawn extent, while m_fWidth, m_fHeight stay the texel extent the middle
    // UVs use.
    m_fDrawWidth = m_fWidth;
    m_fDrawHeight = m_fHeight;
    return true;
}

// Also accepts every key SpriteRenderer::IsKindOf accepts.
bool SlicedSpriteRenderer::IsKindOf(TypeKey key) const { return key == s_Class.Key || SpriteRenderer::IsKindOf(key); }

void SlicedSpriteRenderer::Draw()
{
    if (!g_pSpriteBatch || !m_pCamera || GetColor().a == 0)
        return;
    Quad q;
    // Pivot flags shift by half the draw size, not the base size as in SpriteRenderer::Draw.
    Prepare(q, m_fDrawWidth, m_fDrawHeight);
    // State is applied before the texture test, so the early return below must restore it.
    const uint32_t saved = ApplyRenderState();
    // The texture's dimensions are divided by below; a zero width or height leaves nothing to
    // draw.
    if (!q.texture || q.texture->GetWidth() == 0 || q.texture->GetHeight() == 0) {
        RestoreRenderState(saved);
        return;
    }
    int32_t left = m_nLeft, right = m_nRight, top = m_nTop, bottom = m_nBottom;
    // Borders wider than the draw width together are scaled to fit: left 20 and right 30 on a
    // frame 40 wide give k 0.8, left 16, right 24 and a middle column 0 wide. Truncation to int
    // can leave the borders a pixel short.
    if (m_fDrawWidth < float(left + right)) {
        const float k = m_fDrawWidth / float(left + right);
        left = int32_t(float(left) * k);
        right = int32_t(float(right) * k);
    }
    if (m_fDrawHeight < float(top + bottom)) {
        const float k = m_fDrawHeight / float(top + bottom);
        top = int32_t(float(top) * k);
        bottom = int32_t(float(bottom) * k);
    }
    // One texel in UV units, used to turn pixel borders into UV widths.
    const float texelU = 1.0f / float(q.texture->GetWidth());
    const float texelV = 1.0f / float(q.texture->GetHeight());
    auto atLeastZero = [](float v) { return v < 0.0f ? 0.0f : v; };
    // Screen widths of the three columns: the borders at their pixel size, the middle the rest of
    // the draw width, never below 0.
    const float widths[3] = {float(left), atLeastZero(m_fDrawWidth - float(left + right)), float(right)};
    // UV widths: the borders' pixels as texels, the middle the rest of the sprite's own width
    // m_fWidth, so those texels stretch over the middle screen width. With m_fWidth 64, borders 8
    // and 8 and a texture 256 wide: 8/256, 48/256, 8/256.
    const float uWidths[3] = {float(left) * texelU, atLeastZero((m_fWidth - float(left + right)) * texelU),
                              float(right) * texelU};
    const float heights[3] = {float(top), atLeastZero(m_fDrawHeight - float(top + bottom)), float(bottom)};
    const float vHeights[3] = {float(top) * texelV, atLeastZero((m_fHeight - float(top + bottom)) * texelV),
                               float(bottom) * texelV};
    // Cells tile the draw rectangle edge to edge, from its top-left corner.
    float cellTop = q.screenY - m_fDrawHeight * 0.5f;
    // UV advances from the rect's start after flips, row by row and column by column in step with
    // the screen cells.
    float v = q.v0;
    for (int row = 0; row < 3; ++row) {
        float cellLeft = q.screenX - m_fDrawWidth * 0.5f;
        float u = q.u0;
        for (int column = 0; column < 3; ++column) {
            // Each cell is centred in its slot: x is the slot's left edge plus half its width, y
            // likewise from its top.
            g_pSpriteBatch->DrawSprite({.depth = q.depth,
                                        .texture = q.texture,
                                        .x = cellLeft + widths[column] * 0.5f,
                                        .y = cellTop + heights[row] * 0.5f,
                                        .width = widths[column],
                                        .height = heights[row],
                                        .centerX = q.pivotX,
                                        .centerY = q.pivotY,
                                        .scaleX = q.scaleX,
                                        .scaleY = q.scaleY,
                                        .angle = q.angle,
                                        .u0 = u,
                                        .v0 = v,
                                        .du = uWidths[column],
                                        .dv = vHeights[row],
                                        .color = GetColor(),
                                        .brightness = GetBrightness(),
                                        .alphaFactor = GetAlphaFactor()});
            // Advancing by width and UV width keeps cells and texels contiguous; a column of width
            // 0 adds nothing and its cell is queued 0 wide.
            cellLeft += widths[column];
            u += uWidths[column];
        }
        cellTop += heights[row];
        v += vHeights[row];
    }
    // Restores the bits only after all nine cells are queued.
    RestoreRenderState(saved);
}

// ---------------------------------------------------------------------------------------------
// SlideBarRenderer

SlideBarRenderer::SlideBarRenderer(GameObj* owner) : Renderer(owner, s_Class) {}

// "size" and "undercoatCol" are read first; Renderer's colour keys are chained through the last
// argument.
const LuaKeys SlideBarRenderer::s_Keys{
    "SlideBarRenderer",
    {
        // Left out, the bar is 0 wide and draws nothing.
        LuaKey::Table("size", s_SizeKeys).Required(),
        LuaKey::Colour<&SlideBarRenderer::m_undercoatColor>("undercoatCol"),
    },
    &Renderer::s_ColourKeys,
};

// Width and height go straight into the members; the bar has no separate base size.
const LuaKeys SlideBarRenderer::s_SizeKeys{
    "size",
    {
        LuaKey::Number<&SlideBarRenderer::m_fWidth>("width"),
        LuaKey::Number<&SlideBarRenderer::m_fHeight>("height"),
    },
};

bool SlideBarRenderer::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    // Fills the renderer's colour from the chained colour keys before it is copied for the bar.
    LoadColor(in);
    // The renderer's colour key, kept apart as the bar's: a colour set on the renderer later
    // does not change the bar.
    m_barColor = GetColor();
    return true;
}

bool SlideBarRenderer::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Renderer::s_Class.Key; }

void SlideBarRenderer::Start()
{
    // The parent's transform is the anchor Draw follows every frame; without a parent Draw returns
    // at once.
    GameObj* parent = GetOwner()->GetParent();
    m_pParentTransform = parent ? parent->GetTransform() : nullptr;
    m_pTransform = GetOwner()->GetTransform();
    SetPlace(m_pTransform);
    if (m_pTransform) {
        const Matrix4x4& local = m_pTransform->LocalMatrix();
        // The translation row of the local matrix is copied once, fixing the bar's offset from the
        // parent at Start.
        m_fLocalX = local.m[3][0];
        m_fLocalY = local.m[3][1];
        m_fLocalZ = local.m[3][2];
    }
    // Always the game camera; the class has no camera key and no message handler.
    m_pCamera = g_CameraRegistry.Find(GameCameraTag());
}

bool SlideBarRenderer::IsCulled()
{
    if (!m_pCamera)
        return true;
    // Culling reads the bar's own world position, while Draw places it at the parent's position
    // plus the offset captured in Start.
    const float x = m_pTransform ? m_pTransform->WorldPosition().x : 0.0f;
    const float y = m_pTransform ? m_pTransform->WorldPosition().y : 0.0f;
    return IsOutOfView(*m_pCamera, x, y, m_fWidth, m_fHeight);
}

void SlideBarRenderer::Draw()
{
    if (!g_pSpriteBatch || !m_pCamera || !m_pParentTransform)
        return;
    const Vec3 parent = m_pParentTransform->WorldPosition();
    float sx, sy;
    // The screen position comes from the parent's world x, y plus the local x, y captured in
    // Start.
    MapToScreen(*m_pCamera, m_fLocalX + parent.x, m_fLocalY + parent.y, sx, sy);
    if (m_undercoatColor.a > 0) {
        // Undercoat: full size, untextured, at a depth a tiny amount below the fill's.
        g_pSpriteBatch->DrawSprite({.depth = m_fLocalZ - 9.999999974752427e-7f,
                                    .x = sx,
                                    .y = sy,
                                    .width = m_fWidth,
                                    .height = m_fHeight,
                                    .color = m_undercoatColor});
    }
    // A fill ratio of 0 or less, or a bar colour with alpha byte 0, queues no fill.
    if (m_fFillRatio > 0.0f && m_barColor.a > 0) {
        // Width 100 at ratio 0.25 gives a fill 25 wide with centerX -37.5, the gap between the
        // bar's half width 50 and the fill's half width 12.5, which holds the fill to one end of
        // the undercoat.
        const float filled = m_fWidth * m_fFillRatio;
        g_pSpriteBatch->DrawSprite({.depth = m_fLocalZ,
                                    .x = sx,
                                    .y = sy,
                                    .width = filled,
                                    .height = m_fHeight,
                                    .centerX = (m_fWidth - filled) * -0.5f,
                                    .color = m_barColor});
    }
}

// ---------------------------------------------------------------------------------------------
// TextureAtlas

TextureAtlas::TextureAtlas(GameObj* owner) : Component(owner, s_Class) {}

// "atlasName" is resolved as an atlas entry name; "atlasInfo" goes to ReadInfo with s_InfoKeys.
const LuaKeys TextureAtlas::s_Keys{
    "TextureAtlas",
    {
        LuaKey::Name<&TextureAtlas::m_nAtlasName>("atlasName", LuaRef::AtlasEntry),
        LuaKey::Table<&TextureAtlas::ReadInfo>("atlasInfo", s_InfoKeys),
    },
};

// "uvRect" goes to ReadRect with s_RectKeys; the texture name is resolved as a texture.
const LuaKeys TextureAtlas::s_InfoKeys{
    "atlasInfo",
    {
        LuaKey::Name<&TextureAtlas::m_nInfoTexture>("texture", LuaRef::Texture),
        LuaKey::Table<&TextureAtlas::ReadRect>("uvRect", s_RectKeys),
        LuaKey::Point<&TextureAtlas::m_fInfoOffsetX, &TextureAtlas::m_fInfoOffsetY>("offset"),
    },
};

// Pixels of the texture; left out, the whole texture.
const LuaKeys TextureAtlas::s_RectKeys{
    "uvRect",
    {
        LuaKey::Integer<&TextureAtlas::m_nRectX>("x"),
        LuaKey::Integer<&TextureAtlas::m_nRectY>("y"),
        LuaKey::Integer<&TextureAtlas::m_nRectWidth>("width"),
        LuaKey::Integer<&TextureAtlas::m_nRectHeight>("height"),
    },
};

void TextureAtlas::ReadInfo(const LuaKeyReader& info)
{
    // ReadBound fills the members bound to the nested keys; the flag records for Load that the
    // table was there.
    info.ReadBound();
    m_bInfo = true;
}

void TextureAtlas::ReadRect(const LuaKeyReader& rect)
{
    // Same as ReadInfo, for the rectangle; Load only uses it when the texture has a size.
    rect.ReadBound();
    m_bRect = true;
}

bool TextureAtlas::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    // An atlas name wins and "atlasInfo" is ignored. Until Attach runs m_bAttached is false, so
    // SetAtlasEntry moves no texture use here.
    if (m_nAtlasName != 0) {
        SetAtlasEntry(m_nAtlasName);
        return true;
    }
    // With neither key the image stays empty: texture 0, UV and sizes 0.
    if (!m_bInfo)
        return true;
    m_nTextureId = m_nInfoTexture;
    const TextureEntry* entry = g_pTextureTable ? g_pTextureTable->Find(m_nTextureId) : nullptr;
    if (!entry || entry->width == 0 || entry->height == 0) {
        // Without the texture's pixel size no rectangle can be made from its pixels.
        LOG_ERROR << GetOwner()->GetPrototypeName() << ": TextureAtlas \"atlasInfo\" names texture "
                  << DescribeNameId(m_nTextureId) << ", which the texture table "
                  << (entry ? "holds without a size" : "does not hold") << "; the image is left empty";
    } else if (m_bRect) {
        // Pixel rect to UV: x 64 and width 32 on a texture 256 wide give u0 0.25, du 0.125. The
        // rect's size becomes both size and base size.
        const float tw = float(entry->width), th = float(entry->height);
        m_fU0 = float(m_nRectX) / tw;
        m_fV0 = float(m_nRectY) / th;
        m_fDU = float(m_nRectWidth) / tw;
        m_fDV = float(m_nRectHeight) / th;
        m_nWidth = m_nBaseWidth = m_nRectWidth;
        m_nHeight = m_nBaseHeight = m_nRectHeight;
    } else {
        // Without "uvRect" the whole texture is used at its pixel size; the base size keeps its
        // earlier value.
        m_fU0 = m_fV0 = 0.0f;
        m_fDU = m_fDV = 1.0f;
        m_nWidth = int32_t(entry->width);
        m_nHeight = int32_t(entry->height);
    }
    // The offset is copied on all three paths, the error path included.
    m_fOffsetX = m_fInfoOffsetX;
    m_fOffsetY = m_fInfoOffsetY;
    return true;
}

bool TextureAtlas::Attach()
{
    // Find's result goes to AddUse as is, whatever the id.
    if (g_pTextureTable)
        TextureTable::AddUse(g_pTextureTable->Find(m_nTextureId));
    // Marks the use as held, so SetAtlasEntry moves it to a new texture.
    m_bAttached = true;
    return true;
}

void TextureAtlas::Detach()
{
    // Releases the use of the current texture, which after SetAtlasEntry is the new one.
    if (g_pTextureTable)
        TextureTable::RemoveUse(g_pTextureTable->Find(m_nTextureId));
    m_bAttached = false;
}

bool TextureAtlas::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// Pushes the image into the owner's sprite, which must already be a component of the owner when
// Start runs.
void TextureAtlas::Start() { Apply(); }

SpriteRenderer* TextureAtlas::SetAtlasEntry(NameId id)
{
    const AtlasEntry* entry = g_pAtlasTable ? g_pAtlasTable->Find(id) : nullptr;
    if (entry) {
        // The use held since Attach follows the image to its new texture.
        if (m_bAttached && entry->textureId != m_nTextureId && g_pTextureTable) {
            // The new texture's use is added before the old one's is removed, so a texture that
            // both ids find never drops a use in between.
            TextureTable::AddUse(g_pTextureTable->Find(entry->textureId));
            TextureTable::RemoveUse(g_pTextureTable->Find(m_nTextureId));
        }
        // Only the image fields change; the use bookkeeping above was done against the old id.
        m_nTextureId = entry->textureId;
        m_fU0 = entry->u0;
        m_fV0 = entry->v0;
        m_fDU = entry->du;
        m_fDV = entry->dv;
        m_nWidth = entry->sourceWidth;
        m_nHeight = entry->sourceHeight;
        m_nBaseWidth = entry->originalWidth;
        m_nBaseHeight = entry->originalHeight;
        m_fOffsetX = entry->offsetX;
        m_fOffsetY = entry->offsetY;
    }
    // Runs whether or not the id was found, so an unknown id re-applies the current image.
    return Apply();
}

SpriteRenderer* TextureAtlas::Apply()
{
    // Without a component for SpriteRenderer's key nothing is applied and null is returned; the
    // cast below relies on that key.
    Component* component = GetOwner()->GetComponent(SpriteRenderer::s_Class.Key);
    if (!component)
        return nullptr;
    auto* sprite = static_cast<SpriteRenderer*>(component);
    sprite->SetTextureId(m_nTextureId);
    sprite->SetUVRect(m_fU0, m_fV0, m_fDU, m_fDV);
    // The integer sizes become the sprite's size and base size; on a SlicedSpriteRenderer this
    // changes the texel extent but not the draw size.
    sprite->SetSize(float(m_nWidth), float(m_nHeight));
    sprite->SetBaseSize(float(m_nBaseWidth), float(m_nBaseHeight));
    sprite->SetOffset(m_fOffsetX, m_fOffsetY);
    return sprite;
}
