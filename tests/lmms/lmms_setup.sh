# Shared by the LMMS tests: a throw-away HOME and 32-bit Wine prefix, the
# project that holds a module as VeSTige's instrument, and LMMS kept from
# real-time priority. Sourced, not run.

lmms_vst_server=/usr/lib/i386-linux-gnu/lmms/RemoteVstPlugin

# lmms_environment WORK: HOME, TMPDIR and a 32-bit Wine prefix in WORK,
# made; Wine silent, with no debugger that could wait for a key after a
# crash and no Mono or Gecko installer prompts while the prefix is made.
lmms_environment() {
    export HOME="$1/home"
    export TMPDIR="$1/tmp"
    export WINEPREFIX="$1/wine"
    export WINEARCH=win32
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml="
    unset WAYLAND_DISPLAY
    mkdir -p "$HOME" "$TMPDIR" "$WINEPREFIX" "$1/plugin"
}

# lmms_project FILE MODULE TRACK [PATTERN]: a song of one track, named TRACK,
# that plays MODULE as VeSTige's instrument; PATTERN, when given, is the
# track's notes as LMMS's XML.
lmms_project() {
    module_xml=$(printf '%s' "$2" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/"/\&quot;/g')
    cat >"$1" <<PROJECT
<?xml version="1.0"?>
<!DOCTYPE lmms-project>
<lmms-project version="1.0" creator="LMMS" creatorversion="1.2.2" type="song">
  <head timesig_numerator="4" timesig_denominator="4" bpm="120" mastervol="100" masterpitch="0"/>
  <song>
    <trackcontainer type="song">
      <track type="0" name="$3" muted="0" solo="0">
        <instrumenttrack vol="100" pan="0" fxch="0" basenote="57" pitch="0" pitchrange="1" usemasterpitch="1">
          <instrument name="vestige">
            <vestige plugin="$module_xml"/>
          </instrument>
          <fxchain numofeffects="0" enabled="0"/>
        </instrumenttrack>${4:+
$4}
      </track>
    </trackcontainer>
    <fxmixer>
      <fxchannel num="0" name="Master" volume="1" muted="0" soloed="0">
        <fxchain numofeffects="0" enabled="0"/>
      </fxchannel>
    </fxmixer>
  </song>
</lmms-project>
PROJECT
}

# lmms_no_realtime: LMMS makes itself a real-time (SCHED_FIFO) process where
# it may, then busy-waits for its VST server: with few cores that starves
# the server and everything else on the machine. Takes that right away:
# root loses CAP_SYS_NICE (through $no_realtime, a command prefix), other
# users get a real-time priority limit of 0.
lmms_no_realtime() {
    no_realtime=""
    if [ "$(id -u)" -eq 0 ]; then
        no_realtime="setpriv --bounding-set=-sys_nice --inh-caps=-sys_nice"
        # A container may forbid changing the bounding set; LMMS then runs as is.
        $no_realtime true 2>/dev/null || no_realtime=""
    else
        ulimit -r 0 2>/dev/null || true
    fi
}
