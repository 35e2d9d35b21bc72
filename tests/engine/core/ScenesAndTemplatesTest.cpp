/*
 * Exercises scene loading, object templates and the event lists in a test world. Scene requests
 * are followed by stepped frames, after which the tests look at the objects, the active scene and
 * the order of the load events. Templates are built from a registered recipe into a sleeping
 * prototype, and clones are then made from it. The event tests need no world: they change a list
 * while it is being raised and check who is still called.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::HookRecorder;
using Engine::Testing::TestWorld;

namespace {
// Keeps the value it had on waking, which tells whether a recipe's settings were in place before
// Awake. The -1 means that Awake has not run.
struct Speed : Component {
  float value = 1;
  float seenInAwake = -1;
  void Awake() override { seenInAwake = value; }
};
}  // namespace

TEST(Scenes, SingleLoadUnloadsBeforeLoadingAndKeepsSurvivors) {
  TestWorld tw;
  std::vector<std::string> events;
  // The numbers are the indexes scenes can be loaded by: LoadScene(1) below loads B.
  SceneManager::Register("A", 0, [](Scene&) { GameObject::Create("a"); });
  SceneManager::Register("B", 1, [](Scene&) { GameObject::Create("b"); });
  SceneManager::SceneUnloaded().Add([&](Scene& s) { events.push_back("unloaded " + s.Name()); });
  SceneManager::SceneLoaded().Add([&](Scene& s, LoadSceneMode) { events.push_back("loaded " + s.Name()); });
  SceneManager::LoadScene("A");
  tw.Frames(1);
  auto* keeper = GameObject::Create("keeper");
  DontDestroyOnLoad(keeper);
  // A Ref turns false once its object is destroyed, so it can be tested after the unload, when a
  // raw pointer would dangle.
  Ref<GameObject> a = GameObject::Find("a");
  ASSERT_TRUE(a);
  SceneManager::LoadScene(1);
  tw.Frames(1);
  EXPECT_FALSE(a);
  EXPECT_NE(GameObject::Find("b"), nullptr);
  EXPECT_EQ(GameObject::Find("keeper"), keeper);
  EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "B");
  // Untitled is the scene the world started with. In both loads the old scene's event comes before
  // the new one's.
  EXPECT_EQ(events, (std::vector<std::string>{"unloaded Untitled", "loaded A", "unloaded A", "loaded B"}));
  EXPECT_NEAR(Time::TimeSinceLevelLoad(), 0.0f, 1e-6);
}

TEST(Scenes, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  TestWorld tw;
  SceneManager::Register("Menu", 0, [](Scene&) { GameObject::Create("menu"); });
  auto op = SceneManager::LoadSceneAsync("Menu");
  ASSERT_TRUE(op);
  // Set before any frame is stepped, since otherwise the scene would be activated as soon as its
  // loading was through.
  op->SetAllowSceneActivation(false);
  bool completed = false;
  op->completed.Add([&](AsyncOperation&) { completed = true; });
  tw.Frames(1);
  EXPECT_GT(op->Progress(), 0.0f);
  EXPECT_LT(op->Progress(), 0.9f);
  // Far more frames than the load needs, to show that it waits at 0.9 and creates none of the
  // scene's objects meanwhile.
  tw.Frames(10);
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(GameObject::Find("menu"), nullptr);
  op->SetAllowSceneActivation(true);
  // One frame after permission is enough to activate the scene, raise completed and bring the
  // progress to 1.
  tw.Frames(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  EXPECT_NE(GameObject::Find("menu"), nullptr);
}

TEST(Scenes, AdditiveLoadAndUnload) {
  TestWorld tw;
  SceneManager::Register("Main", 0, [](Scene&) { GameObject::Create("main"); });
  SceneManager::Register("ShopRoom", 1, [](Scene&) { GameObject::Create("room"); });
  SceneManager::LoadScene("Main");
  tw.Frames(1);
  SceneManager::LoadSceneAsync("ShopRoom", LoadSceneMode::Additive);
  tw.Frames(4);
  EXPECT_NE(GameObject::Find("main"), nullptr);
  EXPECT_NE(GameObject::Find("room"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Main");
  // Main replaced the starting scene and ShopRoom was added beside it, which makes two. Main stays
  // the active one.
  EXPECT_EQ(SceneManager::SceneCount(), 2);
  auto op = SceneManager::UnloadSceneAsync("ShopRoom");
  tw.Frames(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(GameObject::Find("room"), nullptr);
  EXPECT_NE(GameObject::Find("main"), nullptr);
}

TEST(Scenes, UnknownNamesAreRefusedWithALogLine) {
  TestWorld tw;
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  // No scene is registered under this index, so loading by number is refused like loading by name.
  EXPECT_FALSE(SceneManager::LoadScene(42));
  EXPECT_EQ(SceneManager::UnloadSceneAsync("Nowhere"), nullptr);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "Scene 'Nowhere' couldn't be loaded"));
  tw.Frames(1);
}

TEST(Templates, RecipesBuildClonesWithParametersInPlaceBeforeAwake) {
  std::vector<std::string> j;  // outlives the world, whose teardown still calls hooks
  TestWorld tw;
  Templates::Register("Car", [&] {
    auto* root = GameObject::Create("car");
    // Set after AddComponent returns, so it reaches Awake only if waking is held back until the
    // recipe is done. Otherwise seenInAwake would be 1.
    root->AddComponent<Speed>()->value = 12;
    auto* wheel = GameObject::Create("Wheel", root->transform());
    auto* r = wheel->AddComponent<HookRecorder>();
    r->journal = &j;
    r->label = "wheel";
    return root;
  });
  GameObject* proto = Templates::Prototype("Car");
  ASSERT_NE(proto, nullptr);
  EXPECT_EQ(proto->Name(), "Car");
  EXPECT_FALSE(proto->ActiveInHierarchy());
  EXPECT_EQ(proto->GetComponent<Speed>()->seenInAwake, -1);  // the prototype never wakes
  EXPECT_EQ(Templates::Prototype("Car"), proto);             // one per template
  EXPECT_EQ(FindObjectOfType<Speed>(true), nullptr);         // and it is outside the scenes

  auto* parent = GameObject::Create("Garage");
  // Placed away from the origin so that the position check can tell world from local: read as
  // local, {1, 2, 3} would end up at x = 101.
  parent->transform()->SetPosition({100, 0, 0});
  GameObject* car = Templates::Instantiate("Car", {1, 2, 3}, Quaternion::Euler(0, 90, 0), parent->transform());
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->Name(), "Car(Clone)");
  EXPECT_EQ(car->TemplateName(), "Car");
  EXPECT_EQ(car->transform()->Parent(), parent->transform());
  EXPECT_TRUE(car->transform()->Position() == Vector3(1, 2, 3));
  EXPECT_EQ(car->GetComponent<Speed>()->seenInAwake, 12);
  // One Awake and one OnEnable, both from the clone. The prototype's recorder has written nothing,
  // and the recipe's journal and label were carried over.
  EXPECT_EQ(j, (std::vector<std::string>{"wheel:Awake", "wheel:OnEnable"}));
  // Cloning a clone starts again from the template's name, so the suffix is not doubled.
  GameObject* copy = Templates::Instantiate(car);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Car(Clone)");

  EXPECT_EQ(Templates::Instantiate("Nope"), nullptr);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "Template 'Nope' is not registered"));
  // An object made by hand has no template behind it, so it cannot be cloned this way.
  EXPECT_EQ(Templates::Instantiate(parent), nullptr);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "not made from a template"));
}

TEST(Events, HandlersMayAddAndRemoveWhileRaised) {
  Event<int> e;
  std::vector<std::string> calls;
  // Captured by reference, because the first handler is added before the second one's id exists.
  ListenerId second = 0;
  e.Add([&](int v) {
    calls.push_back("first " + std::to_string(v));
    e.Remove(second);  // removed before its turn: not called
    // Runs in every raise, but a handler added during a raise has to wait for the next one.
    e.Add([&](int) { calls.push_back("added"); });
  });
  second = e.Add([&](int) { calls.push_back("second"); });
  ListenerId self = 0;
  self = e.Add([&](int) {
    calls.push_back("self");
    e.Remove(self);
  });
  e.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "self"}));
  calls.clear();
  e.Invoke(2);
  // The handler added by the first raise is called now, and the one added by this raise is not,
  // hence a single "added". The self handler removed itself earlier.
  EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added"}));
  int owner = 0;
  e.Add([&](int) { calls.push_back("owned"); }, &owner);
  e.RemoveAll(&owner);
  calls.clear();
  e.Clear();
  e.Invoke(3);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(e.Empty());
}

TEST(Events, AHandlerThatThrowsEndsTheRaiseAndLeavesTheEventIdle) {
  Event<> e;
  std::vector<std::string> calls;
  bool raisingInside = false;
  e.Add([&] {
    raisingInside = e.Raising();
    calls.push_back("first");
  });
  const ListenerId thrower = e.Add([&] { throw std::runtime_error("handler failed"); });
  e.Add([&] { calls.push_back("after"); });
  // The exception reaches the caller, and the handlers after the thrower are not called in this
  // raise.
  EXPECT_THROW(e.Invoke(), std::runtime_error);
  EXPECT_TRUE(raisingInside);
  EXPECT_FALSE(e.Raising());
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  // Idle again: the next raise calls everyone left.
  EXPECT_TRUE(e.Remove(thrower));
  calls.clear();
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "after"}));
  EXPECT_EQ(e.Count(), 2u);

  ListenerList<int> list;
  int a = 0;
  list.Add(&a);
  // The same rule for ListenerList: an exception leaving ForEach must not leave the list marked as
  // raising.
  EXPECT_THROW(list.ForEach([](int&) { throw std::runtime_error("listener failed"); }), std::runtime_error);
  EXPECT_FALSE(list.Raising());
}

TEST(Events, ListenerListToleratesRemovalDuringRaise) {
  struct L {
    int hits = 0;
  };
  ListenerList<L> list;
  L a, b, c;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Add(&a);  // once only
  list.ForEach([&](L& l) {
    ++l.hits;
    // Removes b during a's turn, before b has had its own, so b must be skipped while c is still
    // reached.
    if (&l == &a) list.Remove(&b);
  });
  EXPECT_EQ(a.hits, 1);
  EXPECT_EQ(b.hits, 0);
  EXPECT_EQ(c.hits, 1);
  // The second Add of a had no effect and b was removed, which leaves a and c.
  EXPECT_EQ(list.Count(), 2u);
}
