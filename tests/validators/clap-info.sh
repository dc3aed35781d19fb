#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# What a CLAP host learns of Kestra.clap, as clap-info reports it (JSON): the descriptor, one
# stereo main input and output paired in place, one note input (CLAP and MIDI, CLAP preferred),
# the ten parameters with their ids, names, ranges, steps and automation flags, and the
# extensions Kestra offers. Every check that fails is named.
# usage: clap-info.sh VALIDATORS PLUGIN.clap
set -u
. "$(dirname "$0")/common.sh"
require_validator "$1" clap-info
plugin=$2
require_command jq "the JSON reader jq"
[ -f "$plugin" ] || fail "no plug-in at $plugin"
private_home

status=0
"$validator" "$plugin" >"$scratch/info.json" 2>"$scratch/stderr" || status=$?
[ "$status" -eq 0 ] || fail "clap-info exited with $status: $(cat "$scratch/stderr")"
jq -e . "$scratch/info.json" >/dev/null || fail "clap-info wrote no JSON"

# Each check is a name and a condition; the names of those that do not hold are printed.
failed=$(jq -r '
  .plugins[0] as $p | $p.extensions as $x |
  $x."clap.audio-ports" as $audio | $x."clap.note-ports" as $notes |
  $x."clap.params"."param-info" as $params |
  {"Mode": 2, "Filter": 2, "Repeat": 1, "Reverse": 1} as $stepped |
  def stereoMain: .["channel-count"] == 2 and .["port-type"] == "stereo" and
    .flags.value % 2 == 1;
  def flagged($flag): (.flags | index($flag)) != null;
  {
    "one plug-in": (.plugin_count == 1),
    "descriptor": ($p.descriptor.id == "com.qnfs.kestra" and $p.descriptor.name == "Kestra" and
      $p.descriptor.vendor == "QNFS" and
      ($p.descriptor.features | index("audio-effect") != null and index("stereo") != null)),
    "extensions offered": (["clap.audio-ports", "clap.note-ports", "clap.params", "clap.state",
      "clap.gui", "clap.latency", "clap.tail", "clap.timer-support"] |
      all(. as $e | $x[$e].implemented == true)),
    "one stereo main input and output": ($audio["input-port-count"] == 1 and
      $audio["output-port-count"] == 1 and ($audio["input-ports"][0] | stereoMain) and
      ($audio["output-ports"][0] | stereoMain)),
    "input and output paired in place": (
      $audio["input-ports"][0]["in-place-pair"] == $audio["output-ports"][0].id and
      $audio["output-ports"][0]["in-place-pair"] == $audio["input-ports"][0].id),
    "one note input, CLAP and MIDI, CLAP preferred": ($notes["input-port-count"] == 1 and
      $notes["output-port-count"] == 0 and
      ($notes["input-ports"][0].dialects | index("CLAP_NOTE_DIALECT_CLAP") != null and
        index("CLAP_NOTE_DIALECT_MIDI") != null) and
      $notes["input-ports"][0].preferred == "CLAP_NOTE_DIALECT_CLAP"),
    "ten parameters, ids 0..9, in order": ($x."clap.params"."param-count" == 10 and
      ($params | map(.id)) == [range(10) | "0x\(.)"]),
    "parameter names": (($params | map(.name)) == ["Mode", "Pad", "Spare1", "Position",
      "Cutoff", "Repeat", "Reverse", "Filter", "Spare2", "Resonance"]),
    "menus and switches stepped, ranges their entries, the rest continuous 0..1": ($params |
      all(if $stepped[.name] then flagged("stepped") and .values.max == $stepped[.name]
        else (flagged("stepped") | not) and .values.max == 1 end and .values.min == 0)),
    "defaults and values within their ranges": ($params | all(.values as $v |
      $v.default >= $v.min and $v.default <= $v.max and $v.current >= $v.min and
      $v.current <= $v.max)),
    "automatable: every parameter but Spare1 and Spare2": ($params |
      all(if .name == "Spare1" or .name == "Spare2" then flagged("auto") | not
        else flagged("auto") end)),
    "editor: embedded X11": ($x."clap.gui".api_supported == ["x11"] and
      $x."clap.gui".preferred_api.floating == false),
    "latency 0": ($x."clap.latency".latency == 0)
  } | to_entries[] | select(.value != true) | .key' "$scratch/info.json") ||
    fail "the checks could not read clap-info's report"
jq -c '.plugins[0].extensions | to_entries | map(select(.value.implemented == true) | .key)' \
    "$scratch/info.json"
jq -r '.plugins[0].extensions."clap.params"."param-info"[] |
    "\(.id) \(.name) \(.values.min)..\(.values.max) [\(.flags | join(","))]"' "$scratch/info.json"
[ -z "$failed" ] || fail "clap-info shows a different plug-in:
$failed"
echo "clap-info: every check holds"
