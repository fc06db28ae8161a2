#!/usr/bin/env python3
"""Peak memory and CPU time of conversions over books of every shape.

usage: memory_shapes.py BIN_DIR [MEGABYTES] [SHAPE...]

Each shape is written as a file of about MEGABYTES (default 100) and converted by
BIN_DIR/bookloom-convert in every format (pages whole book, reading pages, EPUB) and classic, with
answer 0 into a fresh folder. A line per
run: exit status, CPU seconds (user + system), peak resident memory, and the target: at most 1.5x
the file plus 16 MB. Classic stops at 100000 lines (error 3), so for the shapes with more lines it
shows how little that costs. Time is linear when the CPU per MB stays the same as MEGABYTES grows.
"""
import os
import pathlib
import shutil
import sys
import tempfile

ORDINARY = (b"Some words of the generated book, line after line of them.\r\n" * 9 + b"\r\n")


def write_shape(path, shape, size):
    """Writes about `size` bytes of the shape, in blocks, so the script itself stays small."""
    block = 1 << 20
    with open(path, "wb") as out:
        if shape == "ordinary lines":
            chapter = 0
            written = 0
            while written < size:
                chapter += 1
                head = f"\r\nCHAPTER {chapter}. A Title\r\n\r\n".encode()
                body = head + ORDINARY * 50
                out.write(body)
                written += len(body)
            return
        unit = {"one long line": b"x", "only line ends": b"\n", "only CR LF": b"\r\n",
                "only blanks": b" ", "blank lines": b"   \n"}[shape]
        chunk = unit * (block // len(unit))
        for _ in range(size // len(chunk)):
            out.write(chunk)


# The runs of each shape: the options, and the name the table gives them.
MODES = {"--whole-book": "pages", "--format reading": "reading", "--format epub": "epub",
         "": "classic"}

SHAPES = ("one long line", "ordinary lines", "only line ends", "only CR LF", "only blanks",
          "blank lines")


def run(argv):
    """Exit status, CPU seconds and peak resident bytes of one run. GNU time starts the program,
    so the peak is the program's own."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        wrapped = ["/usr/bin/time", "-f", "%M", "-o", report.name, *argv]
        pid = os.fork()
        if pid == 0:
            fd = os.open(os.devnull, os.O_WRONLY)
            os.dup2(fd, 1)
            os.dup2(fd, 2)
            os.execv(wrapped[0], wrapped)
        _, status, usage = os.wait4(pid, 0)
        lines = report.read().split()
        peak_kb = int(lines[-1]) if lines and lines[-1].isdigit() else 0
    return os.waitstatus_to_exitcode(status), usage.ru_utime + usage.ru_stime, peak_kb * 1024


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    converter = str(pathlib.Path(sys.argv[1]) / "bookloom-convert")
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    shapes = sys.argv[3:] or SHAPES
    print("| shape | MB | mode | exit | CPU s | s per 100 MB | peak MB | limit MB | met |")
    print("|---|---|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        book = tmp / "book.txt"
        for shape in shapes:
            write_shape(book, shape, megabytes << 20)
            size = book.stat().st_size
            limit = 1.5 * size + 16e6
            for mode in MODES:
                out = tmp / "pages"
                status, cpu, peak = run([converter, *mode.split(), "--answer", "0",
                                         "--output", str(out), str(book)])
                shutil.rmtree(out, ignore_errors=True)
                print(f"| {shape} | {size / 1e6:.0f} | {MODES[mode]} | {status} "
                      f"| {cpu:.2f} | {cpu / (size / 1e8):.2f} | {peak / 1e6:.0f} "
                      f"| {limit / 1e6:.0f} | {'yes' if peak <= limit else 'NO'} |", flush=True)
            book.unlink()


if __name__ == "__main__":
    main()
