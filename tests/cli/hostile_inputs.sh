#!/bin/bash
# qvxconvert against hostile files and folders. In every case: a clear
# message, no partial or temporary file, nothing outside the export folder
# touched, the good bank beside the hostile input still converted, and the
# exit status the case calls for.
#
# hostile_inputs.sh QVXCONVERT MAKE_DEMO_BANK MAKE_FUZZ_CORPUS [FULL_DISK_PRELOAD]
# FULL_DISK_PRELOAD, a library for LD_PRELOAD that fills the disk after a
# number of bytes, lets the full-disk case run without root; a real small
# file system is used too where the test may mount one. With neither, the
# test ends with status 77, skipped.
set -u
convert="$1"
make_demo="$2"
make_corpus="$3"
full_disk_preload="${4:-}"

sandbox="$(mktemp -d /tmp/qvx-hostile.XXXXXX)"
chmod 755 "$sandbox"
cleanup() {
    mountpoint -q "$sandbox/full" 2>/dev/null && umount "$sandbox/full"
    chmod -R u+rwx "$sandbox" 2>/dev/null
    rm -rf "$sandbox"
}
trap cleanup EXIT
cd "$sandbox" || exit 1

"$make_demo" demo.fxb >/dev/null || exit 1
"$make_corpus" corpus >/dev/null || exit 1
chmod 644 demo.fxb

# Permissions mean nothing to root: there the permission cases run the
# command as nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi

. "$(dirname "$0")/../lib/test_preamble.sh"

# The state of everything in the sandbox except the export folder (and the
# times of folders, which change when the export folder is made).
snapshot() {
    find "$sandbox" -path "$1" -prune -o -type d -printf '%P d %m\n' -o -printf '%P %y %s %m %T@\n' | sort
}

# run_case NAME STATUS STDERR_REGEX EXPORT_FOLDER [--as-user | --full-after BYTES] -- ARGS...
# STDERR_REGEX is matched against all of stderr as one line; "" wants it empty.
run_case() {
    case_name="$1" expect_status="$2" expect_stderr="$3" out="$4"
    shift 4
    local runner=()
    if [ "$1" = "--as-user" ]; then runner=("${as_user[@]}"); shift; fi
    if [ "$1" = "--full-after" ]; then
        # The sanitizers' runtime would insist on coming first.
        runner=(env "LD_PRELOAD=$full_disk_preload" "QVX_FULL_AFTER_BYTES=$2"
                "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
        shift 2
    fi
    shift  # --
    local before
    before="$(snapshot "$sandbox/$out")"
    # A run that waits on a pipe would hang here: the timeout makes that a failure.
    timeout 60 "${runner[@]}" "$convert" "$@" -o "$out" >stdout.txt 2>stderr.txt
    status=$?
    [ "$status" -eq "$expect_status" ] || fail "exit status $status, expected $expect_status; stderr: $(head -c 400 stderr.txt)"
    if [ -z "$expect_stderr" ]; then
        [ ! -s stderr.txt ] || fail "stderr is not empty: $(head -c 400 stderr.txt)"
    else
        tr '\n' ' ' <stderr.txt | grep -Eq "$expect_stderr" ||
            fail "stderr does not match '$expect_stderr': $(head -c 400 stderr.txt)"
    fi
    [ "$(snapshot "$sandbox/$out" | grep -v -E '^(stdout|stderr)\.txt ')" = "$(echo "$before" | grep -v -E '^(stdout|stderr)\.txt ')" ] ||
        fail "something outside the export folder changed"
    local leftovers
    leftovers="$(find "$sandbox" -name '*.tmp' 2>/dev/null)"
    [ -z "$leftovers" ] || fail "temporary files left: $leftovers"
    if [ -d "$out" ]; then
        for patch in "$out"/*.repatch; do
            [ -e "$patch" ] || continue
            [ "$(tail -c 17 "$patch" | od -An -c | tr -d ' \n')" = '</JukeboxPatch>\r\n' ] || fail "partial file $patch"
        done
    fi
}

# expect_patches FOLDER COUNT
expect_patches() {
    local count
    count="$(find "$1" -name '*.repatch' 2>/dev/null | wc -l)"
    [ "$count" -eq "$2" ] || fail "$1 holds $count patches, expected $2"
}

mkdir folder.fxb
run_case "a bank that is a folder" 1 "folder.fxb: no .fxb or .fxp files in this folder" out-folder -- folder.fxb demo.fxb
expect_patches out-folder 128

mkfifo pipe.fxb
run_case "a pipe" 1 "pipe.fxb: not a regular file" out-pipe -- pipe.fxb demo.fxb
expect_patches out-pipe 128
mkdir scanned && mkfifo scanned/pipe.fxb && cp demo.fxb scanned/
run_case "a pipe in a folder" 1 "scanned/pipe.fxb: not a regular file" out-scanned -- scanned
expect_patches out-scanned 128

ln -s loop.fxb loop.fxb
run_case "a link loop" 1 "loop.fxb: cannot open: Too many levels of symbolic links" out-loop -- loop.fxb demo.fxb
expect_patches out-loop 128

# --report FILE: a FILE that is not a regular file (a FIFO, a device, a link
# to one, standard output, a process substitution) is written in place, not
# replaced; a bank or an input as FILE is a usage error before anything is
# converted.
mkdir out-report-fifo && mkfifo out-report-fifo/report.fifo
# The reader gives up after a while, should the FIFO have been replaced.
timeout 30 cat out-report-fifo/report.fifo >out-report-fifo/read.json &
reader=$!
run_case "a report into a FIFO" 0 "" out-report-fifo -- -q --report out-report-fifo/report.fifo demo.fxb
wait "$reader"
[ -p out-report-fifo/report.fifo ] || fail "the FIFO was replaced"
[ "$(tail -n 2 out-report-fifo/read.json)" = "$(printf '  "exit_status": 0\n}')" ] || fail "the reader got: $(tail -c 200 out-report-fifo/read.json)"
mkdir out-report-device && ln -s /dev/null out-report-device/null
if [ "$(id -u)" -eq 0 ]; then mknod out-report-device/own-null c 1 3; else ln -s /dev/null out-report-device/own-null; fi
run_case "a report into a link to a device" 0 "" out-report-device -- -q --report out-report-device/null demo.fxb
run_case "a report into a device" 0 "" out-report-device -- -q --report out-report-device/own-null demo.fxb
[ -L out-report-device/null ] && [ -c out-report-device/own-null ] || fail "the device or its link was replaced"
[ "$(stat -L -c %t,%T out-report-device/own-null)" = "1,3" ] || fail "the device was replaced"
# Through a link over a longer file, the report is written in place and the
# file ends where the report does: nothing of the older text is left after it.
mkdir out-report-link
head -c 200000 /dev/zero | tr '\0' x >out-report-link/older.json
ln -s older.json out-report-link/link.json
run_case "a report through a link over a longer file" 0 "" out-report-link -- -q --report out-report-link/link.json demo.fxb
[ -L out-report-link/link.json ] || fail "the link was replaced"
[ "$(tail -n 1 out-report-link/older.json)" = "}" ] && ! grep -q xxxxxxxx out-report-link/older.json ||
    fail "the report left the older text behind it: $(tail -c 100 out-report-link/older.json)"
# By /dev/fd/1 rather than /dev/stdout: a command that replaced its FILE
# would replace the machine's /dev/stdout.
run_case "a report onto standard output, by its name" 0 "" out-report-stdout -- --report /dev/fd/1 demo.fxb
[ "$(head -c 1 stdout.txt)" = "{" ] && [ "$(tail -n 1 stdout.txt)" = "1 bank, 128 patches written to out-report-stdout" ] ||
    fail "stdout: $(head -c 100 stdout.txt) ... $(tail -c 100 stdout.txt)"
grep -q '^  "exit_status": 0$' stdout.txt || fail "the report on stdout is not whole"
mkdir out-report-substitution
run_case "a report into a process substitution" 0 "" out-report-substitution -- \
    -q --report >(cat >out-report-substitution/read.json) demo.fxb
for _ in $(seq 50); do grep -q '^}$' out-report-substitution/read.json 2>/dev/null && break; sleep 0.1; done
grep -q '^  "exit_status": 0$' out-report-substitution/read.json || fail "the substitution got: $(tail -c 200 out-report-substitution/read.json)"
mkdir banks && cp demo.fxb banks/a.fxb && cp demo.fxb banks/b.fxb
run_case "a bank as the report (--report banks/*.fxb)" 2 "^qvxconvert: --report: banks/a\\.fxb is a bank or program file Try" \
    out-report-bank -- --report banks/*.fxb
[ ! -e out-report-bank ] || fail "something was converted"
echo "notes" >notes.txt
run_case "an input as the report" 2 "^qvxconvert: --report: \\./notes\\.txt is one of the inputs Try" out-report-input -- \
    --report ./notes.txt notes.txt demo.fxb
[ ! -e out-report-input ] || fail "something was converted"

# -r: a subfolder that cannot be read is a problem of the run; a link to a
# folder is left out and named once, as a warning; a file named just .fxb
# is a bank. Each is in the report's folders.
mkdir -p tree/sub tree/locked elsewhere
cp demo.fxb tree/.fxb && cp demo.fxb tree/sub/ && cp demo.fxb tree/locked/ && cp demo.fxb elsewhere/
ln -s ../elsewhere tree/linked && ln -s . tree/sub/self && chmod 000 tree/locked
mkdir out-tree && chmod 777 out-tree
run_case "-r: an unreadable subfolder, links to folders, a file named .fxb" 1 \
    "^qvxconvert: tree/locked: cannot read folder: Permission denied qvxconvert: tree/linked: a link to a folder; left out, not followed qvxconvert: tree/sub/self: a link to a folder; left out, not followed $" \
    out-tree --as-user -- -r --report out-tree/report.json tree
expect_patches out-tree 256
folders="$(sed -n '/^  "folders"/,/^  \],/p' out-tree/report.json | tr -d ' \n')"
[ "$folders" = '"folders":[{"path":"tree","files":2,"reason":null,"unreadable":[{"path":"tree/locked","reason":"cannotreadfolder:Permissiondenied"}],"left_out":[{"path":"tree/linked","reason":"alinktoafolder;leftout,notfollowed"},{"path":"tree/sub/self","reason":"alinktoafolder;leftout,notfollowed"}]}],' ] ||
    fail "the report's folders: $folders"
chmod 755 tree/locked
mkdir linked-only && cp demo.fxb linked-only/ && ln -s ../elsewhere linked-only/elsewhere
run_case "-r: a link to a folder leaves the exit status as it is" 0 \
    "^qvxconvert: linked-only/elsewhere: a link to a folder; left out, not followed $" out-linked -- -r linked-only
expect_patches out-linked 128

# A listing keeps one program to a row: names with a tab or a line break are
# quoted as in messages.
cp demo.fxb "$(printf 'tab\there.fxb')" && cp demo.fxb "$(printf 'new\nline.fxb')"
run_case "-l: file names with a tab and a line break" 0 "" out-list -- -l "$(printf 'tab\there.fxb')" "$(printf 'new\nline.fxb')"
[ "$(wc -l <stdout.txt)" -eq 257 ] || fail "$(wc -l <stdout.txt) lines for 256 programs"
[ "$(grep -c "^'tab\\\\there\\.fxb'	" stdout.txt)" -eq 128 ] && [ "$(grep -c "^'new\\\\nline\\.fxb'	" stdout.txt)" -eq 128 ] ||
    fail "rows: $(sed -n 2p stdout.txt)"

cp demo.fxb "  lead.fxb"
run_case "--per-bank: a bank named with leading blanks" 0 "" out-lead -- --per-bank "  lead.fxb"
expect_patches out-lead/lead 128

case_name="an empty export folder"
before="$(snapshot "$sandbox/none")"
"$convert" -o '' demo.fxb >stdout.txt 2>stderr.txt
status=$?
[ "$status" -eq 2 ] || fail "exit status $status, expected 2"
[ "$(head -n 1 stderr.txt)" = "qvxconvert: --output: '' is not a folder name" ] || fail "stderr: $(cat stderr.txt)"
[ "$(snapshot "$sandbox/none" | grep -v -E '^(stdout|stderr)\.txt ')" = "$(echo "$before" | grep -v -E '^(stdout|stderr)\.txt ')" ] ||
    fail "something was written"

# A valid bank that goes on for 2 GB: only the bank's own bytes are read.
cp demo.fxb sparse.fxb && truncate -s 2G sparse.fxb
run_case "a 2 GB sparse bank" 0 "" out-sparse -- sparse.fxb
expect_patches out-sparse 128
"$convert" -q demo.fxb -o out-reference
diff -r out-sparse out-reference >/dev/null || case_name="a 2 GB sparse bank" fail "patches differ from the bank's own"

cp demo.fxb unreadable.fxb && chmod 000 unreadable.fxb
mkdir out-unreadable && chmod 777 out-unreadable
run_case "an unreadable bank" 1 "unreadable.fxb: cannot open: Permission denied" out-unreadable --as-user -- unreadable.fxb demo.fxb
expect_patches out-unreadable 128

echo "not a folder" >out-file
run_case "an export folder that is a file" 1 "cannot create export folder out-file: out-file is not a folder" out-file -- demo.fxb
[ "$(cat out-file)" = "not a folder" ] || fail "the file in the way was changed"

ln -s no-such-folder out-dangling
run_case "an export folder that is a link to nothing" 1 \
    "^qvxconvert: cannot create export folder out-dangling: out-dangling is a link to no-such-folder, which does not exist $" \
    out-dangling -- demo.fxb
[ ! -e no-such-folder ] || fail "the link's target was created"
mkdir out-dangling-parent && ln -s ../no-such-folder out-dangling-parent/link
run_case "an export folder inside a link to nothing" 1 \
    "cannot create export folder out-dangling-parent/link/sub: out-dangling-parent/link is a link to ../no-such-folder, which does not exist" \
    out-dangling-parent/link/sub -- demo.fxb

# Paths that would not be seen for what they are are quoted in messages.
run_case "an empty path" 1 "^qvxconvert: '': cannot open: No such file or directory $" out-empty -- "" demo.fxb
expect_patches out-empty 128
run_case "a path with a line break" 1 "^qvxconvert: 'two[\\]nlines\\.fxb': cannot open" out-break -- "$(printf 'two\nlines.fxb')" demo.fxb

mkdir out-readonly && chmod 555 out-readonly
run_case "a read-only export folder" 1 "out-readonly/.*: cannot create file: Permission denied.*125 more: cannot create file: Permission denied" \
    out-readonly --as-user -- demo.fxb
expect_patches out-readonly 0
grep -q "0 patches written to out-readonly; 128 patches not written" stdout.txt || fail "summary: $(cat stdout.txt)"

# A full disk: some patches fit, each of the others is named as not
# written, and none is left partial (run_case looks at every patch's end).
full_disk_cases=0
expect_some_patches_fit() {
    local written
    written="$(find "$1" -name '*.repatch' | wc -l)"
    [ "$written" -gt 0 ] && [ "$written" -lt 128 ] || fail "$written patches fit into 1 MB"
    grep -q "^1 bank, $written patches written to $1; $((128 - written)) patches not written" stdout.txt || fail "summary: $(cat stdout.txt)"
}
if [ -n "$full_disk_preload" ]; then
    run_case "a disk that fills up" 1 "No space left on device" out-full --full-after 1048576 -- demo.fxb
    expect_some_patches_fit out-full
    full_disk_cases=$((full_disk_cases + 1))
fi
mkdir full
if mount -t tmpfs -o size=1m tmpfs full 2>/dev/null; then
    run_case "a full file system" 1 "No space left on device" full -- demo.fxb
    expect_some_patches_fit full
    umount full
    full_disk_cases=$((full_disk_cases + 1))
else
    echo "a full file system: not mounted (this machine does not let the test mount one)"
fi

# Names that would leave the folder if they were taken as paths.
mkdir out-names-parent
run_case "program names with dots and separators" 0 "" out-names-parent/out -- corpus/names.fxb
expect_patches out-names-parent/out 128
[ "$(find out-names-parent -mindepth 1 -maxdepth 1)" = "out-names-parent/out" ] || fail "files beside the export folder"
[ "$(find out-names-parent/out -mindepth 1 -type d | wc -l)" -eq 0 ] || fail "folders inside the export folder"

cp demo.fxb ...fxb
run_case "a bank named ..fxb, per bank" 0 "" out-per-bank -- --per-bank ...fxb
expect_patches out-per-bank/Bank 128

# A bank of another instrument with our layout's size: read as ours, as
# older files may need, but said so; the exit status is not changed.
cp demo.fxb other.fxb
printf '\000\000\000\100' | dd of=other.fxb bs=1 seek=24 conv=notrunc status=none
for g in $(seq 0 127); do
    printf '\000\000\000\012' | dd of=other.fxb bs=1 seek=$((156 + 3256 * g + 24)) conv=notrunc status=none
done
run_case "a bank that says 64 programs of 10 parameters" 0 \
    "^qvxconvert: other.fxb: the bank says 64 programs of 10 parameters; read as 128 of 800 $" out-other -- other.fxb
expect_patches out-other 128
grep -q "^1 bank, 128 patches written to out-other$" stdout.txt || fail "summary: $(cat stdout.txt)"

if [ "$failures" -eq 0 ] && [ "$full_disk_cases" -eq 0 ]; then
    echo "SKIP: every case but the full disk passed; no way to fill a disk here (no preload library, no mount)"
    exit 77
fi
finish "all hostile inputs handled"
