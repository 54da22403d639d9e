#!/usr/bin/env python3
"""Prints the table of scripts/bench from the JSON reports of one run.

Usage: scripts/bench-table.py DIR   (DIR holds NAME.json, one a benchmark program)

One row a benchmark: its figure (the wall-clock or CPU time a run, as the
program reports it), the baseline the program measures it against in the same
run, the ratio (the program's own ratio counter, else figure over baseline),
the goal its comment states, and whether this run met it. The baselines and
goals below are those of each program's opening comment; a program without a
line here gets no baseline or goal column.
"""
import json
import re
import sys
from pathlib import Path

# (program/benchmark regex, baseline benchmark). "{arg}" is the benchmark's
# own suffix after its first "/" (arguments, threads).
BASELINES = [
    (r"AssetLoad/BM_(InitObjects|FirstBind)", "BM_ClearAndPresent"),
    (r"Audio/BM_(?!OutputBufferMemcpy)", "BM_OutputBufferMemcpy"),
    (r"Bike/BM_Bike", "BM_BikeSizedSystemTick"),
    (r"Camera/BM_Camera(RideFrame|FramePart)", "BM_CameraClearAndPresent"),
    (r"ColdStart/BM_ColdStart", "BM_ProcessVersion"),
    (r"CompressedTexture/BM_(Pvrtc|S3tc)", "BM_PlainRgba8Upload"),
    (r"DataStreams/BM_DataOutput", "BM_VectorWriteIntBaseline"),
    (r"DataStreams/BM_DataInput", "BM_VectorReadIntBaseline"),
    (r"DisplayModes/BM_OverGLScreen", "BM_SoftwareScreen"),
    (r"GLFrame/BM_RendererEmptyFrame", "BM_ClearAndPresent"),
    (r"GLPointer/BM_Binding", "BM_PlainVertexPointerOffset"),
    (r"GameFrame/BM_MainMenu", "BM_ClearAndPresent"),
    (r"GameRun/BM_(MainMenu|Ride)", "BM_ClearAndPresent"),
    (r"Gesture/BM_(Match|Track)", "BM_PlainEditDistance20x64"),
    (r"Http/BM_HttpConnectionBody", "BM_LibcurlIntoVector"),
    (r"Hud/BM_HudFrame", "BM_BareImageFlush"),
    (r"JavaPtr/BM_JavaPtr", "BM_SharedPtrCopyRelease"),
    (r"Location/BM_(Idle|Location|Fix)", "BM_MutexLockUnlock"),
    (r"Lz/LzMemory", "BM_InflateMemory"),
    (r"Lz/LzFile", "BM_InflateFile"),
    (r"MenuOverGl/BM_MenuFrame", "BM_ClearAndPresent"),
    (r"MenuScreens/BM_MenuScreen", "BM_ClearAndPresent"),
    (r"Mission/BM_MissionStart", "BM_MissionClearAndPresent"),
    (r"Monitor/BM_SynchronizedUncontended", "BM_MutexUncontended"),
    (r"Monitor/BM_SynchronizedContended", "BM_MutexContended/{arg}"),
    (r"Overlay/BM_OverlayFrame", "BM_ClearAndPresent"),
    (r"Playlist/BM_PlaylistInitializeHook", "BM_BareDirectoryWalk"),
    (r"Playlist/BM_StreamDecode", "BM_OutputMemcpy"),
    (r"Present/BM_(ClearAndPresent|EncodePng)", "BM_FrameMemcpy"),
    (r"Recording/BM_BikeScriptTick/.*:[12]$", "BM_BikeScriptTick/plain0_recorded1_played2:0"),
    (r"Ride/BM_GameRideStep", "BM_TwoBareBikeTicks"),
    (r"SceneWalk/BM_SceneWalk", "BM_ClearAndPresent"),
    (r"Sensor/BM_(SetTilt|Sample)", "BM_MutexLockUnlock"),
    (r"ShowcaseFrame/BM_ShowcaseFrame", "BM_ShowcaseClearAndPresent"),
    (r"ShowcaseScreens/BM_Showcase(Simulation|Frame)", "BM_ShowcaseBikeSizedTick"),
    (r"Sound/BM_RideFrameSound", "BM_MutexLockUnlock"),
    (r"Verlet/BM_(BikeSized|RagdollSized)Tick", "BM_BaselinePlainStickRounds"),
    (r"Verlet/BM_TerrainHeightQueries", "BM_BaselineLinearScanHeights/{arg}"),
    (r"WidgetLayout/BuildAndValidateScreen", "BreakTheSameTexts"),
]

# (program/benchmark regex, metric, operator, limit). A metric is a counter
# the benchmark reports, or "ms" / "us" (its time a run), "share_of_48ms"
# (its time over 48 ms), "rate_vs_baseline" (bytes_per_second over the
# baseline's) or "time_vs_baseline" (its time over the baseline's).
GOALS = [
    (r"AssetLoad/BM_FirstBindOfEveryTexture", "slowest_texture_ms", "<", 12),
    (r"Audio/BM_(Mix13Sources48ms|DecodeOgg48ms|DecodeMp3_48ms)", "share_of_48ms", "<=", 0.05),
    (r"Audio/BM_(StartPrefetchedPlayer|Tick16IdlePlayersAFrame)", "share_of_frame", "<=", 0.005),
    (r"Camera/BM_CameraRideFrame", "share_of_48ms_frame", "<=", 0.25),
    (r"Camera/BM_CameraFramePart", "share_of_48ms_frame", "<", 0.02),
    (r"ColdStart/BM_ColdStartToFirstMenuFrame", "median_s", "<=", 1.0),
    (r"CompressedTexture/BM_PvrtcFileDecodeAndUpload", "ms_per_texture", "<=", 12),
    (r"GLFrame/BM_RendererEmptyFrame", "time_vs_clear_present", "<=", 1.2),
    (r"GameFrame/BM_MainMenuFrame", "share_of_48ms_frame", "<=", 0.25),
    (r"GameRun/BM_(MainMenuOverDemoFrame|RideFrame)", "share_of_48ms_frame", "<=", 0.25),
    (r"Gesture/BM_Match20x64", "ms", "<", 0.1),
    (r"Http/BM_HttpConnectionBody", "rate_vs_baseline", ">=", 0.5),
    (r"Hud/BM_HudFrame", "hud_share_of_frame", "<", 0.05),
    (r"Location/BM_IdleLocationPoll", "us", "<", 0.2),
    (r"Lz/Lz", "vs_inflate", ">=", 2),
    (r"MenuOverGl/BM_MenuFrameCounted", "ms", "<", 0.5),
    (r"MenuScreens/BM_MenuScreen", "share_of_48ms_frame", "<=", 0.125),
    (r"Mission/BM_MissionStart", "share_of_two_48ms_frames", "<", 1),
    (r"Overlay/BM_OverlayFrame", "ms_per_frame", "<", 6),
    (r"Playlist/BM_PlaylistInitializeHook", "frames_of_48ms", "<", 10),
    (r"Playlist/BM_StreamDecode", "share_of_48ms", "<=", 0.05),
    (r"Recording/BM_BikeScriptTick/.*:[12]$", "time_vs_baseline", "<", 1.05),
    (r"Recording/BM_ResumeThreeMinuteRide", "ms", "<", 100),
    (r"Recording/BM_RecordingSize", "noisy tilt B/min", "<=", 1024),
    (r"Save/BM_MissionOverSave", "save_median_ms", "<=", 48),
    (r"Sensor/BM_SetTilt", "us", "<", 1),
    (r"Sensor/BM_SampleAndPassToTheReader", "us", "<", 10),
    (r"ShowcaseFrame/BM_ShowcaseFrame", "ms_per_frame", "<=", 12),
    (r"ShowcaseFrame/BM_ParticleTickAndEnumerate", "ms", "<", 0.1),
    (r"ShowcaseScreens/BM_ShowcaseSimulation", "share_of_48ms_frame", "<", 0.04),
    (r"Sound/BM_RideFrameSound", "share_of_48ms", "<", 0.01),
    (r"WidgetLayout/BuildAndValidateScreen", "ms", "<", 1),
    (r"WidgetLayout/MenuFrame", "ms", "<", 0.5),
]

# The program's own ratio counters, first found wins.
RATIO_COUNTERS = ["time_vs_clear_present", "time_vs_bare_flush", "time_vs_present",
                  "time_vs_memcpy", "time_vs_plain", "time_vs_walk", "vs_clear_present",
                  "vs_inflate", "vs_plain", "gl_vs_software", "median_vs_version", "ratio"]

TO_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def seconds(run):
    return run["real_time"] * TO_SECONDS[run["time_unit"]]


def first_match(table, key):
    for row in table:
        if re.search(row[0], key):
            return row
    return None


def short(value):
    if value is None:
        return "-"
    if value == 0 or 0.01 <= abs(value) < 10000:
        return f"{value:.3g}" if abs(value) < 100 else f"{value:.0f}"
    return f"{value:.2e}"


def metric_value(metric, run, baseline):
    if metric == "ms":
        return seconds(run) * 1e3
    if metric == "us":
        return seconds(run) * 1e6
    if metric == "share_of_48ms" and metric not in run:
        return seconds(run) / 0.048
    if metric == "time_vs_baseline":
        return seconds(run) / seconds(baseline) if baseline and seconds(baseline) > 0 else None
    if metric == "rate_vs_baseline":
        rate = baseline.get("bytes_per_second") if baseline else None
        return run.get("bytes_per_second", 0) / rate if rate else None
    return run.get(metric)


def find_run(runs, name):
    """The run called name, or whose name goes on from it with options
    ("/real_time", "/iterations:1")."""
    return next((r for r in runs if r["name"] == name or r["name"].startswith(name + "/")), None)


def rows_of(program, runs):
    area = program[:-len("Bench")] if program.endswith("Bench") else program
    for run in runs:
        key = f"{area}/{run['name']}"
        arg = run["name"].split("/", 1)[1] if "/" in run["name"] else ""
        if run.get("error_occurred"):
            yield [f"{program}/{run['name']}", "ERROR", "-", "-", run.get("error_message", ""),
                   "ERROR"]
            continue
        figure = f"{short(run['real_time'])} {run['time_unit']}"
        based = first_match(BASELINES, key)
        baseline = find_run(runs, based[1].replace("{arg}", arg)) if based else None
        if baseline is run:
            baseline = None
        base_text = "-"
        if baseline is not None:
            base_text = f"{baseline['name']} {short(baseline['real_time'])} {baseline['time_unit']}"
        ratio = next((run[c] for c in RATIO_COUNTERS if c in run), None)
        if ratio is None and baseline is not None and seconds(baseline) > 0:
            ratio = seconds(run) / seconds(baseline)
        goal = first_match(GOALS, key)
        goal_text, met = "-", "-"
        if goal is not None:
            _, metric, op, limit = goal
            value = metric_value(metric, run, baseline)
            goal_text = f"{metric} {op} {limit}"
            if value is None:
                met = "no figure"
            else:
                ok = {"<": value < limit, "<=": value <= limit, ">=": value >= limit}[op]
                met = f"{'yes' if ok else 'NO'} ({short(value)})"
        yield [f"{program}/{run['name']}", figure, base_text, short(ratio), goal_text, met]


def main():
    folder = Path(sys.argv[1])
    rows = []
    for report in sorted(folder.glob("*.json")):
        try:
            runs = json.loads(report.read_text()).get("benchmarks", [])
        except (OSError, json.JSONDecodeError) as error:
            rows.append([report.stem, "ERROR", "-", "-", f"unreadable report: {error}", "ERROR"])
            continue
        runs = [r for r in runs if r.get("run_type", "iteration") == "iteration"]
        rows.extend(rows_of(report.stem, runs))
    header = ["benchmark", "figure", "baseline", "ratio", "goal", "met"]
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    for row in [header, ["-" * w for w in widths]] + rows:
        print(" | ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())


if __name__ == "__main__":
    main()
