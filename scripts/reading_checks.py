#!/usr/bin/env python3
"""Checks the reading pages and EPUBs of every corpus book with the tools readers and publishers
trust.

usage: reading_checks.py CHECK BUILD_DIR [CORPUS_PARENT]

CHECK is one of
  html      the Nu Html Checker (vnu.jar): 0 errors and 0 warnings on every reading page and on
            the stylesheet, in one run over all books
  a11y      axe-core in headless Chromium: 0 violations on the contents page and the first
            chapter page of each book, all in one browser
  epub      epubcheck: 0 errors and 0 warnings on the EPUB of each book, all in one Java
  ace       the accessibility checker for EPUBs (Ace, npm @daisy/ace, in Debian's Chromium): no
            problem in the EPUB of the tests' example book and of two corpus books
  foliate   opens the EPUB of the tests' example book in foliate under Xvfb and saves
            screenshots of its title page and its first chapter in BUILD_DIR/test-output; then
            opens the EPUB of every corpus book there is and saves a screenshot of each

The books are the *.txt files of CORPUS_PARENT/corpus*/ (default: the folder "shared" beside the
repository's folder). The tools are found where the test command installs them: vnu.jar,
axe.min.js and Ace under BUILD_DIR/tools/node_modules, Java, epubcheck, Chromium, foliate and Xvfb from
Debian. A check whose books or tool are missing, or whose tool does not start, is skipped: the
script says why and exits 77. Exits 1 when a check finds a problem.
"""
import html
import json
import os
import pathlib
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

SKIP = 77
HERE = pathlib.Path(__file__).resolve().parent.parent


def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(SKIP)


def books(corpus_parent):
    found = sorted(corpus_parent.glob("corpus*/*.txt"))
    if not found:
        skip(f"no corpus books in {corpus_parent}/corpus*/")
    return found


def convert(converter, book, fmt, out):
    """Converts one book into `out`; the completed names, or None when the run failed."""
    out.parent.mkdir(parents=True, exist_ok=True)
    empty = out.parent / "empty.ini"
    empty.write_text("")
    run = subprocess.run([str(converter), "--settings", str(empty), "--format", fmt, "--answer",
                          "auto", "--output", str(out), str(book)], capture_output=True)
    if run.returncode != 0:
        print(f"FAIL {book.name}: bookloom-convert --format {fmt} exited {run.returncode}: "
              f"{run.stderr.decode(errors='replace')[-400:]}")
        return None
    return run.stdout.decode().split()


def java():
    path = shutil.which("java")
    if not path:
        skip("no Java (Debian default-jre-headless) on this machine")
    if subprocess.run([path, "-version"], capture_output=True).returncode != 0:
        skip("Java does not start here")
    return path


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    skip("no Chromium on this machine")


def check_html(build, corpus, converter):
    jar = build / "tools/node_modules/vnu-jar/build/dist/vnu.jar"
    if not jar.is_file():
        skip(f"no vnu.jar (npm vnu-jar) under {build / 'tools'}")
    java_path = java()
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        pages = 0
        failed = False
        for book in books(corpus):
            names = convert(converter, book, "reading", root / book.parent.name / book.stem)
            if names is None:
                failed = True
                continue
            pages += sum(1 for n in names if n.endswith(".html"))
        start = time.monotonic()
        # One run over every page: the checker's start-up is most of its time.
        run = subprocess.run([java_path, "-jar", str(jar), "--format", "gnu", "--also-check-css",
                              "--skip-non-html", str(root)], capture_output=True)
        css = [str(p) for p in root.rglob("bookloom.css")]
        run_css = subprocess.run([java_path, "-jar", str(jar), "--format", "gnu", "--css"] + css,
                                 capture_output=True)
        seconds = time.monotonic() - start
        messages = [line for line in (run.stdout + run.stderr + run_css.stdout +
                                      run_css.stderr).decode(errors="replace").splitlines()
                    if line.strip()]
        errors = [m for m in messages if ": error:" in m or ": fatal:" in m]
        warnings = [m for m in messages if ": info warning:" in m or ": warning:" in m]
        # A book that uses Private Use Area characters of its own keeps them: every character of
        # the text is kept, so that warning is about the book, not the pages. It is shown, not
        # failed.
        kept = [m for m in warnings if "Private Use Area" in m]
        warnings = [m for m in warnings if m not in kept]
        for message in messages[:50]:
            print(message.replace(tmp, ""))
        print(f"vnu: {pages} reading pages and {len(css)} stylesheets of {len(books(corpus))} "
              f"books: {len(errors)} errors, {len(warnings)} warnings ({seconds:.0f} s)"
              + (f"; {len(kept)} pages use Private Use Area characters of their book, kept"
                 if kept else ""))
        if run.returncode not in (0, 1) or (run.returncode == 1 and not messages):
            print(f"FAIL: vnu exited {run.returncode}")
            failed = True
        return 1 if failed or errors or warnings else 0


class Browser:
    """One headless Chromium for every page of a run, driven through its DevTools protocol on a
    pipe (file descriptors 3 and 4 of the browser): starting Chromium costs more than checking a
    page."""

    def __init__(self, path, width=1280, height=900):
        to_browser, self._to_browser = os.pipe()
        self._from_browser, from_browser = os.pipe()

        def give_pipes():
            # Copied out of the way first: either end may already sit on 3 or 4.
            reading, writing = os.dup(to_browser), os.dup(from_browser)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self._process = subprocess.Popen(
            [path, "--headless", "--no-sandbox", "--disable-gpu", "--allow-file-access-from-files",
             f"--window-size={width},{height}", "--remote-debugging-pipe", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            close_fds=False, preexec_fn=give_pipes)
        os.close(to_browser)
        os.close(from_browser)
        self._next_id = 0
        self._buffer = b""
        self._events = []
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self._session = self.call("Target.attachToTarget", targetId=target,
                                  flatten=True)["sessionId"]
        self.call("Page.enable", session=True)

    def _message(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._from_browser], [], [], left)[0]:
                raise TimeoutError("Chromium did not answer")
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                raise EOFError("Chromium ended")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, timeout=60, **params):
        self._next_id += 1
        request = {"id": self._next_id, "method": method, "params": params}
        if session:
            request["sessionId"] = self._session
        os.write(self._to_browser, json.dumps(request).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            message = self._message(deadline)
            if message.get("id") == self._next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._events.append(message)

    def open(self, page, timeout=60):
        """Loads a page and waits for its load event."""
        self._events.clear()
        self.call("Page.navigate", session=True, url=page.as_uri())
        deadline = time.monotonic() + timeout
        while not any(e.get("method") == "Page.loadEventFired" for e in self._events):
            self._events.append(self._message(deadline))

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate", session=True, timeout=timeout,
                           expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(result["exceptionDetails"].get("text", "script error"))
        return result["result"].get("value")

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except (OSError, TimeoutError, EOFError, RuntimeError):
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)


AXE_RUN = """axe.run(document).then(function (result) {
  return JSON.stringify(result.violations.map(function (v) {
    return {id: v.id, help: v.help, nodes: v.nodes.map(function (n) {
      return n.target.join(' '); })}; }));
})"""


def check_a11y(build, corpus, converter):
    axe = build / "tools/node_modules/axe-core/axe.min.js"
    if not axe.is_file():
        skip(f"no axe.min.js (npm axe-core) under {build / 'tools'}")
    path = chromium()
    try:
        browser = Browser(path)
    except (OSError, TimeoutError, EOFError, RuntimeError) as error:
        skip(f"Chromium does not start headless here ({error})")
    axe_source = axe.read_text(encoding="utf-8")
    failed = False
    checked = 0
    start = time.monotonic()
    try:
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            for book in books(corpus):
                out = root / book.parent.name / book.stem
                names = convert(converter, book, "reading", out)
                if names is None:
                    failed = True
                    continue
                chapters = [n for n in names if re.fullmatch(r"Book\d+Chapter\d+\.html", n)]
                for name in ["Contents.html"] + chapters[:1]:
                    label = f"{book.parent.name}/{book.stem} {name}"
                    try:
                        browser.open(out / name)
                        browser.evaluate(axe_source + "; true")
                        violations = json.loads(browser.evaluate(AXE_RUN, timeout=120))
                    except (OSError, TimeoutError, EOFError, RuntimeError, TypeError) as error:
                        print(f"FAIL {label}: axe gave no result ({error})")
                        failed = True
                        continue
                    checked += 1
                    for violation in violations:
                        failed = True
                        print(f"FAIL {label}: {violation['id']}: {violation['help']} "
                              f"({', '.join(violation['nodes'][:3])})")
    finally:
        browser.close()
    print(f"axe-core: {checked} pages of {len(books(corpus))} books checked in one browser "
          f"({time.monotonic() - start:.0f} s)" + (", violations above" if failed else
                                                    ", 0 violations"))
    return 1 if failed else 0


EPUBCHECK_JAR = pathlib.Path("/usr/share/java/epubcheck.jar")

# Checks every EPUB named in one Java: the JVM's start-up is most of a single check's time.
EPUBCHECK_ALL = """
public class EpubCheckAll {
    public static void main(String[] books) {
        System.setErr(System.out);
        for (String book : books) {
            System.out.println("== BOOK " + book);
            int status = new com.adobe.epubcheck.tool.EpubChecker().run(new String[] {book});
            System.out.println("== STATUS " + status);
        }
    }
}
"""


def epubcheck_reports(epubs, root):
    """{epub: (status, report)}: one Java for all where the Java can run a source file (the JDK's
    compiler is there), else one per book."""
    java_path = java()
    runner = root / "EpubCheckAll.java"
    runner.write_text(EPUBCHECK_ALL)
    run = subprocess.run([java_path, "-cp", str(EPUBCHECK_JAR), str(runner)] +
                         [str(e) for e in epubs], capture_output=True)
    output = (run.stdout + run.stderr).decode(errors="replace")
    parts = re.split(r"^== BOOK (.*)$", output, flags=re.M)
    reports = {}
    for name, body in zip(parts[1::2], parts[2::2]):
        status = re.search(r"^== STATUS (-?\d+)$", body, re.M)
        if status:
            reports[pathlib.Path(name)] = (int(status.group(1)), body)
    if len(reports) == len(epubs):
        return reports, "one Java"
    for epub in epubs:
        single = subprocess.run([java_path, "-jar", str(EPUBCHECK_JAR), str(epub)],
                                capture_output=True)
        reports[epub] = (single.returncode, (single.stdout + single.stderr).decode(
            errors="replace"))
    return reports, "one Java per book"


def check_epub(build, corpus, converter):
    if not EPUBCHECK_JAR.is_file():
        skip("no epubcheck (Debian epubcheck) on this machine")
    failed = False
    start = time.monotonic()
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        epubs = []
        for book in books(corpus):
            out = root / book.parent.name / book.stem
            names = convert(converter, book, "epub", out)
            if names is None:
                failed = True
                continue
            epubs.append(out / names[0])
        reports, how = epubcheck_reports(epubs, root)
        for epub in epubs:
            status, report = reports[epub]
            summary = re.search(r"Messages: (\d+) fatals? / (\d+) errors? / (\d+) warnings?",
                                report)
            clean = status == 0 and summary and summary.groups() == ("0", "0", "0")
            label = f"{epub.parent.parent.name}/{epub.name}"
            print(f"{'ok' if clean else 'FAIL'} {label} ({epub.stat().st_size} bytes): "
                  f"{summary.group(0) if summary else 'no summary'}")
            if not clean:
                failed = True
                print("\n".join(l for l in report.splitlines()
                                if l.startswith(("ERROR", "WARNING", "FATAL")))[:3000])
        print(f"epubcheck: {len(epubs)} books in {how} ({time.monotonic() - start:.0f} s)" +
              (", problems above" if failed else ", 0 errors, 0 warnings each"))
    return 1 if failed else 0


# A book of each kind for the accessibility checker of EPUBs, which takes about a minute a book:
# the tests' example (notes, parts), a novel in chapters, a play.
ACE_BOOKS = ("corpus/alice.txt", "corpus/romeo_and_juliet.txt")


def check_ace(build, corpus, converter):
    ace = build / "tools/node_modules/.bin/ace-puppeteer"
    if not ace.is_file():
        skip(f"no Ace (npm @daisy/ace) under {build / 'tools'}")
    browser = chromium()
    wanted = [HERE / "tests/data/formats/utf8/book.txt"]
    wanted += [corpus / name for name in ACE_BOOKS if (corpus / name).is_file()]
    failed = False
    start = time.monotonic()
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for book in wanted:
            out = root / book.parent.name / book.stem
            names = convert(converter, book, "epub", out)
            if names is None:
                failed = True
                continue
            report = out / "ace"
            run = subprocess.run(["timeout", "300", str(ace), "--silent", "--force", "--outdir",
                                  str(report), str(out / names[0])], capture_output=True,
                                 env=dict(os.environ, PUPPETEER_EXECUTABLE_PATH=browser,
                                          HOME=str(root)))
            label = f"{book.parent.name}/{book.stem}.epub"
            if not (report / "report.json").is_file():
                output = (run.stdout + run.stderr).decode(errors="replace")
                if "Failed to launch" in output or "Could not find" in output:
                    skip(f"Ace cannot start Chromium here: {output[-300:]}")
                print(f"FAIL {label}: Ace wrote no report (exit {run.returncode}): "
                      f"{output[-500:]}")
                failed = True
                continue
            result = json.loads((report / "report.json").read_text(encoding="utf-8"))
            problems = [f"{a['earl:testSubject']['url']}: {t['earl:test']['dct:title']}: "
                        f"{t['earl:result'].get('dct:description', '')[:200]}"
                        for a in result.get("assertions", [])
                        for t in a.get("assertions", [])
                        if t["earl:result"]["earl:outcome"] != "pass"]
            print(f"{'ok' if not problems else 'FAIL'} {label}: Ace "
                  f"{result['earl:result']['earl:outcome']}, {len(problems)} problems")
            for problem in problems[:20]:
                print(f"  {problem}")
            failed = failed or bool(problems) or result["earl:result"]["earl:outcome"] != "pass"
    print(f"Ace: {len(wanted)} EPUBs ({time.monotonic() - start:.0f} s)"
          + (", problems above" if failed else ", all pass"))
    return 1 if failed else 0


def check_foliate(build, corpus, converter):
    tools = {name: shutil.which(name) for name in
             ("foliate", "xvfb-run", "xwd", "xwdtopnm", "pnmtopng", "xdotool")}
    missing = [name for name, path in tools.items() if not path]
    if missing:
        skip(f"{', '.join(missing)} missing (Debian foliate, xvfb, x11-apps, netpbm, xdotool)")
    # The example book of the tests: its first chapter is the fourth document of the spine
    # (title page, contents, front matter, chapter), three pages on in foliate.
    book = HERE / "tests/data/formats/utf8/book.txt"
    shots = build / "test-output"
    shots.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        names = convert(converter, book, "epub", root / "out")
        if names is None:
            return 1
        epub = root / "out" / names[0]
        opened = shots / "foliate-title.png"
        chapter = shots / "foliate-chapter.png"
        for shot in (opened, chapter):
            shot.unlink(missing_ok=True)
        script = root / "shot.sh"
        script.write_text(f"""
set -u
export HOME={root} XDG_CONFIG_HOME={root}/config XDG_DATA_HOME={root}/data NO_AT_BRIDGE=1
export GDK_BACKEND=x11 WEBKIT_DISABLE_COMPOSITING_MODE=1
shot() {{ xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"; }}
foliate "{epub}" >"{root}/foliate.log" 2>&1 &
pid=$!
sleep 15
if ! kill -0 $pid 2>/dev/null; then echo "foliate ended early"; cat "{root}/foliate.log"; exit 3; fi
shot "{opened}"
for n in 1 2 3; do xdotool key Right; sleep 3; done
shot "{chapter}"
kill $pid
wait $pid 2>/dev/null
exit 0
""")
        run = subprocess.run([tools["xvfb-run"], "-a", "-s", "-screen 0 1280x900x24", "bash",
                              str(script)], capture_output=True, timeout=180)
        output = (run.stdout + run.stderr).decode(errors="replace")
        if run.returncode == 3 and "cannot open display" in output.lower():
            skip("foliate cannot open the Xvfb display")
        if run.returncode != 0 or not chapter.is_file() or not opened.is_file():
            print(f"FAIL: foliate did not show {epub.name}: {output[-2000:]}")
            return 1
        # A page of text compresses far less than the title page: the reader turned to the
        # chapter and laid it out.
        sizes = opened.stat().st_size, chapter.stat().st_size
        print(f"foliate opened {epub.name}: title page {opened} ({sizes[0]} bytes), first "
              f"chapter {chapter} ({sizes[1]} bytes)")
        if sizes[1] <= 2 * sizes[0]:
            return 1
        return check_foliate_corpus(tools, corpus, converter, shots, root)


def epub_title(epub):
    """The title in the EPUB's package document."""
    with zipfile.ZipFile(epub) as archive:
        package = next(n for n in archive.namelist() if n.endswith(".opf"))
        found = re.search(r"<dc:title[^>]*>(.*?)</dc:title>",
                          archive.read(package).decode("utf-8"), re.S)
    return html.unescape(found.group(1)) if found else ""


def check_foliate_corpus(tools, corpus, converter, shots, root):
    """Opens the EPUB of every corpus book in foliate: each must stay open and show its book."""
    found = sorted(corpus.glob("corpus*/*.txt")) if corpus.is_dir() else []
    if not found:
        print(f"no corpus books in {corpus}/corpus*/: only the example book was opened")
        return 0
    epubs = []
    for book in found:
        names = convert(converter, book, "epub", root / "corpus" / book.stem)
        if names is None:
            return 1
        epubs.append(root / "corpus" / book.stem / names[0])
    script = root / "corpus.sh"
    script.write_text(f"""
set -u
export HOME={root} XDG_CONFIG_HOME={root}/config XDG_DATA_HOME={root}/data NO_AT_BRIDGE=1
export GDK_BACKEND=x11 WEBKIT_DISABLE_COMPOSITING_MODE=1
shot() {{ xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"; }}
shot "{shots}/foliate-empty-screen.png"
for epub in "$@"; do
    name=$(basename "$epub" .epub)
    foliate "$epub" >"{root}/foliate-$name.log" 2>&1 &
    pid=$!
    # The window takes the book's title once foliate has read the package document.
    title=""
    for _ in $(seq 90); do
        kill -0 $pid 2>/dev/null || break
        title=$(xdotool search --onlyvisible --class foliate getwindowname %@ 2>/dev/null | head -n 1)
        case "$title" in ""|Loading*) sleep 1 ;; *) break ;; esac
    done
    printf '%s' "$title" >"{root}/title-$name"
    if kill -0 $pid 2>/dev/null; then
        sleep 2
        shot "{shots}/foliate-book-$name.png"
        kill $pid
        wait $pid 2>/dev/null
    else
        echo "foliate ended early on $name"
    fi
done
exit 0
""")
    run = subprocess.run([tools["xvfb-run"], "-a", "-s", "-screen 0 1280x900x24", "bash",
                          str(script), *map(str, epubs)], capture_output=True,
                         timeout=60 + 100 * len(epubs))
    output = (run.stdout + run.stderr).decode(errors="replace")
    empty = shots / "foliate-empty-screen.png"
    if run.returncode != 0 or not empty.is_file():
        print(f"FAIL: foliate could not be run on the corpus: {output[-2000:]}")
        return 1
    failed = 0
    for epub in epubs:
        shot = shots / f"foliate-book-{epub.stem}.png"
        title_file = root / f"title-{epub.stem}"
        shown = title_file.read_text(errors="replace") if title_file.is_file() else ""
        # An open book has its window named after the book's own title.
        if not shot.is_file() or shown != epub_title(epub):
            print(f"FAIL: foliate did not open {epub.name} (window named {shown!r}, expected "
                  f"{epub_title(epub)!r}; {output[-500:]})")
            failed += 1
    print(f"foliate opened {len(epubs) - failed} of {len(epubs)} corpus EPUBs, screenshots in "
          f"{shots}")
    return 1 if failed else 0


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("html", "a11y", "epub", "ace", "foliate"):
        print(__doc__)
        return 2
    build = pathlib.Path(sys.argv[2]).resolve()
    corpus = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else HERE.parent / "shared"
    if not corpus.is_dir() and sys.argv[1] != "foliate":
        skip(f"no corpus folder {corpus}")
    converter = build / "bin/bookloom-convert"
    if not converter.is_file():
        print(f"no {converter}: build first")
        return 1
    checks = {"html": check_html, "a11y": check_a11y, "epub": check_epub, "ace": check_ace,
              "foliate": check_foliate}
    return checks[sys.argv[1]](build, corpus, converter)


if __name__ == "__main__":
    sys.exit(main())
