#!/usr/bin/env python3
"""Every long option that `dirlume --help`, `dirlume convert --help`,
`dirlume build --help`, `dirlume serve --help` and `dirlume init --help` print is described in
dirlume.1, and every long
option dirlume.1 describes is one the help prints.

An option is described by a tagged paragraph of the OPTIONS section: the
line after ".TP" names it. The options of a subcommand are looked for in
its own subsection (".SS dirlume convert") and in the part before the
first subsection, which holds those of the program itself.

usage: check_options_documented.py DIRLUME_BINARY DIRLUME_1
"""
import re
import subprocess
import sys

LONG_OPTION = re.compile(r"--[a-z][a-z0-9-]*")
COMMANDS = {
    "dirlume": [],
    "dirlume convert": ["convert"],
    "dirlume build": ["build"],
    "dirlume serve": ["serve"],
    "dirlume init": ["init"],
}


def help_options(binary, arguments):
    run = subprocess.run([binary, *arguments, "--help"], capture_output=True, text=True, timeout=30)
    if run.returncode != 0:
        sys.exit(f"{' '.join(['dirlume', *arguments, '--help'])} ended with status {run.returncode}")
    return set(LONG_OPTION.findall(run.stdout))


def plain(line):
    """The text of a roff line: \\- as -, font changes and quotes gone."""
    line = line.replace("\\-", "-")
    line = re.sub(r"\\f[BIRP]", "", line)
    return line


def described_options(page):
    """Long options in the tags of OPTIONS, by subsection ('dirlume' first)."""
    options = {}
    part = None
    tag_next = False
    for line in page.splitlines():
        if line.startswith(".SH "):
            part = "dirlume" if line[4:].strip('"') == "OPTIONS" else None
            tag_next = False
        elif part is not None and line.startswith(".SS "):
            part = line[4:].strip('"')
            tag_next = False
        elif line == ".TP" or line.startswith(".TP "):
            tag_next = True
        elif tag_next:
            if part is not None:
                options.setdefault(part, set()).update(LONG_OPTION.findall(plain(line)))
            tag_next = False
    return options


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, man_page = sys.argv[1], sys.argv[2]
    with open(man_page, encoding="utf-8") as file:
        described = described_options(file.read())
    failures = []
    for command, arguments in COMMANDS.items():
        printed = help_options(binary, arguments)
        if not printed:
            failures.append(f"{command} --help prints no long option")
        documented = described.get(command, set()) | described.get("dirlume", set())
        for option in sorted(printed - documented):
            failures.append(f"{command} --help prints {option}, which {man_page} does not describe")
        for option in sorted(described.get(command, set()) - printed):
            failures.append(f"{man_page} describes {option} of {command}, which its --help does not print")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    for command in COMMANDS:
        print(f"ok: every long option of {command} --help is described")
    return 0


if __name__ == "__main__":
    sys.exit(main())
