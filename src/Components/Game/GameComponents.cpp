// The component classes of this folder (what acts and fights), registered in the game's fixed order.
#include "Components/Game/GameComponents.h"

#include "Components/Game/AttemptDamageController.h"
#include "Components/Game/BulletController.h"
#include "Components/Game/BulletHellController.h"
#include "Components/Game/ComboController.h"
#include "Components/Game/EffectController.h"
#include "Components/Game/EnemyController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/InvincibleController.h"
#include "Components/Game/ItemController.h"
#include "Components/Game/KnockbackController.h"
#include "Components/Game/MeleeHitController.h"
#include "Components/Game/OskelController.h"
#include "Components/Game/PlayerController.h"
#include "Components/Game/PowerController.h"
#include "Components/Game/StatusParameter.h"
#include "Components/Game/StrangerController.h"
#include "World/ComponentFactory.h"

// Only the three effect classes are registered here, apart from RegisterGameComponents, so the
// caller can run this at its own point in the order.
void RegisterGameEffects(ComponentFactory& factory)
{
    factory.RegisterClass<EffectController>();
    factory.RegisterClass<EffectEmitter>();
    factory.RegisterClass<EffectPointIcon>();
}

void RegisterGameComponents(ComponentFactory& factory)
{
    // Classes are handed to the factory in exactly this call order; moving a line changes the
    // registration order the game relies on.
    factory.RegisterClass<KnockbackController>();
    factory.RegisterClass<InvincibleController>();
    factory.RegisterClass<StatusParameter>();
    factory.RegisterClass<HealthController>();
    factory.RegisterClass<PowerController>();
    factory.RegisterClass<Inventory>();
    factory.RegisterClass<AttemptDamageController>();
    factory.RegisterClass<MeleeHitController>();
    factory.RegisterClass<ComboController>();
    factory.RegisterClass<PlayerController>();
    factory.RegisterClass<EnemyController>();
    factory.RegisterClass<BulletHellController>();
    factory.RegisterClass<BulletController>();
    factory.RegisterClass<BulletEraser>();
    factory.RegisterClass<StrangerController>();
    factory.RegisterClass<OskelController>();
}

// The item class alone, registered by a separate call after the other parts.
void RegisterGameItems(ComponentFactory& factory) { factory.RegisterClass<ItemController>(); }
