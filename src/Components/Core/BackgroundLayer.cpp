// Makes its object's sprite a parallax backdrop behind the game camera (BackgroundLayer).
#include "Components/Core/BackgroundLayer.h"

#include <cmath>

#include "Components/Core/Camera2D.h"
#include "Components/Core/SpriteRenderer.h"
#include "System/Common/Log.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/Transform.h"

const ClassKey BackgroundLayer::s_Class("BackgroundLayer");

BackgroundLayer::BackgroundLayer(GameObj* owner) : Component(owner, s_Class) {}

bool BackgroundLayer::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

const LuaKeys BackgroundLayer::s_Keys{
    "BackgroundLayer",
    {
        LuaKey::Integer<&BackgroundLayer::m_nLayer>("layer"),
        LuaKey::Number<&BackgroundLayer::m_fScroll>("scroll"),
    },
};

bool BackgroundLayer::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

// Each call clears m_bBound first, so the layer stays idle until every check passes. Only the
// first missing piece is reported.
void BackgroundLayer::Start()
{
    GameObj* owner = GetOwner();
    m_pTransform = owner->GetTransform();
    m_pSprite = owner->GetComponent<SpriteRenderer>();
    m_pAtlas = owner->GetComponent<TextureAtlas>();
    m_pCamera = g_CameraRegistry.Find(GameCameraTag());
    m_bBound = false;
    const std::string& name = owner->GetPrototypeName();
    const char* missing = !m_pTransform ? "its object has no Transform"
                          : !m_pSprite  ? "its object has no SpriteRenderer"
                          : !m_pAtlas   ? "its object has no TextureAtlas"
                          : !m_pCamera  ? "no camera is registered as \"GameCamera\""
                                        : nullptr;
    if (missing) {
        LOG_ERROR << "BackgroundLayer of \"" << name << "\": " << missing << "; the layer stays still.";
        return;
    }
    m_fAtlasWidth = static_cast<float>(m_pAtlas->GetWidth());
    m_fAtlasHeight = static_cast<float>(m_pAtlas->GetHeight());
    if (m_fAtlasWidth <= 0.0f || m_fAtlasHeight <= 0.0f) {
        // The UV scale divides by the atlas size.
        LOG_ERROR << "BackgroundLayer of \"" << name << "\": its atlas is " << m_fAtlasWidth << " x " << m_fAtlasHeight
                  << "; the layer stays still.";
        return;
    }
    m_fScreenWidth = 2.0f * m_pCamera->GetHalfWidth();
    m_fScreenHeight = 2.0f * m_pCamera->GetHalfHeight();
    // Example: scroll 2 on an atlas 1024 wide gives 2048. The camera must travel 2048 pixels to
    // shift the texture by its full 1024, so the texture moves at half the camera's speed.
    m_fScrollWidth = m_fScroll * m_fAtlasWidth;
    // Only layer 1 scrolls vertically. The range is how much taller the atlas is than the screen;
    // for example, 1080 against 540 gives 540.
    m_fVerticalRange = m_nLayer == 1 ? m_fAtlasHeight - m_fScreenHeight : 0.0f;
    // A zero scroll only warns: the layer still binds, and OffsetU then holds U at 0.
    if (m_fScrollWidth == 0.0f)
        LOG_ERROR << "BackgroundLayer of \"" << name << "\": \"scroll\" is 0; the texture does not scroll sideways.";
    m_bBound = true;
}

void BackgroundLayer::LateUpdate()
{
    if (!m_bBound)
        return;
    // Any other layer value leaves the sprite unchanged.
    if (m_nLayer == 0)
        ScrollX();
    else if (m_nLayer == 1)
        ScrollXY();
}

double BackgroundLayer::OffsetU(double cameraX, double halfWidth) const
{
    if (m_fScrollWidth == 0.0f)
        return 0.0;
    // Measured from the view's left edge, so U is 0 when that edge is at x = 0. It is computed in
    // double to keep precision at large camera positions.
    return (cameraX - halfWidth) / static_cast<double>(m_fScrollWidth);
}

void BackgroundLayer::PlaceAt(float x, float y) { m_pTransform->SetWorldPosition(x, y); }

void BackgroundLayer::ScrollX()
{
    const float camX = m_pCamera->GetX();
    const float u = static_cast<float>(OffsetU(camX, m_pCamera->GetHalfWidth()));
    // The window is one screen wide in U and spans the full texture in V. The quad follows the
    // camera sideways and keeps its own height.
    m_pSprite->SetUVRect(u, 0.0f, m_fScreenWidth / m_fAtlasWidth, 1.0f);
    PlaceAt(camX, m_pTransform->WorldPosition().y);
}

void BackgroundLayer::ScrollXY()
{
    const double camX = m_pCamera->GetX();
    const double camY = m_pCamera->GetY();
    const double halfH = m_pCamera->GetHalfHeight();
    const float u = static_cast<float>(OffsetU(camX, m_pCamera->GetHalfWidth()));
    // V runs from range / atlas height when the view's bottom is at 0 down to 0 when it is at the
    // stage height. Example: atlas 1080, range 540 and bottom at 1000 give (1 - 0.5) x 540 / 1080
    // = 0.25.
    const float v = static_cast<float>(((1.0 - (camY - halfH) / kStageHeight) * static_cast<double>(m_fVerticalRange)) /
                                       static_cast<double>(m_fAtlasHeight));
    const float du = static_cast<float>(static_cast<double>(m_fScreenWidth) / static_cast<double>(m_fAtlasWidth));
    const float dv = static_cast<float>(static_cast<double>(m_fScreenHeight) / static_cast<double>(m_fAtlasHeight));
    m_pSprite->SetUVRect(u, v, du, dv);
    // The size is truncated to whole pixels, and the quad is then placed at the camera's position.
    m_pSprite->SetSize(std::trunc(m_fScreenWidth), std::trunc(m_fScreenHeight));
    PlaceAt(static_cast<float>(camX), static_cast<float>(camY));
}
