// Counters of the current play (PlayStatistics).
#include "World/PlayStatistics.h"

PlayStatistics g_PlayStatistics;

// Maps a condition value kind to its counter and widens integer counters to float, so kind 8 with
// 3 jumps reads 3.0f; a count above 2^24 may not be exact as a float.
float PlayStatistics::GetByKind(uint32_t kind) const
{
    switch (kind) {
    case 1: return m_fPlayTime;
    case 2: return static_cast<float>(m_nLevel);
    case 3: return m_fDistanceX;
    case 4: return static_cast<float>(m_nDamageTaken);
    case 5: return static_cast<float>(m_nHealingReceived);
    case 6: return static_cast<float>(m_nExperience);
    case 7: return static_cast<float>(m_nSitCount);
    case 8: return static_cast<float>(m_nJumpCount);
    case 9: return static_cast<float>(m_nStepCount);
    case 10: return static_cast<float>(m_nDashCount);
    case 11: return static_cast<float>(m_nGlideCount);
    case 12: return static_cast<float>(m_nAttackCount);
    case 13: return static_cast<float>(m_nBlowCount);
    case 14: return static_cast<float>(m_nSlashCount);
    case 15: return static_cast<float>(m_nTurnedSlashCount);
    case 16: return static_cast<float>(m_nVardekiCount);
    case 19: return static_cast<float>(m_nOpenedPanels);
    case 20: return static_cast<float>(m_nBestCombo);
    case 21: return static_cast<float>(m_nKillCount);
    case 22: return static_cast<float>(m_nMobKillCount);
    case 23: return static_cast<float>(m_nSameNameKillRun);
    // Kinds 17 and 18 have no counter and land here with 0 and every kind past 23, so a condition
    // cannot tell them from a counter still at zero.
    default: return 0.0f;
    }
}
