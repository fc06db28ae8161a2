#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/file.h"

namespace bookloom {

// The largest background image taken: a page's backdrop is a few hundred kilobytes; anything
// near this is not one, and reading it would only fill the memory.
constexpr std::uint64_t kLargestImage = std::uint64_t{16} << 20;

// The media type of an image a page or an EPUB can carry, from its name's extension (PNG, JPEG,
// GIF, WebP, SVG); empty for any other name.
[[nodiscard]] std::string_view image_media_type(std::string_view name);

// An image file's bytes and its media type.
struct ImageFile {
    std::string bytes;
    std::string_view media_type;
};

// Reads the image at `path` through the file layer: a regular file (never a FIFO or a device,
// so nothing waits), of 1 byte to kLargestImage, whose first bytes are those of the kind its
// name says. The error's reason says what the file is instead, for "... cannot be used: REASON".
[[nodiscard]] FileResult<ImageFile> read_image_file(const std::string& path);

// The same checks without keeping the bytes: only the file's head is read.
[[nodiscard]] FileProblem check_image_file(const std::string& path);

}  // namespace bookloom
