#pragma once
// What each part of the collection sees of the slime controller: the scene objects it shows and
// the few fields it reads or keeps. Made from the controller when a part is called; this file's
// source is the one place of the collection that knows the controller's fields.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object_id.h"
#include "engine/gfx/material.h"
#include "game/data/slime_data.h"

namespace engine {
class Transform;
}
namespace engine::components {
class AudioSource;
class Camera;
}  // namespace engine::components

namespace game {

class Slimer;

/// The grid's: where its entries go, the templates they are made from, the screen they are on
/// and the balance they show.
struct GridSlimeView {
  engine::ObjectId SlimeGrid, PhotoGrid, ListButton, ListPhoto, SelectionHeader, CreateButton, SlimeSelectPanel,
      CreditText;
  int credits = 0;
};

/// The credits': the balance and the play-time bookkeeping, and the panels that show them.
struct CreditsSlimeView {
  int& credits;
  int& lastPopCredits;
  float& slimeMoveTime;  // seconds of active play since the last rating check
  float& subCredit;      // seconds towards the next movement payment
  bool isCurrencyActive;
  bool isFingerActive;
  engine::ObjectId CreditText, InfoPanel, InfoPanelAnim, OnboardPanel, SlimeLockedPanel, SlimeAvailablePanel,
      ProgressBar;
};

/// The switcher's: the current slime's name and indices, the built-in lists, the panels around
/// play. `body` is handed only to the definition apply, which sets every parameter of a slime.
struct SwitchSlimeView {
  Slimer& body;
  std::string& slimeName;
  std::string& displayLabel;
  int& currentSlime;
  int& defaultSlimeIndex;
  bool& SlimeIsInMove;
  float& slimeMoveTime;
  std::vector<SlimeData>& slimeData;
  std::vector<std::shared_ptr<engine::Material>>& SlimeMaterials;
  int MyChildCount;
  float initialCameraSize;
  int roundedFps;  // the frame-rate bucket reported as "FPS"
  engine::components::AudioSource* audioSlimeStart;
  engine::components::Camera* mainCamera;
  engine::Transform& transform;
  engine::ObjectId PlayPanel, SlimeSelectPanel, InfoPanel, InfoPanelAnim, Menu, Loading, OnboardPanel,
      DirectionalLight, SlimeDeletePanel;
};

/// The authoring save's: the name to save under, the icon camera, and the controller to capture.
struct AuthoringSlimeView {
  const Slimer& body;  // captured whole into a definition
  std::string slimeName;
  engine::ObjectId TxCamera;
};

GridSlimeView GridView(const Slimer& s);
CreditsSlimeView CreditsView(Slimer& s);
SwitchSlimeView SwitchView(Slimer& s);
AuthoringSlimeView AuthoringView(const Slimer& s);

}  // namespace game
