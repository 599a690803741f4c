// Switches the background music as its object starts (MusicPlayer).
#include "Components/Core/MusicPlayer.h"

#include <string>

#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"

// Hashed from "name" on load; 0 when the key is absent or empty.
const ClassKey MusicPlayer::s_Class("MusicPlayer");

MusicPlayer::MusicPlayer(GameObj* owner) : Component(owner, s_Class) {}

bool MusicPlayer::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

const LuaKeys MusicPlayer::s_Keys{
    "MusicPlayer",
    {
        LuaKey::Name<&MusicPlayer::m_nTrack>("name", LuaRef::Sound),
    },
};

bool MusicPlayer::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

void MusicPlayer::Start()
{
    // Without a sound manager nothing happens at all.
    if (!g_pSoundManager)
        return;
    // A zero track stops the music with no fade. Any other track goes to PlayBgm with kFadeSeconds
    // as the fade and looping on.
    if (m_nTrack == 0)
        g_pSoundManager->FadeOutBgm(0.0f);
    else
        g_pSoundManager->PlayBgm(kFadeSeconds, m_nTrack, true);
}
