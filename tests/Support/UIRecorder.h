// What the UI sends to a listener, seen from an end-to-end test: a component that records every
// result and event it hears, hung on an object under the stage's root; and where a UI object
// lands in a frame of the screen camera, for the pixel probes.
#pragma once

#include <cstdint>
#include <vector>

#include "System/Common/NameHash.h"
#include "World/Component.h"
#include "World/IMessage.h"

class GameHarness;
class GameObj;

// A result as sent: its values, the first one the result's name id.
struct UIResultSeen {
    std::vector<int32_t> values;
    int32_t Name() const { return values.empty() ? 0 : values[0]; }
    int32_t Value() const { return values.size() > 1 ? values[1] : 0; }
};

// An event as sent: its kind and the tag of the widget it came from (0 for none).
struct UIEventSeen {
    MsgUIEventKind kind;
    NameId origin;
};

class UIRecorder : public Component {
public:
    static inline const ClassKey s_Class{"UIRecorder"};
    explicit UIRecorder(GameObj* owner) : Component(owner, s_Class) {}
    bool IsKindOf(TypeKey key) const override { return key == s_Class.Key; }
    void OnMessage(IMessage* message) override;

    // Kept outside the component, so that a test still reads them after a stage switch has
    // deleted the recorder.
    static std::vector<UIResultSeen>& Results();
    static std::vector<UIEventSeen>& Events();
};

// A new object under the stage's root, on the menu layer (the one updated while a menu holds the
// stage still), carrying a UIRecorder, with the records emptied. Null (and a test failure) when
// there is no stage. The caller says whom it listens to (UIRoot::AddListenerToAll, a window's
// SetListener).
UIRecorder* MountUIRecorder(GameHarness& game);

// Where a UI object's centre lands in a frame read from the screen camera, which sees 0..960 by
// 0..540 with y up; frames are read top row first. Rounded to the nearest pixel.
int UIScreenX(const GameObj* object);
int UIScreenY(const GameObj* object);
