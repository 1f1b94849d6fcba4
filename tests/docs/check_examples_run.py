#!/usr/bin/env python3
"""The commands of README.md and dirlume(1) run as they are printed.

    check_examples_run.py BINARY SOURCE_DIR

README.md's shell blocks after its Quick start, and the command blocks of
dirlume.1 (those whose lines begin with `dirlume`, `mkdir` or `printf`),
each run with bash in a scratch folder laid out as the source folder is
after the Quick start: `examples/`, `.gitignore` and `build/dirlume` (the
man page's bare `dirlume` found on PATH). Each block must end with status
0 and write the files it names (`-o FILE`, `> FILE`, `init FOLDER`, `build
SITE`); when all have run, everything they wrote must lie where
`.gitignore` covers it. A `dirlume serve` block, which runs until stopped,
runs on a free port instead of 8080: its first page is fetched from the
address it prints, then Ctrl-C must end it with status 0.
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tomllib
import urllib.request
from pathlib import Path

# How long a served board may take to come up, and to stop.
SERVE_SECONDS = 20


def readme_blocks(text):
    """The ```sh blocks after the Quick start's own (which sets up the build)."""
    blocks = re.findall(r"^```sh\n(.*?)^```", text, re.S | re.M)
    return [block for block in blocks if "tools/setup" not in block]


def roff_text(line):
    for roff, plain in (("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\e", "\\"), ("\\&", "")):
        line = line.replace(roff, plain)
    return line


def man_blocks(text):
    """The .nf blocks of the man page that are commands to type."""
    blocks = []
    for block in re.findall(r"^\.nf\n(.*?)^\.fi", text, re.S | re.M):
        lines = [roff_text(line) for line in block.splitlines()]
        if lines and re.match(r"(dirlume|mkdir|printf) ", lines[0]):
            blocks.append("\n".join(lines) + "\n")
    return blocks


def commands(block):
    """The block's commands, continuation lines joined."""
    return [line for line in block.replace("\\\n", " ").splitlines() if line.strip()]


def written_files(command, folder):
    """What one command line says it writes, relative to the folder it runs in."""
    files = []
    for part in command.split("&&"):
        words = shlex.split(part)
        if not words:
            continue
        for at, word in enumerate(words):
            if word in ("-o", "--output", ">") and at + 1 < len(words):
                files.append(words[at + 1])
        program = Path(words[0]).name
        if program == "dirlume" and len(words) > 2 and words[1] == "init":
            files.append(words[2] + "/dirlume.toml")
        if program == "dirlume" and len(words) > 2 and words[1] == "build":
            site = folder / words[2]
            data = tomllib.loads(site.read_text())
            output = Path(words[2]).parent / data["output"]
            files.append(str(output / data.get("index", "index.html")))
            for area in data["area"]:
                files.append(str(output / area.get("page", area["name"] + ".html")))
            if data.get("base_url") and data.get("feed", "new.xml"):
                files.append(str(output / data.get("feed", "new.xml")))
    return files


def run_serve(block, folder, environment):
    """A serve block, on any free port: what went wrong, or None."""
    words = shlex.split(commands(block)[0]) + ["--port", "0"]
    server = subprocess.Popen(words, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        deadline = time.monotonic() + SERVE_SECONDS
        address = None
        while address is None and time.monotonic() < deadline and server.poll() is None:
            line = server.stdout.readline()
            found = re.search(r"(http://127\.0\.0\.1:\d+/)", line)
            address = found.group(1) if found else None
        if address is None:
            return f"printed no address it serves at (status {server.poll()})"
        with urllib.request.urlopen(address, timeout=SERVE_SECONDS) as answer:
            if answer.status != 200 or b"<html" not in answer.read().lower():
                return f"{address} gave no page"
        server.send_signal(signal.SIGINT)
        status = server.wait(timeout=SERVE_SECONDS)
        return None if status == 0 else f"Ctrl-C ended it with {status}: {server.stderr.read().strip()}"
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()


def run_document(origin, blocks, binary, source, scratch, failures):
    """The blocks of one document, in order, in a fresh checkout of their own."""
    folder = scratch / origin / "checkout"
    shutil.copytree(source / "examples", folder / "examples", ignore=shutil.ignore_patterns("site"))
    shutil.copy(source / ".gitignore", folder / ".gitignore")
    (folder / "build").mkdir()
    (folder / "build" / "dirlume").symlink_to(binary)
    on_path = scratch / origin / "bin"
    on_path.mkdir()
    (on_path / "dirlume").symlink_to(binary)
    environment = dict(os.environ, PATH=f"{on_path}:{os.environ.get('PATH', '/usr/bin:/bin')}")
    git = shutil.which("git")
    if git:
        subprocess.run([git, "init", "-q", str(folder)], check=True)
        subprocess.run([git, "-C", str(folder), "add", "-A"], check=True)
        subprocess.run([git, "-C", str(folder), "-c", "user.name=check", "-c", "user.email=check@example.org",
                        "commit", "-q", "-m", "the checkout"], check=True)
    for block in blocks:
        first = commands(block)[0]
        if re.search(r"\bdirlume serve\b", first):
            problem = run_serve(block, folder, environment)
            if problem:
                failures.append(f"{origin}: `{first}` {problem}")
            else:
                print(f"ok: {origin}: {first}")
            continue
        run = subprocess.run(["bash", "-e", "-c", block], cwd=folder, env=environment,
                             stdin=subprocess.DEVNULL, capture_output=True, text=True)
        first = commands(block)[0]
        if run.returncode != 0:
            failures.append(f"{origin}: `{first}` ended with {run.returncode}: {run.stderr.strip()}")
            continue
        for command in commands(block):
            for name in written_files(command, folder):
                if not (folder / name).is_file() or (folder / name).stat().st_size == 0:
                    failures.append(f"{origin}: `{command}` did not write {name}")
        print(f"ok: {origin}: {first}")
    if git:
        status = subprocess.run([git, "-C", str(folder), "status", "--porcelain", "--untracked-files=all"],
                                capture_output=True, text=True, check=True).stdout
        for line in status.splitlines():
            failures.append(f"{origin}: written where .gitignore does not cover it: {line[3:]}")
    else:
        print("not checked without git: that .gitignore covers what the commands write")


def main():
    binary, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    documents = {
        "README.md": readme_blocks((source / "README.md").read_text()),
        "dirlume.1": man_blocks((source / "dirlume.1").read_text()),
    }
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for origin, blocks in documents.items():
            if not blocks:
                failures.append(f"{origin}: no commands found")
            run_document(origin, blocks, binary, source, Path(scratch), failures)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
