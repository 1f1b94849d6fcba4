#!/usr/bin/env python3
"""The layers of the program held against each other: the graph written in
the "Layers" section of docs/HACKING.md, the direct links of each library as
CMake has them, and what the sources of each folder of src/ include.

    check_layers.py LAYERS_TXT HACKING_MD SRC_DIR

LAYERS_TXT is written by CMake when the build is generated, one line a
library: "dirlume_render: dirlume_listing dirlume_files ... CLI11::CLI11".
Every problem found is printed, each naming the edge it is about, and the
exit status is 1 if there was one.
"""

import re
import sys
from pathlib import Path

PREFIX = "dirlume_"
# The INTERFACE target of the generated header, which has no folder.
GENERATED = "build_settings"
GENERATED_HEADER = "build_settings.h"
# The one file that talks to the terminal driver.
TERMINAL_LAYER = "console/posix_terminal.cpp"
SOURCE_SUFFIXES = (".h", ".cpp")

INCLUDE_QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]*)"')
INCLUDE_TERMIOS = re.compile(r'^\s*#\s*include\s*[<"](?:sys/)?termios\.h[>"]')
# The one file that talks to the HTTP library.
HTTP_LAYER = "http/http_server.cpp"
INCLUDE_HTTPLIB = re.compile(r'^\s*#\s*include\s*[<"]httplib\.h[>"]')
# Headers that one file alone may include: the pattern, the header's name
# for the messages, the file.
ONE_FILE_HEADERS = [
    (INCLUDE_TERMIOS, "<termios.h>", TERMINAL_LAYER),
    (INCLUDE_HTTPLIB, "<httplib.h>", HTTP_LAYER),
]
HEADING = re.compile(r"^#{1,6}\s")
LAYERS_HEADING = re.compile(r"^#{1,6}\s+Layers\s*$")
GRAPH_LINE = re.compile(r"^([A-Za-z0-9_]+):((?:[ \t]+[A-Za-z0-9_]+)*)[ \t]*$")


def edge(a, b):
    return f"{a} -> {b}"


def read_cmake_links(path):
    """{folder: set of folders} from the links CMake wrote out."""
    links = {}
    for line in path.read_text().splitlines():
        if not line.strip():
            continue
        name, _, rest = line.partition(":")
        folder = name.strip().removeprefix(PREFIX)
        links[folder] = {
            dep.removeprefix(PREFIX)
            for dep in rest.split()
            if dep.startswith(PREFIX) and dep != PREFIX + GENERATED
        }
    return links


def read_documented_graph(path, problems):
    """{folder: set of folders} from the code block of the Layers section."""
    lines = path.read_text().splitlines()
    start = next((i for i, line in enumerate(lines) if LAYERS_HEADING.match(line)), None)
    if start is None:
        problems.append(f"{path}: no section \"Layers\"")
        return {}
    block = None
    for i in range(start + 1, len(lines)):
        if HEADING.match(lines[i]):
            break
        if lines[i].startswith("```"):
            block = i + 1
            break
    if block is None:
        problems.append(f"{path}: the section \"Layers\" holds no code block")
        return {}
    graph = {}
    for i in range(block, len(lines)):
        line = lines[i]
        if line.startswith("```"):
            return graph
        if not line.strip():
            continue
        m = GRAPH_LINE.match(line)
        if not m:
            problems.append(f"{path}:{i + 1}: not a line \"name: dep dep ...\": {line!r}")
            continue
        name, deps = m.group(1), m.group(2).split()
        if name in graph:
            problems.append(f"{path}:{i + 1}: a second line for {name}")
        for dep in deps:
            if deps.count(dep) > 1:
                problems.append(f"{path}:{i + 1}: {edge(name, dep)} written twice")
                break
        graph[name] = set(deps)
    problems.append(f"{path}: the code block of \"Layers\" is not closed")
    return graph


def source_files(src, folder):
    return sorted(p for p in (src / folder).rglob("*") if p.is_file() and p.suffix in SOURCE_SUFFIXES)


def read_includes(src, folders, problems):
    """{folder: {included folder: (file, line) of its first include}}."""
    includes = {}
    for folder in folders:
        found = {}
        for path in source_files(src, folder):
            rel = path.relative_to(src)
            for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE_QUOTED.match(line)
                if not m or m.group(1) == GENERATED_HEADER:
                    continue
                target = m.group(1)
                dep = target.split("/")[0]
                if "/" not in target or not (src / dep).is_dir():
                    problems.append(f"src/{rel}:{n}: #include \"{target}\" does not start with a folder of src/")
                    continue
                if dep != folder:
                    found.setdefault(dep, (f"src/{rel}", n, target))
        includes[folder] = found
    return includes


def check_graph_against_cmake(graph, cmake, src_folders):
    problems = []
    for folder in sorted(src_folders - cmake.keys()):
        problems.append(f"src/{folder}/ has no library {PREFIX}{folder}")
    for lib in sorted(cmake.keys() - src_folders):
        problems.append(f"{PREFIX}{lib} has no folder src/{lib}/")
    for lib in sorted(cmake.keys() - graph.keys()):
        problems.append(f"docs/HACKING.md has no line for {lib}, a library of CMake")
    for lib in sorted(graph.keys() - cmake.keys()):
        problems.append(f"docs/HACKING.md has a line for {lib}, which is no library of CMake")
    for lib in sorted(graph):
        for dep in sorted(graph[lib] - graph.keys()):
            problems.append(f"docs/HACKING.md: {edge(lib, dep)}, but {dep} has no line of its own")
    for lib in sorted(graph.keys() & cmake.keys()):
        for dep in sorted(graph[lib] - cmake[lib]):
            problems.append(f"docs/HACKING.md has {edge(lib, dep)}, but {PREFIX}{lib} does not link {PREFIX}{dep}")
        for dep in sorted(cmake[lib] - graph[lib]):
            problems.append(f"{PREFIX}{lib} links {PREFIX}{dep}, but docs/HACKING.md has no {edge(lib, dep)}")
    return problems


def check_links_against_includes(cmake, includes):
    problems = []
    for lib in sorted(cmake.keys() & includes.keys()):
        for dep, (file, n, target) in sorted(includes[lib].items()):
            if dep not in cmake[lib]:
                problems.append(
                    f"{edge(lib, dep)}: {file}:{n} includes \"{target}\", but {PREFIX}{lib} does not link {PREFIX}{dep}")
        for dep in sorted(cmake[lib] - includes[lib].keys()):
            problems.append(
                f"{edge(lib, dep)}: {PREFIX}{lib} links {PREFIX}{dep}, but no source of src/{lib}/ includes \"{dep}/...\"")
    return problems


def strongly_connected(graph):
    """The strongly connected parts of the graph (Tarjan)."""
    index, low, stack, on_stack, parts = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                part.add(w)
                if w == v:
                    break
            parts.append(part)

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return parts


def cycle_within(graph, part):
    """One cycle through the nodes of a strongly connected part."""
    first = min(part)
    path, seen = [first], {first}
    while True:
        nxt = sorted(w for w in graph.get(path[-1], ()) if w in part)
        back = [w for w in nxt if w in seen]
        if back:
            return path[path.index(back[0]):] + [back[0]]
        path.append(nxt[0])
        seen.add(nxt[0])


def check_no_cycle(graph, where):
    problems = []
    for a in sorted(graph):
        if a in graph[a]:
            problems.append(f"{where}: {a} depends on itself ({edge(a, a)})")
        for b in sorted(graph[a]):
            if a < b and a in graph.get(b, ()):
                problems.append(f"{where}: {a} and {b} depend on each other ({edge(a, b)} and {edge(b, a)})")
    for part in strongly_connected(graph):
        if len(part) > 2:
            problems.append(f"{where}: {', '.join(sorted(part))} depend on each other in a cycle, "
                            f"such as {' -> '.join(cycle_within(graph, part))}")
    return problems


def check_termios(src):
    """Each header of ONE_FILE_HEADERS included by its one file alone."""
    problems = []
    for pattern, header, owner in ONE_FILE_HEADERS:
        included_by_the_layer = False
        for path in sorted(p for p in src.rglob("*") if p.is_file()):
            rel = path.relative_to(src).as_posix()
            for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                if pattern.match(line):
                    if rel == owner:
                        included_by_the_layer = True
                    else:
                        problems.append(f"src/{rel}:{n} includes {header}; only src/{owner} may")
        if not included_by_the_layer:
            problems.append(f"src/{owner} does not include {header}: the layer has moved "
                            f"and this test no longer names it")
    return problems


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    layers, hacking, src = (Path(a) for a in argv[1:])
    for path in (layers, hacking, src):
        if not path.exists():
            print(f"check_layers: {path} does not exist", file=sys.stderr)
            return 2

    graph_problems = []
    graph = read_documented_graph(hacking, graph_problems)
    cmake = read_cmake_links(layers)
    src_folders = {p.name for p in src.iterdir() if p.is_dir()}

    include_problems = []
    includes = read_includes(src, sorted(src_folders), include_problems)

    cycle_problems = check_no_cycle(graph, "docs/HACKING.md")
    if cmake != graph:
        cycle_problems += check_no_cycle(cmake, "the CMake links")

    checks = [
        ("The graph of docs/HACKING.md against the links of the CMake targets",
         graph_problems + check_graph_against_cmake(graph, cmake, src_folders)),
        ("The links of each library against what its sources include",
         include_problems + check_links_against_includes(cmake, includes)),
        ("No cycle in the layers; the terminal driver in the terminal layer alone",
         cycle_problems + check_termios(src)),
    ]
    failed = False
    for title, problems in checks:
        if problems:
            failed = True
            print(f"FAILED: {title}:")
            for problem in problems:
                print(f"  {problem}")
        else:
            print(f"ok: {title}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
