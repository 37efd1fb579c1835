// Stream reader: a cursor with a sticky failure flag, and a recursive record parser that never
// allocates more than the remaining bytes can fill.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "game/data/nrbf/nrbf.h"

namespace game::nrbf {

// The switch has no default, so a compiler that warns about unhandled enumerators points at a kind
// added later. The parser casts raw stream bytes to RecordType before checking them; a byte such
// as 200 matches no case and ends at "Unknown". The header record is the one kind whose text
// differs from its enumerator.
std::string_view recordTypeName(RecordType type) {
  switch (type) {
    case RecordType::SerializedStreamHeader:
      return "SerializationHeaderRecord";
    case RecordType::ClassWithId:
      return "ClassWithId";
    case RecordType::SystemClassWithMembers:
      return "SystemClassWithMembers";
    case RecordType::ClassWithMembers:
      return "ClassWithMembers";
    case RecordType::SystemClassWithMembersAndTypes:
      return "SystemClassWithMembersAndTypes";
    case RecordType::ClassWithMembersAndTypes:
      return "ClassWithMembersAndTypes";
    case RecordType::BinaryObjectString:
      return "BinaryObjectString";
    case RecordType::BinaryArray:
      return "BinaryArray";
    case RecordType::MemberPrimitiveTyped:
      return "MemberPrimitiveTyped";
    case RecordType::MemberReference:
      return "MemberReference";
    case RecordType::ObjectNull:
      return "ObjectNull";
    case RecordType::MessageEnd:
      return "MessageEnd";
    case RecordType::BinaryLibrary:
      return "BinaryLibrary";
    case RecordType::ObjectNullMultiple256:
      return "ObjectNullMultiple256";
    case RecordType::ObjectNullMultiple:
      return "ObjectNullMultiple";
    case RecordType::ArraySinglePrimitive:
      return "ArraySinglePrimitive";
    case RecordType::ArraySingleObject:
      return "ArraySingleObject";
    case RecordType::ArraySingleString:
      return "ArraySingleString";
    case RecordType::MethodCall:
      return "MethodCall";
    case RecordType::MethodReturn:
      return "MethodReturn";
  }
  return "Unknown";
}

// None is listed to keep the switch complete and shares "Unknown" with values outside the
// enumeration.
std::string_view primitiveTypeName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
      return "Boolean";
    case PrimitiveType::Byte:
      return "Byte";
    case PrimitiveType::Char:
      return "Char";
    case PrimitiveType::Decimal:
      return "Decimal";
    case PrimitiveType::Double:
      return "Double";
    case PrimitiveType::Int16:
      return "Int16";
    case PrimitiveType::Int32:
      return "Int32";
    case PrimitiveType::Int64:
      return "Int64";
    case PrimitiveType::SByte:
      return "SByte";
    case PrimitiveType::Single:
      return "Single";
    case PrimitiveType::TimeSpan:
      return "TimeSpan";
    case PrimitiveType::DateTime:
      return "DateTime";
    case PrimitiveType::UInt16:
      return "UInt16";
    case PrimitiveType::UInt32:
      return "UInt32";
    case PrimitiveType::UInt64:
      return "UInt64";
    case PrimitiveType::Null:
      return "Null";
    case PrimitiveType::String:
      return "String";
    case PrimitiveType::None:
      break;
  }
  return "Unknown";
}

std::string_view binaryTypeName(BinaryType type) {
  switch (type) {
    case BinaryType::Primitive:
      return "Primitive";
    case BinaryType::String:
      return "String";
    case BinaryType::Object:
      return "Object";
    case BinaryType::SystemClass:
      return "SystemClass";
    case BinaryType::Class:
      return "Class";
    case BinaryType::ObjectArray:
      return "ObjectArray";
    case BinaryType::StringArray:
      return "StringArray";
    case BinaryType::PrimitiveArray:
      return "PrimitiveArray";
  }
  return "Unknown";
}

// The sizes must agree with the bytes that Parser::primitive() consumes for the same type. Zero
// tells primitiveElements() that elements vary in length and must be decoded one by one: a Char
// takes one to four UTF-8 bytes and a Decimal is length-prefixed text.
std::size_t primitiveSize(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
      return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
      return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
      return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      return 8;
    default:
      return 0;
  }
}

namespace {

// Accepts 1 to 3 and 5 to 16. Null (17) and String (18) have enumerators but are refused here,
// because primitive() has no way to decode them.
bool validPrimitive(uint8_t v) { return v >= 1 && v <= 16 && v != 4; }

/// Bounds-checked little-endian reads; the first failure sticks and later reads give zeros.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool failed() const { return failed_; }
  std::size_t offset() const { return pos_; }
  // Gives 0 after a failure, so count checks made against it also refuse once the cursor has
  // failed.
  std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }

  // Compares with what is left instead of computing pos_ + n, which could wrap for a huge n. The
  // subtraction cannot wrap because pos_ never passes the end.
  bool need(std::size_t n) {
    if (failed_ || n > bytes_.size() - pos_) failed_ = true;
    return !failed_;
  }
  uint8_t u8() { return need(1) ? bytes_[pos_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(le(2)); }
  uint32_t u32() { return static_cast<uint32_t>(le(4)); }
  uint64_t u64() { return le(8); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  // The result points into the input and copies nothing. On failure it is empty, which looks the
  // same as a take of 0 bytes, so callers must ask failed().
  std::span<const uint8_t> take(std::size_t n) {
    if (!need(n)) return {};
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  /// 7-bit encoded length, at most five bytes and below 2^31; -1 when malformed.
  int64_t length7() {
    // Each byte gives seven bits, lowest group first, and its top bit says that another byte
    // follows. For example AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
      uint8_t b = u8();
      if (failed_) return -1;
      // Four bytes already supply 28 bits, so the fifth may add three more (mask 0x07) to stay
      // below 2^31. The mask 0xF8 also refuses a continuation bit here, so there is no sixth byte.
      if (i == 4 && (b & 0xF8) != 0) return -1;
      value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) return value;
    }
    return -1;
  }

 private:
  // Checks all n bytes before reading, so a value cut off by the end of the stream gives 0 and
  // leaves pos_ where it was.
  uint64_t le(int n) {
    if (!need(static_cast<std::size_t>(n))) return 0;
    uint64_t v = 0;
    // Copying n bytes to the start of a zeroed 64-bit value puts them in the low end only on a
    // little-endian machine; others assemble the value by shifts.
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, bytes_.data() + pos_, static_cast<std::size_t>(n));
    } else {
      for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    }
    pos_ += static_cast<std::size_t>(n);
    return v;
  }

  std::span<const uint8_t> bytes_;
  // Moves forward only after need() has succeeded, so it stays within 0 and bytes_.size().
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// Fills the graph in two passes. parse() walks the records, and object() and valueRecord() call
// each other for records nested in place; resolve() then turns reference ids into object indices.
// Methods return false on failure, and the caller must return at once, since the graph is then
// incomplete. With a non-null lines_ the same walk also produces the listing.
class Parser {
 public:
  Parser(std::span<const uint8_t> bytes, const Limits& limits, const TypeResolver* resolver, Graph& graph,
         std::vector<RecordLine>* lines)
      : in_(bytes), limits_(limits), resolver_(resolver), g_(graph), lines_(lines) {}

  // resolve() runs only after a complete parse, because a reference may name an object that comes
  // later in the stream.
  bool run(std::string& error) {
    bool ok = parse() && resolve();
    if (!ok) error = error_.empty() ? fmt::format("stream ends early at offset {}", in_.offset()) : error_;
    return ok;
  }

 private:
  // Sets the error (first one wins) and returns false.
  bool fail(std::string_view what) {
    // The offset is that of the record or raw value being read, not the cursor's, so a message
    // leads to the start of the faulty item.
    if (error_.empty()) error_ = fmt::format("{} at offset {}", what, recordStart_);
    return false;
  }
  // Used when the cursor has failed or when a declared count cannot fit in the remaining bytes. It
  // returns false so that callers can return it directly.
  bool truncated() {
    if (error_.empty())
      error_ = fmt::format("stream ends early at offset {} (record at {})", in_.offset(), recordStart_);
    return false;
  }
  // Callers test lines_ before the call as well, because arguments such as prefix() and describe()
  // build strings that a plain read has no use for.
  template <typename... A>
  void line(int depth, fmt::format_string<A...> f, A&&... args) {
    if (lines_) lines_->push_back({recordStart_, depth, fmt::format(f, std::forward<A>(args)...)});
  }
  // Members give "name: " and array elements "[3]: "; top-level records have no name and get no
  // prefix.
  std::string prefix(std::string_view member) const {
    return member.empty() ? std::string() : fmt::format("{}: ", member);
  }

  bool parse() {
    // A record takes at least a few bytes; these guesses only save regrowth.
    g_.objects.reserve(std::min<std::size_t>(in_.remaining() / 24 + 4, limits_.maxObjects));
    g_.values.reserve(in_.remaining() / 8 + 8);
    g_.classes.reserve(8);
    recordStart_ = in_.offset();
    // Zero is both the header's type byte and what a failed read returns, so the failure check has
    // to come before the comparison; otherwise an empty stream would pass as a header.
    uint8_t t = in_.u8();
    if (in_.failed()) return truncated();
    if (t != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
      return fail(fmt::format("stream does not start with a SerializationHeaderRecord (record type {})", t));
    g_.rootId = in_.i32();
    g_.headerId = in_.i32();
    g_.majorVersion = in_.i32();
    g_.minorVersion = in_.i32();
    // One check covers the four reads above, since a cursor failure sticks.
    if (in_.failed()) return truncated();
    if (lines_)
      line(0, "SerializationHeaderRecord rootId={} headerId={} version={}.{}", g_.rootId, g_.headerId,
           g_.majorVersion, g_.minorVersion);
    if (g_.majorVersion != 1 || g_.minorVersion != 0)
      return fail(fmt::format("unsupported stream version {}.{}", g_.majorVersion, g_.minorVersion));
    for (;;) {
      recordStart_ = in_.offset();
      uint8_t b = in_.u8();
      if (in_.failed()) return truncated();
      auto type = static_cast<RecordType>(b);
      switch (type) {
        // The only successful way out of the loop: a stream that stops without MessageEnd is
        // reported as truncated, and bytes after this record are not looked at.
        case RecordType::MessageEnd:
          if (lines_) line(0, "MessageEnd");
          return true;
        case RecordType::BinaryLibrary:
          if (!library(0)) return false;
          break;
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString: {
          // The index is dropped because a top-level object is reached by its id, as the root or
          // through a reference, once resolve() has run.
          uint32_t index = 0;
          if (!object(type, 0, {}, index)) return false;
          break;
        }
        case RecordType::MethodCall:
        case RecordType::MethodReturn:
          return fail(fmt::format("remote method record {} is not supported", recordTypeName(type)));
        // Nulls, references and typed primitives land here too: they stand for values and need a
        // member or element to go into.
        default:
          return fail(fmt::format("unexpected {} record (type {}) between objects", recordTypeName(type), b));
      }
    }
  }

  // The name and id go to the listing but not into the graph. A failed id read is noticed by
  // lengthPrefixed(), because the failure sticks.
  bool library(int depth) {
    int32_t id = in_.i32();
    std::string_view name;
    if (!lengthPrefixed(name)) return false;
    if (lines_) line(depth, "BinaryLibrary libraryId={} '{}'", id, name);
    return true;
  }

  bool lengthPrefixed(std::string_view& out) {
    int64_t n = in_.length7();
    // length7() gives -1 both for a cut-off stream and for bad bits, so the cursor is asked first
    // to choose the right message.
    if (in_.failed()) return truncated();
    if (n < 0) return fail("malformed string length");
    // The limit is checked before the bytes are taken, so an oversized length is reported as such
    // even when the stream is also too short for it.
    if (static_cast<uint64_t>(n) > limits_.maxStringBytes)
      return fail(fmt::format("string of {} bytes exceeds the limit of {}", n, limits_.maxStringBytes));
    auto s = in_.take(static_cast<std::size_t>(n));
    if (in_.failed()) return truncated();
    // The view refers to the input's own bytes, is not null-terminated and is not checked for
    // valid UTF-8.
    out = {reinterpret_cast<const char*>(s.data()), s.size()};
    return true;
  }

  // Reads the extra data that follows a binary type byte: one byte for primitives, a name for
  // system classes, a name and library id for other classes, nothing for the rest. Reading too
  // much or too little here would shift everything after it.
  bool typeInfo(BinaryType type, TypeInfo& out) {
    out.type = type;
    out.known = true;
    switch (type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: {
        uint8_t p = in_.u8();
        if (in_.failed()) return truncated();
        if (!validPrimitive(p)) return fail(fmt::format("invalid primitive type {}", p));
        out.primitive = static_cast<PrimitiveType>(p);
        return true;
      }
      case BinaryType::SystemClass:
        return lengthPrefixed(out.className);
      case BinaryType::Class:
        if (!lengthPrefixed(out.className)) return false;
        out.libraryId = in_.i32();
        return in_.failed() ? truncated() : true;
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray:
        return true;
    }
    return fail(fmt::format("invalid binary type {}", static_cast<int>(type)));
  }

  static std::string describe(const TypeInfo& t) {
    switch (t.type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        return fmt::format("{}({})", binaryTypeName(t.type), primitiveTypeName(t.primitive));
      case BinaryType::Class:
        return fmt::format("Class({} @lib {})", t.className, t.libraryId);
      case BinaryType::SystemClass:
        return fmt::format("SystemClass({})", t.className);
      default:
        return std::string(binaryTypeName(t.type));
    }
  }

  // The index handed back stays valid while the vector grows, whereas a pointer into g_.objects
  // would not. The limit also keeps indices below UINT32_MAX, the value reserved for kUnresolved.
  bool addObject(const Object& o, uint32_t& index) {
    if (g_.objects.size() >= limits_.maxObjects)
      return fail(fmt::format("more than {} objects", limits_.maxObjects));
    index = static_cast<uint32_t>(g_.objects.size());
    g_.objects.push_back(o);
    return true;
  }

  // Reads one object record whose type byte has been read.
  bool object(RecordType type, uint32_t depth, std::string_view member, uint32_t& index) {
    // Bounds the recursion through classMembers() and recordElements(). Top-level objects have
    // depth 0, so with a limit of 32 a record at depth 32 is still read and one at 33 is refused.
    if (depth > limits_.maxDepth) return fail(fmt::format("records nested deeper than {}", limits_.maxDepth));
    switch (type) {
      case RecordType::ClassWithId:
        return classWithId(depth, member, index);
      case RecordType::SystemClassWithMembers:
        return classRecord(type, false, true, depth, member, index);
      case RecordType::ClassWithMembers:
        return classRecord(type, false, false, depth, member, index);
      case RecordType::SystemClassWithMembersAndTypes:
        return classRecord(type, true, true, depth, member, index);
      case RecordType::ClassWithMembersAndTypes:
        return classRecord(type, true, false, depth, member, index);
      case RecordType::BinaryObjectString: {
        Object o;
        o.kind = ObjectKind::String;
        o.record = type;
        o.id = in_.i32();
        if (!lengthPrefixed(o.text)) return false;
        if (lines_)
          line(static_cast<int>(depth), "{}BinaryObjectString id={} '{}'", prefix(member), o.id, o.text);
        return addObject(o, index);
      }
      case RecordType::ArraySinglePrimitive: {
        Object o;
        o.record = type;
        o.id = in_.i32();
        int32_t length = in_.i32();
        uint8_t p = in_.u8();
        if (in_.failed()) return truncated();
        if (!validPrimitive(p)) return fail(fmt::format("invalid primitive type {}", p));
        // This record kind implies primitive elements, so the element type is filled in here
        // rather than read with typeInfo().
        o.element.type = BinaryType::Primitive;
        o.element.primitive = static_cast<PrimitiveType>(p);
        o.element.known = true;
        if (!arrayLength(length, o)) return false;
        if (lines_)
          line(static_cast<int>(depth), "{}ArraySinglePrimitive id={} {} length={}", prefix(member), o.id,
               primitiveTypeName(o.element.primitive), o.length);
        return primitiveElements(o, depth, index);
      }
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        Object o;
        o.record = type;
        o.id = in_.i32();
        int32_t length = in_.i32();
        if (in_.failed()) return truncated();
        // The record carries no element type; its kind alone decides between Object and String.
        o.element.type = type == RecordType::ArraySingleObject ? BinaryType::Object : BinaryType::String;
        o.element.known = true;
        if (!arrayLength(length, o)) return false;
        if (lines_)
          line(static_cast<int>(depth), "{}{} id={} length={}", prefix(member), recordTypeName(type), o.id,
               o.length);
        return recordElements(o, depth, index);
      }
      case RecordType::BinaryArray:
        return binaryArray(depth, member, index);
      default:
        return fail(fmt::format("{} record where an object was expected", recordTypeName(type)));
    }
  }

  // Takes the signed value so that a negative length is reported instead of turning into a huge
  // unsigned one. Zero is allowed, and so is a length equal to the limit.
  bool arrayLength(int64_t length, Object& o) {
    if (length < 0) return fail(fmt::format("negative array length {}", length));
    if (length > limits_.maxArrayLength)
      return fail(
          fmt::format("array of {} elements exceeds the limit of {}", length, limits_.maxArrayLength));
    o.length = static_cast<uint32_t>(length);
    return true;
  }

  // Reads, in this order, the object id, class name, member count, all member names, the types if
  // present, and the library id for non-system classes. The record describes the class and is also
  // its first object, so the member values follow directly.
  bool classRecord(RecordType type, bool withTypes, bool system, uint32_t depth, std::string_view member,
                   uint32_t& index) {
    ClassMeta meta;
    meta.system = system;
    meta.objectId = in_.i32();
    if (!lengthPrefixed(meta.name)) return false;
    int32_t count = in_.i32();
    if (in_.failed()) return truncated();
    if (count < 0 || static_cast<uint32_t>(count) > limits_.maxMembers)
      return fail(fmt::format("class '{}' declares {} members", meta.name, count));
    // Each member name takes at least its one length byte, so a count above the remaining bytes
    // cannot be met. Checking this first keeps the resize below in proportion to the input.
    if (static_cast<std::size_t>(count) > in_.remaining()) return truncated();
    meta.members.resize(static_cast<std::size_t>(count));
    for (auto& m : meta.members)
      if (!lengthPrefixed(m.name)) return false;
    if (withTypes) {
      // The type bytes of all members come first as one block, and the extra data for those types
      // follows as a second block, so the two loops cannot be merged.
      for (auto& m : meta.members) {
        uint8_t b = in_.u8();
        if (in_.failed()) return truncated();
        if (b > static_cast<uint8_t>(BinaryType::PrimitiveArray))
          return fail(fmt::format("invalid binary type {}", b));
        m.type.type = static_cast<BinaryType>(b);
      }
      for (auto& m : meta.members)
        if (!typeInfo(m.type.type, m.type)) return false;
    } else if (resolver_) {
      for (auto& m : meta.members) {
        TypeInfo t;
        // Members the resolver does not know keep known == false, and classMembers() then expects
        // a full record for their value. A wrong answer here makes the reader misread the bytes
        // that follow.
        if (resolver_->memberType(meta.name, m.name, t)) {
          m.type = t;
          m.type.known = true;
        }
      }
    }
    // System classes have no library id in the stream; reading one would consume the first bytes
    // of the member values.
    if (!system) meta.libraryId = in_.i32();
    if (in_.failed()) return truncated();
    if (lines_) {
      if (lines_)
        line(static_cast<int>(depth), "{}{} id={} '{}' members={} libraryId={}", prefix(member),
             recordTypeName(type), meta.objectId, meta.name, meta.members.size(), meta.libraryId);
      std::string types;
      for (const auto& m : meta.members)
        types +=
            fmt::format("{}{}={}", types.empty() ? "" : ", ", m.name, m.type.known ? describe(m.type) : "?");
      if (lines_) line(static_cast<int>(depth) + 1, "member types: {}", types);
    }
    // Ids must be unique among descriptions, since ClassWithId finds a class by this id and
    // findClass() relies on it to keep its map in step.
    uint32_t existing = 0;
    if (findClass(meta.objectId, existing))
      return fail(fmt::format("class record id {} is used twice", meta.objectId));
    // The class is stored before its members are read, so that a member nested in place can
    // already refer to it with ClassWithId, as a list node holding the next node does.
    g_.classes.push_back(std::move(meta));
    Object o;
    o.record = type;
    o.id = g_.classes.back().objectId;
    o.classIndex = static_cast<uint32_t>(g_.classes.size() - 1);
    return classMembers(o, depth, index);
  }

  // Few classes are searched in order; many through a map, so a hostile stream stays linear.
  static constexpr std::size_t kLinearClasses = 16;
  // Returns the index of the description whose first object had this id, and leaves the output
  // alone when there is none.
  bool findClass(int32_t id, uint32_t& index) {
    if (g_.classes.size() <= kLinearClasses) {
      for (uint32_t i = 0; i < g_.classes.size(); ++i)
        if (g_.classes[i].objectId == id) return index = i, true;
      return false;
    }
    // The map is filled only when needed and catches up from its own size: the first lookup with
    // 17 classes adds indices 0 to 16, later ones add just the new classes. This works because ids
    // are unique; a duplicate would not enter the map and its size would lag behind.
    for (auto i = static_cast<uint32_t>(metaById_.size()); i < g_.classes.size(); ++i)
      metaById_.emplace(g_.classes[i].objectId, i);
    auto it = metaById_.find(id);
    if (it == metaById_.end()) return false;
    index = it->second;
    return true;
  }

  // The record has its own object id plus the id of an earlier object whose record described the
  // class. If object 3 described it, id=7 with metadataId=3 reuses those member names and types,
  // and only the values follow.
  bool classWithId(uint32_t depth, std::string_view member, uint32_t& index) {
    Object o;
    o.record = RecordType::ClassWithId;
    o.id = in_.i32();
    int32_t metadataId = in_.i32();
    if (in_.failed()) return truncated();
    if (!findClass(metadataId, o.classIndex))
      return fail(
          fmt::format("ClassWithId id={} refers to class metadata id {} that was not described before", o.id,
                      metadataId));
    if (lines_)
      line(static_cast<int>(depth), "{}ClassWithId id={} metadataId={} ({})", prefix(member), o.id,
           metadataId, g_.classes[o.classIndex].name);
    return classMembers(o, depth, index);
  }

  // Shared by both ways of starting a class object. The object is copied into the graph before its
  // members are read, so a class object has a lower index than the objects nested in it.
  bool classMembers(Object o, uint32_t depth, uint32_t& index) {
    const std::size_t count = g_.classes[o.classIndex].members.size();
    // Every member value takes at least one byte.
    if (count > in_.remaining()) return truncated();
    o.kind = ObjectKind::Class;
    o.first = static_cast<uint32_t>(g_.values.size());
    o.count = static_cast<uint32_t>(count);
    // Reserves the whole block now so that the members stay contiguous. With three members at
    // first, nested objects put their own values from first + 3 onward.
    g_.values.resize(g_.values.size() + count);
    if (!addObject(o, index)) return false;
    // The member list's storage stays put when more classes are added; values may move.
    const Member* members = g_.classes[o.classIndex].members.data();
    for (std::size_t i = 0; i < count; ++i) {
      const Member& m = members[i];
      // A member known to be primitive is stored as bare bytes with no record type byte; any other
      // member, including one of unknown type, is read as a record.
      if (m.type.known && m.type.type == BinaryType::Primitive) {
        recordStart_ = in_.offset();
        // Holding a reference is fine here because primitive() does not add to g_.values.
        Value& v = g_.values[o.first + i];
        if (!primitive(m.type.primitive, v)) return false;
        if (lines_) line(static_cast<int>(depth) + 1, "{}: {} {}", m.name, primitiveTypeName(v.primitive), show(v));
      } else {
        // Read into a local because a nested object can grow g_.values and move its storage; the
        // slot is looked up by index only afterwards.
        Value v;
        if (!valueRecord(depth + 1, m.name, false, v)) return false;
        g_.values[o.first + i] = v;
      }
    }
    return true;
  }

  // Picks the union field that primitive() filled for this type, so the two switches must agree.
  // The default covers the signed integers, and TimeSpan and DateTime print as raw 64-bit numbers.
  static std::string show(const Value& v) {
    switch (v.primitive) {
      case PrimitiveType::Boolean:
        return v.b ? "true" : "false";
      case PrimitiveType::Single:
        return fmt::format("{}", v.f);
      case PrimitiveType::Double:
        return fmt::format("{}", v.d);
      case PrimitiveType::Decimal:
        return std::string(v.text);
      case PrimitiveType::Byte:
      case PrimitiveType::Char:
      case PrimitiveType::UInt16:
      case PrimitiveType::UInt32:
      case PrimitiveType::UInt64:
        return fmt::format("{}", v.u);
      default:
        return fmt::format("{}", v.i);
    }
  }

  // Decodes one bare primitive and sets the matching union field: signed types widen into i with
  // their sign, unsigned ones into u. Read failures are checked once at the end, since the cursor
  // returns zeros after failing.
  bool primitive(PrimitiveType type, Value& v) {
    v.kind = ValueKind::Primitive;
    v.primitive = type;
    switch (type) {
      case PrimitiveType::Boolean:
        v.b = in_.u8() != 0;
        break;
      case PrimitiveType::Byte:
        v.u = in_.u8();
        break;
      case PrimitiveType::SByte:
        // The cast to int8_t comes first so that the sign carries over: byte 0xFF becomes -1, not
        // 255.
        v.i = static_cast<int8_t>(in_.u8());
        break;
      case PrimitiveType::Int16:
        v.i = static_cast<int16_t>(in_.u16());
        break;
      case PrimitiveType::UInt16:
        v.u = in_.u16();
        break;
      case PrimitiveType::Int32:
        v.i = static_cast<int32_t>(in_.u32());
        break;
      case PrimitiveType::UInt32:
        v.u = in_.u32();
        break;
      case PrimitiveType::Int64:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime:
        v.i = static_cast<int64_t>(in_.u64());
        break;
      case PrimitiveType::UInt64:
        v.u = in_.u64();
        break;
      case PrimitiveType::Single: {
        uint32_t bits = in_.u32();
        std::memcpy(&v.f, &bits, sizeof bits);
        break;
      }
      case PrimitiveType::Double: {
        uint64_t bits = in_.u64();
        std::memcpy(&v.d, &bits, sizeof bits);
        break;
      }
      case PrimitiveType::Char: {
        uint8_t lead = in_.u8();
        // The lead byte's high bits tell how many bytes follow: none for ASCII, then one, two or
        // three. A lone continuation byte (0x80 to 0xBF) or 0xF8 and above matches nothing and is
        // refused.
        int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xE  ? 2
                    : (lead >> 3) == 0x1E ? 3
                                          : -1;
        if (extra < 0) return fail("malformed UTF-8 Char");
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
        // bytes. For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
        uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) cp = (cp << 6) | (in_.u8() & 0x3F);
        v.u = cp;
        break;
      }
      case PrimitiveType::Decimal:
        if (!lengthPrefixed(v.text)) return false;
        break;
      // Type bytes from the stream were already filtered by validPrimitive(), but a type supplied
      // by the resolver was not, so None, Null or String can still arrive here.
      default:
        return fail(fmt::format("primitive type {} ({}) is not a value type", primitiveTypeName(type),
                                static_cast<int>(type)));
    }
    return in_.failed() ? truncated() : true;
  }

  // Reads one record that stands for a value: null, reference, typed primitive or an object in
  // place. Libraries in front of it are read and skipped.
  bool valueRecord(uint32_t depth, std::string_view member, bool inArray, Value& v) {
    for (;;) {
      recordStart_ = in_.offset();
      uint8_t b = in_.u8();
      if (in_.failed()) return truncated();
      auto type = static_cast<RecordType>(b);
      switch (type) {
        case RecordType::BinaryLibrary:
          if (!library(static_cast<int>(depth))) return false;
          // Goes round the loop instead of recursing, so a long run of library records does not
          // use up stack or depth.
          continue;
        case RecordType::ObjectNull:
          v.kind = ValueKind::Null;
          if (lines_) line(static_cast<int>(depth), "{}ObjectNull", prefix(member));
          return true;
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          // A class member has exactly one slot, so a run of nulls has a meaning only where
          // elements are counted.
          if (!inArray) return fail(fmt::format("{} outside an array", recordTypeName(type)));
          uint32_t n = type == RecordType::ObjectNullMultiple256 ? in_.u8() : in_.u32();
          if (in_.failed()) return truncated();
          // A run of zero would add a value without moving the array forward. The upper bound
          // refuses counts that would be negative as a signed 32-bit number.
          if (n == 0 || n > 0x7FFFFFFFu) return fail(fmt::format("null run of {}", n));
          v.kind = ValueKind::NullRun;
          v.object = n;
          if (lines_) line(static_cast<int>(depth), "{}{} count={}", prefix(member), recordTypeName(type), n);
          return true;
        }
        case RecordType::MemberReference:
          v.kind = ValueKind::Object;
          // Marks the value for resolve(), which replaces it with an index; until then refId is
          // the only usable part.
          v.object = kUnresolved;
          v.refId = in_.i32();
          if (in_.failed()) return truncated();
          pendingRefs_ = true;
          if (lines_) line(static_cast<int>(depth), "{}MemberReference -> id {}", prefix(member), v.refId);
          return true;
        case RecordType::MemberPrimitiveTyped: {
          uint8_t p = in_.u8();
          if (in_.failed()) return truncated();
          if (!validPrimitive(p)) return fail(fmt::format("invalid primitive type {}", p));
          if (!primitive(static_cast<PrimitiveType>(p), v)) return false;
          if (lines_)
            line(static_cast<int>(depth), "{}MemberPrimitiveTyped {} {}", prefix(member),
                 primitiveTypeName(v.primitive), show(v));
          return true;
        }
        case RecordType::MethodCall:
        case RecordType::MethodReturn:
          return fail(fmt::format("remote method record {} is not supported", recordTypeName(type)));
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString: {
          // An object nested in place ends up looking like a resolved reference: its index is
          // known at once, and the id is copied so that both forms can be handled alike.
          uint32_t index = 0;
          if (!object(type, depth, member, index)) return false;
          v.kind = ValueKind::Object;
          v.object = index;
          v.refId = g_.objects[index].id;
          return true;
        }
        default:
          return fail(fmt::format("unexpected {} record (type {}) where a value was expected",
                                  recordTypeName(type), b));
      }
    }
  }

  // Handles elements stored as bare bytes without record headers. Fixed-size types stay as a raw
  // view of the input; the others are decoded into values, and the object then becomes a plain
  // Array.
  bool primitiveElements(Object& o, uint32_t depth, uint32_t& index) {
    o.kind = ObjectKind::PrimitiveArray;
    std::size_t size = primitiveSize(o.element.primitive);
    if (size > 0) {
      // Multiplied in 64 bits so that the product cannot wrap before it is compared with the
      // remaining bytes.
      uint64_t bytes = static_cast<uint64_t>(o.length) * size;
      if (bytes > in_.remaining()) return truncated();
      o.raw = in_.take(static_cast<std::size_t>(bytes));
      // Only short byte arrays are dumped, which keeps a large one from flooding the listing.
      if (lines_ && o.element.primitive == PrimitiveType::Byte && o.length <= 64) {
        std::string hex;
        for (uint8_t b : o.raw) hex += fmt::format("{:02x}", b);
        if (lines_) line(static_cast<int>(depth) + 1, "bytes {}", hex);
      }
      return addObject(o, index);
    }
    // Char and Decimal elements have no fixed size: keep them as values.
    if (o.length > in_.remaining()) return truncated();
    o.kind = ObjectKind::Array;
    // Allocated only after the check that one byte per element is available, the least a Char or a
    // Decimal can take.
    std::vector<Value> elements(o.length);
    for (auto& e : elements)
      if (!primitive(o.element.primitive, e)) return false;
    o.first = static_cast<uint32_t>(g_.values.size());
    o.count = o.length;
    g_.values.insert(g_.values.end(), elements.begin(), elements.end());
    return addObject(o, index);
  }

  // Each element is a record, and nested objects append their own values as they are read.
  // Elements are therefore gathered locally and appended in one piece at the end, which also means
  // that an array is added after the objects nested in it.
  bool recordElements(Object& o, uint32_t depth, uint32_t& index) {
    o.kind = ObjectKind::Array;
    // Null runs let few bytes stand for many elements, so only records take space.
    std::vector<Value> elements;
    elements.reserve(std::min<std::size_t>(o.length, in_.remaining()));
    uint64_t filled = 0;
    while (filled < o.length) {
      Value v;
      std::string name = lines_ ? fmt::format("[{}]", filled) : std::string();
      if (!valueRecord(depth + 1, name, true, v)) return false;
      // A null run is one stored value that covers many elements. For length 5, the records
      // object, run of 3, object move filled through 1, 4 and 5 and leave three values.
      uint64_t n = v.kind == ValueKind::NullRun ? v.object : 1;
      if (filled + n > o.length)
        return fail(fmt::format("null run of {} overflows an array of {} elements", n, o.length));
      filled += n;
      elements.push_back(v);
    }
    o.first = static_cast<uint32_t>(g_.values.size());
    // count can be smaller than length, so element i is not simply the value at first + i; users
    // have to step over runs.
    o.count = static_cast<uint32_t>(elements.size());
    g_.values.insert(g_.values.end(), elements.begin(), elements.end());
    return addObject(o, index);
  }

  // Reads the general array form: id, array kind, rank, one length per dimension, optional lower
  // bounds, then the element type. The graph keeps the rank and the total element count; the
  // separate lengths appear only in the listing.
  bool binaryArray(uint32_t depth, std::string_view member, uint32_t& index) {
    Object o;
    o.record = RecordType::BinaryArray;
    o.id = in_.i32();
    uint8_t at = in_.u8();
    int32_t rank = in_.i32();
    if (in_.failed()) return truncated();
    if (at > static_cast<uint8_t>(BinaryArrayType::RectangularOffset))
      return fail(fmt::format("invalid array type {}", at));
    o.arrayType = static_cast<BinaryArrayType>(at);
    if (rank < 1 || static_cast<uint32_t>(rank) > limits_.maxRank)
      return fail(fmt::format("array rank {}", rank));
    o.rank = rank;
    uint64_t total = 1;
    std::string lengths;
    for (int32_t i = 0; i < rank; ++i) {
      int32_t n = in_.i32();
      if (in_.failed()) return truncated();
      if (n < 0) return fail(fmt::format("negative array length {}", n));
      // Checked after each factor, so total is at most a 32-bit limit before it is multiplied by a
      // 31-bit length, and 64 bits always hold the product. Lengths 3 and 4 give 12 elements; a
      // zero length makes the array empty.
      total *= static_cast<uint64_t>(n);
      if (total > limits_.maxArrayLength)
        return fail(fmt::format("array of more than {} elements", limits_.maxArrayLength));
      if (lines_) lengths += fmt::format("{}{}", i ? "," : "", n);
    }
    bool offsets = o.arrayType == BinaryArrayType::SingleOffset ||
                   o.arrayType == BinaryArrayType::JaggedOffset ||
                   o.arrayType == BinaryArrayType::RectangularOffset;
    // The lower bounds are read only to step past them. A cut-off stream shows up at the failure
    // check after the next byte.
    if (offsets)
      for (int32_t i = 0; i < rank; ++i) in_.i32();
    uint8_t bt = in_.u8();
    if (in_.failed()) return truncated();
    if (bt > static_cast<uint8_t>(BinaryType::PrimitiveArray))
      return fail(fmt::format("invalid binary type {}", bt));
    if (!typeInfo(static_cast<BinaryType>(bt), o.element)) return false;
    o.length = static_cast<uint32_t>(total);
    static constexpr std::string_view kArrayTypes[] = {"Single",       "Jagged",       "Rectangular",
                                                       "SingleOffset", "JaggedOffset", "RectangularOffset"};
    if (lines_)
      line(static_cast<int>(depth), "{}BinaryArray id={} {} rank={} lengths=[{}] elementType={}",
           prefix(member), o.id, kArrayTypes[at], rank, lengths, describe(o.element));
    // Only bare primitives are stored without records. Elements that are themselves primitive
    // arrays arrive as array records or references and take the path below.
    if (o.element.type == BinaryType::Primitive) return primitiveElements(o, depth, index);
    return recordElements(o, depth, index);
  }

  // Maps every reference to the index of its object; ids must be unique.
  bool resolve() {
    // No record is being read any more, so errors from this pass give the offset at which parsing
    // ended.
    recordStart_ = in_.offset();
    std::vector<std::pair<int32_t, uint32_t>> ids;
    ids.reserve(g_.objects.size());
    for (uint32_t i = 0; i < g_.objects.size(); ++i) ids.emplace_back(g_.objects[i].id, i);
    // Sorting by id puts duplicates next to each other for the check below and lets find() use a
    // binary search.
    std::sort(ids.begin(), ids.end());
    for (std::size_t i = 1; i < ids.size(); ++i)
      if (ids[i].first == ids[i - 1].first)
        return fail(fmt::format("object id {} is defined twice", ids[i].first));
    auto find = [&](int32_t id, uint32_t& out) {
      // Index 0 is the smallest possible second part, so the search stops at the first pair with
      // this id whatever its index is.
      auto it = std::lower_bound(ids.begin(), ids.end(), std::pair<int32_t, uint32_t>(id, 0));
      if (it == ids.end() || it->first != id) return false;
      out = it->second;
      return true;
    };
    // Skips the scan over all values when the stream had no references.
    if (pendingRefs_) {
      for (auto& v : g_.values) {
        // Objects nested in place already have their index and are passed over, as are nulls, null
        // runs and primitives.
        if (v.kind != ValueKind::Object || v.object != kUnresolved) continue;
        if (!find(v.refId, v.object))
          return fail(fmt::format("reference to object id {}, which the stream never defines", v.refId));
      }
    }
    // The root is looked up by id like a reference, because it need not be the first object. A
    // stream without objects fails here.
    if (!find(g_.rootId, g_.root))
      return fail(fmt::format("root object id {} is not in the stream", g_.rootId));
    return true;
  }

  static constexpr uint32_t kUnresolved = UINT32_MAX;
  Cursor in_;
  // Held by reference, as is the graph, so both must outlive the parser; read() and listRecords()
  // use it within a single call.
  const Limits& limits_;
  const TypeResolver* resolver_;
  Graph& g_;
  std::vector<RecordLine>* lines_;
  std::unordered_map<int32_t, uint32_t> metaById_;
  // Offset of the current record's type byte, or of a bare member value. It moves on as nested
  // records are read, so an error found after a nested object names the latest item started.
  std::size_t recordStart_ = 0;
  bool pendingRefs_ = false;
  std::string error_;
};

}  // namespace

// The parser writes straight into the result's graph. After a failure the graph keeps what was
// read so far, possibly with unresolved references, so it is usable only when ok is set.
ReadResult read(std::span<const uint8_t> bytes, const Limits& limits, const TypeResolver* resolver) {
  ReadResult r;
  Parser p(bytes, limits, resolver, r.graph, nullptr);
  r.ok = p.run(r.error);
  return r;
}

// Runs the same parser as read(), so both accept the same streams. Lines are appended without
// clearing the vector first, and those collected before a failure remain.
ReadResult listRecords(std::span<const uint8_t> bytes, std::vector<RecordLine>& lines, const Limits& limits,
                       const TypeResolver* resolver) {
  ReadResult r;
  Parser p(bytes, limits, resolver, r.graph, &lines);
  r.ok = p.run(r.error);
  return r;
}

}  // namespace game::nrbf
