#pragma once

#include <cstdint>

namespace kelvra::kvl::cptformat
{
/** Layout constants of the CPT block archive, shared by the reader and the writer. */
static constexpr uint32_t blockSize = 4096;
static constexpr uint32_t headerOffset = blockSize; // block 0 holds only the encipherment flag and seed
static constexpr uint8_t encipheredFlag = 1;
static constexpr uint32_t seedOffset = 1;
static constexpr uint32_t magic = 0xF00B04FFu;
static constexpr uint16_t majorVersion = 5;
static constexpr uint16_t minorVersion = 0;
static constexpr float requiredVersion = 5.0f;
static constexpr float minorVersionStep = 0.01f;
static constexpr uint32_t versionOffset = headerOffset + 4;
static constexpr uint32_t headerValueOffset = headerOffset + 8;
static constexpr uint32_t infoChunkOffset = headerOffset + 12;
static constexpr uint32_t infoTextOffset = infoChunkOffset + 8;
static constexpr const char* infoTag = "INFO";
static constexpr const char* indexTag = "IDX!";
static constexpr uint16_t folderKind = 1;
static constexpr uint16_t fileKind = 2;
static constexpr uint32_t topLevelParentId = 0;
} // namespace kelvra::kvl::cptformat
