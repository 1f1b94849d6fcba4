#!/usr/bin/python3
"""Prints, as JSON, the table of a web page as a screen reader on Linux gets
it: over AT-SPI, from the accessibility tree of a running browser.

    atspi_table.py APPLICATION TITLE

APPLICATION is the browser's AT-SPI application name (Firefox, or the
WebKit web process's), TITLE the start of the page's title. Prints
{"rows": [...], "stray": N}: each row of the table's first table, in order,
as {"role": role, "cells": [the text of each cell]}, and how many children
of the table or its row groups are neither a row nor a caption (stray text
nodes between rows). A cell's text is its text with each embedded object
(a link, a time) replaced by that object's text, blanks at either end
left out; for a node without text, its name. Exits 2 when no such page or
table is found.
"""
import json
import sys

import pyatspi

EMBEDDED = "\ufffc"
ROW_ROLES = {pyatspi.ROLE_TABLE_ROW}
GROUP_ROLES = {pyatspi.ROLE_PANEL, pyatspi.ROLE_SECTION, pyatspi.ROLE_GROUPING}
CELL_ROLES = {pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_ROW_HEADER,
              pyatspi.ROLE_TABLE_COLUMN_HEADER, pyatspi.ROLE_TABLE_ROW_HEADER}


def children(node):
    """The node's children; one the browser has let go of meanwhile is left out."""
    kids = (node.getChildAtIndex(at) for at in range(node.childCount))
    return [kid for kid in kids if kid is not None]


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return node.name or "".join(text_of(child) for child in children(node))
    content = text.getText(0, -1)
    if EMBEDDED not in content:
        return content
    kids = iter(children(node))
    return "".join(text_of(next(kids)) if char == EMBEDDED else char for char in content)


def find(node, wanted, depth=0):
    """The first node, depth first, for which wanted(node) holds."""
    if wanted(node):
        return node
    if depth > 40:
        return None
    for child in children(node):
        found = find(child, wanted, depth + 1)
        if found is not None:
            return found
    return None


def main(application, title):
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [app for app in children(desktop) if app is not None and app.name == application]
    is_page = lambda node: node.getRole() == pyatspi.ROLE_DOCUMENT_WEB and (node.name or "").startswith(title)
    page = next((found for found in (find(app, is_page) for app in apps) if found is not None), None)
    if page is None:
        print(f"no page titled {title!r} in {application}", file=sys.stderr)
        return 2
    table = find(page, lambda node: node.getRole() == pyatspi.ROLE_TABLE)
    if table is None:
        print("no table on the page", file=sys.stderr)
        return 2
    rows, stray = [], 0

    def visit(node, depth):
        nonlocal stray
        for child in children(node):
            role = child.getRole()
            if role in ROW_ROLES:
                rows.append({"role": "row", "cells": [text_of(cell).strip() for cell in children(child)
                                                      if cell.getRole() in CELL_ROLES],
                             "others": sum(cell.getRole() not in CELL_ROLES for cell in children(child)),
                             "headers": [cell.getRole() != pyatspi.ROLE_TABLE_CELL for cell in children(child)]})
            elif role == pyatspi.ROLE_CAPTION:
                continue
            elif role in GROUP_ROLES and depth < 2:
                visit(child, depth + 1)
            else:
                stray += 1

    visit(table, 0)
    print(json.dumps({"rows": rows, "stray": stray}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
