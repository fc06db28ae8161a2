// Opens the pages bookloom-convert writes in a real browser (headless Chromium) and checks what
// the loaded documents hold: links that lead to written pages, the book's own characters, and the
// page background image.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::shell_quoted;
using testing::write_file;

const fs::path kFixture = fs::path(BOOKLOOM_TEST_DATA) / "two_books";

// Runs a shell command; its standard output, or nothing when it failed.
std::optional<std::string> output_of(const std::string& command) {
    testing::TempDir io;
    // The command's standard output goes to a file in a fresh temporary folder and is read back
    // afterwards, and standard error is thrown away so a browser's noise never mixes into the
    // result.
    const int raw =
        std::system((command + " >" + shell_quoted(io.file("out")) + " 2>/dev/null").c_str());
    // std::system returns a wait status: a run ended by a signal and a nonzero exit both give
    // nothing, so a `command -v` that finds no program, or a browser stopped by timeout, reads as
    // failure.
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) return std::nullopt;
    return read_file(io.file("out"));
}

// Returns the first of the three names that `command -v` finds on the search path, or an empty
// string when none is found; every call runs the shell again.
std::string browser() {
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        if (output_of(std::string("command -v ") + name)) return name;
    }
    return {};
}

// The document as the browser built it, after scripts and loads have run.
std::optional<std::string> dump_dom(const fs::path& page) {
    return output_of("timeout 60 " + browser() +
                     " --headless --no-sandbox --disable-gpu --allow-file-access-from-files "
                     "--virtual-time-budget=3000 --dump-dom " +
                     shell_quoted("file://" + page.string()));
}

// SetUp skips a test, rather than failing it, on a machine where no browser can be run; both tests
// below use it.
class BrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (browser().empty()) GTEST_SKIP() << "No Chromium on this machine: pages not opened.";
        // A one-word page proves the browser really starts headless and prints documents here, so
        // an installed but unusable browser also skips.
        testing::TempDir probe;
        write_file(probe.path() / "p.html", "<html><body>ready</body></html>");
        const auto dom = dump_dom(probe.path() / "p.html");
        if (!dom || dom->find("ready") == std::string::npos) {
            GTEST_SKIP() << "Chromium did not start headless here: pages not opened.";
        }
    }
};

struct Book {
    const char* what;
    std::string bytes;
    std::vector<std::string> args;  // options before the file
    std::string accented;           // a word with accents as UTF-8, as the page must show it
};

// Test names carry the case's own words, not its bytes.
void PrintTo(const Book& book, std::ostream* out) { *out << book.what; }

// A 1 x 1 GIF for the page background.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x00\x00"
    "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
    43);

// Three chapters of six CRLF lines each, with `word` in every heading and line, so the bytes of
// `word` decide the book's encoding; for the word "X" the first heading is "CHAPTER 1. The X
// Chapter".
std::string generated(const std::string& word) {
    std::string text = "A Generated Book\r\n\r\nby A. Writer\r\n\r\n";
    for (int c = 1; c <= 3; ++c) {
        text += "CHAPTER " + std::to_string(c) + ". The " + word + " Chapter\r\n\r\n";
        for (int n = 0; n < 6; ++n) {
            text += "The " + word + " line of text that runs long enough to be ordinary.\r\n";
        }
        text += "\r\n";
    }
    return text;
}

// Loads every written page in frames of one harness document and reports its links, and whether
// the body's background image loads.
std::string harness(const std::vector<std::string>& pages) {
    // Each name is wrapped in double quotes and followed by a comma, so three pages give
    // `"a","b","c",`, and a JavaScript array literal accepts the trailing comma.
    std::string list;
    for (const auto& page : pages) list += "\"" + page + "\",";
    // Each frame's onload pushes one LINK line per href and then, if the body names a background,
    // one IMAGE line with the image width or one NOIMAGE line. The pending counter reaches zero
    // only after every frame is done, and only then is the report, ending in DONE, put into the
    // pre element the dump carries.
    return "<html><body><pre id=\"out\"></pre><script>\n"
           "const pages = [" +
           list +
           "];\n"
           "const report = []; let pending = pages.length;\n"
           "function done() { if (--pending === 0) document.getElementById('out').textContent ="
           " report.join('\\n') + '\\nDONE'; }\n"
           "for (const name of pages) {\n"
           "  const frame = document.createElement('iframe'); frame.src = name;\n"
           "  frame.onload = () => {\n"
           "    const doc = frame.contentDocument;\n"
           "    for (const a of doc.querySelectorAll('a[href]')) report.push('LINK ' + name + ' ' +"
           " a.getAttribute('href').trim());\n"
           "    const bg = doc.body.getAttribute('background');\n"
           "    if (!bg) { done(); return; }\n"
           "    const img = new Image();\n"
           "    img.onload = () => { report.push('IMAGE ' + name + ' ' + img.width); done(); };\n"
           "    img.onerror = () => { report.push('NOIMAGE ' + name); done(); };\n"
           "    img.src = new URL(bg, frame.src).href;\n"
           "  };\n"
           "  document.body.appendChild(frame);\n"
           "}\n"
           "</script></body></html>\n";
}

std::vector<Book> books() {
    // The windows-1252 cases expect the same accented string as the UTF-8 ones, so the conversion
    // must recode their bytes for the page.
    const std::string utf8 = generated("Caf\xC3\xA9 na\xC3\xAFve");
    const std::string cp1252 = generated("Caf\xE9 na\xEFve");
    const std::vector<Book> books = {
        {"fixture, classic", read_file(kFixture / "book.txt"), {"--answer", "2"}, ""},
        {"fixture, whole book",
         read_file(kFixture / "book.txt"),
         {"--whole-book", "--answer", "auto"},
         ""},
        {"UTF-8, classic", utf8, {"--answer", "0"}, "Caf\xC3\xA9 na\xC3\xAFve"},
        {"UTF-8, whole book",
         utf8,
         {"--whole-book", "--answer", "auto"},
         "Caf\xC3\xA9 na\xC3\xAFve"},
        {"windows-1252, classic", cp1252, {"--answer", "0"}, "Caf\xC3\xA9 na\xC3\xAFve"},
        {"windows-1252, whole book",
         cp1252,
         {"--whole-book", "--answer", "auto"},
         "Caf\xC3\xA9 na\xC3\xAFve"},
    };
    return books;
}

class PagesInABrowser : public BrowserTest, public ::testing::WithParamInterface<Book> {};

TEST_P(PagesInABrowser, LinkUpShowTheirCharactersAndLoadTheBackground) {
    const Book& book = GetParam();
    testing::TempDir dir;
    // Book, image and settings share one folder, so the relative BackgroundImage name resolves
    // beside the written pages.
    write_file(dir.path() / "book.txt", book.bytes);
    write_file(dir.path() / "paper.gif", kGif);
    write_file(dir.path() / "bookloom.ini", "[Body]\nBackgroundImage=paper.gif\n");
    std::string command =
        shell_quoted(BOOKLOOM_CONVERT) + " --settings " + shell_quoted(dir.file("bookloom.ini"));
    for (const auto& arg : book.args) command += " " + shell_quoted(arg);
    // The program prints the name of each page it wrote, one per line; the rest of the test works
    // from that list.
    const auto listed = output_of(command + " " + shell_quoted(dir.file("book.txt")));
    ASSERT_TRUE(listed);
    std::vector<std::string> pages;
    std::istringstream lines(*listed);
    for (std::string line; std::getline(lines, line);) pages.push_back(line);
    ASSERT_GE(pages.size(), 2u);

    write_file(dir.path() / "harness.html", harness(pages));
    const auto dom = dump_dom(dir.path() / "harness.html");
    ASSERT_TRUE(dom);
    // DONE is only written once every frame has reported, so its absence means a frame never
    // loaded within the time budget.
    ASSERT_NE(dom->find("\nDONE"), std::string::npos) << *dom;
    const std::set<std::string> written(pages.begin(), pages.end());
    int links = 0;
    int images = 0;
    std::istringstream report(*dom);
    for (std::string line; std::getline(report, line);) {
        std::istringstream words(line);
        std::string kind, page, target;
        // The first report line follows the pre element's opening tag in the dumped markup, so its
        // first word carries that tag as a prefix; matching with ends_with still counts it. The
        // DONE line matches neither kind.
        words >> kind >> page >> target;
        if (kind.ends_with("LINK")) {
            ++links;
            // A link counts only if its target equals a listed page name exactly.
            EXPECT_EQ(written.count(target), 1u) << page << " links to " << target;
        } else if (kind.ends_with("IMAGE")) {
            // NOIMAGE also ends with IMAGE, so both kinds reach this branch and are counted; the
            // find below fails the NOIMAGE ones.
            ++images;
            EXPECT_EQ(kind.substr(kind.size() - 5), "IMAGE") << page;
            EXPECT_EQ(kind.find("NOIMAGE"), std::string::npos) << page << ": no background";
        }
    }
    // Every page but one must carry a link: four pages need at least three.
    EXPECT_GE(links, static_cast<int>(pages.size()) - 1);
    // Each page reports at most one image line, so this holds only when every body names a
    // background, and with the NOIMAGE check it means every background loaded.
    EXPECT_EQ(images, static_cast<int>(pages.size()));

    if (!book.accented.empty()) {
        // A page opened on its own, as a reader opens it.
        const auto first_chapter = std::find_if(pages.begin(), pages.end(), [](const auto& p) {
            // "Chapter1." with its dot matches Book1Chapter1.html but not a Chapter10 page, since
            // there a 0 follows the 1.
            return p.find("Chapter1.") != std::string::npos;
        });
        ASSERT_NE(first_chapter, pages.end());
        const auto page = dump_dom(dir.path() / *first_chapter);
        ASSERT_TRUE(page);
        // The dump is searched for the UTF-8 bytes, so the browser must have read the page's bytes
        // as the accented characters.
        EXPECT_NE(page->find(book.accented), std::string::npos) << *page;
    }
}

// Test names may hold only letters, digits and underscores, so the name keeps just the letters and
// digits of `what`: "UTF-8, classic" becomes "UTF8classic".
INSTANTIATE_TEST_SUITE_P(Books, PagesInABrowser, ::testing::ValuesIn(books()),
                         [](const ::testing::TestParamInfo<Book>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace bookloom

namespace bookloom {
namespace {

// A chapter of ordinary prose: long paragraphs wrapped at about 70 characters.
std::string prose_book() {
    // Four of these sentences make each paragraph, well over the 400 characters a paragraph needs
    // before kMeasure counts it.
    const std::string sentence =
        "It was a cold grey morning when the coach reached the inn at the top of the hill, and "
        "the travellers, stiff from the long night, climbed down one by one into the yard where "
        "a boy was holding a lantern against the wind. ";
    std::string text = "Title: A Measured Book\r\nLanguage: English\r\n\r\nA Measured Book\r\n\r\n";
    for (int c = 1; c <= 2; ++c) {
        text += "CHAPTER " + std::to_string(c) + "\r\n\r\n";
        for (int paragraph = 0; paragraph < 6; ++paragraph) {
            std::string words;
            for (int n = 0; n < 4; ++n) words += sentence;
            // Wrapped as an e-text wraps its lines.
            std::size_t start = 0;
            // Cuts at the last space within the next 70 characters and drops that space: if that
            // space is at 66, the line is characters 0 to 65 and the next starts at 67. The last
            // piece ends at the paragraph's end, and start then passes it.
            while (start < words.size()) {
                std::size_t end = std::min(words.size(), start + 70);
                if (end < words.size()) end = words.rfind(' ', end);
                text += words.substr(start, end - start) + "\r\n";
                start = end + 1;
            }
            text += "\r\n";
        }
    }
    return text;
}

// Measures the page as laid out: characters per line over its long paragraphs, and whether the
// page is wider than the window.
const std::string kMeasure = R"(<script>
window.addEventListener('load', function () {
  var chars = 0, lines = 0;
  document.querySelectorAll('main p').forEach(function (p) {
    var text = p.textContent.replace(/\s+/g, ' ');
    if (text.length < 400) return;
    var count = Math.round(p.getBoundingClientRect().height /
                           parseFloat(getComputedStyle(p).lineHeight));
    // The last line of a paragraph is seldom full.
    chars += text.length; lines += count - 0.5;
  });
  var root = document.documentElement;
  var out = window.top.document.getElementById('w' + window.innerWidth);
  out.textContent = 'per-line=' + Math.round(chars / lines) + ' scroll=' + root.scrollWidth +
                    ' width=' + window.innerWidth;
});
</script>
)";

struct Layout {
    int per_line = 0;
    int scroll = 0;
    int width = 0;
};

// The page laid out in a frame of width x height (a headless window is at least 500 pixels
// wide, a frame can be a phone's width).
std::optional<Layout> layout_at(const fs::path& page, int width, int height) {
    const fs::path harness = page.parent_path() / ("frame-" + std::to_string(width) + ".html");
    // The pre's id is "w" and the width, which kMeasure looks up from the frame's innerWidth, so a
    // frame that is not exactly `width` wide puts its report nowhere and the search below finds
    // nothing.
    write_file(harness, "<!DOCTYPE html><html><body><pre id=\"w" + std::to_string(width) +
                            "\"></pre><iframe style=\"border:0\" width=\"" + std::to_string(width) +
                            "\" height=\"" + std::to_string(height) + "\" src=\"" +
                            page.filename().string() + "\"></iframe></body></html>");
    const auto dom = dump_dom(harness);
    if (!dom) return std::nullopt;
    const auto at = dom->find("per-line=");
    if (at == std::string::npos) return std::nullopt;
    Layout layout;
    // The text from "per-line=" up to the next tag, such as "per-line=64 scroll=1280 width=1280",
    // is split into key=value words; any key other than per-line or scroll fills width.
    std::istringstream words(dom->substr(at, dom->find('<', at) - at));
    for (std::string word; words >> word;) {
        const auto equals = word.find('=');
        const int value = std::stoi(word.substr(equals + 1));
        const std::string key = word.substr(0, equals);
        (key == "per-line" ? layout.per_line
         : key == "scroll" ? layout.scroll
                           : layout.width) = value;
    }
    return layout;
}

// A picture for people reading the test output; nothing is asserted from its pixels.
void screenshot(const fs::path& page, int width, int height, const fs::path& picture) {
    (void)output_of("timeout 60 " + browser() +
                    " --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=" +
                    std::to_string(width) + "," + std::to_string(height) + " --screenshot=" +
                    shell_quoted(picture.string()) + " " + shell_quoted("file://" + page.string()));
}

TEST_F(BrowserTest, ReadingPagesKeepAComfortableColumnAndFitAPhone) {
    testing::TempDir dir;
    write_file(dir.path() / "book.txt", prose_book());
    write_file(dir.path() / "empty.ini", "");
    const auto listed = output_of(
        shell_quoted(BOOKLOOM_CONVERT) + " --settings " + shell_quoted(dir.file("empty.ini")) +
        " --format reading --answer auto " + shell_quoted(dir.file("book.txt")));
    ASSERT_TRUE(listed);
    const std::string page = read_file(dir.path() / "Book1Chapter1.html");
    ASSERT_NE(page.find("</body>"), std::string::npos);
    std::string measured = page;
    // kMeasure goes just before the closing body tag, 7 being the length of "</body>"; the page as
    // written stays untouched for the screenshots.
    measured.replace(measured.find("</body>"), 7, kMeasure + "</body>");
    write_file(dir.path() / "measured.html", measured);

    const fs::path shots = fs::path(BOOKLOOM_TEST_OUTPUT);
    fs::create_directories(shots);
    screenshot(dir.path() / "Book1Chapter1.html", 1280, 900, shots / "reading-1280x900.png");
    screenshot(dir.path() / "Book1Chapter1.html", 390, 844, shots / "reading-390x844.png");
    // Measured in a frame, not the window, since a headless window has a minimum width above a
    // phone's.
    const auto desktop = layout_at(dir.path() / "measured.html", 1280, 900);
    ASSERT_TRUE(desktop);
    EXPECT_GE(desktop->per_line, 55);
    EXPECT_LE(desktop->per_line, 80);
    EXPECT_LE(desktop->scroll, desktop->width);

    const auto phone = layout_at(dir.path() / "measured.html", 390, 844);
    ASSERT_TRUE(phone);
    // Confirms the frame really was 390 pixels wide, so the numbers below are a phone's.
    EXPECT_EQ(phone->width, 390);
    EXPECT_LE(phone->scroll, phone->width) << "the page scrolls sideways on a phone";
    // The column fills the phone: a line there holds fewer characters than on the desktop.
    EXPECT_LT(phone->per_line, desktop->per_line);
    std::cout << "characters per line: " << desktop->per_line << " at 1280x900, " << phone->per_line
              << " at 390x844; screenshots in " << shots << "\n";
}

}  // namespace
}  // namespace bookloom
