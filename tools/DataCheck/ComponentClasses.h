// The component classes the checker's rules name, by the class keys the factory registers them
// under: the data names a class by its name, which the rules compare by key, never as text.
#pragma once

#include "Components/Core/BackgroundLayer.h"
#include "Components/Core/Camera2D.h"
#include "Components/Core/Collider.h"
#include "Components/Core/FontRenderer.h"
#include "Components/Core/Kinematics.h"
#include "Components/Core/MovieRenderer.h"
#include "Components/Core/SpriteBlurRenderer.h"
#include "Components/Core/SpriteNumberRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Core/StageGenerator.h"
#include "Components/Core/TerrainFactory.h"
#include "Components/Flow/GimmickActivateObject.h"
#include "Components/Flow/GimmickOpenMenu.h"
#include "Components/Flow/QuestController.h"
#include "Components/Game/BulletHellController.h"
#include "Components/Game/EnemyController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/InvincibleController.h"
#include "Components/Game/KnockbackController.h"
#include "Components/Game/PlayerController.h"
#include "Components/Game/StatusParameter.h"
#include "Components/Game/StrangerController.h"
#include "Components/UI/UILayoutWidgets.h"
#include "Components/UI/UIRoot.h"
#include "Components/UI/UITweener.h"
#include "Components/UI/UIUpgradeParameter.h"
#include "World/Transform.h"
#include "World/TypeKey.h"

#include <set>

namespace datacheck {

// The classes an object table names, by key.
using ClassSet = std::set<TypeKey>;

inline bool Has(const ClassSet& classes, const ClassKey& cls) { return classes.count(cls.Key) != 0; }

// An object keeps one renderer and one collider in its caches: a second replaces the first.
inline const ClassKey* const kRenderers[] = {&SpriteRenderer::s_Class,       &SpriteBlurRenderer::s_Class,
                                             &SlicedSpriteRenderer::s_Class, &SlideBarRenderer::s_Class,
                                             &FontRenderer::s_Class,         &SpriteNumberRenderer::s_Class,
                                             &MovieRenderer::s_Class};
inline const ClassKey* const kColliders[] = {&Box2DCollider::s_Class, &CircleCollider::s_Class,
                                             &SegmentCollider::s_Class};

} // namespace datacheck
