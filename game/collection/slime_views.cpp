/*
 * Builds the views through which the collection's parts reach the slime controller. Fields a part
 * may change are bound by reference, so a write lands in the controller at once; flags, object ids
 * and counts are copied as they stand when the view is made. A view therefore serves one call:
 * kept longer, its copies go stale, and its references must not outlive the controller.
 */
#include "game/collection/slime_views.h"

#include "game/sim/slimer.h"

namespace game {

// Holds copies only, so a const controller is enough; a grid that must show a changed balance
// needs a new view.
GridSlimeView GridView(const Slimer& s) {
  return {.SlimeGrid = s.SlimeGrid,
          .PhotoGrid = s.PhotoGrid,
          .ListButton = s.ListButton,
          .ListPhoto = s.ListPhoto,
          .SelectionHeader = s.SelectionHeader,
          .CreateButton = s.CreateButton,
          .SlimeSelectPanel = s.SlimeSelectPanel,
          .CreditText = s.CreditText,
          .credits = s.credits};
}

// The balance and the time counters are references, hence the non-const controller; the two flags
// are copies.
CreditsSlimeView CreditsView(Slimer& s) {
  return {.credits = s.credits,
          .lastPopCredits = s.lastPopCredits,
          .slimeMoveTime = s.slimeMoveTime,
          .subCredit = s.subCredit,
          .isCurrencyActive = s.isCurrencyActive,
          .isFingerActive = s.isFingerActive,
          .CreditText = s.CreditText,
          .InfoPanel = s.InfoPanel,
          .InfoPanelAnim = s.InfoPanelAnim,
          .OnboardPanel = s.OnboardPanel,
          .SlimeLockedPanel = s.SlimeLockedPanel,
          .SlimeAvailablePanel = s.SlimeAvailablePanel,
          .ProgressBar = s.ProgressBar};
}

// roundedFps is computed here, once, so it reports the rate at the moment of the switch.
SwitchSlimeView SwitchView(Slimer& s) {
  return {.body = s,
          .slimeName = s.slimeName,
          .displayLabel = s.displayLabel,
          .currentSlime = s.currentSlime,
          .defaultSlimeIndex = s.defaultSlimeIndex,
          .SlimeIsInMove = s.SlimeIsInMove,
          .slimeMoveTime = s.slimeMoveTime,
          .slimeData = s.slimeData,
          .SlimeMaterials = s.SlimeMaterials,
          .MyChildCount = s.MyChildCount,
          .initialCameraSize = s.initialCameraSize,
          .roundedFps = s.GetRoundedFPS(),
          .audioSlimeStart = s.audioSlimeStart,
          .mainCamera = s.mainCamera(),
          .transform = s.transform(),
          .PlayPanel = s.PlayPanel,
          .SlimeSelectPanel = s.SlimeSelectPanel,
          .InfoPanel = s.InfoPanel,
          .InfoPanelAnim = s.InfoPanelAnim,
          .Menu = s.Menu,
          .Loading = s.Loading,
          .OnboardPanel = s.OnboardPanel,
          .DirectionalLight = s.DirectionalLight,
          .SlimeDeletePanel = s.SlimeDeletePanel};
}

// The name is copied, but body still refers to the live controller.
AuthoringSlimeView AuthoringView(const Slimer& s) {
  return {.body = s, .slimeName = s.slimeName, .TxCamera = s.TxCamera};
}

}  // namespace game
