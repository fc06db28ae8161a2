/*
 * Drives SettingsAccessor against a file in a temporary folder. set_file, set_section and set_key
 * pick an entry, put_value writes it, get_value reads it, and last_error holds the reason after a
 * refused put. Values are read back through a fresh accessor, and files are compared byte for byte
 * with the expected text. The cases cover quoting and blanks, decimal integers, lenient reading,
 * edits confined to one line, refused line breaks, read-only and missing paths, kept permissions
 * and symbolic links. The last case cuts a write short with a file-size limit; afterwards the old
 * file must be intact and no stray file may remain.
 */
#include "io/settings_accessor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Every test gets a new TempDir and a path named bookloom.ini inside it. That file is not created
// here, so tests start from an absent file unless they write one. accessor_ is already pointed at
// the path by the constructor.
class SettingsAccessorTest : public ::testing::Test {
protected:
    SettingsAccessorTest() { accessor_.set_file(path_); }

    // This helper leaves section and key set on accessor_, so a later direct put_value or
    // get_value on accessor_ reuses them. nodiscard makes each caller check whether the put was
    // refused.
    [[nodiscard]] bool put(const std::string& section, const std::string& key,
                           std::string_view value) {
        accessor_.set_section(section);
        accessor_.set_key(key);
        return accessor_.put_value(value);
    }

    // Read through a fresh accessor, so nothing but the file can carry the value.
    [[nodiscard]] std::string get(const std::string& section, const std::string& key) const {
        SettingsAccessor reader;
        reader.set_file(path_);
        reader.set_section(section);
        reader.set_key(key);
        return reader.get_value();
    }

    // The folder holds exactly these names: no temporary file stayed behind.
    void expect_folder_holds(std::vector<std::string> expected) const {
        // directory_iterator yields entries in no fixed order, so both lists are sorted before
        // comparing.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }

    // dir_ must be declared before path_, because members are built in declaration order and
    // path_'s initializer calls dir_.file.
    TempDir dir_;
    std::string path_ = dir_.file("bookloom.ini");
    SettingsAccessor accessor_;
};

// These values stress the file syntax: blanks at the ends, quote marks, equals signs, comment
// markers, a section header and 8-bit bytes. Each must come back byte for byte.
TEST_F(SettingsAccessorTest, TextValuesReadBackExactly) {
    const std::vector<std::string> values = {
        "",           "plain",   " leading",      "trailing ",
        "\tboth\t",   "  ",      "\"quoted\"",    "\"",
        "\"open",     "close\"", "a=b=c",         "; not a comment",
        "# nor this", "[Body]",  "inner  blanks", "8-bit \xe9\xff\x80",
    };
    // All values are written before any is read, so each later put into the same section must
    // leave the earlier keys readable. last_error must stay empty after successful puts.
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(put("Body", "key" + std::to_string(i), values[i])) << accessor_.last_error();
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE("value \"" + values[i] + "\"");
        EXPECT_EQ(get("Body", "key" + std::to_string(i)), values[i]);
    }
    EXPECT_TRUE(accessor_.last_error().empty());
}

// The blank-padded middle value is overwritten by one that needs no quoting. The exact file text
// proves that no older line or quoting survives.
TEST_F(SettingsAccessorTest, ReplacingAValueKeepsOneLine) {
    ASSERT_TRUE(put("Body", "BGColors", "Red"));
    ASSERT_TRUE(put("Body", "BGColors", " Blue "));
    ASSERT_TRUE(put("Body", "BGColors", "Green"));
    EXPECT_EQ(read_file(path_), "[Body]\nBGColors=Green\n");
}

// The cast picks the int16 overload of put_value, and the plain value picks the int32 one. The
// cases hit both ends of each range. The minimum is written as -2147483647 - 1 so the expression
// stays an int32 value.
TEST_F(SettingsAccessorTest, WholeNumbersAreStoredAsDecimalText) {
    struct Case {
        std::int32_t value;
        bool as_int16;
        std::string text;
    };
    const Case cases[] = {
        {0, true, "0"},
        {-1, true, "-1"},
        {32767, true, "32767"},
        {-32768, true, "-32768"},
        {-2147483633, false, "-2147483633"},
        {2147483647, false, "2147483647"},
        {-2147483647 - 1, false, "-2147483648"},
    };
    // Every case writes the same key, so the whole file holds exactly one line after each put.
    // That checks both the replacement and the decimal text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        accessor_.set_section("Font");
        accessor_.set_key("Number");
        ASSERT_TRUE(c.as_int16 ? accessor_.put_value(static_cast<std::int16_t>(c.value))
                               : accessor_.put_value(c.value));
        EXPECT_EQ(read_file(path_), "[Font]\nNumber=" + c.text + "\n");
        EXPECT_EQ(get("Font", "Number"), c.text);
    }
}

// The first read happens before any file exists.
TEST_F(SettingsAccessorTest, AbsentFileSectionOrKeyReadsEmpty) {
    EXPECT_EQ(get("Body", "BGColors"), "");

    write_file(path_,
               "Global=outside any section\n"
               "[Body]\nBGColors=Red\n"
               "[Font]\nHeadSize=2\n");
    EXPECT_EQ(get("Table", "BGColors"), "");  // no such section
    EXPECT_EQ(get("Body", "Bgtext"), "");     // no such key
    EXPECT_EQ(get("Body", "HeadSize"), "");   // key of another section
    // A key above the first header is not found under Body, even though it is the only key of that
    // name.
    EXPECT_EQ(get("Body", "Global"), "");     // keys before the first section belong to none
    EXPECT_EQ(get("Body", "BGColors"), "Red");

    // A long-lived accessor reads the same value, and a second read returns it again, so reading
    // leaves the accessor's state usable.
    accessor_.set_section("Body");
    accessor_.set_key("BGColors");
    EXPECT_EQ(accessor_.get_value(), "Red");
    EXPECT_EQ(accessor_.get_value(), "Red");
}

// A folder at the file's path makes the read yield empty text, while the put fails and sets
// last_error.
TEST_F(SettingsAccessorTest, UnreadableFileReadsEmpty) {
    fs::create_directory(path_);  // a folder where the file should be
    EXPECT_EQ(get("Body", "BGColors"), "");
    EXPECT_FALSE(put("Body", "BGColors", "Red"));
    EXPECT_FALSE(accessor_.last_error().empty());
}

// Section and key names match regardless of letter case and surrounding blanks. CR LF endings and
// a comment after a header are accepted. Quotes keep inner blanks, and a lone quote reads as
// itself. Only the first equals sign splits. The first match in the first matching section wins,
// so a key that appears only in a later duplicate section reads as empty.
TEST_F(SettingsAccessorTest, ReadingToleratesCaseBlanksAndQuotes) {
    struct Case {
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"[ body ]\n  bgcolors = Red \n", "Red"},
        {"[\tBODY\t]\n\tBGCOLORS\t=\tRed\t\n", "Red"},
        {"  [Body]  ; the page\nBGColors=Red\n", "Red"},
        {"[Body]\r\nBGColors=Red\r\n", "Red"},
        {"[Body]\nBGColors=\"  Red \"\n", "  Red "},
        {"[Body]\nBGColors = \"\"\n", ""},
        {"[Body]\nBGColors=\"\n", "\""},
        {"[Body]\nBGColors=#FF0000=red\n", "#FF0000=red"},
        {"[Body]\nBGColors=\n", ""},
        {"[Body]\nBGColors=First\nBGColors=Second\n", "First"},
        {"[Body]\nBGColors=First\n[Body]\nBGColors=Second\n", "First"},
        {"[Body]\nOther=1\n[Body]\nBGColors=Second\n", ""},
        {"[Body]\n; BGColors=Comment\n# BGColors=Hash\nBGColors=Red", "Red"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write_file(path_, c.file);
        EXPECT_EQ(get("Body", "BGColors"), c.expected);
    }
}

// Each put changes one line, or adds one, and leaves every other byte of the file as it was.
TEST_F(SettingsAccessorTest, PutChangesOnlyItsOwnLine) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // The file mixes comment lines, blank lines, a line with no equals sign and a key padded with
    // blanks. This shows which lines a put leaves alone.
    const std::string file =
        "; bookloom settings\n"
        "# edited by hand\n"
        "\n"
        "[Body]\n"
        "BGColors=Red\n"
        "strange line without equals\n"
        "\n"
        "[Table]\n"
        "tablewidth=80\n"
        "  tableborder = 1  \n"
        "\n"
        "\n"
        "[Font]\n"
        "HeadSize=2\n";
    // A replaced line loses its padding and takes the caller's spelling of the key. A new key goes
    // after the section's last key or unknown line, before trailing blank lines and before a
    // comment that leads into the next section. A new section follows one blank line, and a
    // missing final line end is added first. A CR LF file gets CR LF on the new lines. A replace
    // keeps a missing final line end missing.
    const Case cases[] = {
        {"replace in a middle section", file, "Table", "tableborder", "3",
         "; bookloom settings\n# edited by hand\n\n[Body]\nBGColors=Red\n"
         "strange line without equals\n\n[Table]\ntablewidth=80\ntableborder=3\n\n\n"
         "[Font]\nHeadSize=2\n"},
        {"new key in a middle section", file, "Table", "tablepadding", "4",
         "; bookloom settings\n# edited by hand\n\n[Body]\nBGColors=Red\n"
         "strange line without equals\n\n[Table]\ntablewidth=80\n  tableborder = 1  \n"
         "tablepadding=4\n\n\n[Font]\nHeadSize=2\n"},
        {"new key after an unknown line", file, "Body", "Bgtext", "Black",
         "; bookloom settings\n# edited by hand\n\n[Body]\nBGColors=Red\n"
         "strange line without equals\nBgtext=Black\n\n[Table]\ntablewidth=80\n"
         "  tableborder = 1  \n\n\n[Font]\nHeadSize=2\n"},
        {"new section", file, "Extra", "Key", "v", file + "\n[Extra]\nKey=v\n"},
        {"new file", "", "Body", "BGColors", "Red", "[Body]\nBGColors=Red\n"},
        {"new key in an empty last section", "[Body]\n", "Body", "k", "v", "[Body]\nk=v\n"},
        {"no final line end, new key", "[Body]\na=1", "Body", "b", "2", "[Body]\na=1\nb=2\n"},
        {"no final line end, replace", "[Body]\na=1", "Body", "a", "2", "[Body]\na=2"},
        {"no final line end, new section", "[Body]\na=1", "Font", "b", "2",
         "[Body]\na=1\n\n[Font]\nb=2\n"},
        {"trailing blank line, new section", "[Body]\na=1\n\n", "Font", "b", "2",
         "[Body]\na=1\n\n[Font]\nb=2\n"},
        {"comment leading into the next section", "[Body]\na=1\n; fonts below\n[Font]\n", "Body",
         "b", "2", "[Body]\na=1\nb=2\n; fonts below\n[Font]\n"},
        {"first duplicate key", "[Body]\na=1\na=2\n", "Body", "a", "3", "[Body]\na=3\na=2\n"},
        {"first duplicate section", "[Body]\na=1\n\n[Body]\nb=2\n", "Body", "b", "3",
         "[Body]\na=1\nb=3\n\n[Body]\nb=2\n"},
        {"keys outside sections", "b=1\n[Body]\na=1\n", "Body", "b", "2",
         "b=1\n[Body]\na=1\nb=2\n"},
        {"caller's spelling", "[ body ]\n  bgcolors = Red \n", "Body", "BGColors", "Blue",
         "[ body ]\nBGColors=Blue\n"},
        {"values that need quotes", "[Body]\n", "Body", "a", " x", "[Body]\na=\" x\"\n"},
        {"CR LF kept", "[Body]\r\na=1\r\n\r\n[Font]\r\nb=2\r\n", "Body", "c", "3",
         "[Body]\r\na=1\r\nc=3\r\n\r\n[Font]\r\nb=2\r\n"},
        {"CR LF for a new section", "[Body]\r\na=1\r\n", "Font", "b", "2",
         "[Body]\r\na=1\r\n\r\n[Font]\r\nb=2\r\n"},
        {"CR LF replace", "[Body]\r\na=1\r\n", "Body", "a", "2", "[Body]\r\na=2\r\n"},
    };
    // The file is removed first so the new-file case starts with nothing. It is rewritten only
    // when the case has earlier content.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path_);
        if (!c.before.empty()) write_file(path_, c.before);
        ASSERT_TRUE(put(c.section, c.key, c.value)) << accessor_.last_error();
        EXPECT_EQ(read_file(path_), c.after);
        EXPECT_EQ(get(c.section, c.key), c.value);
    }
    expect_folder_holds({"bookloom.ini"});
}

// Any CR or LF in a value is refused, both by the static check and by put. The error mentions line
// breaks, and the file keeps its old bytes.
TEST_F(SettingsAccessorTest, LineBreakInValueIsRefused) {
    const std::string before = "[Body]\nBGColors=Red\n";
    write_file(path_, before);
    for (const std::string value : {"a\nb", "a\rb", "Red\r\n", "\n"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(SettingsAccessor::can_store(value));
        EXPECT_FALSE(put("Body", "BGColors", value));
        EXPECT_NE(accessor_.last_error().find("line break"), std::string::npos)
            << accessor_.last_error();
        EXPECT_EQ(read_file(path_), before);
    }
    // Blanks, quotes, equals signs, comment markers and 8-bit bytes all count as storable in one
    // value.
    EXPECT_TRUE(SettingsAccessor::can_store(" \t\"x\"=;# \xff"));
    expect_folder_holds({"bookloom.ini"});
}

// With every write bit cleared, the put is refused without touching the file. The message names
// both the cause and the path.
TEST_F(SettingsAccessorTest, ReadOnlyFileIsRefusedAndKept) {
    const std::string before = "[Body]\nBGColors=Red\n";
    write_file(path_, before);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    EXPECT_FALSE(put("Body", "BGColors", "Blue"));
    EXPECT_NE(accessor_.last_error().find("read-only"), std::string::npos)
        << accessor_.last_error();
    EXPECT_NE(accessor_.last_error().find(path_), std::string::npos) << accessor_.last_error();
    EXPECT_EQ(read_file(path_), before);
    expect_folder_holds({"bookloom.ini"});
}

// The put does not create the missing folder. The message carries the system's no-such-file text.
TEST_F(SettingsAccessorTest, MissingFolderIsRefused) {
    const std::string missing = (dir_.path() / "missing" / "bookloom.ini").string();
    accessor_.set_file(missing);
    accessor_.set_section("Body");
    accessor_.set_key("BGColors");
    EXPECT_FALSE(accessor_.put_value("Red"));
    EXPECT_NE(accessor_.last_error().find("No such file"), std::string::npos)
        << accessor_.last_error();
    EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
}

// A rewrite keeps the existing file's mode. For a new file under umask 027, the expected mode is
// owner read-write plus group read: 0666 with the 027 bits cleared gives 0640.
TEST_F(SettingsAccessorTest, PermissionsOfTheFileAreKept) {
    write_file(path_, "[Body]\n");
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(put("Body", "a", "1"));
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    fs::remove(path_);
    const mode_t old_mask = ::umask(027);
    const bool stored = put("Body", "a", "1");
    ::umask(old_mask);
    ASSERT_TRUE(stored) << accessor_.last_error();
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The link holds the relative name real.ini, which resolves against the link's own folder. The put
// changes the target's content, and the path stays a symbolic link.
TEST_F(SettingsAccessorTest, LinkedFileIsWrittenThrough) {
    const std::string target = dir_.file("real.ini");
    write_file(target, "[Body]\na=1\n");
    fs::create_symlink("real.ini", path_);
    ASSERT_TRUE(put("Body", "a", "2")) << accessor_.last_error();
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(read_file(target), "[Body]\na=2\n");

    // A link whose file does not exist yet gets that file.
    fs::remove(target);
    ASSERT_TRUE(put("Body", "a", "3")) << accessor_.last_error();
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(read_file(target), "[Body]\na=3\n");
    expect_folder_holds({"bookloom.ini", "real.ini"});
}

// Holds the file size limit low so that writing the temporary file fails part way.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the test
    // process. Only the soft limit is lowered, and the old limit and handler are saved so the
    // destructor can put them back.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_limit_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }
    // Copying is deleted so the old limit and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(SettingsAccessorTest, FailedWriteKeepsTheOldFile) {
    const std::string before = "[Body]\nBGColors=Red\n";
    write_file(path_, before);
    bool stored = true;
    {
        // The old file is 20 bytes, under the 64-byte limit, but a 4096-byte value cannot fit. The
        // inner block lifts the limit before the checks read the file back.
        FileSizeLimit limit(64);
        stored = put("Body", "BackgroundImage", std::string(4096, 'x'));
    }
    EXPECT_FALSE(stored);
    // The expected text is the system's message for a file-size error.
    EXPECT_NE(accessor_.last_error().find("File too large"), std::string::npos)
        << accessor_.last_error();
    EXPECT_EQ(read_file(path_), before);
    expect_folder_holds({"bookloom.ini"});
}

}  // namespace
}  // namespace bookloom
