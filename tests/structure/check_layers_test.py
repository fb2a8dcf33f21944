#!/usr/bin/env python3
"""scripts/check_layers.py on small source trees made for each case."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check_layers.py")


def run_on(files):
    """Writes `files` (path -> text) into a new tree and checks it: the exit
    status and the problem lines."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        lines = [l for l in result.stdout.splitlines() if not l.startswith("layer check:")]
        return result.returncode, lines


# Every folder present, each header including nothing (shell/ holds its
# files on its floors).
BASE = {f"{folder}/{folder}.h": "#pragma once\n"
        for folder in ("core", "detect", "quarantine", "winapi", "ui", "remedy", "scan",
                       "shield", "launcher", "cli", "tests")}
BASE["shell/app/shell.h"] = "#pragma once\n"


class AllowedIncludes(unittest.TestCase):
    def test_includes_that_go_down_pass(self):
        files = dict(BASE)
        files.update({
            "detect/engine.cpp": '#include "detect/detect.h"\n#include "core/core.h"\n',
            "winapi/wrap.h": "#include <windows.h>\n#include \"core/core.h\"\n",
            "remedy/rules.cpp": '#include "ui/ui.h"\n#include "winapi/wrap.h"\n'
                                '#include "quarantine/quarantine.h"\n',
            "shell/app/main.cpp": '#include <windows.h>\n#include "shield/shield.h"\n'
                                  '#include "scan/scan.h"\n#include "remedy/remedy.h"\n'
                                  '#include "shell/windows/main.h"\n',
            "shell/windows/main.h": '#include "shell/program/program.h"\n',
            "shell/program/program.h": '#include "shell/models/view.h"\n',
            "shell/models/view.h": '#include "shield/models/state.h"\n',
            "shield/models/state.h": '#include <string>\n#include "remedy/remedy.h"\n',
            "launcher/start.cpp": '#include <windows.h>\n#include "winapi/wrap.h"\n'
                                  '#include "core/core.h"\n',
            "tests/any_test.cpp": '#include "shell/shell.h"\n#include "launcher/launcher.h"\n',
            "cli/scan.cpp": '#include "shell/shell.h"\n',
            # The C runtime's own header is no Windows header.
            "core/file.cpp": "#ifdef _WIN32\n#include <io.h>\n#endif\n",
        })
        status, problems = run_on(files)
        self.assertEqual(problems, [])
        self.assertEqual(status, 0)

    def test_folders_not_there_yet_are_no_problem(self):
        status, problems = run_on({"core/core.h": "#pragma once\n",
                                   "remedy/r.h": '#include "core/core.h"\n'})
        self.assertEqual((status, problems), (0, []))


class BrokenRules(unittest.TestCase):
    CASES = [
        # (file, text, expected start of the problem line, a phrase of the rule)
        ("remedy/forced.h", '#pragma once\n#include "shell/shell.h"\n', "remedy/forced.h:2:",
         "remedy (layer 3) includes shell/shell.h from shell (layer 6)"),
        ("remedy/up.cpp", '#include "../shell/app/shell.h"\n', "remedy/up.cpp:1:",
         "from shell (layer 6)"),
        ("scan/walk.cpp", '#include "shield/shield.h"\n', "scan/walk.cpp:1:",
         "scan (layer 4) includes shield/shield.h from shield (layer 5)"),
        ("ui/button.cpp", '#include "remedy/remedy.h"\n', "ui/button.cpp:1:",
         "a folder includes only folders below it"),
        ("core/bytes.cpp", '#include "detect/detect.h"\n', "core/bytes.cpp:1:",
         "core (layer 0) includes detect/detect.h"),
        ("detect/pe.cpp", '#include "winapi/winapi.h"\n', "detect/pe.cpp:1:",
         "sit side by side (layer 1)"),
        ("quarantine/codec.cpp", '#include "detect/detect.h"\n', "quarantine/codec.cpp:1:",
         "sit side by side"),
        ("launcher/start.cpp", '#include "remedy/remedy.h"\n', "launcher/start.cpp:1:",
         "launcher/ uses core/ and winapi/ only"),
        ("remedy/use_test.cpp", '#include "tests/helper.h"\n', "remedy/use_test.cpp:1:",
         "nothing includes tests/"),
        ("core/text.h", "#pragma once\n#include <windows.h>\n", "core/text.h:2:",
         "portable file includes <windows.h>"),
        ("detect/icons.cpp", "#include <ShellAPI.h>\n", "detect/icons.cpp:1:",
         "include no Windows header"),
        ("shield/models/state.h", "#include <winreg.h>\n", "shield/models/state.h:1:",
         "portable file includes <winreg.h>"),
        ("shell/models/view.h", '#include "winapi/wrap.h"\n', "shell/models/view.h:1:",
         "pulls in <windows.h>"),
        ("newtool/thing.cpp", "int x;\n", "newtool/:0:",
         'folder "newtool" has no place in the layer order'),
        # Inside shell/ and shield/, their floors.
        ("shell/models/state.h", '#include "shell/program/program.h"\n',
         "shell/models/state.h:1:", "from the floor above it (shell/program)"),
        ("shell/program/port.h", '#include "shell/windows/window.h"\n',
         "shell/program/port.h:1:", "the floors are models, program, windows, app"),
        ("shield/monitor.cpp", '#include "shield/windows/warning.h"\n', "shield/monitor.cpp:1:",
         "from the floor above it (shield/windows)"),
        ("shell/extras/thing.h", "#pragma once\n", "shell/extras/:0:",
         'folder "shell/extras" has no floor'),
    ]

    def test_each_broken_rule_is_reported_where_it_is(self):
        for path, text, where, rule in self.CASES:
            with self.subTest(path=path):
                files = dict(BASE)
                files["winapi/wrap.h"] = "#pragma once\n#include <windows.h>\n"
                files["shell/program/program.h"] = "#pragma once\n"
                files["shell/windows/window.h"] = "#pragma once\n"
                files["shield/windows/warning.h"] = "#pragma once\n"
                files[path] = text
                status, problems = run_on(files)
                self.assertEqual(status, 1)
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(where), problems[0])
                self.assertIn(rule, problems[0])

    def test_a_chain_names_every_step(self):
        files = dict(BASE)
        files.update({
            "shield/models/state.h": '#include "remedy/ids.h"\n',
            "remedy/ids.h": '#include "remedy/handles.h"\n',
            "remedy/handles.h": "#include <tlhelp32.h>\n",
        })
        status, problems = run_on(files)
        self.assertEqual(status, 1)
        self.assertEqual(problems, [
            "shield/models/state.h:1: portable file includes remedy/ids.h, which pulls in "
            "remedy/handles.h -> <tlhelp32.h>: core/, detect/, quarantine/ and models/ "
            "folders include no Windows header"])

    def test_an_include_cycle_ends(self):
        files = {"core/a.h": '#include "core/b.h"\n', "core/b.h": '#include "core/a.h"\n'}
        self.assertEqual(run_on(files), (0, []))


if __name__ == "__main__":
    unittest.main()
