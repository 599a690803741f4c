// Opens a UI panel when a pad button goes down while something stands on the gimmick (GimmickOpenMenu).
#include "Components/Flow/GimmickOpenMenu.h"

#include "Components/UI/UIRoot.h"
#include "System/Input/InputSystem.h"
#include "System/Input/VirtualPad.h"
#include "World/GameObj.h"

const ClassKey GimmickOpenMenu::s_Class("GimmickOpenMenu");

bool GimmickPadPressed(uint32_t mask)
{
    const VirtualPad* pad = g_pInputSystem ? g_pInputSystem->GetPad(0) : nullptr;
    return pad && mask != 0 && pad->IsTriggered(mask);
}

GimmickOpenMenu::GimmickOpenMenu(GameObj* owner) : Component(owner, s_Class) {}

bool GimmickOpenMenu::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

const LuaKeys GimmickOpenMenu::s_Keys{
    "GimmickOpenMenu",
    {
        // Without a name it opens nothing; without a pad no press opens it.
        LuaKey::Name<&GimmickOpenMenu::m_nMenu>("open_menu_name").Required(),
        LuaKey::Integer<&GimmickOpenMenu::m_nOpenPad>("open_pad").Required(),
    },
};

bool GimmickOpenMenu::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

void GimmickOpenMenu::OnEnable()
{
    m_pTransform = GetOwner()->GetTransform();
    m_bOverlapping = false;
}

void GimmickOpenMenu::Update()
{
    if (m_bOverlapping && GimmickPadPressed(m_nOpenPad) && UIRoot::OpenPanel(m_nMenu))
        g_bUILocked = 1;
    m_bOverlapping = false;
}

void GimmickOpenMenu::OnCollisionStay(const CollisionInfo&) { m_bOverlapping = true; }
