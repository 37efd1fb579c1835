/*
 * Saves the slime being authored in three steps: its data file, its icon, and its line in the
 * catalogue list. Save checks the name, the render quality and the list's readability before
 * writing anything. Only a failed data file stops the steps after it; icon and list failures are
 * logged and the save still counts as done.
 */
#include "game/collection/authoring_save.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/components/camera.h"
#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "game/collection/catalogue.h"
#include "game/collection/catalogue_list.h"
#include "game/collection/collection_util.h"
#include "game/data/slime_storage.h"
#include "game/play/slime_apply.h"
#include "game/util/game_utils.h"
#include "game/util/scene_utils.h"

namespace game::authoring {

namespace {
constexpr int ICON_SIZE = 256;
}

std::shared_ptr<engine::Texture> RenderSlimeIcon(engine::Scene& sc, const AuthoringSlimeView& s) {
  engine::GameObject* tx = collection::Obj(sc, s.TxCamera);
  auto* cam = tx ? tx->getComponent<engine::components::Camera>() : nullptr;
  // Covers both a missing object and an object without a camera component.
  if (!cam) {
    engine::log::error("RenderSlimeIcon: no camera \"TxCamera\"");
    return nullptr;
  }
  // The camera object is active just for this one render and is left inactive afterwards.
  tx->setActive(true);
  const std::vector<std::string> layers{"Default"};
  std::shared_ptr<engine::Texture> t = GameUtils::RenderToTexture(*cam, ICON_SIZE, ICON_SIZE, &layers);
  tx->setActive(false);
  return t;
}

bool SaveIcon(engine::Scene& sc, const AuthoringSlimeView& s, const std::filesystem::path& path) {
  std::shared_ptr<engine::Texture> t = RenderSlimeIcon(sc, s);
  // A null render falls through to the same error as an empty image, so one check handles both.
  std::shared_ptr<engine::Texture> readable = t ? GameUtils::TextureToReadable(*t) : nullptr;
  if (!readable || readable->image().empty()) {
    engine::log::errorf("SaveIcon: nothing rendered for {}", path.string());
    return false;
  }
  std::optional<std::vector<uint8_t>> jpeg = engine::encodeJpeg(readable->image(), collection::ICON_QUALITY);
  if (!jpeg) {
    engine::log::errorf("SaveIcon: the icon for {} does not encode", path.string());
    return false;
  }
  const engine::FileStatus st =
      engine::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()));
  if (!st) engine::log::errorf("SaveIcon: unable to write {}: {}", path.string(), st.error);
  return st.ok;
}

bool Save(engine::Scene& sc, const AuthoringSlimeView& s, RenderQuality quality) {
  // A blank name ends the save without a log line, unlike the other refusals in this method.
  if (TrimSpaces(s.slimeName).empty()) return false;
  if (quality != RenderQuality::High) {
    engine::log::error("Saving only allowed when RENDER_QUALITY == RenderQuality.High");
    return false;
  }
  const std::optional<std::string> name = collection::SafeName(s.slimeName, "OnSave");
  if (!name) return false;
  // A list that cannot be read stops the save before anything is written: it would be lost.
  const auto listPath = engine::folders().appFiles / SLIME_LIST_FILE;
  if (const CatalogueListText list = ReadCatalogueList(listPath); !list) {
    engine::log::errorf("OnSave: cannot read the catalogue list ({}); \"{}\" is not saved", list.error, *name);
    return false;
  }
  // The data file comes first, so a failure here leaves no icon and no list line pointing to a
  // slime that was not stored.
  if (!SlimeStorage::Save(SlimeStorage::GetAssetFname(*name), CaptureSlimeData(s.body))) return false;
  if (!SaveIcon(sc, s, SlimeStorage::GetAssetIconFname(*name)))
    engine::log::errorf("OnSave: the icon of \"{}\" was not saved; the grid shows a placeholder for it", *name);
  const CatalogueListUpdate update = UpdateCatalogueList(listPath, [&](std::string& text) {
    const CatalogueLines lines = SplitCatalogueList(text);
    for (const auto* group : {&lines.lines, &lines.development})
      for (const std::string& line : *group)
        if (std::string_view(line).substr(0, line.find(';')) == *name) return false;  // listed already
    // A last line without a line end would otherwise fuse with the new name: "a" followed by "b"
    // would become "ab".
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += *name + "\n";
    return true;
  });
  if (!update) engine::log::errorf("OnSave: unable to list \"{}\" in {}: {}", *name, listPath.string(), update.error);
  // Still true when listing failed, because the slime file has been written by now.
  return true;
}

}  // namespace game::authoring
