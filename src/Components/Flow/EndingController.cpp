// The ending stage's director, on the stage's root (EndingController).
#include "Components/Flow/EndingController.h"

#include <lua.hpp>

#include "Components/Core/MovieRenderer.h"
#include "Components/UI/UIRoot.h"
#include "System/Common/Log.h"
#include "System/Graphics/ScreenFader.h"
#include "System/Input/InputSystem.h"
#include "System/Input/VirtualPad.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/IMessage.h"
#include "World/PlayerSaveData.h"
#include "World/SceneManager.h"

const ClassKey EndingController::s_Class("EndingController");

namespace {

// Only pad 0's A button, as a bit mask, skips a page.
constexpr uint32_t kSkipButton = 1u << ePadButton_A;

// These are the steps of Update's state machine. Done does nothing further, since the title stage
// has already been requested.
enum EndingStep : int32_t {
    eEnding_FadeIn = 0,
    eEnding_Page,
    eEnding_Wait,
    eEnding_FadeOut,
    eEnding_Done,
    eEnding_SaveAsk, // a save failed: the question is up, the answer awaited
};

const NameId kPanelSaveFailed = HashName("ui_save_failed_yes_no");
const NameId kCloseWindow = HashName("CloseWindow");

// An empty name gives 0, which the page code reads as "none": no movie, no music change or no
// sound effect.
NameId HashOrZero(const std::string& name) { return name.empty() ? 0 : HashName(name.c_str()); }

} // namespace

EndingController::EndingController(GameObj* owner) : Component(owner, s_Class) {}

static const LuaKeys kPageKeys{
    "page",
    {
        LuaKey::String<&EndingPage::m_TitleName>("title").Refers(LuaRef::Movie).Required(),
        LuaKey::Name<&EndingPage::m_nBgm>("bgm", LuaRef::Sound),
        LuaKey::Number<&EndingPage::m_fPrevFade>("prevFade").AtLeast(0),
        LuaKey::Name<&EndingPage::m_nSe>("se", LuaRef::Sound),
    },
};
// The table is the list of pages.
const LuaKeys EndingController::s_Keys{
    "EndingController",
    {
        LuaKey::OwnItems<&EndingController::m_Pages>(kPageKeys),
    },
};

bool EndingController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    for (EndingPage& page : m_Pages)
        page.m_nTitle = HashOrZero(page.m_TitleName);
    m_nPageCount = m_Pages.size();
    return true;
}

bool EndingController::Attach()
{
    // This is read once, at attach. The ending can only be skipped by a player whose clear count
    // of the ending quest was already 2 or more.
    m_bUnskippable = g_PlayerSaveData.GetQuestClearCount(HashName(kEndingQuestName)) < 2;
    return true;
}

bool EndingController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void EndingController::Start()
{
    // Registering as a listener is what routes the save panel's MsgUIResult to OnMessage.
    UIRoot::AddListenerToAll(GetOwner());
    m_pMovie = GetOwner()->GetComponent<MovieRenderer>();
    if (!m_pMovie)
        LOG_ERROR << "EndingController of \"" << GetOwner()->GetPrototypeName()
                  << "\": no MovieRenderer on its object; its pages end at once.";
}

void EndingController::Update()
{
    switch (m_nStep) {
    case eEnding_FadeIn:
        if (g_pScreenFader)
            g_pScreenFader->Start(eScreenFade_FadeIn, 0, Color{255, 255, 255, 255}, 0.5f);
        // The first page is shown on the next frame, while the white fade-in is still running.
        m_nStep = eEnding_Page;
        break;
    case eEnding_Page:
        // An ending without pages goes straight to its close.
        if (m_nNextPage >= m_nPageCount)
            BeginFadeOut();
        else
            ShowNextPage();
        break;
    case eEnding_Wait: {
        const VirtualPad* pad = g_pInputSystem ? g_pInputSystem->GetPad(0) : nullptr;
        // A page ends when the skip button is triggered on a skippable ending, or when its movie
        // is no longer playing. Without a MovieRenderer every page ends on the frame after it
        // starts.
        const bool skipped = !m_bUnskippable && pad && pad->IsTriggered(kSkipButton);
        const bool ended = !m_pMovie || !m_pMovie->IsPlaying();
        if (!skipped && !ended)
            break;
        if (m_nNextPage < m_nPageCount)
            m_nStep = eEnding_Page;
        else
            BeginFadeOut();
        break;
    }
    case eEnding_SaveAsk:
        if (m_nSaveAnswer < 0) {
            // Opened once the UI takes it (it may still be locked by the last page's input).
            const GameObj* panel = UIRoot::FindPanel(kPanelSaveFailed);
            if (panel && !panel->IsActive())
                UIRoot::OpenPanel(kPanelSaveFailed);
            break;
        }
        // Yes: black again, and the save tried again; else on to the title unsaved.
        m_bSaveDeclined = m_nSaveAnswer != 1;
        m_nSaveAnswer = -1;
        BeginFadeOut();
        break;
    case eEnding_FadeOut:
        // Waits here until the black fade-out has finished, that is, until the fader is idle or
        // holding.
        if (g_pScreenFader && g_pScreenFader->m_nMode != eScreenFade_Idle &&
            g_pScreenFader->m_nMode != eScreenFade_Held)
            break;
        if (g_pSceneManager)
            g_pSceneManager->m_nUpdateMask = 0x7FFFFFFFu;
        // When Save fails it has already switched the step to SaveAsk. Breaking here leaves the
        // title unrequested until the player answers.
        if (!m_bSaveDeclined && !Save())
            break;
        if (g_pSceneManager)
            g_pSceneManager->RequestStage("stage_TitleScene");
        m_nStep = eEnding_Done;
        break;
    default: break;
    }
}

void EndingController::ShowNextPage()
{
    // The post-increment moves past this page even if its movie fails to open, so a broken page
    // cannot repeat forever.
    const EndingPage& page = m_Pages[m_nNextPage++];
    if (page.m_nTitle != 0 && !(m_pMovie && m_pMovie->Play(page.m_nTitle, false)))
        LOG_ERROR << "EndingController: the movie \"" << page.m_TitleName << "\" did not open; its page ends.";
    if (g_pSoundManager) {
        // The page's m_fPrevFade is the crossfade time into its music. A page without music fades
        // the current music out over that same time.
        if (page.m_nBgm != 0)
            g_pSoundManager->PlayBgm(page.m_fPrevFade, page.m_nBgm, true);
        else
            g_pSoundManager->FadeOutBgm(page.m_fPrevFade);
        if (page.m_nSe != 0) {
            // The new sound effect is put in the manager's list, and its id is kept so that a
            // later page without a sound effect can stop it.
            IAudioSource* se = g_pSoundManager->CreateSource(eSoundGroup_Se, page.m_nSe, eDecoderKind_Wave);
            g_pSoundManager->GetSeList().push_back(se);
            se->Play(0);
            m_nSeId = se->GetId();
        } else {
            // With no earlier sound effect this stops id -1.
            g_pSoundManager->StopSe(m_nSeId);
            m_nSeId = -1;
        }
    }
    m_nStep = eEnding_Wait;
}

bool EndingController::Save()
{
    if (g_PlayerSaveData.Write("QMSave.sav"))
        return true;
    // With no panel to ask the question, the failure is logged and treated as done, so the ending
    // still reaches the title.
    if (!UIRoot::FindPanel(kPanelSaveFailed)) {
        LOG_ERROR << "EndingController of \"" << GetOwner()->GetPrototypeName()
                  << "\": no panel \"ui_save_failed_yes_no\" to tell the player that the save failed";
        return true;
    }
    // The title reads the save file again and would drop the unsaved progress without a word:
    // the last page comes back with the question over it.
    if (g_pScreenFader)
        g_pScreenFader->Start(eScreenFade_FadeIn, 0, Color{0, 0, 0, 255}, 0.5f);
    m_nSaveAnswer = -1;
    m_nStep = eEnding_SaveAsk;
    return false;
}

void EndingController::OnMessage(IMessage* message)
{
    // Only UI results received while the question is up are considered. Stray results at any other
    // step are ignored.
    if (message->GetTypeId() != MsgUIResult::s_Class.Key || m_nStep != eEnding_SaveAsk)
        return;
    const auto* result = static_cast<const MsgUIResult*>(message);
    // The result must close the save-failed panel and carry at least two values: the close action
    // first, then the answer.
    if (result->m_Values.size() < 2 || static_cast<NameId>(result->m_Values[0]) != kCloseWindow || !result->m_pOrigin ||
        result->m_pOrigin->GetTag() != kPanelSaveFailed)
        return;
    m_nSaveAnswer = result->m_Values[1];
}

void EndingController::BeginFadeOut()
{
    // The screen, the music and the title's preparation all run over the same half second.
    if (g_pScreenFader)
        g_pScreenFader->Start(eScreenFade_FadeOut, 0, Color{0, 0, 0, 255}, 0.5f);
    if (g_pSoundManager)
        g_pSoundManager->FadeOutBgm(0.5f);
    // The title's textures are decoded while the screen fades.
    if (g_pSceneManager)
        g_pSceneManager->PrepareStage("stage_TitleScene");
    m_nStep = eEnding_FadeOut;
}
