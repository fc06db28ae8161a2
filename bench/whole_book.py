#!/usr/bin/env python3
"""Times whole-book conversions as whole processes (user + system CPU, peak memory).

usage: whole_book.py [--quick] BIN_DIR WAR_AND_PEACE_TXT [RUNS]

1. war_and_peace.txt, whole book, answer 0: median CPU and wall time over RUNS runs, against a
   process that only reads the same file and writes the same bytes into the same number of files
   (the floor), under equal conditions: both into emptied folders (fresh), then both over the
   files of their previous run (replacing, the usual case: pages sit beside their book). The two
   programs take turns, so a busy machine slows both alike.
2. A generated 1,000,000-line book (2000 chapters): CPU and peak memory against the file size.
3. A 1,000,000-line book whose every second line is a candidate heading standing alone: bare
   numbers every other line (stanzas) and "CHAPTER n" every other line, listed with --list
   rather than written. Past 200,000 heading-like lines a run stops with error 5 (too many
   chapters) before the plan fills the memory: the time is how soon it says so.
4. Books built to provoke copies, in each mode: one line of 500 MB, and a line led by 100 MB of
   blanks. Peak memory against the file size. --quick leaves these out.
"""
import os
import pathlib
import shutil
import statistics
import sys
import tempfile
import time


def run(argv, wall=None, statuses=(0,)):
    """CPU seconds and peak resident bytes of one run. GNU time starts the program, so the peak
    is the program's own: a child forked from this script would count the script's memory.
    The wall time is appended to `wall` when given; an exit status outside `statuses` ends the
    script."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        wrapped = ["/usr/bin/time", "-f", "%M", "-o", report.name, *argv]
        started = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            fd = os.open(os.devnull, os.O_WRONLY)
            os.dup2(fd, 1)
            os.dup2(fd, 2)
            os.execv(wrapped[0], wrapped)
        _, status, usage = os.wait4(pid, 0)
        if wall is not None:
            wall.append(time.perf_counter() - started)
        if os.waitstatus_to_exitcode(status) not in statuses:
            sys.exit(f"{argv} failed")
        peak_kb = report.read().split()[-1]
    # The CPU time comes from the kernel to the microsecond (time's own share is a fraction of a
    # millisecond); time prints only hundredths.
    return usage.ru_utime + usage.ru_stime, int(peak_kb) * 1024


def convert_times(converter, book, runs):
    times = []
    peak = 0
    for _ in range(runs):
        for page in book.parent.glob("*.html"):
            page.unlink()
        cpu, rss = run([converter, "--whole-book", "--answer", "0", str(book)])
        times.append(cpu)
        peak = max(peak, rss)
    pages = list(book.parent.glob("*.html"))
    return statistics.median(times), peak, len(pages), sum(p.stat().st_size for p in pages)


def peak_of(converter, book, mode):
    out = book.parent / ("pages" + mode)
    _, peak = run([converter, *([mode] if mode else []), "--answer", "0", "--output", str(out),
                   str(book)])
    shutil.rmtree(out)
    return peak


def main():
    args = sys.argv[1:]
    quick = bool(args) and args[0] == "--quick"
    if quick:
        args = args[1:]
    bin_dir = pathlib.Path(args[0])
    runs = int(args[2]) if len(args) > 2 else 20
    converter = str(bin_dir / "bookloom-convert")
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        book = tmp / "book" / "war_and_peace.txt"
        book.parent.mkdir()
        shutil.copyfile(args[1], book)
        _, peak, pages, size = convert_times(converter, book, 1)
        floor_dir = tmp / "floor"
        floor_dir.mkdir()
        converter_argv = [converter, "--whole-book", "--answer", "0", str(book)]
        floor_argv = [str(bin_dir / "write_baseline"), str(book), str(floor_dir), str(pages),
                      str(size)]
        print(f"war_and_peace.txt: {pages} pages, {size} bytes; peak {peak / 1e6:.1f} MB")
        for condition in ("fresh", "replacing"):
            times = {"converter": ([], []), "floor": ([], [])}
            if condition == "replacing":
                run(converter_argv)  # from here on, the files of a previous run stand there
                run(floor_argv)
            for _ in range(runs):
                for name, argv, folder in (("converter", converter_argv, book.parent),
                                           ("floor", floor_argv, floor_dir)):
                    if condition == "fresh":
                        for page in folder.glob("*.html"):
                            page.unlink()
                    cpu, wall = times[name]
                    cpu.append(run(argv, wall)[0])
            (cpu, wall), (floor_cpu, floor_wall) = times["converter"], times["floor"]
            c, w = statistics.median(cpu), statistics.median(wall)
            fc, fw = statistics.median(floor_cpu), statistics.median(floor_wall)
            print(f"  {condition}: {c * 1000:.1f} ms CPU, {w * 1000:.1f} ms wall (median of "
                  f"{runs}); floor {fc * 1000:.1f} ms CPU, {fw * 1000:.1f} ms wall "
                  f"({c / fc:.2f}x CPU, {w / fw:.2f}x wall; target 1.25x)")

        big = tmp / "big" / "generated.txt"
        big.parent.mkdir()
        with open(big, "w", newline="") as out:
            for chapter in range(1, 2001):
                out.write(f"\r\nCHAPTER {chapter}. A Title\r\n\r\n")
                for line in range(497):
                    out.write("Some words of the generated book, line after line of them.\r\n"
                              if line % 10 else "\r\n")
        size = big.stat().st_size
        cpu, peak, pages, _ = convert_times(converter, big, 3)
        print(f"generated 1,000,000 lines ({size / 1e6:.1f} MB): {cpu * 1000:.0f} ms CPU "
              f"(median of 3), {pages} pages, peak {peak / 1e6:.1f} MB "
              f"(limit {(1.5 * size + 16e6) / 1e6:.1f} MB)")

        dense = tmp / "dense"
        dense.mkdir()
        for name, heading in (("bare numbers", lambda n: str(n % 200 + 1)),
                              ("CHAPTER n", lambda n: f"CHAPTER {n}")):
            book = dense / "book.txt"
            with open(book, "w", newline="") as out:
                for n in range(1, 500001):
                    out.write(heading(n) + "\r\n\r\n")
            cpu = statistics.median(
                run([converter, "--whole-book", "--answer", "0", "--list", str(book)],
                    statuses=(0, 1))[0] for _ in range(3))
            print(f"every second line a candidate ({name}), 1,000,000 lines: {cpu * 1000:.0f} ms "
                  f"CPU to stop with error 5 (median of 3, --list)")
            book.unlink()
        if quick:
            return

        odd = tmp / "odd"
        odd.mkdir()
        for name, body in (("one line", b"x" * (500 << 20) + b"\n"),
                           ("leading blanks", b"Title\n\n" + b" " * (100 << 20) + b"text\n")):
            book = odd / "book.txt"
            book.write_bytes(body)
            size = book.stat().st_size
            for mode in ("", "--whole-book"):
                peak = peak_of(converter, book, mode)
                print(f"{name}, {size / 1e6:.0f} MB, {mode or 'classic'}: peak {peak / 1e6:.0f} MB "
                      f"({peak / size:.2f}x the file)")
            book.unlink()


if __name__ == "__main__":
    main()
