#!/usr/bin/env python3
"""Measures whole-book mode on the books make_books.py writes: how many it splits exactly.

usage: check_books.py DIR|BOOK... [--converter PATH] [--timeout SECONDS] [--jobs N]
                      [--json FILE]

For each DIR/*.json truth file (or each BOOK.txt given, its BOOK.json beside it), runs the
converter on its book with `--whole-book --list --answer auto` and, when the list is right,
once more writing the pages (`--whole-book --answer auto --output TMP`) to see that each chapter
page holds its own text. A book is split exactly when the chapter pages are the book's
chapters, in order, each with its heading line and its name at the natural answer, with no
other page than the front and back matter; the parts are its parts; the suggested answer is the
natural answer; and each chapter page holds the first and last prose line of its chapter, and
the last one no end matter.

Prints Markdown tables by kind, by language and by feature, then the failing books with the
first difference each; --json writes every book's result, for comparing two builds. It
measures: it exits 0 unless the converter crashed or hung (then 1) or is missing (2).
"""
import argparse
import collections
import concurrent.futures
import difflib
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

TAG = re.compile(r"<[^>]*>")
HERE = pathlib.Path(__file__).resolve().parent


def default_converter():
    return str(HERE.parent / "build" / "bin" / "bookloom-convert")


def short(text, width=60):
    return text if len(text) <= width else text[: width - 3] + "..."


def run(cmd, timeout):
    try:
        done = subprocess.run(cmd, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, b"", b""
    return done.returncode, done.stdout, done.stderr


def parse_listing(stdout):
    rows = stdout.decode("utf-8", "replace").split("\n")
    parts, pages = [], []
    for row in rows[1:]:
        fields = row.split("\t")
        if fields[0] in ("part", "volume") and len(fields) == 2:
            parts.append((fields[0], fields[1]))
        elif len(fields) == 3 and fields[0].endswith(".html"):
            pages.append((fields[0][:-5], fields[1], fields[2]))
    return rows[0] if rows else "", parts, pages


def first_difference(truth, parts, pages, suggested):
    """The first way the listing differs from the truth, or None."""
    chapters = [p for p in pages if p[0] not in ("FrontMatter", "BackMatter")]
    want = [c["heading"] for c in truth["chapters"]]
    got = [p[1] for p in chapters]
    matcher = difflib.SequenceMatcher(None, want, got, autojunk=False)
    found = sum(block.size for block in matcher.get_matching_blocks())
    for op, w1, w2, g1, g2 in matcher.get_opcodes():
        if op == "equal":
            continue
        if op in ("replace", "delete"):
            c = truth["chapters"][w1]
            missing = f"chapter {w1 + 1} (line {c['line']}, '{short(c['heading'])}')"
            if w2 - w1 > 1:
                missing = f"{w2 - w1} chapters from {missing}"
            if op == "delete":
                return f"{missing} not found ({found} of {len(want)} found)"
            return f"{missing} not found; '{short(got[g1])}' instead"
        where = (f"before chapter {w1 + 1} (line {truth['chapters'][w1]['line']})"
                 if w1 < len(want) else "after the last chapter")
        return f"{g2 - g1} extra pages {where}, first '{short(got[g1])}'"
    if suggested != truth["natural_answer"]:
        return f"suggested answer {suggested}, natural answer {truth['natural_answer']}"
    for k, c in enumerate(truth["chapters"]):
        if c["name"] != chapters[k][2]:
            return (f"chapter {k + 1} (line {c['line']}): name '{short(chapters[k][2])}', "
                    f"not '{short(c['name'])}'")
    want_parts = [("part", p["heading"]) for p in truth["parts"]]
    if parts != want_parts:
        return (f"parts {[short(h, 30) for _, h in parts][:3]} found, "
                f"not {[short(p['heading'], 30) for p in truth['parts']][:3]}"
                f" ({len(parts)} against {len(want_parts)})")
    return None


def page_text(path):
    return "\n".join(TAG.sub("", line) for line in
                     path.read_text(encoding="utf-8", errors="replace").split("\n"))


def check_pages(book, truth, converter, timeout):
    """Whether every chapter page holds its own text, on the lines the truth gives."""
    with tempfile.TemporaryDirectory() as tmp:
        status, _, err = run([converter, "--whole-book", "--answer", "auto", "--output", tmp,
                              str(book)], timeout)
        if status is None:
            return "hang", "timed out writing the pages"
        if status < 0:
            return "crash", f"signal {-status} writing the pages"
        if status != 0:
            return "fail", f"exit {status} writing the pages: {short(err.decode(errors='replace'))}"
        pages = {}
        for p in pathlib.Path(tmp).glob("Book*Chapter*.html"):
            number = int(p.stem.rsplit("Chapter", 1)[1])
            pages[number] = p
        end_matter = [n["text"] for n in truth["not_chapters"] if n["why"] == "end matter"]
        for k, c in enumerate(truth["chapters"], start=1):
            if k not in pages:
                return "fail", f"no page for chapter {k}"
            text = page_text(pages[k])
            for probe in ("first_text", "last_text"):
                if c[probe] and c[probe] not in text:
                    return "fail", (f"page of chapter {k} (line {c['line']}) lacks its "
                                    f"{probe.split('_')[0]} prose line")
            if k == len(truth["chapters"]):
                for heading in end_matter:
                    if re.search(r"(?m)^" + re.escape(heading) + r"\s*$", text):
                        return "fail", f"end matter '{heading}' is on the last chapter's page"
    return "ok", None


def check(json_path, converter, timeout):
    truth = json.loads(json_path.read_text(encoding="utf-8"))
    book = json_path.with_suffix(".txt")
    status, out, err = run([converter, "--whole-book", "--list", "--answer", "auto", str(book)],
                           timeout)
    result = {"file": book.name, "kind": truth["kind"], "language": truth["language"],
              "features": truth["features"]}
    if status is None:
        return {**result, "state": "hang", "why": f"no answer in {timeout} s"}
    if status < 0:
        return {**result, "state": "crash", "why": f"signal {-status}"}
    if status != 0:
        return {**result, "state": "fail",
                "why": f"exit {status}: {short(err.decode(errors='replace').strip())}"}
    scheme, parts, pages = parse_listing(out)
    found = re.search(rb"Suggested answer: (-?\d+)", err)
    suggested = int(found.group(1)) if found else None
    why = first_difference(truth, parts, pages, suggested)
    if why:
        return {**result, "state": "fail", "why": why, "scheme": scheme}
    state, why = check_pages(book, truth, converter, timeout)
    return {**result, "state": state, "why": why, "scheme": scheme}


def table(results, key, title):
    rows = collections.defaultdict(lambda: [0, 0])
    for r in results:
        for value in r[key] if isinstance(r[key], list) else [r[key]]:
            rows[value][0] += 1
            rows[value][1] += r["state"] == "ok"
    lines = [f"| {title} | books | exact | share |", "|---|---:|---:|---:|"]
    for name in sorted(rows):
        total, ok = rows[name]
        lines.append(f"| {name} | {total} | {ok} | {100 * ok / total:.0f}% |")
    total = len(results)
    ok = sum(r["state"] == "ok" for r in results)
    lines.append(f"| **all** | **{total}** | **{ok}** | **{100 * ok / max(total, 1):.0f}%** |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("books", nargs="+", metavar="DIR",
                        help="a folder of generated books, or single books (.txt or .json)")
    parser.add_argument("--converter", default=default_converter())
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--json", help="also write each book's result to this file")
    args = parser.parse_args()
    if not os.access(args.converter, os.X_OK):
        print(f"check_books.py: no converter at {args.converter} (see --converter)",
              file=sys.stderr)
        return 2
    truths = []
    for given in map(pathlib.Path, args.books):
        truths += sorted(given.glob("*.json")) if given.is_dir() else [given.with_suffix(".json")]
    missing = [t for t in truths if not t.is_file()]
    if missing or not truths:
        print(f"check_books.py: no truth file {missing[0] if missing else 'in ' + args.books[0]}",
              file=sys.stderr)
        return 2
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda p: check(p, args.converter, args.timeout), truths))
    if args.json:
        pathlib.Path(args.json).write_text(json.dumps(results, ensure_ascii=False, indent=1) + "\n",
                                           encoding="utf-8")
    print(table(results, "kind", "kind"))
    print()
    print(table(results, "language", "language"))
    print()
    print(table(results, "features", "books with"))
    print()
    failing = [r for r in results if r["state"] != "ok"]
    if failing:
        print("Failing books:")
        print()
        for r in failing:
            label = "" if r["state"] == "fail" else f"**{r['state'].upper()}** "
            print(f"- {r['file']} ({r['kind']}, {r['language']}): {label}{r['why']}")
    broken = [r for r in results if r["state"] in ("crash", "hang")]
    if broken:
        print(f"\n{len(broken)} books crashed or hung the converter.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
