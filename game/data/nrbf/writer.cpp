// Record writer: little-endian fields, length-prefixed UTF-8 strings.
#include <cstring>

#include "game/data/nrbf/nrbf.h"

namespace game::nrbf {

// Shifts pick the bytes, so the output is little-endian whatever the host's byte order: 0x01020304
// becomes 04 03 02 01.
void Writer::u32(uint32_t v) {
  char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
               static_cast<char>(v >> 24)};
  out_.append(b, 4);
}

void Writer::single(float v) {
  uint32_t bits;
  // Copies the float's bit pattern without a numeric conversion; 1.0f goes out as 00 00 80 3F.
  std::memcpy(&bits, &v, sizeof bits);
  u32(bits);
}

// The length counts bytes, not characters, and goes out seven bits at a time, low bits first, with
// 0x80 set while more follow. 300 gives AC 02; an empty string gives a single 00.
void Writer::lengthPrefixed(std::string_view s) {
  auto n = static_cast<uint32_t>(s.size());
  while (n >= 0x80) {
    u8(static_cast<uint8_t>(n | 0x80));
    n >>= 7;
  }
  u8(static_cast<uint8_t>(n));
  out_.append(s);
}

void Writer::header(int32_t rootId, int32_t headerId) {
  u8(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
  int32(rootId);
  int32(headerId);
  int32(1);
  int32(0);
}

void Writer::library(int32_t libraryId, std::string_view name) {
  u8(static_cast<uint8_t>(RecordType::BinaryLibrary));
  int32(libraryId);
  lengthPrefixed(name);
}

// Writes the record's head; the caller must follow with the member values in the order of
// def.members. The first use of a def carries names and types, later uses just the id of that
// first object. Defs are matched by address, so pass the same long-lived object, not a copy.
void Writer::classRecord(int32_t objectId, const ClassDef& def) {
  for (const auto& w : written_) {
    if (w.def == &def) {
      u8(static_cast<uint8_t>(RecordType::ClassWithId));
      int32(objectId);
      int32(w.id);
      return;
    }
  }
  written_.push_back({&def, objectId});
  u8(static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes));
  int32(objectId);
  lengthPrefixed(def.name);
  int32(static_cast<int32_t>(def.members.size()));
  for (const auto& m : def.members) lengthPrefixed(m.name);
  for (const auto& m : def.members) u8(static_cast<uint8_t>(m.type));
  // Extra type details form a third run after the names and the types; a string member, for one,
  // adds nothing here.
  for (const auto& m : def.members) {
    switch (m.type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        u8(static_cast<uint8_t>(m.primitive));
        break;
      case BinaryType::SystemClass:
        lengthPrefixed(m.className);
        break;
      case BinaryType::Class:
        lengthPrefixed(m.className);
        int32(m.libraryId);
        break;
      default:
        break;
    }
  }
  int32(def.libraryId);
}

void Writer::string(int32_t objectId, std::string_view text) {
  u8(static_cast<uint8_t>(RecordType::BinaryObjectString));
  int32(objectId);
  lengthPrefixed(text);
}

void Writer::reference(int32_t idRef) {
  u8(static_cast<uint8_t>(RecordType::MemberReference));
  int32(idRef);
}

void Writer::null() { u8(static_cast<uint8_t>(RecordType::ObjectNull)); }

// Picks the shortest form: 255 nulls still fit the one-byte count, 256 need the four-byte one.
void Writer::nulls(uint32_t count) {
  if (count == 0) return;
  if (count == 1) {
    null();
  } else if (count < 256) {
    u8(static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
    u8(static_cast<uint8_t>(count));
  } else {
    u8(static_cast<uint8_t>(RecordType::ObjectNullMultiple));
    u32(count);
  }
}

void Writer::byteArray(int32_t objectId, std::span<const uint8_t> bytes) {
  u8(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
  int32(objectId);
  int32(static_cast<int32_t>(bytes.size()));
  u8(static_cast<uint8_t>(PrimitiveType::Byte));
  out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The caller writes the elements next, and they must add up to length, a run of nulls counting as
// its size.
void Writer::classArray(int32_t objectId, int32_t length, std::string_view className, int32_t libraryId) {
  u8(static_cast<uint8_t>(RecordType::BinaryArray));
  int32(objectId);
  u8(static_cast<uint8_t>(BinaryArrayType::Single));
  int32(1);
  int32(length);
  u8(static_cast<uint8_t>(BinaryType::Class));
  lengthPrefixed(className);
  int32(libraryId);
}

void Writer::messageEnd() { u8(static_cast<uint8_t>(RecordType::MessageEnd)); }

}  // namespace game::nrbf
