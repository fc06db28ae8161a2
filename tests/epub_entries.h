/*
 * Reads a ZIP archive held in memory through libzip, consistency-checked on open, and returns each
 * entry's name, full uncompressed bytes and whether it was stored uncompressed, in archive order.
 * Reading stops at the first entry whose stat, open or full read fails, keeping the entries before
 * it.
 */
#pragma once

#include <zip.h>

#include <string>
#include <vector>

namespace bookloom::testing {

// One entry of an EPUB archive, in archive order.
struct EpubEntry {
    std::string name;
    std::string bytes;
    bool stored = false;  // not compressed
};

// The entries of an archive held in memory; empty when it is not a readable archive.
inline std::vector<EpubEntry> epub_entries(const std::string& archive_bytes) {
    std::vector<EpubEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (archive == nullptr) {
        // When opening fails, the source still belongs to the caller; once opened, the archive
        // owns it and zip_discard frees it.
        if (source != nullptr) zip_source_free(source);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t n = 0; n < count; ++n) {
        const auto at = static_cast<zip_uint64_t>(n);
        zip_stat_t stat;
        if (zip_stat_index(archive, at, 0, &stat) != 0) break;
        EpubEntry entry{stat.name, std::string(static_cast<std::size_t>(stat.size), '\0'),
                        stat.comp_method == ZIP_CM_STORE};
        zip_file_t* file = zip_fopen_index(archive, at, 0);
        if (file == nullptr) break;
        const zip_int64_t got = zip_fread(file, entry.bytes.data(), stat.size);
        zip_fclose(file);
        // A short read drops this entry and everything after it.
        if (got != static_cast<zip_int64_t>(stat.size)) break;
        entries.push_back(std::move(entry));
    }
    zip_discard(archive);
    return entries;
}

}  // namespace bookloom::testing
