#include "content/scenes/HeroAnimation.h"

#include "content/templates/Mannequin.h"
#include "engine/animation/AnimationLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <string>

namespace Content {

using namespace Engine;

namespace {
// Every state of the hero's base layer, so each change of state is logged.
constexpr const char* kShownStates[] = {"Grounded", "Jump",  "Fall",  "Land",      "RopeDrag", "Fail",
                                        "Dead",     "Fly",   "Glide", "Climb",     "VaultLow", "VaultMedium",
                                        "Melee",    "Smash", "GetIn", "InVehicle", "GetOut"};
}  // namespace

void HeroAnimationDriver::Start() {
  animator_ = GetComponent<Animator>();
  AnimationEventHandlers::On(gameObject()).Register("Footstep", [](const AnimationEvent& e) {
    Log::Debug("Hero footstep: {0}", e.stringParameter);
  });
}

void HeroAnimationDriver::Update() {
  Animator* animator = animator_.Get();
  if (!animator || !animator->isInitialized()) return;
  const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  // On the ground the clip that leads the blend says whether the hero idles, walks or runs.
  std::string clip;
  float heaviest = 0;
  for (const AnimatorClipInfo& c : animator->GetCurrentAnimatorClipInfo(0))
    if (c.clip && c.weight > heaviest) {
      heaviest = c.weight;
      clip = c.clip->name;
    }
  if (info.shortNameHash == shownState_ && clip == shownClip_) return;
  shownState_ = info.shortNameHash;
  shownClip_ = clip;
  for (const char* name : kShownStates)
    if (info.IsName(name)) Log::Debug("Hero animation: {0} ({1})", name, clip);
}

void AddHeroAnimation(GameObject* hero) {
  auto rig = AnimationLibrary::GetAvatar("humanoid");
  auto controller = AnimationLibrary::GetController("hero");
  if (!rig || !controller) return;  // the library has logged why
  BuildMannequin(*rig, hero->transform(), kHeroPalette);
  auto* animator = hero->AddComponent<Animator>();
  animator->SetAvatar(rig);
  animator->SetRuntimeAnimatorController(controller);
  animator->updateMode = AnimatorUpdateMode::AnimatePhysics;
  hero->AddComponent<HeroAnimationDriver>();
}

}  // namespace Content
