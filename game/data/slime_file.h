#pragma once
// Slime files: an 8-byte file code, the writer's 3-byte version, then an object-graph stream
// whose root is a SlimeData. This layer maps the generic stream codec to the records.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/nrbf/nrbf.h"
#include "game/data/slime_data.h"

namespace game {

/// The file code every slime file starts with.
inline constexpr std::array<uint8_t, 8> FILE_CODE{0x09, 0x08, 0x00, 0x01, 0x06, 0x07, 0x00, 0x02};
/// Bytes before the stream: file code and version.
inline constexpr std::size_t SLIME_HEADER_SIZE = 11;
/// Most entries of a material array a reader accepts.
inline constexpr uint32_t MAX_CHILD_MATERIALS = 4096;

/// A definition read from bytes, or the reason it could not be.
struct [[nodiscard]] SlimeReadResult {
  std::optional<SlimeData> data;
  std::string error;  // empty when data is present
  explicit operator bool() const { return data.has_value(); }
};

/// The stream's limits for slime files.
nrbf::Limits SlimeStreamLimits();

/// Member types of the slime classes, for streams whose class records carry none.
const nrbf::TypeResolver& SlimeTypeResolver();

/// Maps a read graph whose root must be a SlimeData; does not run the after-load fix-up. Texts,
/// images and materials copied out of the graph may take at most 8 × streamBytes + 1 MiB (a
/// shared string or array is copied once per use).
SlimeReadResult SlimeFromGraph(const nrbf::Graph& graph, std::size_t streamBytes);

/// Reads the stream part of a slime file and runs the after-load fix-up.
SlimeReadResult ParseSlimeStream(std::span<const uint8_t> stream);

/// Reads a whole slime file; its 11 header bytes are skipped unchecked.
SlimeReadResult ParseSlimeFile(std::span<const uint8_t> file);

/// As ParseSlimeFile, logging "Unable to read slime file '<name>': <reason>" on failure.
std::optional<SlimeData> ReadSlimeFile(std::span<const uint8_t> file, std::string_view name);

/// The stream for a definition, in the writing order of the format: header, libraries, the root
/// with its members in place, then the queued arrays and materials, first queued first written.
std::string WriteSlimeStream(const SlimeData& data);

/// A whole slime file: file code, CURRENT_VERSION, stream.
std::string WriteSlimeFile(const SlimeData& data);

}  // namespace game
