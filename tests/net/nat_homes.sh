#!/usr/bin/env bash
# Two simulated homes on a simulated internet, all in network namespaces of
# this test's own: each home has a router namespace (NAT by nftables
# masquerade, nothing let in unasked) and a player namespace behind it; the
# "internet" namespace between them runs the meeting service. Headless
# matches are played by code:
#   direct   port-keeping NATs on both sides, hole punched through the service
#   relayed  NATs with fully random ports on both sides, carried by the service
#   mapped   miniupnpd on the host's router, a code without any service
# Usage: nat_homes.sh BIN_DIR [case ...]. Needs root (exit 77 = skipped).
set -uo pipefail
bin="$1"
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(direct relayed mapped)

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the NAT homes need root for network namespaces"
  exit 77
fi
for tool in ip nft miniupnpd timeout; do
  command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin:/sbin"
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps installs it)"; exit 1; }
done

# Names unique to this run, so that parallel runs and left-overs never meet.
tag="dw$$"
net="$tag-net"
homes=(a b)
work="$(mktemp -d)"
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  for ns in "$net" "$tag-ra" "$tag-rb" "$tag-a" "$tag-b"; do
    ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null
    ip netns del "$ns" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

inns() { local ns="$1"; shift; ip netns exec "$ns" "$@"; }

# nat: "keep" (masquerade keeps the source port when it can) or "random" (every mapping a random port).
build_world() {
  local nat="$1"
  ip netns add "$net" || return 1
  inns "$net" ip link set lo up
  inns "$net" sysctl -qw net.ipv4.ip_forward=1
  # The meeting service's address on the internet.
  inns "$net" ip addr add 11.23.0.7/32 dev lo
  local i=1
  for h in "${homes[@]}"; do
    local router="$tag-r$h" player="$tag-$h"
    ip netns add "$router" && ip netns add "$player" || return 1
    ip link add "wan" netns "$router" type veth peer name "to$h" netns "$net" || return 1
    ip link add "lan" netns "$router" type veth peer name "eth0" netns "$player" || return 1
    inns "$net" ip addr add "11.23.$i.1/24" dev "to$h"
    inns "$net" ip link set "to$h" up
    inns "$router" ip link set lo up
    inns "$router" ip addr add "11.23.$i.2/24" dev wan
    inns "$router" ip addr add "192.168.$i.1/24" dev lan
    inns "$router" ip link set wan up
    inns "$router" ip link set lan up
    inns "$router" ip route add default via "11.23.$i.1"
    inns "$router" sysctl -qw net.ipv4.ip_forward=1
    inns "$player" ip link set lo up
    inns "$player" ip addr add "192.168.$i.2/24" dev eth0
    inns "$player" ip link set eth0 up
    inns "$player" ip route add default via "192.168.$i.1"
    local masquerade="masquerade"
    [ "$nat" = random ] && masquerade="masquerade fully-random"
    # Only answers and what a port mapping asked for (DNAT by miniupnpd) come in.
    inns "$router" nft -f - <<NFT || return 1
table ip home {
  chain postrouting { type nat hook postrouting priority 100; oifname "wan" $masquerade; }
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "lan" oifname "wan" accept
    iifname "wan" ct status dnat accept
  }
  chain input {
    type filter hook input priority 0; policy drop;
    ct state established,related accept
    iifname "lo" accept
    iifname "lan" accept
  }
}
NFT
    i=$((i + 1))
  done
}

destroy_world() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  pids=()
  for ns in "$net" "$tag-ra" "$tag-rb" "$tag-a" "$tag-b"; do
    ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null
    ip netns del "$ns" 2>/dev/null
  done
}

start_meet() {
  inns "$net" timeout 60 "$bin/dworpmeet" --listen 11.23.0.7:7118 >"$work/meet.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do grep -q listening "$work/meet.log" && return 0; sleep 0.1; done
  echo "FAILED: dworpmeet did not start"; cat "$work/meet.log"; return 1
}

start_miniupnpd() {
  local router="$tag-ra"
  # miniupnpd's own chains, reached from base chains of its own table.
  inns "$router" nft -f - <<'NFT' || return 1
table inet miniupnpd {
  chain forward { type filter hook forward priority -1; policy accept; jump forward_miniupnpd; }
  chain forward_miniupnpd { }
  chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
  chain prerouting_miniupnpd { }
  chain postrouting { type nat hook postrouting priority 99; policy accept; jump postrouting_miniupnpd; }
  chain postrouting_miniupnpd { }
}
NFT
  cat >"$work/miniupnpd.conf" <<CONF
ext_ifname=wan
listening_ip=lan
port=0
enable_natpmp=yes
enable_upnp=yes
secure_mode=yes
system_uptime=no
upnp_table_name=miniupnpd
upnp_nat_table_name=miniupnpd
upnp_forward_chain=forward_miniupnpd
upnp_nat_chain=prerouting_miniupnpd
upnp_nat_postrouting_chain=postrouting_miniupnpd
uuid=6b1f3a4e-0d2c-4f7a-9a3b-2f0e5c1d7a23
allow 1024-65535 192.168.1.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
CONF
  inns "$router" timeout 60 miniupnpd -d -f "$work/miniupnpd.conf" -P "$work/miniupnpd.pid" >"$work/miniupnpd.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do grep -q -i "listening for NAT-PMP" "$work/miniupnpd.log" && return 0; sleep 0.1; done
  sleep 1
}

# One side's script: the host plants a group so that black dworps cross.
side_script() {
  local start="$1" seed="$2" meet="$3" map="$4"
  {
    echo "seed $seed"
    echo "frametime 1.6"
    [ -n "$meet" ] && echo "net meet $meet"
    [ "$map" = on ] && echo "net portmap on"
    echo "$start"
    if [ "$seed" = 1 ]; then
      echo "field 0 5 BBBB.."
      echo "field 0 6 GGGG.."
    fi
    for _ in $(seq 30); do echo "key 40"; echo "run 100"; done
    echo "print"
  }
}

field() { grep -o "\"$2\":[^,}]*" "$1" | tail -1 | cut -d: -f2 | tr -d '"'; }

play() {
  local name="$1" meet="$2" map="$3" want_relayed="$4"
  side_script "net host 7117" 1 "$meet" "$map" >"$work/host.sim"
  inns "$tag-a" timeout 60 "$bin/dworpsim" "$work/host.sim" >"$work/host.out" 2>"$work/host.err" &
  local host=$!
  pids+=($host)
  local code=""
  for _ in $(seq 120); do
    grep -q '"code"' "$work/host.out" 2>/dev/null && break
    sleep 0.1
  done
  code="$(grep -o '"code":"[^"]*"' "$work/host.out" 2>/dev/null | cut -d'"' -f4)"
  if [ -z "$code" ]; then
    echo "FAILED ($name): the host printed no code"; cat "$work/host.out" "$work/host.err"; return 1
  fi
  echo "$name: code $code"
  side_script "net join $code" 2 "$meet" off >"$work/join.sim"
  inns "$tag-b" timeout 60 "$bin/dworpsim" "$work/join.sim" >"$work/join.out" 2>"$work/join.err"
  local joined=$?
  wait "$host"
  local hosted=$?
  if [ $joined -ne 0 ] || [ $hosted -ne 0 ]; then
    echo "FAILED ($name): host exit $hosted, join exit $joined"
    tail -c 800 "$work/host.out"; cat "$work/host.err"; tail -c 800 "$work/join.out"; cat "$work/join.err"
    return 1
  fi
  local ok=0
  for side in host join; do
    local out="$work/$side.out" relayed applied
    relayed="$(field "$out" relayed)"
    applied="$(field "$out" snapshots_applied)"
    echo "$name: $side relayed=$relayed snapshots_applied=$applied black_sent=$(field "$out" black_sent) black_placed=$(field "$out" black_placed)"
    [ "$relayed" = "$want_relayed" ] || { echo "FAILED ($name): $side relayed=$relayed, expected $want_relayed"; ok=1; }
    [ "${applied:-0}" -ge 10 ] || { echo "FAILED ($name): $side saw too few snapshots"; ok=1; }
  done
  local placed; placed="$(field "$work/join.out" black_placed)"
  [ "${placed:-0}" -ge 1 ] || { echo "FAILED ($name): no black dworp crossed"; ok=1; }
  return $ok
}

status=0
for c in "${cases[@]}"; do
  case "$c" in
    direct) build_world keep && start_meet && play direct 11.23.0.7:7118 off false || status=1 ;;
    relayed) build_world random && start_meet && play relayed 11.23.0.7:7118 off true || status=1 ;;
    mapped)
      build_world random && start_miniupnpd && play mapped "" on false || status=1
      # The host removed its mapping when its match ended.
      if [ $status -eq 0 ] && inns "$tag-ra" nft list chain inet miniupnpd prerouting_miniupnpd | grep -q dnat; then
        echo "FAILED (mapped): the port mapping outlived the match"; status=1
      fi ;;
    *) echo "unknown case $c"; status=2 ;;
  esac
  [ $status -eq 0 ] || { [ -f "$work/meet.log" ] && cat "$work/meet.log"; [ -f "$work/miniupnpd.log" ] && tail -20 "$work/miniupnpd.log"; }
  destroy_world
  [ $status -eq 0 ] || break
done
[ $status -eq 0 ] && echo "PASSED: ${cases[*]}"
exit $status
