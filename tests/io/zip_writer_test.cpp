#include "io/zip_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "epub_entries.h"

namespace bookloom {
namespace {

// Entries written in pieces of any size read back whole and in order, stored or deflated; an
// entry begun inside another is a mistake of the caller.
TEST(ZipWriter, EntriesWrittenInPiecesReadBackWhole) {
    std::string large;
    for (int n = 0; large.size() < (3u << 20); ++n)
        large += std::to_string(n * 7919) + " words\r\n";
    ZipWriter zip;
    zip.begin("mimetype", true);
    zip.write("application/epub+zip");
    zip.end();
    zip.begin("EPUB/large.xhtml", false);
    for (std::size_t at = 0; at < large.size(); at += 100000) zip.write(large.substr(at, 100000));
    zip.end();
    zip.begin("EPUB/empty.css", false);
    EXPECT_THROW(zip.begin("EPUB/inside", false), std::logic_error);
    zip.end();
    const std::string archive = zip.finish();
    EXPECT_LT(archive.size(), large.size() / 2);
    const auto entries = testing::epub_entries(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "mimetype");
    EXPECT_EQ(archive.substr(30, 8), "mimetype");
    EXPECT_EQ(archive.substr(38, 20), "application/epub+zip");  // stored, right after its name
    EXPECT_EQ(entries[1].name, "EPUB/large.xhtml");
    EXPECT_TRUE(entries[1].bytes == large);
    EXPECT_EQ(entries[2].bytes, "");
}

}  // namespace
}  // namespace bookloom
