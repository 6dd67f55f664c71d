#!/bin/sh
# Fails when the C++ sources depend on one another in a circle, and prints
# the circle. A header and the source file of the same name are one
# component; a component depends on another when one of its files includes
# one of the other's. The same is checked for the top-level folders, which
# are the layers (gui, vst, editor, plugin, conversion, ...).
#
# A quoted include is looked for beside the including file, then from the
# top of the tree, then as the one tracked file whose path ends in it (the
# targets' include folders); anything else is a system or library header.
set -eu
cd "$(dirname "$0")/.."

git ls-files '*.cpp' '*.h' | awk '
function component(path) {
    sub(/\.(cpp|h)$/, "", path)
    return path
}
function layer(path) {
    sub(/\/.*$/, "", path)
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
function addEdge(graph, from, to) {
    if (from == to || (graph SUBSEP from SUBSEP to) in edge) return
    edge[graph SUBSEP from SUBSEP to] = 1
    next_[graph SUBSEP from] = next_[graph SUBSEP from] " " to
    node[graph SUBSEP from] = 1
    node[graph SUBSEP to] = 1
}
# Depth-first search; a node met again while still on the path closes a
# circle, which is printed from that node on.
function visit(graph, at,    targets, count, i, j, k, to, loop) {
    state[graph SUBSEP at] = 1
    path[++depth] = at
    count = split(next_[graph SUBSEP at], targets, " ")
    for (i = 1; i <= count; ++i) {
        to = targets[i]
        if (state[graph SUBSEP to] == 1) {
            for (k = depth; path[k] != to; --k) continue
            loop = to
            for (j = k + 1; j <= depth; ++j) loop = loop " -> " path[j]
            printf "include cycle among %s: %s -> %s\n", graph, loop, to
            ++cycles
        } else if (state[graph SUBSEP to] == 0) {
            visit(graph, to)
        }
    }
    --depth
    state[graph SUBSEP at] = 2
}
{ tracked[$0] = 1; files[++fileCount] = $0 }
END {
    for (f = 1; f <= fileCount; ++f) {
        file = files[f]
        while ((getline line < file) > 0) {
            if (line !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
            name = line
            sub(/^[^"]*"/, "", name)
            sub(/".*$/, "", name)
            target = resolve(file, name)
            if (target == "") continue
            addEdge("components", component(file), component(target))
            addEdge("folders", layer(file), layer(target))
        }
        close(file)
    }
    graphs[1] = "components"
    graphs[2] = "folders"
    for (g = 1; g <= 2; ++g)
        for (key in node) {
            split(key, parts, SUBSEP)
            if (parts[1] == graphs[g] && state[key] == 0) visit(graphs[g], parts[2])
        }
    if (cycles > 0) exit 1
}'
