#!/usr/bin/env python3
"""Finds the Debian packages of every QML module the application loads at run time, and checks
that the dependencies script installs each and the Debian package depends on each.

The roots are the imports of the application's own QML files (its modules are compiled into the
executable, so only their imports of other modules matter), and the modules behind them that Qt
loads by itself: QtQuick.Dialogs shows its own QML dialogs (QtQuick.Dialogs.quickimpl) wherever the
platform theme offers no native one, and a module's qmldir names the modules it depends on or
imports. From the roots, the imports of the installed modules' own QML files and qmldir entries
are followed to the end. Each module's folder is mapped to its package with dpkg -S.

  qml-runtime-packages.py --source SRC --qml QT_QML_DIR [--install-deps FILE] [--depends LIST]

Prints one line per package (package, a module of it, who imports that module); with
--install-deps and --depends, exits 1 naming each package that either lacks.
"""
import argparse
import os
import re
import subprocess
import sys

IMPORT = re.compile(r'^\s*import\s+([A-Za-z_][\w.]*)', re.M)
JS_IMPORT = re.compile(r'^\s*\.import\s+([A-Za-z_][\w.]*)\s', re.M)
QMLDIR_ENTRY = re.compile(r'^\s*(optional\s+|default\s+)?(import|depends)\s+([A-Za-z_][\w.]*)', re.M)
COMMENT = re.compile(r'/\*.*?\*/|//[^\n]*', re.S)
# Modules that Qt loads at run time without an import naming them.
LOADED_BY_QT = {'QtQuick.Dialogs': ['QtQuick.Dialogs.quickimpl']}
# Modules built into the QML library itself, which the executable links (its shared-library
# dependencies bring it): they have no folder of their own.
BUILT_IN = {'QtQml', 'QtQml.Models'}
# Folders of a module that only Qt's design tools read.
DESIGN_TOOL_FOLDERS = {'designer'}
OWN_PREFIX = 'Zarvo'


def imports_of_text(text):
    text = COMMENT.sub('', text)
    return IMPORT.findall(text) + JS_IMPORT.findall(text)


def module_files(folder):
    """The QML and JavaScript files of the module in folder, without those of modules nested in it."""
    for current, subfolders, files in os.walk(folder):
        if current != folder and 'qmldir' in files:
            subfolders[:] = []
            continue
        subfolders[:] = [name for name in subfolders if name not in DESIGN_TOOL_FOLDERS]
        for name in files:
            if name.endswith(('.qml', '.js', '.mjs')):
                yield os.path.join(current, name)


def read(path):
    with open(path, encoding='utf-8', errors='replace') as handle:
        return handle.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--source', required=True)
    parser.add_argument('--qml', required=True)
    parser.add_argument('--install-deps')
    parser.add_argument('--depends', help='the Depends field or a list separated by commas or spaces')
    args = parser.parse_args()

    # uri -> who imports it first (a file or a module)
    wanted = {}
    queue = []

    def want(uri, importer):
        if uri.startswith(OWN_PREFIX) or uri in wanted:
            return
        wanted[uri] = importer
        queue.append(uri)
        for loaded in LOADED_BY_QT.get(uri, []):
            want(loaded, f'Qt itself, for {uri}')

    for current, _, files in os.walk(args.source):
        for name in sorted(files):
            if name.endswith(('.qml', '.js', '.mjs')):
                path = os.path.join(current, name)
                for uri in imports_of_text(read(path)):
                    want(uri, os.path.relpath(path, os.path.dirname(args.source.rstrip('/'))))

    missing = {}
    folders = {}
    while queue:
        uri = queue.pop(0)
        folder = os.path.join(args.qml, *uri.split('.'))
        qmldir = os.path.join(folder, 'qmldir')
        if not os.path.isfile(qmldir) and uri in BUILT_IN:
            continue
        if not os.path.isfile(qmldir):
            missing[uri] = wanted[uri]
            continue
        folders[uri] = qmldir
        for optional, _, dependency in QMLDIR_ENTRY.findall(read(qmldir)):
            # An optional import is a style or platform that may be absent (Windows, macOS).
            if optional.strip() == 'optional' and not os.path.isfile(
                    os.path.join(args.qml, *dependency.split('.'), 'qmldir')):
                continue
            want(dependency, f'{uri} (qmldir)')
        for path in module_files(folder):
            for dependency in imports_of_text(read(path)):
                want(dependency, os.path.relpath(path, args.qml))

    if missing:
        for uri, importer in sorted(missing.items()):
            print(f'qml-runtime-packages: module "{uri}" (imported by {importer}) is not installed here: '
                  'install its package and name it in scripts/install-deps.sh and the package\'s dependencies',
                  file=sys.stderr)
        return 1

    owners = subprocess.run(['dpkg', '-S', *sorted(set(folders.values()))], check=True,
                            capture_output=True, text=True).stdout
    package_of = {}
    for line in owners.splitlines():
        packages, path = line.split(': ', 1)
        package_of[path.strip()] = packages.split(',')[0].strip().split(':')[0]
    packages = {}
    for uri, qmldir in sorted(folders.items()):
        package = package_of.get(qmldir)
        if package is None:
            print(f'qml-runtime-packages: no package owns {qmldir}', file=sys.stderr)
            return 1
        packages.setdefault(package, (uri, wanted[uri]))
    for package, (uri, importer) in sorted(packages.items()):
        print(f'{package}\t{uri}\t{importer}')

    failed = False
    if args.install_deps:
        text = read(args.install_deps)
        listed = set(re.findall(r'[a-z0-9][a-z0-9+.-]+', text[text.index('PACKAGES=('):text.index(')', text.index('PACKAGES=('))]))
        for package, (uri, importer) in sorted(packages.items()):
            if package not in listed:
                print(f'qml-runtime-packages: {args.install_deps} does not install {package}, '
                      f'which holds {uri} (imported by {importer})', file=sys.stderr)
                failed = True
    if args.depends is not None:
        named = {re.split(r'[\s(]', entry.strip())[0] for entry in re.split(r'[,\s]+(?![^(]*\))', args.depends) if entry.strip()}
        for package, (uri, importer) in sorted(packages.items()):
            if package not in named:
                print(f'qml-runtime-packages: the package does not depend on {package}, '
                      f'which holds {uri} (imported by {importer})', file=sys.stderr)
                failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
