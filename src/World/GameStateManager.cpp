// Holds the application's current game state and the one it replaced (GameStateManager).
#include "World/GameStateManager.h"

#include "System/Common/Log.h"
#include "World/WorldState.h"

GameStateManager::GameStateManager(RenderSystem* renderSystem)
    : m_pRenderSystem(renderSystem), m_pCurrent(nullptr), m_pPrevious(nullptr)
{
}

GameStateManager::~GameStateManager() = default;

void GameStateManager::SwitchState(int stateId)
{
    // Only the world state's id is known: any other id is logged and leaves both the current and
    // the previous state as they were.
    if (stateId != WorldState::kStateId) {
        LOG_ERROR << "There is no game state " << stateId << "; the current state stays.";
        return;
    }
    // The state replaced two switches back goes now; the one just replaced stays as previous, left
    // but not deleted.
    delete m_pPrevious;
    m_pPrevious = m_pCurrent;
    if (m_pPrevious)
        m_pPrevious->Leave();
    m_pCurrent = new WorldState;
    m_pCurrent->Enter();
}

void GameStateManager::Destroy(GameStateManager* manager)
{
    if (!manager)
        return;
    // The previous state was left when it was replaced, so here it is only deleted; the current
    // one is left first.
    delete manager->m_pPrevious;
    manager->m_pPrevious = nullptr;
    if (manager->m_pCurrent) {
        manager->m_pCurrent->Leave();
        delete manager->m_pCurrent;
        manager->m_pCurrent = nullptr;
    }
    delete manager;
}
