/*
 * Checks reading and writing the INI settings file. load_start_up_settings fills a PageStyle's
 * text fields from the Body, Table and Font sections. It also turns the stored size options into a
 * text size caption and heading tags, and leaves the composed tags empty. save_section writes one
 * SectionTable's keys in order, taking texts from the style and numbers from ControlValues, and on
 * failure leaves the file untouched. read_stored_style reads the same keys in raw form, the
 * Convert section has its own save and load, and parse_color_integer and parse_window_twips check
 * numbers taken from the file.
 */
#include "style/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "io/ini_document.h"
#include "style/convert_settings.h"
#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Pairs an INI key with a pointer to the PageStyle string it fills, so one table can read and
// compare every field through style.*member.
struct TextValue {
    const char* key;
    std::string PageStyle::*member;
};

// The 19 text values the start-up load fills, with the sections they come from.
const std::vector<std::pair<const char*, std::vector<TextValue>>> kStartUpTexts = {
    {"Body",
     {{"BackgroundImage", &PageStyle::BackgroundImage},
      {"BGColors", &PageStyle::BGColors},
      {"Bgtext", &PageStyle::Bgtext},
      {"Bglink", &PageStyle::Bglink},
      {"Bgalink", &PageStyle::Bgalink},
      {"Bgvlink", &PageStyle::Bgvlink},
      {"Bgtopmargin", &PageStyle::Bgtopmargin},
      {"Bgleftmargin", &PageStyle::Bgleftmargin}}},
    {"Table",
     {{"tableimage", &PageStyle::tableimage},
      {"tablebgcolor", &PageStyle::tablebgcolor},
      {"tablewidth", &PageStyle::tablewidth},
      {"tableborder", &PageStyle::tableborder},
      {"tablespacing", &PageStyle::tablespacing},
      {"tablepadding", &PageStyle::tablepadding}}},
    {"Font",
     {{"HeadingColor", &PageStyle::HeadingColor},
      {"Head1stFont", &PageStyle::Head1stFont},
      {"Head2ndFont", &PageStyle::Head2ndFont},
      {"FirstFont", &PageStyle::FirstFont},
      {"SecondFont", &PageStyle::SecondFont}}},
};

// put stores one key through IniDocument and stops on failure. load expects the start-up load to
// report no problem and returns the style it filled.
class SettingsTest : public ::testing::Test {
  protected:
    void put(const std::string& section, const std::string& key, std::string_view value) {
        IniDocument writer;
        // An ASSERT inside a void helper returns only from the helper, not from the calling test.
        ASSERT_TRUE(writer.set(section, key, value) && writer.save(path_)) << writer.error();
    }

    [[nodiscard]] PageStyle load() {
        PageStyle style;
        EXPECT_EQ(load_start_up_settings(path_, style), std::nullopt);
        return style;
    }

    TempDir dir_;
    // Initialised after dir_, which is declared first, so the path lies in the fresh folder. No
    // file exists there until a test writes one.
    std::string path_ = settings_path(dir_.path().string());
};

TEST(SettingsPathTest, NamesTheFileInsideTheFolder) {
    EXPECT_EQ(settings_path("/opt/bookloom"), "/opt/bookloom/bookloom.ini");
    // A trailing slash on the folder does not double the separator.
    EXPECT_EQ(settings_path("/opt/bookloom/"), "/opt/bookloom/bookloom.ini");
    EXPECT_EQ(settings_path("relative"), "relative/bookloom.ini");
}

TEST_F(SettingsTest, StartUpLoadFillsEveryTextValueFromItsOwnSection) {
    std::string file;
    for (const auto& [section, values] : kStartUpTexts) {
        file += "[" + std::string(section) + "]\n";
        for (const TextValue& value : values) {
            // Each value is its section and key joined, for example Body.BGColors, so a value read
            // from the wrong section shows at once.
            file += std::string(value.key) + "=" + section + "." + value.key + "\n";
        }
        // Keys of the other sections, which must not leak in.
        file += "HeadingColor=wrong\ntablewidth=wrong\nBGColors=wrong\n\n";
    }
    // A second Body section and an unrelated section follow. The expectations below require that
    // BGColors keeps the first Body section's value and that Other's FirstFont is ignored.
    file += "[Body]\nBGColors=duplicate section\n\n[Other]\nFirstFont=wrong\n";
    write_file(path_, file);

    const PageStyle style = load();
    for (const auto& [section, values] : kStartUpTexts) {
        for (const TextValue& value : values) {
            EXPECT_EQ(style.*value.member, std::string(section) + "." + value.key);
        }
    }
    EXPECT_EQ(style.text_size, "");
    EXPECT_EQ(style.heading_open, "<H1>");
    EXPECT_EQ(style.body_tag, "");  // composing is left to the caller
    EXPECT_EQ(style.table_tag, "");
    EXPECT_EQ(style.heading_font_tag, "");
    EXPECT_EQ(style.text_font_tag, "");
}

TEST_F(SettingsTest, StartUpLoadWithoutFileKeepsDefaults) {
    const PageStyle style = load();
    for (const auto& [section, values] : kStartUpTexts) {
        for (const TextValue& value : values) EXPECT_EQ(style.*value.member, "") << value.key;
    }
    EXPECT_EQ(style.text_size, "");
    EXPECT_EQ(style.heading_open, "<H1>");
    EXPECT_EQ(style.heading_close, "</H1>");
}

TEST_F(SettingsTest, TextSizeOptionGivesItsCaption) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "+2"}, {"1", "+1"}, {"2", "3"},    {"3", "-1"},   {"4", "-2"},
        {"5", ""},   {" 3", ""},  {"03", ""},    {"3.0", ""},   {"", ""},
        {"-1", ""},  {"+1", ""},  {"three", ""}, {"\"3\"", ""},
    };
    for (const auto& [stored, caption] : cases) {
        SCOPED_TRACE(std::string("TextSize \"") + stored + "\"");
        put("Font", "TextSize", stored);
        EXPECT_EQ(load().text_size, caption);
    }
}

TEST_F(SettingsTest, HeadSizeOptionGivesItsHeadingTags) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "H1"}, {"1", "H2"},  {"2", "H3"},  {"3", "H4"}, {"4", "H5"},  {"5", "H6"},
        {"6", "H1"}, {" 0", "H1"}, {"05", "H1"}, {"", "H1"},  {"-0", "H1"}, {"5.0", "H1"},
    };
    for (const auto& [stored, level] : cases) {
        SCOPED_TRACE(std::string("HeadSize \"") + stored + "\"");
        put("Font", "HeadSize", stored);
        const PageStyle style = load();
        EXPECT_EQ(style.heading_open, std::string("<") + level + ">");
        EXPECT_EQ(style.heading_close, std::string("</") + level + ">");
    }
}

// A style with a distinct value for every text key of the three sections.
PageStyle sample_style() {
    PageStyle style;
    style.BackgroundImage = "paper.jpg";
    style.BGColors = "#FFFFF0";
    style.Bgtext = "Black";
    style.Bglink = "Blue";
    style.Bgalink = "Red";
    style.Bgvlink = "Purple";
    style.Bgtopmargin = "10";
    style.Bgleftmargin = "20";
    style.tableimage = "grid.gif";
    style.tablebgcolor = "Silver";
    style.tablewidth = "80";
    style.tableborder = "1";
    style.tablespacing = "2";
    style.tablepadding = "3";
    style.Head1stFont = "Georgia";
    style.Head2ndFont = "serif";
    style.FirstFont = "Verdana";
    style.SecondFont = "sans-serif";
    style.HeadingColor = "Maroon";
    return style;
}

// Numbers that save_section takes from the controls rather than from the style. They are written
// as decimal, so kDefaultButtonFace appears in the file as -2147483633.
const ControlValues kControls = {
    {"BGColorsIndex", kDefaultButtonFace},
    {"BgtextIndex", 0},
    {"BglinkIndex", 16711680},
    {"BgalinkIndex", 255},
    {"BgvlinkIndex", -1},
    {"HeadingColorIndex", 128},
    {"HeadSize", 2},
    {"TextSize", 4},
};

// Each Body colour text is followed by its Index number, and the two margins come last.
const std::string kBodyText =
    "[Body]\n"
    "BackgroundImage=paper.jpg\n"
    "BGColors=#FFFFF0\n"
    "BGColorsIndex=-2147483633\n"
    "Bgtext=Black\n"
    "BgtextIndex=0\n"
    "Bglink=Blue\n"
    "BglinkIndex=16711680\n"
    "Bgalink=Red\n"
    "BgalinkIndex=255\n"
    "Bgvlink=Purple\n"
    "BgvlinkIndex=-1\n"
    "Bgtopmargin=10\n"
    "Bgleftmargin=20\n";

const std::string kTableText =
    "[Table]\n"
    "tableimage=grid.gif\n"
    "tablebgcolor=Silver\n"
    "tablewidth=80\n"
    "tableborder=1\n"
    "tablespacing=2\n"
    "tablepadding=3\n";

// HeadSize and TextSize are saved as option numbers from kControls, not as the tags or caption
// they turn into on loading.
const std::string kFontText =
    "[Font]\n"
    "Head1stFont=Georgia\n"
    "Head2ndFont=serif\n"
    "FirstFont=Verdana\n"
    "SecondFont=sans-serif\n"
    "HeadingColor=Maroon\n"
    "HeadingColorIndex=128\n"
    "HeadSize=2\n"
    "TextSize=4\n";

TEST_F(SettingsTest, EachSectionSavesItsKeysInOrder) {
    // The file is removed before each save, so afterwards it holds exactly that one section.
    const std::pair<const SectionTable*, std::string> cases[] = {
        {&kBodySection, kBodyText},
        {&kTableSection, kTableText},
        {&kFontSection, kFontText},
    };
    for (const auto& [section, expected] : cases) {
        SCOPED_TRACE(std::string(section->name));
        fs::remove(path_);
        EXPECT_EQ(save_section(path_, *section, sample_style(), kControls), std::nullopt);
        EXPECT_EQ(read_file(path_), expected);
    }
}

TEST_F(SettingsTest, LaterSectionsLeaveEarlierOnesAlone) {
    ASSERT_EQ(save_section(path_, kBodySection, sample_style(), kControls), std::nullopt);
    ASSERT_EQ(save_section(path_, kFontSection, sample_style(), kControls), std::nullopt);
    // A new section is appended after a blank line, and the earlier section stays as it was.
    EXPECT_EQ(read_file(path_), kBodyText + "\n" + kFontText);

    // Saving Body again with new values rewrites its lines in place.
    PageStyle changed = sample_style();
    changed.BGColors = "White";
    ASSERT_EQ(save_section(path_, kBodySection, changed, kControls), std::nullopt);
    std::string expected = kBodyText + "\n" + kFontText;
    // 16 is the length of "BGColors=#FFFFF0", so only that line's value changes and the key order
    // stays the same.
    expected.replace(expected.find("BGColors=#FFFFF0"), 16, "BGColors=White");
    EXPECT_EQ(read_file(path_), expected);
}

TEST_F(SettingsTest, SavedValuesLoadBackUnchanged) {
    PageStyle saved = sample_style();
    // Leading blanks, embedded quotes, an empty value and a trailing tab must all survive a save
    // and load unchanged.
    saved.BackgroundImage = " leading blank.jpg";
    saved.Head1stFont = "\"Quoted Face\"";
    saved.tablewidth = "";
    saved.HeadingColor = "Maroon\t";
    for (const SectionTable* section : {&kBodySection, &kTableSection, &kFontSection}) {
        ASSERT_EQ(save_section(path_, *section, saved, kControls), std::nullopt);
    }
    const PageStyle loaded = load();
    for (const auto& [section, values] : kStartUpTexts) {
        for (const TextValue& value : values) {
            EXPECT_EQ(loaded.*value.member, saved.*value.member) << value.key;
        }
    }
    // TextSize 4 and HeadSize 2 from kControls load back as the caption -2 and the tag H3.
    EXPECT_EQ(loaded.text_size, "-2");
    EXPECT_EQ(loaded.heading_open, "<H3>");
}

TEST_F(SettingsTest, NothingIsWrittenWhenAValueCannotBeStored) {
    const std::string before = "[Body]\nBGColors=Red\n";
    write_file(path_, before);

    PageStyle style = sample_style();
    style.Bgleftmargin = "1\n2";  // the last text key: a late check would have written the rest
    // A line break cannot be stored in a single INI line, so the save is refused and the reason
    // names the key.
    auto reason = save_section(path_, kBodySection, style, kControls);
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find("Bgleftmargin"), std::string::npos) << *reason;
    EXPECT_EQ(read_file(path_), before);

    ControlValues missing = kControls;
    // A control number missing from the map also refuses the save, and the reason names the
    // missing key.
    missing.erase("TextSize");
    reason = save_section(path_, kFontSection, sample_style(), missing);
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find("TextSize"), std::string::npos) << *reason;
    EXPECT_EQ(read_file(path_), before);
}

// With one file replace per key, a failing Body save used to leave half the new section behind.
TEST_F(SettingsTest, FailedSaveLeavesTheFileAsItWas) {
    const std::string before = "[Table]\ntablewidth=50\n\n[Body]\nBGColors=Red\nBgtext=Gray\n";
    write_file(path_, before);
    std::optional<std::string> reason;
    {
        // The limit object is scoped to the save alone, so the checks after the block run without
        // it.
        testing::FileSizeLimit limit(100);
        reason = save_section(path_, kBodySection, sample_style(), kControls);
    }
    ASSERT_TRUE(reason.has_value());
    EXPECT_EQ(*reason, "cannot write settings file " + path_ + ": cannot write: File too large");
    EXPECT_EQ(read_file(path_), before);
    // Only the settings file may remain in the folder after the failed save.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"bookloom.ini"});
}

TEST_F(SettingsTest, StartUpLoadReportsAFileItCannotRead) {
    // A FIFO at the settings path must be refused as not a regular file, because opening it for
    // reading would block with no writer.
    ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
    ::alarm(60);  // ends the test program, should a regression wait on the FIFO
    PageStyle style;
    EXPECT_EQ(load_start_up_settings(path_, style),
              "cannot read settings file " + path_ + ": it is a FIFO, not a regular file");
    ::alarm(0);
    // After the failure the style keeps its defaults.
    EXPECT_EQ(style.BGColors, "");
    EXPECT_EQ(style.heading_open, "<H1>");
}

TEST_F(SettingsTest, FailedWriteReportsTheFile) {
    const std::string missing = settings_path((dir_.path() / "missing").string());
    // The folder does not exist, so the write fails and the reason names the full path. Empty
    // controls are enough, because the Table section writes no numbers, as kTableText shows.
    const auto reason = save_section(missing, kTableSection, sample_style(), {});
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find(missing), std::string::npos) << *reason;
}

TEST_F(SettingsTest, StoredStyleHoldsEveryValueInItsForm) {
    // The file starts with a UTF-8 byte order mark, which must not hide the Body section header.
    write_file(path_,
               "\xEF\xBB\xBF[Body]\nBGColors=Silver\nBGColorsIndex=12632256\nBgtextIndex=red\n"
               "BglinkIndex=-1\nBgvlinkIndex=2147483648\n\n[Font]\nHeadingColor=#FF0000\n"
               "HeadingColorIndex= 255 \nHeadSize=5\nTextSize=5\n\n[Table]\ntablewidth=80\n");
    const StoredStyle stored = read_stored_style(path_);
    EXPECT_EQ(stored.texts.BGColors, "Silver");
    EXPECT_EQ(stored.texts.HeadingColor, "#FF0000");
    EXPECT_EQ(stored.texts.tablewidth, "80");
    EXPECT_EQ(stored.texts.heading_open, "<H1>");  // the sizes are indices here, not tags
    // The five slots follow the Body save order. They are empty where the text is red, where
    // Bgalink's index is absent, and where 2147483648 does not fit a 32-bit int.
    const std::array<std::optional<std::int32_t>, 5> body_colors = {12632256, std::nullopt, -1,
                                                                    std::nullopt, std::nullopt};
    EXPECT_EQ(stored.body_colors, body_colors);
    // Blanks around the number are accepted here too.
    EXPECT_EQ(stored.heading_color, 255);
    EXPECT_EQ(stored.head_size, 5u);
    EXPECT_EQ(stored.text_size, std::nullopt);  // only 0..4 are text sizes

    fs::remove(path_);
    // A missing file gives a StoredStyle with every value empty rather than a failure.
    const StoredStyle empty = read_stored_style(path_);
    EXPECT_EQ(empty.texts.BGColors, "");
    EXPECT_EQ(empty.body_colors, (std::array<std::optional<std::int32_t>, 5>{}));
    EXPECT_EQ(empty.heading_color, std::nullopt);
    EXPECT_EQ(empty.head_size, std::nullopt);
}

TEST_F(SettingsTest, ConvertKeysSaveInTheirOrderAndLoadBack) {
    write_file(path_, "[Body]\nBGColors=Red\n");
    // The Convert section goes after the existing Body section. WholeBook is stored as 1 and the
    // format by its command-line name.
    const ConvertSettings saved{true, "^Stave [IVX]+$", OutputFormat::Epub};
    ASSERT_EQ(save_convert_settings(path_, saved), std::nullopt);
    EXPECT_EQ(read_file(path_),
              "[Body]\nBGColors=Red\n\n[Convert]\nWholeBook=1\nHeadingPattern=^Stave [IVX]+$\n"
              "Format=epub\n");
    IniDocument document;
    ASSERT_TRUE(document.load(path_)) << document.error();
    const ConvertSettings loaded = load_convert_settings(document);
    EXPECT_TRUE(loaded.whole_book);
    EXPECT_EQ(loaded.heading_pattern, saved.heading_pattern);
    EXPECT_EQ(loaded.format, OutputFormat::Epub);

    // Every format is stored by the name the command line takes, and read back by it.
    const std::pair<const char*, OutputFormat> stored_formats[] = {
        {"pages", OutputFormat::Pages},
        {"reading", OutputFormat::Reading},
        {"epub", OutputFormat::Epub},
    };
    for (const auto& [name, format] : stored_formats) {
        SCOPED_TRACE(name);
        ASSERT_EQ(save_convert_settings(path_, ConvertSettings{false, "", format}), std::nullopt);
        EXPECT_NE(read_file(path_).find(std::string("Format=") + name + "\n"), std::string::npos);
        ASSERT_TRUE(document.load(path_)) << document.error();
        EXPECT_EQ(load_convert_settings(document).format, format);
    }

    // A format no version writes, or one in another letter case, leaves the default.
    for (const char* stored : {"pdf", "EPUB", ""}) {
        SCOPED_TRACE(stored);
        put("Convert", "Format", stored);
        ASSERT_TRUE(document.load(path_)) << document.error();
        EXPECT_EQ(load_convert_settings(document).format, OutputFormat::Pages);
    }

    // Only what a save writes turns whole-book conversions on.
    const std::pair<const char*, bool> stored_flags[] = {
        {"1", true}, {"0", false}, {"true", false}, {"", false}, {"11", false}};
    for (const auto& [stored, whole_book] : stored_flags) {
        SCOPED_TRACE(stored);
        put("Convert", "WholeBook", stored);
        ASSERT_TRUE(document.load(path_)) << document.error();
        EXPECT_EQ(load_convert_settings(document).whole_book, whole_book);
    }
}

TEST(ParseColorIntegerTest, AcceptsOnlyWholeNumbersInRange) {
    // The value -2147483648 is written as -2147483647 - 1 because the literal 2147483648 does not
    // fit an int before negation. Blanks around the number and one leading sign are accepted;
    // inner blanks, hex, fractions and anything outside a 32-bit int are not.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0", 0},
        {"255", 255},
        {"-1", -1},
        {"+42", 42},
        {" \t16711680\t ", 16711680},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483633", kDefaultButtonFace},
        {"000123", 123},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"1 2", std::nullopt},
        {"- 1", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"0x10", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_color_integer(text), expected) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace bookloom

namespace bookloom {
namespace {

// Settings saved, then saved again over the first file, in the folder the file-system script
// gives (a FAT, exFAT or NTFS disk through FUSE, tmpfs, overlay, ext4); skipped when run alone.
TEST(SettingsOnAFileSystem, SavedTwiceInTheFolderGiven) {
    const char* folder = std::getenv("BOOKLOOM_FILESYSTEM_DIR");
    if (folder == nullptr) GTEST_SKIP() << "scripts/filesystems_test.sh gives the folder";
    const std::string path = settings_path(folder);
    // Each round saves over the file the previous round left. The Window key written between the
    // save and the load must not disturb the Body value read back.
    for (const char* color : {"White", "Black"}) {
        PageStyle style;
        style.BGColors = color;
        ASSERT_EQ(save_section(path, kBodySection, style, kControls), std::nullopt) << color;
        IniDocument settings;
        ASSERT_TRUE(settings.set("Window", "Width", "9000") && settings.save(path))
            << settings.error();
        PageStyle loaded;
        ASSERT_EQ(load_start_up_settings(path, loaded), std::nullopt);
        EXPECT_EQ(loaded.BGColors, color);
    }
}

// A window size from the settings is cut before it is turned into pixels: the largest times a
// screen's dots per inch (up to 1440) still fits in an int.
TEST(WindowSize, StoredSizesAreCutToWhatThePixelArithmeticTakes) {
    // Positive numbers above kLargestWindowTwips, even ones too big for any integer type, are cut
    // down to it. Zero, negatives and text give nothing.
    const struct {
        const char* text;
        std::optional<int> twips;
    } cases[] = {
        {"9000", 9000},
        {"22369622", kLargestWindowTwips},
        {"2147483647", kLargestWindowTwips},
        {"99999999999999999999999", kLargestWindowTwips},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"-99999999999999999999999", std::nullopt},
        {"12x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_window_twips(c.text), c.twips) << c.text;
    // The product is taken in long long so that the check itself cannot overflow.
    EXPECT_LE(static_cast<long long>(kLargestWindowTwips) * 1440, INT32_MAX);
}

}  // namespace
}  // namespace bookloom
