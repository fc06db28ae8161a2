// One EPUB 3 file made from the whole-book plan: the chapter documents as XHTML, with the same
// text rules as the reading pages, in an archive built in memory and written in one piece.
#include <nettle/sha1.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>

#include "conversion/failure.h"
#include "conversion/reading_text.h"
#include "conversion/renderers.h"
#include "style/reading_css.h"

namespace bookloom {
namespace {

constexpr Markup kXhtml{true, ".xhtml"};
constexpr std::string_view kFolder = "EPUB/";
// Every entry carries one date, so the same book gives the same bytes: 2000-01-01 00:00.
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
constexpr std::string_view kModified = "2000-01-01T00:00:00Z";
// The fastest deflate: compression is most of an EPUB's making, and text shrinks well at any
// level.
constexpr zip_uint32_t kLevel = 1;

[[noreturn]] void archive_failure(std::string_view path, std::string_view why) {
    throw ConversionFailure(
        FailureKind::PageNotWritten,
        "The book \"" + std::string(path) + "\" cannot be made: " + std::string(why) + ".");
}

// The archive, in memory until it is complete. Each page put in it is one entry; the entries
// keep the order they were added in.
class EpubArchive final : public PageOutput {
  public:
    explicit EpubArchive(std::string path) : path_(std::move(path)) {
        zip_error_t error;
        zip_error_init(&error);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (source_ != nullptr) archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
        if (archive_ == nullptr) {
            const std::string why = zip_error_strerror(&error);
            zip_error_fini(&error);
            if (source_ != nullptr) zip_source_free(source_);
            archive_failure(path_, why);
        }
        zip_error_fini(&error);
        zip_source_keep(source_);
    }
    ~EpubArchive() override {
        if (archive_ != nullptr) zip_discard(archive_);
        if (source_ != nullptr) zip_source_free(source_);
    }
    EpubArchive(const EpubArchive&) = delete;
    EpubArchive& operator=(const EpubArchive&) = delete;

    [[nodiscard]] std::unique_ptr<PageSink> create(std::string_view name) override;

    // Adds one entry; `stored` keeps it uncompressed (the mimetype must be).
    void add(std::string_view name, std::string bytes, bool stored = false) {
        const std::string& kept = bodies_.emplace_back(std::move(bytes));
        zip_source_t* body = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
        if (body == nullptr) fail();
        const zip_int64_t index =
            zip_file_add(archive_, std::string(name).c_str(), body, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(body);
            fail();
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive_, at, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     stored ? 0 : kLevel) != 0 ||
            zip_file_set_dostime(archive_, at, kDosTime, kDosDate, 0) != 0) {
            fail();
        }
    }

    // The finished archive's bytes.
    std::string finish() {
        if (zip_close(archive_) != 0) fail();
        archive_ = nullptr;
        zip_stat_t stat;
        if (zip_source_stat(source_, &stat) != 0 || zip_source_open(source_) != 0) {
            archive_failure(path_, "the archive cannot be read back");
        }
        std::string bytes(static_cast<std::size_t>(stat.size), '\0');
        const zip_int64_t got = zip_source_read(source_, bytes.data(), stat.size);
        zip_source_close(source_);
        if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
            archive_failure(path_, "the archive cannot be read back");
        }
        return bytes;
    }

  private:
    [[noreturn]] void fail() { archive_failure(path_, zip_strerror(archive_)); }

    std::string path_;
    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    std::deque<std::string> bodies_;  // the entries' bytes, until the archive is written
};

// A document of the archive; it becomes an entry when it is closed.
class EntrySink final : public PageSink {
  public:
    EntrySink(EpubArchive& archive, std::string name) : archive_(archive), name_(std::move(name)) {}
    void line(std::initializer_list<std::string_view> pieces) override {
        for (auto piece : pieces) text_.append(piece);
        text_.append("\r\n");
    }
    void put(std::string_view text) override { text_.append(text); }
    void close() override { archive_.add(name_, std::move(text_)); }

  private:
    EpubArchive& archive_;
    std::string name_;
    std::string text_;
};

std::unique_ptr<PageSink> EpubArchive::create(std::string_view name) {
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
    sha1_update(&context, kNamespace.size(), kNamespace.data());
    sha1_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest{};
    sha1_digest(&context, digest.size(), digest.data());
    digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x50);
    digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string uuid;
    for (std::size_t n = 0; n < 16; ++n) {
        if (n == 4 || n == 6 || n == 8 || n == 10) uuid += '-';
        uuid += kHex[digest[n] >> 4];
        uuid += kHex[digest[n] & 0x0F];
    }
    return uuid;
}

// The media type of an image an EPUB reader must show; empty for other files.
std::string_view image_type(std::string_view name) {
    const std::size_t dot = name.find_last_of('.');
    std::string ext(dot == std::string_view::npos ? "" : name.substr(dot + 1));
    for (auto& c : ext) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "png") return "image/png";
    if (ext == "gif") return "image/gif";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "webp") return "image/webp";
    return {};
}

// An entry name that every reader accepts.
std::string safe_name(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (auto& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return name;
}

std::string read_image(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) {
        const std::string why = errno != 0 ? std::strerror(errno) : "it cannot be read";
        throw ConversionFailure(FailureKind::CannotOpenFile, "The background image \"" + path +
                                                                 "\" cannot be read: " + why +
                                                                 "; no book was written.");
    }
    return bytes.str();
}

struct EpubWriter {
    RunContext& run;
    const BookLines& book;
    const WholeBookPlan& plan;
    const PlanText text;
    EpubArchive& archive;
    std::string image;  // the background image's entry name under EPUB/, or empty
    int step = 1;

    EpubWriter(RunContext& run_, const BookLines& book_, const WholeBookPlan& plan_,
               EpubArchive& archive_)
        : run(run_), book(book_), plan(plan_), text(book_, plan_), archive(archive_) {}

    [[nodiscard]] std::string language() const {
        return text.facts().language.empty() ? "und" : text.facts().language;
    }

    void head(PageSink& page, std::string_view title) const {
        const std::string& language = text.facts().language;
        page.line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        page.line("<!DOCTYPE html>");
        std::string open =
            "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
            "xmlns:epub=\"http://www.idpf.org/2007/ops\"";
        if (!language.empty()) open += " lang=\"" + language + "\" xml:lang=\"" + language + "\"";
        page.line(open + ">");
        page.line("<head>");
        page.line("<meta charset=\"utf-8\"/>");
        page.line({"<title>", escaped(title), "</title>"});
        page.line("<link rel=\"stylesheet\" href=\"bookloom.css\"/>");
        page.line("</head>");
        page.line("<body>");
    }
    static void foot(PageSink& page) {
        page.line("</body>");
        page.line("</html>");
        page.close();
    }

    void write_fixed_entries() {
        archive.add("mimetype", "application/epub+zip", true);
        archive.add("META-INF/container.xml",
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
        const BookFacts& facts = text.facts();
        std::string opf =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
            "unique-identifier=\"book-id\" xml:lang=\"" +
            language() + "\">\r\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\r\n";
        opf += "<dc:identifier id=\"book-id\">urn:uuid:" + text_uuid(text.utf8_text()) +
               "</dc:identifier>\r\n";
        opf += "<dc:title>" + escaped(facts.title) + "</dc:title>\r\n";
        if (!facts.author.empty())
            opf += "<dc:creator>" + escaped(facts.author) + "</dc:creator>\r\n";
        opf += "<dc:language>" + language() + "</dc:language>\r\n";
        opf += "<meta property=\"dcterms:modified\">" + std::string(kModified) + "</meta>\r\n";
        opf += "</metadata>\r\n<manifest>\r\n";
        opf +=
            "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
            "properties=\"nav\"/>\r\n";
        opf +=
            "<item id=\"title-page\" href=\"title.xhtml\" "
            "media-type=\"application/xhtml+xml\"/>\r\n";
        opf += "<item id=\"style\" href=\"bookloom.css\" media-type=\"text/css\"/>\r\n";
        if (!image.empty()) {
            opf += "<item id=\"background\" href=\"" + image + "\" media-type=\"" +
                   std::string(image_type(image)) + "\"/>\r\n";
        }
        for (const auto& entry : plan.pages) {
            opf += "<item id=\"" + entry.page + "\" href=\"" + entry.page +
                   ".xhtml\" media-type=\"application/xhtml+xml\"/>\r\n";
        }
        opf +=
            "</manifest>\r\n<spine>\r\n<itemref idref=\"title-page\"/>\r\n"
            "<itemref idref=\"nav\"/>\r\n";
        for (const auto& entry : plan.pages) opf += "<itemref idref=\"" + entry.page + "\"/>\r\n";
        opf += "</spine>\r\n</package>\r\n";
        archive.add(std::string(kFolder) + "package.opf", std::move(opf));
    }

    void write_title_page() {
        const auto page = archive.create("title.xhtml");
        const BookFacts& facts = text.facts();
        head(*page, facts.title);
        page->line("<section epub:type=\"titlepage\" class=\"titlepage\">");
        page->line({"<h1>", escaped(facts.title), "</h1>"});
        if (!facts.author.empty())
            page->line({"<p class=\"author\">", escaped(facts.author), "</p>"});
        page->line("</section>");
        foot(*page);
    }

    void write_navigation() {
        run.ui.show_progress("Writing Table of Contents");
        const auto created = archive.create("nav.xhtml");
        PageSink& page = *created;
        head(page, "Contents");
        page.line("<nav epub:type=\"toc\" id=\"toc\" class=\"contents\">");
        page.line("<h1>Contents</h1>");
        text.write_contents_list(page, ".xhtml");
        page.line("</nav>");
        page.line("<nav epub:type=\"landmarks\" id=\"landmarks\" hidden=\"hidden\">");
        page.line("<h2>Landmarks</h2>");
        page.line("<ol>");
        page.line("<li><a epub:type=\"titlepage\" href=\"title.xhtml\">Title Page</a></li>");
        page.line("<li><a epub:type=\"toc\" href=\"nav.xhtml#toc\">Contents</a></li>");
        const auto body = std::find_if(plan.pages.begin(), plan.pages.end(),
                                       [](const auto& p) { return p.kind == PageKind::Chapter; });
        if (body != plan.pages.end()) {
            page.line({"<li><a epub:type=\"bodymatter\" href=\"", body->page,
                       ".xhtml\">Start of Content</a></li>"});
        }
        page.line("</ol>");
        page.line("</nav>");
        foot(page);
        run.ui.show_progress("Finished Writing Table of Contents");
    }

    void write_page(std::size_t k) {
        step = 4;
        const ChapterRecord& entry = plan.pages[k];
        const auto created = archive.create(entry.page + ".xhtml");
        PageSink& page = *created;
        head(page, text.page_title(k));
        const std::string_view kind = entry.kind == PageKind::FrontMatter  ? "frontmatter"
                                      : entry.kind == PageKind::BackMatter ? "backmatter"
                                                                           : "chapter";
        page.line({"<section epub:type=\"", kind, "\">"});
        step = 6;
        text.write_page(page, k, kXhtml);
        page.line("</section>");
        step = 8;
        foot(page);
    }

    void write_all() {
        write_fixed_entries();
        const std::string& name = background_picture(run.style);
        if (!name.empty() && !image_type(name).empty()) {
            const std::string path = name.starts_with('/') ? name : run.book_path(name);
            image = "images/" + safe_name(name);
            archive.add(std::string(kFolder) + image, read_image(path));
        }
        const auto sheet = archive.create("bookloom.css");
        sheet->put(reading_css(run.style, image));
        sheet->close();
        write_package();
        write_title_page();
        write_navigation();
        run.ui.show_progress("Writing Chapters");
        for (std::size_t k = 0; k < plan.pages.size(); ++k) write_page(k);
        step = 9;
    }
};

}  // namespace

std::string read_background_image(const std::string& path) { return read_image(path); }
std::string picture_entry_name(std::string_view path) { return safe_name(path); }

void render_epub(RunContext& run, const BookLines& book, const WholeBookPlan& plan,
                 std::string_view stem) {
    const std::string name = std::string(stem) + ".epub";
    EpubArchive archive(name);
    EpubWriter writer(run, book, plan, archive);
    try {
        writer.write_all();
        // Written in one piece, beside its name and renamed over it: a failure leaves the
        // previous book as it was.
        const std::string bytes = archive.finish();
        writer.step = 4;
        const auto file = run.pages().create(name);
        writer.step = 8;
        file->put(bytes);
        file->close();
    } catch (ConversionFailure& failure) {
        failure.set_step(writer.step);
        throw;
    }
    run.ui.add_output(name);
    run.ui.show_progress("Conversion Compelete");
}

}  // namespace bookloom
