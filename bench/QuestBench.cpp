// The demo quest's stage held at a fixed population, in the real program (window, device, sprite
// batch, fonts, HUD, director, collisions) started from the built game folder: at its peak (30
// enemies, 500 bullets) and at half of it (15, 250), each against the same stage with only the
// player. The director makes the enemies itself from the quest's mobs, then its spawn rates are
// set to 0, so that it goes on with its states and upkeep but adds none; the quest's timed
// targets are marked as made, so none come. The bullets are the demo's orb fired to circle in
// place above the player; one that is erased or leaves is fired again between frames, outside
// the timing, and the player's health is refilled there too, so that no frame ends the quest.
//
// Each case times, per frame, the update passes on the main thread's CPU clock (no other
// thread works while they run) and the whole frame (update, then drawing into the sprite batch
// and presenting, finished) on the whole process's CPU clock, the rasteriser's threads
// included: "update_ms" and "frame_ms", and their shares of a 60 Hz frame. The reporter prints
// each case's counters against its player-only baseline; the last case gives what the peak adds
// to the player-only stage over what the half adds (2 where the cost is linear).
//
// The dense cases grow the peak without spreading it: the enemies all come at the director's
// spawn points, and the bullets keep the peak's spacing (36 across, 14 up), the grid as wide as
// the stage allows and then taller, kept on while off screen. Their last case gives each
// one's update time over the 1x case's in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Application/MainApp.h"
#include "Components/Core/Collider.h"
#include "Components/Core/CollisionWorld.h"
#include "Components/Core/Kinematics.h"
#include "Components/Flow/ObjectiveController.h"
#include "Components/Flow/QuestController.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/BulletController.h"
#include "Components/Game/EnemyController.h"
#include "Components/Game/HealthController.h"
#include "FrameClock.h"
#include "System/Common/Random.h"
#include "System/Graphics/RenderSystem.h"
#include "System/Graphics/ScreenFader.h"
#include "System/Graphics/SpriteBatch.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/QuestTable.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

#include <SDL.h>

namespace {

constexpr const char* kQuest = "quest_Meadow";
constexpr const char* kStage = "stage_Meadow";
constexpr const char* kBullet = "enemy_Bullet_Orb";
constexpr float kDt = 1.0f / 60.0f;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kSettleFrames = 120; // the stage's start-up: its fade, the director's first state
constexpr int kWarmFrames = 60;    // the population set out before timing
constexpr int kGridColumns = 25;   // at the peak; the bullets' rows are 14 apart
constexpr float kGridSpacing = 36.0f;
constexpr int kPeakBullets = 500;
constexpr float kCrowdGridWidth = 2200.0f;

// A game folder of its own in a temporary folder: its "bin" (where the settings are written),
// the built data linked in.
class LinkedGameFolder {
public:
    LinkedGameFolder()
    {
        namespace fs = std::filesystem;
        const fs::path game = QM_GAME_DIR;
        if (!fs::exists(game / "assets.v1/scripts/stage" / (std::string(kStage) + ".lua")))
            return;
        m_Root = fs::temp_directory_path() / ("qm-quest-bench-" + std::to_string(getpid()));
        fs::create_directories(m_Root / "bin");
        fs::create_directory_symlink(game / "assets.v1", m_Root / "assets.v1");
        fs::create_directory_symlink(game / "data", m_Root / "data");
        m_Old = fs::current_path();
        fs::current_path(m_Root / "bin");
        m_bReady = true;
    }
    ~LinkedGameFolder()
    {
        std::error_code ec;
        if (!m_Old.empty())
            std::filesystem::current_path(m_Old, ec);
        if (!m_Root.empty())
            std::filesystem::remove_all(m_Root, ec);
    }
    bool Ready() const { return m_bReady; }

private:
    std::filesystem::path m_Root, m_Old;
    bool m_bReady = false;
};

// The program started, the quest made current and its stage entered, settled.
class QuestWorld {
public:
    QuestWorld()
    {
        if (!m_Folder.Ready()) {
            m_Error = "no built game folder with the demo quest";
            return;
        }
        m_pApp = std::make_unique<MainApp>();
        if (!m_pApp->Startup()) {
            m_Error = "the program did not start";
            return;
        }
        QuestRecord* quest = g_pQuestTable ? g_pQuestTable->Find(HashName(kQuest)) : nullptr;
        if (!quest) {
            m_Error = "no demo quest";
            return;
        }
        g_pQuestTable->m_pCurrentQuest = quest;
        // Leaving the title without its own leave: its fade and music go here.
        if (g_pScreenFader)
            g_pScreenFader->m_nMode = eScreenFade_Idle;
        if (g_pSoundManager)
            g_pSoundManager->FadeOutBgm(0.0f);
        g_pSceneManager->RequestStage(kStage);
        SfmtInit(20240611);
        Frame(); // the stage is built and started
        const GameObj* root = g_pSceneManager->GetRoot();
        m_pDirector = root ? root->GetComponent<ObjectiveController>() : nullptr;
        if (!root || root->GetPrototypeName() != kStage || !m_pDirector) {
            m_Error = "the demo stage did not start with its director";
            return;
        }
        // The director adds nothing from here on: no spawns in any state, no timed targets.
        m_pDirector->m_fBuildUpSpawnFrequency = 0.0f;
        m_pDirector->m_fSustainPeakSpawnFrequency = 0.0f;
        m_pDirector->m_fRelaxSpawnFrequency = 0.0f;
        m_pDirector->SetSpawnInterval(0.0f);
        for (int i = 1; i < kSettleFrames; ++i)
            Frame();
        for (ObjectiveKind& kind : m_pDirector->m_Kinds)
            for (ObjectiveSpawnTime& time : kind.times)
                time.done = true;
        const QuestController* flow = FindRootQuestController();
        m_pPlayer = flow ? flow->m_pPlayerObj : nullptr;
        if (g_pSceneManager->GetRoot() != root || !m_pPlayer || !m_pPlayer->GetActorController() ||
            !m_pDirector->m_Mobs.empty() || !m_pDirector->m_Targets.empty()) {
            m_Error = "the demo stage did not settle with its player alone";
            return;
        }
    }
    ~QuestWorld()
    {
        if (m_pApp)
            m_pApp->Shutdown();
        m_pApp.reset();
        g_pApplication = nullptr;
    }
    const std::string& Error() const { return m_Error; }

    // Enemies made by the director, each as its own spawn, kept on while off screen.
    bool SpawnEnemies(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_pDirector->SetSpawnInterval(1.0f);
            const bool made = m_pDirector->TickSpawn(1.0f);
            m_pDirector->SetSpawnInterval(0.0f);
            if (!made)
                return false;
            const GameObj* mob = g_pSceneManager->GetMessageManager()->FindObject(m_pDirector->m_Mobs.back());
            if (auto* enemy = mob ? mob->GetComponent<EnemyController>() : nullptr)
                enemy->m_nFlags |= eEnemyFlag_KeepOffscreen;
        }
        return true;
    }

    // Bullets made under the stage; they start (and wait, inactive) in the next frame. A
    // larger crowd spreads over more columns and rows alike, so that each bullet keeps the
    // neighbours it has at the peak.
    bool SpawnBullets(int count, bool dense)
    {
        const double scale = std::sqrt(std::max(1.0, double(count) / kPeakBullets));
        m_nGridColumns = kGridColumns * int(std::lround(scale));
        m_bDense = dense;
        if (dense) {
            const StageBounds& stage = g_pCollisionWorld->GetStageBounds();
            const int fit = int((stage.maxX - stage.minX - 40.0f) / kGridSpacing) + 1;
            m_nGridColumns = std::max(1, std::min(m_nGridColumns, fit));
        }
        // A crowd's grid is wider than the screen: the player (and with him the camera, from
        // which bullets far away are taken off) goes to the middle of the stage first.
        if (m_nGridColumns > kGridColumns)
            if (Kinematics* body = m_pPlayer->GetKinematics()) {
                const StageBounds& stage = g_pCollisionWorld->GetStageBounds();
                body->m_fPosX = (stage.minX + stage.maxX) / 2.0f;
                Transform* transform = m_pPlayer->GetTransform();
                transform->SetLocalPosition(body->m_fPosX, body->m_fPosY, transform->LocalMatrix().m[3][2]);
                transform->UpdateWorldMatrices();
            }
        for (int i = 0; i < count; ++i) {
            GameObj* o = g_pSceneManager->Spawn(kBullet, g_pSceneManager->GetRoot(), 0.0f, 0.0f);
            auto* b = o ? o->GetComponent<BulletController>() : nullptr;
            if (!b)
                return false;
            if (dense)
                b->m_bRemoveWhenOffScreen = false;
            m_Bullets.push_back(b);
        }
        return true;
    }

    // Between frames: bullets erased or gone fired again at their places, the player healed.
    int Refill()
    {
        int fired = 0;
        // The grid stays on the stage: a bullet beyond its edges would sit in the collision
        // tree's root and be paired with every other.
        const Vec2 at = WorldPosition(m_pPlayer);
        const StageBounds& stage = g_pCollisionWorld->GetStageBounds();
        // A crowd's wider grid closes its columns up to stay on the stage and within the
        // distance from the camera at which bullets are taken off.
        const float widest = std::min(stage.maxX - stage.minX - 40.0f, m_bDense ? HUGE_VALF : kCrowdGridWidth);
        m_fColumnSpacing = std::min(kGridSpacing, widest / float(std::max(1, m_nGridColumns - 1)));
        const float width = m_fColumnSpacing * float(m_nGridColumns - 1);
        const float left = std::max(stage.minX + 20.0f, std::min(at.x - width / 2.0f, stage.maxX - 20.0f - width));
        for (size_t i = 0; i < m_Bullets.size(); ++i) {
            BulletController* b = m_Bullets[i];
            if (!b->m_bErased && b->GetOwner()->IsActive())
                continue;
            Fire(*b, int(i), {left, at.y});
            ++fired;
        }
        if (HealthController* health = m_pPlayer->GetActorController()->m_pHealth)
            health->m_nHealth = health->m_nMaxHealth;
        return fired;
    }

    // One frame as the program runs it, less the pacer and input: the update passes, then the
    // drawing and the present, finished. The update's CPU time goes to `update`.
    void Frame(FrameClock* clock = nullptr, double* update = nullptr)
    {
        m_pApp->m_fRawDeltaTime = kDt;
        m_pApp->m_fDeltaTime = kDt * m_pApp->m_fTimeScale;
        ++m_pApp->m_nFrameCount;
        if (clock)
            clock->Start();
        const double start = FrameClock::Now(CLOCK_THREAD_CPUTIME_ID);
        g_pSceneManager->Update();
        if (update)
            *update += FrameClock::Now(CLOCK_THREAD_CPUTIME_ID) - start;
        if (g_pScreenFader)
            g_pScreenFader->Update(m_pApp->m_fDeltaTime);
        if (g_pRenderSystem && g_pRenderSystem->IsDeviceReady()) {
            g_pRenderSystem->Clear(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0);
            g_pRenderSystem->BeginScene();
            g_pSceneManager->Draw();
            if (g_pScreenFader)
                g_pScreenFader->Draw();
            if (g_pSpriteBatch)
                g_pSpriteBatch->Render();
            g_pRenderSystem->EndScene();
            g_pRenderSystem->Present();
            using FinishFn = void (*)();
            if (const auto finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish")))
                finish();
        }
        if (clock)
            clock->Stop();
    }

    int LiveEnemies() const
    {
        int live = 0;
        for (int32_t id : m_pDirector->m_Mobs) {
            const GameObj* mob = g_pSceneManager->GetMessageManager()->FindObject(id);
            live += mob && mob->IsActive();
        }
        return live;
    }
    size_t Bullets() const { return m_Bullets.size(); }

private:
    // Bullet i circles in place on a grid above the player, clear of its body; `corner` is the
    // grid's left end and the player's height.
    void Fire(BulletController& b, int i, const Vec2& corner) const
    {
        const float x = corner.x + float(i % m_nGridColumns) * m_fColumnSpacing;
        const float y = corner.y + 110.0f + float(i / m_nGridColumns) * 14.0f;
        b.m_bErased = false;
        if (b.m_pCollider && !b.m_pCollider->IsEnabled())
            b.m_pCollider->Enable();
        b.m_pKinematics->m_fPosX = x;
        b.m_pKinematics->m_fPosY = y;
        b.GetOwner()->GetTransform()->SetLocalPosition(x, y, 9.0f);
        b.GetOwner()->GetTransform()->UpdateWorldMatrices();
        b.m_nMotion = eBulletMotion_Orbit;
        b.m_fSpeed = b.m_fMaxSpeed = 0.0f;
        b.m_fAccel = 0.0f;
        b.SetDirection(float(i) * 0.37f);
        b.SetTarget(nullptr);
        b.m_vBaseX = x;
        b.m_vBaseY = y;
        b.m_fAmpX = b.m_fAmpY = 6.0f;
        b.m_fPeriodX = b.m_fPeriodY = 2.0f;
        b.m_fPhaseX = b.m_fPhaseY = float(i % 7) * 0.25f;
        b.GetOwner()->Activate();
    }

    LinkedGameFolder m_Folder;
    std::unique_ptr<MainApp> m_pApp;
    std::string m_Error;
    ObjectiveController* m_pDirector = nullptr;
    GameObj* m_pPlayer = nullptr;
    std::vector<BulletController*> m_Bullets;
    int m_nGridColumns = kGridColumns;
    bool m_bDense = false;
    float m_fColumnSpacing = kGridSpacing;
};

// Per case, the last run's milliseconds per frame: the update passes and the whole frame.
struct Figures {
    double update = 0, frame = 0;
};
std::map<std::string, Figures>& Results()
{
    static std::map<std::string, Figures> results;
    return results;
}

void RunQuest(benchmark::State& state, const char* name, int enemies, int bullets, bool dense = false)
{
    QuestWorld world;
    if (!world.Error().empty()) {
        state.SkipWithError(world.Error().c_str());
        return;
    }
    if (!world.SpawnEnemies(enemies) || !world.SpawnBullets(bullets, dense)) {
        state.SkipWithError("the demo enemies or bullets could not be made");
        return;
    }
    world.Frame(); // the new objects start; the bullets wait to be fired
    for (int i = 0; i < kWarmFrames; ++i) {
        world.Refill();
        world.Frame();
    }
    FrameClock clock;
    double update = 0.0;
    int64_t refired = 0;
    for (auto _ : state) {
        state.PauseTiming();
        refired += world.Refill();
        state.ResumeTiming();
        double thisUpdate = 0.0;
        world.Frame(&clock, &thisUpdate);
        update += thisUpdate;
        state.SetIterationTime(thisUpdate);
    }
    const double frames = double(state.iterations());
    clock.Report(state);
    const Figures figures{update * 1000.0 / frames, double(state.counters["process_cpu_ms"])};
    Results()[name] = figures;
    state.counters["update_ms"] = figures.update;
    state.counters["frame_ms"] = figures.frame;
    state.counters["update_of_60Hz_%"] = 100.0 * figures.update / kFrameMs;
    state.counters["frame_of_60Hz_%"] = 100.0 * figures.frame / kFrameMs;
    const std::string refiredText = std::to_string(double(refired) / frames);
    state.SetLabel(std::to_string(world.LiveEnemies()) + " enemies, " + std::to_string(world.Bullets()) + " bullets, " +
                   refiredText.substr(0, refiredText.find('.') + 3) + " refired/frame");
}

constexpr int kFrames = 600;

// The case's time is the update passes' CPU per frame; the counters add the whole frame.
void BM_Quest_Peak(benchmark::State& state) { RunQuest(state, "BM_Quest_Peak", 30, 500); }
BENCHMARK(BM_Quest_Peak)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames);

// The same stage with only the player.
void BM_Quest_Baseline_Peak(benchmark::State& state) { RunQuest(state, "BM_Quest_Baseline_Peak", 0, 0); }
BENCHMARK(BM_Quest_Baseline_Peak)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames);

void BM_Quest_Half(benchmark::State& state) { RunQuest(state, "BM_Quest_Half", 15, 250); }
BENCHMARK(BM_Quest_Half)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames);

void BM_Quest_Baseline_Half(benchmark::State& state) { RunQuest(state, "BM_Quest_Baseline_Half", 0, 0); }
BENCHMARK(BM_Quest_Baseline_Half)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames);

// Crowds of four and eight times the peak; their baseline is the peak itself.
void BM_Quest_Crowd4(benchmark::State& state) { RunQuest(state, "BM_Quest_Crowd4", 4 * 30, 4 * 500); }
BENCHMARK(BM_Quest_Crowd4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames / 2);

void BM_Quest_Crowd8(benchmark::State& state) { RunQuest(state, "BM_Quest_Crowd8", 8 * 30, 8 * 500); }
BENCHMARK(BM_Quest_Crowd8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames / 4);

// As many frames as the case, so that the reporter pairs them.
void BM_Quest_Baseline_Crowd4(benchmark::State& state) { RunQuest(state, "BM_Quest_Baseline_Crowd4", 30, 500); }
BENCHMARK(BM_Quest_Baseline_Crowd4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames / 2);

void BM_Quest_Baseline_Crowd8(benchmark::State& state) { RunQuest(state, "BM_Quest_Baseline_Crowd8", 30, 500); }
BENCHMARK(BM_Quest_Baseline_Crowd8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames / 4);

// Nothing of its own: the cost the peak adds to the player-only stage over the cost the half
// adds, for the update passes and the whole frame, from the four cases above in this run.
// Linear is 2; the goal is at most 2.5.
void BM_Quest_Growth(benchmark::State& state)
{
    for (auto _ : state) {
    }
    const auto& r = Results();
    const char* const names[] = {"BM_Quest_Peak", "BM_Quest_Baseline_Peak", "BM_Quest_Half", "BM_Quest_Baseline_Half"};
    for (const char* name : names)
        if (!r.count(name)) {
            state.SkipWithError("run with the four quest cases");
            return;
        }
    const Figures peak = r.at(names[0]), peakBase = r.at(names[1]), half = r.at(names[2]), halfBase = r.at(names[3]);
    state.counters["update_growth"] = (peak.update - peakBase.update) / (half.update - halfBase.update);
    state.counters["frame_growth"] = (peak.frame - peakBase.frame) / (half.frame - halfBase.frame);
}
BENCHMARK(BM_Quest_Growth)->Iterations(1);

// Dense crowds of 1, 4, 8 and 16 times the peak.
void BM_Quest_Dense1(benchmark::State& state) { RunQuest(state, "BM_Quest_Dense1", 30, 500, true); }
BENCHMARK(BM_Quest_Dense1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames / 4);

void BM_Quest_Dense4(benchmark::State& state) { RunQuest(state, "BM_Quest_Dense4", 4 * 30, 4 * 500, true); }
BENCHMARK(BM_Quest_Dense4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames / 4);

void BM_Quest_Dense8(benchmark::State& state) { RunQuest(state, "BM_Quest_Dense8", 8 * 30, 8 * 500, true); }
BENCHMARK(BM_Quest_Dense8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames / 4);

void BM_Quest_Dense16(benchmark::State& state) { RunQuest(state, "BM_Quest_Dense16", 16 * 30, 16 * 500, true); }
BENCHMARK(BM_Quest_Dense16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFrames / 4);

// Nothing of its own: each dense case's update time over the 1x case's, from this run. Linear
// is 4, 8 and 16; the goal is at most 10 at 8x and 20 at 16x.
void BM_Quest_DenseGrowth(benchmark::State& state)
{
    for (auto _ : state) {
    }
    const auto& r = Results();
    if (!r.count("BM_Quest_Dense1") || r.at("BM_Quest_Dense1").update <= 0.0) {
        state.SkipWithError("run with the dense cases");
        return;
    }
    const double one = r.at("BM_Quest_Dense1").update;
    for (const int k : {4, 8, 16}) {
        const std::string name = "BM_Quest_Dense" + std::to_string(k);
        if (r.count(name))
            state.counters["update_" + std::to_string(k) + "x_over_1x"] = r.at(name).update / one;
    }
}
BENCHMARK(BM_Quest_DenseGrowth)->Iterations(1);

} // namespace
