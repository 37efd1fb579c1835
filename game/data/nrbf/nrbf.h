#pragma once
// The binary object-graph stream [MS-NRBF]: record kinds, a reader that turns a stream into a
// generic graph of classes, members and values, and a record writer.
//
// The reader borrows the input: names, texts and byte arrays in the graph point into the span
// given to read(), which must outlive the graph. Every count and length is checked against the
// bytes that remain and against Limits before anything is allocated; a bad stream gives an
// error, never a crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game::nrbf {

/// RecordTypeEnumeration.
enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

/// BinaryTypeEnumeration: the declared type of a member or array element.
enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

/// PrimitiveTypeEnumeration (4 is unused by the format).
enum class PrimitiveType : uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

/// BinaryArrayTypeEnumeration.
enum class BinaryArrayType : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

/// Record kind name as the format spells it ("ClassWithId"); "Unknown" for other values.
std::string_view recordTypeName(RecordType type);
/// Primitive type name ("Int32"); "Unknown" for other values.
std::string_view primitiveTypeName(PrimitiveType type);
/// Binary type name ("PrimitiveArray"); "Unknown" for other values.
std::string_view binaryTypeName(BinaryType type);
/// Size in bytes of a fixed-size primitive; 0 for Char, Decimal, Null, String and unknown types.
std::size_t primitiveSize(PrimitiveType type);

/// The declared type of one member or of an array's elements.
struct TypeInfo {
  BinaryType type = BinaryType::Object;           // BinaryTypeEnumeration
  PrimitiveType primitive = PrimitiveType::None;  // for Primitive and PrimitiveArray
  std::string_view className;                     // for Class and SystemClass
  int32_t libraryId = 0;                          // for Class
  bool known = false;                             // false when the record carried no types
};

/// One member of a class description.
struct Member {
  std::string_view name;
  TypeInfo type;
};

/// A class description as a class record carries it.
struct ClassMeta {
  int32_t objectId = 0;   // id of the object whose record described the class
  std::string_view name;  // class name, library ignored
  int32_t libraryId = 0;  // 0 for system classes
  bool system = false;    // described by a SystemClass... record
  std::vector<Member> members;
};

/// What kind of object a graph object is.
enum class ObjectKind : uint8_t {
  Class,           // members in Graph::values
  String,          // BinaryObjectString
  PrimitiveArray,  // fixed-size primitives, raw little-endian bytes
  Array,           // elements in Graph::values (null runs kept as one NullRun value)
};

/// What a value holds.
enum class ValueKind : uint8_t {
  Null,       // ObjectNull
  NullRun,    // `count` nulls in a row (arrays only)
  Primitive,  // a primitive of `primitive` type
  Object,     // the object at index `object` of Graph::objects
};

/// One member value or array element.
struct Value {
  ValueKind kind = ValueKind::Null;
  PrimitiveType primitive = PrimitiveType::None;
  uint32_t object = 0;  // Object: index into Graph::objects; NullRun: count of nulls
  int32_t refId = 0;    // Object: id of the referenced object
  union {
    bool b;
    int64_t i;   // signed integers, TimeSpan, DateTime (raw 64 bits)
    uint64_t u;  // unsigned integers, Byte, Char (code point)
    double d;
    float f;
  };
  std::string_view text;  // Decimal: its text form
  Value() : u(0) {}
};

/// One object of the graph.
struct Object {
  int32_t id = 0;
  ObjectKind kind = ObjectKind::Class;
  RecordType record = RecordType::ObjectNull;  // the record kind that carried it
  uint32_t classIndex = 0;                     // Class: index into Graph::classes
  uint32_t first = 0;                          // Class, Array: first value in Graph::values
  uint32_t count = 0;                          // Class, Array: number of stored values
  uint32_t length = 0;                         // arrays: number of elements
  std::string_view text;                       // String
  std::span<const uint8_t> raw;                // PrimitiveArray: length × element size bytes
  TypeInfo element;                            // arrays: element type
  BinaryArrayType arrayType = BinaryArrayType::Single;
  int32_t rank = 1;
};

/// A read stream: every object it defined, with references resolved to indices.
struct Graph {
  int32_t rootId = 0;
  int32_t headerId = 0;
  int32_t majorVersion = 0;
  int32_t minorVersion = 0;
  uint32_t root = 0;  // index of the root object in objects
  std::vector<ClassMeta> classes;
  std::vector<Object> objects;
  std::vector<Value> values;

  /// The member values of a class object.
  std::span<const Value> members(const Object& o) const { return {values.data() + o.first, o.count}; }
  /// The class description of a class object.
  const ClassMeta& classOf(const Object& o) const { return classes[o.classIndex]; }
};

/// Limits a reader enforces in addition to the bytes that remain.
struct Limits {
  uint32_t maxDepth = 32;              // nesting of records written in place
  uint32_t maxArrayLength = 1u << 24;  // elements of one array
  uint32_t maxStringBytes = 1u << 20;  // bytes of one string
  uint32_t maxMembers = 4096;          // members of one class
  uint32_t maxObjects = 1u << 20;      // objects in the stream
  uint32_t maxRank = 32;               // dimensions of a BinaryArray
};

/// Supplies member types for classes whose records carry none (ClassWithMembers): return true
/// and fill `out` when the member's type is known.
class TypeResolver {
 public:
  virtual ~TypeResolver() = default;
  /// The declared type of member `member` of class `className`, when known.
  virtual bool memberType(std::string_view className, std::string_view member, TypeInfo& out) const = 0;
};

/// Outcome of read(): the graph, or an error naming what was wrong and where.
struct [[nodiscard]] ReadResult {
  bool ok = false;
  Graph graph;
  std::string error;  // empty when ok
  explicit operator bool() const { return ok; }
};

/// One line of a record listing (listRecords).
struct RecordLine {
  std::size_t offset = 0;  // from the start of the stream
  int depth = 0;           // nesting of records written in place
  std::string text;        // record kind, ids and values
};

/// Reads a whole stream (header to MessageEnd).
ReadResult read(std::span<const uint8_t> bytes, const Limits& limits = {},
                const TypeResolver* resolver = nullptr);

/// Reads a stream and lists its records; the listing stops where reading failed.
ReadResult listRecords(std::span<const uint8_t> bytes, std::vector<RecordLine>& lines,
                       const Limits& limits = {}, const TypeResolver* resolver = nullptr);

/// One member of a class written with its types.
struct MemberDef {
  std::string_view name;
  BinaryType type = BinaryType::Primitive;
  PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
  std::string_view className;                     // Class, SystemClass
  int32_t libraryId = 0;                          // Class
};

/// A class the writer describes with ClassWithMembersAndTypes.
struct ClassDef {
  std::string_view name;
  int32_t libraryId = 0;
  std::span<const MemberDef> members;
};

/// Writes records one by one; the caller decides the order. Class records are written in full
/// the first time a ClassDef is used and as ClassWithId after that.
class Writer {
 public:
  /// Appends to `out`.
  explicit Writer(std::string& out) : out_(out) {}

  /// SerializationHeaderRecord, version 1.0.
  void header(int32_t rootId, int32_t headerId);
  /// BinaryLibrary.
  void library(int32_t libraryId, std::string_view name);
  /// ClassWithMembersAndTypes for the first object of `def`, ClassWithId after; member values follow.
  void classRecord(int32_t objectId, const ClassDef& def);
  /// BinaryObjectString.
  void string(int32_t objectId, std::string_view text);
  /// MemberReference.
  void reference(int32_t idRef);
  /// ObjectNull.
  void null();
  /// `count` nulls in an array: ObjectNull, ObjectNullMultiple256 or ObjectNullMultiple.
  void nulls(uint32_t count);
  /// ArraySinglePrimitive of Bytes.
  void byteArray(int32_t objectId, std::span<const uint8_t> bytes);
  /// BinaryArray, single-dimensional, of class elements; the elements follow as records.
  void classArray(int32_t objectId, int32_t length, std::string_view className, int32_t libraryId);
  /// MessageEnd.
  void messageEnd();

  /// Raw member values (MemberPrimitiveUnTyped).
  void boolean(bool v) { u8(v ? 1 : 0); }
  void int32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void single(float v);

 private:
  void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void u32(uint32_t v);
  void lengthPrefixed(std::string_view s);

  std::string& out_;
  struct Written {
    const ClassDef* def;
    int32_t id;
  };
  std::vector<Written> written_;
};

}  // namespace game::nrbf
