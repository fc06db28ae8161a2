/*
 * Checks that IniDocument reads settings text tolerantly, changes only the lines it must, and
 * saves files so that they survive locks, concurrent programs, kills, odd file types and
 * permission limits. Most tests go through the fixture's put and get helpers. Each of these builds
 * a fresh document for every call, so whatever the file holds is the only thing carried from one
 * step to the next. The fixture shares path_, inside a per-test temporary folder, and error_,
 * which holds the message of the last put. Tests that need other processes or another user fork
 * children and judge them by their exit status.
 */
#include "io/ini_document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Each test gets its own TempDir, so files and leftovers from one test never reach another; path_
// always names bookloom.ini inside it.
class IniDocumentTest : public ::testing::Test {
  protected:
    // One value set and saved through a fresh document, as one save sequence would.
    [[nodiscard]] bool put(const std::string& section, const std::string& key,
                           std::string_view value) {
        // Forwards to put_in with the fixture's own file, for the common case.
        return put_in(path_, section, key, value);
    }
    [[nodiscard]] bool put_in(const std::string& path, const std::string& section,
                              const std::string& key, std::string_view value) {
        // The document starts empty, yet the tests below expect the rest of the file to survive.
        // Save therefore reads the file on disk and applies the change to it, as the "cannot read
        // it" error text in the size test shows.
        IniDocument document;
        // The && means a value refused by set is never saved, so the file on disk stays as it was.
        const bool stored = document.set(section, key, value) && document.save(path);
        // Copied even on success, so a test can check that a good save left no message.
        error_ = document.error();
        return stored;
    }

    // Read through a fresh document, so nothing but the file can carry the value.
    [[nodiscard]] std::string get(const std::string& section, const std::string& key) const {
        // The load result is ignored: a missing, unreadable or refused file leaves the reader
        // empty, so value then returns an empty string.
        IniDocument reader;
        (void)reader.load(path_);
        return reader.value(section, key);
    }

    // The folder holds exactly these names: no temporary or lock file stayed behind.
    void expect_folder_holds(std::vector<std::string> expected) const {
        // Every entry is listed, including temporary or lock names a save might leave, so
        // leftovers make the comparison fail.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            names.push_back(entry.path().filename().string());
        }
        // Both sides are sorted because directory_iterator gives no fixed order.
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }

    TempDir dir_;
    // Members are built in declaration order, so dir_ exists before path_ asks it for a file name.
    std::string path_ = dir_.file("bookloom.ini");
    std::string error_;
};

// Runs `work` in a child process; its exit status, or -1 when it did not exit by itself.
template <typename Work>
int exit_status_of(Work work) {
    // The child leaves through _exit with the value work returns, which skips exit handlers and
    // test teardown that belong to the parent.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(work());
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status, so it maps to -1 and cannot pass for a real
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The values have blanks at either end, quotes, separators and comment markers, a section-like
// text and 8-bit bytes. Each must come back byte for byte, so the save has to quote or leave as
// they are whatever the reader would otherwise trim or split.
TEST_F(IniDocumentTest, TextValuesReadBackExactly) {
    const std::vector<std::string> values = {
        "",           "plain",   " leading",      "trailing ",
        "\tboth\t",   "  ",      "\"quoted\"",    "\"",
        "\"open",     "close\"", "a=b=c",         "; not a comment",
        "# nor this", "[Body]",  "inner  blanks", "8-bit \xe9\xff\x80",
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Every put is its own save, so the file grows to 16 keys, each added to the same section.
        ASSERT_TRUE(put("Body", "key" + std::to_string(i), values[i])) << error_;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE("value \"" + values[i] + "\"");
        EXPECT_EQ(get("Body", "key" + std::to_string(i)), values[i]);
    }
    EXPECT_TRUE(error_.empty());
}

// The middle value " Blue " has outer blanks and would be written quoted. The last put must still
// replace that same line rather than add one, leaving exactly one key line.
TEST_F(IniDocumentTest, ReplacingAValueKeepsOneLine) {
    ASSERT_TRUE(put("Body", "BGColors", "Red"));
    ASSERT_TRUE(put("Body", "BGColors", " Blue "));
    ASSERT_TRUE(put("Body", "BGColors", "Green"));
    EXPECT_EQ(read_file(path_), "[Body]\nBGColors=Green\n");
}

// The int32 overload of set must write plain decimal text, down to both ends of the 32-bit range.
TEST_F(IniDocumentTest, WholeNumbersAreStoredAsDecimalText) {
    struct Case {
        std::int32_t value;
        std::string text;
    };
    const Case cases[] = {
        {0, "0"},
        {-1, "-1"},
        {32767, "32767"},
        {-32768, "-32768"},
        {-2147483633, "-2147483633"},
        {2147483647, "2147483647"},
        {-2147483647 - 1, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case saves a fresh document over the same file. The Number line of the previous
        // case is replaced, so the file always holds exactly one key line.
        IniDocument document;
        ASSERT_TRUE(document.set("Font", "Number", c.value));
        ASSERT_TRUE(document.save(path_)) << document.error();
        EXPECT_EQ(read_file(path_), "[Font]\nNumber=" + c.text + "\n");
        EXPECT_EQ(get("Font", "Number"), c.text);
    }
}

TEST_F(IniDocumentTest, AbsentFileSectionOrKeyReadsEmpty) {
    // There is no file yet at this point.
    EXPECT_EQ(get("Body", "BGColors"), "");

    // Global appears before any section header, to show it is not filed under a later one.
    write_file(path_,
               "Global=outside any section\n"
               "[Body]\nBGColors=Red\n"
               "[Font]\nHeadSize=2\n");
    EXPECT_EQ(get("Table", "BGColors"), "");  // no such section
    EXPECT_EQ(get("Body", "Bgtext"), "");     // no such key
    EXPECT_EQ(get("Body", "HeadSize"), "");   // key of another section
    EXPECT_EQ(get("Body", "Global"), "");     // keys before the first section belong to none
    EXPECT_EQ(get("Body", "BGColors"), "Red");

    IniDocument document;
    ASSERT_TRUE(document.load(path_)) << document.error();
    EXPECT_EQ(document.value("Body", "BGColors"), "Red");
    // A second read gives the same result, so value does not consume or move anything.
    EXPECT_EQ(document.value("Body", "BGColors"), "Red");
}

TEST_F(IniDocumentTest, UnreadableFileReadsEmpty) {
    // A folder sits where the file should be. Both reading and writing must refuse it and say why,
    // and get still reads an empty string.
    fs::create_directory(path_);  // a folder where the file should be
    EXPECT_EQ(get("Body", "BGColors"), "");
    IniDocument document;
    EXPECT_FALSE(document.load(path_));
    EXPECT_EQ(document.error(),
              "cannot read settings file " + path_ + ": it is a folder, not a file");
    EXPECT_FALSE(put("Body", "BGColors", "Red"));
    EXPECT_EQ(error_, "cannot write settings file " + path_ + ": it is a folder, not a file");
}

// A FIFO would block a plain open() until some other program writes to it.
TEST_F(IniDocumentTest, FifoIsRefusedWithoutWaiting) {
    // The FIFO takes the file's name. Load and save must both see from the file type that it is
    // not a regular file, and fail at once with that reason.
    ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
    ::alarm(60);  // ends the test program, should a regression wait on the FIFO

    IniDocument document;
    EXPECT_FALSE(document.load(path_));
    EXPECT_EQ(document.error(),
              "cannot read settings file " + path_ + ": it is a FIFO, not a regular file");
    EXPECT_EQ(document.value("Body", "BGColors"), "");

    EXPECT_FALSE(put("Body", "BGColors", "Red"));
    EXPECT_EQ(error_, "cannot write settings file " + path_ + ": it is a FIFO, not a regular file");
    ::alarm(0);
    // The refused save neither replaced the FIFO nor left a temporary file next to it.
    EXPECT_TRUE(fs::is_fifo(path_));
    expect_folder_holds({"bookloom.ini"});
}

// Section and key names match regardless of case and surrounding blanks or tabs, and text after a
// section header's closing bracket is ignored. Quotes around a value are dropped, but a lone quote
// stays. A value is split at its first '=' only. For duplicate keys or sections the first one
// wins; the Other case shows that a repeated section is never searched, so BGColors found there
// reads empty.
TEST_F(IniDocumentTest, ReadingToleratesCaseBlanksAndQuotes) {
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
        {"\xEF\xBB\xBF[Body]\nBGColors=Red\n", "Red"},
        {"\xEF\xBB\xBF[Body]\r\nBGColors=Red", "Red"},
        {"[Body]\nBGColors=Red \r", "Red"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF[Body]\nBGColors=Red\n", ""},  // only one mark is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write_file(path_, c.file);
        // The file is rewritten for each case, and get reads it through a fresh document.
        EXPECT_EQ(get("Body", "BGColors"), c.expected);
    }
}

// Each put changes one line, or adds one, and leaves every other byte of the file as it was.
TEST_F(IniDocumentTest, PutChangesOnlyItsOwnLine) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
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
    // In the "lone CR at the end" cases, adding lines completes the final CR to CR LF but writes
    // the new lines with the LF of the first line. Replacing keeps the CR as it is. A missing
    // final line end also stays missing when the line is only replaced.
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
        {"byte-order mark, new key", "\xEF\xBB\xBF[Body]\nBGColors=Red\n", "Body", "Bgtext",
         "Black", "\xEF\xBB\xBF[Body]\nBGColors=Red\nBgtext=Black\n"},
        {"byte-order mark, replace", "\xEF\xBB\xBF[Body]\nBGColors=Red\n", "body", "BGColors",
         "Blue", "\xEF\xBB\xBF[Body]\nBGColors=Blue\n"},
        {"byte-order mark alone", "\xEF\xBB\xBF", "Body", "a", "1", "\xEF\xBB\xBF[Body]\na=1\n"},
        {"lone CR at the end, new section", "[A]\nk=1\r", "S", "x", "2",
         "[A]\nk=1\r\n\n[S]\nx=2\n"},
        {"lone CR at the end, new key", "[A]\nk=1 \r", "A", "x", "2", "[A]\nk=1 \r\nx=2\n"},
        {"lone CR at the end, replace", "[A]\nk=1\r", "A", "k", "2", "[A]\nk=2\r"},
        {"lone CR LF style, new section", "[A]\r\nk=1\r", "S", "x", "2",
         "[A]\r\nk=1\r\n\r\n[S]\r\nx=2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed, and rewritten only when the case has text, so the "new file" case
        // starts with no file at all rather than an empty one.
        fs::remove(path_);
        if (!c.before.empty()) write_file(path_, c.before);
        ASSERT_TRUE(put(c.section, c.key, c.value)) << error_;
        EXPECT_EQ(read_file(path_), c.after);
        // Reading back proves the written form, quotes included, parses to the value that was set.
        EXPECT_EQ(get(c.section, c.key), c.value);
    }
    expect_folder_holds({"bookloom.ini"});
}

// A line break anywhere in the value, CR or LF, would split the line. Both can_store and set must
// refuse it, and the file and folder stay untouched.
TEST_F(IniDocumentTest, LineBreakInValueIsRefused) {
    const std::string before = "[Body]\nBGColors=Red\n";
    write_file(path_, before);
    for (const std::string value : {"a\nb", "a\rb", "Red\r\n", "\n"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(IniDocument::can_store(value));
        EXPECT_FALSE(put("Body", "BGColors", value));
        EXPECT_NE(error_.find("line break"), std::string::npos) << error_;
        EXPECT_EQ(read_file(path_), before);
    }
    // Blanks, quotes, '=', comment markers and 8-bit bytes are all storable; only line breaks are
    // refused.
    EXPECT_TRUE(IniDocument::can_store(" \t\"x\"=;# \xff"));
    expect_folder_holds({"bookloom.ini"});
}

TEST_F(IniDocumentTest, ReadOnlyFileIsRefusedAndKept) {
    const std::string before = "[Body]\nBGColors=Red\n";
    write_file(path_, before);
    // Removing every write bit makes the save fail with "read-only" and the path. The file's bytes
    // stay as they were, and no temporary file is left.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    EXPECT_FALSE(put("Body", "BGColors", "Blue"));
    EXPECT_NE(error_.find("read-only"), std::string::npos) << error_;
    EXPECT_NE(error_.find(path_), std::string::npos) << error_;
    EXPECT_EQ(read_file(path_), before);
    expect_folder_holds({"bookloom.ini"});
}

TEST_F(IniDocumentTest, MissingFolderIsRefused) {
    // The missing folder is a level above the file. The save must fail with the system's "No such
    // file" text and must not create the folder.
    const std::string missing = (dir_.path() / "missing" / "bookloom.ini").string();
    EXPECT_FALSE(put_in(missing, "Body", "BGColors", "Red"));
    EXPECT_NE(error_.find("No such file"), std::string::npos) << error_;
    EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
}

TEST_F(IniDocumentTest, PermissionsOfTheFileAreKept) {
    write_file(path_, "[Body]\n");
    // The file's mode, owner read-write and group read, must survive the save even though the file
    // is replaced.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(put("Body", "a", "1"));
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    fs::remove(path_);
    // A new file takes the default mode masked by umask 027. For example 0666 & ~027 = 0640, which
    // is owner read-write and group read.
    const mode_t old_mask = ::umask(027);
    const bool stored = put("Body", "a", "1");
    ::umask(old_mask);
    ASSERT_TRUE(stored) << error_;
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The save writes through the link to real.ini and leaves bookloom.ini a link, rather than
// replacing the link with a regular file.
TEST_F(IniDocumentTest, LinkedFileIsWrittenThrough) {
    const std::string target = dir_.file("real.ini");
    write_file(target, "[Body]\na=1\n");
    fs::create_symlink("real.ini", path_);
    ASSERT_TRUE(put("Body", "a", "2")) << error_;
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(read_file(target), "[Body]\na=2\n");

    // A link whose file does not exist yet gets that file.
    fs::remove(target);
    ASSERT_TRUE(put("Body", "a", "3")) << error_;
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(read_file(target), "[Body]\na=3\n");
    expect_folder_holds({"bookloom.ini", "real.ini"});
}

// A huge file (here a sparse one) is refused before anything is read or reserved.
TEST_F(IniDocumentTest, FileFarTooLargeForSettingsIsRefused) {
    write_file(path_, "[Body]\na=1\n");
    // Grows the file to 1 << 40 bytes without writing them. Load must fail from the size alone,
    // above its 256 MB cap.
    fs::resize_file(path_, (std::uintmax_t{1} << 40));
    IniDocument document;
    EXPECT_FALSE(document.load(path_));
    EXPECT_EQ(document.error(),
              "cannot read settings file " + path_ + ": it is larger than 256 MB");
    EXPECT_FALSE(put("Body", "a", "2"));
    // The save fails in its reading step, so its message wraps the read error. The file keeps its
    // size.
    EXPECT_EQ(error_,
              "cannot write settings file " + path_ + ": cannot read it: it is larger than 256 MB");
    EXPECT_EQ(fs::file_size(path_), std::uintmax_t{1} << 40);
    expect_folder_holds({"bookloom.ini"});
}

TEST_F(IniDocumentTest, ChangesReadBackBeforeTheyAreSaved) {
    // Built from text, with no file involved; the byte-order mark at the start is skipped for
    // reading and kept by text().
    IniDocument document("\xEF\xBB\xBF[Body]\na=1\n");
    EXPECT_EQ(document.value("body", " A "), "1");
    ASSERT_TRUE(document.set("Body", "a", " 2 "));
    ASSERT_TRUE(document.set("Font", "f", "3"));
    // "BODY" and "body" name the same section as "Body". The set of "B" therefore replaces the
    // line "b=4" and writes it in the new spelling, giving B=5.
    ASSERT_TRUE(document.set("BODY", "b", "4"));
    ASSERT_TRUE(document.set("body", "B", "5"));
    EXPECT_FALSE(document.set("Body", "c", "1\n2"));
    // A ']' in a section name or an '=' in a key name could not be read back, so set refuses them.
    EXPECT_FALSE(document.set("Bo]dy", "c", "1"));
    EXPECT_FALSE(document.set("Body", "c=d", "1"));
    EXPECT_EQ(document.value("Body", "a"), " 2 ");
    EXPECT_EQ(document.value("Body", "b"), "5");
    EXPECT_EQ(document.value("font", "F"), "3");
    EXPECT_EQ(document.text(), "\xEF\xBB\xBF[Body]\na=\" 2 \"\nB=5\n\n[Font]\nf=3\n");
    // Nothing is written until save, so the settings file still does not exist.
    EXPECT_FALSE(fs::exists(path_));
}

// Setting many values and saving once gives the very bytes of one save per value.
TEST_F(IniDocumentTest, OneSaveOfManyValuesEqualsOneSaveEach) {
    struct Change {
        const char* section;
        const char* key;
        const char* value;
    };
    const std::vector<Change> changes = {
        {"Table", "tableborder", "3"},
        {"Table", "tablepadding", "4"},
        {"Extra", "one", "1"},
        {"Body", "Bgtext", " Black"},
        {"extra", "two", "2"},
        {"Table", "TABLEPADDING", "5"},
        {"Other", "x", ""},
        {"Body", "BGColors", "Blue"},
        {"EXTRA", "ONE", "6"},
    };
    const std::string files[] = {
        "",
        "\xEF\xBB\xBF",
        "; settings\n[Body]\nBGColors=Red\nodd line\n\n[Table]\ntablewidth=80\n  tableborder = 1  "
        "\n\n; fonts\n[Font]\nHeadSize=2",
        "[Body]\r\nBGColors=Red\r\n[Table]\r\ntableborder=1\r",
        "[Table]\n\n\n[Body]\n[Table]\ntableborder=9\n",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        fs::remove(path_);
        if (!file.empty()) write_file(path_, file);
        for (const Change& change : changes) {
            ASSERT_TRUE(put(change.section, change.key, change.value)) << error_;
        }
        const std::string one_each = read_file(path_);

        fs::remove(path_);
        if (!file.empty()) write_file(path_, file);
        IniDocument document;
        ASSERT_TRUE(document.load(path_)) << document.error();
        for (const Change& change : changes) {
            ASSERT_TRUE(document.set(change.section, change.key, change.value));
        }
        // text() must match before the save and again after it, so saving does not alter the
        // document's own text.
        EXPECT_EQ(document.text(), one_each);
        ASSERT_TRUE(document.save(path_)) << document.error();
        EXPECT_EQ(read_file(path_), one_each);
        EXPECT_EQ(document.text(), one_each);
    }
}

// Texts stitched from INI pieces and stray bytes, changed and read again: what was set reads back,
// and every other name reads as before.
TEST(IniDocumentProperties, SetValuesReadBackAndNothingElseChanges) {
    const std::vector<std::string> pieces = {
        "[A]",  "[B]",  "[ a ]", "[C",           "k=1",  " K = 2 ", "x=\"q\"", "y= \"",
        ";k=3", "#x=4", "\n",    "\n",           "\r\n", "\r",      " ",       "\t",
        "=",    "[",    "]",     "\xEF\xBB\xBF", "junk", "\"",
    };
    const std::vector<std::string> sections = {"A", "B", "C", " a"};
    const std::vector<std::string> keys = {"k", "x", "y", "K "};
    const std::vector<std::string> values = {"", "v", " v ", "\"", "\"v\"", "[A]", ";x", "a=b"};
    std::mt19937 random(8);
    // Picks a uniform index from 0 to size - 1 of the given list.
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = std::uniform_int_distribution<int>(0, 24)(random);
        for (int n = 0; n < count; ++n) text += pick(pieces);
        SCOPED_TRACE(::testing::PrintToString(text));

        // before stays unchanged for comparison, changed takes all the changes in one document,
        // and one_each replays each change in a new document built from the previous text.
        const IniDocument before(text);
        IniDocument changed(text);
        std::vector<std::pair<std::string, std::string>> set;
        std::string one_each = text;
        const int changes = std::uniform_int_distribution<int>(1, 4)(random);
        for (int n = 0; n < changes; ++n) {
            const std::string section = pick(sections);
            const std::string key = pick(keys);
            const std::string value = pick(values);
            ASSERT_TRUE(changed.set(section, key, value));
            set.emplace_back(section, key);
            IniDocument step(one_each);
            ASSERT_TRUE(step.set(section, key, value));
            one_each = step.text();
        }
        // All changes made in one go give the text that making them one by one gives (once the
        // text has a line end of its own: until then the first change sets the style).
        if (text.find('\n') != std::string::npos) {
            EXPECT_EQ(changed.text(), one_each);
        }
        // Parsing the text again checks what would be written, not just the state held in memory.
        const IniDocument after(changed.text());
        for (const std::string& section : sections) {
            for (const std::string& key : keys) {
                // Names match as the document matches them: regardless of case and blanks.
                const bool was_set = std::any_of(set.begin(), set.end(), [&](const auto& name) {
                    return IniDocument("[" + name.first + "]\n" + name.second + "=1\n")
                               .value(section, key) == "1";
                });
                // A set name must read its last set value; every other name must read exactly what
                // it read before any change.
                EXPECT_EQ(after.value(section, key),
                          was_set ? changed.value(section, key) : before.value(section, key))
                    << section << "/" << key;
            }
        }
    }
}

// When a file ends in a CR without its LF, completing the line end must not change the value
// before it.
TEST_F(IniDocumentTest, LoneCrAtTheEndKeepsTheValueBeforeIt) {
    // The value before the final CR has zero, one or two trailing blanks. Completing the CR to CR
    // LF for a new section must not make the reader trim it differently.
    for (const std::string value : {"1", "1 ", "1\t "}) {
        SCOPED_TRACE(value);
        write_file(path_, "[A]\nk=" + value + "\r");
        const std::string before = get("A", "k");
        ASSERT_TRUE(put("S", "x", "2")) << error_;
        EXPECT_EQ(get("A", "k"), before);
        EXPECT_EQ(read_file(path_), "[A]\nk=" + value + "\r\n\n[S]\nx=2\n");
    }
}

TEST_F(IniDocumentTest, SaveWaitsWhileAnotherSaveHoldsTheLock) {
    write_file(path_, "[Body]\na=1\n");
    // Another program's save is under way: it holds the lock and will replace the file.
    const std::string lock_path = path_ + ".lock";
    // The lock is taken on path_ + ".lock" with flock, the name a save uses, standing in for
    // another program's save in progress.
    const int lock = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    const pid_t child = ::fork();
    if (child == 0) {
        ::close(lock);  // a shared descriptor would share the lock
        IniDocument document;
        ::_exit(document.set("Table", "t", "2") && document.save(path_) ? 0 : 1);
    }
    ::usleep(300 * 1000);
    EXPECT_EQ(read_file(path_), "[Body]\na=1\n");  // nothing written while the lock is held
    // The lock holder replaces the file while it still holds the lock. The waiting save must read
    // this new text, not what was there when it started.
    write_file(path_, "[Body]\na=1\n\n[Font]\nf=3\n");
    ::unlink(lock_path.c_str());  // as a save does when it is done
    ::close(lock);

    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child's Table section is added after the Font section the lock holder wrote, so its read
    // happened only after the lock was released.
    EXPECT_EQ(read_file(path_), "[Body]\na=1\n\n[Font]\nf=3\n\n[Table]\nt=2\n");
    expect_folder_holds({"bookloom.ini"});
}

// Four processes each make 25 saves into their own section, each through a fresh document that
// reads, changes and replaces the shared file. All 100 keys survive only if no save reads the file
// while another is between its read and its replace.
TEST_F(IniDocumentTest, ProgramsSavingTogetherKeepEachOthersKeys) {
    constexpr int kPrograms = 4;
    constexpr int kSaves = 25;
    std::vector<pid_t> children;
    for (int program = 0; program < kPrograms; ++program) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int save = 0; save < kSaves; ++save) {
                IniDocument document;
                const std::string section = "Program" + std::to_string(program);
                // Uses the int overload of set, so each value must read back as the decimal text
                // of save.
                if (!document.set(section, "key" + std::to_string(save), save) ||
                    !document.save(path_)) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    IniDocument document;
    ASSERT_TRUE(document.load(path_)) << document.error();
    for (int program = 0; program < kPrograms; ++program) {
        for (int save = 0; save < kSaves; ++save) {
            EXPECT_EQ(
                document.value("Program" + std::to_string(program), "key" + std::to_string(save)),
                std::to_string(save));
        }
    }
    expect_folder_holds({"bookloom.ini"});
}

// A save killed at any moment leaves the old file or the new one, whole, and at most the fixed
// lock and temporary names, which the next save removes.
TEST_F(IniDocumentTest, KilledSavesLeaveNoFilesToPileUp) {
    write_file(path_, "[Body]\na=1\n");
    // A 1 MiB value makes each save take long enough to be killed partway through.
    const std::string large(1 << 20, 'x');
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The loop never ends; the child leaves only through the SIGKILL below.
            for (int save = 0;; ++save) {
                IniDocument document;
                (void)document.set("Body", "large", large + std::to_string(save));
                (void)document.save(path_);
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + 1500 * (round % 7)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // Every save only sets "large", so a=1 reads back in either the old file or any complete
        // new one. A torn file would lose it.
        EXPECT_EQ(get("Body", "a"), "1");
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "bookloom.ini" || name == "bookloom.ini.lock" ||
                        name == "bookloom.ini.saving")
                << name;
        }
    }
    // The next save starts and finishes on its own, removing any lock and temporary names a killed
    // save left.
    ASSERT_TRUE(put("Body", "a", "2")) << error_;
    expect_folder_holds({"bookloom.ini"});
}

TEST_F(IniDocumentTest, ReplacedFileKeepsItsOwnerAndMode) {
    // Changing a file's owner needs root, so the test is skipped for other users.
    if (::geteuid() != 0) GTEST_SKIP() << "only root may save a file another user owns";
    write_file(path_, "[Body]\na=1\n");
    ASSERT_EQ(::chown(path_.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    // The save must give the replaced file the original owner and group ids and its mode 0640.
    ASSERT_TRUE(put("Body", "a", "2")) << error_;
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(read_file(path_), "[Body]\na=2\n");
}

// A write bit for someone else is not permission: the folder alone would let the file be
// replaced.
TEST_F(IniDocumentTest, SavingNeedsPermissionToWriteTheFile) {
    // Needs root, to switch a child to a second user.
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
    const std::string before = "[Body]\na=1\n";
    write_file(path_, before);
    // Mode 0644 on a root-owned file lets only root write it. The folder opened to all below would
    // still let the second user replace it.
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);  // root's file, writable by root only
    fs::permissions(dir_.path(), fs::perms::all);
    // Exit codes from the child: 3 means the setup was out of reach, 1 that the save wrongly
    // succeeded, 2 that it failed with another message, and 0 the expected refusal.
    const int status = exit_status_of([&] {
        // setgid comes before setuid because, once the user id is no longer root, changing the
        // group would be refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 3;
        if (::access(dir_.path().c_str(), W_OK | X_OK) != 0) return 3;  // folder out of reach
        IniDocument document;
        if (document.set("Body", "a", "2") && document.save(path_)) return 1;
        return document.error() == "cannot write settings file " + path_ + ": Permission denied"
                   ? 0
                   : 2;
    });
    // Reaching the folder also needs every parent folder, which the test cannot grant, so that
    // case is skipped rather than failed.
    if (status == 3) GTEST_SKIP() << "the test folder is out of reach of a second user";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(path_), before);
    expect_folder_holds({"bookloom.ini"});
}

TEST_F(IniDocumentTest, FailedWriteKeepsTheOldFile) {
    const std::string before = "[Body]\nBGColors=Red\n";
    write_file(path_, before);
    bool stored = true;
    {
        // Inside this scope the helper makes writing the 4096-byte value fail with "File too
        // large". The scope ends before the checks, so reading the file afterwards runs without
        // it.
        testing::FileSizeLimit limit(64);
        stored = put("Body", "BackgroundImage", std::string(4096, 'x'));
    }
    EXPECT_FALSE(stored);
    EXPECT_NE(error_.find("File too large"), std::string::npos) << error_;
    // The failed write leaves the old file's bytes in place, and no temporary file remains.
    EXPECT_EQ(read_file(path_), before);
    expect_folder_holds({"bookloom.ini"});
}

}  // namespace
}  // namespace bookloom
