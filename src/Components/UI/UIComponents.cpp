// The component classes of this folder, registered in the game's fixed order.
#include "Components/UI/UIComponents.h"

#include "Components/Game/ComboController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/TalkChannel.h"
#include "Components/UI/UIDamageNumber.h"
#include "Components/UI/UIDialogFrames.h"
#include "Components/UI/UIEventWidgets.h"
#include "Components/UI/UIHud.h"
#include "Components/UI/UILayoutWidgets.h"
#include "Components/UI/UIMenuFrames.h"
#include "Components/UI/UIQuestSelect.h"
#include "Components/UI/UIRoot.h"
#include "Components/UI/UITalkWindow.h"
#include "Components/UI/UITweener.h"
#include "Components/UI/UIUpgradeParameter.h"
#include "Components/UI/UIWidget.h"
#include "World/ComponentFactory.h"
#include "World/GameObj.h"

// Each call registers one class, in the order listed here. Insert new classes with that order in
// mind.
void RegisterUIComponents(ComponentFactory& factory)
{
    factory.RegisterClass<UIFrame>();
    factory.RegisterClass<UISelector>();
    factory.RegisterClass<UITable>();
    factory.RegisterClass<UIRoot>();
    factory.RegisterClass<UIButtonKeyBinding>();
    factory.RegisterClass<UIButtonKeys>();
    factory.RegisterClass<UIForwardEvents>();
    factory.RegisterClass<UIButtonMessage>();
    factory.RegisterClass<UITriggerSound>();
    factory.RegisterClass<UITriggerTween>();
    factory.RegisterClass<UIActivateTween>();
    factory.RegisterClass<TweenPosition>();
    factory.RegisterClass<TweenColor>();
    factory.RegisterClass<TweenAlpha>();
    factory.RegisterClass<TweenAtlasAnimation>();
    factory.RegisterClass<TweenShake>();
    factory.RegisterClass<UISlider>();
    factory.RegisterClass<UIWheel>();
    factory.RegisterClass<UIRandomAtlas>();
    factory.RegisterClass<UIUpgradeBar>();
    factory.RegisterClass<UIAccessoryBar>();
    factory.RegisterClass<UIFrameUpgradeParameter>();
    factory.RegisterClass<UIQuestWindow>();
    factory.RegisterClass<UIFrameQuestSelect>();
    factory.RegisterClass<UIStageTab>();
    factory.RegisterClass<UIQuestNumberDisplay>();
    factory.RegisterClass<UIFrameCommonYesNo>();
    factory.RegisterClass<UIFrameHud>();
    factory.RegisterClass<UIHudCombo>();
    factory.RegisterClass<UIHudObjectName>();
    factory.RegisterClass<UIHudStatusBar>();
    factory.RegisterClass<UIHudQuestTarget>();
    factory.RegisterClass<UITalkWindow>();
    factory.RegisterClass<UIDamageNumber>();
    factory.RegisterClass<UIFrameReport>();
    factory.RegisterClass<UIFrameTitleSelect>();
}

void InstallUIFightDisplays()
{
    // The lambdas capture nothing, so they convert to the plain function pointers the fight calls.
    // Each one looks up its target at call time, so a missing HUD, combo display or talk window
    // just makes that call do nothing.
    g_pfnShowComboCount = [](int32_t count) {
        UIFrameHud* hud = FindHud();
        if (hud && hud->m_pCombo)
            hud->m_pCombo->ShowCount(count);
    };
    // number is used without a null test, so callers must pass an object. An object without a
    // UIDamageNumber shows nothing.
    g_pfnShowDamageNumber = [](GameObj* number, int32_t value, int32_t damageType) {
        if (auto* display = number->GetComponent<UIDamageNumber>())
            display->Show(value, damageType);
    };
    // Once this is installed, every ResetTalkChannel (each time a trigger clears the immediate
    // channel) moves the companion's talk window on.
    g_pfnTalkWindowPostNext = [] {
        if (UITalkWindow* window = FindCompanionTalkWindow())
            window->PostNext();
    };
}
