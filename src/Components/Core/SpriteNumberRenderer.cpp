// An integer drawn with one atlas sprite per digit (SpriteNumberRenderer).
#include "Components/Core/SpriteNumberRenderer.h"

#include <algorithm>

#include "Components/Core/Camera2D.h"
#include "System/Common/Log.h"
#include "System/Common/MathUtil.h"
#include "System/Graphics/AtlasTable.h"
#include "System/Graphics/SpriteBatch.h"
#include "System/Graphics/TextureTable.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/IMessage.h"
#include "World/Transform.h"

const ClassKey SpriteNumberRenderer::s_Class("SpriteNumberRenderer");

// The camera tag starts as GameCameraTag(), which is the tag Start resolves when "renderingCamera"
// is absent.
SpriteNumberRenderer::SpriteNumberRenderer(GameObj* owner) : Renderer(owner, s_Class), m_nCameraTag(GameCameraTag()) {}

using Digits = SpriteNumberRenderer;
const LuaKeys SpriteNumberRenderer::s_Keys{
    "SpriteNumberRenderer",
    {
        LuaKey::Name<&Digits::m_nCameraTag>("renderingCamera", LuaRef::Camera),
        // The digits are kept in a list of this many places.
        LuaKey::Integer<&Digits::m_nMaxDigit>("max_digit").Range(0, kMaxDigits),
        LuaKey::Boolean<&Digits::m_bHiddenZero>("hidden_zero"),
        LuaKey::Byte<&Digits::m_nAlignment>("alignment"),
        LuaKey::Integer<&Digits::m_nNumber>("number"),
        // The sprites of the digits 0 to 9; those a shorter list leaves out are not drawn.
        LuaKey::List<&Digits::m_Sprites>("sprite_names", LuaKind::Name, LuaRef::AtlasEntry).Items(0, 10).Required(),
        LuaKey::Table("scale", s_ScaleKeys),
        LuaKey::Point<&Digits::m_fStepX, &Digits::m_fStepY>("padding"),
    },
    &Renderer::s_ColourKeys,
};

const LuaKeys SpriteNumberRenderer::s_ScaleKeys{
    "scale",
    {
        LuaKey::Number<&Digits::m_fScaleLeft>("left"),
        LuaKey::Number<&Digits::m_fScaleRight>("right"),
    },
};

// The digits are built directly, not through SetNumber, whose equality check would skip the build
// when "number" matches the value already held.
bool SpriteNumberRenderer::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    LoadColor(in);
    // Built even when the number equals the 0 shown since construction.
    BuildDigits();
    return true;
}

bool SpriteNumberRenderer::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Renderer::s_Class.Key; }

// An unknown tag leaves the camera null, and Draw then does nothing.
void SpriteNumberRenderer::Start() { m_pCamera = g_CameraRegistry.Find(m_nCameraTag); }

void SpriteNumberRenderer::OnMessage(IMessage* message)
{
    if (message->GetTypeId() != MsgSetCamera::s_Class.Key)
        return;
    // The new tag replaces the loaded one and is resolved at once; a tag the registry lacks leaves
    // no camera.
    m_nCameraTag = static_cast<NameId>(static_cast<MsgSetCamera*>(message)->m_nCamera);
    m_pCamera = g_CameraRegistry.Find(m_nCameraTag);
}

void SpriteNumberRenderer::SetNumber(int32_t number)
{
    if (number == m_nNumber)
        return;
    m_nNumber = number;
    BuildDigits();
}

// Example: 407 with max_digit 5 collects 7,0,4,0,0, least significant first; significant ends at
// 3, so hidden_zero keeps 7,0,4, and the reverse gives 4,0,7, or 0,0,4,0,7 without hidden_zero.
// 123456 with max_digit 3 gives 4,5,6.
void SpriteNumberRenderer::BuildDigits()
{
    m_Digits.clear();
    // A negative number would give digits that name no sprite.
    int32_t n = std::max(m_nNumber, 0);
    // Starting at 1 keeps one digit under hidden_zero, so 0 shows as a single 0 rather than
    // nothing.
    int32_t significant = 1;
    for (int32_t i = 0; i < m_nMaxDigit; ++i) {
        const uint8_t digit = uint8_t(n % 10);
        n /= 10;
        m_Digits.push_back(digit);
        if (digit != 0)
            significant = i + 1;
    }
    // With max_digit 0 the list stays empty and Draw returns early.
    if (m_bHiddenZero && significant < m_nMaxDigit)
        m_Digits.resize(size_t(significant));
    std::reverse(m_Digits.begin(), m_Digits.end());
}

void SpriteNumberRenderer::Draw()
{
    if (!g_pSpriteBatch || !m_pCamera || GetColor().a == 0 || m_Digits.empty())
        return;
    float x = 0.0f, y = 0.0f, z = 0.0f, scaleX = 1.0f, scaleY = 1.0f, angle = 0.0f;
    if (const Transform* t = GetOwner()->GetTransform()) {
        const Vec3 at = t->WorldPosition();
        x = at.x;
        y = at.y;
        z = at.z;
        scaleX = t->WorldScale().x;
        scaleY = t->WorldScale().y;
        angle = t->WorldAngle();
    }
    float sx, sy;
    MapToScreen(*m_pCamera, x, y, sx, sy);
    const float n = float(m_Digits.size());
    // Alignment 1 centres the digits on the object, and 2 makes them end at it; any other value
    // starts them at it. Three digits 20 apart move back 20 and 40.
    if (m_nAlignment == 1) {
        sx -= m_fStepX * (n - 1.0f) / 2.0f;
        sy -= m_fStepY * (n - 1.0f) / 2.0f;
    } else if (m_nAlignment == 2) {
        sx -= m_fStepX * (n - 1.0f);
        sy -= m_fStepY * (n - 1.0f);
    }
    // The ramp divides by max_digit, not by the digits shown: left 1, right 2 and max_digit 4 give
    // scales 1, 1.25, 1.5 and 1.75, so the last digit stays short of right. max_digit is at least
    // 1 here, since 0 leaves no digits.
    const float ramp = (m_fScaleRight - m_fScaleLeft) / float(m_nMaxDigit);
    for (size_t k = 0; k < m_Digits.size(); ++k) {
        // A missing sprite is skipped but k still advances, so it leaves a gap of one step.
        const AtlasEntry* sprite = g_pAtlasTable ? g_pAtlasTable->Find(GetDigitSprite(m_Digits[k])) : nullptr;
        if (!sprite)
            continue;
        const TextureEntry* entry = g_pTextureTable ? g_pTextureTable->Find(sprite->textureId) : nullptr;
        const float sk = m_fScaleLeft + float(k) * ramp;
        // All digits share the object's z as their depth.
        g_pSpriteBatch->DrawSprite({.depth = z,
                                    .texture = entry ? entry->texture : nullptr,
                                    .x = sx + m_fStepX * float(k),
                                    .y = sy + m_fStepY * float(k),
                                    .width = float(sprite->sourceWidth),
                                    .height = float(sprite->sourceHeight),
                                    .centerX = sprite->offsetX,
                                    .centerY = sprite->offsetY,
                                    .scaleX = scaleX * sk,
                                    .scaleY = scaleY * sk,
                                    .angle = angle,
                                    .u0 = sprite->u0,
                                    .v0 = sprite->v0,
                                    .du = sprite->du,
                                    .dv = sprite->dv,
                                    .color = GetColor(),
                                    .brightness = GetBrightness(),
                                    .alphaFactor = GetAlphaFactor()});
    }
}
