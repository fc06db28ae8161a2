// One EPUB 3 file made from the whole-book plan: the chapter documents as XHTML, with the same
// text rules as the reading pages, compressed into an archive in memory and written in one
// piece.
#include <nettle/sha1.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "conversion/cover.h"
#include "conversion/failure.h"
#include "conversion/output_format.h"
#include "conversion/plan_walk.h"
#include "conversion/reading_text.h"
#include "conversion/renderers.h"
#include "io/image_file.h"
#include "io/zip_writer.h"
#include "style/reading_css.h"

namespace bookloom {
namespace {

// kXhtml is handed to the shared text writer for every chapter document and supplies the suffix
// their entries are named with.
constexpr Markup kXhtml{true, ".xhtml"};
// Every document, the package and the images sit under this folder; only mimetype and
// META-INF/container.xml sit at the archive's root.
constexpr std::string_view kFolder = "EPUB/";
// A fixed modification stamp, so the package carries nothing that depends on when the run
// happened.
constexpr std::string_view kModified = "2000-01-01T00:00:00Z";
// How much of a document is gathered before it goes to the compressor.
constexpr std::size_t kPiece = 64 * 1024;

// Every archive error becomes a PageNotWritten failure naming the EPUB file it was making.
[[noreturn]] void archive_failure(std::string_view path, std::string_view why) {
    throw ConversionFailure(
        FailureKind::PageNotWritten,
        "The book \"" + std::string(path) + "\" cannot be made: " + std::string(why) + ".");
}

// The archive, in memory until it is complete: each document is compressed into it as it is
// written, so only the compressed book is held. The entries keep the order they were added in.
class EpubArchive final : public PageOutput {
  public:
    // path_ is used only to name the book in failure messages.
    explicit EpubArchive(std::string path) : path_(std::move(path)) {}

    [[nodiscard]] std::unique_ptr<PageSink> create(std::string_view name) override;

    // Adds one entry; `stored` keeps it uncompressed (the mimetype must be).
    void add(std::string_view name, std::string_view bytes, bool stored = false) {
        // A whole entry is written as begin, write and end, each step guarded.
        begin(name, stored);
        write(bytes);
        end();
    }
    void begin(std::string_view name, bool stored = false) {
        guarded([&] { zip_.begin(name, stored); });
    }
    void write(std::string_view bytes) {
        guarded([&] { zip_.write(bytes); });
    }
    void end() {
        guarded([&] { zip_.end(); });
    }

    // The finished archive's bytes.
    std::string finish() {
        // The bytes are assigned inside the guard, so a failing finish throws a ConversionFailure
        // instead of returning partial bytes.
        std::string bytes;
        guarded([&] { bytes = zip_.finish(); });
        return bytes;
    }

  private:
    template <typename Step>
    void guarded(const Step& step) {
        // Only std::runtime_error is turned into a ConversionFailure; anything else, such as
        // std::bad_alloc, reaches the run's own handlers.
        try {
            step();
        } catch (const std::runtime_error& error) {
            archive_failure(path_, error.what());
        }
    }

    std::string path_;
    ZipWriter zip_;
};

// A document of the archive, compressed into its entry as it is written.
class EntrySink final : public PageSink {
  public:
    // The entry is begun here and ended in close, so everything put through the sink in between
    // goes into this one entry.
    EntrySink(EpubArchive& archive, std::string_view name) : archive_(archive) {
        archive_.begin(name);
    }
    void line(std::initializer_list<std::string_view> pieces) override {
        for (auto piece : pieces) put(piece);
        // Each line ends in CRLF, like the package and the other fixed entries.
        put("\r\n");
    }
    void put(std::string_view text) override {
        text_.append(text);
        // Text is gathered and passed on once it reaches kPiece bytes. A 200 KiB chapter of short
        // lines thus goes to the compressor in three large writes plus the rest in close, not one
        // write per line.
        if (text_.size() >= kPiece) {
            archive_.write(text_);
            text_.clear();
        }
    }
    void close() override {
        // The remainder is written even when empty, and the entry is then ended.
        archive_.write(text_);
        text_.clear();
        archive_.end();
    }

  private:
    EpubArchive& archive_;
    std::string text_;
};

std::unique_ptr<PageSink> EpubArchive::create(std::string_view name) {
    // Names given by the walk are relative; the prefix puts every created document under the EPUB
    // folder.
    return std::make_unique<EntrySink>(*this, std::string(kFolder) + std::string(name));
}

// A name-based UUID (version 5, SHA-1) of the book's text: the same text, the same identifier.
std::string text_uuid(std::string_view text) {
    // The URL namespace of RFC 4122, under which the book's text is the name.
    constexpr std::array<std::uint8_t, 16> kNamespace = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad,
                                                         0x11, 0xd1, 0x80, 0xb4, 0x00, 0xc0,
                                                         0x4f, 0xd4, 0x30, 0xc8};
    sha1_ctx context;
    sha1_init(&context);
    // The namespace bytes are hashed before the text, as a name-based UUID requires.
    sha1_update(&context, kNamespace.size(), kNamespace.data());
    sha1_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest{};
    sha1_digest(&context, digest.size(), digest.data());
    // Byte 6 gets version 5 in its high nibble and byte 8 gets the variant bits 10. Only the first
    // 16 of the digest's 20 bytes are used, so 122 bits come from the hash.
    digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x50);
    digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string uuid;
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping of the 32 hex digits.
    for (std::size_t n = 0; n < 16; ++n) {
        if (n == 4 || n == 6 || n == 8 || n == 10) uuid += '-';
        uuid += kHex[digest[n] >> 4];
        uuid += kHex[digest[n] & 0x0F];
    }
    return uuid;
}

// An entry name that every reader accepts.
std::string safe_name(std::string_view path) {
    // Only the last path segment is kept, and every other byte becomes an underscore: "pics/My
    // bg!.png" becomes "My_bg_.png". Each byte of a non-ASCII character becomes its own
    // underscore.
    const std::size_t slash = path.find_last_of('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (auto& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return name;
}

class EpubRenderer final : public TextWalk {
  public:
    // The archive is given the EPUB file's name only for its failure messages.
    EpubRenderer(RunContext& run, const BookLines& book, const WholeBookPlan& plan,
                 std::string name)
        : TextWalk(run, book, plan, kXhtml.page_suffix), archive_(name), name_(std::move(name)) {}

  private:
    [[nodiscard]] std::string language() const {
        // The package needs some language, so an unknown one is written as "und"; head() leaves
        // the attributes out instead.
        return text_.facts().language.empty() ? "und" : escaped(text_.facts().language);
    }

    void head(PageSink& page, std::string_view title) const {
        const std::string language = escaped(text_.facts().language);
        page.line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        page.line("<!DOCTYPE html>");
        std::string open =
            "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
            "xmlns:epub=\"http://www.idpf.org/2007/ops\"";
        // The lang attributes are written only when the book's language is known.
        if (!language.empty()) open += " lang=\"" + language + "\" xml:lang=\"" + language + "\"";
        page.line(open + ">");
        page.line("<head>");
        page.line("<meta charset=\"utf-8\"/>");
        page.line({"<title>", escaped(title), "</title>"});
        // Every document links the same stylesheet entry that start writes.
        page.line("<link rel=\"stylesheet\" href=\"bookloom.css\"/>");
        page.line("</head>");
        page.line("<body>");
    }
    static void foot(PageSink& page) {
        page.line("</body>");
        page.line("</html>");
    }

    // The documents go into the archive, which is shown as one file once written.
    PageOutput& output() override { return archive_; }
    // Returning false keeps the chapter documents out of the outputs list; finish adds the EPUB
    // file alone.
    [[nodiscard]] bool shows_documents() const override { return false; }

    void write_fixed_entries() {
        // In an EPUB, mimetype must be the archive's first entry and stored, which is why start
        // writes these entries before anything else.
        archive_.add("mimetype", "application/epub+zip", true);
        archive_.add("META-INF/container.xml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                     "<container version=\"1.0\" "
                     "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\r\n"
                     "<rootfiles>\r\n"
                     "<rootfile full-path=\"EPUB/package.opf\" "
                     "media-type=\"application/oebps-package+xml\"/>\r\n"
                     "</rootfiles>\r\n"
                     "</container>\r\n");
    }

    void write_package() {
        const BookFacts& facts = text_.facts();
        std::string opf =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
            "unique-identifier=\"book-id\" xml:lang=\"" +
            language() + "\">\r\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\r\n";
        // The identifier is derived from the book's whole UTF-8 text, so converting the same text
        // again keeps the same identifier.
        opf += "<dc:identifier id=\"book-id\">urn:uuid:" + text_uuid(text_.utf8_text()) +
               "</dc:identifier>\r\n";
        opf += "<dc:title>" + escaped(facts.title) + "</dc:title>\r\n";
        if (!facts.author.empty())
            opf += "<dc:creator>" + escaped(facts.author) + "</dc:creator>\r\n";
        opf += "<dc:language>" + language() + "</dc:language>\r\n";
        opf += "<meta property=\"dcterms:modified\">" + std::string(kModified) + "</meta>\r\n";
        opf += "<meta name=\"cover\" content=\"cover\"/>\r\n";
        // What accessibility checkers and shops read: all of the book is text, in reading
        // order, with headings and a contents list; the cover repeats the title and author.
        opf +=
            "<meta property=\"schema:accessMode\">textual</meta>\r\n"
            "<meta property=\"schema:accessMode\">visual</meta>\r\n"
            "<meta property=\"schema:accessModeSufficient\">textual</meta>\r\n"
            "<meta property=\"schema:accessibilityFeature\">structuralNavigation</meta>\r\n"
            "<meta property=\"schema:accessibilityFeature\">tableOfContents</meta>\r\n"
            "<meta property=\"schema:accessibilityFeature\">readingOrder</meta>\r\n"
            "<meta property=\"schema:accessibilityHazard\">none</meta>\r\n"
            "<meta property=\"schema:accessibilitySummary\">The whole text of the book in "
            "reading order, each chapter under its own heading, with a contents list; the cover "
            "image shows only the title and author, which the title page gives as text."
            "</meta>\r\n";
        opf += "</metadata>\r\n<manifest>\r\n";
        opf +=
            "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
            "properties=\"nav\"/>\r\n";
        opf +=
            "<item id=\"title-page\" href=\"title.xhtml\" "
            "media-type=\"application/xhtml+xml\"/>\r\n";
        opf += "<item id=\"style\" href=\"bookloom.css\" media-type=\"text/css\"/>\r\n";
        opf +=
            "<item id=\"cover\" href=\"cover.svg\" media-type=\"image/svg+xml\" "
            "properties=\"cover-image\"/>\r\n";
        // image_ is set in start before write_package runs, so the image is listed only when start
        // added it to the archive.
        if (!image_.empty()) {
            opf += "<item id=\"background\" href=\"" + image_ + "\" media-type=\"" +
                   std::string(image_media_type(image_)) + "\"/>\r\n";
        }
        // Each plan page gets an item whose id is its page name and whose href adds ".xhtml", the
        // suffix the walk gives its documents through kXhtml.
        for (const auto& entry : plan_.pages) {
            opf += "<item id=\"" + entry.page + "\" href=\"" + entry.page +
                   ".xhtml\" media-type=\"application/xhtml+xml\"/>\r\n";
        }
        // Reading order is the title page, then the contents, then the pages in plan order.
        opf +=
            "</manifest>\r\n<spine>\r\n<itemref idref=\"title-page\"/>\r\n"
            "<itemref idref=\"nav\"/>\r\n";
        for (const auto& entry : plan_.pages) opf += "<itemref idref=\"" + entry.page + "\"/>\r\n";
        opf += "</spine>\r\n</package>\r\n";
        archive_.add(std::string(kFolder) + "package.opf", std::move(opf));
    }

    void write_title_page() {
        // Created through the archive, so the title page lands under the EPUB folder like the
        // other documents.
        const auto page = archive_.create("title.xhtml");
        const BookFacts& facts = text_.facts();
        head(*page, facts.title);
        page->line("<section epub:type=\"titlepage\" class=\"titlepage\">");
        page->line({"<h1>", escaped(facts.title), "</h1>"});
        if (!facts.author.empty())
            page->line({"<p class=\"author\">", escaped(facts.author), "</p>"});
        page->line("</section>");
        foot(*page);
        page->close();
    }

    void start() override {
        write_fixed_entries();
        // The image goes in before the stylesheet and the package, which both read image_.
        const std::string& name = background_picture(run_.values());
        if (!name.empty()) {
            image_ = "images/" + safe_name(name);
            const std::string path = background_image_path(name, run_.folder);
            auto read = read_image_file(path);
            // The archive is still in memory, so an unreadable image fails the run before anything
            // reaches disk.
            if (!read) {
                throw ConversionFailure(FailureKind::CannotOpenFile,
                                        "The background image \"" + path + "\" cannot be read: " +
                                            read.error().reason + "; no book was written.");
            }
            archive_.add(std::string(kFolder) + image_, std::move(read->bytes));
        }
        const auto sheet = archive_.create("bookloom.css");
        // The stylesheet is given the image's entry name, so it points at the copy inside the
        // archive.
        sheet->put(reading_css(run_.style, image_));
        sheet->close();
        archive_.add(std::string(kFolder) + "cover.svg",
                     cover_svg(text_.facts().title, text_.facts().author));
        write_package();
        write_title_page();
    }

    // The contents document is nav.xhtml, the name the manifest's nav item and the landmarks link
    // refer to.
    std::string_view contents_name() const override { return "nav.xhtml"; }

    void contents_top(PageSink& page) override {
        head(page, "Contents");
        page.line("<nav epub:type=\"toc\" role=\"doc-toc\" id=\"toc\" class=\"contents\">");
        page.line("<h1>Contents</h1>");
        page.line("<ol>");
    }
    void contents_bottom(PageSink& page) override {
        page.line("</ol>");
        page.line("</nav>");
        page.line("<nav epub:type=\"landmarks\" id=\"landmarks\" hidden=\"hidden\">");
        page.line("<h2>Landmarks</h2>");
        page.line("<ol>");
        page.line("<li><a epub:type=\"titlepage\" href=\"title.xhtml\">Title Page</a></li>");
        page.line("<li><a epub:type=\"toc\" href=\"nav.xhtml#toc\">Contents</a></li>");
        // The "Start of Content" landmark points to the first Chapter page; a plan with no chapter
        // leaves that landmark out.
        const auto body = std::find_if(plan_.pages.begin(), plan_.pages.end(),
                                       [](const auto& p) { return p.kind == PageKind::Chapter; });
        if (body != plan_.pages.end()) {
            page.line({"<li><a epub:type=\"bodymatter\" href=\"", body->page,
                       ".xhtml\">Start of Content</a></li>"});
        }
        page.line("</ol>");
        page.line("</nav>");
        foot(page);
    }

    // The two name arguments are not needed here, so they go unnamed.
    void page_top(PageSink& page, std::size_t k, std::string_view, std::string_view) override {
        const ChapterRecord& entry = plan_.pages[k];
        head(page, text_.page_title(k));
        // Checkers want the ARIA role that matches the epub:type where there is one.
        std::string_view section = "<section epub:type=\"chapter\" role=\"doc-chapter\">";
        // Front matter, back matter and the colophon replace the default chapter section; any
        // other kind stays a chapter.
        if (entry.kind == PageKind::FrontMatter) section = "<section epub:type=\"frontmatter\">";
        if (entry.kind == PageKind::BackMatter) section = "<section epub:type=\"backmatter\">";
        if (entry.kind == PageKind::Colophon) {
            section = "<section epub:type=\"colophon\" role=\"doc-colophon\">";
        }
        // A part with text of its own (an introduction to it) is a page of its own.
        if (entry.kind == PageKind::Chapter && entry.group >= 0 &&
            plan_.groups[static_cast<std::size_t>(entry.group)].line == entry.heading_line) {
            section = "<section epub:type=\"part\" role=\"doc-part\">";
        }
        // Parts are opened before the section and closed after it ends, so the part wrappers
        // enclose the sections.
        text_.open_parts(page, k, kXhtml);
        page.line(section);
    }
    void page_text(PageSink& page, std::size_t k) override {
        text_.write_page(page, k, kXhtml);
        page.line("</section>");
        text_.close_parts(page, k);
    }
    // An e-book reader moves between the documents itself.
    void page_links(PageSink&, std::string_view, std::string_view) override {}
    void page_bottom(PageSink& page) override { foot(page); }

    void finish() override {
        // Written in one piece, beside its name and renamed over it: a failure leaves the
        // previous book as it was.
        const std::string bytes = archive_.finish();
        // set_step records how far finish got before the output file is created and before it is
        // written, so a failure carries the step reached.
        set_step(4);
        const auto file = run_.pages().create(name_);
        set_step(8);
        file->put(bytes);
        file->close();
        // Only the finished EPUB file is listed among the outputs.
        run_.ui.add_output(name_);
    }

    EpubArchive archive_;
    std::string name_;   // of the EPUB file
    std::string image_;  // the background image's entry name under EPUB/, or empty
};

}  // namespace

// Reads the whole image file and throws a CannotOpenFile failure that carries the reader's reason.
std::string read_background_image(const std::string& path) {
    auto read = read_image_file(path);
    if (!read) {
        throw ConversionFailure(
            FailureKind::CannotOpenFile,
            "The background image \"" + path + "\" cannot be read: " + read.error().reason + ".");
    }
    return std::move(read->bytes);
}
// Gives the same entry name that start uses for the background image inside the archive.
std::string picture_entry_name(std::string_view path) { return safe_name(path); }

void render_epub(RunContext& run, const BookLines& book, const WholeBookPlan& plan,
                 std::string_view stem) {
    // The EPUB is rendered from the plan that reading_plan makes from the book and plan, not from
    // the plan as given; the caller's plan is only read.
    const WholeBookPlan shown = reading_plan(book, plan);
    // The EPUB file is named by the stem plus the extension of the EPUB format's row.
    EpubRenderer(run, book, shown,
                 std::string(stem).append(format_row(OutputFormat::Epub).extension))
        .walk();
}

}  // namespace bookloom
