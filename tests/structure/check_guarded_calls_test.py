#!/usr/bin/env python3
"""scripts/check_guarded_calls.py on small source trees made for each case."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check_guarded_calls.py")


def run_on(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        lines = [l for l in result.stdout.splitlines() if not l.startswith("guarded-call check:")]
        return result.returncode, lines


GUARDED = {"remedy/guarded_process.cpp": "void End(HANDLE h) { TerminateProcess(h, 0); }\n"
                                         "void Stop(HANDLE t) { SuspendThread(t); }\n"}


class GuardedCalls(unittest.TestCase):
    def test_only_the_guarded_file_and_tests_may_end_processes(self):
        files = dict(GUARDED)
        files.update({
            "tests/win32/probe_util.cpp": "void Kill(HANDLE h) { TerminateProcess(h, 1); }\n",
            "remedy/process_control.h": "// Processes are ended with TerminateProcess: never\n"
                                        "/* SuspendThread\n   NtSuspendProcess */\n",
            "shell/app/mod_main.cpp": "void End() { ExitProcess(0); }\n"
                                      "void MyTerminateProcessHelper();\n"
                                      "int SuspendThreads = 0;\n",
        })
        self.assertEqual(run_on(files), (0, []))

    def test_every_way_round_the_guard_is_reported(self):
        cases = [
            ("shield/process_watcher.cpp", "void F(HANDLE h) {\n  TerminateProcess(h, 0);\n}\n",
             "shield/process_watcher.cpp:2: TerminateProcess outside"),
            ("scan/result_actions.cpp", "auto suspend = &SuspendThread;\n",
             "scan/result_actions.cpp:1: SuspendThread outside"),
            ("remedy/process_control.cpp",
             'auto f = GetProcAddress(ntdll, "NtSuspendProcess");\n',
             "remedy/process_control.cpp:1: NtSuspendProcess outside"),
            ("remedy/after_comment.cpp", "/* a comment */ TerminateThread(t, 0); // why\n",
             "remedy/after_comment.cpp:1: TerminateThread outside"),
            ("shell/app/after_string.cpp", 'const char* s = "//"; DebugActiveProcess(pid);\n',
             "shell/app/after_string.cpp:1: DebugActiveProcess outside"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                files = dict(GUARDED)
                files[path] = text
                status, problems = run_on(files)
                self.assertEqual(status, 1)
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(expected), problems[0])
                self.assertIn("critical-process deny list", problems[0])


if __name__ == "__main__":
    unittest.main()
