/*
 * Tests the binary save format and the rules of PlayerSaveData: the byte image Serialize writes,
 * reading it back with ReadFrom, how reading handles cut, damaged or out-of-range files, and the
 * saturating counters, accessory ordering and reward granting. Files are built by hand as the
 * four-byte magic followed by little-endian 32-bit words from Word, then fed to ReadFrom through
 * ReadBytes over a memory stream. Tests that touch accessories first install a ScopedAccessories
 * table, since reading and accessory rewards keep only keys that table knows. FullRecord gives a
 * populated starting record, so each read shows which fields the file replaced and which it left
 * alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Support/ScopedGlobal.h"
#include "System/Common/NameHash.h"
#include "System/Common/StreamIO.h"
#include "World/AccessoryTable.h"
#include "World/PlayStatistics.h"
#include "World/PlayerSaveData.h"
#include "World/QuestTable.h"

namespace {

// Encodes v as four bytes, lowest first, which is the word layout of the save file; Word(0x309)
// gives the bytes 09 03 00 00.
std::string Word(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// An accessory table with the default record and a few more, installed for one test.
class ScopedAccessories {
public:
    // Each pair is a name, hashed with HashName to form the table key, and the accessory id stored
    // in that key's record.
    explicit ScopedAccessories(std::initializer_list<std::pair<const char*, int32_t>> records)
    {
        m_Table.Create();
        for (auto& r : records) {
            auto record = std::make_unique<AccessoryRecord>();
            record->m_nAccessoryId = r.second;
            m_Table.Insert(HashName(r.first), std::move(record));
        }
    }

private:
    AccessoryTable m_Table;
    // Declared after m_Table, so it is constructed after the table it points the global at and
    // destroyed before it.
    ScopedGlobal<AccessoryTable*> m_Installed{g_pAccessoryTable, &m_Table};
};

void ReadBytes(PlayerSaveData& data, const std::string& bytes)
{
    // The stream is set up over a mutable local copy of the bytes, which stays alive until
    // ReadFrom returns.
    std::string copy = bytes;
    MemoryStreamIO stream;
    stream.Init(copy.data(), static_cast<uint32_t>(copy.size()), false, true);
    data.ReadFrom(stream);
}

// A fully populated record, different from the reset state in every field.
PlayerSaveData FullRecord()
{
    // After this the owned list holds three keys (the empty accessory from Reset plus Ring and
    // Cape) and the quest map holds two records; the damaged-file cases count on both sizes.
    PlayerSaveData d;
    d.Reset();
    for (int i = 0; i < kSaveLevelCount; ++i)
        d.m_aLevels[i] = 10 + i;
    d.m_nExperience = 12345;
    d.m_nHonourLevel = 3;
    d.AddAccessory(HashName("accessory_Ring"));
    d.AddAccessory(HashName("accessory_Cape"));
    d.m_nEquippedAccessory = HashName("accessory_Ring");
    d.m_nFlagBits = 0x105;
    d.MarkQuestSeen(HashName("quest_A"));
    d.CountQuestClear(HashName("quest_B"));
    d.CountQuestClear(HashName("quest_B"));
    return d;
}

void ExpectSame(const PlayerSaveData& a, const PlayerSaveData& b)
{
    for (int i = 0; i < kSaveLevelCount; ++i)
        EXPECT_EQ(a.m_aLevels[i], b.m_aLevels[i]) << i;
    EXPECT_EQ(a.m_nExperience, b.m_nExperience);
    EXPECT_EQ(a.m_nHonourLevel, b.m_nHonourLevel);
    EXPECT_EQ(a.m_nEquippedAccessory, b.m_nEquippedAccessory);
    EXPECT_EQ(a.m_OwnedAccessories, b.m_OwnedAccessories);
    EXPECT_EQ(a.m_nFlagBits, b.m_nFlagBits);
    // Quest records are matched by key, so the order the two maps hold them in plays no part.
    ASSERT_EQ(a.m_QuestProgress.size(), b.m_QuestProgress.size());
    for (auto& e : a.m_QuestProgress) {
        auto it = b.m_QuestProgress.find(e.first);
        ASSERT_NE(it, b.m_QuestProgress.end());
        EXPECT_EQ(it->second.m_nSeen, e.second.m_nSeen);
        EXPECT_EQ(it->second.m_nClearCount, e.second.m_nClearCount);
    }
}

} // namespace

TEST(SaveDataTest, ResetImageIsTheFiftySixByteFile)
{
    PlayerSaveData d;
    d.Reset();
    // The 56 bytes are the magic, 32 zero bytes for the level, experience and honour words, the
    // equipped key, an owned count of 1 with its one key, and zero words for the flags and the
    // quest count.
    std::string expected = "QMSD" + std::string(32, '\0') + Word(HashName("accessory_Empty")) + Word(1) +
                           Word(HashName("accessory_Empty")) + Word(0) + Word(0);
    EXPECT_EQ(expected.size(), 56u);
    EXPECT_EQ(d.Serialize(), expected);
}

TEST(SaveDataTest, FullRecordRoundTrips)
{
    ScopedAccessories table({{"accessory_Ring", 5}, {"accessory_Cape", 2}});
    PlayerSaveData written = FullRecord();
    std::string bytes = written.Serialize();
    // 52 bytes of fixed words (the reset image without its one owned key), three owned keys of 4
    // bytes and two quest records of 12 bytes each (key, seen, clears) give 88.
    EXPECT_EQ(bytes.size(), 52u + 4u * 3 + 12u * 2);

    PlayerSaveData read;
    read.Reset();
    ReadBytes(read, bytes);
    ExpectSame(written, read);
}

// Damaged files, each read over the full record: what the reading keeps and what it takes.
TEST(SaveDataTest, DamagedFilesReadAsFarAsTheyGo)
{
    ScopedAccessories table({{"accessory_Ring", 5}, {"accessory_Cape", 2}});
    const uint32_t ring = HashName("accessory_Ring"), empty = HashName("accessory_Empty");
    // Header and scalars of a file whose fields all differ from FullRecord.
    std::string head = "QMSD";
    // Six level words fill the 24 bytes after the magic, so experience starts at byte 28.
    for (uint32_t i = 0; i < 6; ++i)
        head += Word(0x0101u * (i + 1)); // levels inside their bound
    // Experience 777, honour 9, and the empty accessory as the equipped key.
    head += Word(777) + Word(9) + Word(empty);
    std::string afterList = head + Word(1) + Word(ring);
    // After the flags word 0x40 comes a quest count of 1 and one record: key quest_C, seen 1,
    // clear count 4.
    std::string full = afterList + Word(0x40) + Word(1) + Word(HashName("quest_C")) + Word(1) + Word(4);

    struct Case {
        const char* name;
        std::string bytes;
        bool changed; // anything taken from the file at all
        uint32_t experience;
        size_t owned; // size of the owned list afterwards
        uint32_t equipped;
        uint32_t flags;
        size_t quests; // quest records afterwards
    };
    PlayerSaveData base = FullRecord();
    // Two records, quest_A and quest_B, from FullRecord.
    const size_t baseQuests = base.m_QuestProgress.size();
    // Once the magic matches, the owned list comes out empty and the equipped key is the empty
    // accessory even when the file ends right there. A count larger than the remaining bytes stops
    // the read, so the 0x40 after it is never taken as flags. A partial word replaces only its low
    // bytes: one byte 0x40 over 0x105 gives 0x140. For the cut experience, 12345 is 0x3039, its
    // high half is zero, so the expected value is 777.
    Case cases[] = {
        {"empty file", "", false, 12345, 3, ring, 0x105, baseQuests},
        {"short magic", "QMS", false, 12345, 3, ring, 0x105, baseQuests},
        {"bad magic", "QMSX" + full.substr(4), false, 12345, 3, ring, 0x105, baseQuests},
        {"magic only", "QMSD", true, 12345, 0, empty, 0x105, baseQuests},
        // Cut inside the experience: its low two bytes come from the file (777 = 0x309).
        {"cut in experience", head.substr(0, 30), true, (12345u & 0xFFFF0000u) | 777u, 0, empty, 0x105, baseQuests},
        {"cut before count", head, true, 777, 0, empty, 0x105, baseQuests},
        {"cut in count", head + Word(1).substr(0, 3), true, 777, 0, empty, 0x105, baseQuests},
        {"cut in owned key", head + Word(1) + Word(ring).substr(0, 2), true, 777, 0, empty, 0x105, baseQuests},
        {"huge owned count", head + Word(0xFFFFFFFFu) + Word(ring) + Word(0x40), true, 777, 0, empty, 0x105,
         baseQuests},
        {"cut in flags", afterList + Word(0x40).substr(0, 1), true, 777, 1, empty, 0x140, baseQuests},
        {"huge quest count", afterList + Word(0x40) + Word(0x7FFFFFFFu) + Word(1), true, 777, 1, empty, 0x40,
         baseQuests},
        {"cut in quest record", afterList + Word(0x40) + Word(1) + Word(5), true, 777, 1, empty, 0x40, baseQuests},
        {"whole file", full, true, 777, 1, empty, 0x40, baseQuests + 1},
        {"trailing bytes", full + "junk", true, 777, 1, empty, 0x40, baseQuests + 1},
    };
    for (const Case& c : cases) {
        PlayerSaveData d = FullRecord();
        ReadBytes(d, c.bytes);
        // The first level is replaced only when the read got past the magic and the file holds
        // that whole word (bytes 4 to 7); otherwise it keeps FullRecord's value of 10.
        EXPECT_EQ(d.m_aLevels[0], c.changed && c.bytes.size() >= 8 ? 0x0101u : 10u) << c.name;
        EXPECT_EQ(d.m_nExperience, c.experience) << c.name;
        EXPECT_EQ(d.m_OwnedAccessories.size(), c.owned) << c.name;
        EXPECT_EQ(d.m_nEquippedAccessory, c.equipped) << c.name;
        EXPECT_EQ(d.m_nFlagBits, c.flags) << c.name;
        EXPECT_EQ(d.m_QuestProgress.size(), c.quests) << c.name;
    }
}

TEST(SaveDataTest, ReadingDropsUnknownAccessoriesAndKeepsOtherQuests)
{
    ScopedAccessories table({{"accessory_Cape", 2}});
    const uint32_t gone = HashName("accessory_Gone"), cape = HashName("accessory_Cape");
    // Equipped key is accessory_Gone, which the table lacks, and the owned list of three holds the
    // empty accessory, Gone and Cape, followed by zero flags and one quest_A record with a clear
    // count of 7.
    std::string file = "QMSD" + std::string(32, '\0') + Word(gone) + Word(3) + Word(HashName("accessory_Empty")) +
                       Word(gone) + Word(cape) + Word(0) + Word(1) + Word(HashName("quest_A")) + Word(1) + Word(7);
    PlayerSaveData d;
    d.Reset();
    d.CountQuestClear(HashName("quest_A"));
    d.CountQuestClear(HashName("quest_Z"));
    // Reading drops Gone from the owned list, sends the equipped key back to the empty accessory,
    // replaces quest_A's record and leaves quest_Z, which the file does not name, untouched.
    ReadBytes(d, file);
    EXPECT_EQ(d.m_OwnedAccessories, (std::vector<uint32_t>{HashName("accessory_Empty"), cape}));
    EXPECT_EQ(d.m_nEquippedAccessory, HashName("accessory_Empty"));
    EXPECT_EQ(d.GetQuestClearCount(HashName("quest_A")), 7u); // replaced from the file
    EXPECT_EQ(d.GetQuestClearCount(HashName("quest_Z")), 1u); // not in the file: kept
}

TEST(SaveDataTest, CountersSaturate)
{
    // The sums wrap in 32 bits, yet the result stays at the cap: 99999999 + 0xFFFFFFFF would give
    // 99999998, and 1000 + 0xFFFFFFF0 would give 984, but both expect 99999999.
    struct {
        uint32_t start, add, expected;
    } experience[] = {
        {99999998, 5, 99999999},           {99999999, 1, 99999999},       {0, 42, 42},
        {99999999, 0xFFFFFFFFu, 99999999}, {1000, 0xFFFFFFF0u, 99999999},
    };
    for (auto& c : experience) {
        PlayerSaveData d;
        d.Reset();
        d.m_nExperience = c.start;
        d.AddExperience(c.add);
        EXPECT_EQ(d.m_nExperience, c.expected) << c.start << " + " << c.add;
    }

    PlayerSaveData d;
    d.Reset();
    const uint32_t quest = HashName("quest_A");
    d.MarkQuestSeen(quest);
    EXPECT_EQ(d.GetQuestClearCount(quest), 0u);
    d.CountQuestClear(quest);
    EXPECT_EQ(d.GetQuestClearCount(quest), 1u);
    // Set to the cap directly so the next CountQuestClear has to hold it there instead of adding
    // one.
    d.m_QuestProgress[quest].m_nClearCount = kMaxQuestClearCount;
    d.CountQuestClear(quest);
    d.MarkQuestSeen(quest); // leaves an existing record alone
    EXPECT_EQ(d.GetQuestClearCount(quest), kMaxQuestClearCount);
    EXPECT_EQ(d.GetQuestClearCount(HashName("quest_Never")), 0u);
}

TEST(SaveDataTest, OwnedAccessoriesStayOrderedById)
{
    ScopedAccessories table({{"accessory_Seven", 7}, {"accessory_Three", 3}});
    PlayerSaveData d;
    d.Reset();
    // Adding Seven twice keeps one copy, and Three (id 3) is placed before Seven (id 7) though
    // added later, while the empty accessory stays at the front.
    d.AddAccessory(HashName("accessory_Seven"));
    d.AddAccessory(HashName("accessory_Three"));
    d.AddAccessory(HashName("accessory_Seven"));
    EXPECT_EQ(d.m_OwnedAccessories, (std::vector<uint32_t>{HashName("accessory_Empty"), HashName("accessory_Three"),
                                                           HashName("accessory_Seven")}));
}

TEST(SaveDataTest, RewardsAreGrantedWhenTheyHoldAndAreNotHeld)
{
    ScopedAccessories table({{"accessory_Ring", 4}});
    // With always set, the condition gets one group holding a single eCompare_Always entry;
    // without it the condition has no groups.
    auto reward = [](int32_t type, uint32_t value, bool always = true) {
        QuestReward r;
        r.m_nRewardType = type;
        r.m_nRewardValue = value;
        if (always)
            r.m_Condition.m_Groups.push_back({Condition{eCompare_Always, 0, 0, 0.0f, 0}});
        return r;
    };
    struct Case {
        const char* name;
        QuestReward reward;
        int32_t honour;
        uint32_t flags;
        int32_t honourAfter;
        uint32_t flagsAfter;
        size_t ownedAfter;
        uint32_t experienceAfter;
    };
    // Type 1 raises the honour level only when the value is higher. Type 2 adds flag bits only
    // when none of them is held: 6 overlaps 2 in one bit so nothing changes, while 1 | 6 gives 7.
    // Type 3 adds only accessories the table knows, type 4 adds experience, and type 9 does
    // nothing.
    Case cases[] = {
        {"rank above", reward(1, 3), 2, 0, 3, 0, 1, 0},
        {"rank held", reward(1, 3), 5, 0, 5, 0, 1, 0},
        {"flags held by one bit", reward(2, 6), 0, 2, 0, 2, 1, 0},
        {"flags new", reward(2, 6), 0, 1, 0, 7, 1, 0},
        {"accessory known", reward(3, HashName("accessory_Ring")), 0, 0, 0, 0, 2, 0},
        {"accessory unknown", reward(3, HashName("accessory_Nope")), 0, 0, 0, 0, 1, 0},
        {"experience", reward(4, 250), 0, 0, 0, 0, 1, 250},
        {"other type", reward(9, 250), 0, 0, 0, 0, 1, 0},
        {"empty condition never holds", reward(4, 250, false), 0, 0, 0, 0, 1, 0},
    };
    for (Case& c : cases) {
        PlayerSaveData d;
        d.Reset();
        d.m_nHonourLevel = c.honour;
        d.m_nFlagBits = c.flags;
        // Reset per case so the statistics experience checked below counts only this case's grant.
        g_PlayStatistics.Reset();
        d.GrantRewards({c.reward}, ConditionContext{});
        EXPECT_EQ(d.m_nHonourLevel, c.honourAfter) << c.name;
        EXPECT_EQ(d.m_nFlagBits, c.flagsAfter) << c.name;
        EXPECT_EQ(d.m_OwnedAccessories.size(), c.ownedAfter) << c.name;
        EXPECT_EQ(d.m_nExperience, c.experienceAfter) << c.name;
        EXPECT_EQ(g_PlayStatistics.m_nExperience, static_cast<int32_t>(c.experienceAfter)) << c.name;
    }
}

// Values that no play can reach are brought back into their bounds on reading: a wrapped or
// damaged word must not show as a negative total or buy endless levels.
TEST(SaveDataTest, ValuesReadAreClampedToTheirBounds)
{
    ScopedAccessories table({});
    const uint32_t empty = HashName("accessory_Empty");
    // Builds a whole file with every level word set to level, one owned empty accessory, zero
    // flags and one quest_A record with the given seen and clears words.
    auto file = [&](uint32_t level, uint32_t experience, uint32_t honour, uint32_t seen, uint32_t clears) {
        std::string bytes = "QMSD";
        for (int i = 0; i < kSaveLevelCount; ++i)
            bytes += Word(level);
        return bytes + Word(experience) + Word(honour) + Word(empty) + Word(1) + Word(empty) + Word(0) + Word(1) +
               Word(HashName("quest_A")) + Word(seen) + Word(clears);
    };
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t level, experience;
        int32_t honour;
        uint32_t seen, clears;
    };
    // 0xFFFFFFFF read as a signed honour is -1 and comes back as 0, as does -2, while the large
    // positive garbage honour comes back as kMaxHonourLevel. Any nonzero seen word reads as 1. A
    // clear count of 9999999 is kept, while 10000000 and above come back as kMaxQuestClearCount.
    Case cases[] = {
        {"in bounds", file(12, 99999999, 4, 1, 9999999), 12, 99999999, 4, 1, 9999999},
        {"all ones", file(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), kMaxSaveLevel,
         kMaxExperience, 0, 1, kMaxQuestClearCount},
        {"garbage body", file(0x9E3779B9u, 750687390, 1535100588, 7, 10000000), kMaxSaveLevel, kMaxExperience,
         kMaxHonourLevel, 1, kMaxQuestClearCount},
        {"negative honour", file(3, 5, static_cast<uint32_t>(-2), 0, 0), 3, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PlayerSaveData d;
        d.Reset();
        ReadBytes(d, c.bytes);
        for (int i = 0; i < kSaveLevelCount; ++i)
            EXPECT_EQ(d.m_aLevels[i], c.level) << c.name << " level " << i;
        EXPECT_EQ(d.m_nExperience, c.experience) << c.name;
        EXPECT_EQ(d.m_nHonourLevel, c.honour) << c.name;
        // operator[] needs the non-const record; quest_A is in every file, so the lookup finds the
        // record that was just read.
        const QuestProgress& progress = d.m_QuestProgress[HashName("quest_A")];
        EXPECT_EQ(progress.m_nSeen, c.seen) << c.name;
        EXPECT_EQ(progress.m_nClearCount, c.clears) << c.name;
    }
}
