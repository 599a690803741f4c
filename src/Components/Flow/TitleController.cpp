// The title stage's director, on the stage's root (TitleController).
#include "Components/Flow/TitleController.h"

#include <lua.hpp>

#include "Components/Core/MovieRenderer.h"
#include "Components/UI/UIMenuFrames.h"
#include "Components/UI/UIQuestSelect.h"
#include "Components/UI/UIRoot.h"
#include "System/Common/AppControl.h"
#include "System/Common/Log.h"
#include "System/Graphics/ScreenFader.h"
#include "System/Input/InputSystem.h"
#include "System/Input/VirtualPad.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/IMessage.h"
#include "World/MessageManager.h"
#include "World/PlayerSaveData.h"
#include "World/QuestTable.h"
#include "World/SceneManager.h"

const ClassKey TitleController::s_Class("TitleController");

namespace {

// A one-bit mask for the A button, tested on the first pad only.
constexpr uint32_t kConfirmButton = 1u << ePadButton_A;
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kClearWhite{255, 255, 255, 0};

// Without a screen fader no fade runs, and FadeDone then reports done at once.
void Fade(uint16_t mode, Color color, float seconds)
{
    if (g_pScreenFader)
        g_pScreenFader->Start(mode, 0, color, seconds);
}

// Idle and Held both count as finished, so a held black screen never keeps a step waiting.
bool FadeDone()
{
    return !g_pScreenFader || g_pScreenFader->m_nMode == eScreenFade_Idle ||
           g_pScreenFader->m_nMode == eScreenFade_Held;
}

} // namespace

TitleController::TitleController(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys TitleController::s_Keys{
    "TitleController",
    {
        // Without one the sequence's movie ends at once and its music is silence.
        LuaKey::String<&TitleController::m_LogoMovieName>("logoMovie").Refers(LuaRef::Movie).Required(),
        LuaKey::String<&TitleController::m_OpeningMovieName>("openingMovie").Refers(LuaRef::Movie).Required(),
        LuaKey::String<&TitleController::m_TitleMovieName>("titleMovie").Refers(LuaRef::Movie).Required(),
        LuaKey::Name<&TitleController::m_nLogoBgm>("logoBgm", LuaRef::Sound).Required(),
        LuaKey::Name<&TitleController::m_nOpeningBgm>("openingBgm", LuaRef::Sound).Required(),
        // Read and never played.
        LuaKey::Name<&TitleController::m_nTitleBgm>("titleBgm", LuaRef::Sound),
    },
};

// The hashes must be taken after ReadKeys, because they come from the strings it fills; a name
// that was not read hashes whatever the empty string gives.
bool TitleController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    m_nLogoMovie = HashName(m_LogoMovieName);
    m_nOpeningMovie = HashName(m_OpeningMovieName);
    m_nTitleMovie = HashName(m_TitleMovieName);
    return true;
}

bool TitleController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void TitleController::Start()
{
    UIRoot::AddListenerToAll(GetOwner());
    m_pMovie = GetOwner()->GetComponent<MovieRenderer>();
    if (!m_pMovie)
        LOG_ERROR << "TitleController of \"" << GetOwner()->GetPrototypeName()
                  << "\": no MovieRenderer on its object; its movies count as ended.";
    g_PlayerSaveData.Reset();
    g_LastSelectedQuestKey = 0;
}

void TitleController::Update()
{
    // -1 keeps the current state. Any other value switches state and resets the step to 0, so the
    // new state's setup step runs exactly once. An unknown state does nothing.
    int32_t next = -1;
    switch (m_nState) {
    case eTitle_Logo: next = UpdateLogo(); break;
    case eTitle_Opening: next = UpdateOpening(); break;
    case eTitle_Menu: next = UpdateMenu(); break;
    case eTitle_Leave: next = UpdateLeave(); break;
    default: break;
    }
    if (next >= 0) {
        m_nState = next;
        m_nStep = 0;
    }
}

// Step 0 does the setup and returns, so confirm and movie end are checked only from the next
// frame.
int32_t TitleController::UpdateLogo()
{
    if (m_nStep == 0) {
        Fade(eScreenFade_FadeIn, kBlack, 0.5f);
        StartMovie(m_nLogoMovie, m_LogoMovieName, false);
        if (g_pSoundManager) {
            const IAudioSource* bgm = g_pSoundManager->GetCurrentBgm();
            // The music restarts only when something other than the logo's music is playing, so
            // music that already matches carries on uninterrupted.
            if (!bgm || bgm->GetKey() != m_nLogoBgm) {
                g_pSoundManager->FadeOutBgm(0.0f);
                g_pSoundManager->PlayBgm(0.0f, m_nLogoBgm, false);
            }
        }
        m_nStep = 1;
        return -1;
    }
    // A movie that failed to open counts as ended, so the logo is left on the first check.
    if (ConfirmPressed() || MovieEnded()) {
        if (g_pSoundManager)
            g_pSoundManager->FadeOutBgm(0.0f);
        return eTitle_Opening;
    }
    return -1;
}

// Step 1 goes straight to the menu when the movie ends. Confirm instead starts a one-second fade
// to clear white, and step 2 waits for that fade to finish.
int32_t TitleController::UpdateOpening()
{
    switch (m_nStep) {
    case 0:
        Fade(eScreenFade_FadeIn, kBlack, 0.5f);
        StartMovie(m_nOpeningMovie, m_OpeningMovieName, false);
        // PlayBgm leaves the music alone when it already is the opening's.
        if (g_pSoundManager)
            g_pSoundManager->PlayBgm(0.5f, m_nOpeningBgm, true);
        m_nStep = 1;
        return -1;
    case 1:
        if (MovieEnded())
            return eTitle_Menu;
        if (ConfirmPressed()) {
            Fade(eScreenFade_FadeOut, kClearWhite, 1.0f);
            m_nStep = 2;
        }
        return -1;
    default: return FadeDone() ? eTitle_Menu : -1;
    }
}

// Step 0 opens the title logo and the select panel, keeps only the panel's object id, and locks
// the menu. Step 1 unlocks it once the fade has finished.
int32_t TitleController::UpdateMenu()
{
    switch (m_nStep) {
    case 0: {
        Fade(eScreenFade_FadeIn, kWhite, 1.0f);
        StartMovie(m_nTitleMovie, m_TitleMovieName, true);
        UIRoot::OpenPanel(HashName("ui_title_logo"));
        UIRoot::OpenPanel(HashName("ui_title_select"));
        GameObj* menu = UIRoot::FindPanel(HashName("ui_title_select"));
        m_nMenuObjectId = menu ? menu->GetId() : 0;
        LockMenu(true);
        m_nStep = 1;
        return -1;
    }
    case 1:
        // The menu takes input only once the screen is clear.
        if (FadeDone()) {
            LockMenu(false);
            m_nStep = 2;
        }
        return -1;
    default:
        // The menu stays in this step until OnMessage records a choice.
        if (m_nChoice == eTitleChoice_None)
            return -1;
        if (g_pSceneManager)
            g_pSceneManager->m_nUpdateMask = kTitleLeaveUpdateMask;
        return eTitle_Leave;
    }
}

// Step 0 fades to black and fades out the music. Unless the player chose exit, it starts preparing
// the home stage during the fade.
int32_t TitleController::UpdateLeave()
{
    switch (m_nStep) {
    case 0:
        Fade(eScreenFade_FadeOut, kBlack, 0.5f);
        if (g_pSoundManager)
            g_pSoundManager->FadeOutBgm(0.5f);
        // The home's textures are decoded while the screen fades.
        if (m_nChoice != eTitleChoice_Exit && g_pSceneManager && g_pQuestTable) {
            if (const QuestRecord* home = g_pQuestTable->Find(HashName("vididezare")))
                g_pSceneManager->PrepareStage(home->m_StageName);
        }
        m_nStep = 1;
        return -1;
    case 1:
        // Once the fade ends, a held black fade keeps the screen dark until the next stage takes
        // over.
        if (FadeDone()) {
            Fade(eScreenFade_Held, kBlack, 0.0f);
            m_nStep = 2;
        }
        return -1;
    case 2:
        // The step moves on before the work is done, so step 2 runs only once. The quit path and
        // the requested stage change both then idle in the default step.
        m_nStep = 3;
        if (m_nChoice == eTitleChoice_Exit) {
            QuitApp();
            return -1;
        }
        // The save is read before the home stage is requested, so that stage starts with the saved
        // data.
        g_PlayerSaveData.Read("QMSave.sav");
        if (g_pSceneManager)
            g_pSceneManager->m_nUpdateMask = kTitlePlayUpdateMask;
        {
            QuestRecord* home = g_pQuestTable ? g_pQuestTable->Find(HashName("vididezare")) : nullptr;
            if (!home || !g_pSceneManager) {
                // Back to the menu rather than a black screen that never leaves.
                LOG_ERROR << "TitleController: no quest \"vididezare\" in the quest table; back to the title menu.";
                // Clearing the choice makes the menu wait for a new one. Returning a state resets
                // the step to 0, so the menu runs its full setup again: fade in, movie and panels.
                m_nChoice = eTitleChoice_None;
                return eTitle_Menu;
            }
            g_pQuestTable->m_pCurrentQuest = home;
            g_pSceneManager->RequestStage(home->m_StageName);
        }
        return -1;
    default: return -1;
    }
}

// Only UI events from an origin with one of the two tags change the choice. A later event replaces
// an earlier choice, and every other message is ignored.
void TitleController::OnMessage(IMessage* message)
{
    if (message->GetTypeId() != MsgUIEvent::s_Class.Key)
        return;
    const GameObj* origin = static_cast<const MsgUIEvent*>(message)->m_pOrigin;
    if (!origin)
        return;
    if (origin->GetTag() == HashName("select_start"))
        m_nChoice = eTitleChoice_Start;
    else if (origin->GetTag() == HashName("select_exit"))
        m_nChoice = eTitleChoice_Exit;
}

// The panel is found again by its id on each call instead of being held as a pointer. An id of 0,
// or no message manager, gives null.
UIFrameTitleSelect* TitleController::GetMenu() const
{
    MessageManager* messages = g_pSceneManager ? g_pSceneManager->GetMessageManager() : nullptr;
    GameObj* menu = messages && m_nMenuObjectId ? messages->FindObject(m_nMenuObjectId) : nullptr;
    return menu ? menu->GetComponent<UIFrameTitleSelect>() : nullptr;
}

void TitleController::LockMenu(bool locked)
{
    UIFrameTitleSelect* menu = GetMenu();
    if (!menu) {
        // One error per visit to the menu: the unlock that follows a failed lock stays quiet.
        if (locked)
            LOG_ERROR << "TitleController: no title menu (panel \"ui_title_select\" with a UIFrameTitleSelect) to "
                      << "lock; the menu stays as it is.";
        return;
    }
    // The lock is stored as 1 or 0 on the frame.
    menu->m_bLocked = locked ? 1 : 0;
}

// The error is logged both when there is no renderer and when Play reports failure.
void TitleController::StartMovie(NameId movie, const std::string& name, bool loop)
{
    if (m_pMovie && m_pMovie->Play(movie, loop))
        return;
    LOG_ERROR << "TitleController: the movie \"" << name << "\" did not open; it counts as ended.";
}

// With no renderer, every movie counts as ended, so no state ever waits on one.
bool TitleController::MovieEnded() const { return !m_pMovie || !m_pMovie->IsPlaying(); }

bool TitleController::ConfirmPressed()
{
    // Only pad 0 is read. Without the input system or that pad, confirm is never pressed.
    const VirtualPad* pad = g_pInputSystem ? g_pInputSystem->GetPad(0) : nullptr;
    return pad && pad->IsTriggered(kConfirmButton);
}
