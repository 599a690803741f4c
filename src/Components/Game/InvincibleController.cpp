// A timed spell of invincibility after a hit (InvincibleController).
#include "Components/Game/InvincibleController.h"

#include <cmath>

#include <lua.hpp>

#include "Components/Core/Collider.h"
#include "Components/Core/Renderer.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "World/GameObj.h"

const ClassKey InvincibleController::s_Class("InvincibleController");

InvincibleController::InvincibleController(GameObj* owner) : Component(owner, s_Class) {}

const LuaKey InvincibleController::s_BlinkInterval =
    LuaKey::Number<&InvincibleController::m_fBlinkInterval>("blinkInterval");
const LuaKeys InvincibleController::s_Keys{
    "InvincibleController",
    {
        LuaKey::Number<&InvincibleController::m_fDuration>("duration"),
        // The blink timer is brought below it by the remainder (a blink a frame
        // at most); 0 or below, the object does not blink.
        s_BlinkInterval,
        LuaKey::Integer<&InvincibleController::m_nInvincibleMask>("invincibleMask"),
    },
};

bool InvincibleController::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    // The warning fires only when the key is absent. An interval of 0 or less that is given
    // explicitly stays silent.
    if (!in.Has(s_BlinkInterval.name))
        LOG_WARNING << "InvincibleController of \"" << GetOwner()->GetPrototypeName()
                    << "\": no blinkInterval; the object does not blink.";
    return true;
}

bool InvincibleController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void InvincibleController::Start()
{
    m_pRenderer = GetOwner()->GetRenderer();
    m_pCollider = GetOwner()->GetCollider();
    // The mask is saved once, here. PopMask restores this value, so a later change to the
    // collider's mask made outside PushMask is lost when the last override ends.
    if (m_pCollider)
        m_nSavedMask = m_pCollider->GetCullingMask();
    else
        LOG_ERROR << "InvincibleController of \"" << GetOwner()->GetPrototypeName()
                  << "\" has no collider; its spells only blink.";
    // Disabled, the controller gets no Update until Begin enables it.
    Disable();
}

void InvincibleController::Update()
{
    const float dt = GetAppDeltaTime();
    // The timer runs even without an interval, but it toggles nothing then.
    m_fBlinkTimer += dt;
    if (m_fBlinkInterval > 0.0f && m_fBlinkTimer >= m_fBlinkInterval) {
        m_fBlinkTimer = std::fmod(m_fBlinkTimer, m_fBlinkInterval);
        if (m_pRenderer) {
            if (m_pRenderer->IsEnabled())
                m_pRenderer->Disable();
            else
                m_pRenderer->Enable();
        }
    }
    m_fElapsed += dt;
    // A duration of 0 or less ends the spell on its first update.
    if (m_fElapsed >= m_fDuration)
        End();
}

void InvincibleController::ShowRenderer()
{
    if (m_pRenderer && !m_pRenderer->IsEnabled())
        m_pRenderer->Enable();
}

void InvincibleController::Begin()
{
    if (IsEnabled())
        return;
    m_fElapsed = 0.0f;
    m_fBlinkTimer = 0.0f;
    // The renderer is shown first, so each spell's blinking starts from a visible state.
    ShowRenderer();
    Enable();
    PushMask();
}

void InvincibleController::End()
{
    if (!IsEnabled())
        return;
    // The renderer is shown again, so a spell that ends in the hidden half of a blink does not
    // leave the object invisible.
    ShowRenderer();
    PopMask();
    Disable();
}

void InvincibleController::PushMask()
{
    if (!m_pCollider)
        return;
    // Only the first override sets the mask; later ones only count. For example, a hit pushes (1,
    // mask set), then a dash pushes (2). The hit's End pops to 1 and the mask stays. The dash pops
    // to 0 and the saved mask returns.
    if (m_nMaskCount++ <= 0)
        m_pCollider->SetCullingMask(m_nInvincibleMask);
}

void InvincibleController::PopMask()
{
    // An unmatched pop does nothing, so the count never goes below 0.
    if (!m_pCollider || m_nMaskCount <= 0)
        return;
    if (--m_nMaskCount == 0)
        m_pCollider->SetCullingMask(m_nSavedMask);
}
