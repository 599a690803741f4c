// A movie title played by its own MoviePlayer in the draw pass (MovieRenderer).
#include "Components/Core/MovieRenderer.h"

#include <cmath>

#include "System/Lua/LuaTableReader.h"
#include "System/Movie/MovieDecoder.h"
#include "System/Movie/MoviePlayer.h"
#include "World/GameObj.h"

const ClassKey MovieRenderer::s_Class("MovieRenderer");

MovieRenderer::MovieRenderer(GameObj* owner) : Renderer(owner, s_Class) {}

MovieRenderer::~MovieRenderer() { delete m_pPlayer; }

const LuaKeys MovieRenderer::s_Keys{
    "MovieRenderer",
    {
        LuaKey::Name<&MovieRenderer::m_nTitle>("title", LuaRef::Movie),
        // Each slot holds a decoded frame, each block a piece of sound: past the decoder's caps
        // they would allocate without bound, and the decoder opens with its cap.
        LuaKey::Integer<&MovieRenderer::m_nFrameBufferCount>("frameBufferCount")
            .Range(-HUGE_VAL, MovieDecoder::kMaxFrameSlots)
            .KeepWritten(),
        LuaKey::Integer<&MovieRenderer::m_nSoundBufferCount>("soundBufferCount")
            .Range(-HUGE_VAL, MovieDecoder::kMaxSoundBlocks)
            .KeepWritten(),
        LuaKey::Boolean<&MovieRenderer::m_bAutoPlay>("autoPlay"),
        LuaKey::Boolean<&MovieRenderer::m_bLoopPlay>("loopPlay"),
        LuaKey::Table<&MovieRenderer::ReadPosition>("position", s_PositionKeys),
    },
    &Renderer::s_ColourKeys,
};

// Given, it places the player; a coordinate left out is 0.
const LuaKeys MovieRenderer::s_PositionKeys{
    "position",
    {
        LuaKey::Number<&MovieRenderer::m_fX>("x"),
        LuaKey::Number<&MovieRenderer::m_fY>("y"),
        LuaKey::Number<&MovieRenderer::m_fZ>("z"),
    },
};

bool MovieRenderer::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

void MovieRenderer::ReadPosition(const LuaKeyReader& position)
{
    position.ReadBound();
    m_bHasPosition = true;
}

bool MovieRenderer::Attach()
{
    if (!m_pPlayer)
        m_pPlayer = new MoviePlayer;
    if (m_bHasPosition) {
        m_pPlayer->m_fPositionX = m_fX;
        m_pPlayer->m_fPositionY = m_fY;
        m_pPlayer->m_fDepth = m_fZ;
    }
    return true;
}

void MovieRenderer::Detach()
{
    if (!m_pPlayer)
        return;
    m_pPlayer->Close();
    delete m_pPlayer;
    m_pPlayer = nullptr;
}

bool MovieRenderer::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Renderer::s_Class.Key; }

void MovieRenderer::Start()
{
    if (!m_pPlayer || m_nTitle == 0 || m_pPlayer->IsOpen())
        return;
    // Played only once open: a movie that never opened must count as ended, or whoever waits
    // for its end waits forever.
    if (m_pPlayer->Open(m_nTitle, m_nFrameBufferCount, m_nSoundBufferCount) && m_bAutoPlay) {
        m_pPlayer->m_bLoop = m_bLoopPlay;
        m_pPlayer->m_bPlaying = true;
    }
}

bool MovieRenderer::Play(NameId title, bool loop)
{
    m_nTitle = title;
    m_bLoopPlay = loop;
    if (!m_pPlayer)
        return false;
    if (m_pPlayer->IsOpen())
        m_pPlayer->Close();
    if (!m_pPlayer->Open(title, m_nFrameBufferCount, m_nSoundBufferCount))
        return false;
    m_pPlayer->m_bLoop = loop;
    m_pPlayer->m_bPlaying = true;
    return true;
}

bool MovieRenderer::IsPlaying() const { return m_pPlayer && m_pPlayer->IsOpen() && m_pPlayer->m_bPlaying; }

void MovieRenderer::Draw()
{
    if (m_pPlayer && m_pPlayer->GetDecoder() && m_pPlayer->GetTexture())
        m_pPlayer->Draw();
}
