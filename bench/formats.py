#!/usr/bin/env python3
"""Times the output formats of one book side by side, as whole processes (user + system CPU,
peak memory), and pandoc making an EPUB 3 of the same text.

usage: formats.py BIN_DIR BOOK_TXT [RUNS]

bookloom-convert --whole-book (pages), --format reading and --format epub, each RUNS times
(median CPU, largest peak); then `pandoc -f markdown -t epub3` once on the same file. Targets:
the EPUB within 3x the pages run, at least 10x faster than pandoc, and a peak below twice the
book plus 32 MB. Exits 1 when one is missed.
"""
import os
import pathlib
import shutil
import statistics
import sys
import tempfile


def run(argv):
    """CPU seconds and peak resident bytes of one run, the peak of the program itself (GNU time
    starts it)."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        wrapped = ["/usr/bin/time", "-f", "%M", "-o", report.name, *argv]
        pid = os.fork()
        if pid == 0:
            fd = os.open(os.devnull, os.O_WRONLY)
            os.dup2(fd, 1)
            os.dup2(fd, 2)
            os.execv(wrapped[0], wrapped)
        _, status, usage = os.wait4(pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{argv} failed")
        peak_kb = report.read().split()[-1]
    return usage.ru_utime + usage.ru_stime, int(peak_kb) * 1024


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    bin_dir = pathlib.Path(sys.argv[1])
    book = pathlib.Path(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    converter = str(bin_dir / "bookloom-convert")
    size = book.stat().st_size
    figures = {}
    with tempfile.TemporaryDirectory() as tmp:
        empty = pathlib.Path(tmp) / "empty.ini"
        empty.write_text("")
        for label, options in (("pages", ["--whole-book"]), ("reading", ["--format", "reading"]),
                               ("epub", ["--format", "epub"])):
            times, peak = [], 0
            for n in range(runs):
                out = pathlib.Path(tmp) / f"{label}{n}"
                cpu, rss = run([converter, "--settings", str(empty), *options, "--answer", "auto",
                                "--output", str(out), str(book)])
                times.append(cpu)
                peak = max(peak, rss)
                written = sum(p.stat().st_size for p in out.iterdir())
                shutil.rmtree(out)
            figures[label] = (statistics.median(times), peak, written)
        pandoc = shutil.which("pandoc")
        if pandoc:
            out = pathlib.Path(tmp) / "pandoc.epub"
            cpu, rss = run([pandoc, "-f", "markdown", "-t", "epub3", "-o", str(out), str(book)])
            figures["pandoc"] = (cpu, rss, out.stat().st_size)

    print(f"{book.name}: {size / 1e6:.1f} MB")
    for label, (cpu, peak, written) in figures.items():
        print(f"  {label:8} CPU {cpu * 1000:8.1f} ms   peak {peak / 1e6:6.1f} MB   "
              f"output {written / 1e6:5.1f} MB")
    epub = figures["epub"][0]
    limit = 2 * size + 32 * 1024 * 1024
    met = True
    ratio = epub / figures["pages"][0]
    print(f"  epub / pages: {ratio:.2f}x (target at most 3x)")
    met &= ratio <= 3
    if "pandoc" in figures:
        faster = figures["pandoc"][0] / epub
        print(f"  pandoc / epub: {faster:.0f}x faster (target at least 10x)")
        met &= faster >= 10
    else:
        print("  pandoc is not installed: that comparison was skipped")
    print(f"  epub peak {figures['epub'][1] / 1e6:.1f} MB (target below {limit / 1e6:.1f} MB)")
    met &= figures["epub"][1] < limit
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
