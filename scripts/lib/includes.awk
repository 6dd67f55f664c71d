# Shared by scripts/check-include-cycles.sh and scripts/check-layers.sh: how
# an include names a tracked file. Read with awk -f before the check's own
# program; the input is the list of tracked files, one a line.
#
# A quoted include is looked for beside the including file, then from the
# top of the tree, then as the one tracked file whose path ends in it (the
# targets' include folders); anything else is a system or library header.

function component(path) {
    sub(/\.(cpp|h)$/, "", path)
    return path
}
# The top-level folder of a path, "." for a file at the top.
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
# The tracked files that file includes, into targets[1..]; returns how many.
function includesOf(file, targets,    line, name, target, count) {
    count = 0
    while ((getline line < file) > 0) {
        if (line !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
        name = line
        sub(/^[^"]*"/, "", name)
        sub(/".*$/, "", name)
        target = resolve(file, name)
        if (target != "") targets[++count] = target
    }
    close(file)
    return count
}
{ tracked[$0] = 1; files[++fileCount] = $0 }
