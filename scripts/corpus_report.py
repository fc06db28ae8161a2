#!/usr/bin/env python3
"""Converts each book of a corpus in whole-book mode with --answer auto and measures the pages
against the reader's findings in truth/<book>.json.

usage: corpus_report.py [--converter CONVERTER] [CORPUS_DIR...]

Without CORPUS_DIR it reads the three corpora beside the repository: corpus, corpus-2 and
corpus-intl.

Per book: exit status, suggested and natural answer, pages written, chapter pages against the
real chapters (plus the unnumbered units that may have pages of their own; a part's own page
is not a chapter page), the parts against
the real parts (their number and each one's heading, in order), the share of the
non-blank body lines (between the START and END lines) found in the pages, and the repeat ratio
(page text lines that are book lines, contents page aside, per non-blank line of the file).
Exits 1 when a book misses a target.
"""
import collections
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

TAG = re.compile(rb"<[^>]*>")
TITLE = re.compile(rb"<title>.*?</title>")


def page_lines(html):
    for line in html.split(b"\r\n"):
        text = TAG.sub(b"", TITLE.sub(b"", line)).replace(b"&nbsp ", b"").strip(b" \t")
        if text:
            yield text


def measure(book, truth, converter):
    # --list writes headings in UTF-8 whatever the book's encoding.
    encoding = "utf-8"
    with tempfile.TemporaryDirectory() as tmp:
        copy = pathlib.Path(tmp) / book.name
        shutil.copyfile(book, copy)
        run = subprocess.run([converter, "--whole-book", "--answer", "auto", str(copy)],
                             capture_output=True)
        suggested = re.search(rb"Suggested answer: (-?\d+)", run.stderr)
        pages = sorted(p for p in pathlib.Path(tmp).glob("*.html"))
        listing = subprocess.run(
            [converter, "--whole-book", "--answer", "auto", "--list", str(copy)],
            capture_output=True).stdout.split(b"\n")
        headings = [row.split(b"\t")[1].decode(encoding, "replace") for row in listing
                    if row.startswith(b"Book") and b"\t" in row]
        parts = [row[len(b"part\t"):].decode(encoding, "replace") for row in listing
                 if row.startswith(b"part\t")]
        texts = collections.Counter()
        for page in pages:
            if page.name != "Contents.html":
                texts.update(page_lines(page.read_bytes()))
    raw = book.read_bytes()
    if raw.startswith(b"\xef\xbb\xbf"):
        raw = raw[3:]
    lines = [l.strip(b" \t") for l in raw.replace(b"\r\n", b"\n").split(b"\n")]
    if lines and lines[-1] == b"" and raw.endswith(b"\n"):
        lines.pop()
    every = collections.Counter(l for l in lines if l)
    # A book without the e-text's START and END lines is all body.
    start = truth["body_start_line"] or 0
    end = truth["body_end_line"] - 1 if truth["body_end_line"] else len(lines)
    body = collections.Counter(l for l in lines[start:end] if l)
    reached = sum(min(n, texts[t]) for t, n in body.items()) / max(1, sum(body.values()))
    repeats = sum(n for t, n in texts.items() if t in every) / max(1, sum(every.values()))
    # Every real chapter heading, in order, among the pages' headings.
    wanted = [c["heading"] for c in truth["chapters"]]
    found = 0
    for heading in headings:
        if found < len(wanted) and heading.startswith(wanted[found]):
            found += 1
    # Every real part heading, in order, and no other part.
    wanted_parts = [b["heading"] for b in truth.get("books", [])]
    parts_ok = len(parts) == len(wanted_parts) and all(
        p.strip().startswith(w) for p, w in zip(parts, wanted_parts))
    # A part with text of its own (a volume's prologue) has a page of its own: not a chapter.
    part_pages = {row.split(b"\t")[0].decode() for row in listing
                  if row.startswith(b"Book") and row.count(b"\t") >= 2
                  and row.split(b"\t")[1].decode(encoding, "replace") in parts}
    chapter_pages = sum(1 for p in pages if re.fullmatch(r"Book\d+Chapter\d+\.html", p.name)
                        and p.name not in part_pages)
    return {
        "status": run.returncode,
        "suggested": int(suggested.group(1)) if suggested else None,
        "pages": len(pages),
        "headings": found,
        "chapter_pages": chapter_pages,
        "parts": len(parts),
        "parts_ok": parts_ok,
        "reached": reached,
        "repeats": repeats,
    }


def main():
    args = sys.argv[1:]
    here = pathlib.Path(__file__).resolve().parent.parent
    converter = str(here / "build" / "bin" / "bookloom-convert")
    if len(args) >= 2 and args[0] == "--converter":
        converter = args[1]
        args = args[2:]
    corpora = [pathlib.Path(a) for a in args] or [
        here.parent / "shared" / name for name in ("corpus", "corpus-2", "corpus-intl")]
    print("| book | exit | answer (natural) | pages | chapter pages (real + extra) "
          "| real headings found | parts (real) | body lines reached | repeat ratio | targets |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    missed = 0
    books = 0
    for corpus in corpora:
        for truth_file in sorted((corpus / "truth").glob("*.json")):
            truth = json.loads(truth_file.read_text())
            book = corpus / truth["file"]
            m = measure(book, truth, converter)
            real = len(truth["chapters"])
            extra = len(truth.get("extra_pages", []))
            ok = (m["status"] == 0 and m["suggested"] == truth["natural_answer"]
                  and real <= m["chapter_pages"] <= real + extra and m["headings"] == real
                  and m["parts_ok"] and m["reached"] >= 0.995 and m["repeats"] <= 1.05)
            missed += not ok
            books += 1
            print(f"| {book.stem} | {m['status']} | {m['suggested']} ({truth['natural_answer']}) "
                  f"| {m['pages']} | {m['chapter_pages']} ({real} + {extra}) "
                  f"| {m['headings']} | {m['parts']} ({len(truth.get('books', []))}) "
                  f"| {100 * m['reached']:.2f} % | {m['repeats']:.3f} "
                  f"| {'met' if ok else 'MISSED'} |")
    print(f"\n{books - missed} of {books} books meet every target.")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
