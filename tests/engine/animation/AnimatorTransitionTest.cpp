/*
 * Checks how an animator moves between states, using small controllers written as JSON. Each test
 * creates its world before the animator, sets parameters, steps fixed frames and then reads the
 * layer's state info. Two parameterised fixtures cover condition modes and blend lengths; single
 * tests cover triggers, rebinding, exit times, offsets, any-state and sub-machine exits. The hook
 * order test instead reads a journal that outlives each test and is shared by the Recorder
 * behaviours, so it clears the journal before every stage it compares.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/StateBehaviour.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/TestWorld.h"

namespace Engine::Testing {
namespace {

constexpr float kStep = 0.02f;

// One row of the condition table. type and mode are spliced into the JSON, set runs on the ready
// animator before any frame, and moves says whether B must then be reached.
struct ConditionCase {
  const char* label;
  const char* type;
  const char* mode;
  float threshold;
  std::function<void(Animator&)> set;
  bool moves;
};

class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

// The only way out of A is one transition with one condition on P, so reaching B shows that the
// condition held and staying in A shows that it did not.
TEST_P(ConditionTest, MovesOnlyWhenTheConditionHolds) {
  const ConditionCase& c = GetParam();
  TestWorld tw;
  const std::string params = std::string(R"({"name": "P", "type": ")") + c.type + R"("})";
  const std::string states =
      std::string(R"({"name": "A", "clip": "idle", "transitions": [{"to": "B", "conditions": [)") + R"({"mode": ")" +
      c.mode + R"(", "parameter": "P", "threshold": )" + std::to_string(c.threshold) +
      R"(}]}]}, {"name": "B", "clip": "idle"})";
  Animator* a = AnimatedObject(OneLayer(params, states, "A"));
  ASSERT_TRUE(a->isInitialized());
  c.set(*a);
  tw.Frames(2, kStep);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("B"), c.moves) << c.label;
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("A"), !c.moves) << c.label;
}

// The number rows lie on, above or below their threshold. Greater is strict: against 0.5, a value
// of 0.6 moves and 0.5 does not. The last row sets the parameter by its hash in place of its name.
INSTANTIATE_TEST_SUITE_P(
    EachMode, ConditionTest,
    ::testing::Values(
        ConditionCase{"If true", "bool", "If", 0, [](Animator& a) { a.SetBool("P", true); }, true},
        ConditionCase{"If false", "bool", "If", 0, [](Animator& a) { a.SetBool("P", false); }, false},
        ConditionCase{"IfNot false", "bool", "IfNot", 0, [](Animator& a) { a.SetBool("P", false); }, true},
        ConditionCase{"IfNot true", "bool", "IfNot", 0, [](Animator& a) { a.SetBool("P", true); }, false},
        ConditionCase{"If trigger", "trigger", "If", 0, [](Animator& a) { a.SetTrigger("P"); }, true},
        ConditionCase{"If trigger reset", "trigger", "If", 0,
                      [](Animator& a) {
                        a.SetTrigger("P");
                        a.ResetTrigger("P");
                      },
                      false},
        ConditionCase{"Greater above", "float", "Greater", 0.5f, [](Animator& a) { a.SetFloat("P", 0.6f); }, true},
        ConditionCase{"Greater equal", "float", "Greater", 0.5f, [](Animator& a) { a.SetFloat("P", 0.5f); }, false},
        ConditionCase{"Less below", "float", "Less", 0.5f, [](Animator& a) { a.SetFloat("P", 0.4f); }, true},
        ConditionCase{"Less above", "float", "Less", 0.5f, [](Animator& a) { a.SetFloat("P", 0.7f); }, false},
        ConditionCase{"Greater int", "int", "Greater", 2, [](Animator& a) { a.SetInteger("P", 3); }, true},
        ConditionCase{"Equals same", "int", "Equals", 3, [](Animator& a) { a.SetInteger("P", 3); }, true},
        ConditionCase{"Equals other", "int", "Equals", 3, [](Animator& a) { a.SetInteger("P", 2); }, false},
        ConditionCase{"NotEqual other", "int", "NotEqual", 3, [](Animator& a) { a.SetInteger("P", 2); }, true},
        ConditionCase{"NotEqual same", "int", "NotEqual", 3, [](Animator& a) { a.SetInteger("P", 3); }, false},
        ConditionCase{"by id", "bool", "If", 0, [](Animator& a) { a.SetBool(Animator::StringToHash("P"), true); },
                      true}),
    [](const ::testing::TestParamInfo<ConditionCase>& param) {
      // GoogleTest takes only letters, digits and underscores here and needs unique names. "If
      // trigger reset" becomes If_trigger_reset, so labels differing only in punctuation would
      // collide.
      std::string n = param.param.label;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Both states leave on the same trigger, so a Go that outlived the first move would send the
// animator back to A.
TEST(AnimatorTransitions, ATriggerIsConsumedByOneTransitionOnly) {
  TestWorld tw;
  Animator* a = AnimatedObject(OneLayer(
      R"({"name": "Go", "type": "trigger"})",
      R"({"name": "A", "clip": "idle", "transitions": [{"to": "B", "conditions": [{"mode": "If", "parameter": "Go"}]}]},
                                           {"name": "B", "clip": "idle", "transitions": [{"to": "A", "conditions": [{"mode": "If", "parameter": "Go"}]}]})",
      "A"));
  a->SetTrigger("Go");
  EXPECT_TRUE(a->GetBool("Go"));
  tw.Frames(5, kStep);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_FALSE(a->GetBool("Go"));
}

// Rebind has to undo a changed state, a pending trigger and a changed float. All three are read
// with no frame in between, so the reset must be immediate.
TEST(AnimatorTransitions, RebindRestartsTheDefaultStateWithDefaultParameters) {
  TestWorld tw;
  Animator* a = AnimatedObject(OneLayer(
      R"({"name": "Go", "type": "trigger"}, {"name": "Speed", "type": "float", "default": 0.5})",
      R"({"name": "A", "clip": "idle", "transitions": [{"to": "B", "conditions": [{"mode": "If", "parameter": "Go"}]}]},
                                           {"name": "B", "clip": "idle", "transitions": [{"to": "A", "conditions": [{"mode": "If", "parameter": "Go"}]}]})",
      "A"));
  a->SetTrigger("Go");
  tw.Frames(2, kStep);
  ASSERT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  // B leaves on Go, and so does A: if this pending trigger survived Rebind, the frames below would
  // carry A to B.
  a->SetTrigger("Go");
  a->SetFloat("Speed", 3);
  a->Rebind();
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
  EXPECT_FALSE(a->GetBool("Go"));
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.5f);
  // The trigger set before the restart does not move it on.
  tw.Frames(2, kStep);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
}

// exitTime is measured in normalised state time, not in seconds. The transition has no conditions,
// so reaching that time is enough to take it.
TEST(AnimatorTransitions, ExitTimeCountsInTheStatesOwnTimeAtSpeedTwo) {
  TestWorld tw;
  Animator* a = AnimatedObject(
      OneLayer("", R"({"name": "A", "clip": "idle", "speed": 2, "transitions": [{"to": "B", "exitTime": 1}]},
                                              {"name": "B", "clip": "idle"})",
               "A"));
  tw.Frames(24, kStep);  // 0.48 s: 0.96 of the state
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.96f, 1e-4f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).length, 0.5f, 1e-5f);
  // 26 frames are 0.52 s, or 1.04 of the state at speed 2, which is past the exit time of 1.
  tw.Frames(2, kStep);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
}

// Both frame counts start at the first frame of the blend: at one it must still be running, by the
// other it must be over.
struct DurationCase {
  const char* transition;
  int framesStillBlending;
  int framesDone;
};

class DurationTest : public ::testing::TestWithParam<DurationCase> {};

// A plays a 2 s clip and B a 1 s one, so a normalised duration taken from the wrong state would
// show: 0.5 of B is 25 frames, where 0.5 of A is 50.
TEST_P(DurationTest, BlendsForTheDuration) {
  TestWorld tw;
  const DurationCase& c = GetParam();
  Animator* a = AnimatedObject(OneLayer(R"({"name": "Go", "type": "trigger"})",
                                        std::string(R"({"name": "A", "clip": "long", "transitions": [)") +
                                            c.transition + R"(]}, {"name": "B", "clip": "idle"})",
                                        "A"));
  a->SetTrigger("Go");
  tw.Frames(1, kStep);  // the transition starts
  ASSERT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B"));
  // One frame has already run, hence the minus one. A 0.2 s blend takes 10 frames, so it is
  // checked at 9 and at 12, which leaves room for rounding in the summed steps.
  tw.Frames(c.framesStillBlending - 1, kStep);
  EXPECT_TRUE(a->IsInTransition(0));
  tw.Frames(c.framesDone - c.framesStillBlending, kStep);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_EQ(a->GetNextAnimatorStateInfo(0).fullPathHash, 0);
}

INSTANTIATE_TEST_SUITE_P(
    FixedAndNormalised, DurationTest,
    ::testing::Values(
        // 0.2 s
        DurationCase{R"({"to": "B", "duration": 0.2, "conditions": [{"mode": "If", "parameter": "Go"}]})", 9, 12},
        // half of the 2 s source: 1 s
        DurationCase{
            R"({"to": "B", "duration": 0.5, "fixedDuration": false, "conditions": [{"mode": "If", "parameter": "Go"}]})",
            49, 52}));

TEST(AnimatorTransitions, TheOffsetStartsTheDestinationPartWay) {
  TestWorld tw;
  Animator* a = AnimatedObject(OneLayer(
      R"({"name": "Go", "type": "trigger"})",
      R"({"name": "A", "clip": "idle", "transitions": [{"to": "B", "offset": 0.25, "conditions": [{"mode": "If", "parameter": "Go"}]}]},
                                           {"name": "B", "clip": "idle"})",
      "A"));
  a->SetTrigger("Go");
  tw.Frames(1, kStep);
  // With no duration the move completes within this frame and B has not advanced yet; one step on
  // its 1 s clip would already give 0.27.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f);
}

// One bool satisfies both A's transition to B and the any-state transition to C. C must win, and
// because P stays true, the any-state transition must not fire again from C.
TEST(AnimatorTransitions, AnyStateGoesFirstAndNotIntoItself) {
  TestWorld tw;
  Animator* a = AnimatedObject(OneLayer(
      R"({"name": "P", "type": "bool"})",
      R"({"name": "A", "clip": "idle", "transitions": [{"to": "B", "conditions": [{"mode": "If", "parameter": "P"}]}]},
                                           {"name": "B", "clip": "idle"}, {"name": "C", "clip": "idle"})",
      "A", R"(, "anyState": [{"to": "C", "duration": 0.1, "conditions": [{"mode": "If", "parameter": "P"}]}])"));
  a->SetBool("P", true);
  tw.Frames(1, kStep);
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("C"));
  tw.Frames(10, kStep);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("C"));
  // Held in C: the any-state transition does not restart it.
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f);
}

// ---- hooks ----

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Appends a line such as "S1:Enter" to the shared journal on each hook call. Instances come from
// factories registered by name, so the test holds no pointer to them and reads the journal
// instead.
class Recorder : public StateBehaviour {
 public:
  explicit Recorder(std::string label) : label_(std::move(label)) {}
  void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { Journal().push_back(label_ + ":Enter"); }
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { Journal().push_back(label_ + ":Update"); }
  void OnStateExit(Animator&, const AnimatorStateInfo&, int) override { Journal().push_back(label_ + ":Exit"); }
  void OnStateMachineEnter(Animator&, int) override { Journal().push_back(label_ + ":MachineEnter"); }
  void OnStateMachineExit(Animator&, int) override { Journal().push_back(label_ + ":MachineExit"); }

 private:
  std::string label_;
};

std::vector<std::string> WithoutUpdates() {
  std::vector<std::string> out;
  for (const auto& e : Journal())
    if (e.find(":Update") == std::string::npos) out.push_back(e);
  return out;
}

// Goes from A into Sub and back. The destination is entered before the source is left, both when
// the transition blends and when it has no duration.
TEST(AnimatorHooks, OrderAcrossATransitionIntoAndOutOfASubMachine) {
  // Registers RecA, RecSub and RecS1 before building the controller that lists them. Each lambda
  // copies n, a pointer to a string literal, so it does not depend on the loop variable.
  for (const char* n : {"A", "Sub", "S1"})
    StateBehaviours::Register(std::string("Rec") + n, [n] { return std::make_unique<Recorder>(n); });
  TestWorld tw;
  Journal().clear();
  Animator* a =
      AnimatedObject(OneLayer(R"({"name": "Go", "type": "trigger"}, {"name": "Back", "type": "trigger"})",
                              R"({"name": "A", "clip": "idle", "behaviours": ["RecA"],
                   "transitions": [{"to": "Sub", "duration": 0.1, "conditions": [{"mode": "If", "parameter": "Go"}]}]})",
                              "A",
                              R"(, "machines": [{"name": "Sub", "default": "S1", "behaviours": ["RecSub"], "states": [
                    {"name": "S1", "clip": "idle", "behaviours": ["RecS1"],
                     "transitions": [{"to": "Exit", "conditions": [{"mode": "If", "parameter": "Back"}]}]}]}])"));
  tw.Frames(1, kStep);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A:Enter", "A:Update"}));
  Journal().clear();
  a->SetTrigger("Go");
  tw.Frames(1, kStep);
  // Enter, then the steps of both states, while A has not been left yet.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Sub:MachineEnter", "S1:Enter", "A:Update", "S1:Update"}));
  Journal().clear();
  // The 0.1 s blend takes 5 frames in all, so 8 more see it end, and only then is A left.
  tw.Frames(8, kStep);
  EXPECT_EQ(WithoutUpdates(), (std::vector<std::string>{"A:Exit"}));
  EXPECT_EQ(Journal().back(), "S1:Update");
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Sub.S1"));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("S1"));
  Journal().clear();
  a->SetTrigger("Back");
  tw.Frames(1, kStep);
  // No exit transition holds, so the machine is left for the layer's entry, A, at once.
  EXPECT_EQ(WithoutUpdates(), (std::vector<std::string>{"Sub:MachineExit", "A:Enter", "S1:Exit"}));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
}

TEST(AnimatorHooks, AnUnknownBehaviourWarnsAndTheStatePlaysOn) {
  TestWorld tw;
  Animator* a = AnimatedObject(OneLayer("", R"({"name": "A", "clip": "idle", "behaviours": ["NobodyMadeThis"]})", "A"));
  tw.Frames(3, kStep);
  EXPECT_TRUE(a->isInitialized());
  EXPECT_TRUE(tw.log().Contains("no state behaviour is registered as \"NobodyMadeThis\""));
}

// Leaving S1 through Exit tries the machine's own exits first. With ToB set, that leads to B; when
// none holds, the layer's entry state is used, as in the hook order test.
TEST(AnimatorTransitions, ExitThroughAMachinesOwnExitTransition) {
  TestWorld tw;
  Animator* a = AnimatedObject(OneLayer(
      R"({"name": "Back", "type": "trigger"}, {"name": "ToB", "type": "bool"})",
      R"({"name": "A", "clip": "idle", "transitions": [{"to": "Sub", "conditions": [{"mode": "If", "parameter": "Back"}]}]},
                  {"name": "B", "clip": "idle"})",
      "A",
      R"(, "machines": [{"name": "Sub", "default": "S1", "states": [
                    {"name": "S1", "clip": "idle", "transitions": [{"to": "Exit", "conditions": [{"mode": "If", "parameter": "Back"}]}]}],
                    "exits": [{"to": "B", "conditions": [{"mode": "If", "parameter": "ToB"}]}]}])"));
  a->SetTrigger("Back");
  tw.Frames(1, kStep);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("S1"));
  // Must be set before the next frame, because the exits are judged in the same frame in which S1
  // is left.
  a->SetBool("ToB", true);
  a->SetTrigger("Back");
  tw.Frames(1, kStep);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
}

}  // namespace
}  // namespace Engine::Testing
