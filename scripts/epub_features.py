#!/usr/bin/env python3
"""Measures what bookloom's EPUB gives a reader and an e-book maker, beside pandoc and calibre
converting the same plain-text books.

usage: epub_features.py [--converter CONVERTER] [--markdown] [--keep DIR] BOOK...

Each book is converted three ways, as a user would run each tool:
  bookloom-convert --format epub --answer auto --output DIR BOOK
  pandoc -f markdown -t epub3 --metadata title=TITLE -o OUT.epub BOOK   (fed UTF-8: pandoc reads
                                                                         no other encoding)
  ebook-convert BOOK OUT.epub                                            (QT_QPA_PLATFORM=offscreen)
A tool that is missing or fails is reported as such and left out. Each EPUB is then unpacked and
read (package, navigation, documents of the reading order) and every feature is counted over the
books it concerns. Prints one line per feature, or a Markdown table with --markdown.
"""
import argparse
import collections
import html
import os
import pathlib
import posixpath
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

HERE = pathlib.Path(__file__).resolve().parent.parent
OPF_NS = {"opf": "http://www.idpf.org/2007/opf", "dc": "http://purl.org/dc/elements/1.1/"}
TAG = re.compile(r"<[^>]*>", re.S)
BLOCK_END = re.compile(r"<br\b[^>]*>|</?(?:p|div|h[1-6]|li|section|blockquote|tr|pre|hgroup|header"
                       r"|footer|aside|nav|table|ol|ul|dt|dd)\b[^>]*>", re.I)
NOTICE_START = re.compile(r"^\*\*\* ?START OF", re.M)
NOTICE_END = re.compile(r"^\*\*\* ?END OF", re.M)
WORD = re.compile(r"\w+")
NUMBERED = re.compile(r"^\s*(?:CHAPTER|Chapter|CHAPITRE|Chapitre|ACT|Act|SCENE|Scene|BOOK|Book|PART|"
                      r"Part|[IVXLC]+\b|\d+\b)")


def decode(raw):
    for enc in ("utf-8-sig", "cp1252", "latin-1"):
        try:
            return raw.decode(enc)
        except UnicodeDecodeError:
            continue
    return raw.decode("latin-1")


def book_title(text, path):
    m = re.search(r"^Title:\s*(.+?)\s*$", text, re.M)
    return m.group(1) if m else path.stem


# ---------------------------------------------------------------- running the tools

def run_bookloom(converter, book, out):
    run = subprocess.run([converter, "--format", "epub", "--answer", "auto", "--output", str(out),
                          str(book)], capture_output=True)
    found = list(pathlib.Path(out).glob("*.epub"))
    if run.returncode != 0 or not found:
        return None, f"exit {run.returncode}: {run.stderr.decode(errors='replace')[-200:]}"
    return found[0], ""


def run_pandoc(book, out):
    text = decode(book.read_bytes())
    src = pathlib.Path(out) / (book.stem + ".txt")
    src.write_text(text, encoding="utf-8")
    dest = pathlib.Path(out) / (book.stem + ".epub")
    run = subprocess.run(["pandoc", "-f", "markdown", "-t", "epub3", "--metadata",
                          "title=" + book_title(text, book), "-o", str(dest), str(src)],
                         capture_output=True)
    if run.returncode != 0 or not dest.exists():
        return None, f"exit {run.returncode}: {run.stderr.decode(errors='replace')[-200:]}"
    return dest, ""


def run_calibre(book, out):
    dest = pathlib.Path(out) / (book.stem + ".epub")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    run = subprocess.run(["ebook-convert", str(book), str(dest)], capture_output=True, env=env)
    if run.returncode != 0 or not dest.exists():
        return None, f"exit {run.returncode}: {run.stderr.decode(errors='replace')[-200:]}"
    return dest, ""


def versions(converter):
    found = {}
    found["bookloom"] = "bookloom-convert (this tree)" if pathlib.Path(converter).exists() else None
    if shutil.which("pandoc"):
        out = subprocess.run(["pandoc", "--version"], capture_output=True, text=True).stdout
        found["pandoc"] = out.splitlines()[0] if out else "pandoc"
    else:
        found["pandoc"] = None
    if shutil.which("ebook-convert"):
        out = subprocess.run(["ebook-convert", "--version"], capture_output=True, text=True,
                             env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
        m = re.search(r"calibre [\d.]+", out)
        found["calibre"] = m.group(0) if m else "calibre"
    else:
        found["calibre"] = None
    return found


# ---------------------------------------------------------------- reading an EPUB

class Epub:
    def __init__(self, path):
        self.zip = zipfile.ZipFile(path)
        container = self.zip.read("META-INF/container.xml").decode()
        self.opf_path = re.search(r'full-path="([^"]+)"', container).group(1)
        self.opf_text = self.zip.read(self.opf_path).decode("utf-8")
        self.opf = ET.fromstring(self.opf_text)
        self.version = self.opf.get("version", "?")
        base = posixpath.dirname(self.opf_path)
        self.items = {}
        for item in self.opf.iter("{%s}item" % OPF_NS["opf"]):
            href = posixpath.normpath(posixpath.join(base, item.get("href")))
            self.items[item.get("id")] = (href, item.get("media-type"), item.get("properties") or "")
        self.spine = [self.items[r.get("idref")][0] for r in self.opf.iter("{%s}itemref" % OPF_NS["opf"])
                      if r.get("idref") in self.items]
        self.docs = {href: self.zip.read(href).decode("utf-8", errors="replace")
                     for href, media, _ in self.items.values()
                     if media in ("application/xhtml+xml", "text/html")}
        self.nav = next((href for href, _, props in self.items.values() if "nav" in props.split()), None)
        lang = self.opf.find(".//dc:language", OPF_NS)
        self.language = lang.text if lang is not None else ""

    def spine_docs(self):
        return [(href, self.docs[href]) for href in self.spine if href in self.docs]

    def all_markup(self):
        return "\n".join(self.docs.values())

    def cover(self):
        for href, _, props in self.items.values():
            if "cover-image" in props.split():
                return posixpath.basename(href)
        m = re.search(r'<meta\s+name="cover"\s+content="([^"]+)"', self.opf_text)
        if m and m.group(1) in self.items:
            return posixpath.basename(self.items[m.group(1)][0])
        return None


def fold(line):
    """A line with its blanks, quotes and dashes folded, to compare a book's line with the EPUB's."""
    return " ".join(WORD.findall(line))


def body_of(doc):
    return doc.split("<body", 1)[-1]


def lines_of(doc):
    """The text of a document as a reader sees its lines."""
    text = BLOCK_END.sub("\n", body_of(doc))
    return html.unescape(TAG.sub("", text)).replace("\u00a0", " ").splitlines()


def text_of(doc):
    return html.unescape(TAG.sub(" ", body_of(doc)))


def element_texts(doc):
    """The whole text of each innermost element that holds text, to tell a line set apart."""
    return {html.unescape(m.group(1)).strip() for m in re.finditer(r">([^<>]+)</", body_of(doc))}


# ---------------------------------------------------------------- measuring

def source_parts(text):
    """The book's header and licence (the e-text's notice) and its text between them."""
    s, e = NOTICE_START.search(text), NOTICE_END.search(text)
    if not s or not e:
        return "", text
    start_line_end = text.find("\n", s.start())
    end_line_end = text.find("\n", e.start())
    return text[:start_line_end] + "\n" + text[e.start():], text[start_line_end:e.start()]


def measure(epub, text, book):
    m = {}
    spine = epub.spine_docs()
    markup = epub.all_markup()
    notice, body = source_parts(text)
    words = lambda s: collections.Counter(w.lower() for w in WORD.findall(s))
    # Typography.
    reading = "\n".join(text_of(d) for _, d in spine)
    m["straight"] = reading.count('"') + reading.count("'")
    m["straight_src"] = text.count('"') + text.count("'")
    m["dashes"] = len(re.findall(r"(?<!-)--(?!-)", reading))
    m["dashes_src"] = len(re.findall(r"(?<!-)--(?!-)", text))
    m["guillemets"] = reading.count("«") - text.count("«")
    m["english_quotes"] = reading.count("“") + reading.count("”") - text.count("“") - text.count("”")
    m["language"] = epub.language
    # The notice: where it stands, and whether a colophon keeps it whole.
    colophon = [d for _, d in spine if re.search(r'epub:type="[^"]*colophon', d)]
    if notice:
        want = words(notice)
        have = words("\n".join(text_of(d) for d in colophon))
        kept = sum(min(n, have[w]) for w, n in want.items())
        m["colophon"] = (bool(colophon), kept, sum(want.values()))
        first = next((ln.strip() for ln in notice.splitlines() if ln.strip()), "")
        probe = " ".join(WORD.findall(first)[:6])
        where = [i for i, (_, d) in enumerate(spine) if probe and probe in " ".join(WORD.findall(text_of(d)))]
        m["notice_at"] = (where[0] + 1 if where else None, len(spine))
    # Cover, headings, semantics.
    m["cover"] = epub.cover()
    heads = [h for _, d in spine for h in re.findall(r"<h[1-6]\b[^>]*>(.*?)</h[1-6]>", d, re.S)]
    numbered = [h for h in heads if NUMBERED.match(html.unescape(TAG.sub("", h)))
                and len(WORD.findall(TAG.sub("", h))) > 2]
    apart = [h for h in numbered if re.search(r"<(?:br|span|small|p)\b", h)]
    m["headings"] = (len(apart), len(numbered), len(heads))
    m["types"] = collections.Counter(t for v in re.findall(r'epub:type="([^"]+)"', markup) for t in v.split())
    m["roles"] = collections.Counter(re.findall(r'role="([^"]+)"', markup))
    m["sections"] = len(re.findall(r"<section\b", markup))
    m["blockquote"] = len(re.findall(r"<blockquote\b", markup))
    nav = epub.docs.get(epub.nav, "") if epub.nav else ""
    landmarks = re.search(r'<nav\b[^>]*epub:type="landmarks".*?</nav>', nav, re.S)
    m["landmarks"] = len(re.findall(r"<a\b", landmarks.group(0))) if landmarks else 0
    m["guide"] = len(re.findall(r"<reference\b", epub.opf_text))
    m["toc_role"] = bool(re.search(r'<nav\b[^>]*role="doc-toc"', nav))
    # A contents page in the reading order that links to itself.
    self_links, contents_pages = 0, 0
    for href, d in spine:
        if href == epub.nav or re.search(r'epub:type="[^"]*\btoc\b', d) or \
           re.search(r"<title>[^<]*(?:Contents|Table des mati)", d):
            contents_pages += 1
            name = posixpath.basename(href)
            # The hidden landmarks list points at the contents by design; the reader's list is what counts.
            listed = re.sub(r'<nav\b[^>]*epub:type="landmarks".*?</nav>', "", d, flags=re.S)
            for target in re.findall(r'<a\b[^>]*href="([^"#]*)(?:#[^"]*)?"', listed):
                if posixpath.basename(target) == name:
                    self_links += 1
    m["contents"] = (contents_pages, self_links)
    # Notes.
    m["noteref"] = len(re.findall(r'<a\b[^>]*epub:type="noteref"', markup))
    m["backlink"] = len(re.findall(r'<a\b[^>]*role="doc-backlink"', markup))
    m["note_marks"] = len(re.findall(r"\w\[\d+\]", body))
    # Accessibility metadata.
    m["a11y"] = sorted(set(re.findall(r'property="schema:(\w+)"', epub.opf_text)))
    # A play: speakers and stage directions as their own elements; verse lines and indentation.
    elements = set().union(*(element_texts(d) for _, d in spine)) if spine else set()
    speakers = [ln.strip() for ln in body.splitlines() if re.fullmatch(r"[A-Z][A-Z’' ]+\.", ln.strip())]
    # Only a play is measured as one: a book with a speaker's line every so often.
    if len(speakers) < 100:
        speakers = []
    m["speakers"] = (sum(1 for s in speakers if s in elements), len(speakers))
    stage = [ln.strip() for ln in body.splitlines()
             if speakers and re.match(r"\s*\[?_?(?:Enter|Exit|Exeunt|Re-enter)\b", ln)]
    m["stage"] = (sum(1 for s in stage if s in elements), len(stage))
    m["play_marked"] = len(re.findall(r'(?:class|epub:type)="[^"]*(?:speaker|stage|direction)', markup)) \
        if speakers else 0
    out_lines = [ln for _, d in spine for ln in lines_of(d)]
    out_set = {fold(ln) for ln in out_lines}
    verse = [ln for ln in body.splitlines() if re.match(r"  \S", ln) and len(ln.strip()) > 15]
    # Only a book of verse is measured as one: most of its lines indented.
    if len(verse) < len([ln for ln in body.splitlines() if ln.strip()]) / 2:
        verse = []
    m["verse"] = (sum(1 for v in verse if fold(v) in out_set), len(verse))
    # Deeper-indented lines (a sonnet's couplet): is the indent in the markup (leading blanks,
    # which a renderer collapses unless the stylesheet keeps them), or shown (no-break spaces, a
    # class or style on the line, or blanks under white-space: pre)?
    deep = [" ".join(ln.split()) for ln in body.splitlines()
            if verse and re.match(r"    \S", ln) and len(ln.strip()) > 15]
    raw = "\n".join(body_of(d) for _, d in spine)
    css = "\n".join(epub.zip.read(h).decode("utf-8", "replace") for h, media, _ in epub.items.values()
                    if media == "text/css")
    pre = bool(re.search(r"white-space:\s*(?:pre|pre-wrap|break-spaces)\b", css.split("hr.scene")[0]))
    blanks = shown = 0
    for v in deep:
        probe = r"\b" + r"\W+".join(map(re.escape, WORD.findall(v)[:4]))
        hit = re.search(probe, raw)
        if not hit:
            continue
        # An opening quote may stand between the indent and the first word.
        before = re.sub(r"[‘’'\"“”«„]+$", "", raw[max(0, hit.start() - 120):hit.start()])
        if re.search(r"(?:&nbsp;|&#160;|\u00a0)[ \t]*$", before) or \
           re.search(r"<[^>]*(?:class=\"[^\"]*indent|style=\"[^\"]*(?:margin|padding|indent))[^>]*>\s*$", before):
            shown += 1
        elif re.search(r">[ \t]+$", before):
            blanks += 1
            shown += pre
    m["indent"] = (shown, len(deep))
    m["indent_blanks"] = blanks
    return m


# ---------------------------------------------------------------- the report

TOOLS = ("bookloom", "pandoc", "calibre")


def fmt(n):
    return f"{n:,}"


def rows(results, books):
    """One row per feature: (feature, {tool: cell})."""
    def total(tool, key, pick=None):
        vals = [r[key] for r in results[tool].values() if key in r]
        return vals if pick is None else [pick(v) for v in vals]

    def by_book(tool, stem):
        return results[tool].get(stem)

    out = []

    def row(name, cell):
        out.append((name, {t: (cell(t) if results.get(t) else "not run") for t in TOOLS}))

    row("Straight quotes left in the text (of those in the books)",
        lambda t: f"{fmt(sum(total(t, 'straight')))} of {fmt(sum(total(t, 'straight_src')))}")
    row("Double hyphens `--` left (of those in the books)",
        lambda t: f"{fmt(sum(total(t, 'dashes')))} of {fmt(sum(total(t, 'dashes_src')))}")
    french = [b.stem for b in books if re.search(r"^Language:\s*(French|Fran)", decode(b.read_bytes())[:5000], re.M)]

    def french_cell(t):
        rs = [by_book(t, s) for s in french if by_book(t, s)]
        if not rs:
            return "n/a"
        return (f"« » made {fmt(sum(r['guillemets'] for r in rs))}, straight left "
                f"{fmt(sum(r['straight'] for r in rs))}; lang {'/'.join(sorted({r['language'] or '-' for r in rs}))}")
    row("French books: « » made from straight quotes, straight quotes left; language declared", french_cell)

    def colophon_cell(t):
        rs = [r for r in results[t].values() if "colophon" in r]
        has = sum(1 for r in rs if r["colophon"][0])
        kept = sum(r["colophon"][1] for r in rs)
        want = sum(r["colophon"][2] for r in rs)
        return f"colophon in {has} of {len(rs)} books; {fmt(kept)} of {fmt(want)} notice words in it"
    row("E-text header and licence in a colophon page (epub:type colophon), kept whole", colophon_cell)

    def notice_cell(t):
        rs = [r["notice_at"] for r in results[t].values() if "notice_at" in r]
        return ", ".join(f"{a if a else '-'}/{n}" for a, n in rs)
    row("Reading-order document holding the header's first line (of all)", notice_cell)

    def cover_cell(t):
        cs = [r["cover"] for r in results[t].values()]
        got = [c for c in cs if c]
        return f"{len(got)} of {len(cs)}" + (f" ({', '.join(sorted(set(got)))})" if got else "")
    row("Cover image marked as the cover", cover_cell)

    def heading_cell(t):
        rs = total(t, "headings")
        return (f"{fmt(sum(a for a, _, _ in rs))} of {fmt(sum(n for _, n, _ in rs))} numbered headings "
                f"({fmt(sum(h for _, _, h in rs))} headings in all)")
    row("Heading number and name set apart (separate elements or lines)", heading_cell)

    def type_cell(t, names):
        c = collections.Counter()
        for r in results[t].values():
            c.update(r["types"])
        return ", ".join(f"{n} {fmt(c[n])}" for n in names)
    row("epub:type chapter / part", lambda t: type_cell(t, ("chapter", "part")))
    row("epub:type titlepage / frontmatter / backmatter / colophon",
        lambda t: type_cell(t, ("titlepage", "frontmatter", "backmatter", "colophon")))

    def role_cell(t):
        c = collections.Counter()
        for r in results[t].values():
            c.update(r["roles"])
        return f"doc-chapter {fmt(c['doc-chapter'])}, doc-colophon {fmt(c['doc-colophon'])}, " \
               f"doc-toc {fmt(c['doc-toc'])}"
    row("ARIA roles (doc-chapter, doc-colophon, doc-toc)", role_cell)
    row("`<section>` elements", lambda t: fmt(sum(total(t, "sections"))))

    def landmarks_cell(t):
        rs = list(results[t].values())
        lm = [r["landmarks"] for r in rs]
        guide = [r["guide"] for r in rs]
        have = sum(1 for n in lm if n)
        text = f"in {have} of {len(rs)} books ({fmt(sum(lm))} entries)"
        if sum(guide):
            text += f"; EPUB 2 guide: {fmt(sum(guide))} entries"
        return text
    row("Landmarks nav", landmarks_cell)

    def contents_cell(t):
        rs = total(t, "contents")
        pages = sum(p for p, _ in rs)
        links = sum(s for _, s in rs)
        if not pages:
            return "no contents page in the reading order"
        return f"{'yes' if links else 'no'}: {links} self-links on {pages} contents pages"
    row("Contents page in the reading order links to itself", contents_cell)

    def notes_cell(t):
        rs = [r for r in results[t].values() if r["note_marks"]]
        return (f"{fmt(sum(r['noteref'] for r in rs))} noterefs, {fmt(sum(r['backlink'] for r in rs))} "
                f"back links, for {fmt(sum(r['note_marks'] for r in rs))} note marks")
    row("Notes linked both ways (noteref / doc-backlink)", notes_cell)

    def a11y_cell(t):
        sets = [r["a11y"] for r in results[t].values()]
        full = sum(1 for s in sets if s)
        names = sorted(set().union(*map(set, sets))) if sets else []
        return f"{full} of {len(sets)}" + (f" ({', '.join(names)})" if names else "")
    row("Accessibility metadata in the package (schema:...)", a11y_cell)

    def pair_cell(key):
        def cell(t):
            rs = [r[key] for r in results[t].values() if r[key][1]]
            return f"{fmt(sum(a for a, _ in rs))} of {fmt(sum(n for _, n in rs))}"
        return cell
    row("Play: speaker names alone in an element", pair_cell("speakers"))
    row("Play: stage directions alone in an element (a paragraph of their own counts)", pair_cell("stage"))
    row("Play: elements marked as speaker or stage direction (class or epub:type)",
        lambda t: fmt(sum(r["play_marked"] for r in results[t].values())))
    row("Verse (indented lines) kept as lines", pair_cell("verse"))
    def indent_cell(t):
        rs = [r for r in results[t].values() if r["indent"][1]]
        return (f"shown {fmt(sum(r['indent'][0] for r in rs))} of {fmt(sum(r['indent'][1] for r in rs))}"
                f" (as blanks in the markup: {fmt(sum(r['indent_blanks'] for r in rs))})")
    row("Verse: deeper indentation kept", indent_cell)
    row("`<blockquote>` elements", lambda t: fmt(sum(total(t, "blockquote"))))
    row("EPUB version", lambda t: "/".join(sorted({r["version"] for r in results[t].values()})))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--converter", default=str(HERE / "build" / "bin" / "bookloom-convert"))
    ap.add_argument("--markdown", action="store_true", help="print a Markdown table")
    ap.add_argument("--keep", help="keep the EPUBs in this folder")
    ap.add_argument("books", nargs="+", type=pathlib.Path)
    args = ap.parse_args()
    found = versions(args.converter)
    for tool, version in found.items():
        print(f"# {tool}: {version or 'missing, skipped'}", file=sys.stderr)
    results = {t: {} for t in TOOLS if found[t]}
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(args.keep or tmp)
        for book in args.books:
            text = decode(book.read_bytes()).replace("\r\n", "\n").replace("\r", "\n")
            for tool in results:
                out = work / tool / book.stem
                out.mkdir(parents=True, exist_ok=True)
                if tool == "bookloom":
                    path, err = run_bookloom(args.converter, book, out)
                elif tool == "pandoc":
                    path, err = run_pandoc(book, out)
                else:
                    path, err = run_calibre(book, out)
                if not path:
                    failures.append(f"{tool} on {book.name}: {err}")
                    print(f"# {tool} failed on {book.name}: {err}", file=sys.stderr)
                    continue
                epub = Epub(path)
                m = measure(epub, text, book)
                m["version"] = epub.version
                results[tool][book.stem] = m
                print(f"# {tool}: {book.name} measured", file=sys.stderr)
    table = rows(results, args.books)
    if args.markdown:
        print("| feature | bookloom | pandoc | calibre |")
        print("|---|---|---|---|")
        for name, cells in table:
            print(f"| {name} | " + " | ".join(cells[t] for t in TOOLS) + " |")
    else:
        for name, cells in table:
            print(name)
            for t in TOOLS:
                print(f"  {t:9} {cells[t]}")
    print("books: " + ", ".join(b.name for b in args.books))
    print("versions: " + "; ".join(f"{t}: {v or 'missing'}" for t, v in found.items()))
    for f in failures:
        print("failed: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
