// The component classes of this folder (the game's flow), registered in the game's fixed order.
#include "Components/Flow/FlowComponents.h"

#include "Components/Flow/BossBattleController.h"
#include "Components/Flow/EndingController.h"
#include "Components/Flow/GimmickActivateObject.h"
#include "Components/Flow/GimmickObjectName.h"
#include "Components/Flow/GimmickOpenMenu.h"
#include "Components/Flow/GimmickTalkMessage.h"
#include "Components/Flow/ObjectiveController.h"
#include "Components/Flow/QuestController.h"
#include "Components/Flow/TitleController.h"
#include "World/ComponentFactory.h"

// Directors are registered in the order of these calls: quest, objective, boss battle, title,
// ending. The header calls this order fixed, so a new class goes where that order allows, not
// simply at the end.
void RegisterFlowDirectors(ComponentFactory& factory)
{
    factory.RegisterClass<QuestController>();
    factory.RegisterClass<ObjectiveController>();
    factory.RegisterClass<BossBattleController>();
    factory.RegisterClass<TitleController>();
    factory.RegisterClass<EndingController>();
}

// The four home gimmicks get their own call so that the caller can register them after other
// groups instead of right after the directors.
void RegisterFlowGimmicks(ComponentFactory& factory)
{
    factory.RegisterClass<GimmickOpenMenu>();
    factory.RegisterClass<GimmickActivateObject>();
    factory.RegisterClass<GimmickTalkMessage>();
    factory.RegisterClass<GimmickObjectName>();
}
