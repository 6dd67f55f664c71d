# The program of scripts/check-include-cycles.sh, after scripts/lib/includes.awk.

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
END {
    for (f = 1; f <= fileCount; ++f) {
        file = files[f]
        count = includesOf(file, targets)
        for (t = 1; t <= count; ++t) {
            addEdge("components", component(file), component(targets[t]))
            addEdge("folders", layer(file), layer(targets[t]))
        }
    }
    graphs[1] = "components"
    graphs[2] = "folders"
    for (g = 1; g <= 2; ++g)
        for (key in node) {
            split(key, parts, SUBSEP)
            if (parts[1] == graphs[g] && state[key] == 0) visit(graphs[g], parts[2])
        }
    if (cycles > 0) exit 1
}
