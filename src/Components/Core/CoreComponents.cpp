// The component classes of this folder, registered in the game's fixed order.
#include "Components/Core/CoreComponents.h"

#include "Components/Core/Animation.h"
#include "Components/Core/BackgroundLayer.h"
#include "Components/Core/Camera2D.h"
#include "Components/Core/Collider.h"
#include "Components/Core/FontRenderer.h"
#include "Components/Core/Kinematics.h"
#include "Components/Core/LandscapeFactory.h"
#include "Components/Core/MovieRenderer.h"
#include "Components/Core/MusicPlayer.h"
#include "Components/Core/SpriteBlurRenderer.h"
#include "Components/Core/SpriteNumberRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Core/StageGenerator.h"
#include "Components/Core/TerrainFactory.h"
#include "World/ComponentFactory.h"

// Each class is registered by one RegisterClass call, in the order the calls stand here, so
// adding, removing or moving a line changes the fixed order this group takes.
void RegisterCoreComponents(ComponentFactory& factory)
{
    factory.RegisterClass<Kinematics>();
    factory.RegisterClass<Camera2D>();
    factory.RegisterClass<SpriteRenderer>();
    factory.RegisterClass<SpriteBlurRenderer>();
    factory.RegisterClass<SlicedSpriteRenderer>();
    factory.RegisterClass<SlideBarRenderer>();
    factory.RegisterClass<TextureAtlas>();
    factory.RegisterClass<FontRenderer>();
    factory.RegisterClass<SpriteNumberRenderer>();
    factory.RegisterClass<MovieRenderer>();
    // The three collider classes come last in this group, after every renderer.
    factory.RegisterClass<Box2DCollider>();
    factory.RegisterClass<CircleCollider>();
    factory.RegisterClass<SegmentCollider>();
}

// Kept apart from RegisterCoreComponents so that a caller can register other classes between the
// two calls; the same rule holds here that a line's position sets its class's place in the order.
void RegisterCoreStageComponents(ComponentFactory& factory)
{
    factory.RegisterClass<StageGenerator>();
    factory.RegisterClass<TerrainFactory>();
    factory.RegisterClass<LandscapeFactory>();
    factory.RegisterClass<MusicPlayer>();
    factory.RegisterClass<BackgroundLayer>();
    // The two animation classes close the stage group.
    factory.RegisterClass<SpriteAnimation>();
    factory.RegisterClass<CollisionAnimation>();
}
