// The in-game head-up display (UIFrameHud, UIHudCombo, UIHudObjectName, UIHudStatusBar, UIHudQuestTarget).
#include "Components/UI/UIHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Components/Core/FontRenderer.h"
#include "Components/Core/SpriteNumberRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/StageViews.h"
#include "Components/Game/StatusParameter.h"
#include "Components/UI/UILayoutWidgets.h"
#include "Components/UI/UIRoot.h"
#include "Components/UI/UITweener.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

// Each class key is the name-bound key that the IsKindOf methods below compare against.
const ClassKey UIFrameHud::s_Class("UIFrameHud");
const ClassKey UIHudCombo::s_Class("UIHudCombo");
const ClassKey UIHudObjectName::s_Class("UIHudObjectName");
const ClassKey UIHudStatusBar::s_Class("UIHudStatusBar");
const ClassKey UIHudQuestTarget::s_Class("UIHudQuestTarget");

namespace {

// The foreground colour of a special slider that is not yet full. A full slider takes
// m_SpecialColor instead.
constexpr Color kWhite{255, 255, 255, 255};

// Returns the component of type T on the given object itself, not on its children. The owner is
// dereferenced, so it must not be null.
template <class T>
T* OwnComponent(GameObj* owner)
{
    return owner->GetComponent<T>();
}

// The HUD widgets compare against UIWidget's key alone and do not call UIWidget::IsKindOf.
// UIFrameHud, by contrast, defers to UIFrame::IsKindOf.
bool IsWidgetKind(TypeKey key) { return key == UIWidget::s_Class.Key; }

} // namespace

// The cached pointer is only trusted when it is non-null. A failed panel lookup caches null, so
// the search runs again on the next call until the panel exists.
UIFrameHud* FindHud()
{
    // The panel name is hashed once, on the first call.
    static const NameId kPanel = HashName("ui_hud");
    QuestView* quest = FindRootQuestView();
    if (quest && quest->m_pHud)
        return static_cast<UIFrameHud*>(quest->m_pHud);
    GameObj* panel = UIRoot::FindPanel(kPanel);
    UIFrameHud* hud = panel ? OwnComponent<UIFrameHud>(panel) : nullptr;
    if (quest)
        quest->m_pHud = hud;
    return hud;
}

// --- UIFrameHud

UIFrameHud::UIFrameHud(GameObj* owner) : UIFrame(owner, s_Class) {}

// Each tag names a child object whose widget is bound in FindChildren. The last entry chains the
// frame's own keys.
const LuaKeys UIFrameHud::s_Keys{
    "UIFrameHud",
    {
        LuaKey::Name<&UIFrameHud::m_nComboTag>("combo", LuaRef::ObjectTag),
        LuaKey::Name<&UIFrameHud::m_nObjectNameTag>("object_name", LuaRef::ObjectTag),
        LuaKey::Name<&UIFrameHud::m_nStatusBarTag>("status_bar", LuaRef::ObjectTag),
        LuaKey::Name<&UIFrameHud::m_nQuestTargetTag>("quest_target", LuaRef::ObjectTag),
    },
    &UIFrame::s_Keys,
};

// Always reports success; reading problems are left to LoadFrame and ReadKeys.
bool UIFrameHud::Load(lua_State* L)
{
    LoadFrame(L, s_Keys);
    ReadKeys(L, s_Keys);
    return true;
}

bool UIFrameHud::IsKindOf(TypeKey key) const { return key == s_Class.Key || UIFrame::IsKindOf(key); }

// m_pCombo doubles as the "already searched" mark. If no object carries the combo tag, the whole
// search repeats on every enable.
void UIFrameHud::FindChildren()
{
    if (m_pCombo)
        return;
    // Each entry pairs a tag member with the pointer member it fills.
    static constexpr UITaggedPart<UIFrameHud> kParts[] = {
        UIPartByTag<&UIFrameHud::m_nComboTag, &UIFrameHud::m_pCombo>(),
        UIPartByTag<&UIFrameHud::m_nObjectNameTag, &UIFrameHud::m_pObjectName>(),
        UIPartByTag<&UIFrameHud::m_nStatusBarTag, &UIFrameHud::m_pStatusBar>(),
        UIPartByTag<&UIFrameHud::m_nQuestTargetTag, &UIFrameHud::m_pQuestTarget>(),
    };
    UIFindParts(*this, GetOwner(), kParts);
}

// Children are bound before the base enable runs, so they are set by the time it runs.
void UIFrameHud::OnEnable()
{
    FindChildren();
    UIWidget::OnEnable();
}

// --- UIHudCombo

UIHudCombo::UIHudCombo(GameObj* owner) : UIWidget(owner, s_Class) {}

// display_time is the number of seconds the count stays up after each ShowCount.
const LuaKeys UIHudCombo::s_Keys{
    "UIHudCombo",
    {
        LuaKey::Name<&UIHudCombo::m_nNumberTag>("sprite_number_combo", LuaRef::ObjectTag),
        LuaKey::Number<&UIHudCombo::m_fDisplayTime>("display_time"),
    },
};

bool UIHudCombo::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UIHudCombo::IsKindOf(TypeKey key) const { return key == s_Class.Key || IsWidgetKind(key); }

// The number is searched among tagged objects. The shake and fade come from the widget's own
// object. If the number is never found, the tweens are fetched again and the fade replayed on each
// enable.
void UIHudCombo::FindChildren()
{
    if (m_pNumber)
        return;
    static constexpr UITaggedPart<UIHudCombo> kParts[] = {
        UIPartByTag<&UIHudCombo::m_nNumberTag, &UIHudCombo::m_pNumber>(),
    };
    UIFindParts(*this, GetOwner(), kParts);
    m_pShake = OwnComponent<TweenShake>(GetOwner());
    // Playing the fade backward at once is what leaves the counter hidden until its first
    // ShowCount.
    m_pFade = OwnComponent<TweenAlpha>(GetOwner());
    if (m_pFade)
        m_pFade->Play(false);
}

void UIHudCombo::OnEnable()
{
    FindChildren();
    UIWidget::OnEnable();
}

void UIHudCombo::ShowCount(int32_t count)
{
    if (m_pNumber)
        m_pNumber->SetNumber(count);
    if (m_pShake) {
        // Backward, from its end: a shake resting at its start (the first count shown) would
        // otherwise end at once without moving.
        m_pShake->Play(false);
        m_pShake->ResetToBeginning();
    }
    if (m_pFade) {
        // Resetting before playing restarts the fade-in from its start, even when a previous fade
        // is still running.
        m_pFade->ResetToBeginning();
        m_pFade->Play(true);
    }
    // Every new count restarts the full display time. For example, a display_time of 2 means two
    // more seconds from this call, however much time was left.
    m_fRemainingTime = m_fDisplayTime;
}

// With display_time 2 and 60 frames a second, about 120 frames pass before the fade-out starts.
// After that the first check keeps Update idle until the next ShowCount.
void UIHudCombo::Update()
{
    if (m_fRemainingTime <= 0.0f)
        return;
    m_fRemainingTime -= GetAppDeltaTime();
    // A countdown landing on 0 exactly also ends the display, or the count would stay up.
    if (m_fRemainingTime <= 0.0f) {
        // Clamping to 0 makes the first check stop the countdown from the next frame on.
        m_fRemainingTime = 0.0f;
        if (m_pFade)
            m_pFade->Play(false);
    }
}

// --- UIHudObjectName

UIHudObjectName::UIHudObjectName(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UIHudObjectName::s_Keys{
    "UIHudObjectName",
    {
        LuaKey::Name<&UIHudObjectName::m_nLabelTag>("label_object_name", LuaRef::ObjectTag),
        LuaKey::Name<&UIHudObjectName::m_nBarTag>("sliced_sprite_bar", LuaRef::ObjectTag),
        LuaKey::Number<&UIHudObjectName::m_fDisplayTime>("display_time"),
    },
};

bool UIHudObjectName::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UIHudObjectName::IsKindOf(TypeKey key) const { return key == s_Class.Key || IsWidgetKind(key); }

// m_pLabel is the "already searched" mark; the bar may still be null after the search. The fade is
// taken from the widget's own object and played backward so the plate starts out faded.
void UIHudObjectName::FindChildren()
{
    if (m_pLabel)
        return;
    static constexpr UITaggedPart<UIHudObjectName> kParts[] = {
        UIPartByTag<&UIHudObjectName::m_nLabelTag, &UIHudObjectName::m_pLabel>(),
        UIPartByTag<&UIHudObjectName::m_nBarTag, &UIHudObjectName::m_pBar>(),
    };
    UIFindParts(*this, GetOwner(), kParts);
    m_pFade = OwnComponent<TweenAlpha>(GetOwner());
    if (m_pFade)
        m_pFade->Play(false);
}

void UIHudObjectName::OnEnable()
{
    FindChildren();
    UIWidget::OnEnable();
}

// SetText reports the laid-out text size into width and height. Without a label, width stays 0 and
// the bar shrinks to its borders.
void UIHudObjectName::Show(const std::string& text, float seconds)
{
    float width = 0.0f, height = 0.0f;
    if (m_pLabel)
        m_pLabel->SetText(text, width, height);
    // The seconds given here replace the loaded display_time for this and later shows.
    m_fDisplayTime = seconds;
    // The fade is played forward from wherever it stands, without a reset, unlike the combo.
    if (m_pFade)
        m_pFade->Play(true);
    m_fRemainingTime = m_fDisplayTime;
    m_bCounting = true;
    if (m_pBar) {
        const float borders =
            static_cast<float>(m_pBar->GetBorderLeft()) + static_cast<float>(m_pBar->GetBorderRight());
        // For a text 120 wide with borders of 8 and 8, the bar is drawn 136 wide and keeps its
        // current height.
        m_pBar->SetDrawSize(width + borders, m_pBar->GetDrawHeight());
    }
}

void UIHudObjectName::Update()
{
    // The countdown starts once the fade-in is complete; once run out the plate rests until
    // the next name, so its fade-out plays once.
    if (!m_bCounting || (m_pFade && !m_pFade->IsFinished()))
        return;
    m_fRemainingTime -= GetAppDeltaTime();
    // This test is strict, unlike the combo's. A countdown landing on exactly 0 waits one more
    // frame before the fade-out.
    if (m_fRemainingTime < 0.0f) {
        m_fRemainingTime = 0.0f;
        m_bCounting = false;
        if (m_pFade)
            m_pFade->Play(false);
    }
}

// --- UIHudStatusBar

UIHudStatusBar::UIHudStatusBar(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UIHudStatusBar::s_Keys{
    "UIHudStatusBar",
    {
        LuaKey::Name<&UIHudStatusBar::m_nFlowerTag>("sprite_flower", LuaRef::ObjectTag),
        LuaKey::Name<&UIHudStatusBar::m_nLifeNumberTag>("sprite_number_life", LuaRef::ObjectTag),
        LuaKey::Name<&UIHudStatusBar::m_nLifeSliderTag>("slider_life", LuaRef::ObjectTag),
        LuaKey::Name<&UIHudStatusBar::m_nSpecial1Tag>("slider_special01", LuaRef::ObjectTag),
        LuaKey::Name<&UIHudStatusBar::m_nSpecial2Tag>("slider_special02", LuaRef::ObjectTag),
        LuaKey::Name<&UIHudStatusBar::m_nSpecial3Tag>("slider_special03", LuaRef::ObjectTag),
        LuaKey::Colour<&UIHudStatusBar::m_SpecialColor>("special_red"),
        // The flower's force is the life change divided by it: near 0 it spins the flower to
        // infinity and rotates it by NaN; below 0 it spins backwards as life is lost.
        LuaKey::Number<&UIHudStatusBar::m_fLifePerForce>("helth_per_force").NotZero(),
    },
};

bool UIHudStatusBar::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UIHudStatusBar::IsKindOf(TypeKey key) const { return key == s_Class.Key || IsWidgetKind(key); }

void UIHudStatusBar::FindChildren()
{
    if (m_pFlower)
        return;
    static constexpr UITaggedPart<UIHudStatusBar> kParts[] = {
        UIPartByTag<&UIHudStatusBar::m_nFlowerTag, &UIHudStatusBar::m_pFlower>(),
        UIPartByTag<&UIHudStatusBar::m_nLifeNumberTag, &UIHudStatusBar::m_pLifeNumber>(),
        UIPartByTag<&UIHudStatusBar::m_nLifeSliderTag, &UIHudStatusBar::m_pLifeSlider>(),
        UIPartByTag<&UIHudStatusBar::m_nSpecial1Tag, &UIHudStatusBar::m_apSpecial, 0>(),
        UIPartByTag<&UIHudStatusBar::m_nSpecial2Tag, &UIHudStatusBar::m_apSpecial, 1>(),
        UIPartByTag<&UIHudStatusBar::m_nSpecial3Tag, &UIHudStatusBar::m_apSpecial, 2>(),
    };
    UIFindParts(*this, GetOwner(), kParts);
}

void UIHudStatusBar::OnEnable()
{
    FindChildren();
    UIWidget::OnEnable();
}

void UIHudStatusBar::Start()
{
    m_fSpecial = 0.0f;
    m_fSpecialMax = 1000.0f;
}

// The flower reacts before the player is looked up, so it spins even while the gauges are still
// idle.
void UIHudStatusBar::Update()
{
    const float change = m_fLife - m_fPrevLife;
    if (change != 0.0f) {
        if (m_pFlower) {
            // When life drops from 500 to 300 with helth_per_force 100, the change of -200 adds -2
            // to the current force.
            float force = m_pFlower->GetForce() + change / m_fLifePerForce;
            const float limit = m_pFlower->GetLimitForce();
            // The cap keeps the sign: force -2 with limit 1.5 becomes 1.5 / 2 × -2 = -1.5. A limit
            // of 0 leaves the force uncapped.
            if (limit != 0.0f && std::fabs(force) > limit)
                force = limit / std::fabs(force) * force;
            m_pFlower->SetForce(force);
        }
        // m_fPrevLife moves only on a change, so an unchanged life adds no force.
        m_fPrevLife = m_fLife;
    }
    // The player's status is used only as a gate here. The lookup repeats every frame until the
    // quest view has a player with a StatusParameter.
    if (!m_pPlayerStatus) {
        QuestView* quest = FindRootQuestView();
        GameObj* player = quest ? quest->m_pPlayerObj : nullptr;
        m_pPlayerStatus = player ? OwnComponent<StatusParameter>(player) : nullptr;
        if (!m_pPlayerStatus)
            return;
    }
    ApplyGauges();
}

void UIHudStatusBar::ApplyGauges()
{
    // With the default maximum of 1000, each of the three sliders holds 333.33.
    const float perSlider = m_fSpecialMax / 3.0f;
    // Until the director writes the maximum there is nothing to divide by.
    if (m_fLifeMax != 0.0f) {
        if (m_pLifeNumber)
            m_pLifeNumber->SetNumber(LuaTruncateToInt32(m_fLife));
        // The life slider shows the lost fraction: full life gives 0 and half life gives 0.5. The
        // flower scales from 0.45 at no life to 1.0 at full, for example 0.725 at half.
        const float f = m_fLife / m_fLifeMax;
        if (m_pLifeSlider) {
            m_pLifeSlider->SetValue(1.0f - f);
            m_pLifeSlider->Apply();
        }
        Transform* flower = m_pFlower ? m_pFlower->GetOwner()->GetTransform() : nullptr;
        if (flower) {
            const float s = 0.45f + 0.55f * f;
            flower->SetLocalScale(s, s);
        }
    }
    for (int i = 0; i < 3; ++i) {
        UISlider* slider = m_apSpecial[i];
        if (!slider)
            continue;
        float value = 0.0f;
        Color color = kWhite;
        // The threshold is computed in double before narrowing, so the third slider's threshold is
        // 3 × 333.33 without a float multiplication step.
        const float full = static_cast<float>(static_cast<double>(i + 1) * static_cast<double>(perSlider));
        // With special 500 and 333.33 per slider, slider 0 is full (333.33 ≤ 500) and turns red.
        // Slider 1 gets fmod(500, 333.33) / 333.33 = 0.5 and stays white. Slider 2 fails the floor
        // test (1 < 2) and stays at 0.
        if (full <= m_fSpecial) {
            value = 1.0f, color = m_SpecialColor;
        } else if (perSlider > 0.0f && std::floor(static_cast<double>(m_fSpecial) / perSlider) >= i) {
            const float r = std::fmod(m_fSpecial, perSlider) / perSlider;
            // fmod rounding can leave r at 1. Such a slider is then drawn as full and red.
            if (r >= 1.0f)
                value = 1.0f, color = m_SpecialColor;
            else
                value = r;
        }
        slider->SetValue(value);
        slider->Apply();
        // The colour is only set while the slider's foreground object still exists.
        if (SpriteRenderer* foreground = slider->GetForeground())
            foreground->SetColor(color);
    }
}

// --- UIHudQuestTarget

UIHudQuestTarget::UIHudQuestTarget(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UIHudQuestTarget::s_Keys{
    "UIHudQuestTarget",
    {
        // Without a limit every count would read 0: the member starts at two digits' worth.
        LuaKey::Integer<&UIHudQuestTarget::m_nLimit>("limit_max"),
        LuaKey::String<&UIHudQuestTarget::m_RowPrototype>("quest_target_script_name").Refers(LuaRef::Prototype),
    },
};

bool UIHudQuestTarget::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UIHudQuestTarget::IsKindOf(TypeKey key) const { return key == s_Class.Key || IsWidgetKind(key); }

// The table is taken from the widget's own object. Without one, added rows are created but not
// laid out.
void UIHudQuestTarget::OnEnable()
{
    if (!m_pTable)
        m_pTable = OwnComponent<UITable>(GetOwner());
    UIWidget::OnEnable();
}

bool UIHudQuestTarget::AddTarget(NameId key)
{
    // A listed key is refused before anything is instantiated, so no duplicate row object is
    // created.
    if (m_Targets.count(key))
        return false;
    GameObj* row = nullptr;
    if (g_pSceneManager && g_pSceneManager->HasPrototype(m_RowPrototype))
        row = g_pSceneManager->Instantiate(m_RowPrototype, GetOwner(), nullptr);
    if (!row) {
        LOG_ERROR << GetOwner()->GetPrototypeName() << ": UIHudQuestTarget has no row prototype \"" << m_RowPrototype
                  << "\" (\"quest_target_script_name\")";
        return false;
    }
    if (row->GetTransform())
        row->GetTransform()->UpdateWorldMatrices();
    if (m_pRoot)
        UIRoot::PostCamera(m_pRoot->GetCamera(), row);
    if (m_pTable) {
        // Restoring the recorded offsets and recollecting first brings the new row into the
        // table's cells. The forced reposition then lays out old and new rows together.
        m_pTable->ResetChildPositions();
        m_pTable->Reposition(true);
    }
    // operator[] inserts a default Row; its label stays null if the row has no FontRenderer, and
    // then counts are stored but never drawn.
    Row& entry = m_Targets[key];
    entry.label = row->GetComponentInChildren<FontRenderer>();
    if (auto* atlas = row->GetComponentInChildren<TextureAtlas>())
        atlas->SetAtlasEntry(key);
    SetCount(key, 0);
    return true;
}

void UIHudQuestTarget::SetCount(NameId key, int32_t count)
{
    auto it = m_Targets.find(key);
    if (it == m_Targets.end())
        return;
    // The stored count is not capped; only its text is.
    it->second.count = count;
    if (!it->second.label)
        return;
    char text[128];
    // With limit 99, a count of 150 prints "x 99" and a count of 5 prints "x  5", padded to three
    // places.
    std::snprintf(text, sizeof text, "x%3d", std::min(count, m_nLimit));
    it->second.label->SetText(text);
}

FontRenderer* UIHudQuestTarget::GetLabel(NameId key) const
{
    auto it = m_Targets.find(key);
    return it == m_Targets.end() ? nullptr : it->second.label;
}

int32_t UIHudQuestTarget::GetCount(NameId key) const
{
    auto it = m_Targets.find(key);
    // An unlisted key and a listed key at count 0 both give 0.
    return it == m_Targets.end() ? 0 : it->second.count;
}
