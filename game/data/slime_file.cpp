// Mapping between slime records and the generic object graph, both ways.
#include "game/data/slime_file.h"

#include <fmt/format.h>

#include <cstring>

#include "engine/core/log.h"

namespace game {
namespace {

using nrbf::BinaryType;
using nrbf::ClassDef;
using nrbf::MemberDef;
using nrbf::PrimitiveType;

// Library names go out once, at the start of the stream; class definitions then refer to them by
// id. The Mapper below compares class names and never looks at these texts.
constexpr std::string_view kGameLibrary = "SlimeGame, Version=1.5.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kLightLibrary =
    "SlimeLights, Version=1.5.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kLightKindClass = "SlimeLights.LightKind";
// The library ids must equal what SlimeWriter::write() hands out: it starts counting at kRootId +
// 1, so the game library gets 2 and the light library 3. Adding or swapping a library there means
// changing these constants too.
constexpr int32_t kRootId = 1;
constexpr int32_t kGameLibraryId = 2;
constexpr int32_t kLightLibraryId = 3;

constexpr MemberDef prim(std::string_view name, PrimitiveType t) {
  return {name, BinaryType::Primitive, t, {}, 0};
}
// For members whose value is a class record, a reference to one, or null. The class name and
// library id become part of the type details that Writer::classRecord() writes.
constexpr MemberDef cls(std::string_view name, std::string_view c, int32_t lib = kGameLibraryId) {
  return {name, BinaryType::Class, PrimitiveType::None, c, lib};
}
constexpr MemberDef str(std::string_view name) {
  return {name, BinaryType::String, PrimitiveType::None, {}, 0};
}
constexpr MemberDef bytes(std::string_view name) {
  return {name, BinaryType::PrimitiveArray, PrimitiveType::Byte, {}, 0};
}

constexpr PrimitiveType B = PrimitiveType::Boolean;
constexpr PrimitiveType F = PrimitiveType::Single;
constexpr PrimitiveType I = PrimitiveType::Int32;

// Member lists in declaration order; this is also the order in files.
constexpr MemberDef kSlimeMembers[] = {
    bytes("version"),
    cls("slimeType", "SlimeData+SlimeType"),
    cls("ambientLightColor", "SerializableColor"),
    prim("overrideTextureHue", B),
    prim("textureHue", F),
    prim("applyInitialForces", B),
    prim("refractionLevel", F),
    prim("MyTexture", I),
    prim("SoundIndex", I),
    prim("velocityDecay", F),
    prim("stretchFactor", F),
    prim("tightnessFactor", F),
    prim("physicsSpeed", F),
    prim("materialStickiness", F),
    prim("relativeMovementConstraint", F),
    prim("fingerPressStrength", F),
    prim("isFixedDuringSwipe", B),
    cls("flipProtectionLevel", "FlipProtectionLevel"),
    prim("fingerRadius", F),
    prim("fingerStrength", F),
    prim("isStickyBubble", B),
    prim("bubbleFrequency", F),
    cls("audioMove", "AudioSourceData"),
    cls("audioStart", "AudioSourceData"),
    cls("audioStop", "AudioSourceData"),
    prim("movementSoundDecayDuration", F),
    prim("isStartAudioPlaying", B),
    prim("hasLightData", B),
    cls("lightType", kLightKindClass, kLightLibraryId),
    prim("lightIntensity", F),
    cls("lightColor", "SerializableColor"),
    cls("lightLocalPos", "SerializableVector3"),
    cls("lightLocalRotation", "SerializableQuaternion"),
    cls("slimeMat1", "MaterialData"),
    cls("slimeMat2", "MaterialData"),
    str("childObject"),
    cls("childMaterials", "MaterialData[]"),
    prim("childCount", I),
    prim("allowChild3dRotation", B),
    prim("childScale", F),
};
// Positions in kSlimeMembers, in the same order: kTextureHue is 4 and kSlimeMembers[4] is
// "textureHue". Mapper::members() reports a member by its table index and Mapper::slime() casts
// that index to this type, so an entry out of step would send values to the wrong field.
enum SlimeField {
  kVersion,
  kSlimeType,
  kAmbientLightColor,
  kOverrideTextureHue,
  kTextureHue,
  kApplyInitialForces,
  kRefractionLevel,
  kMyTexture,
  kSoundIndex,
  kVelocityDecay,
  kStretchFactor,
  kTightnessFactor,
  kPhysicsSpeed,
  kMaterialStickiness,
  kRelativeMovementConstraint,
  kFingerPressStrength,
  kIsFixedDuringSwipe,
  kFlipProtectionLevel,
  kFingerRadius,
  kFingerStrength,
  kIsStickyBubble,
  kBubbleFrequency,
  kAudioMove,
  kAudioStart,
  kAudioStop,
  kMovementSoundDecayDuration,
  kIsStartAudioPlaying,
  kHasLightData,
  kLightType,
  kLightIntensity,
  kLightColor,
  kLightLocalPos,
  kLightLocalRotation,
  kSlimeMat1,
  kSlimeMat2,
  kChildObject,
  kChildMaterials,
  kChildCount,
  kAllowChild3dRotation,
  kChildScale,
  kSlimeFieldCount
};
// Catches a missing or extra entry. Two entries swapped in one list still pass, so compare the
// order by eye after an edit.
static_assert(std::size(kSlimeMembers) == kSlimeFieldCount);

constexpr MemberDef kMaterialMembers[] = {
    str("name"),
    cls("color", "SerializableColor"),
    str("mainTx"),
    str("normalTx"),
    str("detailAlbedoTx"),
    str("metallicTx"),
    prim("smoothness", F),
    prim("smoothnessMetallic", F),
    prim("metallic", F),
    prim("normalScale", F),
    cls("txOffset", "SerializableVector3"),
    cls("txScale", "SerializableVector3"),
    prim("isEmission", B),
    cls("emissionColor", "SerializableColor"),
    bytes("userTexturePng"),
    bytes("version"),
};
// Positions in kMaterialMembers, used by Mapper::material() in the same way as SlimeField. The
// last field is kMaterialVersion because both enumerations are unscoped and kVersion is already
// taken in this namespace.
enum MaterialField {
  kName,
  kColor,
  kMainTx,
  kNormalTx,
  kDetailAlbedoTx,
  kMetallicTx,
  kSmoothness,
  kSmoothnessMetallic,
  kMetallic,
  kNormalScale,
  kTxOffset,
  kTxScale,
  kIsEmission,
  kEmissionColor,
  kUserTexturePng,
  kMaterialVersion,
  kMaterialFieldCount
};
static_assert(std::size(kMaterialMembers) == kMaterialFieldCount);

constexpr MemberDef kAudioMembers[] = {str("clipName"), prim("pitch", F), bytes("version")};
constexpr MemberDef kColorMembers[] = {prim("r", F), prim("g", F), prim("b", F), prim("a", F)};
constexpr MemberDef kVector3Members[] = {prim("x", F), prim("y", F), prim("z", F)};
constexpr MemberDef kQuaternionMembers[] = {prim("x", F), prim("y", F), prim("z", F), prim("w", F)};
// An enumeration is stored as a class with one Int32 member of this name; the three enumeration
// classes below share the list.
constexpr MemberDef kEnumMembers[] = {prim("value__", I)};

// Writer::classRecord() recognises a class it has already written by the address of its ClassDef.
// These must therefore stay single objects that are passed by reference; a copy would make the
// full layout go out again.
const ClassDef kSlimeClass{"SlimeData", kGameLibraryId, kSlimeMembers};
const ClassDef kMaterialClass{"MaterialData", kGameLibraryId, kMaterialMembers};
const ClassDef kColorClass{"SerializableColor", kGameLibraryId, kColorMembers};
const ClassDef kVector3Class{"SerializableVector3", kGameLibraryId, kVector3Members};
const ClassDef kQuaternionClass{"SerializableQuaternion", kGameLibraryId, kQuaternionMembers};
// The plus sign is the .NET notation for a type nested in another one. The name must match the one
// given for the member in kSlimeMembers.
const ClassDef kSlimeTypeClass{"SlimeData+SlimeType", kGameLibraryId, kEnumMembers};
const ClassDef kFlipClass{"FlipProtectionLevel", kGameLibraryId, kEnumMembers};
const ClassDef kLightKindDef{kLightKindClass, kLightLibraryId, kEnumMembers};

// ---------------------------------------------------------------------------------------------
// Writing

class SlimeWriter {
 public:
  explicit SlimeWriter(std::string& out) : w_(out) {}

  // Writes the root first and whatever it refers to afterwards. Members that point to byte arrays
  // or materials are written as forward references and put in queue_; the loop then writes the
  // queued objects, which may queue further ones, until none are left. Use a fresh SlimeWriter per
  // record, because the queue and the list of known versions are not cleared.
  void write(const SlimeData& d) {
    w_.header(kRootId, -1);
    // Id 1 belongs to the root, although the libraries are written before it. After them next_
    // stands at 4, the first id free for other objects.
    next_ = kRootId + 1;
    w_.library(next_++, kGameLibrary);
    w_.library(next_++, kLightLibrary);
    slime(d);
    // Goes by index and rereads the size on purpose: a material adds its image and version to
    // queue_ while it is written, and the growth may move the elements, which would break
    // iterators and references.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
      const Queued q = queue_[i];  // copy: writing may queue more
      switch (q.kind) {
        case Queued::Version: {
          // Major, minor, patch: the three bytes Mapper::version() expects, in that order.
          const uint8_t v[3] = {q.version.major, q.version.minor, q.version.patch};
          w_.byteArray(q.id, v);
          break;
        }
        case Queued::Bytes:
          w_.byteArray(q.id, *q.bytes);
          break;
        case Queued::Materials:
          materialArray(q.id, *q.materials);
          break;
        case Queued::Material:
          material(q.id, *q.material);
          break;
      }
    }
    // Must come after the queue is drained, since the references written earlier need their
    // objects inside the message.
    w_.messageEnd();
  }

 private:
  // An object that has been promised by a reference but not written yet. The pointer that matches
  // kind is set and the others are null. The pointers lead into the SlimeData given to write(), so
  // that record must stay alive and unchanged until write() returns.
  struct Queued {
    enum Kind { Version, Bytes, Materials, Material } kind;
    int32_t id;
    FormatVersion version;
    const std::vector<uint8_t>* bytes;
    const std::vector<std::optional<MaterialData>>* materials;
    const MaterialData* material;
  };

  // Gives out the id at once, so the caller can write a reference to an object that follows later.
  // The id passed in the argument is overwritten, which is why callers put 0 there.
  int32_t queue(Queued q) {
    q.id = next_++;
    queue_.push_back(q);
    return q.id;
  }

  // Equal versions share one byte array. If the record and two of its materials are all 1.5.0, the
  // first call queues the array and the other two write references to the same id.
  void version(const std::optional<FormatVersion>& v) {
    if (!v) return w_.null();
    for (const auto& [known, id] : versions_) {
      if (known == *v) return w_.reference(id);
    }
    int32_t id = queue({Queued::Version, 0, *v, nullptr, nullptr, nullptr});
    versions_.emplace_back(*v, id);
    w_.reference(id);
  }
  // An absent image becomes null, while an empty one becomes an array of length 0, so reading back
  // keeps the two apart.
  void bytes(const std::optional<std::vector<uint8_t>>& b) {
    if (!b) return w_.null();
    w_.reference(queue({Queued::Bytes, 0, {}, &*b, nullptr, nullptr}));
  }
  // Strings go out in place rather than through the queue, and a repeated text is written again
  // under a new id. Absent gives null; an empty string is still written as a string.
  void text(const std::optional<std::string>& s) {
    if (!s) return w_.null();
    w_.string(next_++, *s);
  }
  // Id for a value record written directly in its member's place and never the target of a member
  // reference. The negative sign marks it, and using the common counter keeps its magnitude
  // unique: with next_ at 5 it returns -5 and leaves 6.
  int32_t nested() { return -(next_++); }
  void enumeration(const ClassDef& def, int32_t value) {
    w_.classRecord(nested(), def);
    w_.int32(value);
  }
  // With a version present, ambientLightColor gets id -6 and carries the class layout, and
  // lightColor gets -9 and names -6 as the source of its layout. The four floats follow in both
  // cases, in the order of kColorMembers.
  void color(const SerializableColor& c) {
    w_.classRecord(nested(), kColorClass);
    w_.single(c.r);
    w_.single(c.g);
    w_.single(c.b);
    w_.single(c.a);
  }
  void vector3(const SerializableVector3& v) {
    w_.classRecord(nested(), kVector3Class);
    w_.single(v.x);
    w_.single(v.y);
    w_.single(v.z);
  }
  void quaternion(const SerializableQuaternion& q) {
    w_.classRecord(nested(), kQuaternionClass);
    w_.single(q.x);
    w_.single(q.y);
    w_.single(q.z);
    w_.single(q.w);
  }
  // Queues a pointer to the material inside the optional, not a copy, and writes the reference
  // that stands for it.
  void materialRef(const std::optional<MaterialData>& m) {
    if (!m) return w_.null();
    w_.reference(queue({Queued::Material, 0, {}, nullptr, nullptr, &*m}));
  }

  // Member values carry no names, so the calls must follow kSlimeMembers exactly, in order and in
  // type. One call missing or swapped shifts the meaning of the values after it. For a record with
  // a version, child materials and no childObject, the version array gets id 4, the value records
  // -5 to -11 and the material array 12.
  void slime(const SlimeData& d) {
    w_.classRecord(kRootId, kSlimeClass);
    version(d.version);
    enumeration(kSlimeTypeClass, static_cast<int32_t>(d.slimeType));
    color(d.ambientLightColor);
    w_.boolean(d.overrideTextureHue);
    w_.single(d.textureHue);
    w_.boolean(d.applyInitialForces);
    w_.single(d.refractionLevel);
    w_.int32(d.MyTexture);
    w_.int32(d.SoundIndex);
    w_.single(d.velocityDecay);
    w_.single(d.stretchFactor);
    w_.single(d.tightnessFactor);
    w_.single(d.physicsSpeed);
    w_.single(d.materialStickiness);
    w_.single(d.relativeMovementConstraint);
    w_.single(d.fingerPressStrength);
    w_.boolean(d.isFixedDuringSwipe);
    enumeration(kFlipClass, static_cast<int32_t>(d.flipProtectionLevel));
    w_.single(d.fingerRadius);
    w_.single(d.fingerStrength);
    w_.boolean(d.isStickyBubble);
    w_.single(d.bubbleFrequency);
    // The three sound members still need a value each, because the class layout lists them.
    w_.null();  // audioMove
    w_.null();  // audioStart
    w_.null();  // audioStop
    w_.single(d.movementSoundDecayDuration);
    w_.boolean(d.isStartAudioPlaying);
    w_.boolean(d.hasLightData);
    enumeration(kLightKindDef, static_cast<int32_t>(d.lightType));
    w_.single(d.lightIntensity);
    color(d.lightColor);
    vector3(d.lightLocalPos);
    quaternion(d.lightLocalRotation);
    materialRef(d.slimeMat1);
    materialRef(d.slimeMat2);
    text(d.childObject);
    // An empty list is written as an array of length 0, which reads back as present; an absent one
    // is null.
    if (d.childMaterials)
      w_.reference(queue({Queued::Materials, 0, {}, nullptr, &*d.childMaterials, nullptr}));
    else
      w_.null();
    w_.int32(d.childCount);
    w_.boolean(d.allowChild3dRotation);
    w_.single(d.childScale);
  }

  // The length covers null slots too, while neighbouring nulls are merged into one record. For
  // null, null, material, null it writes a run of two, a reference and a single null, with a
  // length of 4.
  void materialArray(int32_t id, const std::vector<std::optional<MaterialData>>& list) {
    w_.classArray(id, static_cast<int32_t>(list.size()), "MaterialData", kGameLibraryId);
    uint32_t nulls = 0;
    for (const auto& m : list) {
      if (!m) {
        ++nulls;
        continue;
      }
      // The pending nulls must go out before the reference to keep the material in its slot. A
      // count of 0 writes nothing.
      w_.nulls(nulls);
      nulls = 0;
      materialRef(m);
    }
    // Nulls at the end have no material after them to trigger the write; without this call the
    // elements would fall short of the declared length.
    w_.nulls(nulls);
  }

  // Follows the order of kMaterialMembers for the same reason as slime(). Texts are written in
  // place, while the image and a version not met before join the queue that write() is working
  // through.
  void material(int32_t id, const MaterialData& m) {
    w_.classRecord(id, kMaterialClass);
    text(m.name);
    color(m.color);
    text(m.mainTx);
    text(m.normalTx);
    text(m.detailAlbedoTx);
    text(m.metallicTx);
    w_.single(m.smoothness);
    w_.single(m.smoothnessMetallic);
    w_.single(m.metallic);
    w_.single(m.normalScale);
    vector3(m.txOffset);
    vector3(m.txScale);
    w_.boolean(m.isEmission);
    color(m.emissionColor);
    bytes(m.userTexturePng);
    version(m.version);
  }

  nrbf::Writer w_;
  // Next free object id. Queued objects, strings and value records all draw from it, so no two
  // share a number.
  int32_t next_ = 1;
  // Entries are not removed once written; the loop in write() moves past them by index.
  std::vector<Queued> queue_;
  // Versions already queued, with the id of their byte array. Searched from the front by
  // version().
  std::vector<std::pair<FormatVersion, int32_t>> versions_;
};

// ---------------------------------------------------------------------------------------------
// Reading

class Resolver final : public nrbf::TypeResolver {
 public:
  // Answers from the same tables the writer uses, so the declared types have one source. Returns
  // false and leaves out untouched when the class or the member is unknown.
  bool memberType(std::string_view className, std::string_view member, nrbf::TypeInfo& out) const override {
    std::span<const MemberDef> members;
    // Tested before the class name, so one check covers the enumeration classes without listing
    // them.
    if (member == "value__") {
      members = kEnumMembers;
    } else if (className == "SlimeData") {
      members = kSlimeMembers;
    } else if (className == "MaterialData") {
      members = kMaterialMembers;
    } else if (className == "SerializableColor") {
      members = kColorMembers;
    } else if (className == "SerializableVector3") {
      members = kVector3Members;
    } else if (className == "SerializableQuaternion") {
      members = kQuaternionMembers;
    } else if (className == "AudioSourceData") {
      members = kAudioMembers;
    }
    // For an unknown class the span is still empty, so the loop does not run.
    for (const auto& m : members) {
      if (m.name != member) continue;
      out.type = m.type;
      out.primitive = m.primitive;
      out.className = m.className;
      out.libraryId = m.libraryId;
      return true;
    }
    return false;
  }
};

class Mapper {
 public:
  // Keeps a reference to the graph, which must outlive the Mapper. The budget is the number of
  // bytes that copied texts, images and material records may take in total.
  Mapper(const nrbf::Graph& g, std::size_t budget) : g_(g), budget_(budget) {}
  const std::string& error() const { return error_; }

  // Entry point of the mapping. On false, error() holds the reason and d may be partly filled, so
  // the caller must drop it. The kind is tested first, so that classOf() is asked about class
  // objects alone.
  bool root(SlimeData& d) {
    const auto& o = g_.objects[g_.root];
    if (o.kind != nrbf::ObjectKind::Class || g_.classOf(o).name != "SlimeData")
      return fail(fmt::format("the root object is {}, not a SlimeData", describe(o)));
    return slime(g_.root, d);
  }

 private:
  // Keeps the first message, which is the one closest to the cause, even if a caller further out
  // fails as well. It returns false in every case, so a check can end with "return fail(...)".
  bool fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return false;
  }

  std::string describe(const nrbf::Object& o) const {
    switch (o.kind) {
      case nrbf::ObjectKind::Class:
        return fmt::format("a '{}' (id {})", g_.classOf(o).name, o.id);
      case nrbf::ObjectKind::String:
        return fmt::format("a string (id {})", o.id);
      case nrbf::ObjectKind::PrimitiveArray:
      case nrbf::ObjectKind::Array:
        return fmt::format("an array (id {})", o.id);
    }
    return "an object";
  }
  // For an object value, v.object is an index into g_.objects, not the object's id from the file;
  // the id appears in the text through the other overload.
  std::string describe(const nrbf::Value& v) const {
    switch (v.kind) {
      case nrbf::ValueKind::Null:
        return "null";
      case nrbf::ValueKind::NullRun:
        return "a run of nulls";
      case nrbf::ValueKind::Primitive:
        return fmt::format("a {}", nrbf::primitiveTypeName(v.primitive));
      case nrbf::ValueKind::Object:
        return describe(g_.objects[v.object]);
    }
    return "a value";
  }
  // Builds the common type error, for example "member 'textureHue' of 'SlimeData' is null,
  // expected a Single".
  bool wrong(std::string_view cls, std::string_view member, const nrbf::Value& v, std::string_view expected) {
    return fail(fmt::format("member '{}' of '{}' is {}, expected {}", member, cls, describe(v), expected));
  }

  // Shared strings and arrays are copied once per use; the budget keeps a small file from
  // growing into a huge record that way.
  bool spend(std::size_t bytes) {
    // Compared before subtracting, because budget_ is unsigned and would wrap round to a huge
    // allowance.
    if (bytes > budget_)
      return fail(
          "the record's texts, images and materials would take more memory than the file can justify");
    budget_ -= bytes;
    return true;
  }

  // Tracks the objects being mapped, so a reference back to one of them is caught.
  bool enter(uint32_t index) {
    // Searches the current path alone. A material used in two slots is fine, since the first use
    // has left the path before the second begins; a material met again inside itself is not.
    for (int i = 0; i < depth_; ++i)
      if (path_[i] == index)
        return fail(fmt::format("reference cycle through object id {}", g_.objects[index].id));
    // Also keeps the write below inside path_, which has kMaxDepth entries.
    if (depth_ == kMaxDepth) return fail("records nested too deep");
    path_[depth_++] = index;
    return true;
  }
  // Pairs with a successful enter(). Error returns may skip it, because a failure ends the whole
  // mapping and the path is not used again.
  void leave() { --depth_; }

  // Calls fn(field, value) for each member whose name is in `names`; others are ignored.
  template <typename Fn>
  bool members(const nrbf::Object& o, std::span<const MemberDef> names, Fn&& fn) {
    // Takes names from the class layout in the file and values from the object, matched by
    // position. A member the file lacks produces no call, so its field keeps the value it had,
    // which is how older records with fewer members still load.
    const auto& meta = g_.classOf(o);
    auto values = g_.members(o);
    for (std::size_t j = 0; j < meta.members.size(); ++j) {
      std::string_view name = meta.members[j].name;
      int field = -1;
      // Quick path for files whose members stand in table order, as SlimeWriter writes them.
      if (j < names.size() && names[j].name == name) {
        field = static_cast<int>(j);
      } else {
        // Otherwise the member is looked up by name, so reordered layouts or ones with extra
        // members are read too. An unknown name leaves field at -1 and is skipped without an
        // error.
        for (std::size_t k = 0; k < names.size(); ++k)
          if (names[k].name == name) field = static_cast<int>(k);
      }
      // The first false from fn stops the walk and is passed up, so a bad member ends the mapping
      // at once.
      if (field >= 0 && !fn(field, values[j])) return false;
    }
    return true;
  }

  // The type must match exactly: an Int32 is not accepted where a Single is expected, and nothing
  // is converted.
  bool isPrim(const nrbf::Value& v, PrimitiveType t) const {
    return v.kind == nrbf::ValueKind::Primitive && v.primitive == t;
  }
  // Like single() and int32(), writes out after the type check, so a mismatch leaves the field as
  // it was and records an error naming the member.
  bool boolean(std::string_view cls, std::string_view m, const nrbf::Value& v, bool& out) {
    if (!isPrim(v, PrimitiveType::Boolean)) return wrong(cls, m, v, "a Boolean");
    out = v.b;
    return true;
  }
  bool single(std::string_view cls, std::string_view m, const nrbf::Value& v, float& out) {
    if (!isPrim(v, PrimitiveType::Single)) return wrong(cls, m, v, "a Single");
    out = v.f;
    return true;
  }
  bool int32(std::string_view cls, std::string_view m, const nrbf::Value& v, int32_t& out) {
    if (!isPrim(v, PrimitiveType::Int32)) return wrong(cls, m, v, "an Int32");
    out = static_cast<int32_t>(v.i);
    return true;
  }
  // An enumeration: a record with one Int32 "value__", or a plain Int32.
  template <typename E>
  bool enumeration(std::string_view cls, std::string_view m, const nrbf::Value& v, E& out) {
    int32_t n = 0;
    if (isPrim(v, PrimitiveType::Int32)) {
      n = static_cast<int32_t>(v.i);
    } else {
      // Null gives no object here and ends as an error, unlike for texts and materials, where null
      // means absent. The name of the class is not compared; a class with an Int32 "value__" is
      // enough.
      const nrbf::Object* o = classObject(v);
      // Needed because 0 is a valid enumeration value, so n alone cannot show that "value__" was
      // missing.
      bool found = false;
      if (o) {
        const auto& meta = g_.classOf(*o);
        for (std::size_t j = 0; j < meta.members.size(); ++j) {
          if (meta.members[j].name != "value__") continue;
          const auto& e = g_.members(*o)[j];
          if (!isPrim(e, PrimitiveType::Int32)) return wrong(meta.name, "value__", e, "an Int32");
          n = static_cast<int32_t>(e.i);
          found = true;
        }
      }
      if (!found) return wrong(cls, m, v, "an enumeration");
    }
    // The number is not compared with the named values, so one outside the enumeration is kept as
    // it is. That is well defined, since the enumerations used here have int32_t as their
    // underlying type.
    out = static_cast<E>(n);
    return true;
  }
  // Returns nullptr for anything but a class object, which lets callers join the null test and the
  // name test in one condition. The pointer leads into the graph.
  const nrbf::Object* classObject(const nrbf::Value& v) const {
    if (v.kind != nrbf::ValueKind::Object) return nullptr;
    const auto& o = g_.objects[v.object];
    return o.kind == nrbf::ObjectKind::Class ? &o : nullptr;
  }
  bool text(std::string_view cls, std::string_view m, const nrbf::Value& v, std::optional<std::string>& out) {
    if (v.kind == nrbf::ValueKind::Null) {
      out.reset();
      return true;
    }
    if (v.kind != nrbf::ValueKind::Object || g_.objects[v.object].kind != nrbf::ObjectKind::String)
      return wrong(cls, m, v, "a string");
    // Charged before the copy, so a text over the budget is never allocated.
    if (!spend(g_.objects[v.object].text.size())) return false;
    out.emplace(g_.objects[v.object].text);
    return true;
  }
  // Succeeds for null with present set to false, and for a one-dimensional byte array with present
  // set to true. That flag tells an absent array from an empty one. The result is a view without a
  // copy, so copying and charging the budget are left to the caller.
  bool byteArray(std::string_view cls, std::string_view m, const nrbf::Value& v,
                 std::span<const uint8_t>& out, bool& present) {
    present = false;
    if (v.kind == nrbf::ValueKind::Null) return true;
    if (v.kind == nrbf::ValueKind::Object) {
      const auto& o = g_.objects[v.object];
      if (o.kind == nrbf::ObjectKind::PrimitiveArray && o.element.primitive == PrimitiveType::Byte &&
          o.rank == 1) {
        out = o.raw;
        present = true;
        return true;
      }
    }
    return wrong(cls, m, v, "a byte array");
  }
  bool version(std::string_view cls, std::string_view m, const nrbf::Value& v,
               std::optional<FormatVersion>& out) {
    std::span<const uint8_t> b;
    bool present = false;
    if (!byteArray(cls, m, v, b, present)) return false;
    if (!present) {
      out.reset();
      return true;
    }
    // Must come before the three bytes are indexed. An empty array is an error here, while null is
    // a valid absent version.
    if (b.size() != 3)
      return fail(fmt::format("member '{}' of '{}' holds {} bytes, expected 3", m, cls, b.size()));
    out = FormatVersion{b[0], b[1], b[2]};
    return true;
  }
  bool png(std::string_view cls, std::string_view m, const nrbf::Value& v,
           std::optional<std::vector<uint8_t>>& out) {
    std::span<const uint8_t> b;
    bool present = false;
    if (!byteArray(cls, m, v, b, present)) return false;
    // Null costs nothing; a real image is charged by its size just before it is copied.
    if (present && !spend(b.size())) return false;
    if (present)
      out.emplace(b.begin(), b.end());
    else
      out.reset();
    return true;
  }

  // A value record: a class of the expected name whose members are all Single; null stays zero.
  bool floats(std::string_view cls, std::string_view m, const nrbf::Value& v, std::string_view valueClass,
              std::span<const MemberDef> names, float* out) {
    // Reads the members of a value record into out, at the position each has in names, so out
    // needs room for names.size() floats. Null succeeds and leaves out alone; the three callers
    // pass zeroed arrays, so null ends up as zeros.
    if (v.kind == nrbf::ValueKind::Null) return true;
    const nrbf::Object* o = classObject(v);
    if (!o || g_.classOf(*o).name != valueClass) return wrong(cls, m, v, fmt::format("a '{}'", valueClass));
    return members(*o, names, [&](int f, const nrbf::Value& e) {
      // Errors in here name the value class and its member, such as 'g' of 'SerializableColor',
      // instead of the outer member.
      return single(valueClass, names[static_cast<std::size_t>(f)].name, e, out[f]);
    });
  }
  bool color(std::string_view cls, std::string_view m, const nrbf::Value& v, SerializableColor& c) {
    float f[4] = {};
    if (!floats(cls, m, v, "SerializableColor", kColorMembers, f)) return false;
    // Assigned after the whole record has been read, so a failure leaves c unchanged. A channel
    // the file lacks is 0: a layout with just r = 1 gives (1, 0, 0, 0).
    c = {f[0], f[1], f[2], f[3]};
    return true;
  }
  bool vector3(std::string_view cls, std::string_view m, const nrbf::Value& v, SerializableVector3& out) {
    float f[3] = {};
    if (!floats(cls, m, v, "SerializableVector3", kVector3Members, f)) return false;
    out = {f[0], f[1], f[2]};
    return true;
  }
  bool quaternion(std::string_view cls, std::string_view m, const nrbf::Value& v,
                  SerializableQuaternion& out) {
    // Starts as four zeros, so a null rotation is stored as (0, 0, 0, 0), not as the identity
    // rotation.
    float f[4] = {};
    if (!floats(cls, m, v, "SerializableQuaternion", kQuaternionMembers, f)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
  }

  // Maps one material, for a single member or for an array slot. Null leaves it absent.
  bool materialValue(std::string_view cls, std::string_view m, const nrbf::Value& v,
                     std::optional<MaterialData>& out) {
    out.reset();
    if (v.kind == nrbf::ValueKind::Null) return true;
    // A value that is no object skips enter() here, but it also fails the class test below, so
    // leave() is never reached without its enter().
    if (v.kind == nrbf::ValueKind::Object && !enter(v.object)) return false;
    const nrbf::Object* o = classObject(v);
    if (!o || g_.classOf(*o).name != "MaterialData") return wrong(cls, m, v, "a 'MaterialData'");
    // A fixed charge per use, in addition to what its texts and image cost. A file can refer to
    // one material from many slots, and each of them becomes a full copy.
    if (!spend(sizeof(MaterialData))) return false;
    out.emplace();
    bool ok = material(*o, *out);
    leave();
    return ok;
  }

  // Runs for one MaterialData that materialValue() has already checked and entered. members()
  // hands over the table index, which selects the field and the expected type; members missing
  // from the file stay zero or absent.
  bool material(const nrbf::Object& o, MaterialData& d) {
    constexpr std::string_view c = "MaterialData";
    return members(o, kMaterialMembers, [&](int f, const nrbf::Value& v) {
      std::string_view m = kMaterialMembers[f].name;
      switch (static_cast<MaterialField>(f)) {
        case kName:
          return text(c, m, v, d.name);
        case kColor:
          return color(c, m, v, d.color);
        case kMainTx:
          return text(c, m, v, d.mainTx);
        case kNormalTx:
          return text(c, m, v, d.normalTx);
        case kDetailAlbedoTx:
          return text(c, m, v, d.detailAlbedoTx);
        case kMetallicTx:
          return text(c, m, v, d.metallicTx);
        case kSmoothness:
          return single(c, m, v, d.smoothness);
        case kSmoothnessMetallic:
          return single(c, m, v, d.smoothnessMetallic);
        case kMetallic:
          return single(c, m, v, d.metallic);
        case kNormalScale:
          return single(c, m, v, d.normalScale);
        case kTxOffset:
          return vector3(c, m, v, d.txOffset);
        case kTxScale:
          return vector3(c, m, v, d.txScale);
        case kIsEmission:
          return boolean(c, m, v, d.isEmission);
        case kEmissionColor:
          return color(c, m, v, d.emissionColor);
        case kUserTexturePng:
          return png(c, m, v, d.userTexturePng);
        case kMaterialVersion:
          return version(c, m, v, d.version);
        // Never arrives as an index; it is listed so that the switch names each enumerator and a
        // compiler can warn when a new one is left out.
        case kMaterialFieldCount:
          break;
      }
      return true;
    });
  }

  bool materialArray(std::string_view cls, std::string_view m, const nrbf::Value& v,
                     std::optional<std::vector<std::optional<MaterialData>>>& out) {
    out.reset();
    if (v.kind == nrbf::ValueKind::Null) return true;
    if (v.kind != nrbf::ValueKind::Object) return wrong(cls, m, v, "an array of 'MaterialData'");
    if (!enter(v.object)) return false;
    const auto& a = g_.objects[v.object];
    // An array declared with plain object elements is accepted as well, because materialValue()
    // checks the class of each element anyway.
    bool classElements = a.element.type == BinaryType::Class || a.element.type == BinaryType::Object;
    if (a.kind != nrbf::ObjectKind::Array || a.rank != 1 || !classElements)
      return wrong(cls, m, v, "an array of 'MaterialData'");
    // Tested before reserve(), so a length taken from the file cannot cause a huge allocation.
    if (a.length > MAX_CHILD_MATERIALS)
      return fail(fmt::format("member '{}' of '{}' holds {} materials, more than {}", m, cls, a.length,
                              MAX_CHILD_MATERIALS));
    auto& list = out.emplace();
    list.reserve(a.length);
    // The elements are a slice of the graph's common value list. Its count can be smaller than the
    // length, because a run of nulls is one value: a run of two, a material and a null are three
    // values for four slots.
    for (const auto& e : std::span<const nrbf::Value>(g_.values.data() + a.first, a.count)) {
      if (e.kind == nrbf::ValueKind::NullRun) {
        // For a run, the object field holds the number of nulls instead of an index. The slots
        // added by resize() are absent materials.
        list.resize(list.size() + e.object);
        continue;
      }
      // The slot is filled in place; the reference stays good because materialValue() does not
      // touch the list.
      auto& slot = list.emplace_back();
      if (!materialValue(cls, m, e, slot)) return false;
    }
    leave();
    return true;
  }

  // Fills d member by member from a class already known to be SlimeData. The object stays on the
  // path meanwhile, so a member that leads back to the root is reported as a cycle.
  bool slime(uint32_t index, SlimeData& d) {
    if (!enter(index)) return false;
    constexpr std::string_view c = "SlimeData";
    bool ok = members(g_.objects[index], kSlimeMembers, [&](int f, const nrbf::Value& v) {
      std::string_view m = kSlimeMembers[f].name;
      switch (static_cast<SlimeField>(f)) {
        case kVersion:
          return version(c, m, v, d.version);
        case kSlimeType:
          return enumeration(c, m, v, d.slimeType);
        case kAmbientLightColor:
          return color(c, m, v, d.ambientLightColor);
        case kOverrideTextureHue:
          return boolean(c, m, v, d.overrideTextureHue);
        case kTextureHue:
          return single(c, m, v, d.textureHue);
        case kApplyInitialForces:
          return boolean(c, m, v, d.applyInitialForces);
        case kRefractionLevel:
          return single(c, m, v, d.refractionLevel);
        case kMyTexture:
          return int32(c, m, v, d.MyTexture);
        case kSoundIndex:
          return int32(c, m, v, d.SoundIndex);
        case kVelocityDecay:
          return single(c, m, v, d.velocityDecay);
        case kStretchFactor:
          return single(c, m, v, d.stretchFactor);
        case kTightnessFactor:
          return single(c, m, v, d.tightnessFactor);
        case kPhysicsSpeed:
          return single(c, m, v, d.physicsSpeed);
        case kMaterialStickiness:
          return single(c, m, v, d.materialStickiness);
        case kRelativeMovementConstraint:
          return single(c, m, v, d.relativeMovementConstraint);
        case kFingerPressStrength:
          return single(c, m, v, d.fingerPressStrength);
        case kIsFixedDuringSwipe:
          return boolean(c, m, v, d.isFixedDuringSwipe);
        case kFlipProtectionLevel:
          return enumeration(c, m, v, d.flipProtectionLevel);
        case kFingerRadius:
          return single(c, m, v, d.fingerRadius);
        case kFingerStrength:
          return single(c, m, v, d.fingerStrength);
        case kIsStickyBubble:
          return boolean(c, m, v, d.isStickyBubble);
        case kBubbleFrequency:
          return single(c, m, v, d.bubbleFrequency);
        // Accepted without a type check, so a sound record, null or anything else passes.
        case kAudioMove:
        case kAudioStart:
        case kAudioStop:
          return true;  // sound references are ignored
        case kMovementSoundDecayDuration:
          return single(c, m, v, d.movementSoundDecayDuration);
        case kIsStartAudioPlaying:
          return boolean(c, m, v, d.isStartAudioPlaying);
        case kHasLightData:
          return boolean(c, m, v, d.hasLightData);
        case kLightType:
          return enumeration(c, m, v, d.lightType);
        case kLightIntensity:
          return single(c, m, v, d.lightIntensity);
        case kLightColor:
          return color(c, m, v, d.lightColor);
        case kLightLocalPos:
          return vector3(c, m, v, d.lightLocalPos);
        case kLightLocalRotation:
          return quaternion(c, m, v, d.lightLocalRotation);
        case kSlimeMat1:
          return materialValue(c, m, v, d.slimeMat1);
        case kSlimeMat2:
          return materialValue(c, m, v, d.slimeMat2);
        case kChildObject:
          return text(c, m, v, d.childObject);
        case kChildMaterials:
          return materialArray(c, m, v, d.childMaterials);
        case kChildCount:
          return int32(c, m, v, d.childCount);
        case kAllowChild3dRotation:
          return boolean(c, m, v, d.allowChild3dRotation);
        case kChildScale:
          return single(c, m, v, d.childScale);
        case kSlimeFieldCount:
          break;
      }
      return true;
    });
    leave();
    return ok;
  }

  // A normal record needs three levels: the slime, its material array and a material in it.
  static constexpr int kMaxDepth = 8;
  const nrbf::Graph& g_;
  std::size_t budget_;
  // Indices of the objects being mapped, outermost first; the first depth_ entries count.
  uint32_t path_[kMaxDepth] = {};
  int depth_ = 0;
  std::string error_;
};

}  // namespace

// Bounds for nrbf::read(), which runs before the Mapper applies its own budget and depth. The
// shifts come to 16,777,216 for array length, 1,048,576 for string bytes and 262,144 for objects.
nrbf::Limits SlimeStreamLimits() {
  nrbf::Limits l;
  l.maxDepth = 16;
  l.maxArrayLength = 1u << 24;
  l.maxStringBytes = 1u << 20;
  l.maxMembers = 1024;
  l.maxObjects = 1u << 18;
  l.maxRank = 8;
  return l;
}

const nrbf::TypeResolver& SlimeTypeResolver() {
  // Built on first use and shared from then on. It holds no data and its method is const, so
  // sharing needs no lock.
  static const Resolver resolver;
  return resolver;
}

// Maps a graph that has been read already, without the version fix-up, which ParseSlimeStream()
// adds.
SlimeReadResult SlimeFromGraph(const nrbf::Graph& graph, std::size_t streamBytes) {
  SlimeReadResult r;
  // Eight times the stream size plus 1 MiB: a stream of 1,000 bytes may grow to 8,000 + 1,048,576
  // = 1,056,576 bytes. The fixed part leaves small files room for their material records.
  Mapper mapper(graph, streamBytes * 8 + (std::size_t{1} << 20));
  // Starts from zeros, not from the defaults of a new slime, so a member the file lacks reads as
  // 0, false or absent.
  SlimeData d = SlimeData::Empty();
  // On failure the half-filled d is dropped, so data is set for a complete record alone.
  if (!mapper.root(d)) {
    r.error = mapper.error();
    return r;
  }
  r.data = std::move(d);
  return r;
}

SlimeReadResult ParseSlimeStream(std::span<const uint8_t> stream) {
  auto read = nrbf::read(stream, SlimeStreamLimits(), &SlimeTypeResolver());
  if (!read) return {std::nullopt, std::move(read.error)};
  auto r = SlimeFromGraph(read.graph, stream.size());
  // Runs once mapping has succeeded, since it needs both the version and hasLightData, which may
  // come in any order in the file.
  if (r.data) r.data->OnDeserializingMethod();
  return r;
}

SlimeReadResult ParseSlimeFile(std::span<const uint8_t> file) {
  // Must come first, because subspan() with an offset beyond the end is undefined. A file of
  // exactly the header size passes and hands an empty stream to the reader.
  if (file.size() < SLIME_HEADER_SIZE)
    return {std::nullopt, fmt::format("the file holds {} bytes, fewer than the {}-byte header", file.size(),
                                      SLIME_HEADER_SIZE)};
  return ParseSlimeStream(file.subspan(SLIME_HEADER_SIZE));
}

// Turns a failure into a log line and an empty result; name serves the message alone. Callers that
// need the error text use ParseSlimeFile().
std::optional<SlimeData> ReadSlimeFile(std::span<const uint8_t> file, std::string_view name) {
  auto r = ParseSlimeFile(file);
  if (!r) engine::log::errorf("Unable to read slime file '{}': {}", name, r.error);
  return std::move(r.data);
}

// Gives the bare record stream that ParseSlimeStream() takes, without the file header. The reserve
// just saves regrowth and sets no limit.
std::string WriteSlimeStream(const SlimeData& data) {
  std::string out;
  out.reserve(2048);
  SlimeWriter(out).write(data);
  return out;
}

// Puts the header in front of the same stream. ParseSlimeFile() skips SLIME_HEADER_SIZE bytes, so
// the file code and the three version bytes must add up to that size.
std::string WriteSlimeFile(const SlimeData& data) {
  std::string out;
  out.reserve(2048);
  out.append(reinterpret_cast<const char*>(FILE_CODE.data()), FILE_CODE.size());
  // The header carries the version of this writer, while the record inside keeps data.version; the
  // two differ when a record loaded from a 1.4.0 file is saved again.
  out.push_back(static_cast<char>(CURRENT_VERSION.major));
  out.push_back(static_cast<char>(CURRENT_VERSION.minor));
  out.push_back(static_cast<char>(CURRENT_VERSION.patch));
  SlimeWriter(out).write(data);
  return out;
}

}  // namespace game
