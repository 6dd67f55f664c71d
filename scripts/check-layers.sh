#!/bin/sh
# Fails when a file includes one of another layer that the layer table of
# ARCHITECTURE.md does not let its layer use, and names each such include.
# The table's "May use" column is read as it stands: a folder in backticks
# (`support/`) lets the layer use all of that folder, a file in backticks
# (`support/natural_order`, `support/bounded_copy.h`) that one component
# (its header and source). A layer whose column says "everything" or
# nothing is not held to it; a folder of C++ files that has no row fails.
#
# Includes are found as scripts/check-include-cycles.sh finds them.
set -eu
cd "$(dirname "$0")/.."

git ls-files '*.cpp' '*.h' | awk '
function component(path) {
    sub(/\.(cpp|h)$/, "", path)
    return path
}
function layer(path) {
    if (!sub(/\/.*$/, "", path)) return "."
    return path
}
function resolve(includer, name,    folder, candidate, path, found, count) {
    folder = includer
    if (!sub(/\/[^\/]*$/, "", folder)) folder = ""
    candidate = (folder == "" ? name : folder "/" name)
    if (candidate in tracked) return candidate
    if (name in tracked) return name
    count = 0
    for (path in tracked)
        if (length(path) > length(name) && substr(path, length(path) - length(name)) == "/" name) {
            found = path
            ++count
        }
    return count == 1 ? found : ""
}
# The backticked names of a cell, one to a slot of list; returns how many.
function ticked(cell, list,    count, rest, name) {
    count = 0
    rest = cell
    while (match(rest, /`[^`]*`/)) {
        name = substr(rest, RSTART + 1, RLENGTH - 2)
        rest = substr(rest, RSTART + RLENGTH)
        list[++count] = name
    }
    return count
}
function readTable(    line, inLayers, cells, folders, uses, f, u, nf, nu, name) {
    while ((getline line < "ARCHITECTURE.md") > 0) {
        if (line ~ /^## /) inLayers = (line == "## Layers")
        if (!inLayers || line !~ /^\| `/) continue
        split(line, cells, "|")
        nf = ticked(cells[2], folders)
        free = (cells[4] ~ /everything/ || cells[4] !~ /`/)
        nu = free ? 0 : ticked(cells[4], uses)
        for (f = 1; f <= nf; ++f) {
            name = folders[f]
            sub(/\/$/, "", name)
            inTable[name] = 1
            if (free) unchecked[name] = 1
            for (u = 1; u <= nu; ++u) {
                if (uses[u] !~ /\//) continue  # a function or library named in passing
                if (uses[u] ~ /\/$/) {
                    allowedLayer[name SUBSEP substr(uses[u], 1, length(uses[u]) - 1)] = 1
                } else {
                    allowedComponent[name SUBSEP component(uses[u])] = 1
                }
            }
        }
    }
    close("ARCHITECTURE.md")
}
{ tracked[$0] = 1; files[++fileCount] = $0 }
END {
    readTable()
    for (f = 1; f <= fileCount; ++f) {
        file = files[f]
        from = layer(file)
        if (!(from in inTable)) {
            if (!(from in reportedMissing)) printf "%s/ is not in the layer table of ARCHITECTURE.md\n", from
            reportedMissing[from] = 1
            ++faults
            continue
        }
        if (from in unchecked) continue
        while ((getline line < file) > 0) {
            if (line !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
            name = line
            sub(/^[^"]*"/, "", name)
            sub(/".*$/, "", name)
            target = resolve(file, name)
            if (target == "") continue
            to = layer(target)
            if (to == from || (from SUBSEP to) in allowedLayer || (from SUBSEP component(target)) in allowedComponent)
                continue
            printf "%s includes %s: the layer table does not let %s/ use it\n", file, target, from
            ++faults
        }
        close(file)
    }
    if (faults > 0) exit 1
}'
