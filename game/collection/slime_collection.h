#pragma once
// The collection side of the slime controller: the selection grid built from the player's slime
// files and the catalogue list, the credit balance and its panels, switching to, playing,
// deleting and saving slimes with their icons. This component is the scene's face of the parts
// that do the work (catalogue_grid, credits, switcher, authoring_save), each of which sees the
// controller through its own narrow view (slime_views.h).
//
// `SlimeCollection` sits beside `Slimer` on the slime object and is the context's catalogue and
// wallet: the grid build of start-up, credit payments and the movement credits of the frame
// step. Scene controls bind to its operations.
// Display states are refreshed whenever "SlimeSelectPanel" comes on screen and after a purchase,
// so a slime that became affordable, or was just bought, shows its current state.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/math.h"
#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/registry.h"
#include "engine/core/sequence.h"
#include "engine/gfx/texture.h"
#include "game/collection/catalogue_grid.h"
#include "game/collection/slime_ui_element.h"
#include "game/context/game_context.h"

namespace game {

class Slimer;

class SlimeCollection : public engine::Component, public Catalogue, public Wallet {
 public:
  /// The collection last created, for tools and tests; the game's parts reach it through the
  /// context (as its catalogue and wallet).
  static inline SlimeCollection* instance = nullptr;
  /// Handed over at registration; the collection becomes its catalogue and wallet once created.
  GameContext* context = nullptr;
  void SetContext(GameContext& c);

  // ---- grid state (the grid part's) ----
  CatalogueGrid grid;
  std::vector<SlimeUIElement>& slimeListElems = grid.slimeListElems;          // entries, in order
  std::map<std::string, engine::ObjectId>& categories = grid.categories;      // lower-case title -> header
  std::optional<SlimeUIElement>& trainSlime = grid.trainSlime;                // the entry "sticky-blue"
  GridBuildStats& lastBuild = grid.lastBuild;                                 // figures of the last build
  int iconDecodeThreads = 0;  // 0: as many as useful (up to 8); 1: main thread

  /// The collection on the controller's object (made, with the controller's context, when missing).
  static SlimeCollection& For(Slimer& slimer);

  // ---- selection grid ----
  /// Rebuilds the main grid ("SlimeGrid") from the player's ".slm" files and "SlimeList.txt".
  void CreateSlimeList() override;
  /// Rebuilds the photo grid ("PhotoGrid") from the player's ".Photo" files and the list.
  void CreatePhotoList();
  /// Slides the main grid to the header of the category (any letter case).
  void OnChangeCategory(const std::string& category);
  /// Slides a rectangle to an anchored position over `duration` seconds of game time.
  static engine::Sequence MoveRectTransformToAnchoredPos(engine::ObjectId panel, engine::Scene& scene,
                                                         Vec2 target, float duration) {
    return CatalogueGrid::MoveRectTransformToAnchoredPos(panel, scene, target, duration);
  }
  /// Sets every entry's display state from the current balance.
  void RefreshDisplayStates();
  /// Shows "SlimeSelectPanel" with fresh display states (the play view's grid button).
  void ShowSlimeSelection();
  /// Hides "SlimeSelectPanel" and goes back to play at 30 frames a second (its back button).
  void HideSlimeSelection();

  // ---- credits ----
  /// Adds (negative: takes) credits; stores the balance, shows it, pops the info panel.
  void AddCredits(int count) override;
  /// Movement credits of one frame from the body's summed speed.
  void CalculateCredits(float totalSlimeVelocity) override;
  /// Opens "SlimeLockedPanel" for the entry.
  void OnLockedSlimeClick(const SlimeUIElement& entry);
  /// Opens "SlimeAvailablePanel" for the entry; its buy button buys that entry.
  void OnAvailableSlimeClick(const SlimeUIElement& entry);
  /// OnAvailableSlimeClick for the entry "sticky-blue".
  void OnTrainSlimeAvailableClick();
  /// Buys the entry when it is available; a refused purchase does nothing.
  void OnBuySlime(const SlimeUIElement& entry);
  /// Enables the first round-half-even(n t) of the n images of "ProgressBar".
  void SetProgressBar(float t);
  /// Hides "SlimeLockedPanel" / "SlimeAvailablePanel" (their close controls).
  void OnLockedPanelClose();
  void OnAvailablePanelClose();

  // ---- switching and playing ----
  /// Switches to the grid entry's slime.
  void OnChangeSlime(const SlimeUIElement& entry);
  /// Switches to the grid entry of that name; "Unable to change slime: <name>" when none.
  void OnChangeSlimeByName(const std::string& name);
  /// Takes the name, loads its definition and plays the start sound; true when one was applied.
  bool ChangeSlime(const std::string& name);
  /// Plays built-in slime `index`.
  void PlaySlimeWithIndex(int index);
  /// Plays built-in slime `index` with a photo as its texture, stored under a new name.
  void PlaySlimeWithIndexPhoto(int index, std::shared_ptr<engine::Texture> texture);
  /// Plays the slime named by the clicked object.
  void PlaySelectedSlime(engine::GameObject* target);
  /// Plays the photo slime named by the clicked object.
  void PlaySelectedPhotoSlime(engine::GameObject* target);
  /// The photo texture of a slime (a 2 x 2 placeholder when missing or undecodable).
  std::shared_ptr<engine::Texture> GetCurrentTexture(const std::string& name);
  /// Steps to the next built-in slime.
  void ChangeTexture();
  /// Applies the built-in base slime without embedded objects.
  void LoadDefaultSlime();
  /// Leaves play for the selection screen (frame rate 60, perhaps the rating dialog).
  void OnShowSlimeSelection();

  // ---- deleting ----
  /// Opens "SlimeDeletePanel" for the entry; its yes button deletes it.
  void OnDeleteSlimeClick(const SlimeUIElement& entry);
  void OnDeleteSlimeClickPhoto(const SlimeUIElement& entry);
  /// Deletes the entry's icon and slime file (".slm" / ".Photo"), then rebuilds the main grid.
  void OnDeleteOk(const SlimeUIElement& entry);
  void OnDeletePhotoOk(const SlimeUIElement& entry);
  /// Hides "SlimeDeletePanel" (its decline control).
  void OnDeleteDecline();

  // ---- icons and the authoring save ----
  /// Renders "TxCamera" (layer "Default") into a new 256 x 256 texture; null without a camera.
  std::shared_ptr<engine::Texture> RenderSlimeIcon();
  /// Writes RenderSlimeIcon as a JPEG (quality 75) to the path, atomically; false on failure.
  bool SaveIcon(const std::filesystem::path& path);
  /// Saves the current slime and its icon into the app files and lists it (authoring).
  void OnSave();
  /// Loads the slime named by the authoring field.
  void OnLoad();
  /// Reads the slime's definition and applies it; false when none was read.
  bool Load(const std::string& name);

  void onCreate() override;
  void onDestroy() override;
  void update() override;
  static void describe(engine::ComponentInfo& info);

 private:
  void BuildGrid(bool photo);
  Slimer* S() const;
  const GameContext& Ctx() const;
  /// Becomes the context's catalogue and wallet.
  void Join(GameContext& c);
  /// Calls fn on this collection later (a button), if it still exists then.
  std::function<void()> Later(std::function<void(SlimeCollection&)> fn) const;
  /// Shows the chip of the category in view with its colours swapped (fill and ink).
  void HighlightActiveChip(const Slimer& s);
  bool selectShown_ = false;  // SlimeSelectPanel was on screen at the last update
  std::string activeChip_;    // lower-case category whose chip is highlighted
  std::unordered_map<engine::ObjectId, std::pair<ColorRGBA, ColorRGBA>> chipColors_;  // chip -> fill, ink
  bool creditShown_ = false;  // the balance was written to CreditText
};

/// Registers "SlimeCollection"; collections get `context`.
void RegisterCollectionComponents(engine::Registry& registry, GameContext& context);

}  // namespace game
