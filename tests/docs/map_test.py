#!/usr/bin/env python3
"""docs/internals.md is true to the tree: its map names every source file of the code's
folders, every file it names is there, and its list of each module's files is the
build's. Usage: map_test.py SOURCE_ROOT MODULE_FILES (written by host/CMakeLists.txt:
lines "MODULE FILE", files from the source root).

In the map's rows (under "## The map") and the modules' (under "### The rooms of host/"),
a `backticked` token that ends in a source extension names a file: a path from the root
when it starts with one of the tree's folders, else a name in the row's folder (the
map's first column, or the last `folder/` token before it). `name.{h,cpp}` names both."""
import os
import re
import sys

ROOTS = ['pc', 'host', 'runtime', 'players', 'textmenu', 'snowfall', 'wavetext', 'text', 'tools', 'cmake',
         'scripts', 'bench', 'fuzz', 'package']
EXTENSIONS = ('.h', '.hpp', '.cpp', '.c', '.sh', '.py', '.cmake')
FILE = re.compile(r'^[\w./-]+\.(?:\{[\w,]+\}|\w+)$')


def expand(token):
    m = re.match(r'^(.*)\.\{([\w,]+)\}$', token)
    return [f'{m.group(1)}.{e}' for e in m.group(2).split(',')] if m else [token]


def from_root(token):
    return token.split('/')[0] in ROOTS and '/' in token


def named_in(cells, folder):
    """The files the cells name, from the root, each cell's folder starting at `folder`."""
    names = set()
    for cell in cells:
        for token in re.findall(r'`([^`]+)`', cell):
            if token.endswith('/') and from_root(token):
                folder = token
            elif FILE.match(token):
                for name in expand(token):
                    if name.endswith(EXTENSIONS):
                        names.add(name if from_root(name) else folder + name)
    return names


def rows(text, heading):
    """The table rows of the section under `heading`, as lists of cells."""
    section = text.split(heading, 1)[1]
    section = re.split(r'\n#{1,3} ', section, maxsplit=1)[0]
    return [[c.strip() for c in line.strip().strip('|').split('|')]
            for line in section.splitlines() if line.startswith('| `')]


def main():
    root, module_files = sys.argv[1], sys.argv[2]
    text = open(os.path.join(root, 'docs/internals.md'), encoding='utf-8').read()
    failures = []

    named = set()
    for cells in rows(text, '\n## The map\n'):
        folder = re.match(r'`([^`]+/)`', cells[0])
        if folder:
            named |= named_in(cells[1:], folder.group(1))
    there = set()
    for top in ROOTS:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if f.endswith(EXTENSIONS):
                    there.add(os.path.relpath(os.path.join(dirpath, f), root))
    failures += [f'{f}: not named in the map of docs/internals.md' for f in sorted(there - named)]
    failures += [f'{f}: named in the map of docs/internals.md, but no such file' for f in sorted(named - there)]

    built = {}
    for line in open(module_files, encoding='utf-8'):
        module, path = line.split()
        built.setdefault(module, set()).add(path)
    drawn = {}
    for cells in rows(text, '\n### The rooms of host/'):
        module = re.match(r'`(\w+)\.so`', cells[0])
        if module:
            drawn[module.group(1)] = named_in(cells[2:], '')
    for module in sorted(set(built) | set(drawn)):
        b, d = built.get(module, set()), drawn.get(module, set())
        if b != d:
            failures.append(f'module {module}: docs/internals.md lists {sorted(d)}, the build {sorted(b)}')

    for f in failures:
        print(f)
    if not failures:
        print(f'the map names all {len(there)} files; {len(built)} modules as built')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
