# Reading a Wine session's processor time from Linux (Wine's own count of
# another process's time reads 0). Sourced by the benchmarks.

# The wineserver of the prefix: it works in /tmp/.wine-UID/server-DEV-INO.
session_server_pid() {
  local prefix=$1 dir p comm
  dir=$(printf 'server-%x-%x' "$(stat -c %d "$prefix")" "$(stat -c %i "$prefix")")
  for p in /proc/[0-9]*; do
    case "$(readlink "$p/cwd" 2>/dev/null)" in
      */"$dir") comm=$(cat "$p/comm" 2>/dev/null)
                [ "$comm" = wineserver64 ] || [ "$comm" = wineserver ] && { echo "${p#/proc/}"; return; } ;;
    esac
  done
}

# The Unix process of a Windows program of the prefix whose command line
# matches PATTERN (a grep pattern).
session_program_pid() {
  local prefix=$1 pattern=$2 p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null < "$p/cmdline" | grep -q "$pattern" || continue
    tr '\0' '\n' 2>/dev/null < "$p/environ" | grep -qx "WINEPREFIX=$prefix" || continue
    echo "${p#/proc/}"; return
  done
}

# User plus system time of a process, in clock ticks.
process_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The program's and the server's share of one core between two samples:
# cpu_share_line P0 P1 S0 S1 T0 T1
cpu_share_line() {
  awk -v c="$1" -v d="$2" -v a="$3" -v b="$4" -v t0="$5" -v t1="$6" -v hz="$(getconf CLK_TCK)" 'BEGIN {
    program = 100 * (d - c) / hz / (t1 - t0); server = 100 * (b - a) / hz / (t1 - t0)
    printf "from /proc: program %.2f%% + Wine server %.2f%% = %.2f%% of one core (goal <= 1%%)\n",
           program, server, program + server }'
}
