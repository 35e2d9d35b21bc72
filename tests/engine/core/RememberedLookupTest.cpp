// FindObjectOfType and SceneSingleton::Find remember their answers; these pin that a remembered
// answer is always what a search of the scenes would give.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

// Registration lasts from Awake to OnDestroy and ignores disabling in between. So while its object
// is inactive the registry can still answer a Manager that the scene search skips.
struct Manager : Component {
  void Awake() override { SceneSingleton<Manager>::Register(this); }
  void OnDestroy() override { SceneSingleton<Manager>::Unregister(this); }
};
struct Other : Component {};
struct IService {
  virtual ~IService() = default;
};
struct Base : Component {};
// Reaches IService through a second base that is not a Component, so a search by interface has to
// look at the object's real type.
struct Derived : Base, IService {};

using Registry = SceneSingleton<Manager>;

}  // namespace

TEST(RememberedLookup, AMissThenAnObjectThatAppearsAnswersTheNewObject) {
  struct Case {
    const char* name;
    // Makes the Manager findable; returns it.
    std::function<Manager*()> appear;
  };
  const Case cases[] = {
      {"a new object", [] { return GameObject::Create("m")->AddComponent<Manager>(); }},
      {"a component added to an object searched before",
       [] { return GameObject::Find("plain")->AddComponent<Manager>(); }},
      {"an inactive object activated",
       [] {
         // Deactivated before the component is added, so that the Manager first counts when
         // SetActive(true) runs, after a miss has been answered.
         GameObject* go = GameObject::Create("m");
         go->SetActive(false);
         auto* m = go->AddComponent<Manager>();
         // Inactive, it does not count yet.
         EXPECT_EQ(FindObjectOfType<Manager>(), nullptr);
         go->SetActive(true);
         return m;
       }},
      {"a child under an inactive parent, the parent activated",
       [] {
         GameObject* parent = GameObject::Create("parent");
         parent->SetActive(false);
         // The child itself is never deactivated; only its parent's state hides it. A remembered
         // miss must therefore give way when an ancestor changes, not just the object itself.
         auto* m = GameObject::Create("m", parent->transform())->AddComponent<Manager>();
         EXPECT_EQ(FindObjectOfType<Manager>(), nullptr);
         parent->SetActive(true);
         return m;
       }},
      {"an inactive object moved under an active parent",
       [] {
         GameObject* hidden = GameObject::Create("hidden");
         hidden->SetActive(false);
         GameObject* go = GameObject::Create("m", hidden->transform());
         auto* m = go->AddComponent<Manager>();
         EXPECT_EQ(FindObjectOfType<Manager>(), nullptr);
         // No SetActive call happens here: the change of parent alone makes the object active in
         // the hierarchy, so moving an object must also put an end to a remembered miss.
         go->transform()->SetParent(GameObject::Find("plain")->transform());
         return m;
       }},
      {"a disabled component on an active object",
       [] {
         GameObject* go = GameObject::Create("m");
         go->SetActive(false);
         auto* m = go->AddComponent<Manager>();
         // Disabled while the object is inactive, then the object is activated. Both look-ups are
         // expected to answer it, because they go by the object's activity and not by the
         // component's enabled flag.
         m->SetEnabled(false);
         go->SetActive(true);
         return m;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    // Two of the cases look this object up by name, so it must exist before appear() runs. Its
    // Other component also gives the searches something that must not match.
    GameObject::Create("plain")->AddComponent<Other>();
    // Asks repeatedly and across frame ends, so that the miss is well remembered before the
    // Manager appears.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(FindObjectOfType<Manager>(), nullptr);
      EXPECT_EQ(Registry::Find(), nullptr);
      tw.Frames(1);
    }
    // No frame is stepped between this and the checks below: the new answer must be there at once.
    Manager* m = c.appear();
    EXPECT_EQ(FindObjectOfType<Manager>(), m);
    EXPECT_EQ(Registry::Find(), m);
    EXPECT_EQ(&Registry::Require("Manager is not initialized"), m);
  }
}

TEST(RememberedLookup, BaseTypesAndInterfacesSeeDerivedComponents) {
  TestWorld tw;
  // These misses come first on purpose. Each type, and the search with inactive objects included,
  // gets an empty answer that the later additions must replace.
  EXPECT_EQ(FindObjectOfType<Base>(), nullptr);
  EXPECT_EQ(FindObjectOfType<IService>(), nullptr);
  EXPECT_EQ(FindObjectOfType<IService>(true), nullptr);
  EXPECT_EQ(FindObjectOfType<Transform>(true), nullptr);
  GameObject* go = GameObject::Create("d");
  go->SetActive(false);
  EXPECT_EQ(FindObjectOfType<Transform>(true), go->transform());  // every object has one
  auto* d = go->AddComponent<Derived>();
  EXPECT_EQ(FindObjectOfType<IService>(), nullptr);
  // The comparison converts d to its IService base, so the search must return that converted
  // pointer and not merely the component's address.
  EXPECT_EQ(FindObjectOfType<IService>(true), d);
  EXPECT_EQ(FindObjectOfType<Base>(true), d);
  go->SetActive(true);
  EXPECT_EQ(FindObjectOfType<Base>(), d);
  EXPECT_EQ(FindObjectOfType<IService>(), d);
  // A second one of the derived type, once the first went, is seen through both.
  DestroyImmediate(go);
  EXPECT_EQ(FindObjectOfType<IService>(), nullptr);
  // The type has been found before and then answered none, so this checks that a miss following a
  // hit is replaced too.
  auto* d2 = GameObject::Create("d2")->AddComponent<Derived>();
  EXPECT_EQ(FindObjectOfType<IService>(), d2);
  EXPECT_EQ(FindObjectOfType<Base>(), d2);
}

TEST(RememberedLookup, ADestroyedManagerAnswersNone) {
  // Both ways of destroying must end in the same state; they differ in when the Manager stops
  // being found.
  for (const bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "destroyed at once" : "destroyed at the frame's end");
    TestWorld tw;
    GameObject* go = GameObject::Create("m");
    auto* m = go->AddComponent<Manager>();
    EXPECT_EQ(Registry::Find(), m);
    EXPECT_EQ(FindObjectOfType<Manager>(), m);
    if (immediate) {
      DestroyImmediate(go);
    } else {
      Destroy(go);
      // Destroy only marks the object for the end of the frame, so until Frames(1) has run the
      // Manager is still the right answer.
      EXPECT_EQ(Registry::Find(), m);  // until the frame ends
      tw.Frames(1);
    }
    EXPECT_EQ(Registry::Find(), nullptr);
    EXPECT_EQ(FindObjectOfType<Manager>(), nullptr);
    // Where Find reports absence with null, Require returns a reference and so has to throw.
    EXPECT_THROW(Registry::Require("Manager is not initialized"), NotInitializedError);
    // The component alone, on a living object, goes the same way.
    GameObject* keeper = GameObject::Create("keeper");
    auto* m2 = keeper->AddComponent<Manager>();
    EXPECT_EQ(Registry::Find(), m2);
    // The object stays alive and active here, so forgetting the answer cannot depend on the object
    // going away.
    DestroyImmediate(m2);
    EXPECT_EQ(Registry::Find(), nullptr);
    EXPECT_EQ(FindObjectOfType<Manager>(), nullptr);
  }
}

TEST(RememberedLookup, AHitFollowsActivityAndSceneOrder) {
  TestWorld tw;
  GameObject* first = GameObject::Create("first");
  GameObject* second = GameObject::Create("second");
  auto* a = first->AddComponent<Other>();
  auto* b = second->AddComponent<Other>();
  // Both objects are active, so the one created first wins. This answer is the one the following
  // steps must overturn and restore.
  EXPECT_EQ(FindObjectOfType<Other>(), a);
  first->SetActive(false);
  EXPECT_EQ(FindObjectOfType<Other>(), b);
  EXPECT_EQ(FindObjectOfType<Other>(true), a);  // inactive ones count when asked
  first->SetActive(true);
  EXPECT_EQ(FindObjectOfType<Other>(), a);
  // Under an inactive parent the first no longer counts.
  GameObject* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  first->transform()->SetParent(hidden->transform());
  EXPECT_EQ(FindObjectOfType<Other>(), b);
  // Back at the root, first is again found ahead of second, so the trip under another parent does
  // not cost it its place.
  first->transform()->SetParent(nullptr);
  EXPECT_EQ(FindObjectOfType<Other>(), a);
  // The persistent scene comes after the others, so a copy moved there is found after them.
  DontDestroyOnLoad(first);
  EXPECT_EQ(FindObjectOfType<Other>(), b);
  // Including inactive objects does not change the order of the scenes: b still comes before a.
  EXPECT_EQ(FindObjectOfType<Other>(true), b);
  // A copy added to an object made earlier than the answer is found first.
  GameObject* early = GameObject::Create("early");
  GameObject* late = GameObject::Create("late");
  auto* c = late->AddComponent<Other>();
  // Takes b out, which leaves c as the first match in the ordinary scene; a still exists, but in
  // the persistent scene.
  DestroyImmediate(second);
  EXPECT_EQ(FindObjectOfType<Other>(), c);
  // The component is newer than c, yet its object comes earlier. Search order follows the objects,
  // not the time a component was added, so a remembered hit has to yield to an addition as well.
  auto* e = early->AddComponent<Other>();
  EXPECT_EQ(FindObjectOfType<Other>(), e);
  // The three are e, c and a; b went with its object.
  EXPECT_EQ(FindObjectsOfType<Other>().size(), 3u);
}

TEST(RememberedLookup, AnAnswerBelongsToItsWorld) {
  {
    TestWorld tw;
    // Leaves a remembered miss behind when this world ends. The next world must not take it over.
    EXPECT_EQ(FindObjectOfType<Other>(), nullptr);
  }
  TestWorld tw;
  auto* o = GameObject::Create("o")->AddComponent<Other>();
  EXPECT_EQ(FindObjectOfType<Other>(), o);
  {
    // A world made inside another answers for itself and leaves the outer answer standing.
    TestWorld inner;
    // The outer world holds an Other at this moment, so anything but null would mean the inner one
    // had read the outer's answer.
    EXPECT_EQ(FindObjectOfType<Other>(), nullptr);
  }
  EXPECT_EQ(FindObjectOfType<Other>(), o);
}

namespace {

// Records its hooks and what the look-ups answered inside each.
struct Watcher : Component {
  // Shared, so that hooks run inside AddComponent are written down too.
  static inline std::vector<std::string>* journal = nullptr;
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* hook) {
    // Both look-ups run even when no journal is set, so they are also exercised in hooks called
    // while the world is torn down.
    const Manager* found = Registry::Find();
    const Manager* searched = FindObjectOfType<Manager>();
    if (journal)
      journal->push_back(Name() + ":" + hook + " finds " + (found ? found->Name() : "none") + "/" +
                         (searched ? searched->Name() : "none"));
  }
};

}  // namespace

// The answers inside each hook are the ones the scene search gave, and the hooks come in the
// order they always did.
TEST(RememberedLookup, HooksRunInTheirOrderAndSeeTheSearchsAnswer) {
  struct Case {
    const char* name;
    std::function<void(TestWorld&)> act;
    std::vector<std::string> expected;
  };
  // Before each case: "mgr" (a Manager and a Watcher) and "w" (a Watcher) woke and started.
  const Case cases[] = {
      {"the manager's object disabled and enabled",
       [](TestWorld&) {
         GameObject* mgr = GameObject::Find("mgr");
         // OnDisable runs once the object already counts as inactive: the search finds none while
         // the registry still holds the Manager. Activating it again repeats neither Awake nor
         // Start.
         mgr->SetActive(false);
         mgr->SetActive(true);
       },
       {"mgr:OnDisable finds mgr/none", "mgr:OnEnable finds mgr/mgr"}},
      {"the manager's object destroyed at the frame's end",
       [](TestWorld& tw) {
         // The Manager was added before the Watcher, so its OnDestroy has already unregistered it
         // when the Watcher's OnDestroy asks. Hence none/none there, but mgr/none in OnDisable.
         Destroy(GameObject::Find("mgr"));
         tw.Frames(1);
       },
       {"mgr:OnDisable finds mgr/none", "mgr:OnDestroy finds none/none"}},
      {"the manager destroyed at once, then made again",
       [](TestWorld& tw) {
         DestroyImmediate(GameObject::Find("mgr"));
         GameObject* again = GameObject::Create("again");
         // The Manager goes on first, so that it is registered by the time the Watcher's Awake,
         // run inside the next AddComponent, looks for it.
         again->AddComponent<Manager>();
         again->AddComponent<Watcher>();
         tw.Frames(1);
       },
       {"mgr:OnDisable finds mgr/none", "mgr:OnDestroy finds none/none", "again:Awake finds again/again",
        "again:OnEnable finds again/again", "again:Start finds again/again"}},
      {"the watcher's own object disabled, enabled and destroyed",
       [](TestWorld&) {
         GameObject* w = GameObject::Find("w");
         // The Manager lives on another object and is untouched, so the Watcher sees it in every
         // hook, its own OnDestroy included.
         w->SetActive(false);
         w->SetActive(true);
         DestroyImmediate(w);
       },
       {"w:OnDisable finds mgr/mgr", "w:OnEnable finds mgr/mgr", "w:OnDisable finds mgr/mgr",
        "w:OnDestroy finds mgr/mgr"}},
      {"a manager made inactive under the watcher, then the watcher enabled",
       [](TestWorld&) {
         DestroyImmediate(GameObject::Find("mgr"));
         GameObject* w = GameObject::Find("w");
         w->SetActive(false);
         // Under an inactive parent this Manager does not wake yet. When w is activated, the
         // parent's OnEnable runs before the child counts, so both look-ups still answer none.
         GameObject::Create("child", w->transform())->AddComponent<Manager>();
         w->SetActive(true);
       },
       {"mgr:OnDisable finds mgr/none", "mgr:OnDestroy finds none/none", "w:OnDisable finds none/none",
        "w:OnEnable finds none/none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> journal;
    {
      TestWorld tw;
      // Must be set before the first Watcher is added, because Awake and OnEnable run inside
      // AddComponent.
      Watcher::journal = &journal;
      GameObject* mgr = GameObject::Create("mgr");
      mgr->AddComponent<Manager>();
      mgr->AddComponent<Watcher>();
      GameObject::Create("w")->AddComponent<Watcher>();
      tw.Frames(1);
      // Awake and OnEnable come in pairs as each Watcher is added; both Start calls wait for the
      // first frame.
      EXPECT_EQ(journal, (std::vector<std::string>{"mgr:Awake finds mgr/mgr", "mgr:OnEnable finds mgr/mgr",
                                                   "w:Awake finds mgr/mgr", "w:OnEnable finds mgr/mgr",
                                                   "mgr:Start finds mgr/mgr", "w:Start finds mgr/mgr"}));
      // Drops the setup's entries, so that c.expected lists only what the case itself causes.
      journal.clear();
      c.act(tw);
      EXPECT_EQ(journal, c.expected);
      // Cleared before tw goes out of scope, so that hooks run in its teardown write nothing and
      // the static pointer does not outlive the vector.
      Watcher::journal = nullptr;
    }
  }
}
