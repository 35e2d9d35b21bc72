/*
 * Checks the registry of named virtual axes and buttons, and the component that presses buttons in
 * it. Each test builds a TestWorld before asking for the current VirtualInput. Writes and presses
 * are readable at once, without a frame, and a frame step ends the down and up reports while
 * leaving the held state alone.
 */
#include <gtest/gtest.h>

#include "engine/input/ButtonHandler.h"
#include "engine/input/VirtualInput.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

TEST(VirtualInput, ADuplicateNameIsRefusedAndOnlyTheFirstAxisIsRead) {
  TestWorld tw;
  VirtualInput& vi = *VirtualInput::Current();
  auto first = vi.CreateAxis("Horizontal");
  // A refused axis still comes back as a usable handle, merely unregistered, and its later update
  // must not disturb the 0.25 of the first.
  auto second = vi.CreateAxis("Horizontal");
  EXPECT_TRUE(first->IsRegistered());
  EXPECT_FALSE(second->IsRegistered());
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "Virtual axis 'Horizontal' is already registered"));
  first->Update(0.25f);
  second->Update(-1.0f);
  EXPECT_EQ(vi.GetAxis("Horizontal"), 0.25f);
  EXPECT_EQ(vi.FindAxis("Horizontal"), first.get());

  EXPECT_TRUE(vi.CreateButton("Fire"));
  EXPECT_FALSE(vi.CreateButton("Fire"));
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "Virtual button 'Fire' is already registered"));
}

TEST(VirtualInput, UnknownNamesReadZeroAndFalse) {
  TestWorld tw;
  VirtualInput& vi = *VirtualInput::Current();
  EXPECT_EQ(vi.GetAxis("Nope"), 0.0f);
  EXPECT_EQ(vi.FindAxis("Nope"), nullptr);
  EXPECT_FALSE(vi.GetButton("Nope"));
  EXPECT_FALSE(vi.GetButtonDown("Nope"));
  EXPECT_FALSE(vi.GetButtonUp("Nope"));
  vi.SetAxis("Nope", 1);  // nothing to write to
  // Writing to an unknown axis does not create it, whereas pressing an unknown button registers
  // one.
  EXPECT_FALSE(vi.AxisExists("Nope"));
}

TEST(VirtualInput, RemovingAnAxisZeroesItAndFreesTheName) {
  TestWorld tw;
  VirtualInput& vi = *VirtualInput::Current();
  auto axis = vi.CreateAxis("Vertical");
  vi.SetAxis("Vertical", 0.7f);
  EXPECT_EQ(axis->GetValue(), 0.7f);
  // The handle held here outlives the removal, so it must read zero and lose its hold on the
  // registry.
  vi.RemoveAxis("Vertical");
  EXPECT_EQ(axis->GetValue(), 0.0f);
  EXPECT_FALSE(axis->IsRegistered());
  axis->Update(0.9f);  // a stale handle writes nowhere
  EXPECT_EQ(vi.GetAxis("Vertical"), 0.0f);
  auto again = vi.CreateAxis("Vertical");
  EXPECT_TRUE(again->IsRegistered());
  EXPECT_FALSE(tw.log().Contains(LogLevel::Error, "already registered"));
}

TEST(VirtualInput, AButtonReportsDownAndUpOnceInTheFrameTheyHappen) {
  TestWorld tw;
  VirtualInput& vi = *VirtualInput::Current();
  tw.Frames(1);
  vi.PressButton("Jump");  // registers on first press
  EXPECT_TRUE(vi.ButtonExists("Jump"));
  EXPECT_TRUE(vi.GetButtonDown("Jump"));
  EXPECT_TRUE(vi.GetButton("Jump"));
  vi.PressButton("Jump");  // already held: no second down
  tw.Frames(1);
  EXPECT_FALSE(vi.GetButtonDown("Jump"));
  EXPECT_TRUE(vi.GetButton("Jump"));
  vi.ReleaseButton("Jump");
  EXPECT_TRUE(vi.GetButtonUp("Jump"));
  EXPECT_FALSE(vi.GetButton("Jump"));
  tw.Frames(1);
  EXPECT_FALSE(vi.GetButtonUp("Jump"));
  vi.ReleaseButton("Jump");  // already free: no second up
  EXPECT_FALSE(vi.GetButtonUp("Jump"));
}

TEST(VirtualInput, APressAndReleaseInOneFrameReportBothAndLeaveItFree) {
  TestWorld tw;
  VirtualInput& vi = *VirtualInput::Current();
  vi.PressButton("Action");
  // No frame runs between or after the two calls, so both edges are reported together while the
  // held state is already false.
  vi.ReleaseButton("Action");
  EXPECT_TRUE(vi.GetButtonDown("Action"));
  EXPECT_TRUE(vi.GetButtonUp("Action"));
  EXPECT_FALSE(vi.GetButton("Action"));
}

TEST(ButtonHandler, LetsGoOfWhatItPressedWhenDisabled) {
  TestWorld tw;
  auto* handler = GameObject::Create("Look")->AddComponent<ButtonHandler>();
  handler->Name = "Aim";
  // Without an argument the button is the one in Name; with one it is the given name, and
  // disabling lets go of both.
  handler->SetDownState();
  handler->SetDownState("Fire");
  VirtualInput& vi = *VirtualInput::Current();
  EXPECT_TRUE(vi.GetButton("Aim"));
  EXPECT_TRUE(vi.GetButton("Fire"));
  handler->SetEnabled(false);
  EXPECT_FALSE(vi.GetButton("Aim"));
  EXPECT_FALSE(vi.GetButton("Fire"));
}
