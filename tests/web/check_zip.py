#!/usr/bin/env python3
"""Checks a zip with Python's own reader, independent of the one that wrote it.

check_zip.py ZIP... [--same-as FOLDER] [--contains FOLDER] [--names LISTING]
                    [--pairs PAIRS] [--zip64] [--entries N] [--whole-folders]

Several zips are checked as one: their entries together, in order, each
name in one zip only (the parts of a library, unpacked into one folder).

--same-as FOLDER   every file under FOLDER is an entry with the same bytes,
                   and there is no other entry
--contains FOLDER  every file under FOLDER is an entry with the same bytes
--names LISTING    the entries are the patch files of a `qvxconvert -l`
                   listing (its last column), in that order
--pairs PAIRS      each line of PAIRS, ENTRY<TAB>FILE, names an entry that
                   holds the bytes of FILE
--zip64            the archive ends with ZIP64 records
--entries N        the archive has N entries
--whole-folders    each folder's entries are in one of the zips only
"""

import argparse
import os
import sys
import zipfile


def files_under(folder):
    found = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            found[os.path.relpath(path, folder).replace(os.sep, "/")] = path
    return found


def compare(archive, folder, exact):
    problems = []
    expected = files_under(folder)
    names = set(archive.namelist())
    for name, path in sorted(expected.items()):
        if name not in names:
            problems.append(f"missing: {name}")
            continue
        with open(path, "rb") as file:
            if archive.read(name) != file.read():
                problems.append(f"different bytes: {name}")
    if exact:
        problems.extend(f"not written by qvxconvert: {name}" for name in sorted(names - set(expected)))
    return len(expected), problems


class Zips:
    """Several zip files read as one, each through its own ZipFile."""

    def __init__(self, paths):
        self.archives = [zipfile.ZipFile(path) for path in paths]
        self.size = sum(os.path.getsize(path) for path in paths)
        self.owner = {}
        self.twice = []
        self.folder_zips = {}
        for index, archive in enumerate(self.archives):
            for name in archive.namelist():
                if name in self.owner:
                    self.twice.append(name)
                self.owner[name] = archive
                if "/" in name:
                    self.folder_zips.setdefault(name.rsplit("/", 1)[0], set()).add(index)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for archive in self.archives:
            archive.close()

    def infolist(self):
        return [entry for archive in self.archives for entry in archive.infolist()]

    def namelist(self):
        return [name for archive in self.archives for name in archive.namelist()]

    def read(self, name):
        return self.owner[name].read(name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zip", nargs="+")
    parser.add_argument("--same-as")
    parser.add_argument("--contains")
    parser.add_argument("--names")
    parser.add_argument("--pairs")
    parser.add_argument("--zip64", action="store_true")
    parser.add_argument("--entries", type=int)
    parser.add_argument("--whole-folders", action="store_true")
    options = parser.parse_args()

    problems = []
    with Zips(options.zip) as archive:
        entries = archive.infolist()
        print(f"{len(entries)} entries, {archive.size} bytes")
        problems.extend(f"in two zips: {name}" for name in archive.twice[:20])
        if options.whole_folders:
            split = sorted(folder for folder, zips in archive.folder_zips.items() if len(zips) > 1)
            problems.extend(f"folder split between zips: {folder}" for folder in split)
            if not split:
                print(f"each of {len(archive.folder_zips)} folders in one zip")
        if options.entries is not None and len(entries) != options.entries:
            problems.append(f"{len(entries)} entries, expected {options.entries}")
        for folder, exact in ((options.same_as, True), (options.contains, False)):
            if folder:
                count, found = compare(archive, folder, exact)
                problems.extend(found)
                print(f"{count} files of {folder} compared byte for byte")
        if options.names:
            with open(options.names, encoding="utf-8") as listing:
                expected = [line.rstrip("\n").split("\t")[-1] for line in listing.readlines()[1:] if line.strip()]
            actual = [entry.filename for entry in entries]
            if actual != expected:
                missing = sorted(set(expected) - set(actual))
                extra = sorted(set(actual) - set(expected))
                problems.append(f"entries differ from the listing: {len(missing)} missing {missing[:5]}, "
                                f"{len(extra)} extra {extra[:5]}, or another order")
            else:
                print(f"all {len(expected)} patch files of the listing found, in its order")
        if options.pairs:
            with open(options.pairs, encoding="utf-8") as listing:
                pairs = [line.rstrip("\n").split("\t") for line in listing if line.strip()]
            names = set(archive.namelist())
            for entry, path in pairs:
                with open(path, "rb") as file:
                    if entry not in names:
                        problems.append(f"missing: {entry}")
                    elif archive.read(entry) != file.read():
                        problems.append(f"different bytes: {entry} is not {path}")
            print(f"{len(pairs)} entries compared byte for byte with their files")
    if options.zip64:
        with open(options.zip[-1], "rb") as file:
            file.seek(max(0, os.path.getsize(options.zip[-1]) - 1024))
            tail = file.read()
        # The ZIP64 end of central directory record and its locator.
        if b"PK\x06\x06" not in tail or b"PK\x06\x07" not in tail:
            problems.append("no ZIP64 end records")
        else:
            print("ZIP64 end records present")
    for problem in problems[:20]:
        print(problem)
    if len(problems) > 20:
        print(f"... and {len(problems) - 20} more")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
