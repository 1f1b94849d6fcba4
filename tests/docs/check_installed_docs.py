#!/usr/bin/env python3
"""The installed documentation names only installed files.

    check_installed_docs.py BUILD_DIR

Installs the build into a scratch prefix and checks every Markdown file
installed under share/doc/dirlume: each relative link, picture and
<img src> must lead to a file installed there.
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

LINK = re.compile(r"\]\(([^)\s]+)\)|<img\s[^>]*src=\"([^\"]+)\"")


def main():
    build = Path(sys.argv[1]).resolve()
    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", str(build), "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        docs = Path(prefix) / "share" / "doc" / "dirlume"
        pages = sorted(docs.rglob("*.md"))
        if not pages:
            failures.append(f"no Markdown file installed under {docs}")
        for page in pages:
            for match in LINK.finditer(page.read_text()):
                target = (match.group(1) or match.group(2)).split("#")[0]
                if not target or re.match(r"[a-z]+:", target):
                    continue
                if not (page.parent / target).is_file():
                    failures.append(f"{page.relative_to(docs)} names {target}, which is not installed")
            print(f"ok: {page.relative_to(docs)} read")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
