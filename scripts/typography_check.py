#!/usr/bin/env python3
"""Counts the typewriter marks the reading pages leave straight or turn the wrong way, and checks
that every other character of the book's text still reaches them.

usage: typography_check.py [--converter CONVERTER] BOOK...

For each book: converts it to reading pages, then counts in the pages' text (tags and the
e-text's English notice aside) the straight quotes left (" and '), and the marks turned wrong: an
opening quote right after a letter and before a blank, a closing quote after a blank and before a
letter (where the mark cannot also be read the other way). Lists each with its line. The coverage check compares the characters of the book's lines
with those of the pages, quotes, apostrophes and dashes folded: none may be missing. Exits 1 when
a mark is left or wrong or a character is lost.
"""
import argparse
import collections
import html
import pathlib
import re
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent.parent
TAG = re.compile(r"<[^>]*>")
ENGLISH_NOTICE = re.compile(r'<div lang="en">.*?</div>', re.S)
OPENING = "“‘„‚«‹「『"
CLOSING = "”’“‘»›」』"
# Marks the pages turn (quotes, dashes) or show as markup (_emphasis_, a line of stars).
FOLD = str.maketrans({c: None for c in OPENING + CLOSING + "\"'-—–_*"})


def text_of(page):
    body = page.split("<body", 1)[-1]
    return html.unescape(TAG.sub("", body))


def check(converter, book):
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([converter, "--format", "reading", "--answer", "auto", "--output",
                              tmp, str(book)], capture_output=True)
        if run.returncode != 0:
            print(f"FAIL {book.name}: exit {run.returncode}: {run.stderr.decode()[-300:]}")
            return 1
        pages = sorted(p for p in pathlib.Path(tmp).glob("*.html") if p.name != "Contents.html")
        texts = [pathlib.Path(p).read_text(encoding="utf-8") for p in pages]
    straight, wrong = [], []
    shown = collections.Counter()
    for page in texts:
        body = ENGLISH_NOTICE.sub("", page)
        for line in text_of(body).splitlines():
            line = line.replace("\u00a0", " ")
            if '"' in line or "'" in line:
                straight.append(line.strip())
            for m in re.finditer(f"\\w[{OPENING}](?=\\s|$)|(?:^|\\s)[{CLOSING}](?=\\w)", line):
                mark = m.group(0).strip()
                # “ and ‘ open in English and close in German; ’ is also the apostrophe of an
                # elided word ('tis, '46); » opens each paragraph of a quotation that runs on, in
                # Spanish and French books.
                if mark[-1] in "“‘" or mark[0] == "’" or (mark[0] == "»" and not line[:m.start()].strip(" —–-")):
                    continue
                wrong.append(line.strip())
        shown.update(text_of(page).translate(FOLD).replace(" ", "").replace("\u00a0", ""))
    raw = book.read_bytes()
    try:
        source = raw.decode("utf-8-sig")
    except UnicodeDecodeError:
        source = raw.decode("cp1252", errors="replace")
    wanted = collections.Counter("".join(source.split()).translate(FOLD))
    lost = {c: n - shown[c] for c, n in wanted.items() if shown[c] < n}
    for line in straight[:10]:
        print(f"  straight: {line[:120]}")
    for line in wrong[:10]:
        print(f"  wrong: {line[:120]}")
    print(f"{book.name}: {len(straight)} lines with straight marks, {len(wrong)} marks turned "
          f"wrong, {sum(lost.values())} characters lost"
          + (f" ({''.join(sorted(lost))[:40]})" if lost else ""))
    return 1 if straight or wrong or lost else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--converter", default=str(HERE / "build/bin/bookloom-convert"))
    parser.add_argument("books", nargs="+", type=pathlib.Path)
    args = parser.parse_args()
    return max(check(args.converter, book) for book in args.books)


if __name__ == "__main__":
    sys.exit(main())
