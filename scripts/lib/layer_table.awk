# The program of scripts/check-layers.sh, after scripts/lib/includes.awk.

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
        count = includesOf(file, targets)
        for (t = 1; t <= count; ++t) {
            target = targets[t]
            to = layer(target)
            if (to == from || (from SUBSEP to) in allowedLayer || (from SUBSEP component(target)) in allowedComponent)
                continue
            printf "%s includes %s: the layer table does not let %s/ use it\n", file, target, from
            ++faults
        }
    }
    if (faults > 0) exit 1
}
