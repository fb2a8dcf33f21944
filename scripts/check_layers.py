#!/usr/bin/env python3
"""Checks that every folder includes only folders below it.

    scripts/check_layers.py [ROOT]

Layers, lowest first; a folder may include its own files and those of any
lower layer, never one of its own layer or above:

    0  core
    1  detect, quarantine, winapi   (side by side: none includes another)
    2  ui
    3  remedy
    4  scan
    5  shield
    6  shell

launcher/ may include only core/ and winapi/. cli/, tools/, tests/, bench/
and fuzz/ sit on top and may include anything.

Inside a folder with floors the same holds between its sub-folders, lowest
first (a file directly in the folder stands on the floor named "."):

    shell   models, program, windows, app
    shield  models, ., windows

so no include runs back up inside them either; a sub-folder with no floor
is reported.

The portable folders (core/, detect/, quarantine/ and every models/ folder)
include no Windows header, not even through a header of the project they
include.

A folder that holds C++ sources but has no place above is reported too, so
a new folder is placed before it is used. Each problem is printed as
file:line: the rule broken; the exit status is 1 when there is any.
"""

import os
import re
import sys

LAYERS = {
    "core": 0,
    "detect": 1, "quarantine": 1, "winapi": 1,
    "ui": 2,
    "remedy": 3,
    "scan": 4,
    "shield": 5,
    "shell": 6,
}
FLOORS = {
    "shell": ["models", "program", "windows", "app"],
    "shield": ["models", ".", "windows"],
}
LAUNCHER_MAY_INCLUDE = {"core", "winapi"}
ON_TOP = {"cli", "tools", "tests", "bench", "fuzz"}
PORTABLE_FOLDERS = {"core", "detect", "quarantine"}
SKIPPED = {"build", ".git", "cmake", "scripts"}
SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inc", ".c", ".cc", ".cpp", ".cxx", ".ipp")

# Headers of the Windows SDK that a portable file must not include; also
# every <win*.h>. (The C runtime's own headers, such as <io.h>, are not
# Windows headers: portable code may use them behind #ifdef _WIN32.)
WINDOWS_HEADERS = {
    "windows.h", "windowsx.h", "windef.h", "winbase.h", "winnt.h", "winuser.h", "wingdi.h",
    "winreg.h", "winerror.h", "winioctl.h", "winsvc.h", "wincrypt.h", "winternl.h",
    "winsock.h", "winsock2.h", "ws2tcpip.h", "wininet.h", "winhttp.h", "wtsapi32.h",
    "tlhelp32.h", "psapi.h", "shlobj.h", "shlwapi.h", "shellapi.h", "shobjidl.h",
    "commctrl.h", "commdlg.h", "objbase.h", "ole2.h", "oleauto.h", "olectl.h", "ocidl.h",
    "unknwn.h", "comdef.h", "mmsystem.h", "richedit.h", "dbghelp.h", "imagehlp.h",
    "aclapi.h", "accctrl.h", "sddl.h", "lmcons.h", "lm.h", "ntdef.h", "ntstatus.h",
    "basetsd.h", "guiddef.h", "rpc.h", "rpcndr.h", "propidl.h", "setupapi.h", "dwmapi.h",
    "uxtheme.h", "versionhelpers.h",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def is_windows_header(name):
    name = name.lower()
    base = name.rsplit("/", 1)[-1]
    return base in WINDOWS_HEADERS or ("/" not in name and re.fullmatch(r"win[a-z0-9]*\.h", name))


def is_portable(rel_path):
    parts = rel_path.split("/")
    return parts[0] in PORTABLE_FOLDERS or "models" in parts[:-1]


def source_files(root):
    for top in sorted(os.listdir(root)):
        if top in SKIPPED or top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def includes_of(root, rel_path):
    """(line number, '<' or '"', included path) for each #include."""
    found = []
    with open(os.path.join(root, rel_path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                found.append((number, m.group(1), m.group(2).replace("\\", "/")))
    return found


class Checker:
    def __init__(self, root):
        self.root = root
        self.files = list(source_files(root))
        self.known = set(self.files)
        self.tops = {path.split("/")[0] for path in self.files}
        self.includes = {path: includes_of(root, path) for path in self.files}
        self.windows_chain = {}
        self.problems = []

    def report(self, path, line, rule):
        self.problems.append(f"{path}:{line}: {rule}")

    def resolve(self, path, kind, included):
        """The project file an include names, or None (system or generated)."""
        if kind == '"':
            beside = os.path.normpath(os.path.join(os.path.dirname(path), included))
            beside = beside.replace(os.sep, "/")
            if beside in self.known:
                return beside
        return included if included in self.known else None

    def project_folder(self, path, kind, included):
        """The top folder of the project file an include names, or None."""
        resolved = self.resolve(path, kind, included)
        if resolved is not None:
            return resolved.split("/")[0]
        top = included.split("/")[0]
        return top if "/" in included and (top in LAYERS or top in self.tops) else None

    @staticmethod
    def floor_of(path):
        """The floor name of a file inside a folder with floors."""
        parts = path.split("/")
        return parts[1] if len(parts) > 2 else "."

    def check_floor(self, path, line, kind, included):
        top = path.split("/")[0]
        target = self.resolve(path, kind, included)
        if target is None or target.split("/")[0] != top:
            return
        floors = FLOORS[top]
        source_floor, target_floor = self.floor_of(path), self.floor_of(target)
        if source_floor not in floors or target_floor not in floors:
            return  # reported once per sub-folder
        if floors.index(target_floor) > floors.index(source_floor):
            self.report(path, line, f"{top}/{source_floor} includes {included} from the floor "
                        f"above it ({top}/{target_floor}): inside {top}/ the floors are "
                        f"{', '.join(floors)}, lowest first")

    def check_layer(self, path, line, kind, included):
        source = path.split("/")[0]
        target = self.project_folder(path, kind, included)
        if target == source and source in FLOORS:
            self.check_floor(path, line, kind, included)
            return
        if target is None or target == source or source in ON_TOP:
            return
        if source == "launcher":
            if target not in LAUNCHER_MAY_INCLUDE:
                self.report(path, line, f"launcher includes {included}: launcher/ uses core/ "
                            "and winapi/ only")
            return
        if target == "launcher" or target in ON_TOP:
            self.report(path, line, f"{source} includes {included}: nothing includes {target}/")
            return
        if source not in LAYERS or target not in LAYERS:
            return  # reported once per folder below
        if LAYERS[target] > LAYERS[source]:
            self.report(path, line, f"{source} (layer {LAYERS[source]}) includes {included} "
                        f"from {target} (layer {LAYERS[target]}): a folder includes only "
                        "folders below it")
        elif LAYERS[target] == LAYERS[source]:
            self.report(path, line, f"{source} includes {included}: {source} and {target} "
                        f"sit side by side (layer {LAYERS[source]}) and include none of "
                        "each other")

    def chain_to_windows(self, path, visiting=()):
        """The include chain from `path` to a Windows header, or None."""
        if path in self.windows_chain:
            return self.windows_chain[path]
        if path in visiting:
            return None
        chain = None
        for _, kind, included in self.includes.get(path, []):
            if is_windows_header(included) and (kind == "<" or self.resolve(path, kind, included)
                                                is None):
                chain = [f"<{included}>"]
                break
            target = self.resolve(path, kind, included)
            if target is not None:
                below = self.chain_to_windows(target, visiting + (path,))
                if below is not None:
                    chain = [target] + below
                    break
        self.windows_chain[path] = chain
        return chain

    def check_portable(self, path, line, kind, included):
        if is_windows_header(included) and (kind == "<" or self.resolve(path, kind, included)
                                            is None):
            self.report(path, line, f"portable file includes <{included}>: core/, detect/, "
                        "quarantine/ and models/ folders include no Windows header")
            return
        target = self.resolve(path, kind, included)
        chain = self.chain_to_windows(target) if target else None
        if chain:
            self.report(path, line, f"portable file includes {included}, which pulls in "
                        f"{' -> '.join(chain)}: core/, detect/, quarantine/ and models/ "
                        "folders include no Windows header")

    def run(self):
        for top in sorted(self.tops - set(LAYERS) - ON_TOP - {"launcher"}):
            self.report(top + "/", 0, f'folder "{top}" has no place in the layer order '
                        "(scripts/check_layers.py)")
        for floor in sorted({(p.split("/")[0], self.floor_of(p)) for p in self.files
                             if p.split("/")[0] in FLOORS}):
            if floor[1] not in FLOORS[floor[0]]:
                self.report(f"{floor[0]}/{floor[1]}/", 0, f'folder "{floor[0]}/{floor[1]}" has '
                            "no floor in its folder's order (scripts/check_layers.py)")
        for path in self.files:
            portable = is_portable(path)
            for line, kind, included in self.includes[path]:
                self.check_layer(path, line, kind, included)
                if portable:
                    self.check_portable(path, line, kind, included)
        return self.problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    checker = Checker(root)
    problems = checker.run()
    for problem in problems:
        print(problem)
    if problems:
        print(f"layer check: {len(problems)} problem(s) in {root}")
        return 1
    print(f"layer check: {len(checker.files)} files, every include goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
