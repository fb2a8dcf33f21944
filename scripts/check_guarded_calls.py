#!/usr/bin/env python3
"""Checks that only the guarded primitives end or suspend processes.

    scripts/check_guarded_calls.py [ROOT]

Ending csrss.exe or winlogon.exe stops Windows; the program therefore ends
and suspends processes only through remedy/guarded_process.cpp, which
refuses every process on the critical-process deny list. This check fails
when any other source of the program names one of the system calls that end
or suspend a process or a thread (a call, a function pointer, or a name
looked up at run time). Tests, which end the probe processes they started,
are exempt, and so are the fault benchmarks (bench/faults), which end the
processes they started at random moments of their work.

Each problem is printed as file:line: the rule broken; the exit status is 1
when there is any.
"""

import os
import re
import sys

GUARDED_FILE = "remedy/guarded_process.cpp"
EXEMPT_TOPS = {"tests", "build", ".git"}
EXEMPT_FOLDERS = ("bench/faults/",)
SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inc", ".c", ".cc", ".cpp", ".cxx", ".ipp")
FORBIDDEN = (
    "TerminateProcess", "NtTerminateProcess", "ZwTerminateProcess",
    "TerminateThread", "NtTerminateThread", "ZwTerminateThread",
    "SuspendThread", "Wow64SuspendThread", "NtSuspendThread", "ZwSuspendThread",
    "NtSuspendProcess", "ZwSuspendProcess", "DebugActiveProcess", "TerminateJobObject",
)
PATTERN = re.compile(r"\b(" + "|".join(FORBIDDEN) + r")\b")


def strip_comments(text):
    """The text with comments blanked out (line breaks kept); string and
    character literals stay, so a name looked up at run time is seen."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif c in "\"'":
            m = re.match(r'R"([^(\s]*)\(', text[i:]) if c == '"' and text[i - 1:i] == "R" else None
            if m:
                close = ")" + m.group(1) + '"'
                end = text.find(close, i + m.end())
                end = n if end < 0 else end + len(close)
            else:
                end = i + 1
                while end < n and text[end] != c and text[end] != "\n":
                    end += 2 if text[end] == "\\" else 1
                end = min(end + 1, n)
            out.append(text[i:end])
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def source_files(root):
    for top in sorted(os.listdir(root)):
        if top in EXEMPT_TOPS or top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                if name.endswith(SOURCE_SUFFIXES) and not path.startswith(EXEMPT_FOLDERS):
                    yield path


def check(root):
    problems = []
    files = 0
    for path in source_files(root):
        files += 1
        if path == GUARDED_FILE:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            code = strip_comments(f.read())
        for number, line in enumerate(code.split("\n"), 1):
            for m in PATTERN.finditer(line):
                problems.append(f"{path}:{number}: {m.group(1)} outside {GUARDED_FILE}: end or "
                                "suspend processes through TerminateUnlessCritical / "
                                "SuspendThreadsUnlessCritical, which honour the "
                                "critical-process deny list")
    return files, problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    files, problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"guarded-call check: {len(problems)} problem(s) in {root}")
        return 1
    print(f"guarded-call check: {files} files, processes are ended and suspended only in "
          f"{GUARDED_FILE}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
