// Frames of whole menus (UIFrameTitleSelect).
#include "Components/UI/UIMenuFrames.h"

#include "Components/UI/UIRoot.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"

// The class key is named by the same string as the Lua key set below, and IsKindOf matches it
// before deferring to UIFrame.
const ClassKey UIFrameTitleSelect::s_Class("UIFrameTitleSelect");

UIFrameTitleSelect::UIFrameTitleSelect(GameObj* owner) : UIFrame(owner, s_Class) {}

const LuaKeys UIFrameTitleSelect::s_SoundKeys{
    "sound_effect",
    {
        LuaKey::Name<&UIFrameTitleSelect::m_nSelectSound>("select", LuaRef::Sound),
    },
};

const LuaKeys UIFrameTitleSelect::s_Keys{
    "UIFrameTitleSelect",
    {
        LuaKey::Table("sound_effect", s_SoundKeys),
    },
    &UIFrame::s_Keys,
};

bool UIFrameTitleSelect::Load(lua_State* L)
{
    LoadFrame(L, s_Keys);
    ReadKeys(L, s_Keys);
    return true;
}

bool UIFrameTitleSelect::IsKindOf(TypeKey key) const { return key == s_Class.Key || UIFrame::IsKindOf(key); }

void UIFrameTitleSelect::OnEnable()
{
    // The root is looked up only while none is held, and before Open, so the Select call below has
    // a root to use from the first enable.
    if (!m_pRoot)
        FindRootAndFrame();
    UIFrame::Open();
    if (m_pRoot)
        m_pRoot->Select(GetOwner());
}

void UIFrameTitleSelect::OnMessage(IMessage* message)
{
    // While locked, every message is dropped before UIFrame sees it, pad and selection events
    // included.
    if (!m_bLocked)
        UIFrame::OnMessage(message);
}

// Empty overrides keep the menu on screen whatever closes beneath it.
void UIFrameTitleSelect::OnClosing(GameObj*) {}

void UIFrameTitleSelect::Close() {}

void UIFrameTitleSelect::SetSelection(GameObj* object)
{
    // Key 0 is no sound: a menu without a select sound moves in silence.
    if (GetSelected() && m_nSelectSound && g_pSoundManager)
        g_pSoundManager->PlaySe(m_nSelectSound, false);
    // The sound check above reads GetSelected before this call changes the selection.
    UIFrame::SetSelection(object);
}
