#pragma once
// Switching to and playing slimes: a grid entry's slime file, a built-in slime (with a photo as
// its texture), the slime named by a clicked object; the selection screen's comings and goings.
// Deleting a player's slime with its icon is here too.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/gfx/texture.h"
#include "game/collection/slime_ui_element.h"
#include "game/collection/slime_views.h"

namespace game::switcher {

/// Reads the slime's definition and applies it; false when none was read.
bool Load(engine::Scene& scene, const SwitchSlimeView& slime, const std::string& name);
/// Takes the name, loads its definition and plays the start sound; true when one was applied.
bool ChangeSlime(engine::Scene& scene, const SwitchSlimeView& slime, const std::string& name);
/// Switches to the entry's slime; `entries` is the grid, counted for the "ChangeSlime" event.
void OnChangeSlime(engine::Scene& scene, const SwitchSlimeView& slime, const SlimeUIElement& entry,
                   const std::vector<SlimeUIElement>& entries);
/// Plays built-in slime `index`, with the onboarding hand animation the flags ask for.
void PlaySlimeWithIndex(engine::Scene& scene, const SwitchSlimeView& slime, const GameConstants& flags, int index);
/// Plays built-in slime `index` with a photo as its texture, stored under a new name.
void PlaySlimeWithIndexPhoto(engine::Scene& scene, const SwitchSlimeView& slime, const GameConstants& flags,
                             int index, std::shared_ptr<engine::Texture> texture);
/// Plays the slime (or photo slime) named by the clicked object.
void PlaySelectedSlime(engine::Scene& scene, const SwitchSlimeView& slime, const std::string& objectName);
void PlaySelectedPhotoSlime(engine::Scene& scene, const SwitchSlimeView& slime, const std::string& objectName);
/// The photo texture of a slime (a 2 x 2 placeholder when missing or undecodable).
std::shared_ptr<engine::Texture> GetCurrentTexture(const std::string& name);
/// Applies the built-in base slime without embedded objects.
void LoadDefaultSlime(const SwitchSlimeView& slime);
/// Leaves play for the selection screen at 60 frames a second, opening the rating dialog when due.
void OnShowSlimeSelection(engine::Scene& scene, const SwitchSlimeView& slime,
                          const std::function<void()>& openRatingDialog);

/// Opens "SlimeDeletePanel" for the entry; its yes button calls onYes.
void OpenDeletePanel(engine::Scene& scene, const SwitchSlimeView& slime, const SlimeUIElement& entry,
                     std::function<void()> onYes);
/// Deletes the entry's icon and slime file (".slm", or ".Photo"), hides the panel and resets the
/// stored choice; the caller rebuilds the grid.
void DeleteSlime(engine::Scene& scene, const SwitchSlimeView& slime, const SlimeUIElement& entry, bool photo);

}  // namespace game::switcher
