#!/usr/bin/env python3
"""Holds every `#include "folder/..."` of the tree against ARCHITECTURE.md's "Who may include whom".

Usage: check_includes.py SOURCE_DIR [ARCHITECTURE_MD]

The section's first table gives each folder, bottom layer first, with the folders it may include;
its second table gives the includes allowed against that order, one header each. A source file
belongs to the longest listed folder its path starts with, and so does an include. A unit is a
header with its source file (X.h and X.cpp); no unit may reach itself again through the includes of
units in other folders, allowed back-edges or not. Prints every include the tables do not allow and
every such cycle, and exits with status 1; exits 0 when there is none.
"""

import os
import re
import sys

SECTION = "### Who may include whom"
SOURCE_SUFFIXES = (".cpp", ".h", ".inc")
SKIPPED_DIRS = {".git", "deps", "out"}
EVERY_FOLDER = "every folder"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CODE = re.compile(r"`([^`]+)`")


class TableError(Exception):
    pass


def tables_after(text, heading):
    """The Markdown tables (lists of rows of cells, header and rule left out) of the section."""
    lines = text.splitlines()
    if heading not in lines:
        raise TableError(f'no section "{heading}"')
    tables, rows = [], None
    for line in lines[lines.index(heading) + 1:]:
        if line.startswith("#"):
            break
        if line.startswith("|"):
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if rows is None:
                rows = []  # the header row
            elif not all(set(cell) <= set("-:") for cell in cells):
                rows.append(cells)
        elif rows is not None:
            tables.append(rows)
            rows = None
    if rows is not None:
        tables.append(rows)
    return tables


def read_rules(text):
    """(folders bottom first, {folder: allowed folders}, {folder: allowed headers})."""
    tables = tables_after(text, SECTION)
    if len(tables) < 2:
        raise TableError(f'"{SECTION}" needs the layer table and the back-edge table')
    order, allowed = [], {}
    for cells in tables[0]:
        folders = CODE.findall(cells[0])
        if len(folders) != 1 or not folders[0].endswith("/"):
            raise TableError(f"layer row without one folder: {cells}")
        folder = folders[0]
        below = CODE.findall(cells[1])
        if EVERY_FOLDER in cells[1]:
            below = None
        else:
            for other in below:
                if other not in allowed:
                    raise TableError(f"{folder} may include {other}, which is not a row above it")
        order.append(folder)
        allowed[folder] = below
    back_edges = {}
    for cells in tables[1]:
        folders = CODE.findall(cells[0])
        headers = CODE.findall(cells[1])
        if len(folders) != 1 or folders[0] not in allowed or not headers or len(cells) < 3 or not cells[2]:
            raise TableError(f"back-edge row needs a listed folder, headers and a reason: {cells}")
        back_edges.setdefault(folders[0], set()).update(headers)
    return order, allowed, back_edges


def folder_of(path, folders):
    """The longest listed folder that path (relative, '/'-separated) lies in, or None."""
    best = None
    for folder in folders:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check_tree(root, order, allowed, back_edges):
    """Messages for the includes the tables do not allow, for sources outside every folder and for
    unit cycles across folders."""
    problems = []
    units = {}  # unit (path without its suffix) -> the units its files include
    for directory, subdirs, names in os.walk(root):
        relative_dir = os.path.relpath(directory, root).replace(os.sep, "/")
        subdirs[:] = sorted(d for d in subdirs
                            if not (relative_dir == "." and (d in SKIPPED_DIRS or d.startswith("build"))))
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = name if relative_dir == "." else f"{relative_dir}/{name}"
            own = folder_of(path, order)
            if own is None:
                problems.append(f"{path}: in no folder of the layer table")
                continue
            unit = os.path.splitext(path)[0]
            included = units.setdefault(unit, set())
            with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    header = match.group(1)
                    if os.path.isfile(os.path.join(root, header)):
                        included.add(os.path.splitext(header)[0])
                    target = folder_of(header, order)
                    if target is None or target == own or allowed[own] is None:
                        continue
                    if target in allowed[own] or header in back_edges.get(own, ()):
                        continue
                    problems.append(f'{path}:{number}: {own} may not include "{header}"')
    for cycle in cycles(units):
        if len({folder_of(unit, order) for unit in cycle}) > 1:
            problems.append("unit cycle across folders: " + ", ".join(cycle))
    return problems


def cycles(graph):
    """The strongly connected sets of more than one node of {node: successors}, each sorted
    (Tarjan's algorithm, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = len(index)
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph.get(successor, ())))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return sorted(found)


def main(argv):
    if len(argv) not in (2, 3):
        print("usage: check_includes.py SOURCE_DIR [ARCHITECTURE_MD]", file=sys.stderr)
        return 2
    root = argv[1]
    table_file = argv[2] if len(argv) == 3 else os.path.join(root, "ARCHITECTURE.md")
    with open(table_file, encoding="utf-8") as f:
        text = f.read()
    try:
        order, allowed, back_edges = read_rules(text)
    except TableError as error:
        print(f"{table_file}: {error}", file=sys.stderr)
        return 1
    problems = check_tree(root, order, allowed, back_edges)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
