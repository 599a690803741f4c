// The companion's remarks (TalkChannelQueue).
#include "Components/Game/TalkChannel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "System/Common/NameHash.h"
#include "System/Common/Random.h"
#include "World/TextTable.h"

// The mask starts at 0, so every trigger that passes a nonzero bit stays silent until bits are
// set. TalkByKeyHashAlways passes 0 and is never gated.
uint32_t g_nTalkEnableMask = 0;
TalkChannelQueue g_TalkChannelQueue;

// This pointer is null until the UI installs a window. ResetTalkChannel tests it before each call.
void (*g_pfnTalkWindowPostNext)() = nullptr;

void TalkChannelQueue::PushBack(uint32_t channel, const std::string& line) { m_Channels[channel].push_back(line); }

void TalkChannelQueue::PushFront(uint32_t channel, const std::string& line) { m_Channels[channel].push_front(line); }

// The front line is moved out rather than copied. The channel's map entry stays even when this
// empties it.
bool TalkChannelQueue::PopFront(uint32_t channel, std::string& line)
{
    auto it = m_Channels.find(channel);
    if (it == m_Channels.end() || it->second.empty())
        return false;
    line = std::move(it->second.front());
    it->second.pop_front();
    return true;
}

size_t TalkChannelQueue::Count(uint32_t channel) const
{
    auto it = m_Channels.find(channel);
    return it == m_Channels.end() ? 0 : it->second.size();
}

// A nonzero channel is emptied but keeps its map entry, so Count reads 0 either way. An unknown
// channel is left alone.
void TalkChannelQueue::Clear(uint32_t channel)
{
    if (channel == 0) {
        m_Channels.clear();
        return;
    }
    auto it = m_Channels.find(channel);
    if (it != m_Channels.end())
        it->second.clear();
}

void ResetTalkChannel(uint32_t channel)
{
    g_TalkChannelQueue.Clear(channel);
    if (g_pfnTalkWindowPostNext)
        g_pfnTalkWindowPostNext();
}

// A missing text table, an unknown key and an empty list all give false and leave line untouched.
bool PickTalkLine(uint32_t key, std::string& line)
{
    const std::vector<std::string>* lines = g_pTextTable ? g_pTextTable->Find(key) : nullptr;
    if (!lines || lines->empty())
        return false;
    line = (*lines)[RandomNext() % lines->size()];
    return true;
}

// Each call copies text up to the next '$' and skips a known placeholder without writing it; a '$'
// that starts none is copied as is. Example: for "Hi $enemy!" from position 0, the first call
// appends "Hi ", skips six characters and returns true; the second finds no '$', appends "!" and
// returns false, leaving "Hi !".
bool ExpandTalkPlaceholders(std::string& out, size_t& position, const std::string& line)
{
    static const char* const kPlaceholders[] = {"$helth", "$enemy", "$item", "$combo"};
    const size_t dollar = line.find('$', position);
    if (dollar == std::string::npos) {
        if (position < line.size())
            out.append(line, position, std::string::npos);
        position = line.size();
        return false;
    }
    out.append(line, position, dollar - position);
    position = dollar;
    for (const char* placeholder : kPlaceholders) {
        const std::string_view p(placeholder);
        if (line.compare(position, p.size(), p) == 0) {
            position += p.size();
            return true;
        }
    }
    out.push_back('$');
    ++position;
    return true;
}

std::string StripTalkPlaceholders(const std::string& line)
{
    std::string out;
    size_t position = 0;
    while (ExpandTalkPlaceholders(out, position, line)) {
    }
    return out;
}

uint32_t ImmediateTalkChannel()
{
    // The name is hashed once, on the first call, and the value is reused after that.
    static const uint32_t kChannel = HashName("ImmediateLisvet");
    return kChannel;
}

int32_t TalkHealthIndex(int32_t health, int32_t maxHealth, int32_t lo, int32_t hi)
{
    // In float: the integer quotient reads 0 below full health, and a maximum of 0 traps.
    const float share = maxHealth != 0 ? static_cast<float>(health) / static_cast<float>(maxHealth) : 0.0f;
    const float n = std::trunc(share / 0.2f);
    // The negated test sends anything below lo to lo. At 50 of 100 health, 0.5 / 0.2 truncates to
    // 2, which lies inside 1..4.
    if (!(n >= static_cast<float>(lo)))
        return lo;
    if (n >= static_cast<float>(hi))
        return hi;
    return static_cast<int32_t>(n);
}

namespace {

// Bit 0 skips the mask test. The channel is cleared, which also moves the window on, before the
// line is queued, so the new line waits alone. When the key has no line, nothing is cleared.
void Say(uint32_t bit, uint32_t key, bool scan)
{
    if (bit != 0 && (g_nTalkEnableMask & bit) == 0)
        return;
    std::string line;
    if (!PickTalkLine(key, line))
        return;
    if (scan)
        line = StripTalkPlaceholders(line);
    ResetTalkChannel(ImmediateTalkChannel());
    g_TalkChannelQueue.PushBack(ImmediateTalkChannel(), line);
}

// The bit is tested before hashing, so a disabled trigger never hashes its key. Say repeats the
// same test.
void SayKey(uint32_t bit, const char* key, bool scan)
{
    if (bit != 0 && (g_nTalkEnableMask & bit) == 0)
        return;
    Say(bit, HashName(key), scan);
}

} // namespace

void TalkOnAttacked(int32_t health, int32_t maxHealth)
{
    if (!(g_nTalkEnableMask & eTalk_Attacked))
        return;
    // The key is the prefix plus the index clamped to 1..4, so half health gives
    // attacked_health_2.
    Say(eTalk_Attacked, HashName("attacked_health_" + std::to_string(TalkHealthIndex(health, maxHealth, 1, 4))), false);
}

void TalkByKeyHash(uint32_t key) { Say(eTalk_ByKeyHash, key, false); }

void TalkOnHealItem(int32_t health, int32_t maxHealth)
{
    if (!(g_nTalkEnableMask & eTalk_HealItem))
        return;
    // This follows the same scheme as the attacked trigger, with the index clamped to 0..5.
    Say(eTalk_HealItem, HashName("take_heal_item_" + std::to_string(TalkHealthIndex(health, maxHealth, 0, 5))), false);
}

void TalkByKeyHashAlways(uint32_t key) { Say(0, key, false); }

void TalkOnCombo(int32_t count)
{
    // Only these exact counts speak. A count that passes one of them without equalling it says
    // nothing.
    switch (count) {
    case 50: SayKey(eTalk_Combo, "combo_50", false); break;
    case 100: SayKey(eTalk_Combo, "combo_100", false); break;
    case 150: SayKey(eTalk_Combo, "combo_150", false); break;
    case 200: SayKey(eTalk_Combo, "combo_200", false); break;
    case 500: SayKey(eTalk_Combo, "combo_500", false); break;
    case 999: SayKey(eTalk_Combo, "combo_999", false); break;
    default: break;
    }
}

// These triggers strip placeholders before queueing the line. The attacked, heal-item and key-hash
// triggers queue their lines unchanged.
void TalkOnOverKill() { SayKey(eTalk_OverKill, "over_kill", true); }
void TalkOnDead() { SayKey(eTalk_Dead, "dead", true); }
void TalkOnTargetObliterate() { SayKey(eTalk_TargetObliterate, "target_obliterate", true); }
void TalkOnAnyEnemyObliterate() { SayKey(eTalk_AnyEnemyObliterate, "any_enemy_obliterate", true); }
void TalkOnAttackCompanion() { SayKey(eTalk_AttackCompanion, "attack_lisvet", true); }
void TalkOnBargeIn() { SayKey(eTalk_BargeIn, "barge_in_ilvane", true); }
void TalkOnBowOut() { SayKey(eTalk_BowOut, "bow_out_ilvane", true); }
void TalkOnLongWait() { SayKey(eTalk_LongWait, "long_wait", true); }
