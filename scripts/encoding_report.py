#!/usr/bin/env python3
"""Measures encoding detection: the converter's own (its --list names the encoding it read the
book in), ICU's statistical detector alone, and uchardet alone, on corpus books (the encoding
their truth/<book>.json states) and on the project's fixture books written in every encoding the
tests use.

usage: encoding_report.py [--converter CONVERTER] [CORPUS_DIR...]

ICU's detector needs python3-icu; uchardet needs libuchardet0 (Debian). A column whose library
is missing is left out. ASCII counts as UTF-8, and uchardet's "UTF-16" as either byte order.
"""
import argparse
import codecs
import ctypes
import ctypes.util
import json
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent.parent
FIXTURES = HERE / "tests" / "data" / "encodings"

# The same table as tests/conversion/encodings_test.cpp.
LEGACY = {
    "en": ["windows-1252"],
    "de": ["windows-1252"],
    "pl": ["windows-1250", "ISO-8859-2"],
    "ru": ["windows-1251", "ISO-8859-5", "KOI8-R"],
    "el": ["ISO-8859-7"],
    "ja": ["Shift_JIS", "EUC-JP"],
    "zh_hans": ["GB18030"],
    "zh_hant": ["Big5"],
    "ko": ["EUC-KR"],
}
UNICODE = [
    ("UTF-8", b""),
    ("UTF-8", codecs.BOM_UTF8),
    ("UTF-16LE", b""),
    ("UTF-16BE", b""),
    ("UTF-16LE", codecs.BOM_UTF16_LE),
    ("UTF-16BE", codecs.BOM_UTF16_BE),
    ("UTF-32LE", codecs.BOM_UTF32_LE),
]
PYTHON_CODEC = {"windows-1250": "cp1250", "windows-1251": "cp1251", "windows-1252": "cp1252"}
HEADINGS = {"ko": ["--heading", "^\uc81c[0-9]+\uc7a5$"]}


def truth_encoding(text):
    """The encoding a corpus README states, as the converter names it."""
    t = text.lower()
    if "1252" in t:
        return "windows-1252"
    if "8859-1" in t or "latin-1" in t:
        return "ISO-8859-1"
    return "UTF-8"  # UTF-8 with or without BOM, and ASCII


def same(found, expected):
    if found is None:
        return False
    f, e = found.upper(), expected.upper()
    if f == e:
        return True
    if f in ("ASCII", "US-ASCII") and e == "UTF-8":
        return True
    return f in ("UTF-16", "UTF-32") and e.startswith(f)


def ours(converter, path, extra):
    run = subprocess.run(
        [converter, "--whole-book", "--list", "--answer", "0", *extra, str(path)],
        capture_output=True,
    )
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        if line.startswith("encoding: "):
            return line[len("encoding: "):]
    return None


def icu_detector():
    try:
        import icu  # noqa: PLC0415
    except ImportError:
        return None

    def detect(data):
        match = icu.CharsetDetector(data).detect()
        return match.getName()

    return detect


def uchardet_detector():
    name = ctypes.util.find_library("uchardet") or "libuchardet.so.0"
    try:
        lib = ctypes.CDLL(name)
    except OSError:
        return None
    lib.uchardet_new.restype = ctypes.c_void_p
    lib.uchardet_handle_data.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    lib.uchardet_data_end.argtypes = [ctypes.c_void_p]
    lib.uchardet_get_charset.argtypes = [ctypes.c_void_p]
    lib.uchardet_get_charset.restype = ctypes.c_char_p
    lib.uchardet_delete.argtypes = [ctypes.c_void_p]

    def detect(data):
        handle = lib.uchardet_new()
        lib.uchardet_handle_data(handle, data, len(data))
        lib.uchardet_data_end(handle)
        found = lib.uchardet_get_charset(handle).decode()
        lib.uchardet_delete(handle)
        return found or None

    return detect


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--converter", default=str(HERE / "build" / "bin" / "bookloom-convert"))
    parser.add_argument("corpora", nargs="*")
    args = parser.parse_args()
    detectors = {"icu": icu_detector(), "uchardet": uchardet_detector()}
    detectors = {k: v for k, v in detectors.items() if v is not None}

    cases = []  # (set, label, path, expected, extra arguments)
    for corpus in args.corpora:
        for book in sorted(pathlib.Path(corpus).glob("*.txt")):
            truth = pathlib.Path(corpus) / "truth" / (book.stem + ".json")
            if not truth.exists():
                continue
            expected = truth_encoding(json.loads(truth.read_text())["encoding"])
            cases.append(("corpus", book.name, book, expected, []))
    scratch = tempfile.TemporaryDirectory()
    for fixture in sorted(FIXTURES.glob("*.txt")):
        text = fixture.read_text(encoding="utf-8")
        lang = fixture.stem
        ways = UNICODE + [(name, b"") for name in LEGACY[lang]]
        for name, mark in ways:
            data = mark + text.encode(PYTHON_CODEC.get(name, name))
            label = f"{lang} {name}{' +BOM' if mark else ''}"
            path = pathlib.Path(scratch.name) / (label.replace(" ", "_") + ".txt")
            path.write_bytes(data)
            cases.append(("fixtures", label, path, name, HEADINGS.get(lang, [])))

    totals = {}
    print("| set | book | expected | bookloom | " + " | ".join(detectors) + " |")
    print("|---|---|---|---|" + "---|" * len(detectors))
    for kind, label, path, expected, extra in cases:
        found = {"bookloom": ours(args.converter, path, extra)}
        data = path.read_bytes()
        for name, detect in detectors.items():
            found[name] = detect(data)
        row = []
        for name, value in found.items():
            right = same(value.split(" (")[0] if value else None, expected)
            totals.setdefault((kind, name), [0, 0])
            totals[(kind, name)][0] += right
            totals[(kind, name)][1] += 1
            row.append(("" if right else "**") + str(value) + ("" if right else "**"))
        print(f"| {kind} | {label} | {expected} | " + " | ".join(row) + " |")
    print()
    for (kind, name), (right, total) in sorted(totals.items()):
        print(f"{kind}: {name} {right}/{total}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
