#!/usr/bin/env python3
"""How soon `dirlume serve` shows a changed listing: the sample board of
examples/ in a scratch folder, served on a free port of 127.0.0.1; a line
appended to the listing again and again, and the time until the page served
holds it, polled every 5 ms.

    bench/serve_latency.py [BINARY] [CHANGES]

BINARY defaults to build-bench/dirlume, CHANGES to 20. Prints the median,
the fastest and the slowest time in milliseconds.
"""
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
POLL_SECONDS = 0.005
# Between two changes, so that each is a rebuild of its own.
PAUSE_SECONDS = 0.3
LIMIT_SECONDS = 10


def main():
    binary = str(Path(sys.argv[1]).resolve()) if len(sys.argv) > 1 else str(SOURCE / "build-bench" / "dirlume")
    changes = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    with tempfile.TemporaryDirectory(prefix="dirlume-serve-bench-") as scratch:
        for name in ("site.toml", "utilities.lst"):
            shutil.copy(SOURCE / "examples" / name, scratch)
        server = subprocess.Popen([binary, "serve", "site.toml", "--port", "0"], cwd=scratch,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            port = re.search(r"127\.0\.0\.1:(\d+)/", server.stdout.readline()).group(1)
            times = []
            for change in range(changes):
                name = f"MARK{change:04d}.ZIP"
                start = time.monotonic()
                with open(Path(scratch) / "utilities.lst", "a", newline="") as listing:
                    listing.write(f"{name:<12} {1000:>8}  01-15-96 A marker\r\n")
                while name.lower() not in page(port).lower():
                    if time.monotonic() - start > LIMIT_SECONDS:
                        sys.exit(f"{name} not served after {LIMIT_SECONDS} s")
                    time.sleep(POLL_SECONDS)
                times.append((time.monotonic() - start) * 1000)
                time.sleep(PAUSE_SECONDS)
        finally:
            server.send_signal(signal.SIGINT)
            server.wait(LIMIT_SECONDS)
    print(f"{changes} changes: median {statistics.median(times):.0f} ms, "
          f"fastest {min(times):.0f} ms, slowest {max(times):.0f} ms")


def page(port):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/utils.html", timeout=LIMIT_SECONDS) as answer:
        return answer.read().decode("latin-1")


if __name__ == "__main__":
    main()
