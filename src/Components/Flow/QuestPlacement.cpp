// What a visit places on its stage when the stage starts (QuestPlacement).
#include "Components/Flow/QuestPlacement.h"

#include "Components/Game/StatusParameter.h"
#include "System/Common/Log.h"
#include "System/Common/Random.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"

// Spawns the prototype as a child of the stage at the given offset. A prototype that cannot be
// spawned is only logged, so the stage still starts without it; with no scene manager nothing is
// placed and nothing is logged.
void QuestPlacement::Place(GameObj* stage, const char* prototype, float dx, float dy)
{
    if (!g_pSceneManager)
        return;
    GameObj* obj = g_pSceneManager->Spawn(prototype, stage, dx, dy);
    if (!obj)
        LOG_ERROR << "QuestController of \"" << stage->GetPrototypeName() << "\": no prototype \"" << prototype
                  << "\" to place.";
}

void QuestPlacement::PlaceCast(GameObj* stage, Vec2 player)
{
    Place(stage, "gameobj_player_pemba", player.x, player.y);
    Place(stage, "camera", player.x, player.y);
    Place(stage, "ui_camera", 0.0f, 0.0f);
}

// The range keeps 128 units clear of each end of the areas. For example, with 2 areas x falls in
// [128, 1920], and adding 0.5 before truncating rounds a positive x to the nearest whole number:
// 700.6 becomes 701.
Vec2 QuestPlacement::RandomPlayerPosition(int32_t areas)
{
    const float x = RandomFloat(128.0f, static_cast<float>(areas) * 1024.0f - 128.0f);
    return {static_cast<float>(LuaTruncateToInt32(x + 0.5f)), 512.0f};
}

void QuestPlacement::RefreshPlacedStats(GameObj* stage)
{
    // The walk runs in list order from the stage up to the object that follows its whole subtree,
    // so it covers the stage and every descendant. Only stats that do not use the player's data
    // are refreshed.
    const GameObj* end = stage->GetNextSkippingSubtree();
    for (GameObj* object = stage; object != end; object = object->GetNext())
        if (auto* status = object->GetComponent<StatusParameter>())
            if (!status->m_bUsePlayerData)
                status->Refresh();
}
