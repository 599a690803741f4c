// What the fighters and the UI read of the game's flow, which sits above them (QuestView, DirectorIntensity).
#include "Components/Game/StageViews.h"

#include "World/GameObj.h"
#include "World/SceneManager.h"

const ClassKey QuestView::s_Class("QuestView");
const ClassKey DirectorIntensity::s_Class("DirectorIntensity");

// Takes the deriving flow component's ClassKey, yet IsKindOf still answers to QuestView's own key.
QuestView::QuestView(GameObj* owner, const ClassKey& classKey) : Component(owner, classKey) {}

bool QuestView::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

DirectorIntensity::DirectorIntensity(GameObj* owner, const ClassKey& classKey) : Component(owner, classKey) {}

bool DirectorIntensity::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

namespace {

// Null when there is no scene manager yet. Both finders below then return null, as they do when
// the root lacks the component.
GameObj* Root() { return g_pSceneManager ? g_pSceneManager->GetRoot() : nullptr; }

} // namespace

QuestView* FindRootQuestView()
{
    GameObj* root = Root();
    return root ? root->GetComponent<QuestView>() : nullptr;
}

DirectorIntensity* FindRootDirector()
{
    GameObj* root = Root();
    return root ? root->GetComponent<DirectorIntensity>() : nullptr;
}
