/*
 * Ties the MREC ad to a panel's visibility: enabling or disabling raises the matching event first,
 * then passes the request to KovrinAdManager if the SDK has started.
 */
#include "game/ads/EnablePanelActivation.h"

#include "game/ads/AdController.h"
#include "game/ads/KovrinAdManager.h"

namespace Game::Ads {

namespace {
bool Ready() {
  AdController* c = AdController::instance();
  return c && c->isSdkInitialized && KovrinAdManager::Instance();
}
}  // namespace

void EnablePanelActivation::OnEnable() {
  enableEvent.Invoke();
  if (Ready()) KovrinAdManager::Instance()->ShowMRecAD("");
}

void EnablePanelActivation::OnDisable() {
  disableEvent.Invoke();
  if (Ready()) KovrinAdManager::Instance()->HideMrecAD();
}

}  // namespace Game::Ads
