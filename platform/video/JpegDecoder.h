#pragma once
// JPEG decoding through libjpeg with its work bounded: a progressive file may hold any number
// of scans, and the decoder walks the whole picture once for each, so a few hundred KiB of
// scans cost seconds to minutes. More than kMaxJpegScans is refused.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/video/Image.h"

namespace platform {

// Encoders write at most a few dozen scans (a typical progressive file has about ten).
inline constexpr int kMaxJpegScans = 100;

// The picture as RGBA, or nothing with `error` saying why (libjpeg's message, or the scan limit).
// The caller checks the size against the image cap first (readImageHeader).
std::optional<Image> decodeJpeg(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace platform
