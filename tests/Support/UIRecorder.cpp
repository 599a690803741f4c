/*
 * Records UI results and events into two process-wide lists and places a recorder object under the
 * stage root. OnMessage sorts each message by its type id, copying a result's values or an event's
 * kind and origin tag. MountUIRecorder builds the object, attaches the component and empties both
 * lists, so each test starts from nothing. UIScreenX and UIScreenY turn a world position into
 * frame pixels.
 */
#include "Support/UIRecorder.h"

#include <cmath>
#include <gtest/gtest.h>

#include "Support/GameHarness.h"
#include "World/ComponentFactory.h"
#include "World/GameObj.h"
#include "World/Transform.h"

namespace {

// The menu layer (bit 11).
constexpr uint32_t kMenuLayer = 2048;
constexpr float kScreenHeight = 540.0f;

} // namespace

void UIRecorder::OnMessage(IMessage* message)
{
    if (message->GetTypeId() == MsgUIResult::s_Class.Key) {
        Results().push_back({static_cast<MsgUIResult*>(message)->m_Values});
    } else if (message->GetTypeId() == MsgUIEvent::s_Class.Key) {
        const auto* e = static_cast<MsgUIEvent*>(message);
        // An event with no origin widget is recorded with tag 0.
        Events().push_back({e->m_eKind, e->m_pOrigin ? e->m_pOrigin->GetTag() : 0});
    }
}

std::vector<UIResultSeen>& UIRecorder::Results()
{
    // A function-local static, so the list outlives any recorder and starts empty on first use.
    static std::vector<UIResultSeen> results;
    return results;
}

std::vector<UIEventSeen>& UIRecorder::Events()
{
    static std::vector<UIEventSeen> events;
    return events;
}

UIRecorder* MountUIRecorder(GameHarness& game)
{
    GameObj* root = game.Root();
    if (!root || !g_pComponentFactory) {
        ADD_FAILURE() << "no stage to hang the UI recorder on";
        return nullptr;
    }
    g_pComponentFactory->RegisterClass<UIRecorder>();
    auto* object = new GameObj("test_ui_recorder", root->GetMessageManager());
    object->SetParent(root);
    object->SetLayer(kMenuLayer);
    object->Activate();
    auto* recorder = static_cast<UIRecorder*>(object->AddComponent("UIRecorder", nullptr));
    if (!recorder)
        ADD_FAILURE() << "the UI recorder was not made";
    UIRecorder::Results().clear();
    UIRecorder::Events().clear();
    return recorder;
}

int UIScreenX(const GameObj* object) { return int(std::lround(object->GetTransform()->WorldPosition().x)); }

int UIScreenY(const GameObj* object)
{
    // Frames are read top row first while world y points up, so y is flipped: a centre at world y
    // 100.4 rounds to 100 and lands on row 440.
    return int(kScreenHeight) - int(std::lround(object->GetTransform()->WorldPosition().y));
}
