/*
 * Converts between live materials and their stored records. Capturing reads colours, surface
 * values and texture names, plus the pixels of a player's own picture. Rebuilding goes the other
 * way: the named resource material is loaded and copied, and the record is written onto the copy,
 * with textures looked up by name and shader keywords switched to match. Texture names tie the two
 * directions together, an empty name standing for no texture.
 */
#include "game/play/material_apply.h"

#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "game/data/slime_storage.h"
#include "game/util/game_utils.h"
#include "game/util/scene_utils.h"

namespace game {

namespace {

std::string TextureName(const std::shared_ptr<engine::Texture>& t) { return t ? t->name() : std::string(); }

// Absent and "" mean the same here, since capture stores "" for a slot without a texture.
bool Empty(const std::optional<std::string>& s) { return !s || s->empty(); }

}  // namespace

MaterialData CaptureMaterialData(const engine::Material* material) {
  MaterialData d;
  d.version = CURRENT_VERSION;
  if (!material) return d;
  const engine::Material& m = *material;
  // GetMaterial later appends this name to the material folder, so it has to match a resource for
  // the record to be rebuilt.
  d.name = GameUtils::CleanObjName(m.name);
  d.color = SerializableColor::From(m.shader() == PARTICLE_SHADER ? m.getColor("_EmisColor") : m.color());
  d.mainTx = TextureName(m.mainTexture());
  d.normalTx = TextureName(m.getTexture("_BumpMap"));
  d.detailAlbedoTx = TextureName(m.getTexture("_DetailAlbedoMap"));
  d.metallicTx = TextureName(m.getTexture("_MetallicGlossMap"));
  d.smoothness = m.getFloat("_GlossMapScale");
  d.smoothnessMetallic = m.getFloat("_Glossiness");
  d.metallic = m.getFloat("_Metallic");
  d.normalScale = m.getFloat("_BumpScale");
  d.txOffset = SerializableVector3::From(m.mainTextureOffset);
  d.txScale = SerializableVector3::From(m.mainTextureScale);
  d.isEmission = m.isKeywordEnabled("_EMISSION");
  d.emissionColor = SerializableColor::From(m.getColor("_EmissionColor", {0, 0, 0, 1}));
  engine::log::debug(">>>>>>>> " + m.shader() + " / " + m.name + ": " + d.color.ToString());

  // The dereference is valid because TextureName returns a string, so `mainTx` is set even without
  // a texture. It is then "", which differs from USER_TEXTURE, so `tex` below cannot be null.
  if (*d.mainTx == SlimeStorage::USER_TEXTURE) {
    // A player's picture has no resource to come back from, so its pixels travel in the record.
    const std::shared_ptr<engine::Texture> tex = m.mainTexture();
    // An empty image means the texture holds no pixels to encode, so a readable one is requested
    // first. If that or the PNG encoding fails, a warning is logged and the rest of the record is
    // still returned.
    std::shared_ptr<engine::Texture> readable = tex->image().empty() ? GameUtils::TextureToReadable(*tex) : tex;
    std::optional<std::vector<uint8_t>> png;
    if (readable && !readable->image().empty()) png = engine::encodePng(readable->image());
    if (png) d.userTexturePng = std::move(*png);
    else engine::log::warningf("The player's texture of material \"{}\" cannot be read; stored without it", m.name);
  }
  return d;
}

std::shared_ptr<engine::Material> GetMaterial(const MaterialData& data, engine::Resources& resources) {
  if (Empty(data.name)) return nullptr;
  const std::string path = std::string(MATERIAL_FOLDER) + *data.name;
  // Asked first so a missing material gives this line rather than the resource layer's.
  std::shared_ptr<engine::Material> source =
      resources.fileFor<engine::Material>(path).empty() ? nullptr : resources.load<engine::Material>(path);
  if (!source) {
    engine::log::error("Unable to load material: " + path);
    return nullptr;
  }
  // The record goes onto a copy, so the loaded source material keeps its own values for other
  // users of it.
  std::shared_ptr<engine::Material> copy = source->copy();
  Apply(data, *copy, resources);
  return copy;
}

// Slots handled here are overwritten even when the record names no texture: a null replaces
// whatever the material had before.
void Apply(const MaterialData& data, engine::Material& material, engine::Resources& resources) {
  material.setColor(data.color.ToColor());
  material.setMainTexture(Empty(data.mainTx) ? nullptr : LoadTexture(data.mainTx, resources));

  std::shared_ptr<engine::Texture> detail = LoadTexture(data.detailAlbedoTx, resources);
  // Noted before the move, which leaves `detail` null. The keyword follows the texture actually
  // loaded rather than the recorded name, so a missing resource switches the detail variant off.
  // The metallic map below works the same way.
  const bool hasDetail = detail != nullptr;
  material.setTexture("_DetailAlbedoMap", std::move(detail));
  SetKeyword(material, "_DETAIL_MULX2", hasDetail);

  std::shared_ptr<engine::Texture> metallic = LoadTexture(data.metallicTx, resources);
  const bool hasMetallic = metallic != nullptr;
  material.setTexture("_MetallicGlossMap", std::move(metallic));
  SetKeyword(material, "_METALLICGLOSSMAP", hasMetallic);

  material.setFloat("_Metallic", data.metallic);
  // One recorded smoothness feeds both properties, while capture reads it back from
  // "_GlossMapScale" alone.
  material.setFloat("_Shininess", data.smoothness);
  material.setFloat("_GlossMapScale", data.smoothness);
  material.setFloat("_Glossiness", data.smoothnessMetallic);
  material.setFloat("_BumpScale", data.normalScale);

  material.mainTextureOffset = data.txOffset.ToVec2();
  material.mainTextureScale = data.txScale.ToVec2();

  // Set directly rather than through SetKeyword, so a change of emission state logs no warning.
  material.setKeyword("_EMISSION", data.isEmission);
  material.setColor("_EmissionColor", data.emissionColor.ToColor());
}

std::shared_ptr<engine::Texture> LoadTexture(const std::optional<std::string>& name, engine::Resources& resources) {
  if (Empty(name)) return nullptr;
  return resources.load<engine::Texture>(std::string(TEXTURE_FOLDER) + *name);
}

void SetKeyword(engine::Material& material, const std::string& keyword, bool on) {
  // The comparison has to precede the set below; afterwards the two states would be equal and the
  // warning could not fire.
  if (on != material.isKeywordEnabled(keyword))
    engine::log::warning("Keyword was not previously enabled. This will probably not work on a mobile device");
  material.setKeyword(keyword, on);
}

}  // namespace game
