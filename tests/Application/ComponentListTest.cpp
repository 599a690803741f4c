// The order in which the component list registers its classes: an object makes and starts its
// components in it, whatever order its table lists them in, so a change of it changes the game.
#include "Application/ComponentList.h"
#include "World/ComponentFactory.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The game's order, one class a line.
const char* const kOrder[] = {
    "Transform",
    "Kinematics",
    "Camera2D",
    "SpriteRenderer",
    "SpriteBlurRenderer",
    "SlicedSpriteRenderer",
    "SlideBarRenderer",
    "TextureAtlas",
    "FontRenderer",
    "SpriteNumberRenderer",
    "MovieRenderer",
    "Box2DCollider",
    "CircleCollider",
    "SegmentCollider",
    "EffectController",
    "EffectEmitter",
    "EffectPointIcon",
    "StageGenerator",
    "TerrainFactory",
    "LandscapeFactory",
    "MusicPlayer",
    "BackgroundLayer",
    "SpriteAnimation",
    "CollisionAnimation",
    "KnockbackController",
    "InvincibleController",
    "StatusParameter",
    "HealthController",
    "PowerController",
    "Inventory",
    "AttemptDamageController",
    "MeleeHitController",
    "ComboController",
    "PlayerController",
    "EnemyController",
    "BulletHellController",
    "BulletController",
    "BulletEraser",
    "StrangerController",
    "OskelController",
    "QuestController",
    "ObjectiveController",
    "BossBattleController",
    "TitleController",
    "EndingController",
    "ItemController",
    "GimmickOpenMenu",
    "GimmickActivateObject",
    "GimmickTalkMessage",
    "GimmickObjectName",
    "UIFrame",
    "UISelector",
    "UITable",
    "UIRoot",
    "UIButtonKeyBinding",
    "UIButtonKeys",
    "UIForwardEvents",
    "UIButtonMessage",
    "UITriggerSound",
    "UITriggerTween",
    "UIActivateTween",
    "TweenPosition",
    "TweenColor",
    "TweenAlpha",
    "TweenAtlasAnimation",
    "TweenShake",
    "UISlider",
    "UIWheel",
    "UIRandomAtlas",
    "UIUpgradeBar",
    "UIAccessoryBar",
    "UIFrameUpgradeParameter",
    "UIQuestWindow",
    "UIFrameQuestSelect",
    "UIStageTab",
    "UIQuestNumberDisplay",
    "UIFrameCommonYesNo",
    "UIFrameHud",
    "UIHudCombo",
    "UIHudObjectName",
    "UIHudStatusBar",
    "UIHudQuestTarget",
    "UITalkWindow",
    "UIDamageNumber",
    "UIFrameReport",
    "UIFrameTitleSelect",
};

// Compares the registered order with kOrder place by place, then compares the counts, so the
// failure names either the first place where the two differ or a difference in length.
TEST(ComponentListTest, ClassesAreRegisteredInTheGamesOrder)
{
    // Called first, as main calls it before running the application, so the factory registers the
    // same list the game does.
    InstallComponents();
    ComponentFactory factory;
    factory.RegisterAll();
    std::vector<std::string_view> names = factory.GetClassNames();
    std::vector<std::string_view> expected(std::begin(kOrder), std::end(kOrder));
    // Each name is written in kOrder's own form, for example "Transform" becomes four spaces, the
    // quoted name and a comma, so a failure message can be pasted into kOrder as it is.
    std::string listing;
    for (std::string_view name : names)
        listing += "    \"" + std::string(name) + "\",\n";
    // Stops at the shorter list so neither is indexed past its end; ASSERT_EQ ends the test at the
    // first mismatch, so later places, all shifted by it, are not reported too.
    for (size_t i = 0; i < names.size() && i < expected.size(); ++i) {
        // Name the two classes at the first place where the orders part.
        ASSERT_EQ(names[i], expected[i]) << "at place " << i << ": " << names[i] << " is registered where "
                                         << expected[i] << " belongs; the order now:\n"
                                         << listing;
    }
    // Checked after the loop: a list that agrees on every shared place but is longer or shorter
    // fails only here, such as a new class registered after UIFrameTitleSelect.
    EXPECT_EQ(names.size(), expected.size()) << "the order now:\n" << listing;
}

} // namespace
