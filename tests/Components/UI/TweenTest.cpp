/*
 * Checks the UI tween components. TweenFiles builds a stage whose object "t" sits at local (10,
 * 20) under a parent at (100, 50), with a test renderer and the tween under test. Each test gets
 * the tween from a UIWorld and drives it either by ticks after Play or Toggle, or directly by
 * Sample. It then reads the factor and what was applied: renderer alpha or colour, world position,
 * or the shown atlas entry. Further cases cover easing curves, which renderers are collected,
 * deleted descendants and a missing target component.
 */
#include "Components/UI/UIFixture.h"

#include <cmath>

#include "Components/Core/SpriteRenderer.h"

namespace {

// A stage holding whatever prototypes a test adds; the tween object "t" has a test renderer.
std::map<std::string, std::string> TweenFiles(const std::string& tween, const std::string& more = "")
{
    // The parent's offset puts "t" at world (110, 70), the base the shake and MoveTo checks start
    // from.
    return {
        {"stage/stage_T", "stage_T = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          "  components = { Transform = { position = { x = 100, y = 50 } } },"
                          "  children = { { base_script = 't' } } }"},
        {"game_objects/t",
         "t = { object_name = 't', object_layer = 1, object_activity = 1,"
         "  components = { Transform = { position = { x = 10, y = 20 } }, TestRenderer = { name = 'r' }," +
             tween + " }" + more + " }"},
    };
}

// Reads the Renderer component on the named object, where the tests find the applied alpha or
// colour.
Renderer* RendererOf(UIWorld& w, const std::string& name) { return w.Find(name)->GetComponent<Renderer>(); }

} // namespace

TEST(TweenTest, FactorsFrameByFrame)
{
    // Each case plays from its starting end and records factor and alpha per frame. Looping
    // forwards, 0.9 + 0.3 wraps to 0.2. Looping backwards, 0.1 - 0.3 leaves the factor at -0.2
    // while the applied alpha clamps at 0. Ping-pong backwards reflects -0.2 to 0.2. With a delay
    // of 0.5 and 0.2 s frames, the sums 0.2, 0.4 and 0.6 are spent waiting, and the fourth frame
    // advances a full 0.2 rather than the 0.1 left over.
    struct Case {
        const char* name;
        const char* keys;
        bool forward;
        float dt;
        std::vector<float> factors; // after each frame
        std::vector<float> alphas;  // the applied value after each frame (from 0 to 1, linear)
        bool finished;
    };
    // clang-format off
    const Case cases[] = {
        {"once", "duration = 1", true, 0.25f, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}, true},
        {"once backwards ends at 0", "duration = 1", false, 0.25f, {0.75f, 0.5f, 0.25f, 0.0f, 0.0f},
         {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}, true},
        {"loop wraps above 1", "duration = 1, style = 1", true, 0.3f, {0.3f, 0.6f, 0.9f, 0.2f, 0.5f},
         {0.3f, 0.6f, 0.9f, 0.2f, 0.5f}, false},
        {"loop backwards stays below 0", "duration = 1, style = 1", false, 0.3f, {0.7f, 0.4f, 0.1f, -0.2f, -0.5f},
         {0.7f, 0.4f, 0.1f, 0.0f, 0.0f}, false},
        {"ping-pong turns at 1", "duration = 1, style = 2", true, 0.25f, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f},
         {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f}, false},
        {"ping-pong turns at 0", "duration = 1, style = 2", false, 0.3f, {0.7f, 0.4f, 0.1f, 0.2f, 0.5f},
         {0.7f, 0.4f, 0.1f, 0.2f, 0.5f}, false},
        {"duration 0 ends in one frame", "duration = 0", true, 0.016f, {1.0f}, {1.0f}, true},
        {"negative duration ends in one frame", "duration = -2", true, 0.016f, {1.0f}, {1.0f}, true},
        {"delay 0.5 counts down three frames of 0.2", "duration = 1, delay = 0.5", true, 0.2f,
         {0.0f, 0.0f, 0.0f, 0.2f, 0.4f}, {1.0f, 1.0f, 1.0f, 0.2f, 0.4f}, false}, // nothing applied while waiting
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWorld w(TweenFiles(std::string("TweenAlpha = { from = 0, to = 1, ") + c.keys + " }"), "stage_T");
        auto* tween = w.Get<TweenAlpha>("t");
        ASSERT_NE(tween, nullptr);
        ASSERT_TRUE(tween->IsFinished()); // inert until played
        // Starts a forward run at 0 and a backward run at 1, so each case begins at its own end.
        tween->SetFactor(c.forward ? 0.0f : 1.0f);
        tween->Play(c.forward);
        for (size_t i = 0; i < c.factors.size(); ++i) {
            w.Tick(c.dt);
            EXPECT_NEAR(tween->GetFactor(), c.factors[i], 1e-5) << "frame " << i + 1;
            EXPECT_NEAR(RendererOf(w, "t")->GetAlphaFactor(), c.alphas[i], 1e-5) << "frame " << i + 1;
        }
        // Only the once style and zero or negative durations finish; loop, ping-pong and the
        // delayed run are still going after their frames.
        EXPECT_EQ(tween->IsFinished(), c.finished);
    }
}

TEST(TweenTest, ToggleResetAndStop)
{
    UIWorld w(TweenFiles("TweenAlpha = { from = 0, to = 1, duration = 1 }"), "stage_T");
    auto* tween = w.Get<TweenAlpha>("t");
    // Toggle picks its direction from the current factor, and the second call runs the 0.5 reached
    // so far back down to 0.25.
    tween->Toggle(); // from 0: forwards
    w.Tick(0.5f);
    EXPECT_NEAR(tween->GetFactor(), 0.5f, 1e-6);
    tween->Toggle(); // from above 0: backwards
    w.Tick(0.25f);
    EXPECT_NEAR(tween->GetFactor(), 0.25f, 1e-6);
    // Stop freezes the factor, so the next tick leaves it at 0.25.
    tween->Stop();
    w.Tick(0.25f);
    EXPECT_NEAR(tween->GetFactor(), 0.25f, 1e-6);
    tween->Play(false);
    // ResetToBeginning applies the start value at once, which the alpha check reads without a
    // tick.
    tween->ResetToBeginning(); // backwards begins at 1
    EXPECT_EQ(tween->GetFactor(), 1.0f);
    EXPECT_EQ(RendererOf(w, "t")->GetAlphaFactor(), 1.0f);
    // Reset finishes the tween, returns it to factor 0 with a forward rate and applies alpha 0
    // immediately.
    tween->Reset();
    EXPECT_TRUE(tween->IsFinished());
    EXPECT_EQ(tween->GetFactor(), 0.0f);
    EXPECT_GT(tween->GetAmountPerDelta(), 0.0f);
    EXPECT_EQ(RendererOf(w, "t")->GetAlphaFactor(), 0.0f);
}

TEST(TweenTest, EndsAndKnownValues)
{
    struct Case {
        int32_t method;
        float t;
        float expected;
    };
    // Every curve maps 0 to 0 and 1 to 1. Ease-in and ease-out at 0.5 sum to 1, and an unknown
    // method such as 99 returns t unchanged.
    const Case cases[] = {
        {eTweenMethod_Linear, 0.3f, 0.3f},
        {eTweenMethod_EaseIn, 0.0f, 0.0f},
        {eTweenMethod_EaseIn, 1.0f, 1.0f},
        {eTweenMethod_EaseIn, 0.5f, 0.2928932f},
        {eTweenMethod_EaseOut, 0.0f, 0.0f},
        {eTweenMethod_EaseOut, 1.0f, 1.0f},
        {eTweenMethod_EaseOut, 0.5f, 0.7071068f},
        {eTweenMethod_EaseInOut, 0.0f, 0.0f},
        {eTweenMethod_EaseInOut, 1.0f, 1.0f},
        {eTweenMethod_EaseInOut, 0.25f, 0.0908451f},
        {eTweenMethod_EaseInOut, 0.5f, 0.5f},
        {eTweenMethod_Bounce, 0.0f, 0.0f},
        {eTweenMethod_Bounce, 1.0f, 1.0f},
        // 7.5685 (not 7.5625) x t^2 just below the first break: slightly above 1.
        {eTweenMethod_Bounce, 0.3636355f, 1.0007887f},
        {eTweenMethod_Bounce, 0.5454540f, 0.75f},
        {eTweenMethod_Bounce, 0.8181810f, 0.9375f},
        {eTweenMethod_BounceInverse, 0.0f, 0.0f},
        {eTweenMethod_BounceInverse, 1.0f, 1.0f},
        {99, 0.4f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " t " << c.t);
        // The 2e-6 tolerance allows for float rounding in the curves.
        EXPECT_NEAR(EaseTween(c.method, c.t), c.expected, 2e-6);
    }
}

TEST(TweenTest, ChannelsHalvedAndTruncatedBeforeTheSum)
{
    UIWorld w(TweenFiles("TweenColor = { from = { a = 255, r = 255, g = 0, b = 0 },"
                         " to = { a = 255, r = 0, g = 0, b = 255 } }"),
              "stage_T");
    auto* tween = w.Get<TweenColor>("t");
    struct Case {
        float v;
        Color color;
    };
    // At 0.5 each channel is halved and truncated before the sum: red 255 gives 127 + 0, blue 0 +
    // 127, and alpha 127 + 127 = 254 rather than 255.
    for (Case c :
         {Case{0.5f, Color{127, 0, 127, 254}}, Case{0.0f, Color{255, 0, 0, 255}}, Case{1.0f, Color{0, 0, 255, 255}}}) {
        tween->Sample(c.v);
        EXPECT_EQ(RendererOf(w, "t")->GetColor(), c.color) << c.v;
    }
    // Channels add with a cap at 255: 255 + 2 and 128 + 144 both cap, while 1 + 3 and 2 + 4 pass
    // through.
    EXPECT_EQ(TweenColor::SaturatingAdd(Color{255, 1, 2, 128}, (Color{2, 3, 4, 144})), (Color{255, 4, 6, 255}));
}

TEST(TweenTest, FramesForwardsAndBackwards)
{
    UIWorld w(
        TweenFiles(
            "TextureAtlas = {}, TweenAtlasAnimation = { frames = { { 'f1', 0.1 }, { 'f2', 0.2 }, { 'f3', 0.1 } } }"),
        "stage_T");
    auto* tween = w.Get<TweenAtlasAnimation>("t");
    ASSERT_NE(tween, nullptr);
    // The duration is the sum of the frame times, 0.1 + 0.2 + 0.1.
    EXPECT_NEAR(tween->GetDuration(), 0.4f, 1e-6);
    struct Case {
        bool forward;
        float v;
        const char* entry;
    };
    // With a 0.4 s length, v = 0.2 falls 0.08 s in, inside f1, and v = 0.5 falls 0.2 s in, inside
    // f2; the backward cases pick the same entries for the same points.
    const Case cases[] = {
        {true, 0.0f, "f1"},  {true, 0.2f, "f1"},  {true, 0.5f, "f2"},  {true, 1.0f, "f3"},
        {false, 1.0f, "f3"}, {false, 0.8f, "f3"}, {false, 0.5f, "f2"}, {false, 0.0f, "f1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " " << c.v);
        tween->Play(c.forward);
        // Play then Stop sets the direction without advancing, so Sample alone decides the entry.
        tween->Stop();
        tween->Sample(c.v);
        EXPECT_EQ(tween->GetShownEntry(), HashName(c.entry));
    }
}

TEST(TweenTest, StandsAtBaseAtBothEnds)
{
    UIWorld w(TweenFiles("TweenShake = { length = { x = 8, y = 6 }, frequency = 3, duration = 1 }"), "stage_T");
    auto* tween = w.Get<TweenShake>("t");
    Transform* t = w.Find("t")->GetTransform();
    // The base is the world position at build time, (110, 70).
    EXPECT_EQ(tween->GetBaseX(), 110.0f);
    EXPECT_EQ(tween->GetBaseY(), 70.0f);
    tween->Play(true);
    EXPECT_LE(std::fabs(tween->GetJitter()), 0.05f);
    tween->Stop();
    for (float v : {0.0f, 0.37f, 1.0f}) {
        tween->Sample(v);
        const float dx = t->WorldPosition().x - 110.0f;
        const float dy = t->WorldPosition().y - 70.0f;
        // Both ends leave the object exactly at its base. The middle sample moves x and stays
        // within the lengths 8 and 6, with a 1% margin.
        if (v == 0.0f || v == 1.0f) {
            EXPECT_EQ(dx, 0.0f) << v;
            EXPECT_EQ(dy, 0.0f) << v;
        } else {
            EXPECT_NE(dx, 0.0f);
            EXPECT_LE(std::fabs(dx), 8.0f * 1.01f);
            EXPECT_LE(std::fabs(dy), 6.0f * 1.01f);
        }
    }
}

TEST(TweenTest, CollectedWithAndWithoutChildren)
{
    const std::string tree = ", children = { { base_script = 'off' }, { base_script = 'on' } }";
    for (bool children : {true, false}) {
        SCOPED_TRACE(children);
        auto files = TweenFiles(std::string("OtherTestRenderer = { name = 'r0b', enabled = false },"
                                            " TweenAlpha = { from = 1, to = 0.5, children = ") +
                                    (children ? "true" : "false") + " }",
                                tree);
        files["game_objects/off"] = "off = { object_name = 'off', object_layer = 1, object_activity = 0,"
                                    " components = { TestRenderer = { name = 'r1' } },"
                                    " children = { { base_script = 'deep' } } }";
        files["game_objects/deep"] = "deep = { object_name = 'deep', object_layer = 1, object_activity = 1,"
                                     " components = { TestRenderer = { name = 'r2' } } }";
        files["game_objects/on"] = "on = { object_name = 'on', object_layer = 1, object_activity = 1,"
                                   " components = { TestRenderer = { name = 'r3' } } }";
        UIWorld w(files, "stage_T");
        auto* tween = w.Get<TweenAlpha>("t");
        std::set<std::string> names;
        for (Renderer* r : tween->GetRenderers())
            names.insert(static_cast<TestRenderer*>(r)->m_Name);
        // With children, the tween collects its own enabled renderer, the one on "deep" under the
        // inactive "off", and the one on "on", but not the one on "off" itself. Without children,
        // it collects only its own object's renderers, the disabled "r0b" included.
        const std::set<std::string> expected =
            children ? std::set<std::string>{"r", "r2", "r3"} : std::set<std::string>{"r", "r0b"};
        EXPECT_EQ(names, expected);
        tween->Sample(1.0f);
        // Sampling 1 sets alpha 0.5 on "on" only when descendants were collected; otherwise "on"
        // keeps 1.
        EXPECT_EQ(RendererOf(w, "on")->GetAlphaFactor(), children ? 0.5f : 1.0f);
    }
}

// A descendant deleted while the fade runs: the next frames write only to the renderers that
// are left, and the one still there keeps fading.
TEST(TweenTest, ADeletedDescendantIsLeftAlone)
{
    auto files = TweenFiles("TweenAlpha = { from = 1, to = 0, duration = 1 }",
                            ", children = { { base_script = 'gone' }, { base_script = 'on' } }");
    files["game_objects/gone"] = "gone = { object_name = 'gone', object_layer = 1, object_activity = 1,"
                                 " components = { TestRenderer = { name = 'r1' } } }";
    files["game_objects/on"] = "on = { object_name = 'on', object_layer = 1, object_activity = 1,"
                               " components = { TestRenderer = { name = 'r2' } } }";
    UIWorld w(files, "stage_T");
    auto* tween = w.Get<TweenAlpha>("t");
    // The three renderers are those on "t", "gone" and "on".
    ASSERT_EQ(tween->GetRenderers().size(), 3u);
    tween->Play(true);
    w.Tick(0.25f);
    // Deleted after factor 0.25. Two more ticks reach 0.75, so the remaining renderers read 1 -
    // 0.75 = 0.25, and the list drops to two.
    delete w.Find("gone");
    ASSERT_EQ(w.Find("gone"), nullptr);
    w.Tick(0.25f);
    w.Tick(0.25f);
    EXPECT_NEAR(RendererOf(w, "on")->GetAlphaFactor(), 0.25f, 1e-5);
    EXPECT_NEAR(RendererOf(w, "t")->GetAlphaFactor(), 0.25f, 1e-5);
    EXPECT_EQ(tween->GetRenderers().size(), 2u);
}

// "play" and "factor" apply the tween while the object is being built. With a Transform in the
// list it is there already; without one the object gets its default Transform only afterwards,
// and the tween leaves it alone. The delay keeps the tween from moving in the first frames.
TEST(TweenTest, PlayAndFactorWithAndWithoutAListedTransform)
{
    struct Case {
        const char* name;
        bool transform;
        const char* keys;
        float x, y;
    };
    // From (10, 20) to (30, 40): play forwards applies from, play backwards applies to, and factor
    // 0.5 gives (20, 30). Without a listed Transform, the default one stays at (0, 0).
    const Case cases[] = {
        {"play forwards: at from", true, "play = true", 10.0f, 20.0f},
        {"play backwards: at to", true, "play = false", 30.0f, 40.0f},
        {"factor 0.5: half way", true, "factor = 0.5", 20.0f, 30.0f},
        {"play without a Transform: untouched", false, "play = false", 0.0f, 0.0f},
        {"factor without a Transform: untouched", false, "factor = 0.5", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> files = {
            {"stage/stage_P", "stage_P = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                              " children = { { base_script = 'p' } } }"},
            {"game_objects/p",
             std::string("p = { object_name = 'p', object_layer = 1, object_activity = 1,"
                         " components = { ") +
                 (c.transform ? "Transform = {}, " : "") +
                 "TweenPosition = { from = { x = 10, y = 20 }, to = { x = 30, y = 40 }, duration = 1, delay = 10, " +
                 c.keys + " } } }"},
        };
        UIWorld w(files, "stage_P");
        Transform* t = w.Find("p")->GetTransform();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->WorldPosition().x, c.x);
        EXPECT_EQ(t->WorldPosition().y, c.y);
    }
}

TEST(TweenTest, WorldAndLocalTargetsUnderAParent)
{
    for (bool local : {false, true}) {
        SCOPED_TRACE(local);
        UIWorld w(TweenFiles(std::string("TweenPosition = { from = { x = 0, y = 0 }, to = { x = 200, y = 100 },"
                                         " islocal = ") +
                             (local ? "true" : "false") + " }"),
                  "stage_T");
        auto* tween = w.Get<TweenPosition>("t");
        Transform* t = w.Find("t")->GetTransform();
        tween->Sample(1.0f);
        // The parent stands at (100, 50).
        EXPECT_EQ(t->WorldPosition().x, local ? 300.0f : 200.0f);
        EXPECT_EQ(t->WorldPosition().y, local ? 150.0f : 100.0f);
    }
    UIWorld w(TweenFiles("TweenPosition = {}"), "stage_T");
    auto* tween = w.Get<TweenPosition>("t");
    // MoveTo starts from the current world position (110, 70) and takes 0.5 s, so 0.25 s is half
    // way to 210. The extra tick past the end leaves x at 210 and the tween finished.
    tween->MoveTo(210.0f, 70.0f, 0.5f);
    w.Tick(0.25f);
    Transform* t = w.Find("t")->GetTransform();
    EXPECT_NEAR(t->WorldPosition().x, 160.0f, 1e-4); // from (110, 70) half way
    w.Tick(0.25f);
    w.Tick(0.25f);
    EXPECT_EQ(t->WorldPosition().x, 210.0f);
    EXPECT_TRUE(tween->IsFinished());
}

// A tween whose target component is missing from its object says so once, at Start, naming the
// prototype, and then applies nothing, whatever it is asked.
TEST(TweenTest, AMissingTargetIsOneErrorAndNothingApplied)
{
    struct Case {
        const char* tween;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"TweenColor = { from = { a = 0 }, to = { a = 255 } }", "TweenColor of \"bare\": the object has no renderer"},
        {"TweenAtlasAnimation = { frames = { { 'x', 1 } } }", "TweenAtlasAnimation of \"bare\": the object has no TextureAtlas"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tween);
        std::map<std::string, std::string> files = {
            {"stage/stage_B", "stage_B = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                              " children = { { base_script = 'bare' } } }"},
            {"game_objects/bare", std::string("bare = { object_name = 'bare', object_layer = 1, object_activity = 1,"
                                              " components = { ") +
                                      c.tween + " } }"},
        };
        // Output is captured around the whole world's life, so errors from building, ticking and
        // teardown are all counted.
        testing::internal::CaptureStdout();
        {
            UIWorld w(files, "stage_B");
            // Every component that is a UITweener is played and sampled, and none of this may
            // print again or apply anything.
            for (Component* comp : w.Find("bare")->GetComponents())
                if (comp->IsKindOf(UITweener::s_Class.Key)) {
                    auto* tween = static_cast<UITweener*>(comp);
                    tween->Play(true);
                    tween->Sample(0.5f);
                }
            w.Ticks(3);
        }
        const std::string log = testing::internal::GetCapturedStdout();
        size_t count = 0;
        // Counts every occurrence by searching again from one past each hit, so repeated messages
        // are not missed.
        for (size_t at = log.find(c.message); at != std::string::npos; at = log.find(c.message, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << log;
    }
}
