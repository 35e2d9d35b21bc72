/*
 * Pins down the life of objects and components: when hooks run and in what order, when destruction
 * takes effect, how lookups treat inactive objects, and how singletons behave across scenes and
 * worlds. Most tests build a few objects in a TestWorld, advance it by frames, and then compare a
 * journal of hook names or look at Refs, which read as empty once their target is destroyed.
 * Journals are declared before the world so that hooks called during its teardown still have
 * somewhere to write.
 */
#include <gtest/gtest.h>

#include "engine/core/Singleton.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::HookRecorder;
using Engine::Testing::TestWorld;

namespace {

// The recorder keeps the journal's address, so the journal must outlive it. On an active object
// outside a scene load, AddComponent wakes the component before these fields are set; a test that
// wants the Awake entry keeps the object inactive until afterwards.
HookRecorder* Recorder(GameObject* go, std::vector<std::string>& journal, std::string label, bool steps = false) {
  auto* r = go->AddComponent<HookRecorder>();
  r->journal = &journal;
  r->label = std::move(label);
  r->recordSteps = steps;
  return r;
}

struct Counter : Component {
  int updates = 0, fixed = 0;
  void Update() override { ++updates; }
  void FixedUpdate() override { ++fixed; }
};

// Destroys a list of objects from its frame step, including one that has not been stepped yet.
struct Destroyer : Component {
  std::vector<GameObject*> victims;
  bool immediate = false;
  void Update() override {
    // Deferred or immediate, the pointers are no use afterwards, so the list is emptied and a
    // later frame does not destroy the same objects again.
    for (auto* v : victims) immediate ? DestroyImmediate(v) : Destroy(v);
    victims.clear();
  }
};

struct Marker : Component {};
// Not a Component, so lookups by this type have to find the component that implements it.
struct IFace {
  virtual ~IFace() = default;
  virtual int Value() const = 0;
};
struct Implementer : Component, IFace {
  int Value() const override { return 7; }
};

}  // namespace

TEST(Hooks, RunInOrderAndEnableComesBeforeStartWithinOneLoad) {
  std::vector<std::string> j;  // outlives the world, whose teardown still calls hooks
  TestWorld tw;
  // Objects built during a load wake only after the builder has finished, which is why each label
  // is already set when its Awake is recorded.
  SceneManager::Register("S", 0, [&](Scene&) {
    auto* a = GameObject::Create("a");
    Recorder(a, j, "a1");
    Recorder(a, j, "a2");
    Recorder(GameObject::Create("b"), j, "b");
  });
  SceneManager::LoadScene("S");
  EXPECT_TRUE(j.empty());  // takes effect at the next frame
  tw.Frames(1);
  // Each component gets Awake and OnEnable together before the next one wakes; the Starts follow
  // once all are awake.
  std::vector<std::string> expected{"a1:Awake",   "a1:OnEnable", "a2:Awake", "a2:OnEnable", "b:Awake",
                                    "b:OnEnable", "a1:Start",    "a2:Start", "b:Start"};
  EXPECT_EQ(j, expected);
}

TEST(Hooks, StepOrderWithinAFrameAndDisableEnableCycle) {
  std::vector<std::string> j;  // outlives the world, whose teardown still calls hooks
  TestWorld tw;
  auto* go = GameObject::Create("x");
  go->SetActive(false);  // so the recorder is set up before it wakes
  auto* r = Recorder(go, j, "x", true);
  go->SetActive(true);
  // A frame of 0.02 s brings exactly one fixed step, and Start comes before it.
  tw.Frames(1, 0.02f);
  EXPECT_EQ(
      j, (std::vector<std::string>{"x:Awake", "x:OnEnable", "x:Start", "x:FixedUpdate", "x:Update", "x:LateUpdate"}));
  // Cleared so that what follows shows the switch off and on alone; the frame in between must add
  // nothing.
  j.clear();
  r->SetEnabled(false);
  tw.Frames(1, 0.02f);
  r->SetEnabled(true);
  EXPECT_EQ(j, (std::vector<std::string>{"x:OnDisable", "x:OnEnable"}));  // no steps, no second Start
}

TEST(Hooks, InactiveObjectsDoNotWakeUntilActivatedAndChildrenFollowParents) {
  std::vector<std::string> j;  // outlives the world, whose teardown still calls hooks
  TestWorld tw;
  auto* parent = GameObject::Create("p");
  // Deactivated before the child exists, so the recorder added to the child below does not wake at
  // once.
  parent->SetActive(false);
  auto* child = GameObject::Create("c", parent->transform());
  Recorder(child, j, "c");
  EXPECT_FALSE(child->ActiveInHierarchy());
  // The child's own flag stays on; it is the parent that keeps it inactive in the hierarchy.
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_TRUE(j.empty());
  parent->SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(j.back(), "c:OnDisable");
}

TEST(Hooks, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  TestWorld tw;
  // Made before the counter, so the exception comes ahead of the counter's update in the frame.
  GameObject::Create("t")->AddComponent<Thrower>();
  auto* c = GameObject::Create("c")->AddComponent<Counter>();
  tw.Frames(2);
  EXPECT_EQ(c->updates, 2);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "boom"));
}

TEST(Destroy, DeferredToEndOfFrameThenHandlesReadAbsent) {
  std::vector<std::string> j;  // outlives the world, whose teardown still calls hooks
  TestWorld tw;
  auto* go = GameObject::Create("gone");
  Recorder(go, j, "g");
  // Refs to the object and to its component are both kept, as both must go empty together.
  Ref<GameObject> ref = go;
  Ref<HookRecorder> comp = go->GetComponent<HookRecorder>();
  Destroy(go);
  EXPECT_TRUE(ref);  // still there until the frame ends
  tw.Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(comp);
  EXPECT_EQ(ref.Get(), nullptr);
  // The last two entries show that a component is disabled before it is told of its destruction.
  EXPECT_EQ(j.back(), "g:OnDestroy");
  EXPECT_EQ(j[j.size() - 2], "g:OnDisable");
  EXPECT_EQ(tw.world().LiveObjectCount(), 0u);
}

TEST(Destroy, DuringIterationIncludingObjectsNotYetSteppedThisFrame) {
  for (bool immediate : {false, true}) {
    TestWorld tw;
    // Created first, so it is stepped before the victim and destroys an object whose turn in the
    // same frame is still to come.
    auto* killer = GameObject::Create("killer")->AddComponent<Destroyer>();
    killer->immediate = immediate;
    auto* victim = GameObject::Create("victim");
    auto* counter = victim->AddComponent<Counter>();
    // After the kill only this Ref may be asked; the plain counter pointer would then refer to a
    // destroyed component.
    Ref<Counter> ref = counter;
    tw.Frames(1);
    EXPECT_EQ(counter->updates, 1);
    killer->victims = {victim};
    tw.Frames(1);
    EXPECT_FALSE(ref);
    tw.Frames(2);  // nothing steps a destroyed component
    // The killer is the one object left.
    EXPECT_EQ(tw.world().LiveObjectCount(), 1u) << immediate;
  }
}

TEST(Destroy, ParentTakesChildrenAndComponentsCanGoAlone) {
  TestWorld tw;
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c", parent->transform());
  Ref<GameObject> childRef = child;
  auto* marker = parent->AddComponent<Marker>();
  Ref<Marker> markerRef = marker;
  // Destroying a component leaves its object in place, as the lookup on parent below shows.
  Destroy(marker);
  tw.Frames(1);
  EXPECT_FALSE(markerRef);
  EXPECT_EQ(parent->GetComponent<Marker>(), nullptr);
  // An object cannot lose its transform, so the request is logged as an error and the parent lives
  // on to be destroyed whole.
  Destroy(parent->transform());  // refused
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "transform"));
  DestroyImmediate(parent);
  // No frame runs in between: an immediate destroy takes the children with it before it returns.
  EXPECT_FALSE(childRef);
  Ref<GameObject> absent;
  EXPECT_FALSE(absent);
  Destroy(nullptr);  // harmless
}

TEST(Destroy, DelayedByGameTime) {
  TestWorld tw;
  Ref<GameObject> ref = GameObject::Create("later");
  // Due at 0.5 s: still there after 0.4 s, gone after 0.6 s.
  Destroy(ref.Get(), 0.5f);
  tw.Seconds(0.4f);
  EXPECT_TRUE(ref);
  tw.Seconds(0.2f);
  EXPECT_FALSE(ref);
}

TEST(Lookup, OnObjectChildrenParentsAndScene) {
  TestWorld tw;
  auto* root = GameObject::Create("root");
  auto* mid = GameObject::Create("mid", root->transform());
  auto* leaf = GameObject::Create("leaf", mid->transform());
  auto* hidden = GameObject::Create("hidden", root->transform());
  hidden->AddComponent<Marker>();
  // Hidden keeps its Marker but is inactive, so it separates the plain lookups from those that
  // pass true.
  hidden->SetActive(false);
  auto* impl = leaf->AddComponent<Implementer>();
  leaf->AddComponent<Marker>();

  EXPECT_EQ(leaf->GetComponent<IFace>(), impl);  // interfaces match
  // The transform is a component too, and comes first in the list.
  EXPECT_EQ(leaf->GetComponent<Component>(), leaf->transform());
  EXPECT_EQ(root->GetComponentInChildren<IFace>(), impl);
  // Only leaf's Marker counts; passing true adds hidden's, which makes two.
  EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
  // The search upward begins with the object itself, not with its parent.
  EXPECT_EQ(leaf->GetComponentInParent<Transform>(), leaf->transform());
  EXPECT_EQ(leaf->transform()->GetComponentInParent<Implementer>(), impl);
  EXPECT_EQ(FindObjectOfType<Implementer>(), impl);
  EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
  EXPECT_EQ(GameObject::Find("leaf"), leaf);
  // A path is followed from a root object, name by name.
  EXPECT_EQ(GameObject::Find("root/mid/leaf"), leaf);
  EXPECT_EQ(GameObject::Find("/mid"), nullptr);  // not a root
  // Finding by name passes over inactive objects.
  EXPECT_EQ(GameObject::Find("hidden"), nullptr);
  EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
  EXPECT_EQ(root->transform()->Find("nope"), nullptr);
  // An index past the last child gives null and an error in the log, not an exception.
  EXPECT_EQ(root->transform()->GetChild(5), nullptr);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "out of bounds"));
}

TEST(Lookup, ThroughADestroyedHandleRaisesAMissingReferenceNotACrash) {
  struct Reacher : Component {
    Ref<GameObject> target;
    void Update() override {
      // The Ref is tested before use. The exception leaves Update and is caught by whatever runs
      // the hooks, so it ends as a log line and the frame completes.
      if (!target) throw MissingReferenceError("target gone");
      target->SetName("x");
    }
  };
  TestWorld tw;
  auto* reacher = GameObject::Create("r")->AddComponent<Reacher>();
  auto* target = GameObject::Create("t");
  reacher->target = target;
  DestroyImmediate(target);
  tw.Frames(1);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "target gone"));
}

TEST(Objects, LayersTagsAndText) {
  TestWorld tw;
  auto* go = GameObject::Create("hero");
  go->SetTag("Player");
  EXPECT_TRUE(go->CompareTag("Player"));
  EXPECT_EQ(GameObject::FindWithTag("Player"), go);
  go->SetLayer(40);
  // The layer number 40 is refused and the object keeps the layer it had.
  EXPECT_EQ(go->Layer(), 0);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "layer"));
  Layers::SetName(8, "Character");
  go->SetLayer(Layers::NameToLayer("Character"));
  EXPECT_EQ(go->Layer(), 8);
  // An unknown name is left out and does not spoil the mask for the others.
  EXPECT_TRUE(LayerMask::GetMask({"Character", "Water", "Nope"}).Contains(8));
  // Water has number 4 without being named in this test, unlike Character.
  EXPECT_TRUE(LayerMask::GetMask({"Character", "Water"}).Contains(4));
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_EQ(go->ToString(), "hero (GameObject)");
  EXPECT_NE(go->GetInstanceID(), GameObject::Create("other")->GetInstanceID());
  // Layer names are shared by all tests in the process, so the one added here is taken away again.
  Layers::Reset();
}

namespace {
struct FirstMgr : Component {
  // Register tells whether this component became the instance: true for the first one, false for a
  // later copy.
  void Awake() override { registered = SceneSingleton<FirstMgr>::Register(this); }
  void OnDestroy() override { SceneSingleton<FirstMgr>::Unregister(this); }
  bool registered = false;
};
struct LastMgr : Component {
  void Awake() override { SceneSingleton<LastMgr, SingletonKind::LastWins>::Register(this); }
};
struct KeptMgr : Component {
  void Awake() override { SceneSingleton<KeptMgr, SingletonKind::Persistent>::Register(this); }
};
struct Plain {
  int value = 0;
};
}  // namespace

TEST(Singleton, EachKind) {
  TestWorld tw;
  // Require throws when nothing is registered, with the caller's text as its message; Find returns
  // null in the same case.
  EXPECT_THROW(SceneSingleton<FirstMgr>::Require("FirstMgr is not initialized"), NotInitializedError);
  try {
    SceneSingleton<FirstMgr>::Require("FirstMgr is not initialized");
  } catch (const NotInitializedError& e) {
    EXPECT_STREQ(e.what(), "FirstMgr is not initialized");
  }
  auto* f1 = GameObject::Create("f1")->AddComponent<FirstMgr>();
  auto* f2 = GameObject::Create("f2")->AddComponent<FirstMgr>();
  EXPECT_EQ(&SceneSingleton<FirstMgr>::Require("x"), f1);
  EXPECT_FALSE(f2->registered);
  EXPECT_TRUE(f2->IsAlive());  // later copies stay

  using Last = SceneSingleton<LastMgr, SingletonKind::LastWins>;
  auto* l1 = GameObject::Create("l1")->AddComponent<LastMgr>();
  EXPECT_EQ(Last::Find(), l1);
  auto* l2 = GameObject::Create("l2")->AddComponent<LastMgr>();
  // With LastWins the newer component takes over, and the older one need not be destroyed first.
  EXPECT_EQ(Last::Find(), l2);

  // The builder makes a new KeptMgr at each load, so loading the scene twice produces the
  // duplicate that the persistent kind has to deal with.
  SceneManager::Register("A", 0, [](Scene&) { GameObject::Create("k")->AddComponent<KeptMgr>(); });
  SceneManager::LoadScene("A");
  tw.Frames(1);
  Ref<KeptMgr> kept = SceneSingleton<KeptMgr, SingletonKind::Persistent>::Find();
  ASSERT_TRUE(kept);
  SceneManager::LoadScene("A");  // a second copy appears and is destroyed; the first survives the load
  tw.Frames(2);
  EXPECT_TRUE(kept);
  EXPECT_EQ(FindObjectsOfType<KeptMgr>().size(), 1u);
  // It outlives the load by belonging to the persistent scene and not to the one that created it.
  EXPECT_EQ(kept->gameObject()->GetScene(), tw.world().PersistentScene());

  // Plain is no component and nobody registers it; the instance is there as soon as it is asked
  // for.
  PlainSingleton<Plain>::Instance().value = 5;
  EXPECT_EQ(PlainSingleton<Plain>::Instance().value, 5);
}

TEST(Singleton, AnInstanceOfAnEarlierWorldCountsAsAbsent) {
  {
    TestWorld tw;
    GameObject::Create("f")->AddComponent<FirstMgr>();
    PlainSingleton<Plain>::Instance().value = 9;
  }
  // The second world begins only after the block above has torn the first one down.
  TestWorld tw;
  EXPECT_EQ(SceneSingleton<FirstMgr>::Find(), nullptr);
  // The 9 set in the earlier world is gone: the instance starts again from its initial 0.
  EXPECT_EQ(PlainSingleton<Plain>::Instance().value, 0);
}

namespace {
// Moves its object under another parent from inside its own hook.
struct Mover : Component {
  std::vector<std::string>* journal = nullptr;
  Transform* target = nullptr;
  // The two entries bracket the move, so any hook run by SetParent itself shows up between them.
  // Both pointers must be set before the object wakes.
  void Awake() override {
    journal->push_back("m:Awake begins");
    transform()->SetParent(target);
    journal->push_back("m:Awake ends");
  }
  void OnEnable() override { journal->push_back("m:OnEnable"); }
  void OnDisable() override { journal->push_back("m:OnDisable"); }
};
}  // namespace

// A re-parenting that leaves every activity as it was calls no hook, but one made while hooks are
// still waking the object, or while a component waits for its deferred destroy, reconciles at once.
TEST(Hooks, ReparentingReconcilesAtOnceOnlyWhenSomethingIsNotInStep) {
  std::vector<std::string> j;  // outlives the world, whose teardown still calls hooks
  TestWorld tw;
  auto* home = GameObject::Create("home")->transform();
  auto* away = GameObject::Create("away")->transform();
  auto* off = GameObject::Create("off");
  off->SetActive(false);

  auto* go = GameObject::Create("x", home);
  // Kept inactive while it is put together, so that the mover has its journal and target before
  // Awake runs.
  go->SetActive(false);
  auto* mover = go->AddComponent<Mover>();
  mover->journal = &j;
  mover->target = away;
  Recorder(go, j, "r");
  auto* child = GameObject::Create("child", go->transform());
  Recorder(child, j, "c");
  go->SetActive(true);
  // The move inside Awake wakes the rest of the object before Awake returns.
  EXPECT_EQ(j, (std::vector<std::string>{"m:Awake begins", "m:OnEnable", "r:Awake", "r:OnEnable", "c:Awake",
                                         "c:OnEnable", "m:Awake ends"}));
  EXPECT_EQ(go->transform()->Parent(), away);
  tw.Frames(1);  // the starts

  j.clear();
  // Both parents are active, so nothing changes for the object and no hook may run.
  go->transform()->SetParent(home);
  EXPECT_TRUE(j.empty());
  // Under an inactive parent the whole branch goes inactive, with OnDisable running before
  // SetParent returns.
  go->transform()->SetParent(off->transform());
  EXPECT_EQ(j, (std::vector<std::string>{"m:OnDisable", "r:OnDisable", "c:OnDisable"}));
  EXPECT_FALSE(child->ActiveInHierarchy());
  j.clear();
  go->transform()->SetParent(away);
  EXPECT_EQ(j, (std::vector<std::string>{"m:OnEnable", "r:OnEnable", "c:OnEnable"}));
  EXPECT_TRUE(child->ActiveInHierarchy());

  j.clear();
  // The destroy waits for the end of the frame, but the component is already marked. The move that
  // follows finds it still enabled and disables it straight away.
  Destroy(child->GetComponent<HookRecorder>());
  child->transform()->SetParent(home);
  EXPECT_EQ(j, (std::vector<std::string>{"c:OnDisable"}));
  tw.Frames(1);
  // The end of the frame adds OnDestroy alone; OnDisable is not called a second time.
  EXPECT_EQ(j, (std::vector<std::string>{"c:OnDisable", "c:OnDestroy"}));
}
