// Shows a name in the HUD's name plate when something touches the gimmick (GimmickObjectName).
#include "Components/Flow/GimmickObjectName.h"

#include <lua.hpp>

#include "Components/Core/CollisionWorld.h"
#include "Components/UI/UIHud.h"
#include "World/GameObj.h"

const ClassKey GimmickObjectName::s_Class("GimmickObjectName");

GimmickObjectName::GimmickObjectName(GameObj* owner) : Component(owner, s_Class) {}

bool GimmickObjectName::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// Keys left out keep their defaults: a display time of 0, the gimmick's own name, no repeat on
// stay, and the full layer mask.
const LuaKeys GimmickObjectName::s_Keys{
    "GimmickObjectName",
    {
        LuaKey::Number<&GimmickObjectName::m_fDisplayTime>("display_time"),
        LuaKey::Boolean<&GimmickObjectName::m_bIsOther>("is_other"),
        LuaKey::Boolean<&GimmickObjectName::m_bIsCollisionStay>("is_collision_stay"),
        LuaKey::Integer<&GimmickObjectName::m_nLayerMask>("layer_mask"),
    },
};

bool GimmickObjectName::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

// Entering always tries to show the name. Staying in contact does so only with
// "is_collision_stay".
void GimmickObjectName::OnCollisionEnter(const CollisionInfo& info) { ShowName(info.other); }

void GimmickObjectName::OnCollisionStay(const CollisionInfo& info)
{
    if (m_bIsCollisionStay)
        ShowName(info.other);
}

void GimmickObjectName::ShowName(const GameObj* other)
{
    // A toucher that is inactive or whose layer bits do not meet the mask is ignored.
    if (!other || !other->IsActive() || !(other->GetLayer() & m_nLayerMask))
        return;
    // The HUD is cached once found. Until then every contact looks for it again, so a HUD made
    // later is still picked up.
    if (!m_pHud)
        m_pHud = FindHud();
    if (!m_pHud || !m_pHud->m_pObjectName)
        return;
    // "is_other" chooses whose name the plate shows: the toucher's or the gimmick object's own.
    const GameObj* named = m_bIsOther ? other : GetOwner();
    m_pHud->m_pObjectName->Show(named->GetObjectName(), m_fDisplayTime);
}
