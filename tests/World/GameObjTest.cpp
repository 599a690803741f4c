/*
 * Tests GameObj against the WorldTest fixture: ids taken from the global counter, components built
 * through the factory from Lua tables, lookup of components by kind in the object's list and in
 * its pre-order subtree, tag search, activation and enable rules, the order of teardown, and
 * sending messages down the active subtree. Most checks compare ProbeLog, the "name:Event" entries
 * that Probe components record, with an expected sequence, so the order of the entries is itself
 * under test. Root and Make build objects the fixture tracks, and Make puts each new child first
 * among its siblings. Forget takes a root off the fixture's list before a test deletes that root
 * itself.
 */
#include <climits>

#include "Support/ScopedGlobal.h"
#include "WorldFixture.h"

using Log = std::vector<std::string>;

using GameObjTest = WorldTest;

TEST_F(GameObjTest, IdsComeFromOneCounterAndAreNeverReused)
{
    GameObj* a = Root("a");
    // g_nNextGameObjId holds the id the next object will get, so b must take exactly that value
    // and raise the counter by one.
    int32_t next = g_nNextGameObjId;
    GameObj* b = Root("b");
    EXPECT_EQ(b->GetId(), next);
    EXPECT_EQ(g_nNextGameObjId, next + 1);
    EXPECT_LT(a->GetId(), b->GetId());
    EXPECT_EQ(m_pManager->FindObject(b->GetId()), b);
    // The prototype name id is the HashName of the name given at construction.
    EXPECT_EQ(b->GetPrototypeNameId(), HashName("b"));
    // An object built directly with a null manager starts inactive, while Root objects start
    // active by default.
    EXPECT_FALSE(GameObj("fresh", nullptr).IsActive());
}

TEST_F(GameObjTest, AddComponentFromATable)
{
    struct Case {
        const char* what;
        const char* className;
        const char* table; // nullptr: added without a table
        // made says whether AddComponent returns a component, enabled gives its state after
        // adding, and log lists the Probe events expected, in order.
        bool made;
        bool enabled;
        Log log;
    };
    // clang-format off
    const Case cases[] = {
        {"no table: enabled, never loaded", "Probe", nullptr, true, true, {"?:Attach"}},
        {"enabled absent", "Probe", "{name='p'}", true, true, {"p:Load", "p:Attach"}},
        {"enabled true", "Probe", "{name='p', enabled=true}", true, true, {"p:Load", "p:Attach"}},
        {"enabled 0 counts as true", "Probe", "{name='p', enabled=0}", true, true, {"p:Load", "p:Attach"}},
        {"enabled as a string counts as true", "Probe", "{name='p', enabled='no'}", true, true, {"p:Load", "p:Attach"}},
        {"enabled false", "Probe", "{name='p', enabled=false}", true, false, {"p:Load", "p:Attach"}},
        {"Load fails: destroyed, detached", "Probe", "{name='p', fail_load=true}", false, false,
         {"p:Load", "p:OnDisable", "p:Detach", "p:delete"}},
        {"Attach fails: destroyed, detached", "Probe", "{name='p', fail_attach=true}", false, false,
         {"p:Load", "p:Attach", "p:OnDisable", "p:Detach", "p:delete"}},
        {"disabled and failing: no OnDisable", "Probe", "{name='p', enabled=false, fail_attach=true}", false, false,
         {"p:Load", "p:Attach", "p:Detach", "p:delete"}},
        {"unknown class", "Nobody", "{}", false, false, {}},
        {"class names are exact", "probe", "{}", false, false, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeLog().clear();
        GameObj* obj = Root(c.what);
        // A null lua_State means no table, so the component attaches without Load and logs its
        // name as "?".
        lua_State* L = nullptr;
        if (c.table) {
            PushTable(c.table);
            L = m_L;
        }
        // The height is taken after the table is pushed, so AddComponent must leave the stack
        // height unchanged, on success and on failure alike.
        int top = lua_gettop(m_L);
        Component* made = obj->AddComponent(c.className, L);
        EXPECT_EQ(lua_gettop(m_L), top);
        // A failed Load or Attach leaves no component behind. The rows show the half-built one
        // getting OnDisable only while it is still enabled, and then Detach and delete.
        EXPECT_EQ(made != nullptr, c.made);
        EXPECT_EQ(obj->GetComponents().size(), c.made ? 1u : 0u);
        if (made) {
            // Only a literal false turns the component off. Like Lua truthiness, 0 and a string
            // such as 'no' both count as true.
            EXPECT_EQ(made->IsEnabled(), c.enabled);
            // Adding a component never starts it, whatever the table holds.
            EXPECT_FALSE(made->IsStarted());
            EXPECT_EQ(made->GetOwner(), obj);
            // The rows with "Nobody" and "probe" make nothing, so class names must match exactly,
            // case included.
            EXPECT_EQ(made->GetClassName(), "Probe");
        }
        EXPECT_EQ(ProbeLog(), c.log);
    }
}

TEST_F(GameObjTest, ComponentsAreFoundByKindInListAndPreOrder)
{
    GameObj* top = Root("top");
    GameObj* second = Make("second", top);
    GameObj* first = Make("first", top, false); // inactive, still searched
    GameObj* deep = Make("deep", first);
    Probe* p1 = AddProbe(deep, "p1");
    Probe* p2 = AddProbe(second, "p2");
    // The Transform sits between the probes in top's list, and p3 is still the only Probe that top
    // owns.
    Component* t = top->AddComponent("Transform", nullptr);
    Probe* p3 = AddProbe(top, "p3");

    EXPECT_EQ(top->GetComponent(Probe::s_Class.Key), p3);
    // A lookup by the base class key finds the Probe too, so matching is by kind and not by exact
    // class.
    EXPECT_EQ(top->GetComponent(Probe::s_BaseClass.Key), p3);
    EXPECT_EQ(top->GetComponent(Transform::s_Class.Key), t);
    EXPECT_EQ(top->GetTransform(), t);
    EXPECT_EQ(second->GetComponent(Transform::s_Class.Key), nullptr);
    // GetComponentInChildren checks the object itself and then its descendants in pre-order,
    // inactive ones included. Here first is inactive, and its child deep's p1 is still found.
    EXPECT_EQ(first->GetComponentInChildren(Probe::s_Class.Key), p1);
    // top's own p3 is found ahead of any Probe further down the subtree.
    EXPECT_EQ(top->GetComponentInChildren(Probe::s_Class.Key), p3);
    EXPECT_EQ(second->GetComponentInChildren(Probe::s_Class.Key), p2);
    EXPECT_EQ(first->GetComponentInChildren(Transform::s_Class.Key), nullptr);
    EXPECT_EQ(top->GetComponentInChildren(HashName("Nothing")), nullptr);
    // The template forms give the same answers as the lookups by key.
    EXPECT_EQ(top->GetComponent<Probe>(), p3);
    EXPECT_EQ(second->GetComponent<Transform>(), nullptr);
    EXPECT_EQ(first->GetComponentInChildren<Probe>(), p1);
}

TEST_F(GameObjTest, FindActiveByTagPassesOverInactiveObjectsAlone)
{
    const NameId tag = HashName("select_start");
    GameObj* top = Root("top");
    GameObj* later = Make("later", top);
    GameObj* hidden = Make("hidden", top, false);
    // inner is active, but it sits under the inactive hidden.
    GameObj* inner = Make("inner", hidden);
    for (GameObj* obj : {later, hidden, inner})
        obj->SetTag(tag);

    EXPECT_EQ(top->FindActiveByTag(tag), inner); // pre-order: hidden, inner, later
    // The search includes the object it starts from.
    EXPECT_EQ(later->FindActiveByTag(tag), later);
    // Only an object's own active flag counts, not its ancestors' flags: hidden is passed over,
    // while inner below it is found.
    EXPECT_EQ(hidden->FindActiveByTag(tag), inner);
    inner->Deactivate();
    EXPECT_EQ(top->FindActiveByTag(tag), later);
    // Once inner is inactive, nothing in hidden's subtree qualifies.
    EXPECT_EQ(hidden->FindActiveByTag(tag), nullptr);
    EXPECT_EQ(top->FindActiveByTag(0), top); // untagged objects carry 0
}

TEST_F(GameObjTest, ActivationReachesTheWholeSubtreeButLeavesItsBits)
{
    GameObj* top = Root("top", false);
    GameObj* child = Make("child", top, false);
    AddProbe(top, "top");
    AddProbe(child, "child");
    // Added without AddProbe, so this component is never started and must stay silent when the
    // object is activated.
    Probe* fresh = static_cast<Probe*>(child->AddComponent("Probe", nullptr)); // not started
    fresh->m_Name = "fresh";
    // A disabled component gets no OnEnable either.
    AddProbe(child, "off")->Disable();
    ProbeLog().clear();

    top->Activate();
    // Activation notifies the started, enabled components of the whole subtree, child's included,
    // yet child's own active bit stays false.
    EXPECT_EQ(ProbeLog(), (Log{"top:OnEnable", "child:OnEnable"}));
    EXPECT_FALSE(child->IsActive());
    // Activating an object that is already active does nothing, so the log stays at two entries.
    top->Activate();
    EXPECT_EQ(ProbeLog().size(), 2u);

    ProbeLog().clear();
    top->Deactivate();
    // Deactivating twice notifies only once.
    top->Deactivate();
    EXPECT_EQ(ProbeLog(), (Log{"top:OnDisable", "child:OnDisable"}));
}

TEST_F(GameObjTest, EnableAndDisableFollowTheOwnersActivity)
{
    GameObj* on = Root("on");
    // off is inactive, so b's Disable and Enable below only flip its bit and run neither hook.
    GameObj* off = Root("off", false);
    Probe* a = static_cast<Probe*>(on->AddComponent("Probe", nullptr));
    Probe* b = static_cast<Probe*>(off->AddComponent("Probe", nullptr));
    a->m_Name = "a";
    b->m_Name = "b";
    ProbeLog().clear();

    a->Enable(); // already enabled
    a->Disable();
    a->Disable();
    a->Enable(); // not started: OnEnable still runs at once
    b->Disable();
    b->Enable();
    EXPECT_EQ(ProbeLog(), (Log{"a:OnDisable", "a:OnEnable"}));
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_TRUE(b->IsEnabled());
}

// Deleting a parent takes its subtree bottom-up: a child's components go (OnDisable when they
// are enabled and the child is active, then Detach) before the parent's.
TEST_F(GameObjTest, DestructionGoesChildrenFirstThenComponentsInOrder)
{
    GameObj* top = Root("top");
    GameObj* b = Make("b", top);
    GameObj* a = Make("a", top, false); // first child, inactive
    GameObj* deep = Make("deep", b);
    AddProbe(top, "top1");
    // top2 is disabled, so at teardown it gets Detach without OnDisable.
    AddProbe(top, "top2")->Disable();
    // a's owner is inactive, so its enabled probe gets no OnDisable either.
    AddProbe(a, "a");
    AddProbe(b, "b");
    AddProbe(deep, "deep");
    const int32_t ids[] = {top->GetId(), a->GetId(), b->GetId(), deep->GetId()};
    ProbeLog().clear();

    // Forget keeps the fixture from deleting top a second time.
    Forget(top);
    delete top;
    // a goes first because it is top's first child. deep goes before b because children go before
    // their parent, and top's components go last, in the order they were added.
    EXPECT_EQ(ProbeLog(),
              (Log{"a:Detach", "a:delete", "deep:OnDisable", "deep:Detach", "deep:delete", "b:OnDisable", "b:Detach",
                   "b:delete", "top1:OnDisable", "top1:Detach", "top1:delete", "top2:Detach", "top2:delete"}));
    // Every object of the deleted subtree drops out of the manager's id map.
    for (int32_t id : ids)
        EXPECT_EQ(m_pManager->FindObject(id), nullptr);
}

// While an object's components go one by one, a component being disabled or detached may look
// for the others; it must find only those not yet destroyed.
TEST_F(GameObjTest, ComponentsBeingDestroyedSeeOnlyTheLiveOnes)
{
    GameObj* obj = Root("obj");
    AddProbe(obj, "a");
    Probe* b = AddProbe(obj, "b");
    Probe* c = AddProbe(obj, "c");
    std::vector<std::string> seen;
    // look builds an OnDisable hook that lists the owner's remaining components and names the
    // first Probe that GetComponent finds.
    auto look = [&](Probe* self) {
        return [&seen, self] {
            std::string names;
            for (Component* other : self->GetOwner()->GetComponents())
                names += static_cast<Probe*>(other)->m_Name;
            Component* found = self->GetOwner()->GetComponent(Probe::s_Class.Key);
            seen.push_back(self->m_Name + " sees " + names + ", finds " + static_cast<Probe*>(found)->m_Name);
        };
    };
    b->m_OnDisable = look(b);
    c->m_OnDisable = look(c);
    Forget(obj);
    delete obj;
    // a has no hook and goes first. During b's OnDisable the list holds b and c, and during c's it
    // holds only c. So each component leaves the list after its own teardown and before the next
    // one begins, and GetComponent never returns one that is already gone.
    EXPECT_EQ(seen, (Log{"b sees bc, finds b", "c sees c, finds c"}));
}

TEST_F(GameObjTest, DeletingAChildUnlinksItFromALiveParent)
{
    GameObj* top = Root("top");
    GameObj* x = Make("x", top);
    GameObj* y = Make("y", top);
    Make("yy", y);
    // y is deleted while top still lives, so y must unlink itself and its child yy from top.
    delete y;
    // The links form a pre-order chain: top's next is now its only remaining child, and the end of
    // top's subtree moves back to x.
    EXPECT_EQ(top->GetNext(), x);
    EXPECT_EQ(top->GetLastDescendant(), x);
    // The previous-sibling link wraps around, so an only child points to itself.
    EXPECT_EQ(x->GetPrevSibling(), x);
}

TEST_F(GameObjTest, SendMessageGoesToLiveComponentsAndDownTheActiveSubtree)
{
    struct Case {
        const char* what;
        bool broadcast;
        bool topActive;
        Log log;
    };
    // clang-format off
    const Case cases[] = {
        {"broadcast", true, true, {"t:OnMessage MsgUIEvent() None", "c2:OnMessage MsgUIEvent() None",
                                   "g:OnMessage MsgUIEvent() None"}},
        {"to the target only", false, true, {"t:OnMessage MsgUIEvent() None"}},
        {"inactive target", true, false, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObj* top = Root("top", c.topActive);
        // c1 is inactive, and c2, made after it, becomes top's first child.
        GameObj* c1 = Make("c1", top, false);
        GameObj* c2 = Make("c2", top); // first child
        GameObj* g = Make("g", c1);    // active under an inactive parent: not reached
        GameObj* g2 = Make("g2", c2);
        AddProbe(top, "t");
        // An unstarted component receives no message.
        static_cast<Probe*>(top->AddComponent("Probe", nullptr))->m_Name = "not started";
        AddProbe(top, "disabled")->Disable();
        AddProbe(c1, "c1");
        AddProbe(c2, "c2");
        AddProbe(g, "hidden");
        AddProbe(g2, "g");
        ProbeLog().clear();
        // With a null sender, the event describes itself as "MsgUIEvent() None", as the expected
        // log shows.
        MsgUIEvent message(nullptr);
        message.SetBroadcast(c.broadcast);
        // With broadcast on, the message goes to top's started, enabled components and then down
        // the subtree in pre-order, skipping inactive objects and everything below them. Without
        // broadcast only the target's components get it, and an inactive target gets nothing at
        // all.
        top->SendMessage(&message);
        EXPECT_EQ(ProbeLog(), c.log);
    }
}

TEST_F(GameObjTest, FactoryKeepsTheFirstCreatorAndDestroysSoundly)
{
    ComponentFactory factory;
    factory.RegisterAll();
    const size_t count = factory.GetClassCount();
    EXPECT_GE(count, 1u);
    // Registering again under an existing key is ignored: the count stays the same and "Transform"
    // still makes a Transform.
    factory.RegisterClass(Transform::s_Class.Key, [](GameObj* owner) -> Component* { return new Probe(owner); });
    EXPECT_EQ(factory.GetClassCount(), count);
    GameObj* obj = Root("obj", false);
    Component* made = factory.Create("Transform", obj);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(Transform::s_Class.Key));
    // A component straight from Create carries no flags at all, not even the enabled flag.
    EXPECT_EQ(made->GetFlags(), 0u);
    // Components come from the factory aligned to 16 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made) % 16, 0u);
    ComponentFactory::Destroy(made);
    // Create matches names exactly, and an empty name makes nothing.
    EXPECT_EQ(factory.Create("transform", obj), nullptr);
    EXPECT_EQ(factory.Create("", obj), nullptr);

    // An inactive owner: the enabled bit goes, OnDisable does not run, Detach does.
    auto* probe = static_cast<Probe*>(m_pFactory->Create("Probe", obj));
    probe->m_Name = "p";
    // Both bits are set by hand so Destroy sees a started, enabled component. The inactive owner
    // still keeps OnDisable from running.
    probe->SetFlags(eComponentFlag_Enabled | eComponentFlag_Started);
    ComponentFactory::Destroy(probe);
    EXPECT_EQ(ProbeLog(), (Log{"p:Detach", "p:delete"}));
}

TEST_F(GameObjTest, ObjectsKeepTheFactoryTheyWereBuiltWith)
{
    GameObj* before = Root("before");
    // Kept so that the factory held by before can be compared with it after the scope ends.
    ComponentFactory* const factory = g_pComponentFactory;
    {
        // ScopedGlobal clears g_pComponentFactory for this block only. An object built in the
        // meantime holds no factory and cannot add components.
        const ScopedGlobal noFactory(g_pComponentFactory, nullptr);
        GameObj* orphan = Root("orphan");
        EXPECT_EQ(orphan->AddComponent("Transform", nullptr), nullptr);
    }
    // An object keeps the factory it was built with, so clearing the global later does not touch
    // before.
    EXPECT_EQ(before->GetFactory(), factory);
    EXPECT_NE(before->AddComponent("Transform", nullptr), nullptr);
}
