/*
 * Drives a PoolManager through lending, returning, refilling, delayed returns, callbacks and its
 * debug dump. The Pool fixture starts a world with a fixed step, registers two templates and
 * creates the manager; tests then borrow through Lend, look at the parked objects through Vacant
 * and let time pass with Frames. The small components declared first count or record the calls the
 * pool makes on them. Timed expectations are counted in frames of 0.02 s, so a change to the frame
 * length shifts the numbers in those tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/timing/GameplayUtils.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::GlobalComponent::IInitable;
using Game::GlobalComponent::PoolEvent;
using Game::GlobalComponent::PoolManager;

namespace {

// Counts the calls instead of noting a flag, so that a doubled or a missing Init or DeInit shows
// up as a wrong number.
struct Counter : Component, IInitable {
  int inits = 0, deinits = 0;
  void Init() override { ++inits; }
  void DeInit() override { ++deinits; }
};

// Behaves like Counter but is a type of its own, which lets a test tell from the components of a
// lent object which template it was copied from.
struct Other : Component, IInitable {
  int inits = 0, deinits = 0;
  void Init() override { ++inits; }
  void DeInit() override { ++deinits; }
};

struct Plain : Component {};

struct Exploding : Component, IInitable {
  void Init() override { throw std::runtime_error("init failed"); }
  void DeInit() override {}
};

// Before-return callbacks that note their label in a shared journal.
struct Listener : Component {
  // Not owned. It has to be set before the first callback runs, because A, B and C use it without
  // a check, and the vector must outlive the callbacks.
  std::vector<std::string>* journal = nullptr;
  void A(GameObject*) { journal->push_back("A"); }
  void B(GameObject*) {
    // The label goes in before the throw, so the journal shows that B was reached even though it
    // failed.
    journal->push_back("B");
    throw std::runtime_error("B failed");
  }
  void C(GameObject*) { journal->push_back("C"); }
};

// Fixed steps of 0.02 s, one per frame of 0.02 s.
WorldSettings Steps() {
  WorldSettings s;
  s.fixedDeltaTime = 0.02f;
  return s;
}

class Pool : public ::testing::Test {
 public:
  static constexpr float kFrame = 0.02f;

  // The world is built in the initializer list, ahead of the templates and objects made in the
  // body. The manager comes last, so both templates are known by the time it is added.
  Pool() : tw_(Steps()) {
    Register<Counter>("Crate");
    Register<Plain>("Barrel");
    managerObject_ = GameObject::Create("PoolManager");
    manager_ = managerObject_->AddComponent<PoolManager>();
  }

  template <class... Cs>
  void Register(const std::string& name) {
    // The name is captured by value: the factory is kept by the registry and can run after the
    // reference parameter of Register has gone out of scope.
    Templates::Register(name, [name] {
      auto* go = GameObject::Create(name);
      (go->AddComponent<Cs>(), ...);
      return go;
    });
  }
  GameObject* Proto(const char* name) { return Templates::Prototype(name); }
  GameObject* Lend(const char* name = "Crate") { return manager_->GetFromPool(Proto(name)); }
  // Tells two cases apart: -1 means that no wrapper, and so no pool, was ever made for the name,
  // while 0 means that the pool exists and has nothing parked.
  int Vacant(const std::string& name = "Crate") {
    Transform* wrapper = managerObject_->transform()->Find(name + "_Pool");
    return wrapper ? wrapper->ChildCount() : -1;
  }
  void Frames(int n) { tw_.Frames(n, kFrame); }

  // Declared first so that it is constructed before the objects and destroyed after the other
  // members. The two raw pointers below it do not own what they point to.
  TestWorld tw_;
  GameObject* managerObject_;
  PoolManager* manager_;
};

}  // namespace

TEST_F(Pool, InstanceIsTheFirstManagerAndAbsentOnceItsSceneIsGone) {
  EXPECT_EQ(&PoolManager::Instance(), manager_);
  auto* second = GameObject::Create("Second")->AddComponent<PoolManager>();
  // A frame passes so that the second manager has had its chance to take over. It stays alive next
  // to the first, but Instance keeps its answer.
  Frames(1);
  EXPECT_EQ(&PoolManager::Instance(), manager_);
  EXPECT_TRUE(second->IsAlive());

  tw_.world().RegisterScene("Empty", 5, [](Scene&) {});
  // Both managers belong to the scene being replaced, so loading the empty one removes them
  // together. The load is given a frame to take effect before Instance is asked again.
  SceneManager::LoadScene("Empty");
  Frames(1);
  try {
    PoolManager::Instance();
    FAIL() << "no manager is left";
  } catch (const NotInitializedError& e) {
    EXPECT_STREQ(e.what(), "PoolManager is not initialized");
  }
}

TEST_F(Pool, LendingPlacesTheObjectAndReturningParksItUnderItsWrapper) {
  GameObject* go = manager_->GetFromPool(Proto("Crate"), {1, 2, 3}, Quaternion::Euler({0, 90, 0}));
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->Name(), "Crate(Clone)");
  EXPECT_TRUE(go->ActiveInHierarchy());
  EXPECT_EQ(go->transform()->Parent(), nullptr);
  EXPECT_EQ(go->transform()->Position(), Vector3(1, 2, 3));
  EXPECT_NEAR(go->transform()->EulerAngles().y, 90, 1e-3);
  // PrefabOf answers only during a lending: it gives the template now and null once the object has
  // been returned, as checked below.
  EXPECT_EQ(manager_->PrefabOf(go), Proto("Crate"));
  EXPECT_EQ(go->GetComponent<Counter>()->inits, 1);
  EXPECT_EQ(manager_->ItemInUseCount, 1);

  EXPECT_TRUE(manager_->ReturnToPool(go));
  EXPECT_FALSE(go->ActiveSelf());
  EXPECT_EQ(go->transform()->Parent()->Name(), "Crate_Pool");
  // Parking also resets the place, so the object does not carry its old position of (1, 2, 3) into
  // storage.
  EXPECT_EQ(go->transform()->Position(), Vector3::Zero());
  EXPECT_EQ(manager_->PrefabOf(go), nullptr);
  EXPECT_EQ(go->GetComponent<Counter>()->deinits, 1);
  EXPECT_EQ(manager_->ItemInUseCount, 0);
  // The last vacant object is lent first.
  EXPECT_EQ(Lend(), go);
}

TEST_F(Pool, TypedFormsReturnTheLentObjectsComponent) {
  // This component sits on the template itself. It only says which template to lend from, so the
  // result must be a component on a copy and never this pointer.
  auto* protoCounter = Proto("Crate")->GetComponent<Counter>();
  Counter* a = manager_->GetFromPool(protoCounter);
  Counter* b = manager_->GetFromPool<Counter>(Proto("Crate"));
  Counter* c = manager_->GetFromPoolNotInitable<Counter>("Crate", {0, 1, 0}, Quaternion::Identity());
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a, protoCounter);
  EXPECT_NE(a, b);
  EXPECT_EQ(c->transform()->Position(), Vector3(0, 1, 0));
  // Barrel carries only Plain, so a typed request for a Counter has nothing to hand over and gives
  // null instead of throwing.
  EXPECT_EQ(manager_->GetFromPool<Counter>(Proto("Barrel")), nullptr);
  EXPECT_TRUE(manager_->ReturnToPool(a));
  EXPECT_EQ(manager_->ItemInUseCount, 2);
}

TEST_F(Pool, NewPoolRefillsARequestOfThreeOnePerTick) {
  Frames(1);  // the refill timer's first tick passes with nothing to do
  ASSERT_NE(Lend(), nullptr);
  EXPECT_EQ(Vacant(), 1);  // 2 made, 1 lent
  ASSERT_NE(Lend(), nullptr);
  EXPECT_EQ(Vacant(), 0);  // emptied: a request of 3 waits

  std::vector<int> growth;  // frames after which the pool had grown
  int last = Vacant();
  // 150 frames are 3 s and hold about five ticks at 30 frames each. Only three of them may add an
  // object, so the loop runs on well past the third to show that the request ends there.
  for (int f = 1; f <= 150; ++f) {
    Frames(1);
    if (Vacant() != last) {
      EXPECT_EQ(Vacant(), last + 1) << "one object per tick";
      growth.push_back(f);
      last = Vacant();
    }
  }
  ASSERT_EQ(growth.size(), 3u);
  EXPECT_NEAR(growth[0], 30, 1);
  EXPECT_NEAR(growth[1] - growth[0], 30, 1);
  EXPECT_NEAR(growth[2] - growth[1], 30, 1);
  EXPECT_EQ(Vacant(), 3);
}

TEST_F(Pool, AFullPoolLendsNothingWarnsOnEveryAttemptAndBlocksTheQueue) {
  const std::string warning = "PoolManager: pool, named Crate exceed maximum object count 100";
  // No frame runs inside this loop, so the refill timer plays no part: whenever the pool is empty,
  // the request itself makes the object. The limit of 100 counts lent objects too, since none are
  // parked at the end.
  for (int i = 0; i < 100; ++i) ASSERT_NE(Lend(), nullptr) << i;
  EXPECT_EQ(Vacant(), 0);
  EXPECT_FALSE(tw_.log().Contains(warning));
  EXPECT_EQ(Lend(), nullptr);
  EXPECT_EQ(manager_->GetFromPool<Counter>(Proto("Crate")), nullptr);
  // One warning for each of the two refused requests, the plain and the typed one. The refill
  // timer has added none, as no frame has passed yet.
  EXPECT_EQ(tw_.log().Count(LogLevel::Warning), 2);

  // The barrel's request waits behind the crate's, which can never be served.
  ASSERT_NE(Lend("Barrel"), nullptr);
  // A new pool makes 2 and lends 1, so it takes this second lending to empty it and put its refill
  // request in the queue.
  ASSERT_NE(Lend("Barrel"), nullptr);
  // From here on warnings can only come from refill ticks, because the two refused requests above
  // are wiped from the count.
  tw_.log().Clear();
  Frames(100);  // 2 s: about four refill ticks
  EXPECT_EQ(Vacant("Barrel"), 0);
  // At 30 frames a tick, 100 frames hold at least three, and each tries the crate's request again
  // and warns. The barrel's count of 0 above shows that the request at the front is not skipped.
  EXPECT_GE(tw_.log().Count(LogLevel::Warning), 3);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Warning, warning));
  // An empty pool still makes its one object on the spot.
  EXPECT_NE(Lend("Barrel"), nullptr);
}

TEST_F(Pool, SameNamedTemplatesShareTheFirstOnesPool) {
  Register<Other>("Crate2");
  GameObject* impostor = Proto("Crate2");
  // The registry still knows this template as Crate2, but pools are found by the object's name.
  // Renaming it therefore leads the request to the pool that the real Crate opened just before.
  impostor->SetName("Crate");
  GameObject* first = Lend();
  GameObject* second = manager_->GetFromPool(impostor);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->TemplateName(), "Crate");
  EXPECT_NE(second->GetComponent<Counter>(), nullptr);
  EXPECT_EQ(second->GetComponent<Other>(), nullptr);
  EXPECT_EQ(manager_->PrefabOf(second), Proto("Crate"));
  EXPECT_EQ(manager_->PrefabOf(first), Proto("Crate"));
}

TEST_F(Pool, APoolCopiesTheTemplateThatDefinedItWhateverItsName) {
  Register<Other>("Crate2");
  Proto("Crate2")->SetName("Crate");
  GameObject* go = manager_->GetFromPool(Proto("Crate2"));
  ASSERT_NE(go, nullptr);
  EXPECT_NE(go->GetComponent<Other>(), nullptr);
  EXPECT_EQ(go->GetComponent<Other>()->inits, 1);
  // The order is reversed here: the renamed template came first and owns the pool called Crate, so
  // even the real Crate now yields copies without a Counter.
  EXPECT_EQ(manager_->GetFromPool(Proto("Crate"))->GetComponent<Counter>(), nullptr);
}

TEST_F(Pool, AnObjectNotMadeFromATemplateGivesAPoolThatLendsNothing) {
  GameObject* plain = GameObject::Create("Lamp");
  plain->SetActive(false);
  // Unlike a run-time copy, this object is not refused with an exception. Its pool is set up first
  // and making the copy fails afterwards, which is why the wrapper exists with 0 children instead
  // of being absent.
  EXPECT_EQ(manager_->GetFromPool(plain), nullptr);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Error, "'Lamp' is not made from a template"));
  EXPECT_EQ(Vacant("Lamp"), 0);
}

TEST_F(Pool, RunTimeCopiesCannotDefineAPool) {
  GameObject* copy = Lend();
  try {
    manager_->GetFromPool(copy);
    FAIL() << "a copy was accepted as a template";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Prefab based objects are only allowed");
  }
  // The refusal comes before anything is created: a wrapper left behind would give 0 here. An
  // unknown name leaves no trace either, but it returns null where the copy raises an exception.
  EXPECT_EQ(Vacant("Crate(Clone)"), -1);
  EXPECT_EQ(manager_->GetFromPoolNotInitable("Nothing", {}, Quaternion::Identity()), nullptr);
  EXPECT_EQ(Vacant("Nothing"), -1);
}

TEST_F(Pool, InitAndDeInitReachEveryListedComponent) {
  struct Case {
    const char* name;
    // Points to one instantiation of the fixture's Register, so that a row can choose the
    // component list at compile time and still be run from a loop.
    void (Pool::*registerTemplate)(const std::string&);
    int counterCalls;  // per Counter, per lending
    int otherCalls;
  };
  const Case cases[] = {
      {"One", &Pool::Register<Counter>, 1, 0},
      {"Two", &Pool::Register<Counter, Other, Plain>, 1, 1},
      // A type listed twice calls each of its components twice.
      {"Twin", &Pool::Register<Counter, Counter>, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (this->*c.registerTemplate)(c.name);
    GameObject* go = Lend(c.name);
    ASSERT_NE(go, nullptr);
    manager_->ReturnToPool(go);
    // The object is parked, not destroyed, so its counters can still be read. For Twin there are
    // two counters with 2 calls each, 4 in total, because the type is listed twice and each
    // listing reaches both components.
    for (Counter* counter : go->GetComponents<Counter>()) {
      EXPECT_EQ(counter->inits, c.counterCalls);
      EXPECT_EQ(counter->deinits, c.counterCalls);
    }
    // Only the template named Two has this component; the other rows skip the block, and their
    // otherCalls of 0 is not compared.
    if (auto* other = go->GetComponent<Other>()) {
      EXPECT_EQ(other->inits, c.otherCalls);
      EXPECT_EQ(other->deinits, c.otherCalls);
    }
  }
}

TEST_F(Pool, AnInitThatThrowsReachesTheCaller) {
  Register<Exploding>("Bomb");
  EXPECT_THROW(Lend("Bomb"), std::runtime_error);
}

TEST_F(Pool, ReturningTwiceOrReturningForeignObjects) {
  GameObject* go = Lend();
  auto* counter = go->GetComponent<Counter>();
  int callbacks = 0;
  manager_->AddBeforeReturnEvent(go, PoolEvent([&callbacks](GameObject*) { ++callbacks; }));
  // This return uses up the callback, runs DeInit and lowers the count. The second one reports
  // success too but must do none of that again, or the count would fall below 0.
  EXPECT_TRUE(manager_->ReturnToPool(go));
  // Already back: it lies under the manager.
  EXPECT_TRUE(manager_->ReturnToPool(go));
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(counter->deinits, 1);
  EXPECT_EQ(manager_->ItemInUseCount, 0);

  GameObject* stranger = GameObject::Create("Stranger");
  // An object the pool did not lend is refused and left as it was, still active and without a
  // parent.
  EXPECT_FALSE(manager_->ReturnToPool(stranger));
  EXPECT_TRUE(stranger->ActiveSelf());
  EXPECT_EQ(stranger->transform()->Parent(), nullptr);
  // The cast picks the overload for objects, since a bare nullptr does not say whether an object
  // or a component is meant.
  EXPECT_FALSE(manager_->ReturnToPool(static_cast<GameObject*>(nullptr)));
  // The test for lying under the manager includes the manager's own object, so this counts as
  // already returned.
  EXPECT_TRUE(manager_->ReturnToPool(managerObject_));
  EXPECT_FALSE(manager_->ReturnToPoolWithDelay(stranger, 1));
  EXPECT_FALSE(manager_->AddBeforeReturnEvent(stranger, PoolEvent([](GameObject*) {})));
  EXPECT_EQ(manager_->PrefabOf(stranger), nullptr);
}

TEST_F(Pool, BeforeReturnCallbacksRunNewestFirstOnceEachAndSurviveAThrow) {
  std::vector<std::string> journal;
  auto* listener = GameObject::Create("Listener")->AddComponent<Listener>();
  listener->journal = &journal;
  GameObject* go = Lend();
  EXPECT_TRUE(manager_->AddBeforeReturnEvent(go, PoolEvent::Of<&Listener::A>(listener)));
  EXPECT_TRUE(manager_->AddBeforeReturnEvent(go, PoolEvent::Of<&Listener::B>(listener)));
  EXPECT_TRUE(manager_->AddBeforeReturnEvent(go, PoolEvent::Of<&Listener::C>(listener)));
  // Registers on the same object through one of its components. The target and method repeat the
  // first registration, so it adds no second call and does not move A to the front: the journal
  // reads C, B, A and not A, C, B.
  EXPECT_TRUE(manager_->AddBeforeReturnEvent(go->GetComponent<Counter>(), PoolEvent::Of<&Listener::A>(listener)));
  manager_->ReturnToPool(go);
  EXPECT_EQ(journal, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Error, "B failed"));

  // Each registration fires at most once.
  journal.clear();
  // The same object has to come back here, otherwise an empty journal would prove nothing about
  // callbacks left over from its earlier lending.
  ASSERT_EQ(Lend(), go);
  manager_->ReturnToPool(go);
  EXPECT_TRUE(journal.empty());
}

TEST_F(Pool, ACallbackWhoseTargetIsGoneIsSkipped) {
  std::vector<std::string> journal;
  auto* listener = GameObject::Create("Listener")->AddComponent<Listener>();
  listener->journal = &journal;
  GameObject* go = Lend();
  manager_->AddBeforeReturnEvent(go, PoolEvent::Of<&Listener::A>(listener));
  // Destroys the target at once, without waiting for the end of the frame. The journal lives in
  // the test, so a call that still went through would be seen there.
  DestroyImmediate(listener->gameObject());
  EXPECT_TRUE(manager_->ReturnToPool(go));
  EXPECT_TRUE(journal.empty());
}

TEST_F(Pool, ACallbackThatDestroysTheObjectEndsTheReturn) {
  GameObject* go = Lend();
  int later = 0;
  manager_->AddBeforeReturnEvent(go, PoolEvent([&later](GameObject*) { ++later; }));
  // Registered last and therefore run first. Once it has destroyed the object, the older callback
  // is not called and the return reports false. The pointer go must not be used after that.
  manager_->AddBeforeReturnEvent(go, PoolEvent([](GameObject* o) { DestroyImmediate(o); }));
  EXPECT_FALSE(manager_->ReturnToPool(go));
  EXPECT_EQ(later, 0);
  // The pool made 2 and lent 1; the destroyed object does not come back, so the other one is all
  // that is parked.
  EXPECT_EQ(Vacant(), 1);
}

TEST_F(Pool, DelayedReturnWaitsForUnpausedGameTime) {
  Frames(1);
  GameObject* go = Lend();
  EXPECT_TRUE(manager_->ReturnToPoolWithDelay(go, 2));
  GameplayUtils::PauseGame();
  // Far longer than the delay of 2 s, so a timer that ran on real time would have returned the
  // object by now.
  Frames(250);  // 5 s of real time
  EXPECT_TRUE(go->ActiveSelf());
  GameplayUtils::ResumeGame();
  Frames(95);  // 1.9 s
  EXPECT_TRUE(go->ActiveSelf());
  EXPECT_EQ(manager_->PrefabOf(go), Proto("Crate"));
  // 95 and 10 frames make 2.1 s of unpaused time, just past the delay; at 1.9 s the object was
  // still lent.
  Frames(10);
  EXPECT_FALSE(go->ActiveSelf());
  EXPECT_EQ(manager_->PrefabOf(go), nullptr);
}

TEST_F(Pool, ADelayedReturnLeavesTheObjectsNextLendingAlone) {
  Frames(1);
  GameObject* go = Lend();
  // This delay is still pending when the object is returned by hand and lent again. It belongs to
  // the lending that ended, so when its 1 s runs out it must not take the object from the new
  // borrower.
  EXPECT_TRUE(manager_->ReturnToPoolWithDelay(go, 1));
  EXPECT_TRUE(manager_->ReturnToPool(go));
  ASSERT_EQ(Lend(), go);  // lent again, to a new borrower
  Frames(75);             // 1.5 s
  EXPECT_TRUE(go->ActiveSelf());
  EXPECT_EQ(manager_->ItemInUseCount, 1);
  // The new lending's own delay still works.
  EXPECT_TRUE(manager_->ReturnToPoolWithDelay(go, 0.5f));
  // 30 frames are 0.6 s, a little more than the delay of 0.5 s set for this lending.
  Frames(30);
  EXPECT_FALSE(go->ActiveSelf());
  EXPECT_EQ(manager_->ItemInUseCount, 0);
}

TEST_F(Pool, GetItemInUseFillsInLendingOrderUntilTheArrayIsFull) {
  std::vector<Counter*> lent;
  for (int i = 0; i < 10; ++i) {
    lent.push_back(Lend()->GetComponent<Counter>());
    if (i % 3 == 0) Lend("Barrel");  // lent objects without the component are passed over
  }
  std::array<Counter*, 4> shortArray{};
  // The result is the number of slots filled, not the number of matches: ten crates are out, but
  // the array holds four.
  EXPECT_EQ(manager_->GetItemInUse(std::span<Counter*>(shortArray)), 4);
  EXPECT_EQ(std::vector<Counter*>(shortArray.begin(), shortArray.end()),
            std::vector<Counter*>(lent.begin(), lent.begin() + 4));

  // Taking one out closes the gap without changing the order. Nine remain, slot 1 now holds
  // lent[2] and slot 8 holds lent[9].
  manager_->ReturnToPool(lent[1]);
  std::array<Counter*, 16> longArray{};
  EXPECT_EQ(manager_->GetItemInUse(std::span<Counter*>(longArray)), 9);
  EXPECT_EQ(longArray[1], lent[2]);
  EXPECT_EQ(longArray[8], lent[9]);
}

TEST_F(Pool, DebugDumpListsTheLentObjectsEveryTenSeconds) {
  manager_->IsDebug = true;
  Game::Managers::GameManager::ShowDebugs = true;
  GameObject* a = Lend();
  GameObject* b = Lend();
  Frames(1);  // the debug timer fires on its first tick
  // A static flag outlives this test, so it is cleared at once. The array is still refreshed below
  // while the flag is off.
  Game::Managers::GameManager::ShowDebugs = false;
  ASSERT_EQ(manager_->DebugArray.size(), 2u);
  EXPECT_EQ(manager_->DebugArray[0].Get(), a);
  EXPECT_EQ(manager_->DebugArray[1].Get(), b);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Info, "0 Crate(Clone) (GameObject)\n0 Crate(Clone) (GameObject)\n"));

  manager_->ReturnToPool(a);
  // 500 frames are 10 s, enough for the dump to run a second time. Until then the array can still
  // hold the object that was returned.
  Frames(500);
  EXPECT_EQ(manager_->DebugArray.size(), 1u);
}
