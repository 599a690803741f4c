// What a visit places on its stage when the stage starts: the player, the camera and the UI
// camera as children of the stage's root, and the stats of the characters placed before the
// stage became the root.
#pragma once

#include <cstdint>

#include "System/Common/MathUtil.h"

class GameObj;

class QuestPlacement {
public:
    // The player, the camera at the same spot, and the UI camera at the root's origin.
    static void PlaceCast(GameObj* stage, Vec2 player);
    // A random x over the areas (128 from either end, rounded) at y 512.
    static Vec2 RandomPlayerPosition(int32_t areas);
    // The characters of the stage's own prototype attached while it was built, when the old
    // stage was still the root: they read their stats again at this stage's level, before any
    // of them starts.
    static void RefreshPlacedStats(GameObj* stage);

private:
    static void Place(GameObj* stage, const char* prototype, float dx, float dy);
};
