// Every component class of the game, in the game's fixed order.
#include "Application/ComponentList.h"

#include "Components/Core/CoreComponents.h"
#include "Components/Core/CoreConditions.h"
#include "Components/Core/CoreScenePasses.h"
#include "Components/Flow/FlowComponents.h"
#include "Components/Flow/QuestController.h"
#include "Components/Game/GameComponents.h"
#include "Components/Game/GameConditions.h"
#include "Components/Game/GameSceneHooks.h"
#include "Components/UI/UIComponents.h"
#include "World/ComponentFactory.h"
#include "World/SceneManager.h"

void RegisterComponentList(ComponentFactory& factory)
{
    RegisterCoreComponents(factory);
    RegisterGameEffects(factory);
    RegisterCoreStageComponents(factory);
    RegisterGameComponents(factory);
    RegisterFlowDirectors(factory);
    RegisterGameItems(factory);
    RegisterFlowGimmicks(factory);
    RegisterUIComponents(factory);
}

void InstallComponents()
{
    ComponentFactory::SetComponentList(&RegisterComponentList);
    RegisterCoreConditionKinds();
    RegisterGameConditionKinds();
    InstallUIFightDisplays();
    SceneHooks hooks;
    hooks.pfnInit = &CoreSceneInit;
    hooks.pfnPrototypeLoaded = &GameScenePrototypeLoaded;
    hooks.pfnStageSwitch = &CoreStageSwitch;
    hooks.pfnStageNotBuilt = &QuestController::StageNotBuilt;
    hooks.pfnMotion = &CoreMotionPass;
    hooks.pfnDraw = &CoreDrawPass;
    // The machines belong to the prototypes, which the scene has released by then; the
    // collision world goes last, as before.
    hooks.pfnTeardown = [] {
        GameSceneTeardown();
        CoreSceneTeardown();
    };
    SceneManager::SetHooks(hooks);
}
