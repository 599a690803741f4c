// Shows a hidden object of its own subtree while something touches the gimmick (GimmickActivateObject).
#include "Components/Flow/GimmickActivateObject.h"

#include <lua.hpp>

#include "Components/Core/CollisionWorld.h"
#include "Components/UI/UIEventWidgets.h"
#include "Components/UI/UIRoot.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "World/GameObj.h"
#include "World/Transform.h"

const ClassKey GimmickActivateObject::s_Class("GimmickActivateObject");

GimmickActivateObject::GimmickActivateObject(GameObj* owner) : Component(owner, s_Class) {}

bool GimmickActivateObject::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// "target" is an optional tag, so leaving it out is no load error; OnEnable reports it.
// "target_offset" reaches SetTargetOffset as two numbers. A key that is absent leaves its default,
// such as the full 0x7FFFFFFF layer mask.
const LuaKeys GimmickActivateObject::s_Keys{
    "GimmickActivateObject",
    {
        LuaKey::Name<&GimmickActivateObject::m_nTargetTag>("target", LuaRef::OptionalTag),
        LuaKey::Point<&GimmickActivateObject::SetTargetOffset>("target_offset"),
        LuaKey::Boolean<&GimmickActivateObject::m_bOnlyOverlap>("only_overlap"),
        LuaKey::Integer<&GimmickActivateObject::m_nLayerMask>("layer_mask"),
    },
};

bool GimmickActivateObject::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

// The target is looked up again from the stored id on every call, so code that uses it never keeps
// a pointer to an object removed since the lookup.
GameObj* GimmickActivateObject::GetTarget() const { return UIObjectFromParam(m_nTargetId); }

void GimmickActivateObject::OnEnable()
{
    // The guard makes the search, offset and hiding happen once per component. A later OnEnable
    // does not move or hide the target again.
    if (m_bLookedUp)
        return;
    m_bLookedUp = true;
    // Without a tag the search would find the gimmick itself, which would then hide for good.
    if (!m_nTargetTag) {
        LOG_ERROR << "GimmickActivateObject of \"" << GetOwner()->GetPrototypeName()
                  << "\" has no \"target\": it shows nothing.";
        return;
    }
    GameObj* target = GetOwner()->FindActiveByTag(m_nTargetTag);
    if (!target) {
        LOG_ERROR << "GimmickActivateObject of \"" << GetOwner()->GetPrototypeName() << "\": no active object tagged "
                  << DescribeNameId(m_nTargetTag) << " lies below it; it shows nothing.";
        return;
    }
    // The offset moves only x and y, and z keeps its local value: a local position (100, 50, 3)
    // with offset (0, -20) becomes (100, 30, 3). The world matrices are updated before the target
    // is hidden, so they follow the new local place.
    m_nTargetId = target->GetId();
    if (Transform* t = target->GetTransform()) {
        const Matrix4x4& local = t->LocalMatrix();
        t->SetLocalPosition(local.m[3][0] + m_vTargetOffset.x, local.m[3][1] + m_vTargetOffset.y, local.m[3][2]);
        t->UpdateWorldMatrices();
    }
    target->Deactivate();
}

void GimmickActivateObject::OnCollisionEnter(const CollisionInfo& info)
{
    GameObj* target = GetTarget();
    // The layer test is a bitwise AND: a toucher on layer 0x4 passes the default mask, and a mask
    // of 0 lets no contact through.
    if (!target || !info.other || !(info.other->GetLayer() & m_nLayerMask))
        return;
    // Deactivating first turns Activate into a restart when the target is already shown, so a
    // second toucher starts it over.
    if (target->IsActive())
        target->Deactivate();
    target->Activate();
}

void GimmickActivateObject::OnCollisionExit(const CollisionInfo&)
{
    // Without "only_overlap" the end of a touch does nothing and the target stays shown. The exit
    // does not test layers.
    GameObj* target = m_bOnlyOverlap ? GetTarget() : nullptr;
    if (!target)
        return;
    // The Closing event carries the gimmick as its parameter and leaves the hiding to the target's
    // tween. A target without the tween is hidden at once.
    if (target->GetComponent(UIActivateTween::s_Class.Key))
        PostUIEvent(GetOwner(), target, eUIEvent_Closing, UIObjectToParam(GetOwner()));
    else
        target->Deactivate();
}
