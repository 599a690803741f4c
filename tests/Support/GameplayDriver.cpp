/*
 * Lets end-to-end tests play the game as a player would. Button names are mapped to the default
 * keys of the pad's bindings, then held and released through the GameHarness. The player's body
 * and controller are read back from the quest controller on the current stage's root. Walking,
 * approaching and fighting loops built on these tick the game until a goal holds or a frame limit
 * runs out; on failure they report the player and the last enemy fought. World positions are
 * mapped into the 960 x 540 view through the game camera, and F12 screenshots are decoded into
 * HarnessFrames for pixel probes.
 */
#include "Support/GameplayDriver.h"

#include "Components/Core/Camera2D.h"
#include "Components/Core/Collider.h"
#include "Components/Core/Kinematics.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Flow/QuestController.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/PlayerController.h"
#include "Components/Game/PowerController.h"
#include "System/Common/GameSettings.h"
#include "System/Input/VirtualPad.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stb_image.h>

namespace {

// One pad button: the name the driver's button strings use, the pad's own name (either is
// accepted), the SDL key the tests press for it, and the default code the settings must bind it
// to.
struct ButtonKey {
    const char* name;
    const char* padName;
    SDL_Scancode key;
    uint32_t dik; // the settings' default keyboard scan code
};

// In pad button order: up, down, left, right, A .. RT, LSB, RSB, start, select.
const ButtonKey kButtons[ePadButton_max] = {
    {"up", "up", SDL_SCANCODE_UP, 0xC8},          {"down", "down", SDL_SCANCODE_DOWN, 0xD0},
    {"left", "left", SDL_SCANCODE_LEFT, 0xCB},    {"right", "right", SDL_SCANCODE_RIGHT, 0xCD},
    {"slash", "A", SDL_SCANCODE_SEMICOLON, 0x27}, {"jump", "B", SDL_SCANCODE_L, 0x26},
    {"blow", "X", SDL_SCANCODE_K, 0x25},          {"attack", "Y", SDL_SCANCODE_J, 0x24},
    {"special", "LB", SDL_SCANCODE_N, 0x31},      {"step", "RB", SDL_SCANCODE_U, 0x16},
    {"glide", "LT", SDL_SCANCODE_PERIOD, 0x34},   {"homing", "RT", SDL_SCANCODE_H, 0x23},
    {"lsb", "LSB", SDL_SCANCODE_UNKNOWN, 0},      {"rsb", "RSB", SDL_SCANCODE_UNKNOWN, 0},
    {"start", "start", SDL_SCANCODE_E, 0x12},     {"select", "select", SDL_SCANCODE_Q, 0x10},
};

} // namespace

// Returns the key the tests press for a pad button index, or SDL_SCANCODE_UNKNOWN outside 0 ..
// ePadButton_max - 1. The upper 16 bits of the settings' default binding are checked against the
// table's code, so lsb and rsb, which have no key, expect 0 there.
SDL_Scancode DefaultKeyOfPadButton(int button)
{
    if (button < 0 || button >= ePadButton_max)
        return SDL_SCANCODE_UNKNOWN;
    // The table must follow the settings: a changed default would press the wrong key.
    const uint32_t dik = static_cast<uint32_t>(GetBindingDefault(button)) >> 16;
    // A mismatch is a non-fatal failure: the test goes on, and the table's key is still returned.
    EXPECT_EQ(dik, kButtons[button].dik) << "default binding of pad button " << kButtons[button].name;
    return kButtons[button].key;
}

// Splits the string on '+' and maps each piece to a key: "left+attack" gives LEFT then J. A pad
// name works the same way, so "jump+B" gives L twice, and Hold's check against held keys drops the
// repeat. An unknown piece, or an empty one from "", "a++b" or a trailing '+', fails the test and
// adds no key.
std::vector<SDL_Scancode> GameplayDriver::Keys(const std::string& buttons) const
{
    std::vector<SDL_Scancode> keys;
    size_t start = 0;
    while (start <= buttons.size()) {
        // With no '+' left, find gives npos, which min clamps to the end; start then becomes size
        // + 1 and the loop ends after this last piece.
        const size_t end = std::min(buttons.find('+', start), buttons.size());
        const std::string name = buttons.substr(start, end - start);
        bool found = false;
        for (int i = 0; i < ePadButton_max && !found; ++i)
            if (name == kButtons[i].name || name == kButtons[i].padName) {
                const SDL_Scancode key = DefaultKeyOfPadButton(i);
                EXPECT_NE(key, SDL_SCANCODE_UNKNOWN) << "pad button " << name << " has no default key";
                keys.push_back(key);
                found = true;
            }
        // "return" is not a pad button: it gives the Enter key, which no pad binding covers.
        if (!found && name == "return") {
            keys.push_back(SDL_SCANCODE_RETURN);
            found = true;
        }
        EXPECT_TRUE(found) << "no pad button named \"" << name << "\"";
        start = end + 1;
    }
    return keys;
}

// Besides the harness's start, this needs the quest to have placed a player, since every reading
// below goes through it.
testing::AssertionResult GameplayDriver::StartInQuest(const std::string& questName, const std::string& stageName,
                                                      uint32_t seed, bool keepEntryFade)
{
    testing::AssertionResult started = m_Game.StartInQuest(questName, stageName, seed, keepEntryFade);
    if (!started)
        return started;
    if (!Player())
        return testing::AssertionFailure() << "no player was placed on the stage of " << questName;
    return testing::AssertionSuccess();
}

testing::AssertionResult GameplayDriver::StartAtHome(uint32_t seed)
{
    return StartInQuest(GameHarness::kHomeQuest, GameHarness::kHomeStage, seed);
}

// A key goes down only if it is not already held, so each held key gets one down event; the event
// reaches the game on the next tick.
void GameplayDriver::Hold(const std::string& buttons)
{
    for (SDL_Scancode key : Keys(buttons))
        if (std::find(m_Held.begin(), m_Held.end(), key) == m_Held.end()) {
            m_Game.KeyDown(key);
            m_Held.push_back(key);
        }
}

// Keys that are not held are skipped, so releasing something already up sends no key-up.
void GameplayDriver::Release(const std::string& buttons)
{
    for (SDL_Scancode key : Keys(buttons)) {
        auto it = std::find(m_Held.begin(), m_Held.end(), key);
        if (it != m_Held.end()) {
            m_Game.KeyUp(key);
            m_Held.erase(it);
        }
    }
}

// Sends a key-up for every held key, whatever held it.
void GameplayDriver::ReleaseAll()
{
    for (SDL_Scancode key : m_Held)
        m_Game.KeyUp(key);
    m_Held.clear();
}

// Holds the buttons for `ticks` ticks. A button already held before the call is let go too when it
// ends.
void GameplayDriver::Press(const std::string& buttons, int ticks)
{
    Hold(buttons);
    m_Game.Ticks(ticks);
    Release(buttons);
}

// PlayerState is -1 without a player controller, so waiting for -1 is met once the player is gone.
testing::AssertionResult GameplayDriver::WaitForState(int32_t state, int frameLimit)
{
    return WaitUntil([&] { return PlayerState() == state; }, "the player's state becomes " + std::to_string(state),
                     frameLimit);
}

// The direction is picked once, from where the player starts. The button is held until the player
// is within `reach` of x, then released, and the loop waits for the body to rest on the ground.
// Both phases share one frame limit. It succeeds within reach + 24 at velocity 0: with x 500 and
// reach 8, a stop at 520 passes (20 <= 32).
testing::AssertionResult GameplayDriver::WalkTo(float x, float reach, int frameLimit)
{
    if (!Player())
        return testing::AssertionFailure() << "no player to walk to x " << x;
    const char* const way = PlayerX() < x ? "right" : "left";
    Hold(way);
    int frames = 0;
    while (std::fabs(PlayerX() - x) > reach && frames < frameLimit) {
        m_Game.Tick();
        ++frames;
    }
    Release(way);
    // Stopping slides a little: wait until the body rests.
    for (int still = 0; still < 3 && frames < frameLimit; ++frames) {
        m_Game.Tick();
        still = PlayerVelocityX() == 0.0f && Grounded() ? still + 1 : 0;
    }
    // A run's stop slides up to about a body width past where the button went up.
    constexpr float kStopSlide = 24.0f;
    if (std::fabs(PlayerX() - x) > reach + kStopSlide || PlayerVelocityX() != 0.0f)
        return testing::AssertionFailure() << "walking " << way << " to x " << x << " stopped at x " << PlayerX()
                                           << " (velocity " << PlayerVelocityX() << ") after " << frames << " frames";
    return testing::AssertionSuccess();
}

// Null when there is no scene manager, no root, or no quest controller on the root.
GameObj* GameplayDriver::Player() const
{
    GameObj* root = g_pSceneManager ? g_pSceneManager->GetRoot() : nullptr;
    auto* quest = root ? root->GetComponent<QuestController>() : nullptr;
    return quest ? quest->m_pPlayerObj : nullptr;
}

PlayerController* GameplayDriver::Controller() const
{
    GameObj* player = Player();
    return player ? player->GetComponent<PlayerController>() : nullptr;
}

// ASSERT_NE returns from this void method on failure, leaving the body untouched. Velocity is
// zeroed so the placed body does not carry motion from before.
void GameplayDriver::PlaceAt(float x, float y)
{
    GameObj* p = Player();
    Kinematics* body = p ? p->GetKinematics() : nullptr;
    ASSERT_NE(body, nullptr) << "no player to place";
    body->m_fPosX = x;
    body->m_fPosY = y;
    body->m_fVelX = body->m_fVelY = 0.0f;
    // The object goes there too: the collision step finds the terrain from it, and would put
    // the body back against a wall it touched where it was.
    body->Advance(0.0f);
}

// Like the other readings below, this gives 0 when there is no player or no body, which a caller
// cannot tell apart from a real 0.
float GameplayDriver::PlayerX() const
{
    GameObj* p = Player();
    return p && p->GetKinematics() ? p->GetKinematics()->m_fPosX : 0.0f;
}

float GameplayDriver::PlayerY() const
{
    GameObj* p = Player();
    return p && p->GetKinematics() ? p->GetKinematics()->m_fPosY : 0.0f;
}

float GameplayDriver::PlayerVelocityX() const
{
    GameObj* p = Player();
    return p && p->GetKinematics() ? p->GetKinematics()->m_fVelX : 0.0f;
}

float GameplayDriver::PlayerVelocityY() const
{
    GameObj* p = Player();
    return p && p->GetKinematics() ? p->GetKinematics()->m_fVelY : 0.0f;
}

// -1 when there is no player controller.
int32_t GameplayDriver::PlayerState() const
{
    const PlayerController* c = Controller();
    return c ? c->GetStateId() : -1;
}

bool GameplayDriver::Grounded() const
{
    const PlayerController* c = Controller();
    return c && c->m_bGrounded;
}

// 0 both without a controller and without a health component.
int32_t GameplayDriver::Health() const
{
    const PlayerController* c = Controller();
    return c && c->m_pHealth ? c->m_pHealth->m_nHealth : 0;
}

int32_t GameplayDriver::Power() const
{
    const PlayerController* c = Controller();
    return c && c->m_pPower ? c->m_pPower->m_nPower : 0;
}

// Scans the objects reached from the root through GetNext for active objects tagged "Enemy" that
// have a transform. Squared distances are compared, so no square root is taken; on a tie the first
// one met is kept. Without a player, distances are measured from (0, 0).
GameObj* GameplayDriver::NearestEnemy() const
{
    GameObj* root = g_pSceneManager ? g_pSceneManager->GetRoot() : nullptr;
    GameObj* best = nullptr;
    float bestDistance = FLT_MAX;
    const float px = PlayerX(), py = PlayerY();
    const NameId enemy = HashName("Enemy");
    for (GameObj* o = root; o; o = o->GetNext()) {
        if (o->GetTag() != enemy || !o->IsActive() || !o->GetTransform())
            continue;
        const float dx = o->GetTransform()->WorldPosition().x - px;
        const float dy = o->GetTransform()->WorldPosition().y - py;
        const float d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
        }
    }
    return best;
}

// Same filter as NearestEnemy, kept in scan order rather than by distance.
std::vector<GameObj*> GameplayDriver::LiveEnemies() const
{
    std::vector<GameObj*> enemies;
    const NameId enemy = HashName("Enemy");
    for (GameObj* o = g_pSceneManager ? g_pSceneManager->GetRoot() : nullptr; o; o = o->GetNext())
        if (o->GetTag() == enemy && o->IsActive() && o->GetTransform())
            enemies.push_back(o);
    return enemies;
}

float GameplayDriver::XOf(const GameObj* object)
{
    return object && object->GetTransform() ? object->GetTransform()->WorldPosition().x : 0.0f;
}

float GameplayDriver::YOf(const GameObj* object)
{
    return object && object->GetTransform() ? object->GetTransform()->WorldPosition().y : 0.0f;
}

// A target at the player's own x counts as "right".
std::string GameplayDriver::Toward(float x) const { return x >= PlayerX() ? "right" : "left"; }

namespace {

// Looks an object up anew from its id, so a caller holding only the id finds out whether it still
// exists. A negative id gives null without a lookup.
GameObj* LiveObject(int32_t id)
{
    const MessageManager* messages = g_pSceneManager ? g_pSceneManager->GetMessageManager() : nullptr;
    return messages && id >= 0 ? messages->FindObject(id) : nullptr;
}

// An object counts as present only while it is active and not marked for removal.
bool Standing(const GameObj* object)
{
    return object && object->IsActive() && !(object->GetFlags() & eGameObjFlag_PendingRemoval);
}

} // namespace

// Each frame the target is found again by id, and the walk fails as soon as the target or the
// player is no longer standing. Within `reach` it succeeds after one tick pressing toward the
// target, which turns a player who ran past. The direction key changes only when the direction
// flips, so a steady run sends one key-down. The limit fails with FightReport.
testing::AssertionResult GameplayDriver::Approach(const GameObj* target, float reach, int frameLimit)
{
    if (!target)
        return testing::AssertionFailure() << "no object to approach";
    const int32_t id = target->GetId();
    const std::string name = target->GetPrototypeName();
    std::string held;
    for (int frames = 0;; ++frames) {
        const GameObj* now = LiveObject(id);
        if (!Standing(now)) {
            Release("left+right");
            return testing::AssertionFailure()
                   << name << " was gone before the player reached it (" << frames << " frames)";
        }
        if (!Standing(Player())) {
            Release("left+right");
            return testing::AssertionFailure() << "the player fell while approaching " << name;
        }
        const float dx = XOf(now) - PlayerX();
        const std::string way = Toward(XOf(now));
        if (std::fabs(dx) <= reach) {
            Release("left+right");
            // One tick toward it turns the player if it ran past.
            Press(way);
            return testing::AssertionSuccess();
        }
        if (frames >= frameLimit) {
            Release("left+right");
            return testing::AssertionFailure() << "approaching " << name << ": still " << std::fabs(dx)
                                               << " across after " << frames << " frames; " << FightReport();
        }
        if (way != held) {
            Release("left+right");
            Hold(way);
            held = way;
        }
        m_Game.Tick();
        if (testing::Test::HasFatalFailure())
            return testing::AssertionFailure() << "a tick failed while approaching " << name;
    }
}

// Each frame checks, in this order: `done`, the player standing, the frame limit. It then works on
// the nearest enemy. Far away, the player runs toward it and, after six grounded frames with no
// progress, holds jump for fourteen. Within reach, running stops, jump is held while the enemy is
// high above, and every `rhythm` frames the key toward the enemy plus attack goes down for one
// tick. With rhythm 10, swings start on frames 0, 10, 20, and their keys are let go on frames 1,
// 11, 21.
testing::AssertionResult GameplayDriver::FightUntil(const std::function<bool()>& done, const std::string& description,
                                                    int frameLimit, int rhythm)
{
    // Within this much across, the chain's first hit box (4 to 44 ahead of the body) meets even
    // a small enemy's body.
    constexpr float kReach = 36.0f;
    // Higher than this above the body, a swing from the ground passes below.
    constexpr float kAbove = 56.0f;
    // Running this many frames without getting anywhere means a bank or a wall is in the way:
    // jump it, holding the button long enough to reach the full height.
    constexpr int kStuckFrames = 6;
    constexpr int kClimbFrames = 14;
    // Starting at `rhythm` makes the first swing come on the first frame in reach.
    int sinceSwing = rhythm;
    int stuck = 0;
    int climbing = 0;
    float lastX = PlayerX();
    std::string running;
    for (int frames = 0;; ++frames) {
        if (done()) {
            ReleaseAll();
            return testing::AssertionSuccess();
        }
        if (!Standing(Player())) {
            ReleaseAll();
            return testing::AssertionFailure() << "the player fell after " << frames << " frames of fighting until \""
                                               << description << "\"; " << FightReport();
        }
        if (frames >= frameLimit) {
            ReleaseAll();
            return testing::AssertionFailure() << "\"" << description << "\" still false after " << frames
                                               << " frames of fighting; " << FightReport();
        }
        GameObj* foe = NearestEnemy();
        // With no enemy, everything is let go and the loop just ticks until `done` or the limit.
        if (!foe) {
            ReleaseAll();
            running.clear();
        } else {
            // Kept as an id so FightReport can tell whether this enemy still exists.
            m_nLastFoeId = foe->GetId();
            const float dx = XOf(foe) - PlayerX();
            const float dy = YOf(foe) - PlayerY();
            const std::string way = Toward(XOf(foe));
            if (std::fabs(dx) > kReach) {
                Release("attack");
                if (running != way) {
                    Release("left+right");
                    Hold(way);
                    running = way;
                    stuck = 0;
                }
                // Less than half a unit moved since the last frame counts as one stuck frame.
                stuck = std::fabs(PlayerX() - lastX) < 0.5f ? stuck + 1 : 0;
                // While climbing, jump stays held; the countdown ends the climb.
                if (climbing > 0) {
                    --climbing;
                } else if (stuck >= kStuckFrames && Grounded()) {
                    Hold("jump");
                    climbing = kClimbFrames;
                    stuck = 0;
                } else {
                    // Lets go of jump whenever no climb is running, so the next stuck jump starts
                    // from a fresh press.
                    Release("jump");
                }
            } else {
                climbing = 0;
                stuck = 0;
                if (!running.empty()) {
                    Release("left+right");
                    running.clear();
                }
                // Up into the swing for one overhead; let go at the top so the next can start.
                if (dy > kAbove && Grounded())
                    Hold("jump");
                else if (PlayerVelocityY() <= 0.0f)
                    Release("jump");
                // The swing holds the direction too, so the player faces the enemy as the attack
                // starts.
                if (sinceSwing >= rhythm) {
                    Release("left+right");
                    Hold(way + "+attack");
                    sinceSwing = 0;
                } else if (sinceSwing == 1) {
                    Release("left+right+attack");
                }
            }
        }
        // Taken before the tick, so the next frame's stuck check measures this tick's movement.
        lastX = PlayerX();
        m_Game.Tick();
        ++sinceSwing;
        if (testing::Test::HasFatalFailure()) {
            ReleaseAll();
            return testing::AssertionFailure() << "a tick failed while fighting until \"" << description << "\"";
        }
    }
}

// Always gives the player's position, state and health. The last enemy is added only while its id
// still finds an object, and its health only when it has an actor controller with a health
// component.
std::string GameplayDriver::FightReport() const
{
    std::string report = "player at (" + std::to_string(PlayerX()) + ", " + std::to_string(PlayerY()) + "), state " +
                         std::to_string(PlayerState()) + ", health " + std::to_string(Health());
    const GameObj* foe = LiveObject(m_nLastFoeId);
    if (!foe)
        return report + ", no enemy fought now";
    const ActorController* actor = foe->GetActorController();
    report += ", last enemy " + foe->GetPrototypeName() + " at (" + std::to_string(XOf(foe)) + ", " +
              std::to_string(YOf(foe)) + ")";
    if (actor && actor->m_pHealth)
        report += " with health " + std::to_string(actor->m_pHealth->m_nHealth);
    return report;
}

Camera2D* GameplayDriver::GameCamera() const { return g_CameraRegistry.Find(GameCameraTag()); }

// Centres the 960 x 540 view on the camera, with its shake added, and flips y because world y
// grows upward. A camera at (1000, 300) puts world (1100, 350) at (580, 220). Without a camera,
// world and screen differ only by the flip. Adding 0.5 before trunc rounds halves up for positive
// results.
void GameplayDriver::ToScreen(float x, float y, int& sx, int& sy) const
{
    const Camera2D* camera = GameCamera();
    const float cx = camera ? camera->GetX() + camera->GetShakeX() : 480.0f;
    const float cy = camera ? camera->GetY() + camera->GetShakeY() : 270.0f;
    sx = static_cast<int>(std::trunc(x - cx + 480.0f + 0.5f));
    sy = static_cast<int>(std::trunc(270.0f - (y - cy) + 0.5f));
}

std::ostream& operator<<(std::ostream& out, const ScreenBox& box)
{
    return out << "x " << box.left << ".." << box.right << ", y " << box.top << ".." << box.bottom;
}

// A box or circle collider gives the body's centre and extent. Otherwise the transform's point is
// used with no size. World top-left and bottom-right become screen corners, and an empty box grows
// to one pixel.
ScreenBox GameplayDriver::BodyOnScreen(const GameObj* object) const
{
    float x = XOf(object), y = YOf(object), hw = 0.0f, hh = 0.0f;
    if (Collider* c = object ? object->GetCollider() : nullptr; c && c->GetShape() == eColliderShape_Box) {
        const auto* box = static_cast<const Box2DCollider*>(c);
        x = box->GetWorldCenterX(), y = box->GetWorldCenterY();
        hw = box->GetWorldHalfX(), hh = box->GetWorldHalfY();
    } else if (c && c->GetShape() == eColliderShape_Circle) {
        const auto* circle = static_cast<const CircleCollider*>(c);
        x = circle->GetWorldCenterX(), y = circle->GetWorldCenterY();
        hw = hh = circle->GetWorldRadius();
    }
    ScreenBox s;
    ToScreen(x - hw, y + hh, s.left, s.top);
    ToScreen(x + hw, y - hh, s.right, s.bottom);
    if (s.Empty())
        s.right = s.left + 1, s.bottom = s.top + 1;
    return s;
}

// Ignores the camera and flips y about 540, with the box centred on the owner at the sprite's draw
// size. An owner at (100, 40) drawn 20 x 10 gives x 90..110, y 495..505.
ScreenBox GameplayDriver::ScreenSpriteBox(const SlicedSpriteRenderer* sprite)
{
    if (!sprite)
        return {};
    const GameObj* owner = sprite->GetOwner();
    const float x = XOf(owner), y = 540.0f - YOf(owner);
    const float hw = sprite->GetDrawWidth() * 0.5f, hh = sprite->GetDrawHeight() * 0.5f;
    auto at = [](float v) { return static_cast<int>(std::floor(v + 0.5f)); };
    return {at(x - hw), at(y - hh), at(x + hw), at(y + hh)};
}

// Only a box collider gives the body a size; otherwise the player's point alone is tested. Edges
// exactly on 0, 960 or 540 count as inside.
testing::AssertionResult GameplayDriver::PlayerOnScreen() const
{
    GameObj* p = Player();
    if (!p)
        return testing::AssertionFailure() << "no player";
    float hw = 0.0f, hh = 0.0f;
    if (Collider* c = p->GetCollider(); c && c->GetShape() == eColliderShape_Box) {
        hw = static_cast<Box2DCollider*>(c)->GetWorldHalfX();
        hh = static_cast<Box2DCollider*>(c)->GetWorldHalfY();
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    ToScreen(PlayerX() - hw, PlayerY() + hh, left, top);
    ToScreen(PlayerX() + hw, PlayerY() - hh, right, bottom);
    if (left >= 0 && right <= 960 && top >= 0 && bottom <= 540)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the player's body at (" << PlayerX() << ", " << PlayerY()
                                       << ") is drawn at x " << left << ".." << right << ", y " << top << ".." << bottom
                                       << ", not all inside the 960 x 540 view";
}

// Presses F12 for one tick, which also runs a frame, and reads back the PNG it saved in the
// working folder. The key-up is only queued, so it reaches the game on the next tick. On any
// failure the frame comes back empty and the test fails.
HarnessFrame GameplayDriver::Screenshot()
{
    namespace fs = std::filesystem;
    auto pngs = [] {
        std::vector<fs::path> found;
        for (const fs::directory_entry& e : fs::directory_iterator(fs::current_path()))
            if (e.path().extension() == ".png")
                found.push_back(e.path());
        return found;
    };
    // Removes older PNGs so the one F12 writes can be told apart: exactly one must be there
    // afterwards.
    for (const fs::path& old : pngs())
        fs::remove(old);
    const SDL_Scancode f12 = SDL_SCANCODE_F12;
    m_Game.KeyDown(f12);
    m_Game.Tick();
    m_Game.KeyUp(f12);
    HarnessFrame frame;
    const std::vector<fs::path> saved = pngs();
    if (saved.size() != 1) {
        ADD_FAILURE() << "F12 left " << saved.size() << " screenshots in " << fs::current_path();
        return frame;
    }
    std::ifstream in(saved[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, comp = 0;
    stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &comp, 4);
    if (!rgba) {
        ADD_FAILURE() << "the screenshot " << saved[0] << " does not decode";
        return frame;
    }
    frame.width = w;
    frame.height = h;
    frame.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        // stb gives R, G, B, A bytes; they are repacked as 0xAARRGGBB with alpha forced opaque,
        // the layout HarnessFrame uses.
        frame.pixels[i] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
    stbi_image_free(rgba);
    fs::remove(saved[0]);
    return frame;
}

// Passes when the screenshot decodes to any pixels.
testing::AssertionResult GameplayDriver::ScreenshotSaved(const std::string& name)
{
    if (Screenshot().pixels.empty())
        return testing::AssertionFailure() << "screenshot at " << name << ": none saved";
    return testing::AssertionSuccess();
}

// Every probe is tested, not just up to the first miss, so the failure lists each missed pixel
// with its own message. An empty probe list fails without taking a screenshot.
testing::AssertionResult GameplayDriver::Checkpoint(const std::string& name, const std::vector<PixelProbe>& probes)
{
    if (probes.empty())
        return testing::AssertionFailure() << "checkpoint " << name << ": no pixel to probe";
    const HarnessFrame frame = Screenshot();
    if (frame.pixels.empty())
        return testing::AssertionFailure() << "checkpoint " << name << ": no screenshot";
    testing::AssertionResult result = testing::AssertionSuccess();
    std::string misses;
    for (const PixelProbe& p : probes) {
        const testing::AssertionResult hit = frame.Probe(p.x, p.y, p.argb, p.tolerance);
        if (!hit)
            misses += "\n  " + p.what + ": " + hit.message();
    }
    if (!misses.empty())
        return testing::AssertionFailure() << "checkpoint " << name << ":" << misses;
    return result;
}
