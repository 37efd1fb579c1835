#pragma once
// One entry of the selection grid: its slime, price, usage value (a preference) and the overlays
// that show its display state. A value record: copies share the scene objects, which are held
// by id, so an entry whose button was destroyed by a rebuild simply finds nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object_id.h"
#include "engine/gfx/texture.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace game {

/// Prefix of an entry's usage preference ("SlimePurchase-" + name).
inline constexpr std::string_view PURCHASE_KEY_PREFIX = "SlimePurchase-";

/// What an entry shows.
enum class SlimeDisplayState { New, Locked, Available, Owned };

/// The display state of a price, usage value and balance.
SlimeDisplayState DisplayStateOf(int32_t cost, int32_t usage, int64_t credits);

struct SlimeUIElement {
  std::string name;                          // slime name
  std::string label;                         // label read back from the name; "" for catalogue slimes
  int32_t cost = 0;                          // price in credits; 0 = free
  engine::ObjectId ListButton;               // the entry's button (named after the slime)
  engine::ObjectId LockedPanel;              // overlay while locked
  engine::ObjectId AvailablePanel;           // overlay while it can be bought
  engine::ObjectId DeleteButton;             // shown for deletable entries
  engine::ObjectId NewPanel;                 // "new" badge
  engine::ObjectId CreditSlider;             // progress towards the price, in LockedPanel
  std::shared_ptr<engine::Texture> texture;  // the icon
  engine::Scene* scene = nullptr;            // the scene of the objects above

  SlimeUIElement() = default;
  /// A new entry on `button`: renames it to the slime, shows the icon, finds the overlays, the
  /// label (in visual order) and the price texts.
  SlimeUIElement(std::string name, engine::GameObject& button, std::shared_ptr<engine::Texture> texture,
                 int32_t cost);

  /// The preference "SlimePurchase-" + name (default -1).
  int32_t UsageValue() const;
  /// Free, or bought (usage >= 0).
  bool IsPurchased() const;
  /// Priced and bought but not played since (usage 0).
  bool IsNew() const;
  /// Priced, not bought, and affordable with `credits`.
  bool IsAvailable(int64_t credits) const;
  /// Marks a priced, unbought slime bought (usage 0).
  void Purchase() const;
  /// Counts one play of a free or bought slime (a free one goes from -1 to 0).
  void Use() const;
  /// Shows the overlays of the display state; the slider gets credits / cost while locked.
  void SetDisplay(int64_t credits) const;
  /// The state SetDisplay shows for `credits`.
  SlimeDisplayState DisplayState(int64_t credits) const {
    return DisplayStateOf(cost, UsageValue(), credits);
  }
  /// Shows or hides DeleteButton.
  void SetDeletionAllowed(bool allowed) const;
  /// Adds a click handler to ListButton, LockedPanel, AvailablePanel or DeleteButton.
  void AddSelectAction(std::function<void()> handler) const { AddAction(ListButton, std::move(handler)); }
  void AddLockedAction(std::function<void()> handler) const { AddAction(LockedPanel, std::move(handler)); }
  void AddAvailableAction(std::function<void()> handler) const {
    AddAction(AvailablePanel, std::move(handler));
  }
  void AddDeleteAction(std::function<void()> handler) const { AddAction(DeleteButton, std::move(handler)); }

 private:
  void AddAction(engine::ObjectId target, std::function<void()> handler) const;
  engine::GameObject* Obj(engine::ObjectId id) const;
};

}  // namespace game
