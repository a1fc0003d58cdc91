#!/usr/bin/env python3
"""The include check on small trees of its own: which includes pass, which fail, and bad tables."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

TABLES = """# Architecture

### Who may include whom

| Folder | May include |
|---|---|
| `low/` | nothing of ours |
| `mid/` | `low/` |
| `mid/inner/` | `low/`, `mid/` |
| `top/` | `low/`, `mid/`, `mid/inner/` |
| `tests/` | every folder |

| Folder | Includes | Why |
|---|---|---|
| `low/` | `top/hook.h`, `mid/event.h` | a reason |

## Next section
"""


def problems_for(files, tables=TABLES):
    """The check's messages for a tree of {path: text} under the given ARCHITECTURE.md text."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)) or root, exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        order, allowed, back_edges = check_includes.read_rules(tables)
        return check_includes.check_tree(root, order, allowed, back_edges)


class IncludeCheckTest(unittest.TestCase):
    def test_includes(self):
        cases = [
            # (file, its text, the expected message or None)
            ("mid/a.cpp", '#include "low/x.h"\n', None),
            ("mid/a.cpp", '#include "mid/b.h"\n', None),
            ("low/a.cpp", '#include "top/hook.h"\n', None),
            ("low/a.cpp", '#include "mid/event.h"\n', None),
            ("tests/a/t.cpp", '#include "top/y.h"\n#include "tests/support/z.h"\n', None),
            ("mid/a.cpp", '#include <vector>\n#include "local.h"\n', None),
            ("low/a.cpp", '#include <vector>\n\n#include "top/other.h"\n',
             'low/a.cpp:3: low/ may not include "top/other.h"'),
            ("mid/a.cpp", '  #  include "top/y.h"\n', 'mid/a.cpp:1: mid/ may not include "top/y.h"'),
            # The longest folder wins on both sides: mid/ may not reach mid/inner/, the layer above.
            ("mid/a.cpp", '#include "mid/inner/c.h"\n', 'mid/a.cpp:1: mid/ may not include "mid/inner/c.h"'),
            ("mid/inner/a.cpp", '#include "mid/b.h"\n', None),
            ("stray/a.h", "", "stray/a.h: in no folder of the layer table"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, text=text):
                self.assertEqual(problems_for({path: text}), [expected] if expected else [])

    def test_unit_cycles(self):
        back_edge = {"low/a.h": '#include "top/hook.h"\n', "top/hook.h": ""}
        cases = [
            # (what else the tree holds, the expected messages)
            ({"top/hook.cpp": '#include "low/a.h"\n'}, ["unit cycle across folders: low/a, top/hook"]),
            # Through a third unit, and reached by the header's source file rather than the header.
            ({"top/hook.cpp": '#include "mid/b.h"\n', "mid/b.h": "", "mid/b.cpp": '#include "low/a.h"\n'},
             ["unit cycle across folders: low/a, mid/b, top/hook"]),
            ({"top/hook.cpp": '#include "mid/b.h"\n', "mid/b.h": ""}, []),
            # Includes of a header the tree does not hold make no edge.
            ({"top/hook.cpp": '#include "low/gone.h"\n'}, []),
        ]
        for files, expected in cases:
            with self.subTest(files=files):
                self.assertEqual(problems_for({**back_edge, **files}), expected)
        within = {"mid/a.h": '#include "mid/b.h"\n', "mid/b.h": "", "mid/b.cpp": '#include "mid/a.h"\n'}
        self.assertEqual(problems_for(within), [], "a cycle inside one folder is that folder's own affair")

    def test_build_folders_are_skipped(self):
        self.assertEqual(problems_for({"build-asan/x.cpp": '#include "top/y.h"\n'}), [])

    def test_bad_tables(self):
        layer_rows = "| Folder | May include |\n|---|---|\n"
        edge_head = "\n| Folder | Includes | Why |\n|---|---|---|\n"
        cases = [
            ("", "no section"),
            (layer_rows + "| `low/` | nothing of ours |\n", "needs the layer table and the back-edge table"),
            (layer_rows + "| `low/` | `top/` |\n| `top/` | `low/` |\n" + edge_head,
             "low/ may include top/, which is not a row above it"),
            (layer_rows + "| low | nothing of ours |\n" + edge_head, "layer row without one folder"),
            (layer_rows + "| `low/` | nothing of ours |\n" + edge_head + "| `low/` | `top/x.h` | |\n",
             "back-edge row needs"),
            (layer_rows + "| `low/` | nothing of ours |\n" + edge_head + "| `gone/` | `top/x.h` | why |\n",
             "back-edge row needs"),
        ]
        for body, message in cases:
            with self.subTest(message=message):
                text = "### Who may include whom\n\n" + body if body else "# nothing\n"
                with self.assertRaisesRegex(check_includes.TableError, message):
                    check_includes.read_rules(text)


if __name__ == "__main__":
    unittest.main()
