/*
 * Reads or checks an image file for a page or an e-book. The name's extension picks the media
 * type, open_image refuses empty or oversized files, and check_head matches the first bytes
 * against that type. read_image_file keeps every byte, while check_image_file reads only the first
 * kHead bytes. Each refusal is a FileError whose reason completes "... cannot be used: REASON".
 */
#include "io/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bookloom {
namespace {

// Only ASCII letters change, so "PNG" and "Png" both become "png"; other bytes pass as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Enough of the head to know the kind: SVG may start with a declaration and comments.
constexpr std::size_t kHead = 4096;

// Whether `head` starts like a file of `media_type`.
bool has_signature(std::string_view head, std::string_view media_type) {
    if (media_type == "image/png") return head.starts_with("\x89PNG\r\n\x1A\n");
    if (media_type == "image/jpeg") return head.starts_with("\xFF\xD8\xFF");
    if (media_type == "image/gif") return head.starts_with("GIF87a") || head.starts_with("GIF89a");
    if (media_type == "image/webp") {
        // Needs 12 bytes: "RIFF", four bytes that are not checked, then "WEBP" at offset 8.
        return head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP";
    }
    if (media_type == "image/svg+xml") {
        // Text, opening with markup, that holds an <svg element near its start.
        if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
        // After an optional byte order mark, the first non-blank byte must be '<'. "<svg" may
        // appear anywhere in the head, in that exact case, and any NUL rejects it as text.
        const std::size_t first = head.find_first_not_of(" \t\r\n");
        return first != std::string_view::npos && head[first] == '<' &&
               head.find("<svg") != std::string_view::npos &&
               head.find('\0') == std::string_view::npos;
    }
    return false;
}

std::string size_text(std::uint64_t bytes) {
    // Whole megabytes round down, so 1.5 MB reads "1 MB" and 1048575 bytes reads "1048575 bytes".
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MB"
                               : std::to_string(bytes) + " bytes";
}

// Opens and checks everything but the signature; fills `head` with the first bytes.
FileResult<InputFile> open_image(const std::string& path, std::string_view& media_type) {
    // Set before anything else so that check_head can use it; it stays empty when the name is
    // refused.
    media_type = image_media_type(path);
    if (media_type.empty()) {
        return FileError{0,
                         "it is not an image a page or an e-book can carry (PNG, JPEG, GIF, WebP "
                         "or SVG, named .png, .jpg, .jpeg, .gif, .webp or .svg)"};
    }
    auto file = InputFile::open(path);
    if (!file) return file.error();
    // The size is the one seen when the file was opened, so read_image_file checks it again while
    // reading.
    if (file->size() == 0) return FileError{0, "it is empty"};
    if (file->size() > kLargestImage) {
        return FileError{EFBIG, "it is " + size_text(file->size()) +
                                    ", more than the largest image taken (" +
                                    size_text(kLargestImage) + ")"};
    }
    return file;
}

std::string_view kind_name(std::string_view media_type) {
    if (media_type == "image/png") return "PNG";
    if (media_type == "image/jpeg") return "JPEG";
    if (media_type == "image/gif") return "GIF";
    if (media_type == "image/webp") return "WebP";
    // Any other type is taken as SVG, since image_media_type yields only these five.
    return "SVG";
}

FileProblem check_head(std::string_view head, std::string_view media_type) {
    if (has_signature(head, media_type)) return std::nullopt;
    return FileError{0, "its name says " + std::string(kind_name(media_type)) +
                            " but its bytes are not those of a " +
                            std::string(kind_name(media_type)) + " image"};
}

// Loops because one read may return fewer bytes than asked; a short file gives a shorter head, not
// an error.
FileResult<std::string> read_head(InputFile& file, std::size_t size) {
    std::string head(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        auto read = file.read(head.data() + got, size - got);
        if (!read) return read.error();
        if (*read == 0) break;
        got += *read;
    }
    head.resize(got);
    return head;
}

}  // namespace

std::string_view image_media_type(std::string_view name) {
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // Only the last dot of the last path part counts, so "a.tar.png" is PNG and "dir.png/a" has no
    // type.
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), lower);
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "png") return "image/png";
    if (ext == "gif") return "image/gif";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "webp") return "image/webp";
    return {};
}

FileResult<ImageFile> read_image_file(const std::string& path) {
    std::string_view media_type;
    auto file = open_image(path, media_type);
    if (!file) return file.error();
    // The size was checked when opened; a file that grows meanwhile is read no further than
    // past the bound.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(file->size()));
    char chunk[1 << 16];
    // Stops at most one 64 KiB chunk past the bound, so a file that grew to 17 MB is refused after
    // about 16 MB is read.
    while (bytes.size() <= kLargestImage) {
        auto got = file->read(chunk, sizeof chunk);
        if (!got) return got.error();
        if (*got == 0) break;
        bytes.append(chunk, *got);
    }
    if (bytes.size() > kLargestImage) {
        return FileError{EFBIG, "it grew past the largest image taken while it was read"};
    }
    // Catches a file that shrank to nothing after its size was checked.
    if (bytes.empty()) return FileError{0, "it is empty"};
    // The signature is checked against all the bytes, so for SVG the NUL and "<svg" searches cover
    // the whole file.
    if (auto problem = check_head(bytes, media_type)) return *problem;
    return ImageFile{std::move(bytes), media_type};
}

FileProblem check_image_file(const std::string& path) {
    std::string_view media_type;
    auto file = open_image(path, media_type);
    if (!file) return file.error();
    auto head = read_head(*file, kHead);
    if (!head) return head.error();
    return check_head(*head, media_type);
}

}  // namespace bookloom
