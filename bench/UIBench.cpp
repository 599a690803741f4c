/*
 * Benchmarks UI code in a scene built by hand, each against a plain version of the same work.
 * UIScene creates a scene manager whose message manager serves every object, and a component
 * factory that knows the game's classes plus three bench classes. Objects are made active, with
 * their components already marked started. The three pairs are: a 1,000-object update pass where
 * each object eases its renderer's alpha back and forth, against the same arithmetic over arrays;
 * 1,000 pad events routed from a UIRoot through a UIFrame to its selected button in two
 * deliveries, against the same number of bare messages to a sink; and an update pass over 50 idle
 * widgets, against the same objects with do-nothing components.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Components/Core/Renderer.h"
#include "Components/UI/UIRoot.h"
#include "Components/UI/UITweener.h"
#include "Components/UI/UIWidget.h"
#include "System/Common/FrameCounter.h"
#include "UpdatePass.h"
#include "World/ComponentFactory.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/SceneManager.h"

namespace {

// Number of fading objects in the tween cases.
constexpr int kTweens = 1000;
// Events posted per iteration; each is delivered twice, in two passes.
constexpr int kEvents = 1000;
constexpr float kDt = 1.0f / 60.0f;

// A renderer that draws nothing: the tween writes its alpha factor.
class BenchRenderer : public Renderer {
public:
    // Registered with the factory under this name, so AddComponent can build it from the string
    // "BenchRenderer".
    static inline const ClassKey s_Class{"BenchRenderer"};
    explicit BenchRenderer(GameObj* owner) : Renderer(owner, s_Class) {}
    // Also answers to Renderer's key, so code looking for a renderer on the object finds this one.
    bool IsKindOf(TypeKey key) const override { return key == s_Class.Key || key == Renderer::s_Class.Key; }
    void Draw() override {}
};

// A button with nothing to do, and a component that takes messages and does nothing.
class BenchButton : public UIWidget {
public:
    static inline const ClassKey s_Class{"BenchButton"};
    explicit BenchButton(GameObj* owner) : UIWidget(owner, s_Class) {}
    // Answers to UIWidget's key, so the frame can treat it as a selectable widget.
    bool IsKindOf(TypeKey key) const override { return key == s_Class.Key || key == UIWidget::s_Class.Key; }
};

class BenchSink : public Component {
public:
    static inline const ClassKey s_Class{"BenchSink"};
    explicit BenchSink(GameObj* owner) : Component(owner, s_Class) {}
    bool IsKindOf(TypeKey key) const override { return key == s_Class.Key; }
    // Only marks the message as used, so the baseline times delivery and nothing else.
    void OnMessage(IMessage* message) override { benchmark::DoNotOptimize(message); }
};

// A scene manager (for its id map) with the game's classes and the bench's own.
struct UIScene {
    SceneManager* scene = nullptr;
    // Only parentless objects are kept here; the destructor deletes each of them before the scene.
    std::vector<GameObj*> roots;
    // Starts at 1 and is incremented before each delivery, so the first Deliver runs on frame 2.
    uint32_t frame = 1;

    UIScene()
    {
        auto* factory = new ComponentFactory;
        // The game's classes are registered first, then the three bench classes on top.
        factory->RegisterAll();
        factory->RegisterClass<BenchRenderer>();
        factory->RegisterClass<BenchButton>();
        factory->RegisterClass<BenchSink>();
        g_pComponentFactory = factory;
        scene = new SceneManager;
        // Set as the global scene manager and cleared again in the destructor.
        g_pSceneManager = scene;
        scene->Init();
    }
    ~UIScene()
    {
        for (GameObj* root : roots)
            delete root;
        delete scene; // with the factory
        g_pSceneManager = nullptr;
    }
    GameObj* Make(const char* name, GameObj* parent, std::initializer_list<const char*> components)
    {
        auto* obj = new GameObj(name, scene->GetMessageManager());
        obj->SetObjectName(name);
        if (parent)
            obj->SetParent(parent);
        else
            roots.push_back(obj);
        // Each named component is created by the factory and flagged as started as soon as it is
        // added.
        for (const char* c : components)
            obj->AddComponent(c, nullptr)->SetFlags(eComponentFlag_Started);
        // The object is flagged active only after all its components are in place.
        obj->SetFlags(eGameObjFlag_Active);
        return obj;
    }
    // One delivery on a new frame, as the scene runs it.
    void Deliver()
    {
        SetStandInFrameCount(++frame);
        scene->GetMessageManager()->Deliver(0.0f);
    }
};

// The update pass over 1,000 objects, each with a renderer and an eased ping-pong fade.
void BM_TweenAlphaUpdate(benchmark::State& state)
{
    UIScene s;
    SetAppDeltaTime(kDt);
    std::vector<Component*> reached;
    for (int i = 0; i < kTweens; ++i) {
        GameObj* obj = s.Make("fade", nullptr, {"BenchRenderer", "TweenAlpha"});
        auto* tween = obj->GetComponent<TweenAlpha>();
        tween->SetMethod(eTweenMethod_EaseInOut);
        tween->SetStyle(eTweenStyle_PingPong);
        tween->SetDuration(1.0f);
        tween->Start();
        // Start factors are spread over 0 to 0.999, so the 1,000 fades reach their ends and turn
        // on different frames.
        tween->SetFactor(0.001f * static_cast<float>(i));
        tween->Play(true);
        // Both the renderer and the tween go into the pass's list, as the update pass would meet
        // them in a scene.
        for (Component* c : obj->GetComponents())
            reached.push_back(c);
    }
    for (auto _ : state) {
        RunUpdatePass(reached);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
    // The delta time is set back to zero so later benchmarks do not inherit the 1/60 s step.
    SetAppDeltaTime(0.0f);
}
BENCHMARK(BM_TweenAlphaUpdate);

// The same arithmetic over plain arrays: advance, turn at the ends, ease, blend, store.
void BM_TweenAlphaUpdate_Baseline(benchmark::State& state)
{
    struct Fade {
        // factor is the position along the fade, amount its signed speed, and from and to the
        // alpha at either end.
        float factor, amount, from, to;
    };
    std::vector<Fade> fades(kTweens);
    std::vector<float> alphas(kTweens);
    for (int i = 0; i < kTweens; ++i)
        fades[i] = {0.001f * static_cast<float>(i), 1.0f, 1.0f, 0.0f};
    const float twoPi = 6.2831855f;
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            Fade& f = fades[i];
            f.factor += f.amount * kDt;
            if (f.factor > 1.0f) {
                // Past 1 the overshoot is folded back and the direction reversed: a factor of 1.01
                // becomes 0.99.
                f.factor = 1.0f - (f.factor - std::trunc(f.factor));
                f.amount = -f.amount;
            } else if (f.factor < 0.0f) {
                // Below 0 it is mirrored: -0.01 becomes 0.01.
                f.factor = -f.factor - std::trunc(-f.factor);
                f.amount = -f.amount;
            }
            const float t = f.factor < 0.0f ? 0.0f : f.factor > 1.0f ? 1.0f : f.factor;
            // Eases in and out: t 0.25 gives about 0.091, t 0.5 gives 0.5, and t 1 gives 1.
            const float v = t - static_cast<float>(std::sin(twoPi * t)) / twoPi;
            // With from 1 and to 0, the stored alpha is 1 - v.
            alphas[i] = (1.0f - v) * f.from + v * f.to;
        }
        benchmark::DoNotOptimize(alphas.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenAlphaUpdate_Baseline);

// 1,000 pad events posted to a frame as the root posts them; the frame routes each and
// forwards it to its selected button: 2,000 deliveries in two passes.
void BM_UIPadToSelectedButton(benchmark::State& state)
{
    UIScene s;
    GameObj* root = s.Make("root", nullptr, {"UIRoot"});
    GameObj* frameObj = s.Make("frame", root, {"UIFrame"});
    GameObj* button = s.Make("button", frameObj, {"BenchButton"});
    auto* frame = frameObj->GetComponent<UIFrame>();
    // The frame finds its root before a selection is set.
    frame->FindRootAndFrame();
    frame->SetSelection(button);
    // One delivery before timing, so anything queued while building the panel is not counted.
    s.Deliver();
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i)
            PostUIEvent(root, frameObj, eUIEvent_Pad, 1 << (i % 16));
        // The first delivery routes the events from the root to the frame, and the second carries
        // them to the button.
        s.Deliver();
        s.Deliver();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_UIPadToSelectedButton);

// 2,000 bare UI events to a component that does nothing with them, in two passes.
void BM_UIPadToSelectedButton_Baseline(benchmark::State& state)
{
    UIScene s;
    GameObj* sender = s.Make("sender", nullptr, {});
    GameObj* sink = s.Make("sink", nullptr, {"BenchSink"});
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < kEvents; ++i) {
                // A new event per message, built with the same kind and parameter values as the
                // pad case.
                auto* e = new MsgUIEvent(sender);
                e->m_eKind = eUIEvent_Pad;
                e->m_nParam = 1 << (i % 16);
                sink->PostMessage(e, 0.0f);
            }
            s.Deliver();
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_UIPadToSelectedButton_Baseline);

} // namespace

namespace {

constexpr int kIdleWidgets = 50;

std::vector<Component*> IdlePanel(UIScene& s, bool widgets)
{
    // Twelve widget kinds are cycled over the 50 objects: 50 = 4 × 12 + 2, so the first two kinds
    // appear five times and the rest four.
    static const char* const kKinds[] = {"UIActivateTween", "UIButtonKeyBinding", "UIButtonKeys",   "UIButtonMessage",
                                         "UIForwardEvents", "UITriggerSound",     "UITriggerTween", "UITable",
                                         "UISelector",      "UISlider",           "UIWheel",        "UIRandomAtlas"};
    std::vector<Component*> out;
    // The panel's own Transform is not added to the list; only its children's components are.
    GameObj* panel = s.Make("panel", nullptr, {"Transform"});
    for (int i = 0; i < kIdleWidgets; ++i) {
        // With widgets false, every object gets a BenchSink instead, so both cases have the same
        // objects and component count.
        const char* kind = widgets ? kKinds[i % std::size(kKinds)] : "BenchSink";
        GameObj* obj = s.Make("w", panel, {"Transform", kind});
        // Each object's Transform goes into the list as well, so the pass covers 100 components,
        // while items are counted per object.
        for (Component* c : obj->GetComponents())
            out.push_back(c);
    }
    return out;
}

} // namespace

// A panel of 50 idle widgets of the screen-building kinds: nothing to look up or allocate.
void BM_UIIdleWidgetsUpdate(benchmark::State& state)
{
    UIScene s;
    SetAppDeltaTime(kDt);
    // Built once, outside timing, so only the update pass over the idle widgets is measured.
    const std::vector<Component*> components = IdlePanel(s, true);
    for (auto _ : state) {
        RunUpdatePass(components);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kIdleWidgets);
    SetAppDeltaTime(0.0f);
}
BENCHMARK(BM_UIIdleWidgetsUpdate);

// The same objects carrying do-nothing components.
void BM_UIIdleWidgetsUpdate_Baseline(benchmark::State& state)
{
    UIScene s;
    SetAppDeltaTime(kDt);
    // The same panel shape with do-nothing components, so the difference from the widget case is
    // the widgets' own update cost.
    const std::vector<Component*> components = IdlePanel(s, false);
    for (auto _ : state) {
        RunUpdatePass(components);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kIdleWidgets);
    SetAppDeltaTime(0.0f);
}
BENCHMARK(BM_UIIdleWidgetsUpdate_Baseline);
